// Vertex operations: merging (with lines that come to lie on each other), dangling vertices inside and
// outside an open group, disconnecting, nudges and the arc shape.
#include "edit/e_vertex.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

namespace
{

// Most tests build a small map, select vertices, run one command and then check object counts,
// exact positions and the undo history. The history matters as much as the geometry: a command
// that changes nothing must leave no group behind, and one that changes something must leave a
// single group.
class GeometryVertex : public GeometryTest
{
};

// No two linedefs join the same pair of vertices.
bool NoDoubledLines()
{
    std::set<std::pair<int, int>> seen;
    for (const LineDef *L : LineDefs)
        if (!seen.insert({std::min(L->start, L->end), std::max(L->start, L->end)}).second) return false;
    return true;
}

void RunMerge(int target, int other)
{
    Geo_SetMode(OBJ_VERTICES);
    edit.Selected->set(target);
    edit.Selected->set(other);
    VT_Merge();
}

// Room A (sector 0) left of x = 64 and room B right of it, whose west wall runs from A's corner (64,0)
// up to its own vertex M at (64,70) instead of A's (64,64). b_sector: the sector B's walls face.
// Returns M; A's corner T at (64,64) is vertex 2.
int GapRooms(int b_sector_from_a)
{
    // The numbers follow the order of these calls: A's corners are 0 to 3, M is 4, and B's other
    // corners are 5 and 6. MergeCases relies on T being 2, so the level must be empty on entry.
    int a0 = TestLevel_AddVertex(0, 0), a1 = TestLevel_AddVertex(0, 64), t = TestLevel_AddVertex(64, 64),
        d = TestLevel_AddVertex(64, 0);
    int m = TestLevel_AddVertex(64, 70), b1 = TestLevel_AddVertex(128, 70), b2 = TestLevel_AddVertex(128, 0);
    int A = TestLevel_AddSector();
    int B = b_sector_from_a ? A : TestLevel_AddSector();
    // Both rings run clockwise, which puts each room on the right of its lines, and repeat the
    // first vertex to close. A's east wall therefore runs down from T to (64,0) and B's west wall
    // up from (64,0) to M, each facing its own room.
    int ring_a[] = {a0, a1, t, d, a0};
    for (int k = 0; k < 4; k++)
        TestLevel_AddLineDef(ring_a[k], ring_a[k + 1], TestLevel_AddSideDef(A));
    int ring_b[] = {d, m, b1, b2, d};
    for (int k = 0; k < 4; k++)
        TestLevel_AddLineDef(ring_b[k], ring_b[k + 1], TestLevel_AddSideDef(B));
    return m;
}

TEST_F(GeometryVertex, MergeCases)
{
    {
        SCOPED_TRACE("the two ends of one line: the line goes");
        TestLevel_Clear();
        Geo_AddRoom(0, 0, 64);
        RunMerge(0, 1);
        EXPECT_EQ(3, NumLineDefs);
        EXPECT_EQ(3, NumVertices);
        EXPECT_EQ(0, Geo_ZeroLengthLines());
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    }
    {
        SCOPED_TRACE("closing a gap between walls of two sectors: one two-sided line");
        TestLevel_Clear();
        int m = GapRooms(false);
        RunMerge(2, m);
        // Eight walls become seven: once M is merged into T, A's east wall and B's west wall join
        // the same two vertices, and one line carries both sides.
        EXPECT_EQ(7, NumLineDefs);
        int shared = -1;
        for (int n = 0; n < NumLineDefs; n++)
            if (LineDefs[n]->TwoSided()) shared = n;
        ASSERT_GE(shared, 0);
        const LineDef *L = LineDefs[shared];
        EXPECT_EQ(0, SideDefs[L->right]->sector);
        EXPECT_EQ(1, SideDefs[L->left]->sector);
        // Of the two bits tested, 0x4 must be set and 0x1 clear.
        EXPECT_EQ(0x4, L->flags & 0x5);
        EXPECT_TRUE(NoDoubledLines());
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    }
    {
        SCOPED_TRACE("walls of one sector lying on each other: both go");
        TestLevel_Clear();
        int m = GapRooms(true);
        RunMerge(2, m);
        // With the same sector on both sides the shared wall would divide nothing, so both of its
        // lines go: 8 - 2 = 6.
        EXPECT_EQ(6, NumLineDefs);
        EXPECT_TRUE(NoDoubledLines());
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    }
    {
        SCOPED_TRACE("both lines of the merged vertex run to vertices the target reaches: nothing doubled");
        TestLevel_Clear();
        int t = TestLevel_AddVertex(0, 0), m = TestLevel_AddVertex(0, 10);
        int d1 = TestLevel_AddVertex(50, 5), d2 = TestLevel_AddVertex(-50, 5);
        TestLevel_AddLineDef(t, d1, -1);
        TestLevel_AddLineDef(t, d2, -1);
        TestLevel_AddLineDef(m, d1, -1);
        TestLevel_AddLineDef(m, d2, -1);
        level_snapshot_t before = TestLevel_Snapshot();
        RunMerge(t, m);
        // Moving the end of m's lines to t makes them repeat t-d1 and t-d2, so four lines become
        // two. A single undo must bring back both lines and the merged vertex.
        EXPECT_EQ(2, NumLineDefs);
        EXPECT_TRUE(NoDoubledLines());
        EXPECT_EQ(0, Geo_ZeroLengthLines());
        ASSERT_TRUE(BA_Undo());
        EXPECT_EQ(before, TestLevel_Snapshot());
    }
}

TEST_F(GeometryVertex, MergeNeedsTwo)
{
    Geo_AddRoom(0, 0, 64);
    Geo_SetMode(OBJ_VERTICES);
    edit.Selected->set(0);
    VT_Merge();
    EXPECT_EQ(4, NumVertices);
    // A refused merge must not leave even an empty group in the history.
    EXPECT_TRUE(undo_history.empty());
}

TEST_F(GeometryVertex, DanglingVertexRunsInsideTheCallersGroup)
{
    // a line with a free end at (100, 1), a vertex of the room's wall one unit away
    Geo_AddRoom(0, 0, 64);
    // The free end b is at (65,1), one unit on each axis from the room's corner at (64,0).
    int a = TestLevel_AddVertex(200, 0), b = TestLevel_AddVertex(65, 1);
    TestLevel_AddLineDef(a, b, -1);

    BA_Begin();
    BA_Message("caller");
    // The group is already open, so the merge must add its changes to it. Opening a group of its
    // own would show as a second history entry or a different message.
    EXPECT_TRUE(VT_MergeDangling(b));
    BA_End();
    ASSERT_EQ(1u, undo_history.size());
    EXPECT_STREQ("caller", undo_history.front()->message);
    EXPECT_EQ(5, NumVertices);
    EXPECT_EQ(0, Geo_ZeroLengthLines());
    EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
}

TEST_F(GeometryVertex, DanglingVertexOnALineSplitsIt)
{
    Geo_AddRoom(0, 0, 64);
    int a = TestLevel_AddVertex(-100, 32), b = TestLevel_AddVertex(0, 32);
    TestLevel_AddLineDef(a, b, -1);
    // False means that no vertex was merged, not that nothing changed: b lies on the wall between
    // (0,0) and (0,64), so the wall is split there. Four walls and the new line make 5, and the
    // split makes 6. With no group open, the call records its own.
    EXPECT_FALSE(VT_MergeDangling(b));
    EXPECT_EQ(6, NumLineDefs); // the west wall split at (0, 32)
    EXPECT_EQ(1u, undo_history.size());
}

TEST_F(GeometryVertex, ChangingNothingKeepsTheRedoHistory)
{
    Geo_AddRoom(0, 0, 64);
    int lone = TestLevel_AddVertex(500, 500);

    // something to redo
    Geo_SetMode(OBJ_VERTICES);
    // Disconnecting a room corner and undoing it leaves one redo entry. Recording a new change
    // would discard that entry, so it shows whether the two calls below recorded anything.
    edit.Selected->set(0);
    VT_Disconnect();
    ASSERT_TRUE(BA_Undo());
    ASSERT_EQ(1u, redo_future.size());

    EXPECT_FALSE(VT_MergeDangling(lone)); // no line, nothing near
    Geo_SetMode(OBJ_VERTICES);
    edit.Selected->set(lone);
    VT_Disconnect(); // "Nothing was disconnected"
    EXPECT_EQ(1u, redo_future.size());
    EXPECT_TRUE(BA_Redo());
}

TEST_F(GeometryVertex, DisconnectNudgesEachLineItsOwnWay)
{
    int c = TestLevel_AddVertex(0, 0);
    int e[3] = {TestLevel_AddVertex(100, 0), TestLevel_AddVertex(0, 10), TestLevel_AddVertex(-3, 0)};
    for (int v : e)
        TestLevel_AddLineDef(c, v, -1);

    Geo_SetMode(OBJ_VERTICES);
    edit.Selected->set(c);
    VT_Disconnect();

    // Three lines share c. One keeps the original vertex and the other two get new ones, so 4
    // vertices become 6.
    EXPECT_EQ(6, NumVertices);
    // 100-unit line: 8 units; 10-unit line: a quarter, 2.5 rounded to 3; 3-unit line: half, -1.5 to -2
    const double want[3][2] = {{8, 0}, {0, 3}, {-2, 0}};
    for (int k = 0; k < 3; k++)
    {
        const Vertex *V = LineDefs[k]->Start();
        // Vertex coordinates are stored in units of 1/4096, so 8 map units are 32768.
        EXPECT_EQ(want[k][0] * 4096, V->x) << k;
        EXPECT_EQ(want[k][1] * 4096, V->y) << k;
    }
    EXPECT_TRUE(edit.Selected->empty());
}

TEST_F(GeometryVertex, NudgeOfAOneUnitLineNeverLandsOnItsFarEnd)
{
    // Half of a one-unit line is 0.5, and rounding that up to 1 would put the nudged end on b at
    // (1,0), leaving a line of no length.
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(1, 0), c = TestLevel_AddVertex(0, 50);
    TestLevel_AddLineDef(a, b, -1);
    TestLevel_AddLineDef(a, c, -1);
    Geo_SetMode(OBJ_VERTICES);
    edit.Selected->set(a);
    VT_Disconnect();
    EXPECT_EQ(0, Geo_ZeroLengthLines());
}

TEST_F(GeometryVertex, ShapeArcHalfCircleAndBadAngles)
{
    // a rough half circle of radius 100 round (0, 0)
    const int pts[5][2] = {{-100, 0}, {-70, 72}, {0, 98}, {72, 70}, {100, 2}};
    Geo_SetMode(OBJ_VERTICES);
    for (auto &p : pts)
        edit.Selected->set(TestLevel_AddVertex(p[0], p[1]));

    // Angles outside the accepted range must be refused before a group is recorded; 20 is too
    // small and 400 too large.
    for (const char *bad : {"20", "400"})
    {
        ExecuteCommandByName("VT_ShapeArc", bad);
        EXPECT_TRUE(undo_history.empty());
    }

    ExecuteCommandByName("VT_ShapeArc", "180");
    ASSERT_EQ(1u, undo_history.size());
    // the chord runs from the first vertex to the last; the centre is its midpoint
    double cx = (Vertices[0]->x + Vertices[4]->x) / 2 / 4096.0;
    // The midpoint is the centre only because the angle is 180. Here the chord from (-100,0) to
    // (100,2) gives centre (0,1) and a radius just over 100.
    double cy = (Vertices[0]->y + Vertices[4]->y) / 2 / 4096.0;
    double r = hypot(Vertices[0]->x / 4096.0 - cx, Vertices[0]->y / 4096.0 - cy);
    // Only the inner vertices are checked, since the ends are equally far from their midpoint by
    // construction. The tolerance of one unit leaves room for rounded positions.
    for (int n = 1; n < 4; n++)
        EXPECT_NEAR(r, hypot(Vertices[n]->x / 4096.0 - cx, Vertices[n]->y / 4096.0 - cy), 1.0) << n;
}

TEST_F(GeometryVertex, ShapeLineSpreadsEvenly)
{
    const int pts[4][2] = {{0, 0}, {10, 5}, {90, -3}, {120, 0}};
    Geo_SetMode(OBJ_VERTICES);
    for (auto &p : pts)
        edit.Selected->set(TestLevel_AddVertex(p[0], p[1]));
    ExecuteCommandByName("VT_ShapeLine");
    // The ends stay at x = 0 and 120, and three equal gaps of 40 put the inner vertices at 40 and
    // 80, whatever their old spacing. The third vertex also moves from y = -3 onto the line.
    EXPECT_EQ(40 * 4096, Vertices[1]->x);
    EXPECT_EQ(80 * 4096, Vertices[2]->x);
    EXPECT_EQ(0, Vertices[2]->y);
}

} // namespace
