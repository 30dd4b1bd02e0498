// Building a list of maps of edit_wad, one after another or side by side in worker processes: each
// worker is a fork that loads its map and builds it with every write and message kept in a journal
// sent through a pipe; the parent replays each complete journal into edit_wad in map order, through
// the same steps a build takes, so that the file is the same whatever the number of workers.
#include "bsp/bsp_journal.h"
#include "bsp/bsp_local.h"

#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_ui_seam.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "platform/pl_worker.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

void (*bsp_worker_test_hook)(int16_t level) = nullptr;

static double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A level the loader can read: its binary lumps (and BEHAVIOR for Hexen), or its TEXTMAP.
static bool LevelLumpsPresent(Wad_file *wad, int16_t lev)
{
    map_format_e fmt = wad->LevelFormat(lev);
    if (fmt == MAPF_UDMF) return wad->LevelLookupLump(lev, "TEXTMAP") >= 0;
    for (const char *name : {"THINGS", "VERTEXES", "SECTORS", "SIDEDEFS", "LINEDEFS"})
        if (wad->LevelLookupLump(lev, name) < 0) return false;
    if (fmt == MAPF_Hexen && wad->LevelLookupLump(lev, "BEHAVIOR") < 0) return false;
    return true;
}

static const char *LevelName(int16_t lev)
{
    return edit_wad->GetLump(edit_wad->LevelHeader(lev))->Name();
}

int BSP_WorkerCount(int workers, int n)
{
    if (workers <= 0) workers = std::min(8, PL_HardwareThreads());
    return std::max(1, std::min(workers, n));
}

//------------------------------------------------------------------------
//  The worker's side: recording
//------------------------------------------------------------------------

static bool recording = false;
static int journal_fd = -1;
static std::vector<uint8_t> journal_out;
// The worker's own file in memory that the lump writers fill, and the lump being filled.
static Wad_file *scratch = nullptr;
static Lump_c *scratch_lump = nullptr;
// Set while the scratch file itself is worked on: its own log lines are not the build's.
static bool scratch_busy = false;

bool Journal_Recording()
{
    return recording;
}

static void SendJournal()
{
    if (journal_out.empty()) return;
    // the parent is gone (or cancelled the run): nothing is left to do
    if (!PL_WriteAll(journal_fd, journal_out.data(), journal_out.size())) PL_ExitNow(4);
    journal_out.clear();
}

static void Append(journal_op_e op, const void *data, size_t len)
{
    uint8_t head[5] = {(uint8_t)op, (uint8_t)(len & 0xFF), (uint8_t)((len >> 8) & 0xFF),
                       (uint8_t)((len >> 16) & 0xFF), (uint8_t)((len >> 24) & 0xFF)};
    journal_out.insert(journal_out.end(), head, head + 5);
    if (len > 0) journal_out.insert(journal_out.end(), (const uint8_t *)data, (const uint8_t *)data + len);
    if (journal_out.size() >= 64 * 1024) SendJournal();
}

static void WorkerFatal(const char *message);
static void DropScratchLumps();

// The finished scratch lump's bytes become the journal's data of the lump placed last.
static void EndScratchLump()
{
    if (!scratch_lump) return;
    Lump_c *lump = scratch_lump;
    scratch_lump = nullptr;
    int len = lump->Length();
    if (len > 0)
    {
        std::vector<uint8_t> bytes((size_t)len);
        scratch_busy = true;
        bool ok = lump->Seek(0) && lump->Read(bytes.data(), len);
        scratch_busy = false;
        if (!ok) WorkerFatal("the worker could not read back its own lump\n");
        for (int at = 0; at < len; at += 64 * 1024)
            Append(JOP_DATA, bytes.data() + at, (size_t)std::min(64 * 1024, len - at));
    }
    Append(JOP_FINISH, nullptr, 0);
    DropScratchLumps();
}

void Journal_Put(journal_op_e op, const void *data, size_t len)
{
    // the messages said while a lump is written belong to no lump; every other step comes after it
    if (op != JOP_LOG && op != JOP_DEBUG && op != JOP_NODES && op != JOP_NOTIFY) EndScratchLump();
    Append(op, data, len);
}

Lump_c *Journal_PlaceLump(const char *name, int reserve)
{
    std::vector<uint8_t> payload(4 + strlen(name));
    for (int i = 0; i < 4; i++)
        payload[(size_t)i] = (uint8_t)(((uint32_t)reserve >> (8 * i)) & 0xFF);
    memcpy(payload.data() + 4, name, strlen(name));
    Journal_Put(JOP_PLACE, payload.data(), payload.size());
    scratch_busy = true;
    scratch_lump = scratch->AddLump(name, reserve);
    scratch_busy = false;
    if (scratch->WriteFailed()) WorkerFatal("the worker could not hold its lumps in memory\n");
    return scratch_lump;
}

static void WorkerLog(const char *text, bool debug)
{
    if (scratch_busy) return;
    Append(debug ? JOP_DEBUG : JOP_LOG, text, strlen(text));
}

static void WorkerNodesMessage(const char *text)
{
    Append(JOP_NODES, text, strlen(text));
}

static void WorkerFatal(const char *message)
{
    recording = false;
    Append(JOP_FATAL, message, strlen(message));
    SendJournal();
    PL_ExitNow(3);
}

// No window in a worker: a notice is the parent's to show, everything else has its headless answer.
class worker_services_c : public UI_Services_c
{
  public:
    void Dialog_Notify(const char *text) override { Append(JOP_NOTIFY, text, strlen(text)); }
};

// The lump just read back leaves the scratch file, so that the next one takes its room.
static void DropScratchLumps()
{
    scratch_busy = true;
    if (scratch->NumLumps() > 0) scratch->RemoveLumps(0, (int16_t)scratch->NumLumps());
    scratch_busy = false;
}

// A worker builds the levels it is sent, one at a time, until told to stop (level -1) or its parent
// goes; the journal of each level ends with its end mark.
[[noreturn]] static void WorkerMain(const pl_worker_t &self, const std::vector<int> &inherited,
                                    bsp_options_c *info, int threads)
{
    // the pipes of the other workers are theirs and the parent's
    for (int fd : inherited)
        PL_CloseFd(fd);
    journal_fd = self.fd;
    journal_out.clear();
    static worker_services_c services;
    UI_SetServices(&services);
    main_win_ready = false;
    nodes_message_window = nullptr;
    nodes_message_journal = WorkerNodesMessage;
    log_capture = WorkerLog;
    fatal_error_trap = WorkerFatal;

    // every read goes through descriptors of the worker's own, none of the parent's offsets move
    if (!edit_wad->ReadOnOwnDescriptor()) WorkerFatal("the worker could not open the PWAD again\n");
    for (Wad_file *w : master_dir)
        if (w != edit_wad && !w->ReadOnOwnDescriptor())
            WorkerFatal("the worker could not open a resource file again\n");

    scratch_busy = true;
    std::string path = PL_MemoryFilePath();
    scratch = path.empty() ? nullptr : Wad_file::Create(path.c_str(), 'w');
    if (scratch) scratch->BeginWrite();
    scratch_busy = false;
    if (!scratch) WorkerFatal("the worker could not make its file in memory\n");
    bsp_search_threads = threads;

    for (;;)
    {
        int16_t level = -1;
        if (!PL_ReadAll(self.order_fd, &level, sizeof(level)) || level < 0) PL_ExitNow(0);
        if (bsp_worker_test_hook) bsp_worker_test_hook(level);

        int warnings = info->total_warnings;
        recording = true;
        bsp_result_e r = BSP_LoadAndBuildLevel(info, level);
        recording = false;
        int32_t tail[2] = {(int32_t)r, (int32_t)(info->total_warnings - warnings)};
        Journal_Put(JOP_RESULT, tail, sizeof(tail));
        Journal_Put(JOP_DONE);
        SendJournal();
        DropScratchLumps();
    }
}

//------------------------------------------------------------------------
//  The parent's side: replaying
//------------------------------------------------------------------------

static int32_t ReadLE32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

// Whether a journal is whole: every entry inside it, the last one its end mark.
static bool JournalComplete(const std::vector<uint8_t> &j)
{
    size_t at = 0;
    journal_op_e last = JOP_LOG;
    while (at + 5 <= j.size())
    {
        size_t len = (size_t)(uint32_t)ReadLE32(&j[at + 1]);
        if (len > j.size() - at - 5) return false;
        last = (journal_op_e)j[at];
        at += 5 + len;
    }
    return at == j.size() && last == JOP_DONE;
}

// Replays the journal of one level. With writes false (a journal cut short) only its messages are
// given; the fatal error a worker met is returned in fatal.
static bsp_result_e ReplayJournal(const std::vector<uint8_t> &j, bsp_options_c *info, int16_t level,
                                  bool writes, std::string *fatal)
{
    build_opts = info;
    build_level = level;
    build_header = edit_wad->LevelHeader(level);
    static std::string name; // build_name stays valid after the replay, as after a build
    name = LevelName(level);
    build_name = name.c_str();
    BSP_SetBuildFormat(edit_wad->LevelFormat(level));

    bsp_result_e result = BUILD_OK;
    bool ended = false;
    bool begun = false;
    Lump_c *lump = nullptr;
    Lump_c *marker = nullptr;
    size_t at = 0;
    while (at + 5 <= j.size())
    {
        journal_op_e op = (journal_op_e)j[at];
        size_t len = (size_t)(uint32_t)ReadLE32(&j[at + 1]);
        if (len > j.size() - at - 5) break;
        const uint8_t *p = &j[at + 5];
        // a lump's bytes are written straight from the journal; only the other entries are text
        std::string text;
        if (op != JOP_DATA) text.assign((const char *)p, len);
        at += 5 + len;

        switch (op)
        {
        case JOP_LOG:
            LogPrintf("%s", text.c_str());
            break;
        case JOP_DEBUG:
            DebugPrintf("%s", text.c_str());
            break;
        case JOP_NODES:
            Nodes_Printf("%s", text.c_str());
            break;
        case JOP_NOTIFY:
            Dialog_Notify("%s", text.c_str());
            break;
        case JOP_FATAL:
            *fatal = text;
            break;
        default:
            break;
        }
        if (!writes) continue;

        switch (op)
        {
        case JOP_BEGIN:
            edit_wad->BeginWrite();
            begun = true;
            break;
        case JOP_ABANDON:
            if (begun) edit_wad->AbandonWrite(text.c_str());
            begun = false;
            info->total_failed_maps += 1;
            result = BUILD_Error;
            ended = true;
            break;
        case JOP_REMOVE_GL:
            edit_wad->RemoveGLNodes(level);
            break;
        case JOP_REMOVE_Z:
            edit_wad->RemoveZNodes(level);
            break;
        case JOP_MISSING:
            if (text.find('\0') != std::string::npos)
                AddMissingLump(text.c_str(), text.c_str() + text.find('\0') + 1);
            break;
        case JOP_PLACE:
            if (len >= 4) lump = PlaceLevelLump(text.c_str() + 4, ReadLE32(p));
            break;
        case JOP_DATA:
            if (lump && len > 0) lump->Write(p, (int)len);
            break;
        case JOP_FINISH:
            if (lump) lump->Finish();
            lump = nullptr;
            break;
        case JOP_MARKER_ADD:
            marker = AddGLMarker();
            break;
        case JOP_MARKER_FILL:
            if (marker) FillGLMarker(marker);
            break;
        case JOP_END:
            if (len >= 8) result = BSP_EndWriteAndResult(ReadLE32(p), ReadLE32(p + 4) != 0);
            begun = false;
            ended = true;
            break;
        case JOP_RESULT:
            if (len >= 8)
            {
                if (!ended) result = (bsp_result_e)ReadLE32(p);
                info->total_warnings += ReadLE32(p + 4);
            }
            break;
        default:
            break;
        }
    }
    return result;
}

//------------------------------------------------------------------------
//  The run
//------------------------------------------------------------------------

namespace
{
enum slot_state_e
{
    SLOT_Waiting,   // not begun
    SLOT_Missing,   // lumps missing: reported at its turn
    SLOT_InProcess, // no worker could be made: built here at its turn
    SLOT_Building,  // a worker builds it
    SLOT_Ended,     // its journal is in (whole, or cut short by the worker's end)
};

struct map_slot_t
{
    slot_state_e state = SLOT_Waiting;
    std::vector<uint8_t> journal;
    bool whole = false;
    pl_reaped_t reaped; // how its worker ended, when the journal was cut short
    double started = 0, ended = 0;
};

struct worker_t
{
    pl_worker_t proc;
    int slot = -1;           // the map it builds, -1 when idle
    std::vector<uint8_t> in; // read from its pipe, not yet a whole journal
    size_t scanned = 0;      // the entries before this offset are whole
    double since = 0;        // when it was made
};

struct peak_t
{
    double from, to;
    long kib;
};
} // namespace

static bsp_result_e BuildInProcess(bsp_options_c *info, int16_t level)
{
    return BSP_LoadAndBuildLevel(info, level);
}

static bool CountsAsFailed(bsp_result_e r)
{
    return r == BUILD_LumpOverflow || r == BUILD_WriteFailed || r == BUILD_MissingLumps ||
           r == BUILD_WorkerDied || r == BUILD_Error;
}

static void Report(bsp_maps_hear_f hear, void *ctx, int index, int16_t level, bsp_result_e r, bool failed,
                   double seconds)
{
    bsp_map_done_t done = {index, level, r, failed, seconds};
    if (hear) hear(ctx, &done);
}

static void BuildOneByOne(bsp_options_c *info, const std::vector<int16_t> &levels, bsp_maps_hear_f hear,
                          void *ctx)
{
    for (size_t i = 0; i < levels.size(); i++)
    {
        double t0 = Seconds();
        int before = info->total_failed_maps;
        bsp_result_e r;
        if (!LevelLumpsPresent(edit_wad, levels[i]))
        {
            // one broken map is reported and passed over; the others are still built
            Nodes_Printf("Failure: %s is missing lumps, not built\n", LevelName(levels[i]));
            r = BUILD_MissingLumps;
        }
        else
            r = BuildInProcess(info, levels[i]); // loaded, then not built once cancelled
        bool failed = CountsAsFailed(r) || info->total_failed_maps != before;
        Report(hear, ctx, (int)i, levels[i], r, failed, Seconds() - t0);
        if (r == BUILD_Cancelled) return;
    }
}

// The most the peaks of workers that ran at the same time add up to.
static long ConcurrentPeak(const std::vector<peak_t> &peaks)
{
    long best = 0;
    for (const peak_t &a : peaks)
    {
        long sum = 0;
        for (const peak_t &b : peaks)
            if (b.from <= a.from && a.from < b.to) sum += b.kib;
        best = std::max(best, sum);
    }
    return best;
}

// A map whose journal is in is written (or reported as failed) at its turn.
static bsp_result_e WriteEnded(bsp_options_c *info, map_slot_t &s, int16_t level)
{
    bool whole = s.whole && JournalComplete(s.journal);
    std::string fatal;
    bsp_result_e r;
    try
    {
        // writing the map here can fail as a build in this process can: that map fails, the run goes on
        Fatal_Recover_c recover;
        r = ReplayJournal(s.journal, info, level, whole, &fatal);
    }
    catch (const fatal_failure_t &failure)
    {
        edit_wad->AbandonWrite(failure.message);
        Nodes_Printf("FAILED: %s", failure.message);
        info->total_failed_maps += 1;
        r = BUILD_Error;
    }
    std::vector<uint8_t>().swap(s.journal);
    if (whole) return r;

    const char *name = LevelName(level);
    if (!fatal.empty())
        Nodes_Printf("Failure: %s not built: %s", name, fatal.c_str());
    else if (s.reaped.signalled)
        Nodes_Printf("Failure: %s not built: its worker process was ended by signal %d\n", name,
                     s.reaped.signal);
    else
        Nodes_Printf("Failure: %s not built: its worker process ended without its result (exit code %d)\n",
                     name, s.reaped.code);
    info->total_failed_maps += 1;
    return BUILD_WorkerDied;
}

// The worker pool of one run: forked as maps need them, each building one map at a time.
struct pool_run_t
{
    bsp_options_c *info;
    std::vector<map_slot_t> &slots;
    std::vector<worker_t> workers;
    std::vector<peak_t> peaks;
    int threads = 1;

    // Ends a worker's life here: reaped, its peak noted; the map it built (if any) ends cut short.
    void Retire(size_t w, bool kill)
    {
        worker_t &k = workers[w];
        if (kill) PL_KillWorker(k.proc.pid);
        PL_CloseFd(k.proc.fd);
        PL_CloseFd(k.proc.order_fd);
        pl_reaped_t reaped = PL_ReapWorker(k.proc.pid);
        peaks.push_back({k.since, Seconds(), reaped.max_rss_kib});
        info->worker_peak_kib = std::max(info->worker_peak_kib, reaped.max_rss_kib);
        if (k.slot >= 0)
        {
            map_slot_t &s = slots[(size_t)k.slot];
            s.journal.swap(k.in);
            s.whole = false;
            s.reaped = reaped;
            s.ended = Seconds();
            s.state = SLOT_Ended;
        }
        workers.erase(workers.begin() + (long)w);
    }

    // A new worker, or false when none can be made.
    bool Fork()
    {
        std::vector<int> inherited;
        for (const worker_t &k : workers)
        {
            inherited.push_back(k.proc.fd);
            inherited.push_back(k.proc.order_fd);
        }
        worker_t k;
        if (!PL_ForkWorker(&k.proc)) return false;
        if (k.proc.pid == 0) WorkerMain(k.proc, inherited, info, threads);
        k.since = Seconds();
        workers.push_back(std::move(k));
        return true;
    }

    // Gives the map to an idle worker (made when fewer than max live); false when none can take it.
    bool Give(int slot, int16_t level, int max)
    {
        for (;;)
        {
            size_t w = 0;
            while (w < workers.size() && workers[w].slot >= 0)
                w++;
            if (w == workers.size())
            {
                if ((int)workers.size() >= max || !Fork()) return false;
            }
            if (PL_WriteAll(workers[w].proc.order_fd, &level, sizeof(level)))
            {
                workers[w].slot = slot;
                slots[(size_t)slot].state = SLOT_Building;
                slots[(size_t)slot].started = Seconds();
                return true;
            }
            Retire(w, true); // it died idle: another one takes the map
        }
    }

    // Takes in what a worker sent: each journal ending in its end mark goes to its map.
    void Take(size_t w, const uint8_t *data, size_t len)
    {
        worker_t &k = workers[w];
        k.in.insert(k.in.end(), data, data + len);
        while (k.scanned + 5 <= k.in.size())
        {
            size_t entry = (size_t)(uint32_t)ReadLE32(&k.in[k.scanned + 1]);
            if (entry > k.in.size() - k.scanned - 5) break;
            bool done = k.in[k.scanned] == JOP_DONE;
            k.scanned += 5 + entry;
            if (!done || k.slot < 0) continue;
            map_slot_t &s = slots[(size_t)k.slot];
            if (k.scanned == k.in.size())
            {
                // as a rule the journal is all that came in: it changes hands without a copy
                s.journal.swap(k.in);
                k.in.clear();
            }
            else
            {
                s.journal.assign(k.in.begin(), k.in.begin() + (long)k.scanned);
                k.in.erase(k.in.begin(), k.in.begin() + (long)k.scanned);
            }
            s.whole = true;
            s.ended = Seconds();
            s.state = SLOT_Ended;
            k.scanned = 0;
            k.slot = -1;
        }
    }

    // The bytes of journals held here, whole or still coming in.
    size_t HeldBytes() const
    {
        size_t sum = 0;
        for (const map_slot_t &s : slots)
            sum += s.journal.size();
        for (const worker_t &k : workers)
            sum += k.in.size();
        return sum;
    }

    // Every worker goes: told to stop, or killed.
    void End(bool kill)
    {
        int16_t stop = -1;
        if (!kill)
            for (worker_t &k : workers)
                PL_WriteAll(k.proc.order_fd, &stop, sizeof(stop));
        while (!workers.empty())
            Retire(workers.size() - 1, kill);
        info->worker_peak_sum_kib = std::max(info->worker_peak_sum_kib, ConcurrentPeak(peaks));
    }
};

static void BuildSideBySide(bsp_options_c *info, const std::vector<int16_t> &levels, int workers,
                            bsp_maps_hear_f hear, void *ctx)
{
    const int n = (int)levels.size();
    std::vector<map_slot_t> slots((size_t)n);
    pool_run_t pool{info, slots, {}, {}, 1};
    // each worker's search threads, so that workers and threads together stay within the machine
    int threads = bsp_search_threads > 0 ? bsp_search_threads : std::min(4, PL_HardwareThreads());
    pool.threads = std::max(1, std::min(threads, PL_HardwareThreads() / workers));
    // At most this many maps are begun beyond the one to write next, and none while the journals held
    // here pass the byte bound (the map to write next always is): the journals waiting for their turn
    // stay bounded, while the workers still find big maps far enough ahead to start them early.
    const int ahead = 4 * workers;
    const size_t held_bound = 16u << 20;
    int next_write = 0;
    // how much building a map takes, roughly: its linedefs (or its text)
    std::vector<int> weight((size_t)n, 0);
    for (int i = 0; i < n; i++)
    {
        int16_t lump = edit_wad->LevelLookupLump(levels[(size_t)i], "LINEDEFS");
        if (lump < 0) lump = edit_wad->LevelLookupLump(levels[(size_t)i], "TEXTMAP");
        if (lump >= 0) weight[(size_t)i] = edit_wad->GetLump(lump)->Length();
    }
    std::vector<uint8_t> chunk(64 * 1024);
    bool stopped = false;

    while (next_write < n)
    {
        // The biggest map of the window first: the run lasts at least as long as its biggest map, and
        // the small ones fill the workers around it.
        while (!info->cancelled)
        {
            int pick = -1;
            for (int i = next_write; i < std::min(n, next_write + ahead); i++)
                if (slots[(size_t)i].state == SLOT_Waiting &&
                    (pick < 0 || weight[(size_t)i] > weight[(size_t)pick]))
                    pick = i;
            if (pick < 0) break;
            if (pick != next_write && pool.HeldBytes() > held_bound)
            {
                // the journals held are many: only the map due first may begin
                if (slots[(size_t)next_write].state != SLOT_Waiting) break;
                pick = next_write;
            }
            map_slot_t &s = slots[(size_t)pick];
            if (!LevelLumpsPresent(edit_wad, levels[(size_t)pick]))
                s.state = SLOT_Missing;
            else if (!pool.Give(pick, levels[(size_t)pick], workers))
            {
                // no worker free: wait for one; none at all: this map is built here
                if (!pool.workers.empty()) break;
                s.state = SLOT_InProcess;
            }
        }

        map_slot_t &turn = slots[(size_t)next_write];
        int16_t level = levels[(size_t)next_write];
        if (turn.state == SLOT_Waiting && info->cancelled)
        {
            // a cancel leaves the map to write unbegun
            pool.End(true);
            stopped = true;
            Report(hear, ctx, next_write, level, BUILD_Cancelled, false, 0);
            break;
        }
        if (turn.state != SLOT_Building && turn.state != SLOT_Waiting)
        {
            double t0 = Seconds();
            int before = info->total_failed_maps;
            bsp_result_e r;
            if (turn.state == SLOT_Missing)
            {
                Nodes_Printf("Failure: %s is missing lumps, not built\n", LevelName(level));
                r = BUILD_MissingLumps;
            }
            else if (turn.state == SLOT_InProcess)
                r = BuildInProcess(info, level);
            else
                r = WriteEnded(info, turn, level);
            double took = turn.state == SLOT_Ended ? turn.ended - turn.started : Seconds() - t0;
            bool failed = CountsAsFailed(r) || info->total_failed_maps != before;
            next_write++;
            Report(hear, ctx, next_write - 1, level, r, failed, took);
            // a cancel asked for while this map was built (or by its report) stops the run here
            if (info->cancelled && next_write < n)
            {
                pool.End(true);
                stopped = true;
                Report(hear, ctx, next_write, levels[(size_t)next_write], BUILD_Cancelled, false, 0);
                break;
            }
            continue;
        }

        // wait for the workers; the caller hears of it now and then
        std::vector<int> fds;
        for (const worker_t &k : pool.workers)
            fds.push_back(k.proc.fd);
        std::vector<char> ready;
        if (!PL_WaitReadable(fds, 100, ready))
        {
            if (hear) hear(ctx, nullptr);
            continue;
        }
        for (size_t w = fds.size(); w-- > 0;)
        {
            if (!ready[w]) continue;
            long got = PL_ReadSome(pool.workers[w].proc.fd, chunk.data(), chunk.size());
            if (got > 0)
                pool.Take(w, chunk.data(), (size_t)got);
            else
                pool.Retire(w, false); // the pipe's end: the worker died
        }
    }
    if (!stopped) pool.End(false);
}

void BSP_BuildMaps(bsp_options_c *info, const std::vector<int16_t> &levels, bsp_maps_hear_f hear, void *ctx)
{
    int workers = BSP_WorkerCount(info->workers, (int)levels.size());
    if (workers <= 1)
        BuildOneByOne(info, levels, hear, ctx);
    else
        BuildSideBySide(info, levels, workers, hear, ctx);
}
