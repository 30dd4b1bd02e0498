// Linedef operations and the split point and crossings of a new line.
#include "edit/e_linedef.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "game/w_texture.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

namespace
{

// Runs linedef commands and geometry functions on small hand-built levels, then reads the level
// arrays back to check them. Some tests drive a command by name through the selection; others call
// the function directly, either on selected lines or with plain coordinates. The searches for a
// split point or a crossing change nothing in the level and answer through an output argument,
// which the tests reuse from call to call. Grid scale, step, snapping and the level format are
// globals that steer these searches, so they are set before a call and put back after each test.
class GeometryLinedef : public GeometryTest
{
  protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        Geo_SetMode(OBJ_LINEDEFS);
    }
    // Without this, a scale of 16 or the UDMF format set by one test would change the tolerances
    // the next one measures.
    void TearDown() override
    {
        GeometryTest::TearDown();
        Grid_Reset();
        Level_format = MAPF_Doom;
    }
};

// Coordinates are written straight into the vertices in fixed point, 4096 to a map unit, with the
// cast dropping anything finer. Each call makes two vertices of its own, so lines that touch do
// not share one.
int Line(double x1, double y1, double x2, double y2, int right = -1, int left = -1)
{
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(0, 0);
    Vertices[a]->x = (int)(x1 * 4096);
    Vertices[a]->y = (int)(y1 * 4096);
    Vertices[b]->x = (int)(x2 * 4096);
    Vertices[b]->y = (int)(y2 * 4096);
    return TestLevel_AddLineDef(a, b, right, left);
}

// A plain flip swaps the ends (start goes from vertex 0 to 1) yet leaves the sidedef on the right.
// The forced flip swaps them back and lets the sidedef move to the left.
TEST_F(GeometryLinedef, FlipKeepsAOneSidedLinesSideUnlessForced)
{
    int sec = TestLevel_AddSector();
    int l = Line(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    edit.Selected->set(l);
    ExecuteCommandByName("LIN_Flip");
    EXPECT_EQ(1, LineDefs[l]->start);
    EXPECT_GE(LineDefs[l]->right, 0);
    edit.Selected->set(l);
    ExecuteCommandByName("LIN_Flip", "/force");
    EXPECT_EQ(0, LineDefs[l]->start);
    EXPECT_EQ(-1, LineDefs[l]->right);
    EXPECT_GE(LineDefs[l]->left, 0);
}

TEST_F(GeometryLinedef, SplitHalfSkipsShortLinesAndSelectsBothHalves)
{
    int sec = TestLevel_AddSector();
    int shortl = Line(0, 0, 3, 0, TestLevel_AddSideDef(sec));
    int longl = Line(0, 100, 100, 100, TestLevel_AddSideDef(sec));
    edit.Selected->set(shortl);
    edit.Selected->set(longl);
    leave_offsets_alone = false;
    ExecuteCommandByName("LIN_SplitHalf");
    EXPECT_EQ(3, NumLineDefs);
    // The skipped 3-unit line stays selected, next to the two halves of the long one.
    EXPECT_EQ(3, edit.Selected->count());
    EXPECT_EQ(50 * 4096, LineDefs[longl]->End()->x);
    // the offset of the second half continues from the first
    EXPECT_EQ(50, LineDefs[2]->Right()->x_offset);
    EXPECT_STREQ("halved 1 lines", undo_history.front()->message);
}

TEST_F(GeometryLinedef, SetLengthZeroAndAlongAChain)
{
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(30, 40), c = TestLevel_AddVertex(30, 100);
    int ab = TestLevel_AddLineDef(a, b, -1), bc = TestLevel_AddLineDef(b, c, -1);
    edit.Selected->set(ab);
    edit.Selected->set(bc);
    LD_SetLength(100);
    // A-B first (moving B to (60, 80)), then B-C from the new B, straight up
    EXPECT_EQ(60 * 4096, Vertices[b]->x);
    EXPECT_EQ(80 * 4096, Vertices[b]->y);
    // B-C keeps the direction it had before B moved: (0, 60) stretched to 100 puts C at 80 + 100 =
    // 180. Measured from the moved B to the old C, it would lean to (-30, 20) and C would leave x
    // = 60.
    EXPECT_EQ(60 * 4096, Vertices[c]->x);
    EXPECT_EQ(180 * 4096, Vertices[c]->y);

    edit.Selected->set(ab);
    LD_SetLength(0);
    EXPECT_EQ(1 * 4096, Vertices[b]->x); // a 1-unit line along +x from its start
    EXPECT_EQ(0, Vertices[b]->y);
}

TEST_F(GeometryLinedef, RatioTexts)
{
    // Ratios are reduced and lose their sign, so 6, 8 and -6, 8 both give 3:4. The short form
    // drops the word "ratio" and also gives an upright line as numbers, 0:1.
    struct
    {
        int dx, dy;
        bool short_form;
        const char *text;
    } cases[] = {{6, 8, false, "ratio 3:4"}, {1000, 1, false, "---"},     {0, 5, true, "0:1"},
                 {0, 0, false, "zero-len"},  {7, 0, false, "horizontal"}, {-6, 8, true, "3:4"}};
    for (auto &c : cases)
        EXPECT_EQ(c.text, LD_RatioText(c.dx, c.dy, c.short_form)) << c.dx << " " << c.dy;
}

TEST_F(GeometryLinedef, MergeTwoOppositeLinesIntoOneTwoSided)
{
    int s0 = TestLevel_AddSector(), s1 = TestLevel_AddSector();
    int keep = Line(0, 0, 0, 64, TestLevel_AddSideDef(s0));
    int other = Line(0, 64, 0, 0, TestLevel_AddSideDef(s1));
    // A texture unlike the default shows which line each side of the result came from.
    SideDefs[LineDefs[other]->right]->mid_tex = BA_InternString("STONE2");
    edit.Selected->set(keep);
    edit.Selected->set(other);
    LD_MergeTwo();
    ASSERT_EQ(1, NumLineDefs);
    // The lines lay on each other with four separate vertices; the merge must also join these in
    // pairs.
    EXPECT_EQ(2, NumVertices);
    const LineDef *L = LineDefs[0];
    ASSERT_TRUE(L->TwoSided());
    // The middle is emptied because the line is now an opening, and the old wall texture moves to
    // the upper and lower parts.
    EXPECT_STREQ("-", L->Right()->MidTex());
    EXPECT_STREQ("GRAY1", L->Right()->LowerTex());
    EXPECT_STREQ("STONE2", L->Left()->UpperTex());
    EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
}

TEST_F(GeometryLinedef, SplitToleranceBySizeAndScale)
{
    Line(0, 0, 100, 0);
    // Each pair brackets the limit in map units: about 9.5 at scale 1, 2.5 at 16 and 17.5 at 0.5,
    // so the reach grows as the view zooms out.
    struct
    {
        double scale, y;
        bool splits;
    } cases[] = {{1, 9.4, true},   {1, 9.6, false},   {16, 2.4, true},
                 {16, 2.6, false}, {0.5, 17.4, true}, {0.5, 17.6, false}};
    for (auto &c : cases)
    {
        grid.Scale = c.scale;
        obj_ref_c out;
        NearestSplittableLine(out, -1, 50, c.y);
        EXPECT_EQ(c.splits, out.valid()) << c.scale << " " << c.y;
    }

    grid.Scale = 1;
    TestLevel_Clear();
    Line(0, 0, 3, 3);
    obj_ref_c out;
    // The point lies exactly on the line, so only the line's size can rule it out; the same line
    // is accepted in UDMF.
    NearestSplittableLine(out, -1, 1.5, 1.5);
    EXPECT_FALSE(out.valid());
    Level_format = MAPF_UDMF;
    NearestSplittableLine(out, -1, 1.5, 1.5);
    EXPECT_TRUE(out.valid());
}

TEST_F(GeometryLinedef, SplitPointCases)
{
    Line(0, 0, 256, 0);
    grid.step = 64;
    obj_ref_c line;
    double sx, sy;

    grid.snap = true;
    ComputeSplitPoint(line, sx, sy, 62, 3, -1); // snaps onto (64, 0)
    ASSERT_TRUE(line.valid());
    EXPECT_EQ(64, sx);
    EXPECT_EQ(0, sy);
    // The line found by the call before is still in the variable, so a refused split must also
    // clear it.
    ComputeSplitPoint(line, sx, sy, 2, 3, -1); // grid point is the line's start
    EXPECT_FALSE(line.valid());

    grid.snap = false;
    // With snapping off the split point is the foot of the perpendicular, here (100, 0).
    ComputeSplitPoint(line, sx, sy, 100, 5, -1);
    ASSERT_TRUE(line.valid());
    EXPECT_DOUBLE_EQ(100, sx);
    EXPECT_DOUBLE_EQ(0, sy);
    ComputeSplitPoint(line, sx, sy, 0.04, 2, -1); // within 0.05 of the start
    EXPECT_FALSE(line.valid());
}

TEST_F(GeometryLinedef, CrossingPointCases)
{
    crossing_list_c list;
    Line(50, -50, 50, 50);
    FindCrossingPoints(list, 0, 0, -1, 0.005, 0, -1);
    EXPECT_TRUE(list.points.empty()) << "shorter than 0.01";

    FindCrossingPoints(list, 0, 0, -1, 100, 0, -1);
    ASSERT_EQ(1u, list.points.size());
    EXPECT_EQ(0, list.points[0].line);
    EXPECT_DOUBLE_EQ(50, list.points[0].x);

    // a crossing within 0.1 of the end is not recorded
    FindCrossingPoints(list, 0, 0, -1, 50.05, 0, -1);
    // The list still held a point from the call before, so each search has to start by emptying
    // it.
    EXPECT_TRUE(list.points.empty());

    // through a vertex V and across a line ending at V: one point, the vertex
    TestLevel_Clear();
    int v = TestLevel_AddVertex(50, 0), w = TestLevel_AddVertex(50, 60);
    // Both lines end at V, so the vertex and two line ends compete for (50, 0); recording more
    // than one would cut the new line twice at one place.
    TestLevel_AddLineDef(v, w, -1);
    TestLevel_AddLineDef(TestLevel_AddVertex(40, -60), v, -1);
    FindCrossingPoints(list, 0, 0, -1, 100, 0, -1);
    ASSERT_EQ(1u, list.points.size());
    EXPECT_EQ(v, list.points[0].vertex);

    // vertex radius by scale: 1 unit at 16, 12 at 1/9
    struct
    {
        double scale, off;
        size_t points;
    } radius[] = {{16, 0.9, 1}, {16, 1.1, 0}, {1.0 / 9, 11.9, 1}, {1.0 / 9, 12.1, 0}};
    // The level holds one vertex and no lines, so a recorded point can only come from the vertex
    // radius.
    for (auto &c : radius)
    {
        TestLevel_Clear();
        int u = TestLevel_AddVertex(0, 0);
        Vertices[u]->x = 50 * 4096;
        Vertices[u]->y = (int)(c.off * 4096);
        grid.Scale = c.scale;
        FindCrossingPoints(list, 0, 0, -1, 100, 0, -1);
        EXPECT_EQ(c.points, list.points.size()) << c.scale << " " << c.off;
    }
}

} // namespace

namespace
{

TEST_F(GeometryLinedef, TurnAnglesAndRailExtents)
{
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(10, 0);
    int straight = TestLevel_AddVertex(20, 0), right = TestLevel_AddVertex(10, -10),
        left = TestLevel_AddVertex(10, 10);
    // The angle is the one at b, on the right-hand side of the path a-b-c: a right turn leaves 90
    // there, a left turn 270.
    EXPECT_DOUBLE_EQ(180, AngleBetweenLines(a, b, straight));
    EXPECT_DOUBLE_EQ(90, AngleBetweenLines(a, b, right));
    EXPECT_DOUBLE_EQ(270, AngleBetweenLines(a, b, left));

    // floors 0 and 16, ceilings 128 and 100: the rail hangs from 100, or stands on 16 when unpegged
    int front = TestLevel_AddSector(0, 128), back = TestLevel_AddSector(16, 100);
    int sd = TestLevel_AddSideDef(front);
    SideDefs[sd]->mid_tex = BA_InternString("MIDGRATE");
    SideDefs[sd]->y_offset = 4;
    int line = TestLevel_AddLineDef(a, b, sd, TestLevel_AddSideDef(back));
    int lo = 0, hi = 0;
    ASSERT_TRUE(LD_RailExtent(lo, hi, line, sd, front, back));
    // The lower ceiling, 100, plus the y offset of 4; the bottom follows from the texture height.
    EXPECT_EQ(104, hi);
    EXPECT_EQ(104 - W_TextureHeight("MIDGRATE"), lo);
    LineDefs[line]->flags |= 0x10;
    ASSERT_TRUE(LD_RailExtent(lo, hi, line, sd, front, back));
    // Unpegged, the rail is measured from the higher floor instead: 16 + 4 = 20.
    EXPECT_EQ(20, lo);
    EXPECT_EQ(20 + W_TextureHeight("MIDGRATE"), hi);
    // "-" stands for no texture, so there is no rail to measure.
    SideDefs[sd]->mid_tex = BA_InternString("-");
    EXPECT_FALSE(LD_RailExtent(lo, hi, line, sd, front, back));
}

} // namespace
