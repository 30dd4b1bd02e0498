// The partition search with its shortcuts (bounds of subtrees, buckets along the axes, early give-ups)
// chooses exactly what costing every candidate in full chooses: checked on every seg list of random
// levels (crossing, collinear and fractional lines, protected linedefs, every split factor) and of
// Freedoom maps.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "bsp/bsp_local.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"

namespace
{

// Turns the plain search on for one build and counts the searches whose choice differed.
struct verify_scope_t
{
    verify_scope_t()
    {
        bsp_verify_search = true;
        bsp_search_mismatches = 0;
        bsp_searches_verified = 0;
    }
    ~verify_scope_t() { bsp_verify_search = false; }
};

// A random level: vertices on a coarse grid (so that lines often meet and run along each other), some
// moved off it by a few units (near misses) or a fraction of a unit, and lines between random vertices
// with random sides.
void MakeRandomLevel(std::mt19937 &rng, int nverts, int nlines, int nsecs, bool protect)
{
    ClearLevelArrays();
    for (int i = 0; i < nsecs; i++)
        AddTestSector();
    std::uniform_int_distribution<int> grid(-12, 12), any(0, 1 << 20);
    for (int i = 0; i < nverts; i++)
    {
        int v = AddTestVertex(grid(rng) * 64, grid(rng) * 64);
        if (any(rng) % 4 == 0)
        {
            Vertices[(size_t)v]->x += (any(rng) % 7) * 4096;
            Vertices[(size_t)v]->y += (any(rng) % 7) * 4096;
        }
        if (any(rng) % 5 == 0)
        {
            Vertices[(size_t)v]->x += any(rng) % 4096;
            Vertices[(size_t)v]->y -= any(rng) % 4096;
        }
    }
    for (int i = 0; i < nlines; i++)
    {
        int v1 = any(rng) % nverts, v2 = any(rng) % nverts;
        int right = (int)(any(rng) % (nsecs + 1)) - 1;
        int left = (int)(any(rng) % (nsecs + 2)) - 2;
        int ld = AddTestLine(v1, v2, right < 0 ? 0 : right, left < 0 ? -1 : left);
        if (protect && any(rng) % 10 == 0) LineDefs[(size_t)ld]->tag = 900; // protected
    }
}

} // namespace

TEST(BspSearch, RandomLevelsChooseAsThePlainSearch)
{
    std::mt19937 rng(12345);
    int searches = 0;
    for (int round = 0; round < 30; round++)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        MakeRandomLevel(rng, 30 + round * 2, 40 + round * 3, 4, round % 3 == 1);
        bsp_options_c opts;
        opts.factor = 1 + (round % 4) * 10;
        opts.gl_nodes = round % 2;
        opts.fast = round % 3 == 0;
        built_level_t built;
        verify_scope_t verify;
        built.Build(opts);
        EXPECT_EQ(bsp_search_mismatches, 0);
        searches += bsp_searches_verified;
    }
    EXPECT_GT(searches, 1000);
}

TEST(BspSearch, FreedoomMapsChooseAsThePlainSearch)
{
    std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);

    // a small map and one with many diagonal lines
    for (const char *map : {"MAP01", "MAP07"})
    {
        SCOPED_TRACE(map);
        int16_t lev = iwad->LevelFind(map);
        ASSERT_GE(lev, 0);
        LoadLevel(iwad.get(), lev);
        bsp_options_c opts;
        built_level_t built;
        verify_scope_t verify;
        built.Build(opts);
        EXPECT_EQ(built.result, BUILD_OK);
        EXPECT_EQ(bsp_search_mismatches, 0);
        EXPECT_GT(bsp_searches_verified, 100);
    }
}

// Rooms of turned pillars, where most candidates share one of two directions and are costed through a
// sorting along it, and grids, where every wall of a line is a candidate with the same delta and line
// as the others. Vertices nudged off the lattice make the directions stray a little (within what one
// sorting takes) or more (beyond it), and put some walls of a line just off it.
TEST(BspSearch, TurnedPillarsAndGridsChooseAsThePlainSearch)
{
    std::mt19937 rng(777);
    for (void (*make)(int) : {MakePillarRoom, MakeSquareGrid})
        for (int nudge : {0, 1, 300, 6000})
        {
            SCOPED_TRACE(std::string(make == MakePillarRoom ? "pillars" : "grid") + " nudge " +
                         std::to_string(nudge));
            make(7);
            std::uniform_int_distribution<int> off(-nudge, nudge);
            for (size_t v = 4; v < Vertices.size(); v++)
                if (nudge && v % 3 == 0)
                {
                    Vertices[v]->x += off(rng);
                    Vertices[v]->y += off(rng);
                }
            for (bool gl : {false, true})
            {
                bsp_options_c opts;
                opts.gl_nodes = gl;
                built_level_t built;
                verify_scope_t verify;
                built.Build(opts);
                EXPECT_EQ(built.result, BUILD_OK);
                EXPECT_EQ(bsp_search_mismatches, 0);
                EXPECT_GT(bsp_searches_verified, 40);
            }
        }
}
