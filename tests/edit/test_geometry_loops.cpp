// Opposite linedefs (axis rays, with and without the interval trees) and line loops: tracing, islands,
// new sidedefs' textures, and putting a sector into an area.
#include "edit/e_sector.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "document/m_select.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

class GeometryLoops : public GeometryTest
{
  protected:
    // leaves the mode as it is
    void TearDown() override { OppositeTrees_Free(); }
};

int Line(int x1, int y1, int x2, int y2, int right = -1, int left = -1)
{
    int a = TestLevel_AddVertex(x1, y1), b = TestLevel_AddVertex(x2, y2);
    return TestLevel_AddLineDef(a, b, right, left);
}

TEST_F(GeometryLoops, OppositeRayCases)
{
    int sec = TestLevel_AddSector();
    // line 0 runs towards +x; its right side looks towards -y from x = 50.4
    int l0 = Line(0, 0, 100, 0);
    Line(51, -40, 50, -20, TestLevel_AddSideDef(sec)); // 1: covers x 50..51, runs towards -x
    Line(40, -30, 60, -30);                            // 2: farther below
    Line(50, 10, 52, 10);                              // 3: above
    int hit_side = 0;
    EXPECT_EQ(1, OppositeLineDef(l0, +1, &hit_side));
    EXPECT_EQ(3, OppositeLineDef(l0, -1, &hit_side));
    // line 3 runs the same way as line 0: met on its opposite (right) side, seen from the left of l0
    EXPECT_EQ(+1, hit_side);

    // line 1 runs the other way across: met on its right side, which has the sidedef
    EXPECT_EQ(sec, OppositeSector(l0, +1));
    EXPECT_EQ(-1, OppositeSector(l0, -1)); // line 3 has no sidedefs

    // zero-length line: no ray
    int z = TestLevel_AddVertex(5, 5);
    int zl = TestLevel_AddLineDef(z, z, -1, -1);
    EXPECT_EQ(-1, OppositeLineDef(zl, +1));
}

TEST_F(GeometryLoops, OppositeTiesShortLinesAndInclusiveEnds)
{
    // a 1.5-unit line along x (stored in UDMF-like fractions) keeps its exact middle: x = 0.75
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(0, 0);
    Vertices[b]->x = 6144;
    int shortl = TestLevel_AddLineDef(a, b, -1, -1);
    int t1 = Line(0, 10, 10, 10); // two candidates at the same distance above
    int t2 = Line(-10, 10, 5, 10);
    EXPECT_EQ(std::min(t1, t2), OppositeLineDef(shortl, -1));
    // an end exactly on the ray counts
    TestLevel_Clear();
    int l = Line(-10, 0, 10, 0); // middle 0, moved to x = 0.4
    int c = TestLevel_AddVertex(0, 0);
    Vertices[c]->x = (int)(0.4 * 4096);
    int d = TestLevel_AddVertex(30, 20);
    Vertices[c]->y = 5 * 4096;
    int end_on = TestLevel_AddLineDef(c, d, -1, -1);
    EXPECT_EQ(end_on, OppositeLineDef(l, -1));
    // a line parallel to a vertical ray never counts
    Line(0, 1, 0, 60);
    EXPECT_EQ(end_on, OppositeLineDef(l, -1));
}

TEST_F(GeometryLoops, TreeWidthAndAgreementWithThePlainPass)
{
    Line(0, 0, 304, 0); // x extent widened by 8: [-8, 312], 320 wide
    OppositeTrees_Build();
    EXPECT_EQ(nullptr, opposite_x_tree->lo_child);
    OppositeTrees_Free();
    TestLevel_Clear();
    Line(0, 0, 305, 0);
    OppositeTrees_Build();
    ASSERT_NE(nullptr, opposite_x_tree->lo_child);
    EXPECT_EQ(nullptr, opposite_x_tree->lo_child->lo_child);
    OppositeTrees_Free();

    // random lines and a block of rooms (rays meeting lines exactly at shared vertices): the scoped
    // index gives the plain pass's answers, ties included; the check's trees find the same lines
    TestLevel_Clear();
    srand(7);
    for (int n = 0; n < 300; n++)
        Line(rand() % 2000, rand() % 2000, rand() % 2000, rand() % 2000);
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 6; j++)
            Geo_AddRoom(-1000 + 64 * i, -1000 + 64 * j, 64);
    std::vector<int> plain, plain_sides;
    for (int n = 0; n < NumLineDefs; n++)
        for (int side : {+1, -1})
        {
            int hs = 0;
            plain.push_back(OppositeLineDef(n, side, &hs));
            plain_sides.push_back(hs);
        }
    {
        opposite_scope_c scope;
        // the lines near a box, from the index, are the plain pass's (lines of no length aside)
        for (int b = 0; b < 50; b++)
        {
            double x1 = rand() % 2000 - 1000, y1 = rand() % 2000 - 1000;
            double x2 = x1 + rand() % 300, y2 = y1 + rand() % 300;
            std::vector<int> want, got;
            for (int n = 0; n < NumLineDefs; n++)
            {
                const LineDef *L = LineDefs[n];
                double a = L->Start()->x / 4096.0, c = L->End()->x / 4096.0;
                double bb = L->Start()->y / 4096.0, d = L->End()->y / 4096.0;
                if ((a != c || bb != d) && !(std::max(a, c) < x1 || std::min(a, c) > x2 ||
                                             std::max(bb, d) < y1 || std::min(bb, d) > y2))
                    want.push_back(n);
            }
            ASSERT_TRUE(OppositeScope_LinesInBox(x1, y1, x2, y2, got));
            EXPECT_EQ(want, got) << b;
        }
        size_t k = 0;
        for (int n = 0; n < NumLineDefs; n++)
            for (int side : {+1, -1})
            {
                int hs = 0;
                EXPECT_EQ(plain[k], OppositeLineDef(n, side, &hs)) << n << " " << side;
                EXPECT_EQ(plain_sides[k++], hs);
            }
    }
    TestLevel_Clear();
    for (int n = 0; n < 300; n++)
        Line(rand() % 2000, rand() % 2000, rand() % 2000, rand() % 2000);
    plain.clear();
    for (int n = 0; n < NumLineDefs; n++)
        for (int side : {+1, -1})
            plain.push_back(OppositeLineDef(n, side));
    OppositeTrees_Build();
    size_t k = 0;
    for (int n = 0; n < NumLineDefs; n++)
        for (int side : {+1, -1})
            EXPECT_EQ(plain[k++], OppositeLineDef(n, side)) << n << " " << side;
}

// The index kept from one scope serves the next only while no line or vertex has moved.
TEST_F(GeometryLoops, KeptRayIndexFollowsMovedLines)
{
    int l = Line(0, 0, 100, 0);
    int far = Line(0, -50, 100, -50);
    int near = Line(3000, -10, 3100, -10); // far along x, where a wide map's tree files it apart
    Line(5000, 0, 5001, 0);
    {
        opposite_scope_c scope;
        EXPECT_EQ(far, OppositeLineDef(l, +1));
    }
    // same counts, but the third line now lies between the other two
    Vertices[LineDefs[near]->start]->x = 0;
    Vertices[LineDefs[near]->end]->x = 100 * 4096;
    {
        opposite_scope_c scope;
        EXPECT_EQ(near, OppositeLineDef(l, +1));
    }
    // a line turned round still fits the kept index
    std::swap(LineDefs[near]->start, LineDefs[near]->end);
    {
        opposite_scope_c scope;
        int hs = 0;
        EXPECT_EQ(near, OppositeLineDef(l, +1, &hs));
        EXPECT_EQ(+1, hs);
    }
}

TEST_F(GeometryLoops, TraceCases)
{
    boundary_loop_c loop;
    {
        SCOPED_TRACE("a room traced inside and outside");
        Geo_AddRoom(0, 0, 64);
        ASSERT_TRUE(TraceLineLoop(0, +1, loop));
        EXPECT_EQ(4u, loop.lines.size());
        EXPECT_FALSE(loop.is_outer);
        ASSERT_TRUE(TraceLineLoop(0, -1, loop));
        EXPECT_TRUE(loop.is_outer);
    }
    {
        SCOPED_TRACE("a dead end is walked round on both sides");
        int tip = TestLevel_AddVertex(32, 32);
        TestLevel_AddLineDef(0, tip, -1); // from the corner (0,0) into the room
        ASSERT_TRUE(TraceLineLoop(0, +1, loop));
        EXPECT_EQ(6u, loop.lines.size());
        EXPECT_TRUE(loop.HasLineSide(4, +1));
        EXPECT_TRUE(loop.HasLineSide(4, -1));
    }
    {
        SCOPED_TRACE("a lone line closes nothing");
        int lone = Line(500, 500, 600, 500);
        EXPECT_FALSE(TraceLineLoop(lone, +1, loop));
    }
    {
        SCOPED_TRACE("crossing lines and dangling vertices: every trace ends");
        TestLevel_Clear();
        srand(3);
        for (int n = 0; n < 60; n++)
        {
            int a = rand() % 40, b = rand() % 40;
            while (NumVertices < 40)
                TestLevel_AddVertex(rand() % 512, rand() % 512);
            TestLevel_AddLineDef(a, b == a ? (a + 1) % 40 : b, -1);
        }
        for (int n = 0; n < NumLineDefs; n++)
            for (int side : {+1, -1})
                TraceLineLoop(n, side, loop);
    }
}

TEST_F(GeometryLoops, AssignCases)
{
    {
        SCOPED_TRACE("a lone line inside a room becomes an island with two sides");
        TestLevel_Clear();
        int old = Geo_AddRoom(0, 0, 128);
        int lone = Line(40, 64, 80, 64);
        BA_Begin();
        ASSERT_TRUE(AssignSectorToSpace(20, 20, -1, -1));
        BA_End();
        const LineDef *L = LineDefs[lone];
        ASSERT_TRUE(L->TwoSided());
        EXPECT_EQ(0x4, L->flags & 0x5);
        // the old sector, used by nothing now, is gone; the new one took its place and copied it
        EXPECT_EQ(1, NumSectors);
        EXPECT_EQ(0, SideDefs[L->right]->sector);
        (void)old;
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    }
    {
        SCOPED_TRACE("a bare loop: default textures everywhere, left-only lines flipped");
        TestLevel_Clear();
        int v[4] = {TestLevel_AddVertex(0, 0), TestLevel_AddVertex(64, 0), TestLevel_AddVertex(64, 64),
                    TestLevel_AddVertex(0, 64)};
        for (int k = 0; k < 4; k++) // counter-clockwise: the room is on the lines' left
            TestLevel_AddLineDef(v[k], v[(k + 1) % 4], -1);
        BA_Begin();
        ASSERT_TRUE(AssignSectorToSpace(32, 32, -1, -1));
        BA_End();
        ASSERT_EQ(1, NumSectors);
        for (const LineDef *L : LineDefs)
        {
            ASSERT_GE(L->right, 0);
            EXPECT_EQ(-1, L->left);
            EXPECT_STREQ("GRAY1", L->Right()->MidTex());
            EXPECT_STREQ("GRAY1", L->Right()->LowerTex());
        }
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    }
    {
        SCOPED_TRACE("open areas and points on a line are refused before any change");
        TestLevel_Clear();
        Geo_AddRoom(0, 0, 64);
        BA_Begin();
        EXPECT_FALSE(AssignSectorToSpace(500, 32, -1, -1)); // outside every shape
        EXPECT_FALSE(AssignSectorToSpace(0, 32, -1, -1));   // on the west wall
        EXPECT_TRUE(cur_group->ops.empty());
        BA_End();
    }
}

} // namespace
