// The linedef checks on fixtures with exactly one problem each: found, repaired by the dialog's button
// where there is one, found no more, and the repair undone field for field; the pair tests by table.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_lines.h"
#include "edit/e_checks_sectors.h"
#include "edit/e_main.h"
#include "edit/e_sector.h"
#include "edit/e_vertex.h"
#include "edit/test_checks_util.h"
#include "document/m_features.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

namespace
{

// Puts linedef faults into small maps, asks the finder for them directly, then lets the dialog's
// button repair them. RepairAndUndo leaves the fault in place again, so a test that wants the
// repaired state calls the repair function itself afterwards. The table tests clear the level for
// each case and compare pairs of lines. Line and vertex numbers are indices into the global level,
// so they hold only until something is removed or the level is cleared.
class LineChecks : public CheckTest
{
  protected:
    CheckDefs defs;
};

// An empty result means the finder reported nothing; otherwise the vector holds linedef numbers
// that can be compared with a plain list.
std::vector<int> Found(void (*finder)(sel_set_c &))
{
    return CheckTest_Found(finder, OBJ_LINEDEFS);
}

// Presses one button of the dialog, checks the line before and after, and that undo restores all.
void RepairAndUndo(const char *button, const std::string &found_row, const std::string &cleared, size_t row)
{
    // The row counts from 0 in the order of the dialog's lines, from zero-length linedefs at 0 to
    // the wrong 2S flag at 7.
    CheckTest_RepairAndUndo(&Checks_LineDefs, button, found_row, cleared, row);
}

// Makes a one-sided line with two new vertices, even where a vertex already lies on the spot.
// Lines that meet at a corner thus share coordinates but not a vertex number, unless the test
// joins them.
int AddLine(int x1, int y1, int x2, int y2, int sector)
{
    int a = TestLevel_AddVertex(x1, y1), b = TestLevel_AddVertex(x2, y2);
    int L = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sector));
    // Without this flag the line would also be reported as a non-blocking one-sided linedef.
    LineDefs[L]->flags = 0x0001;
    return L;
}

TEST_F(LineChecks, CleanRoomShowsEveryAllClearLine)
{
    BuildSquareRoom(0, 0, 64);
    ScriptedChecks dialogs;
    EXPECT_EQ(Checks_LineDefs(0), CHECK_OK);
    const check_shown_t &d = dialogs.shown()[0];
    EXPECT_EQ(d.title, "Check : LineDefs");
    // The order of these lines is what the row numbers in the other tests rely on.
    EXPECT_EQ(
        d.pages[0].Texts(),
        (std::vector<std::string>{"No zero-length linedefs", "No overlapping linedefs",
                                  "No criss-crossing linedefs", "No unknown line types",
                                  "No linedefs without a right side", "No manual doors on 1S linedefs",
                                  "No non-blocking one-sided linedefs", "No linedefs with wrong 2S flag"}));
}

TEST_F(LineChecks, ZeroLengthLineShowsItsVerticesAndIsRemovedWithThem)
{
    int s = BuildSquareRoom(0, 0, 128);
    // Its ends are two separate vertices on one spot, numbers 4 and 5 after the room's 0 to 3.
    int z = AddLine(40, 40, 40, 40, s);
    EXPECT_EQ(Found(&LineDefs_FindZeroLength), std::vector<int>{z});
    // The pair searches must leave such a line out, so that one fault is not reported under three
    // headings.
    EXPECT_TRUE(Found(&LineDefs_FindOverlaps).empty());
    EXPECT_TRUE(Found(&LineDefs_FindCrossings).empty());
    {
        ScriptedChecks dialogs{{"1 zero-length", "Show"}};
        EXPECT_EQ(Checks_LineDefs(0), CHECK_SHOW);
    }
    // Show selects the line's end vertices instead of the line, and switches the mode to match.
    EXPECT_EQ(edit.mode, OBJ_VERTICES);
    EXPECT_EQ(CheckTest_Members(*edit.Selected), (std::vector<int>{4, 5}));

    RepairAndUndo("Remove", "1 zero-length linedefs|2|220|Show,Remove", "No zero-length linedefs", 0);
    LineDefs_RemoveZeroLength();
    EXPECT_EQ(NumLineDefs, 4);
    // Vertices 4 and 5 served no other line, so they go with it and the count falls from 6 to 4.
    EXPECT_EQ(NumVertices, 4);
}

// A line from a vertex to itself, as a loaded map may hold: every check group, the outline walks and a
// vertex merge take it in their stride until the zero-length check removes it, keeping the vertex.
TEST_F(LineChecks, ALineFromAVertexToItselfIsToleratedUntilRemoved)
{
    int s = BuildSquareRoom(0, 0, 128);
    // Both ends are vertex 1, a corner that two of the room's lines also use.
    int self = TestLevel_AddLineDef(1, 1, TestLevel_AddSideDef(s));
    LineDefs[self]->flags = 0x0001;
    EXPECT_EQ(Found(&LineDefs_FindZeroLength), std::vector<int>{self});
    EXPECT_TRUE(Found(&LineDefs_FindOverlaps).empty());
    EXPECT_TRUE(Found(&LineDefs_FindCrossings).empty());
    {
        ScriptedChecks dialogs;
        for (auto group : {&Checks_Vertices, &Checks_Sectors, &Checks_LineDefs, &Checks_Things,
                           &Checks_Textures, &Checks_Tags})
            group(0);
    }
    sel_set_c secs(OBJ_SECTORS), verts(OBJ_VERTICES);
    Sectors_FindUnclosed(secs, verts);
    // The extra line both leaves and enters vertex 1, so it opens no gap in the outline.
    EXPECT_TRUE(secs.empty());
    boundary_loop_c loop;
    EXPECT_TRUE(TraceLineLoop(0, +1, loop));
    EXPECT_EQ(loop.lines.size(), 4u);
    EXPECT_FALSE(TraceLineLoop(self, +1, loop));

    LineDefs_RemoveZeroLength();
    EXPECT_EQ(NumLineDefs, 4);
    EXPECT_EQ(NumVertices, 4);

    // merged into its neighbour, the vertex takes its self-line along, which is then removed too
    self = TestLevel_AddLineDef(1, 1, TestLevel_AddSideDef(s));
    edit.mode = OBJ_VERTICES;
    // The selection must hold vertices before numbers are put into it, in step with the mode set
    // above.
    edit.Selected->change_type(OBJ_VERTICES);
    edit.Selected->set(2);
    edit.Selected->set(1);
    VT_Merge();
    EXPECT_EQ(NumVertices, 3);
    // Merging deletes a vertex and so shifts numbers; no line may be left pointing past the end.
    for (const LineDef *L : LineDefs)
        EXPECT_TRUE(is_vertex(L->start) && is_vertex(L->end));
    LineDefs_RemoveZeroLength();
    EXPECT_TRUE(Found(&LineDefs_FindZeroLength).empty());
}

TEST_F(LineChecks, TwoLinesOnTheSameVerticesOverlapAndOneIsRemoved)
{
    int s = BuildSquareRoom(0, 0, 64);
    // The twin runs the other way, so this also shows that direction does not matter. Only the
    // later line of the pair is reported, which leaves one in place after the repair.
    int twin = TestLevel_AddLineDef(LineDefs[0]->end, LineDefs[0]->start, TestLevel_AddSideDef(s));
    EXPECT_EQ(Found(&LineDefs_FindOverlaps), std::vector<int>{twin});
    RepairAndUndo("Remove", "1 overlapping linedefs|2|220|Show,Remove", "No overlapping linedefs", 1);
    LineDefs_RemoveOverlaps();
    EXPECT_EQ(NumLineDefs, 4);
    EXPECT_EQ(NumVertices, 4); // both vertices are still used
}

TEST_F(LineChecks, OverlapComparesWholeUnits)
{
    // Coordinates are stored with 4096 steps to the unit, and the overlap test drops the fraction
    // towards zero. 10.2 and 10.9 are stored as 41779 and 44646 and both count as 10, while 11.1
    // counts as 11. -0.5 and 0.5 both count as 0.
    struct Case
    {
        double x1, x2;
        bool overlap;
    } cases[] = {{10.2, 10.9, true}, {10.9, 11.1, false}, {-0.5, 0.5, true}};
    for (const Case &c : cases)
    {
        // The lines are addressed as 0 and 1 below, which holds only on an emptied level.
        TestLevel_Clear();
        int s = TestLevel_AddSector();
        AddLine(0, 100, 0, 0, s);
        AddLine(0, 100, 0, 0, s);
        Vertices[LineDefs[0]->end]->x = (int)(c.x1 * 4096);
        Vertices[LineDefs[1]->end]->x = (int)(c.x2 * 4096);
        EXPECT_EQ(Found(&LineDefs_FindOverlaps).size(), c.overlap ? 1u : 0u) << c.x1 << " " << c.x2;
    }
}

TEST_F(LineChecks, CrossingPairs)
{
    // Each line is given as x1, y1, x2, y2. Touching end to end at x 64 is no crossing, but
    // running together from 48 to 64 is, and so is an end resting on the middle of another line.
    struct Case
    {
        const char *name;
        int a[4], b[4];
        bool cross;
    } cases[] = {
        {"X through the middles", {0, 0, 64, 64}, {0, 64, 64, 0}, true},
        {"V on a shared corner", {0, 0, 32, 64}, {32, 64, 64, 0}, false},
        {"T ending on the middle", {0, 0, 64, 0}, {32, 0, 32, 64}, true},
        {"collinear end to end", {0, 0, 64, 0}, {64, 0, 128, 0}, false},
        {"collinear overlapping a quarter", {0, 0, 64, 0}, {48, 0, 112, 0}, true},
        {"parallel apart", {0, 0, 64, 0}, {0, 8, 64, 8}, false},
        {"apart in y", {0, 0, 64, 64}, {0, 100, 64, 200}, false},
        {"one inside the other, collinear", {0, 0, 128, 0}, {32, 0, 64, 0}, true},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        int s = TestLevel_AddSector();
        int A = AddLine(c.a[0], c.a[1], c.a[2], c.a[3], s);
        int B = AddLine(c.b[0], c.b[1], c.b[2], c.b[3], s);
        // The case is picked by the first letter of its name, so any new case starting with V
        // would be joined in this way too.
        if (c.name[0] == 'V') LineDefs[B]->start = LineDefs[A]->end; // a real shared vertex
        EXPECT_EQ(CheckLinesCross(A, B), c.cross) << c.name;
        // The answer must not depend on which line is given first.
        EXPECT_EQ(CheckLinesCross(B, A), c.cross) << c.name;
        // Both lines of a crossing pair are reported, hence 2 and not 1.
        EXPECT_EQ(Found(&LineDefs_FindCrossings).size(), c.cross ? 2u : 0u) << c.name;
    }
}

TEST_F(LineChecks, UnknownTypesSkipGeneralisedOnesAndAreLoggedAndCleared)
{
    BuildSquareRoom(0, 0, 64);
    // Generalised types begin at 12160, so this value and 12159 test both sides of the bound.
    LineDefs[0]->type = 12160;
    LineDefs[1]->type = 12159;
    LineDefs[2]->type = 12159;
    LineDefs[3]->type = 11; // known
    sel_set_c found(OBJ_LINEDEFS);
    std::map<int, int> types;
    LineDefs_FindUnknownTypes(found, types);
    EXPECT_EQ(CheckTest_Members(found), (std::vector<int>{0, 1, 2}));

    feature_set.gen_types = 1;
    LineDefs_FindUnknownTypes(found, types);
    EXPECT_EQ(CheckTest_Members(found), (std::vector<int>{1, 2}));
    EXPECT_EQ(types, (std::map<int, int>{{12159, 2}}));

    // Reading from this count on leaves out whatever was logged earlier.
    int start = LogKeptCount();
    {
        ScriptedChecks dialogs{{"1 unknown line", "Log"}};
        EXPECT_EQ(Checks_LineDefs(0), CHECK_SHOW);
    }
    EXPECT_EQ(LogSince(start), "\nUnknown Line Types:\n{\n  12159  x 2\n}\n");
    RepairAndUndo("Clear", "1 unknown line types|1|210|Show,Log,Clear", "No unknown line types", 3);
    // The feature stays on until here because the row above expects one unknown type; without it,
    // 12160 would be a second.
    feature_set.gen_types = 0;
}

TEST_F(LineChecks, LineWithoutRightSideIsShown)
{
    int s = BuildSquareRoom(0, 0, 64);
    // The side number is copied to the left before the right is cleared, or it would be lost.
    LineDefs[2]->left = LineDefs[2]->right;
    LineDefs[2]->right = -1;
    LineDefs[2]->flags = 0x0004;
    EXPECT_EQ(Found(&LineDefs_FindMissingRight), std::vector<int>{2});
    EXPECT_TRUE(Found(&LineDefs_FindBad2SFlag).empty()); // never judged without a right side
    EXPECT_EQ(CheckTexts(&Checks_LineDefs)[4], "1 linedefs without right side");
    (void)s;
}

TEST_F(LineChecks, ManualDoorOnAOneSidedLineLosesItsType)
{
    int s = BuildSquareRoom(0, 0, 64);
    LineDefs[0]->type = 1;  // DR: found
    LineDefs[1]->type = 2;  // W1: not a manual door
    LineDefs[2]->type = 31; // D1: found
    int two = AddLine(200, 0, 200, 64, s);
    LineDefs[two]->left = TestLevel_AddSideDef(s);
    LineDefs[two]->flags = 0x0004;
    LineDefs[two]->type = 1; // two-sided: fine
    EXPECT_EQ(Found(&LineDefs_FindManualDoors), (std::vector<int>{0, 2}));
    RepairAndUndo("Fix", "2 manual doors on 1S linedefs|2|300|Show,Fix", "No manual doors on 1S linedefs", 5);
}

TEST_F(LineChecks, OneSidedLineThatDoesNotBlockGetsTheFlag)
{
    BuildSquareRoom(0, 0, 64);
    LineDefs[3]->flags = 0;
    EXPECT_EQ(Found(&LineDefs_FindLackImpassable), std::vector<int>{3});
    RepairAndUndo("Fix", "1 non-blocking one-sided linedefs|1|300|Show,Fix",
                  "No non-blocking one-sided linedefs", 6);
    // The undo has brought the fault back, so the repair runs once more to show the resulting
    // flags.
    LineDefs_FixLackImpassable();
    EXPECT_EQ(LineDefs[3]->flags, 0x0001);
}

TEST_F(LineChecks, TwoSidedFlagFollowsTheSides)
{
    int s = BuildSquareRoom(0, 0, 64);
    LineDefs[0]->flags = 0x0005; // one-sided with the flag
    // AddLine sets only 0x0001, so once the left side is added the line lacks 0x0004.
    int two = AddLine(200, 0, 200, 64, s);
    LineDefs[two]->left = TestLevel_AddSideDef(s); // two-sided without it
    EXPECT_EQ(Found(&LineDefs_FindBad2SFlag), (std::vector<int>{0, two}));
    RepairAndUndo("Fix", "2 linedefs with wrong 2S flag|1|300|Show,Fix", "No linedefs with wrong 2S flag", 7);
    LineDefs_Fix2SFlags();
    EXPECT_EQ(LineDefs[0]->flags, 0x0001);
    EXPECT_EQ(LineDefs[two]->flags, 0x0005);
}

} // namespace
