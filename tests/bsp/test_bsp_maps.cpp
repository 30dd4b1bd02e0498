// Building the maps of a PWAD side by side in worker processes: the same file and the same messages as
// one after another, plain and GL; a worker that dies or meets a fatal error is a failed map reported in
// its turn with the others written; a cancel stops after the map in progress and leaves a loadable PWAD.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <set>

#include <unistd.h>

#include "bsp/bsp.h"
#include "bsp/bsp_local.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/main.h"
#include "support/level_builder.h"
#include "support/seam_recorder.h"
#include "support/wad_builder.h"

namespace
{

struct run_t
{
    bsp_options_c opts;
    std::vector<bsp_map_done_t> done;
    std::vector<std::string> lines; // the log's lines, in their order
    std::string bytes;              // the file after the run, the GL markers' build time blanked
    std::vector<level_lumps_t> levels;
    int cancel_after = -1;
    bool check_built = false; // every level built is checked with the node checker
    bool strip = false;       // some maps lack node lumps before the build
    int workers_left = 0;     // worker processes still there (or unreaped) after the run
};

void Hear(void *ctx, const bsp_map_done_t *done)
{
    run_t *run = (run_t *)ctx;
    if (!done) return;
    run->done.push_back(*done);
    if (done->index == run->cancel_after) run->opts.cancelled = true;
}

// The children of this process (a zombie among them until reaped).
std::set<int> Children()
{
    std::ifstream f("/proc/self/task/" + std::to_string(getpid()) + "/children");
    std::set<int> out;
    int pid;
    while (f >> pid)
        out.insert(pid);
    return out;
}

// Builds the first `count` maps of a copy of freedoom2.wad.
void BuildCopy(run_t &run, int workers, bool gl, int count = 32)
{
    TempDir dir;
    std::string path = dir.file("maps.wad");
    WriteFile(path, ReadFile(FreedoomPath("freedoom2.wad")));
    Wad_file *wad = Wad_file::Open(path.c_str(), 'a');
    ASSERT_NE(wad, nullptr);
    if (run.strip)
    {
        // lumps the builder adds when missing: REJECT and BLOCKMAP of MAP02, NODES of MAP03
        wad->BeginWrite();
        for (auto [lev, name] :
             {std::make_pair(1, "REJECT"), std::make_pair(1, "BLOCKMAP"), std::make_pair(2, "NODES")})
            wad->RemoveLumps(wad->LevelLookupLump((int16_t)lev, name));
        ASSERT_TRUE(wad->EndWrite());
    }
    edit_wad = wad;
    run.opts.gl_nodes = gl;
    run.opts.workers = workers;
    std::vector<int16_t> levels;
    for (int i = 0; i < count; i++)
        levels.push_back((int16_t)i);

    int start = LogKeptCount();
    std::set<int> before = Children();
    BSP_BuildMaps(&run.opts, levels, Hear, &run);
    for (int pid : Children())
        if (!before.count(pid)) run.workers_left++;
    for (int i = start; i < LogKeptCount(); i++)
        run.lines.push_back(LogKeptLine(i));

    edit_wad = nullptr;
    delete wad;
    run.bytes = std::regex_replace(ReadFile(path), std::regex("TIME=[0-9 :.-]+\n"), "TIME=\n");
    std::unique_ptr<Wad_file> back(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_NE(back, nullptr) << "the PWAD does not load";
    check_expect_t expect;
    expect.gl = gl;
    for (int i = 0; i < back->LevelCount(); i++)
    {
        run.levels.push_back(ReadLevelLumps(back.get(), (int16_t)i));
        if (!run.check_built || !run.levels.back().Has("GL_NODES")) continue;
        LoadLevel(back.get(), (int16_t)i);
        for (const std::string &p : CheckBuiltLevel(run.levels.back(), expect))
            ADD_FAILURE() << run.levels.back().header << ": " << p;
    }
}

struct hook_scope_t
{
    explicit hook_scope_t(void (*hook)(int16_t)) { bsp_worker_test_hook = hook; }
    ~hook_scope_t() { bsp_worker_test_hook = nullptr; }
};

} // namespace

TEST(BspMaps, SideBySideGivesTheFileAndMessagesOfOneByOne)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "Freedoom not installed";
    struct
    {
        bool gl, strip;
        int maps;
    } cases[] = {{false, false, 32}, {true, false, 32}, {true, true, 4}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.gl ? "GL nodes" : "plain nodes") + (c.strip ? ", lumps missing" : ""));
        run_t serial, forked;
        serial.strip = forked.strip = c.strip;
        BuildCopy(serial, 1, c.gl, c.maps);
        BuildCopy(forked, 4, c.gl, c.maps);
        EXPECT_EQ(serial.opts.worker_peak_kib, 0);
        EXPECT_GT(forked.opts.worker_peak_kib, 0) << "no worker ran";
        EXPECT_GE(forked.opts.worker_peak_sum_kib, forked.opts.worker_peak_kib);

        EXPECT_TRUE(serial.bytes == forked.bytes) << "the files differ";
        EXPECT_EQ(serial.lines, forked.lines);
        ASSERT_EQ(forked.done.size(), (size_t)c.maps);
        for (int i = 0; i < c.maps; i++)
        {
            EXPECT_EQ(forked.done[(size_t)i].index, i);
            EXPECT_EQ(forked.done[(size_t)i].result, BUILD_OK);
        }
        EXPECT_EQ(forked.opts.total_warnings, serial.opts.total_warnings);
        if (c.strip)
        {
            EXPECT_TRUE(forked.levels[2].Has("NODES"));
            EXPECT_TRUE(forked.levels[1].Has("REJECT"));
        }
        EXPECT_EQ(forked.workers_left, 0);
    }
}

namespace
{
void KillMap02AndFailMap03(int16_t level)
{
    if (level == 1) raise(SIGKILL);
    if (level == 2) FatalError("no memory for the blockmap\n");
}
} // namespace

TEST(BspMaps, AWorkerThatDiesIsAFailedMapInItsTurn)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "Freedoom not installed";
    hook_scope_t hook(KillMap02AndFailMap03);
    run_t run;
    BuildCopy(run, 3, true, 4);
    EXPECT_EQ(run.workers_left, 0);

    ASSERT_EQ(run.done.size(), 4u);
    const bsp_result_e want[] = {BUILD_OK, BUILD_WorkerDied, BUILD_WorkerDied, BUILD_OK};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_EQ(run.done[i].result, want[i]) << "map " << i;
        EXPECT_EQ(run.done[i].failed, want[i] != BUILD_OK) << "map " << i;
    }
    EXPECT_EQ(run.opts.total_failed_maps, 2);

    std::vector<std::string> expect = {
        "BSP: Building nodes on MAP01\n",
        "BSP: Failure: MAP02 not built: its worker process was ended by signal 9\n",
        "BSP: Failure: MAP03 not built: no memory for the blockmap\n",
        "BSP: Building nodes on MAP04\n",
    };
    std::vector<std::string> seen;
    for (const std::string &l : run.lines)
        if (l.find("Building nodes") != std::string::npos || l.find("Failure") != std::string::npos)
            seen.push_back(l);
    EXPECT_EQ(seen, expect);

    // the dead workers' maps keep the nodes they had, the others are built
    for (size_t i = 0; i < 4; i++)
        EXPECT_EQ(run.levels[i].Has("GL_NODES"), want[i] == BUILD_OK) << run.levels[i].header;
}

TEST(BspMaps, CancelStopsAfterTheMapInProgress)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "Freedoom not installed";
    run_t run;
    run.cancel_after = 1;
    run.check_built = true;
    BuildCopy(run, 4, true);
    EXPECT_EQ(run.workers_left, 0);

    ASSERT_EQ(run.done.size(), 3u);
    EXPECT_EQ(run.done[0].result, BUILD_OK);
    EXPECT_EQ(run.done[1].result, BUILD_OK);
    EXPECT_EQ(run.done[2].result, BUILD_Cancelled);
    ASSERT_EQ(run.levels.size(), 32u);
    for (size_t i = 0; i < 32; i++)
        EXPECT_EQ(run.levels[i].Has("GL_NODES"), i < 2) << run.levels[i].header;
}

// What a run says of a map: one the loader had to mend (a linedef naming a missing vertex) is built
// with a warning that gives the reason, never as clean; one with no usable linedefs fails by that
// reason, not as overflowed lumps. Worker processes say the same as one process does.
TEST(BspMaps, AMendedMapWarnsAndAMapWithoutLinesFailsByItsReason)
{
    TempDir dir;
    std::string path = dir.file("maps.wad");
    {
        std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'w'));
        ASSERT_NE(wad, nullptr);
        MakeOneRoom();
        WriteArraysAsLevel(wad.get(), "MAP01", MAPF_Doom);
        LineDefs[0]->end = 99; // a vertex the file does not have
        WriteArraysAsLevel(wad.get(), "MAP02", MAPF_Doom);
        ClearLevelArrays();
        int s = AddTestSector();
        int v = AddTestVertex(64, 64);
        AddTestLine(v, v, s, -1);
        WriteArraysAsLevel(wad.get(), "MAP03", MAPF_Doom);
    }
    std::vector<std::string> said[2];
    for (int workers : {1, 3})
    {
        std::string copy = dir.file("copy.wad");
        WriteFile(copy, ReadFile(path));
        Wad_file *wad = Wad_file::Open(copy.c_str(), 'a');
        ASSERT_NE(wad, nullptr);
        edit_wad = wad;
        run_t run;
        run.opts.workers = workers;
        int start = LogKeptCount();
        BSP_BuildMaps(&run.opts, {0, 1, 2}, Hear, &run);
        std::vector<std::string> &lines = said[workers == 1 ? 0 : 1];
        for (int i = start; i < LogKeptCount(); i++)
            lines.push_back(LogKeptLine(i));
        edit_wad = nullptr;
        delete wad;

        ASSERT_EQ(run.done.size(), 3u);
        EXPECT_EQ(run.done[0].result, BUILD_OK);
        EXPECT_EQ(run.done[1].result, BUILD_OK);
        EXPECT_EQ(run.done[2].result, BUILD_LumpOverflow);
        EXPECT_EQ(run.opts.total_failed_maps, 1);
        EXPECT_GE(run.opts.total_warnings, 1);
        std::string all;
        for (const std::string &l : lines)
            all += l;
        EXPECT_NE(
            all.find("MAP02 was mended when loaded (1 bad references); the file keeps its broken lumps"),
            std::string::npos)
            << all;
        EXPECT_NE(all.find("BSP: FAILED: no usable linedefs\n"), std::string::npos) << all;
        EXPECT_EQ(all.find("overflowed lumps"), std::string::npos) << all;
        EXPECT_EQ(all.find("MAP01 was mended"), std::string::npos);
        EXPECT_EQ(all.find("MAP03 was mended"), std::string::npos);
    }
    EXPECT_EQ(said[0], said[1]);
}

namespace
{
// A broken internal state met while MAP02's lumps are being written and after MAP03's tree is built.
void BreakMap02AndMap03(const char *phase)
{
    if (build_level == 1 && strcmp(phase, "blockmap") == 0) FatalError("BlockAdd: bad block number %d\n", -5);
    if (build_level == 2 && strcmp(phase, "built") == 0)
        FatalError("Subsector %d normalised to being EMPTY\n", 7);
}

struct phase_hook_t
{
    explicit phase_hook_t(void (*hook)(const char *)) { bsp_phase_test_hook = hook; }
    ~phase_hook_t() { bsp_phase_test_hook = nullptr; }
};
} // namespace

// A fatal error inside a build (a consistency check, in the middle of writing its lumps or before) is that
// map's failed build: its batch is undone, the others are built, and the program goes on; the same file
// and messages one after another as in worker processes.
TEST(BspMaps, ABrokenBuildIsThatMapsFailedBuild)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "Freedoom not installed";
    phase_hook_t hook(BreakMap02AndMap03);
    run_t serial, forked;
    BuildCopy(serial, 1, true, 4);
    BuildCopy(forked, 3, true, 4);
    EXPECT_TRUE(serial.bytes == forked.bytes) << "the files differ";
    auto without_paths = [](std::vector<std::string> lines)
    {
        for (std::string &l : lines)
            l = std::regex_replace(l, std::regex("/[^ ]*/maps.wad"), "maps.wad");
        return lines;
    };
    EXPECT_EQ(without_paths(serial.lines), without_paths(forked.lines));
    for (run_t *run : {&serial, &forked})
    {
        ASSERT_EQ(run->done.size(), 4u);
        const bsp_result_e want[] = {BUILD_OK, BUILD_Error, BUILD_Error, BUILD_OK};
        for (size_t i = 0; i < 4; i++)
        {
            EXPECT_EQ(run->done[i].result, want[i]) << "map " << i;
            EXPECT_EQ(run->done[i].failed, want[i] != BUILD_OK) << "map " << i;
            // the failed maps keep what they had (Freedoom has no GL nodes)
            EXPECT_EQ(run->levels[i].Has("GL_NODES"), want[i] == BUILD_OK) << run->levels[i].header;
        }
        EXPECT_EQ(run->opts.total_failed_maps, 2);
        int said = 0;
        for (const std::string &l : run->lines)
            if (l == "BSP: FAILED: BlockAdd: bad block number -5\n" ||
                l == "BSP: FAILED: Subsector 7 normalised to being EMPTY\n")
                said++;
        EXPECT_EQ(said, 2);
    }
}

// The node build after a save that fails inside fails the save: the file keeps the old map with its old
// nodes, the map stays modified, the status bar and the log say so, and the next save goes through.
TEST(BspMaps, ABrokenBuildAfterASaveFailsTheSave)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "Freedoom not installed";
    TestLevelGuard guard;
    TempDir dir;
    std::string path = dir.file("maps.wad");
    WriteFile(path, ReadFile(FreedoomPath("freedoom2.wad")));
    Wad_file *saved_edit = edit_wad;
    bool on_save = bsp_on_save, quiet = opt_quiet;
    bsp_on_save = true;
    opt_quiet = true;
    edit_wad = Wad_file::Open(path.c_str(), 'a');
    ASSERT_NE(edit_wad, nullptr);
    LoadLevel(edit_wad, 1);
    TestLevel_AddThing(64, 64, 2011);

    for (const char *phase : {"loaded", "built", "blockmap"})
    {
        SCOPED_TRACE(phase);
        static const char *fail_at;
        fail_at = phase;
        phase_hook_t hook(
            [](const char *p)
            {
                if (strcmp(p, fail_at) == 0) FatalError("PutNodes miscounted (%d != %d)\n", 3, 4);
            });
        // the file on disk: its directory and the map's lumps (unused space may take the failed save's bytes)
        auto on_disk = [&path]()
        {
            std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'r'));
            std::vector<std::string> out;
            for (int i = 0; i < w->NumLumps(); i++)
            {
                Lump_c *l = w->GetLump((int16_t)i);
                out.push_back(std::string(l->Name()) + " " + std::to_string(l->Position()) + " " +
                              std::to_string(l->Length()));
            }
            level_lumps_t map = ReadLevelLumps(w.get(), w->LevelFind("MAP02"));
            for (const std::string &name : map.order)
                out.push_back(name + "=" + std::string(map.Get(name).begin(), map.Get(name).end()));
            return out;
        };
        std::vector<std::string> before = on_disk();
        level_modified = 1;
        LogWatch log;
        EXPECT_FALSE(SaveLevel("MAP02"));
        EXPECT_EQ(level_modified, 1);
        EXPECT_STREQ(Rec_StatusText(), "Failed to save MAP02");
        EXPECT_TRUE(log.Has("Failed to save MAP02: PutNodes miscounted (3 != 4)"));
        EXPECT_TRUE(on_disk() == before) << "the file changed";
    }
    EXPECT_TRUE(SaveLevel("MAP02"));
    EXPECT_EQ(level_modified, 0);
    level_lumps_t saved = ReadLevelLumps(edit_wad, edit_wad->LevelFind("MAP02"));
    EXPECT_TRUE(saved.Has("GL_NODES"));

    delete edit_wad;
    edit_wad = saved_edit;
    bsp_on_save = on_save;
    opt_quiet = quiet;
}
