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

// A PWAD of the first maps of freedoom2.wad, written by the editor's own saver, node building off.
bool MakePwad(const std::string &path)
{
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

// A child saves a grown map (nodes included) into the PWAD and is killed with SIGKILL at a random moment
// of the save, again and again on the same file; after every kill the file opens, every map loads,
// every other map is byte for byte as it was and the saved map loads as its old or its new version.
TEST_F(SaveSafety, KilledAtAnyMomentOfASaveTheFileHoldsOldOrNew)
{
    using clock = std::chrono::steady_clock;
    const int KILLS = 120;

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
    auto old_map = LevelSnapshotText();
    GrowLevel(400);
    bsp_on_save = true;

    // One save in a child: it opens the file, says it is ready, saves and ends.
    auto start_save = [](const std::string &file, int *ready_fd) -> pid_t
    {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0)
        {
            close(fds[0]);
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

    // the new version, and how long a save takes (the quickest of three)
    std::string ref = tmp.file("ref.wad");
    int fd = -1, status = 0;
    pid_t pid;
    double save_us = 1e30;
    for (int run = 0; run < 3; run++)
    {
        WriteFile(ref, ReadFile(path));
        auto t0 = clock::now();
        pid = start_save(ref, &fd);
        ASSERT_GT(pid, 0);
        waitpid(pid, &status, 0);
        close(fd);
        save_us = std::min(save_us, std::chrono::duration<double, std::micro>(clock::now() - t0).count());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_TRUE(load_map03(ref));
    auto new_map = LevelSnapshotText();
    ASSERT_NE(old_map, new_map);

    // each child saves the version the file does not hold now: the grown map or the original one
    std::string orig = tmp.file("orig.wad");
    WriteFile(orig, ReadFile(path));
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> when(0, save_us * 1.1);
    int saw_old = 0, saw_new = 0, finished = 0;
    bool disk_is_new = false;
    for (int i = 0; i < KILLS; i++)
    {
        ASSERT_TRUE(load_map03(disk_is_new ? orig : ref));
        auto target = disk_is_new ? old_map : new_map;
        auto current = disk_is_new ? new_map : old_map;
        level_modified = 1;
        pid = start_save(path, &fd);
        ASSERT_GT(pid, 0);
        usleep((useconds_t)when(rng));
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(fd);
        if (WIFEXITED(status)) finished++;

        SCOPED_TRACE(testing::Message() << "after kill " << i);
        wad_maps_t now = MapsOnDisk(path);
        ASSERT_EQ(now.size(), (size_t)PWAD_MAPS);
        for (auto &m : before)
        {
            if (m.first == "MAP03") continue;
            ASSERT_EQ(now[m.first], m.second) << m.first;
        }
        std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'r'));
        for (int16_t lev = 0; lev < w->LevelCount(); lev++)
            LoadLevel(w.get(), lev);
        ASSERT_TRUE(load_map03(path));
        auto saved = LevelSnapshotText();
        ASSERT_TRUE(saved == current || saved == target);
        if (saved == target)
        {
            saw_new++;
            disk_is_new = !disk_is_new;
        }
        else
            saw_old++;
    }
    printf("%d kills over a save of %.1f ms: %d left the old map, %d the new one, %d saves had finished\n",
           KILLS, save_us / 1000, saw_old, saw_new, finished);
    // most of a save is the node build, after the map lumps are in: kills there leave the new map
    EXPECT_GT(saw_old, 0);
    EXPECT_GT(saw_new, finished);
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
