// Saving into an existing multi-map PWAD never loses a map: a write that fails for want of room (in
// the map lumps or in the node build after them) leaves the file and its directory as they were, a
// process killed at any moment of a save leaves a file holding every map with the saved one old or
// new, and saving one map again and again does not make the file grow without bound.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/level_builder.h"
#include "support/map_lumps.h"
#include "support/seam_recorder.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const int PWAD_MAPS = 5;

// Every map of a WAD: its name and, lump by lump, the names and bytes from its header to its last lump.
typedef std::map<std::string, std::vector<std::string>> wad_maps_t;

std::string LumpBytes(Wad_file *w, int16_t k)
{
    char *data = nullptr;
    int len = W_LoadLumpData(w->GetLump(k), &data);
    std::string s(data, (size_t)len);
    W_FreeLumpData(&data);
    return s;
}

// Empty when the file does not open.
wad_maps_t MapsOnDisk(const std::string &path)
{
    wad_maps_t maps;
    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'r'));
    if (!w) return maps;
    for (int16_t lev = 0; lev < w->LevelCount(); lev++)
    {
        int16_t first = w->LevelHeader(lev), last = w->LevelLastLump(lev);
        std::vector<std::string> &lumps = maps[w->GetLump(first)->Name()];
        for (int16_t k = first; k <= last; k++)
            lumps.push_back(std::string(w->GetLump(k)->Name()) + "=" + LumpBytes(w.get(), k));
    }
    return maps;
}

// The lumps of a map that hold the map itself (not its nodes; VERTEXES is left out, as the node
// builder adds to it).
std::vector<std::string> MapRecords(const std::vector<std::string> &lumps)
{
    std::vector<std::string> records;
    for (const std::string &l : lumps)
        for (const char *name : {"THINGS=", "LINEDEFS=", "SIDEDEFS=", "SECTORS="})
            if (l.compare(0, strlen(name), name) == 0) records.push_back(l);
    return records;
}

// The directory in memory, as "name position length" lines, and the one in the file's bytes.
std::vector<std::string> DirInMemory(Wad_file *w)
{
    std::vector<std::string> dir;
    for (int i = 0; i < w->NumLumps(); i++)
    {
        Lump_c *l = w->GetLump((int16_t)i);
        dir.push_back(std::string(l->Name()) + " " + std::to_string(l->Position()) + " " +
                      std::to_string(l->Length()));
    }
    return dir;
}

std::vector<std::string> DirOnDisk(const std::string &path)
{
    std::vector<std::string> dir;
    for (const disk_entry_t &e : ParseWad(ReadFile(path)).entries)
        dir.push_back(e.name + " " + std::to_string(e.position) + " " + std::to_string(e.length));
    return dir;
}

// The bytes of the file's project lump, "(none)" when it has none.
std::string ProjectLumpOnDisk(const std::string &path)
{
    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'r'));
    if (!w) return "(no file)";
    int16_t k = w->FindLumpNum("__VARNEL");
    return k < 0 ? "(none)" : LumpBytes(w.get(), k);
}

// A map's lumps with the build time cut out of its GL marker: two builds of one map differ there alone.
std::vector<std::string> WithoutBuildTime(std::vector<std::string> lumps)
{
    for (std::string &l : lumps)
    {
        if (l.compare(0, 3, "GL_") != 0) continue;
        size_t at = l.find("TIME=");
        if (at != std::string::npos) l.erase(at, l.find('\n', at) - at);
    }
    return lumps;
}

// A PWAD of the first maps of freedoom2.wad, written by the editor's own saver (their nodes built after
// each save when nodes is set).
bool MakePwad(const std::string &path, bool nodes = false)
{
    bool on_save = bsp_on_save;
    bsp_on_save = nodes;
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(FreedoomPath("freedoom2.wad").c_str(), 'r'));
    if (!iwad) return false;
    Wad_file *saved_edit = edit_wad;
    edit_wad = Wad_file::Open(path.c_str(), 'w');
    bool ok = edit_wad != nullptr;
    for (int16_t lev = 0; ok && lev < PWAD_MAPS; lev++)
    {
        LoadLevel(iwad.get(), lev);
        ok = SaveLevel(iwad->GetLump(iwad->LevelHeader(lev))->Name());
    }
    delete edit_wad;
    edit_wad = saved_edit;
    bsp_on_save = on_save;
    return ok;
}

// The loaded map made bigger than its old copy, so that it cannot go where the old one was.
void GrowLevel(int extra_things)
{
    for (int i = 0; i < extra_things; i++)
        TestLevel_AddThing(i * 8, -i * 8, 2011);
    level_modified = 1;
}

long FileSize(const std::string &path)
{
    return (long)ReadFile(path).size();
}

struct SaveSafety : public testing::Test
{
    TestLevelGuard guard;
    TempDir tmp;
    std::string path = tmp.file("maps.wad");
    bool quiet = opt_quiet, on_save = bsp_on_save;
    Wad_file *saved_edit = edit_wad;
    std::string port = Port_name;

    void SetUp() override
    {
        if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
        opt_quiet = true;
        bsp_on_save = false;
        ASSERT_TRUE(MakePwad(path));
    }
    void TearDown() override
    {
        if (edit_wad != saved_edit) delete edit_wad;
        edit_wad = saved_edit;
        opt_quiet = quiet;
        bsp_on_save = on_save;
        Port_name = port;
    }
};

#define CHILD_CHECK(cond, code)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
        {                                                                                                    \
            fprintf(stderr, "child check failed: %s\n", #cond);                                              \
            _exit(code);                                                                                     \
        }                                                                                                    \
    } while (0)

// The child's part of the size-limit test: the file may not grow past its size when the save begins
// (in_nodes: past its size once the map lumps are in, so that only the node build runs out of room).
void SizeLimitChild(const std::string &path, const std::string &scratch, bool in_nodes)
{
    wad_maps_t before = MapsOnDisk(path);
    CHILD_CHECK(before.size() == PWAD_MAPS, 20);

    edit_wad = Wad_file::Open(path.c_str(), 'a');
    CHILD_CHECK(edit_wad, 21);
    LoadLevel(edit_wad, edit_wad->LevelFind("MAP02"));
    GrowLevel(300);
    auto grown = LevelSnapshotText();

    long limit = FileSize(path);
    if (in_nodes)
    {
        // the same save, node building off, into a copy shows how far the map lumps take the file
        WriteFile(scratch, ReadFile(path));
        Wad_file *real = edit_wad;
        edit_wad = Wad_file::Open(scratch.c_str(), 'a');
        bsp_on_save = false;
        CHILD_CHECK(SaveLevel("MAP02"), 22);
        delete edit_wad;
        edit_wad = real;
        limit = FileSize(scratch);
        CHILD_CHECK(limit > FileSize(path), 23);
        level_modified = 1;
        bsp_on_save = true;
    }

    signal(SIGXFSZ, SIG_IGN);
    struct rlimit normal, low;
    getrlimit(RLIMIT_FSIZE, &normal);
    low = normal;
    low.rlim_cur = (rlim_t)limit;
    setrlimit(RLIMIT_FSIZE, &low);

    LogWatch log;
    CHILD_CHECK(!SaveLevel("MAP02"), 10);
    CHILD_CHECK(level_modified == 1, 11);
    CHILD_CHECK(strcmp(Rec_StatusText(), "Failed to save MAP02") == 0, 12);
    CHILD_CHECK(log.Has("Failed to save MAP02"), 13);
    CHILD_CHECK(LevelSnapshotText() == grown, 14);
    // the file holds every map as before, and the directory in memory is the one on disk
    CHILD_CHECK(MapsOnDisk(path) == before, 15);
    CHILD_CHECK(DirInMemory(edit_wad) == DirOnDisk(path), 16);

    // with room again the same save goes through and every map loads back
    setrlimit(RLIMIT_FSIZE, &normal);
    CHILD_CHECK(SaveLevel("MAP02"), 30);
    CHILD_CHECK(level_modified == 0, 31);
    wad_maps_t after = MapsOnDisk(path);
    CHILD_CHECK(after.size() == PWAD_MAPS, 32);
    for (auto &m : before)
        if (m.first != "MAP02") CHILD_CHECK(after[m.first] == m.second, 33);
    CHILD_CHECK(MapRecords(after["MAP02"]) != MapRecords(before["MAP02"]), 34);

    std::unique_ptr<Wad_file> back(Wad_file::Open(path.c_str(), 'r'));
    if (in_nodes)
        CHILD_CHECK(back->GetLump(back->LevelLookupLump(back->LevelFind("MAP02"), "NODES"))->Length() > 0,
                    35);
    for (int16_t lev = 0; lev < back->LevelCount(); lev++)
        LoadLevel(back.get(), lev);
    LoadLevel(back.get(), back->LevelFind("MAP02"));
    CHILD_CHECK(LevelSnapshotText() == grown, 36);
    _exit(0);
}

} // namespace

// A full disk, simulated by a file-size limit in a child process (SIGXFSZ ignored, so the write fails
// with EFBIG), once while the map lumps are written and once in the node build that follows.
TEST_F(SaveSafety, FullDiskDuringASaveKeepsEveryMap)
{
    for (bool in_nodes : {false, true})
    {
        SCOPED_TRACE(in_nodes ? "room runs out in the node build" : "room runs out in the map lumps");
        std::string copy = tmp.file(in_nodes ? "nodes.wad" : "lumps.wad");
        WriteFile(copy, ReadFile(path));
        EXPECT_EXIT(SizeLimitChild(copy, tmp.file("scratch.wad"), in_nodes), testing::ExitedWithCode(0), "");
    }
}

// A full disk at every moment of the node pass: rooms above the file's size from where the save's map
// lumps run out to where everything fits, each save in a child under a file-size limit, four at a time:
// in 16-byte steps around the end of every lump the save puts past the old end of the file (and of its
// directory), where a write is cut short at each of its bytes in turn, and every 4 KiB in between (every
// 16 bytes with VARNEL_FULL_SWEEP set). Every failed save is reported and returns (the program goes on),
// the map stays modified, the directory in memory is the one on disk, every map is byte for byte as it
// was, and the saved map is its old version with its old nodes or, once there is room, its new version
// with its new nodes.
TEST_F(SaveSafety, FullDiskInTheNodePassLeavesTheOldMapWithItsOldNodes)
{
    const int LANES = 4;
    ASSERT_TRUE(MakePwad(path, true));
    wad_maps_t before = MapsOnDisk(path);
    long size = FileSize(path);
    const std::string old_project = ProjectLumpOnDisk(path);
    // the save names another port, so that its project lump differs from the one on disk
    Port_name = "boom";
    std::string new_project;

    std::unique_ptr<Wad_file> src(Wad_file::Open(path.c_str(), 'r'));
    LoadLevel(src.get(), src->LevelFind("MAP03"));
    GrowLevel(300);

    // how far the file grows with the map lumps alone, and with the nodes too, and where each lump and the
    // directory end beyond the old end of the file
    long grown[2];
    wad_maps_t after;
    std::vector<long> ends;
    for (bool nodes : {false, true})
    {
        std::string copy = tmp.file("measure.wad");
        WriteFile(copy, ReadFile(path));
        edit_wad = Wad_file::Open(copy.c_str(), 'a');
        bsp_on_save = nodes;
        ASSERT_TRUE(SaveLevel("MAP03"));
        for (int i = 0; i < edit_wad->NumLumps(); i++)
        {
            Lump_c *l = edit_wad->GetLump((int16_t)i);
            if (l->Position() + l->Length() > size) ends.push_back(l->Position() + l->Length() - size);
        }
        ends.push_back(edit_wad->DirStart() + edit_wad->DirCount() * WAD_ENTRY_SIZE - size);
        delete edit_wad;
        edit_wad = saved_edit;
        grown[nodes] = FileSize(copy) - size;
        if (nodes) after = MapsOnDisk(copy);
        if (nodes) new_project = ProjectLumpOnDisk(copy);
        level_modified = 1;
    }
    ASSERT_LT(grown[0], grown[1]);
    ASSERT_NE(old_project, new_project);
    bsp_on_save = true;
    const std::vector<std::string> old_map = WithoutBuildTime(before["MAP03"]);
    const std::vector<std::string> new_map = WithoutBuildTime(after["MAP03"]);

    long lowest = (grown[0] - 64) & ~15L, highest = grown[1] + 16;
    std::set<long> rooms;
    long coarse = getenv("VARNEL_FULL_SWEEP") ? 16 : 4096;
    for (long room = lowest; room <= highest; room += coarse)
        rooms.insert(room);
    for (long end : ends)
        for (long room = (end & ~15L) - 48; room <= (end & ~15L) + 16; room += 16)
            if (room >= lowest && room <= highest) rooms.insert(room);
    rooms.insert(highest);

    // one save in a child: 0 when it failed and said so, 1 when it went through, else the failed check
    auto start_save = [&](long room, const std::string &copy) -> pid_t
    {
        WriteFile(copy, ReadFile(path));
        pid_t pid = fork();
        if (pid != 0) return pid;
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = (rlim_t)(size + room);
        setrlimit(RLIMIT_FSIZE, &limit);
        edit_wad = Wad_file::Open(copy.c_str(), 'a');
        CHILD_CHECK(edit_wad, 20);
        auto grown_map = LevelSnapshotText();
        LogWatch log;
        if (SaveLevel("MAP03")) _exit(1);
        CHILD_CHECK(level_modified == 1, 11);
        CHILD_CHECK(strcmp(Rec_StatusText(), "Failed to save MAP03") == 0, 12);
        CHILD_CHECK(log.Has("Failed to save MAP03"), 13);
        CHILD_CHECK(LevelSnapshotText() == grown_map, 14);
        CHILD_CHECK(DirInMemory(edit_wad) == DirOnDisk(copy), 16);
        _exit(0);
    };

    int failed = 0, saved = 0, failed_in_nodes = 0;
    std::vector<long> todo(rooms.begin(), rooms.end());
    for (size_t at = 0; at < todo.size(); at += LANES)
    {
        std::vector<std::pair<pid_t, long>> running;
        for (size_t k = at; k < todo.size() && k < at + LANES; k++)
        {
            pid_t pid = start_save(todo[k], tmp.file("full" + std::to_string(k - at) + ".wad"));
            ASSERT_GT(pid, 0);
            running.push_back({pid, todo[k]});
        }
        for (size_t k = 0; k < running.size(); k++)
        {
            long room = running[k].second;
            SCOPED_TRACE(testing::Message() << "room " << room << " bytes above the file's size");
            int status = 0;
            waitpid(running[k].first, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1)
                << "the child " << (WIFEXITED(status) ? "failed check " : "died of signal ")
                << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
            bool went_through = WEXITSTATUS(status) == 1;
            (went_through ? saved : failed)++;

            std::string copy = tmp.file("full" + std::to_string(k) + ".wad");
            wad_maps_t now = MapsOnDisk(copy);
            ASSERT_EQ(now.size(), (size_t)PWAD_MAPS);
            for (auto &m : before)
            {
                if (m.first == "MAP03") continue;
                ASSERT_EQ(now[m.first], m.second) << m.first;
            }
            ASSERT_TRUE(WithoutBuildTime(now["MAP03"]) == (went_through ? new_map : old_map))
                << "MAP03 is not the " << (went_through ? "new" : "old") << " version with its nodes";
            ASSERT_EQ(ProjectLumpOnDisk(copy), went_through ? new_project : old_project)
                << "the project lump is not the one of the map's version";
            // with the room the whole save took (the project lump included) it goes through
            EXPECT_TRUE(went_through || room < grown[1]);
            if (!went_through && room > grown[0]) failed_in_nodes++;
        }
    }
    printf(
        "the map lumps end %ld bytes above the file's size, the nodes %ld: %zu rooms tried, %d saves failed "
        "(%d in the node pass), %d went through\n",
        grown[0], grown[1], rooms.size(), failed, failed_in_nodes, saved);
    EXPECT_GT(failed_in_nodes, 50);
    EXPECT_GT(saved, 0);
}

// Children save a grown map (nodes included) into PWADs whose maps have their nodes, and are killed with
// SIGKILL at random moments of the whole save, again and again on the same files (four at a time, each
// on a file of its own); after every kill the file opens, every map loads, every other map is byte for
// byte as it was, and the saved map is its old version with its old nodes or its new one with its new
// nodes, lump for lump, with the project lump saved with that version.
TEST_F(SaveSafety, KilledAtAnyMomentOfASaveTheFileHoldsOldOrNew)
{
    using clock = std::chrono::steady_clock;
    const int LANES = 4, ROUNDS = 55; // 220 kills

    ASSERT_TRUE(MakePwad(path, true));
    wad_maps_t before = MapsOnDisk(path);
    ASSERT_EQ(before.size(), (size_t)PWAD_MAPS);
    auto load_map03 = [](const std::string &file)
    {
        std::unique_ptr<Wad_file> w(Wad_file::Open(file.c_str(), 'r'));
        if (!w || w->LevelFind("MAP03") < 0) return false;
        LoadLevel(w.get(), w->LevelFind("MAP03"));
        return true;
    };
    ASSERT_TRUE(load_map03(path));
    GrowLevel(400);
    bsp_on_save = true;

    // One save in a child: it opens the file, says it is ready, saves (under that port, so that the
    // project lump tells the versions apart) and ends.
    auto start_save = [](const std::string &file, const std::string &port, int *ready_fd) -> pid_t
    {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
            Port_name = port;
            edit_wad = Wad_file::Open(file.c_str(), 'a');
            char c = 'r';
            if (!edit_wad || write(fds[1], &c, 1) != 1) _exit(3);
            _exit(SaveLevel("MAP03") ? 0 : 4);
        }
        close(fds[1]);
        char c;
        if (read(fds[0], &c, 1) != 1) pid = -1;
        *ready_fd = fds[0];
        return pid;
    };

    // the new version (with its nodes), and how long a save takes (the quickest of three)
    std::string ref = tmp.file("ref.wad");
    int fd = -1, status = 0;
    pid_t pid;
    double save_us = 1e30;
    for (int run = 0; run < 3; run++)
    {
        WriteFile(ref, ReadFile(path));
        auto t0 = clock::now();
        pid = start_save(ref, "boom", &fd);
        ASSERT_GT(pid, 0);
        waitpid(pid, &status, 0);
        close(fd);
        save_us = std::min(save_us, std::chrono::duration<double, std::micro>(clock::now() - t0).count());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    wad_maps_t after = MapsOnDisk(ref);
    const std::vector<std::string> versions[2] = {WithoutBuildTime(before["MAP03"]),
                                                  WithoutBuildTime(after["MAP03"])};
    ASSERT_NE(versions[0], versions[1]);
    for (const std::vector<std::string> &v : versions)
        ASSERT_EQ(std::find(v.begin(), v.end(), "SEGS="), v.end()) << "each version has its nodes";
    const std::string projects[2] = {ProjectLumpOnDisk(path), ProjectLumpOnDisk(ref)};
    ASSERT_NE(projects[0], projects[1]);

    // each child saves the version its file does not hold now: the grown map or the original one
    std::string orig = tmp.file("orig.wad");
    WriteFile(orig, ReadFile(path));
    struct lane_t
    {
        std::string file;
        bool disk_is_new = false;
        pid_t pid = -1;
        int fd = -1;
        clock::time_point kill_at;
    };
    std::vector<lane_t> lanes(LANES);
    for (int l = 0; l < LANES; l++)
    {
        lanes[l].file = tmp.file("lane" + std::to_string(l) + ".wad");
        WriteFile(lanes[l].file, ReadFile(path));
    }
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> when(0, save_us * 1.1);
    int saw_old = 0, saw_new = 0, finished = 0;
    for (int round = 0; round < ROUNDS; round++)
    {
        for (lane_t &lane : lanes)
        {
            ASSERT_TRUE(load_map03(lane.disk_is_new ? orig : ref));
            level_modified = 1;
            lane.pid = start_save(lane.file, lane.disk_is_new ? port : "boom", &lane.fd);
            ASSERT_GT(lane.pid, 0);
            lane.kill_at = clock::now() + std::chrono::microseconds((long)when(rng));
        }
        std::vector<lane_t *> order;
        for (lane_t &lane : lanes)
            order.push_back(&lane);
        std::sort(order.begin(), order.end(), [](lane_t *a, lane_t *b) { return a->kill_at < b->kill_at; });
        for (lane_t *lane : order)
        {
            std::this_thread::sleep_until(lane->kill_at);
            kill(lane->pid, SIGKILL);
        }
        for (lane_t &lane : lanes)
        {
            waitpid(lane.pid, &status, 0);
            close(lane.fd);
            if (WIFEXITED(status)) finished++;

            SCOPED_TRACE(testing::Message() << "after kill " << round << " of " << lane.file);
            wad_maps_t now = MapsOnDisk(lane.file);
            ASSERT_EQ(now.size(), (size_t)PWAD_MAPS);
            for (auto &m : before)
            {
                if (m.first == "MAP03") continue;
                ASSERT_EQ(now[m.first], m.second) << m.first;
            }
            std::unique_ptr<Wad_file> w(Wad_file::Open(lane.file.c_str(), 'r'));
            for (int16_t lev = 0; lev < w->LevelCount(); lev++)
                LoadLevel(w.get(), lev);
            std::vector<std::string> saved = WithoutBuildTime(now["MAP03"]);
            bool is_old = saved == versions[0], is_new = saved == versions[1];
            ASSERT_TRUE(is_old || is_new) << "MAP03 is neither version with its own nodes";
            ASSERT_EQ(ProjectLumpOnDisk(lane.file), projects[is_new]) << "the project lump is not MAP03's";
            if (is_new != lane.disk_is_new)
            {
                saw_new++;
                lane.disk_is_new = is_new;
            }
            else
                saw_old++;
        }
    }
    printf("%d kills over a save of %.1f ms: %d left the version before, %d the one saved, %d saves had "
           "finished\n",
           LANES * ROUNDS, save_us / 1000, saw_old, saw_new, finished);
    EXPECT_GT(saw_old, 0);
    EXPECT_GT(saw_new, 0);
}

// The same map saved again and again in place, growing and shrinking: the space of the copy before
// last is used again, so the file stops growing.
TEST_F(SaveSafety, SavingOneMapInPlaceDoesNotGrowTheFileWithoutBound)
{
    edit_wad = Wad_file::Open(path.c_str(), 'a');
    ASSERT_TRUE(edit_wad);
    LoadLevel(edit_wad, edit_wad->LevelFind("MAP01"));
    long start = FileSize(path);
    std::vector<long> sizes;
    for (int i = 0; i < 100; i++)
    {
        if (i % 2 == 0)
            TestLevel_AddThing(i, i, 2011);
        else
        {
            delete Things.back();
            Things.pop_back();
        }
        level_modified = 1;
        ASSERT_TRUE(SaveLevel("MAP01"));
        sizes.push_back(FileSize(path));
    }
    printf("file of %ld bytes: %ld after 1 save, %ld after 2, %ld after 10, %ld after 100\n", start, sizes[0],
           sizes[1], sizes[9], sizes[99]);
    EXPECT_EQ(sizes[99], sizes[9]);
    EXPECT_EQ(MapsOnDisk(path).size(), (size_t)PWAD_MAPS);
}

// A file replaced, removed or rewritten by another program while it is open is never saved into: the save
// is refused before anything is written, says why, leaves the map modified and the file as the other
// program left it; an untouched file saves.
TEST_F(SaveSafety, AFileChangedByAnotherProgramIsNotSavedInto)
{
    std::string other = tmp.file("other.wad");
    WriteFile(other, ReadFile(path));
    {
        // the other file: the same maps with one lump name changed in its directory
        std::string bytes = ReadFile(other);
        disk_wad_t h = ParseWad(bytes);
        bytes[h.dir_start + 8] = 'X';
        WriteFile(other, bytes);
    }
    struct case_t
    {
        const char *what;
        void (*change)(const std::string &path, const std::string &other);
        const char *reason; // null: the save goes through
    };
    const case_t cases[] = {
        {"untouched", [](const std::string &, const std::string &) {}, nullptr},
        {"removed", [](const std::string &p, const std::string &) { unlink(p.c_str()); },
         "the file is no longer there"},
        {"replaced by a new file",
         [](const std::string &p, const std::string &o)
         {
             WriteFile(p + ".new", ReadFile(o));
             rename((p + ".new").c_str(), p.c_str());
         },
         "another file has taken its place"},
        {"overwritten in place, same size",
         [](const std::string &p, const std::string &o) { WriteFile(p, ReadFile(o)); },
         "its directory has changed"},
        {"overwritten in place, shorter",
         [](const std::string &p, const std::string &o) { WriteFile(p, ReadFile(o).substr(0, 4096)); },
         "its size has changed"},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string file = tmp.file("open.wad");
        WriteFile(file, ReadFile(path));
        edit_wad = Wad_file::Open(file.c_str(), 'a');
        ASSERT_TRUE(edit_wad);
        LoadLevel(edit_wad, edit_wad->LevelFind("MAP02"));
        GrowLevel(5);
        c.change(file, other);
        bool existed = access(file.c_str(), F_OK) == 0;
        std::string left = existed ? ReadFile(file) : "";

        bool saved = SaveLevel("MAP02");
        EXPECT_EQ(saved, c.reason == nullptr);
        if (c.reason)
        {
            EXPECT_EQ(level_modified, 1);
            EXPECT_STREQ(Rec_StatusText(), "Failed to save MAP02");
            std::string notices = Rec_Notices();
            EXPECT_NE(notices.find("has been changed by another program since it was opened (" +
                                   std::string(c.reason) + ")"),
                      std::string::npos)
                << notices;
            EXPECT_EQ(access(file.c_str(), F_OK) == 0, existed);
            EXPECT_TRUE(!existed || ReadFile(file) == left) << "the file was written";
        }
        delete edit_wad;
        edit_wad = saved_edit;
        unlink(file.c_str());
    }
}
