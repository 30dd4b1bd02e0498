// The nearest-object search through its spatial index gives exactly the answers of the plain pass over
// every object: on random maps made to produce ties, zero-length, overlapping and huge lines, on every
// Freedoom map, and after edits, undo, redo and clearing, which must never leave the index stale.
#include "edit/e_hover.h"

#include "document/e_basis.h"
#include "document/main.h"
#include "document/m_loadsave.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "support/freedoom_suite.h"
#include "support/level_builder.h"
#include "support/test_support.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

struct point_t
{
    double x, y;
};

// Every indexed answer at every point against the plain pass: the three indexed kinds and both rays
// with their sides. Stops at the first few differences so that a broken index reports readably.
void ExpectSameAnswers(const std::vector<point_t> &points, const std::string &what)
{
    int failures = 0;
    for (const point_t &p : points)
    {
        for (obj_kind_e kind : {OBJ_LINEDEFS, OBJ_VERTICES, OBJ_SECTORS})
        {
            obj_ref_c fast, full;
            GetNearObject(fast, kind, p.x, p.y);
            GetNearObjectFullScan(full, kind, p.x, p.y);
            if (fast != full)
            {
                ADD_FAILURE() << what << ": kind " << kind << " at (" << p.x << ", " << p.y << ") gives "
                              << fast.num << ", the full scan " << full.num;
                failures++;
            }
        }

        int fast_side = 7, full_side = 7;
        int fast = HorizontalRayNearestLine(p.x, p.y, &fast_side);
        int full = HorizontalRayFullScan(p.x, p.y, &full_side);
        int fast_v_side = 7, full_v_side = 7;
        int fast_v = VerticalRayNearestLine(p.x, p.y, &fast_v_side);
        int full_v = VerticalRayFullScan(p.x, p.y, &full_v_side);
        if (fast != full || fast_side != full_side || fast_v != full_v || fast_v_side != full_v_side)
        {
            ADD_FAILURE() << what << ": rays at (" << p.x << ", " << p.y << ") give " << fast << "/"
                          << fast_side << " and " << fast_v << "/" << fast_v_side << ", the full scan "
                          << full << "/" << full_side << " and " << full_v << "/" << full_v_side;
            failures++;
        }
        if (failures >= 5) return;
    }
}

// Points that find the hard cases: random ones over and around the map, the vertices themselves,
// points whose rays pass exactly through a vertex, line middles (equal distances to coincident lines)
// and points far outside.
std::vector<point_t> ProbePoints(std::mt19937 &rng, int random_count, int per_object_count)
{
    std::vector<point_t> points;
    if (NumVertices == 0)
    {
        points.push_back({0, 0});
        return points;
    }

    double min_x = 1e300, min_y = 1e300, max_x = -1e300, max_y = -1e300;
    for (const Vertex *V : Vertices)
    {
        min_x = std::min(min_x, V->x / 4096.0);
        max_x = std::max(max_x, V->x / 4096.0);
        min_y = std::min(min_y, V->y / 4096.0);
        max_y = std::max(max_y, V->y / 4096.0);
    }
    const double pad = 0.1 * (max_x - min_x + max_y - min_y) + 50;
    std::uniform_real_distribution<double> rx(min_x - pad, max_x + pad), ry(min_y - pad, max_y + pad);
    for (int i = 0; i < random_count; i++)
        points.push_back({rx(rng), ry(rng)});

    for (int i = 0; i < per_object_count; i++)
    {
        const Vertex *V = Vertices[rng() % NumVertices];
        const double vx = V->x / 4096.0, vy = V->y / 4096.0;
        points.push_back({vx, vy});
        points.push_back({vx, vy - 0.04}); // the horizontal ray through the vertex
        points.push_back({vx - 0.04, vy}); // the vertical ray through it
        points.push_back({vx + (rng() % 5) - 2.0, vy + (rng() % 5) - 2.0});

        if (NumLineDefs > 0)
        {
            const LineDef *L = LineDefs[rng() % NumLineDefs];
            const double mx = ((double)L->Start()->x + L->End()->x) / 8192.0;
            const double my = ((double)L->Start()->y + L->End()->y) / 8192.0;
            points.push_back({mx, my});
            points.push_back({mx + 3, my - 3});
        }
    }

    points.push_back({min_x - 1e6, min_y - 1e6});
    points.push_back({max_x + 1e9, (min_y + max_y) / 2});
    points.push_back({(min_x + max_x) / 2, max_y + 1e9});
    return points;
}

// Scales from far out to far in, including those where the vertex radius shrinks.
double RandomScale(std::mt19937 &rng)
{
    return std::pow(2.0, (int)(rng() % 13) - 7);
}

class HoverIndex : public testing::Test
{
  protected:
    void SetUp() override { grid.Scale = 1.0; }
    void TearDown() override { grid.Scale = 1.0; }

    TestLevelGuard level;
};

// Random maps, each from one of a few makers: coordinates on a coarse lattice (ties everywhere,
// shared and coincident lines), clusters with a few far-away outliers (cells much larger than the
// lines), coordinates anywhere in the stored range, and every vertex on one horizontal or vertical line.
TEST_F(HoverIndex, RandomMapsMatchTheFullScan)
{
    std::mt19937 rng(777);

    for (int round = 0; round < 160; round++)
    {
        TestLevel_Clear();
        const int maker = round % 5;
        const int nv = 1 + rng() % (round % 2 ? 300 : 24);

        for (int i = 0; i < nv; i++)
        {
            Vertex *V = new Vertex();
            switch (maker)
            {
            case 0: // a coarse lattice
                V->x = ((int)(rng() % 40) * 16 - 320) * 4096;
                V->y = ((int)(rng() % 40) * 16 - 320) * 4096;
                break;
            case 1: // clusters, and now and then a vertex very far away
                V->x = (int)(rng() % 2000) * 512 + ((rng() % 50 == 0) ? 0x70000000 : 0);
                V->y = (int)(rng() % 2000) * 512 - ((rng() % 50 == 0) ? 0x70000000 : 0);
                break;
            case 2: // anywhere in the stored range, fractions included
                V->x = (int)rng();
                V->y = (int)rng();
                break;
            case 3: // one horizontal line
                V->x = (int)(rng() % 64) * 4096 * 8;
                V->y = 5 * 4096;
                break;
            default: // one vertical line
                V->x = -3 * 4096;
                V->y = (int)(rng() % 64) * 4096 * 8;
                break;
            }
            Vertices.push_back(V);
        }

        const int ns = 1 + rng() % 3;
        for (int i = 0; i < ns; i++)
            TestLevel_AddSector();
        const int nl = rng() % (2 * nv + 2);
        for (int i = 0; i < nl; i++)
        {
            int a = rng() % nv;
            int b = (rng() % 5 == 0) ? a : (int)(rng() % nv); // some zero-length lines
            if (i > 0 && rng() % 6 == 0)
            {
                // the same line again, either way round
                const LineDef *O = LineDefs[rng() % i];
                a = (rng() % 2) ? O->start : O->end;
                b = (a == O->start) ? O->end : O->start;
            }
            int right = (rng() % 3 == 0) ? -1 : TestLevel_AddSideDef(rng() % ns);
            int left = (rng() % 2 == 0) ? -1 : TestLevel_AddSideDef(rng() % ns);
            TestLevel_AddLineDef(a, b, right, left);
        }

        grid.Scale = RandomScale(rng);
        const std::string what = "round " + std::to_string(round) + " (maker " + std::to_string(maker) + ")";
        ExpectSameAnswers(ProbePoints(rng, 60, 15), what);
        if (HasFailure()) return;

        // a few vertices moved as a drag moves them, by whole units or onto another vertex, between
        // searches and in one change
        for (int step = 0; step < 3; step++)
        {
            BA_Begin();
            for (int k = 0; k <= step; k++)
            {
                int v = rng() % nv, w = rng() % nv;
                bool onto = rng() % 3 == 0;
                // a step that would leave the stored range goes the other way
                auto by = [&](int c)
                {
                    long long d = ((int)(rng() % 65) - 32) * 4096LL;
                    return (int)((c + d > INT32_MAX || c + d < INT32_MIN) ? c - d : c + d);
                };
                BA_ChangeVT(v, Vertex::F_X, onto ? Vertices[w]->x : by(Vertices[v]->x));
                BA_ChangeVT(v, Vertex::F_Y, onto ? Vertices[w]->y : by(Vertices[v]->y));
            }
            BA_End();
            ExpectSameAnswers(ProbePoints(rng, 30, 8), what + ", moved " + std::to_string(step));
            if (HasFailure()) return;
        }
    }
}

// Many long lines crossing the whole map, each through a great many cells, with some through one
// common point: the grid grows its cells to keep its lists small and still answers alike.
TEST_F(HoverIndex, LongCrossingLinesMatchTheFullScan)
{
    std::mt19937 rng(31337);
    int sec = TestLevel_AddSector();
    auto edge_point = [&]()
    {
        int t = rng() % 4096;
        switch (rng() % 4)
        {
        case 0:
            return TestLevel_AddVertex(t, 0);
        case 1:
            return TestLevel_AddVertex(t, 4096);
        case 2:
            return TestLevel_AddVertex(0, t);
        default:
            return TestLevel_AddVertex(4096, t);
        }
    };
    for (int i = 0; i < 3000; i++)
    {
        int a = edge_point();
        int b = (i % 10 == 0) ? TestLevel_AddVertex(2048, 2048) : edge_point();
        TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec), (i % 2) ? TestLevel_AddSideDef(sec) : -1);
    }

    for (double scale : {1.0 / 64, 1.0, 8.0})
    {
        grid.Scale = scale;
        ExpectSameAnswers(ProbePoints(rng, 200, 30), "scale " + std::to_string(scale));
    }
}

// Edits made through undo groups, undo and redo keep the counts of objects or change them, and a
// cleared level is refilled with as many objects; the answers follow each of them.
TEST_F(HoverIndex, AnswersFollowEveryChangeOfTheLevel)
{
    std::mt19937 rng(4242);

    // a 6 x 6 block of 64-unit rooms sharing their walls
    auto build = [](int shift)
    {
        TestLevel_Clear();
        int sec = TestLevel_AddSector();
        for (int j = 0; j <= 6; j++)
            for (int i = 0; i <= 6; i++)
                TestLevel_AddVertex(i * 64 + shift, j * 64);
        auto v = [](int i, int j) { return j * 7 + i; };
        for (int j = 0; j <= 6; j++)
            for (int i = 0; i < 6; i++)
                TestLevel_AddLineDef(v(i, j), v(i + 1, j), TestLevel_AddSideDef(sec),
                                     TestLevel_AddSideDef(sec));
        for (int i = 0; i <= 6; i++)
            for (int j = 0; j < 6; j++)
                TestLevel_AddLineDef(v(i, j), v(i, j + 1), TestLevel_AddSideDef(sec));
    };
    build(0);

    auto check = [&](const char *what)
    {
        for (double scale : {0.125, 1.0, 16.0})
        {
            grid.Scale = scale;
            ExpectSameAnswers(ProbePoints(rng, 150, 30), what);
        }
        grid.Scale = 1.0;
    };
    check("as built");

    struct
    {
        const char *what;
        void (*edit)();
    } edits[] = {
        {"a vertex moved far out",
         []
         {
             BA_Begin();
             BA_ChangeVT(24, Vertex::F_X, 900 * 4096);
             BA_ChangeVT(24, Vertex::F_Y, -700 * 4096);
             BA_End();
         }},
        {"a vertex moved a little, inside the map",
         []
         {
             BA_Begin();
             BA_ChangeVT(17, Vertex::F_X, 150 * 4096);
             BA_ChangeVT(17, Vertex::F_Y, 77 * 4096);
             BA_End();
         }},
        {"three vertices moved in one change, one of them twice, one onto another",
         []
         {
             BA_Begin();
             BA_ChangeVT(30, Vertex::F_Y, 100 * 4096);
             BA_ChangeVT(9, Vertex::F_X, 10 * 4096);
             BA_ChangeVT(30, Vertex::F_X, 33 * 4096);
             BA_ChangeVT(40, Vertex::F_X, Vertices[41]->x);
             BA_ChangeVT(40, Vertex::F_Y, Vertices[41]->y);
             BA_End();
         }},
        {"the same vertex moved back in a later change", [] { BA_Undo(); }},
        {"a line given other ends",
         []
         {
             BA_Begin();
             BA_ChangeLD(3, LineDef::F_START, 40);
             BA_ChangeLD(3, LineDef::F_END, 2);
             BA_End();
         }},
        {"a line deleted and a new one written directly after a search, as many objects as before",
         []
         {
             BA_Begin();
             BA_Delete(OBJ_LINEDEFS, 10);
             int l = BA_New(OBJ_LINEDEFS);
             obj_ref_c ref;
             GetNearObject(ref, OBJ_LINEDEFS, 0, 0); // the index now holds the new line's empty ends
             LineDefs[l]->start = 0;
             LineDefs[l]->end = 48;
             BA_End();
         }},
        {"a vertex added and written directly",
         []
         {
             BA_Begin();
             int v = BA_New(OBJ_VERTICES);
             Vertices[v]->x = 200 * 4096;
             Vertices[v]->y = 500 * 4096;
             BA_ChangeLD(0, LineDef::F_END, v);
             BA_End();
         }},
        {"a vertex deleted with its lines",
         []
         {
             BA_Begin();
             BA_Delete(OBJ_VERTICES, 8);
             BA_End();
         }},
        {"undo", [] { BA_Undo(); }},
        {"undo again", [] { BA_Undo(); }},
        {"redo", [] { BA_Redo(); }},
        {"undo to the start",
         []
         {
             while (BA_Undo())
             {
             }
         }},
    };

    for (const auto &e : edits)
    {
        e.edit();
        check(e.what);
        if (HasFailure()) return;
    }

    // cleared and built again with the same counts, elsewhere
    build(1000);
    check("cleared and built again, shifted");
}

class HoverIndexFreedoom : public FreedoomMapsTest
{
  protected:
    void TearDown() override
    {
        grid.Scale = 1.0;
        FreedoomMapsTest::TearDown();
    }
};

// Every map of the installed IWAD, at the scales of the whole map in view, the usual one and close
// up, from random points and from the hard ones.
TEST_P(HoverIndexFreedoom, EveryMapMatchesTheFullScan)
{
    std::unique_ptr<Wad_file> wad = OpenIwad();
    if (!wad) return;

    std::mt19937 rng(99);
    for (int level = 0; level < wad->LevelCount(); level++)
    {
        LoadLevel(wad.get(), (int16_t)level);
        const std::string map = wad->GetLump(wad->LevelHeader((int16_t)level))->Name();
        for (double scale : {1.0 / 16, 1.0, 8.0})
        {
            grid.Scale = scale;
            ExpectSameAnswers(ProbePoints(rng, 150, 40), map + " at scale " + std::to_string(scale));
        }
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Iwads, HoverIndexFreedoom, testing::Values("freedoom1.wad", "freedoom2.wad"));

} // namespace
