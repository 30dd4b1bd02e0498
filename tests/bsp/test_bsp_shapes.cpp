// The shapes the node builder is timed on (a grid of square sectors, a room of turned pillars) built in
// every node format: the structural and point-location checks; the same vanilla lumps with GL nodes
// and without; and the same bytes whatever number of threads the partition search runs on, with the
// choices of the plain search, also in a child forked after the threads started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bsp/bsp_local.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"

namespace
{

struct variant_t
{
    const char *name;
    bool gl, v5, xnod, compress;
    map_format_e format;
};

const variant_t variants[] = {
    {"plain", false, false, false, false, MAPF_Doom},  {"plain+GLv2", true, false, false, false, MAPF_Doom},
    {"XNOD+GLv5", true, true, true, false, MAPF_Doom}, {"ZNOD", false, false, true, true, MAPF_Doom},
    {"UDMF", false, false, false, false, MAPF_UDMF},
};

bsp_options_c OptionsFor(const variant_t &v)
{
    bsp_options_c opts;
    opts.gl_nodes = v.gl;
    opts.force_v5 = v.v5;
    opts.force_xnod = v.xnod;
    opts.force_compress = v.compress;
    return opts;
}

// Every lump of the build but the GL marker, whose text holds the time.
std::map<std::string, bytes_t> NodeLumps(const level_lumps_t &lumps)
{
    std::map<std::string, bytes_t> out = lumps.lumps;
    out.erase("GL_MAP01");
    return out;
}

// A shape the node builder is timed on, and its size a side.
struct shape_t
{
    const char *what;
    void (*make)(int);
    int n;
};

// Restores the search's thread count.
struct threads_scope_t
{
    int saved = bsp_search_threads;
    ~threads_scope_t() { bsp_search_threads = saved; }
};

} // namespace

TEST(BspShapes, GridsAndPillarRoomsCheckOutInEveryFormat)
{
    const shape_t shapes[] = {{"grid", MakeSquareGrid, 40}, {"pillars", MakePillarRoom, 40}};
    for (const shape_t &shape : shapes)
        for (const variant_t &v : variants)
        {
            SCOPED_TRACE(std::string(shape.what) + " " + v.name);
            shape.make(shape.n);
            bsp_options_c opts = OptionsFor(v);
            built_level_t lev;
            lev.Build(opts, v.format);
            EXPECT_EQ(lev.result, BUILD_OK);

            check_expect_t expect;
            expect.gl = v.gl;
            expect.gl_v5 = v.v5;
            expect.xnod = v.xnod;
            expect.compress = v.compress;
            expect.udmf = v.format == MAPF_UDMF;
            expect.closed_by_number = true;
            for (const std::string &p : CheckBuiltLevel(lev.after, expect))
                ADD_FAILURE() << p;
            EXPECT_GT(check_points_tested, 100);
            EXPECT_GE(check_sectors_covered * 10, NumSectors * 9) << "sectors reached by sample points";
        }
}

TEST(BspShapes, SameBytesForAnyNumberOfSearchThreads)
{
    threads_scope_t scope;
    // big enough that the first searches would share their passes out: the grid's are axis passes
    // settled from the line memo, which stay on the calling thread; the pillars' go through the classes
    // of turned walls, and a Freedoom map's turned walls are costed through the tree, grouped by line
    std::unique_ptr<Wad_file> iwad;
    const std::string path = FreedoomPath("freedoom2.wad");
    if (!path.empty()) iwad.reset(Wad_file::Open(path.c_str(), 'r'));
    struct case_t
    {
        const char *what;
        std::function<void()> make;
        bool shared;
    };
    const std::vector<case_t> cases = {
        {"grid", [] { MakeSquareGrid(36); }, false},
        {"pillars", [] { MakePillarRoom(32); }, true},
        {"freedoom2 MAP11", [&] { LoadLevel(iwad.get(), iwad->LevelFind("MAP11")); }, true},
    };
    for (const case_t &c : cases)
        for (const variant_t &v : {variants[0], variants[3]})
        {
            SCOPED_TRACE(std::string(c.what) + " " + v.name);
            if (!iwad && c.what[0] == 'f') continue;
            c.make();
            std::map<std::string, bytes_t> first;
            for (int threads : {1, 2, 3, 8})
            {
                SCOPED_TRACE(threads);
                bsp_search_threads = threads;
                bsp_search_parallel_passes = 0;
                bsp_options_c opts = OptionsFor(v);
                built_level_t lev;
                lev.Build(opts, v.format);
                ASSERT_EQ(lev.result, BUILD_OK);
                std::map<std::string, bytes_t> lumps = NodeLumps(lev.after);
                if (threads == 1)
                {
                    first = lumps;
                    EXPECT_EQ(bsp_search_parallel_passes, 0);
                }
                else
                {
                    if (c.shared)
                        EXPECT_GT(bsp_search_parallel_passes, 2);
                    else
                        EXPECT_EQ(bsp_search_parallel_passes, 0);
                    EXPECT_TRUE(lumps == first) << "the lumps differ from those of one thread";
                }
            }
        }

    // and each choice made on several threads is the plain search's
    bsp_search_threads = 4;
    bsp_verify_search = true;
    bsp_search_mismatches = 0;
    bsp_searches_verified = 0;
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);
    bsp_verify_search = false;
    EXPECT_GT(bsp_searches_verified, 1000);
    EXPECT_EQ(bsp_search_mismatches, 0);
}

// A child forked once the search's helper threads run (as a save that is watched from another process
// is) has none of them: its builds start threads of their own, or run alone, and end.
TEST(BspShapes, AForkedChildBuildsWithoutItsParentsThreads)
{
    threads_scope_t scope;
    bsp_search_threads = 3;
    // (the grid's passes stay on the calling thread; the pillars' classes start the helpers)
    MakePillarRoom(32);
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);
    ASSERT_EQ(lev.result, BUILD_OK);
    const std::map<std::string, bytes_t> parent = NodeLumps(lev.after);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        bsp_options_c again;
        built_level_t built;
        built.Build(again);
        _exit(built.result == BUILD_OK && NodeLumps(built.after) == parent ? 0 : 1);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child's build never ended";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's build failed or gave other lumps";
}

// A room of turned pillars with a speck of a sector in a corner: a triangle whose corners all round
// to one point, so that the rounding of the plain lumps leaves its subsector no seg but the one it
// lengthens.
void MakePillarRoomWithSpeck(int n)
{
    MakePillarRoom(n);
    int s = AddTestSector();
    int a = AddTestVertex(10, 10), b = AddTestVertex(10, 10), c = AddTestVertex(10, 10);
    Vertices[(size_t)a]->x += 400, Vertices[(size_t)a]->y += 400;
    Vertices[(size_t)b]->x += 1600, Vertices[(size_t)b]->y += 400;
    Vertices[(size_t)c]->x += 400, Vertices[(size_t)c]->y += 1600;
    AddTestLine(a, b, 0, s);
    AddTestLine(b, c, 0, s);
    AddTestLine(c, a, 0, s);
}

TEST(BspShapes, VanillaLumpsAreTheSameWithAndWithoutGLNodes)
{
    // without GL lumps the minisegs go in the pass that orders the subsectors (and the plain lumps'
    // rounding with them), with them only after the GL lumps are written: the vanilla lumps (and the
    // extended ones) must not tell the two apart
    for (bool xnod : {false, true})
        for (void (*make)(int) : {MakeSquareGrid, MakePillarRoom, MakePillarRoomWithSpeck})
        {
            std::map<std::string, bytes_t> lumps[2];
            for (bool gl : {false, true})
            {
                make(30);
                bsp_options_c opts;
                opts.gl_nodes = gl;
                opts.force_xnod = xnod;
                built_level_t lev;
                lev.Build(opts);
                ASSERT_EQ(lev.result, BUILD_OK);
                lumps[gl] = lev.after.lumps;
            }
            for (const char *name : {"VERTEXES", "SEGS", "SSECTORS", "NODES", "BLOCKMAP", "REJECT"})
                EXPECT_TRUE(lumps[0].at(name) == lumps[1].at(name)) << name << (xnod ? " with XNOD" : "");
        }
}
