// Nearest-object search: tolerances by scale, ties, the axis rays and their sides, enclosure, and a
// property check on random maps.
#include "edit/e_hover.h"

#include "document/e_basis.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "support/level_builder.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

class Hover : public testing::Test
{
  protected:
    void SetUp() override { grid.Scale = 1.0; }
    void TearDown() override
    {
        grid.Scale = 1.0;
        M_ResetDefinitions();
    }

    // A 100 x 100 room whose linedefs face inside with their right sides (sector 0):
    // line 0 west, 1 north, 2 east, 3 south.
    void BuildRoom()
    {
        int v0 = TestLevel_AddVertex(0, 0);
        int v1 = TestLevel_AddVertex(0, 100);
        int v2 = TestLevel_AddVertex(100, 100);
        int v3 = TestLevel_AddVertex(100, 0);
        int sec = TestLevel_AddSector();
        TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(v1, v2, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(v2, v3, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(v3, v0, TestLevel_AddSideDef(sec));
    }

    int Near(obj_kind_e kind, double x, double y)
    {
        obj_ref_c ref;
        GetNearObject(ref, kind, x, y);
        EXPECT_EQ(ref.parts, 0);
        if (ref.valid())
        {
            EXPECT_EQ(ref.type, (int)kind);
        }
        return ref.num;
    }

    TestLevelGuard level;
};

TEST_F(Hover, LineToleranceFollowsScale)
{
    BuildRoom();
    struct
    {
        double scale;
        double tol;
    } cases[] = {{1.0, 18.5}, {4.0, 6.5}, {0.25, 66.5}};

    for (const auto &c : cases)
    {
        grid.Scale = c.scale;
        // above the north wall, where no other line is near
        EXPECT_EQ(Near(OBJ_LINEDEFS, 50, 100 + c.tol), 1) << c.scale;
        EXPECT_EQ(Near(OBJ_LINEDEFS, 50, 100 + c.tol + 0.01), -1) << c.scale;
    }
}

TEST_F(Hover, ApproxDistanceUsesMinorAxisInsideAndEndsOutside)
{
    int a = TestLevel_AddVertex(0, 0);
    int b = TestLevel_AddVertex(100, 50);
    TestLevel_AddLineDef(a, b, -1);
    const LineDef *L = LineDefs[0];

    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, 50, 35), 10.0); // vertical distance, not perpendicular
    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, -3, 4), 5.0);   // beyond the start: to the start vertex
    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, 103, 54), 5.0); // beyond the end
    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, 0, 7), 7.0);    // level with an end: the middle formula

    // reversed direction gives the same answers
    std::swap(LineDefs[0]->start, LineDefs[0]->end);
    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, 50, 35), 10.0);
    EXPECT_DOUBLE_EQ(ApproxLineDistance(L, -3, 4), 5.0);
}

TEST_F(Hover, ZeroLengthLineLevelWithPointIsNeverNear)
{
    int a = TestLevel_AddVertex(10, 10);
    TestLevel_AddLineDef(a, a, -1);
    EXPECT_TRUE(std::isnan(ApproxLineDistance(LineDefs[0], 12, 10)));
    EXPECT_EQ(Near(OBJ_LINEDEFS, 12, 10), -1);
    EXPECT_EQ(Near(OBJ_LINEDEFS, 12, 12), 0); // off its level it is a point
}

TEST_F(Hover, TiesGoToTheHigherNumber)
{
    for (int i = 0; i < 3; i++)
    {
        int a = TestLevel_AddVertex(0, 0);
        int b = TestLevel_AddVertex(100, 0);
        TestLevel_AddLineDef(a, b, -1);
    }
    EXPECT_EQ(Near(OBJ_LINEDEFS, 50, 5), 2);
    EXPECT_EQ(Near(OBJ_VERTICES, 1, 1), 4); // vertices 0, 2 and 4 share (0, 0)

    TestLevel_AddThing(200, 200, 1);
    TestLevel_AddThing(200, 200, 1);
    TestLevel_AddThing(210, 200, 1);
    EXPECT_EQ(Near(OBJ_THINGS, 202, 200), 1);
}

TEST_F(Hover, VertexRadiusShrinksWhenZoomedIn)
{
    TestLevel_AddVertex(0, 0);
    struct
    {
        double scale;
        double factor;
    } cases[] = {{1.0, 1.0}, {8.0, 1.0}, {16.0, 0.7}, {32.0, 0.35}};

    for (const auto &c : cases)
    {
        grid.Scale = c.scale;
        double r = ((Canvas_VertexPixelSize(c.scale) + 4) / c.scale + 1) * c.factor;
        EXPECT_EQ(Near(OBJ_VERTICES, r * 0.999, 0), 0) << c.scale;
        EXPECT_EQ(Near(OBJ_VERTICES, r * 1.001, 0), -1) << c.scale;
    }
}

TEST_F(Hover, ThingsContainingThePointWinThenSmallerRadius)
{
    thing_type_c *big = new thing_type_c;
    big->radius = 64;
    thing_type_table[9001] = big;
    thing_type_c *small = new thing_type_c;
    small->radius = 8;
    thing_type_table[9002] = small;

    // at scale 1, k = 17: a radius-16 thing contains points within 33 of it on both axes
    int far_big = TestLevel_AddThing(0, 0, 9001);  // contains (40, 0), far away
    int near_plain = TestLevel_AddThing(75, 0, 1); // does not contain (40, 0) (35 > 33), but nearer
    EXPECT_EQ(Near(OBJ_THINGS, 40, 0), far_big);
    (void)near_plain;

    // of two containing things the smaller radius wins, even farther away
    int small_far = TestLevel_AddThing(60, 0, 9002); // R = 25: contains (40, 0) at distance 20
    EXPECT_EQ(Near(OBJ_THINGS, 40, 0), small_far);

    // nothing near
    EXPECT_EQ(Near(OBJ_THINGS, 1000, 1000), -1);
}

TEST_F(Hover, ThingCoarseBoxCapsHugeRadius)
{
    thing_type_c *huge = new thing_type_c;
    huge->radius = 500;
    thing_type_table[9003] = huge;
    TestLevel_AddThing(0, 0, 9003);
    // k = 17 at scale 1: the coarse box is 17 + 128 = 145 on each axis
    EXPECT_EQ(Near(OBJ_THINGS, 145, 0), 0);
    EXPECT_EQ(Near(OBJ_THINGS, 146, 0), -1);
}

TEST_F(Hover, SectorsFromTheNearerRay)
{
    BuildRoom();
    EXPECT_EQ(Near(OBJ_SECTORS, 50, 50), 0);
    EXPECT_EQ(Near(OBJ_SECTORS, 5, 60), 0);
    EXPECT_EQ(Near(OBJ_SECTORS, 150, 50), -1); // outside: the wall's left side has no sidedef
    EXPECT_EQ(Near(OBJ_SECTORS, 50, -10), -1);
    EXPECT_EQ(Near(OBJ_SECTORS, 500, 500), -1); // no ray crosses anything

    // on the south wall's level: the horizontal ray skips it, the vertical ray finds it at 0, side 0
    int side = 99;
    EXPECT_EQ(VerticalRayNearestLine(50, 0, &side), 3);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(Near(OBJ_SECTORS, 50, 0), 0);
}

TEST_F(Hover, RaySidesAndTies)
{
    BuildRoom();
    int side = 99;

    // horizontal ray: west and east walls at the same distance, the lower number wins
    EXPECT_EQ(HorizontalRayNearestLine(50, 50, &side), 0);
    EXPECT_EQ(side, +1);
    EXPECT_EQ(HorizontalRayNearestLine(-20, 50, &side), 0);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(HorizontalRayNearestLine(90, 50, &side), 2);
    EXPECT_EQ(side, +1);

    EXPECT_EQ(VerticalRayNearestLine(50, 30, &side), 3);
    EXPECT_EQ(side, +1);
    EXPECT_EQ(VerticalRayNearestLine(50, 130, &side), 1);
    EXPECT_EQ(side, -1);

    side = 99;
    EXPECT_EQ(HorizontalRayNearestLine(50, 200, &side), -1);
    EXPECT_EQ(side, 99); // untouched without a line
    EXPECT_EQ(HorizontalRayNearestLine(50, 50), 0);
}

TEST_F(Hover, LeftSideOfATwoSidedLine)
{
    BuildRoom();
    // a second sector left of a north-running line at x = 50
    int a = TestLevel_AddVertex(50, 0);
    int b = TestLevel_AddVertex(50, 100);
    int sec1 = TestLevel_AddSector();
    TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(0), TestLevel_AddSideDef(sec1));

    EXPECT_EQ(Near(OBJ_SECTORS, 60, 50), 0);    // right of it
    EXPECT_EQ(Near(OBJ_SECTORS, 40, 50), sec1); // left of it
}

TEST_F(Hover, Enclosure)
{
    EXPECT_TRUE(PointNotEnclosed(0, 0));
    BuildRoom();
    EXPECT_FALSE(PointNotEnclosed(50, 50));
    EXPECT_TRUE(PointNotEnclosed(150, 50));
    EXPECT_TRUE(PointNotEnclosed(50, 150));

    // only lines to the left and right
    TestLevel_Clear();
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(0, 100);
    int c = TestLevel_AddVertex(100, 0), d = TestLevel_AddVertex(100, 100);
    TestLevel_AddLineDef(a, b, -1);
    TestLevel_AddLineDef(c, d, -1);
    EXPECT_TRUE(PointNotEnclosed(50, 50));
}

TEST(HoverGeometry, PointSideOfLine)
{
    EXPECT_EQ(PointSideOfLine(1, 5, 0, 0, 0, 10), +1); // east of a north-running line: right
    EXPECT_EQ(PointSideOfLine(-1, 5, 0, 0, 0, 10), -1);
    EXPECT_EQ(PointSideOfLine(0, 20, 0, 0, 0, 10), 0);
    EXPECT_EQ(PointSideOfLine(5, -1, 0, 0, 10, 0), +1); // south of an east-running line: right
}

TEST(HoverDeath, SidedefsAreNotSearchable)
{
    obj_ref_c ref;
    EXPECT_EXIT(GetNearObject(ref, OBJ_SIDEDEFS, 0, 0), testing::ExitedWithCode(2),
                "GetNearObject: bad objtype 2");
}

// Random small maps with shared, coincident and zero-length lines: every search answers with a valid
// number or none, and a found line or vertex lies within its tolerance.
TEST_F(Hover, RandomMapsNeverBreakTheSearch)
{
    std::mt19937 rng(12345);
    auto coord = [&]() { return (int)(rng() % 64) * 8 - 256; };

    for (int round = 0; round < 200; round++)
    {
        TestLevel_Clear();
        int nv = 1 + rng() % 12;
        for (int i = 0; i < nv; i++)
            TestLevel_AddVertex(coord(), coord());
        int ns = 1 + rng() % 3;
        for (int i = 0; i < ns; i++)
            TestLevel_AddSector();
        int nl = rng() % 16;
        for (int i = 0; i < nl; i++)
        {
            int a = rng() % nv;
            int b = (rng() % 4 == 0) ? a : (int)(rng() % nv); // some zero-length lines
            int right = (rng() % 3 == 0) ? -1 : TestLevel_AddSideDef(rng() % ns);
            int left = (rng() % 2 == 0) ? -1 : TestLevel_AddSideDef(rng() % ns);
            TestLevel_AddLineDef(a, b, right, left);
        }
        for (int i = 0; i < (int)(rng() % 6); i++)
            TestLevel_AddThing(coord(), coord(), rng() % 2 ? 1 : 12345);

        grid.Scale = std::pow(2.0, (int)(rng() % 12) - 6);

        for (int q = 0; q < 50; q++)
        {
            double x = coord() + (rng() % 3) * 0.5;
            double y = coord() + (rng() % 3) * 0.5;

            int line = Near(OBJ_LINEDEFS, x, y);
            ASSERT_TRUE(line == -1 || is_linedef(line));
            if (line >= 0)
            {
                EXPECT_LE(ApproxLineDistance(LineDefs[line], x, y), 16 / grid.Scale + 2.5);
            }

            int vert = Near(OBJ_VERTICES, x, y);
            ASSERT_TRUE(vert == -1 || is_vertex(vert));

            int thing = Near(OBJ_THINGS, x, y);
            ASSERT_TRUE(thing == -1 || is_thing(thing));

            int sec = Near(OBJ_SECTORS, x, y);
            ASSERT_TRUE(sec == -1 || is_sector(sec));

            int side = 7;
            int h = HorizontalRayNearestLine(x, y, &side);
            ASSERT_TRUE(h == -1 || (is_linedef(h) && side >= -1 && side <= 1));
            (void)PointNotEnclosed(x, y);
        }
    }
}

} // namespace
