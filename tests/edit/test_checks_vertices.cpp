// The vertex checks on fixtures with exactly one problem each: found (count and dialog text), repaired
// by the dialog's button, found no more, and the repair undone field for field.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_vertices.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

namespace
{

// Tests the overlapping, dangling and unused vertex checks, each through its finder and through
// the `Checks_Vertices` dialog, whose lines come in that order. The fixture adds nothing to the
// base class: no game definitions are loaded, as the cases need only vertices, lines and sides.
// Repairs are followed by an undo that must bring back the snapshot taken before the dialog
// opened.
class VertexChecks : public CheckTest
{
};

std::vector<int> Members(void (*finder)(sel_set_c &))
{
    return CheckTest_Found(finder, OBJ_VERTICES);
}

TEST_F(VertexChecks, CleanRoomPassesEveryTest)
{
    BuildSquareRoom(0, 0, 64);
    ScriptedChecks dialogs;
    EXPECT_EQ(Checks_Vertices(0), CHECK_OK);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const check_shown_t &d = dialogs.shown()[0];
    EXPECT_EQ(d.title, "Check : Vertices");
    EXPECT_EQ(d.w, 520);
    EXPECT_EQ(d.h, 224);
    EXPECT_FALSE(d.all_mode);
    // A line with nothing to report has severity 0, no buttons and the full width of 480; lines
    // with buttons are 210 wide in the tests below.
    EXPECT_EQ(d.pages[0].Rows(),
              (std::vector<std::string>{"No overlapping vertices|0|480|", "No dangling vertices|0|480|",
                                        "No unused vertices|0|480|"}));
}

// Three vertices at one spot, each ending lines of a fan; the merge moves every end to the last.
TEST_F(VertexChecks, ThreeAtOnePositionMergeIntoTheOneLeft)
{
    int s = TestLevel_AddSector();
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(0, 0), c = TestLevel_AddVertex(0, 0);
    int far1 = TestLevel_AddVertex(64, 0), far2 = TestLevel_AddVertex(0, 64),
        far3 = TestLevel_AddVertex(64, 64);
    // a vertex with the same x further down the sorted list must not hide the group
    TestLevel_AddVertex(0, 32);
    // The shared spot is the start of two lines and the end of one, so the merge has to rewrite
    // both kinds of reference.
    TestLevel_AddLineDef(a, far1, TestLevel_AddSideDef(s));
    TestLevel_AddLineDef(far2, b, TestLevel_AddSideDef(s));
    TestLevel_AddLineDef(c, far3, TestLevel_AddSideDef(s));
    // The last vertex of the group, `c`, is left out, since it is the one that stays.
    EXPECT_EQ(Members(&Vertex_FindOverlaps), (std::vector<int>{a, b}));

    // The steps are written out here because the merged level is examined between the repair and
    // the undo.
    level_snapshot_t before = TestLevel_Snapshot();
    {
        ScriptedChecks dialogs{{"2 overlapping", "Merge"}};
        EXPECT_EQ(Checks_Vertices(0), CHECK_MAJOR); // the worst severity before the repair stays
        ASSERT_EQ(dialogs.shown()[0].pages.size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].pages[0].Rows()[0], "2 overlapping vertices|2|210|Show,Merge");
        EXPECT_EQ(dialogs.shown()[0].pages[1].Texts()[0], "No overlapping vertices");
    }
    // Seven vertices less `a` and `b`. With numbers 0 and 1 gone, `c` moves from 2 to 0, and all
    // three lines must now touch it.
    EXPECT_EQ(NumVertices, 5);
    for (const LineDef *L : LineDefs)
        EXPECT_TRUE(L->start == 0 || L->end == 0); // the old c is now vertex 0
    EXPECT_EQ(undo_history.size(), 1u);
    EXPECT_STREQ(undo_history.front()->message, "merged overlapping vertices");

    ASSERT_TRUE(BA_Undo());
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST_F(VertexChecks, DanglingEndsButNotLinesWithOneSectorOnBothSides)
{
    int s = BuildSquareRoom(0, 0, 128);
    int in1 = TestLevel_AddVertex(32, 32), in2 = TestLevel_AddVertex(64, 64);
    // A one-sided line standing free in the room: each end is used by this line alone, while every
    // corner of the room is shared by two walls.
    TestLevel_AddLineDef(in1, in2, TestLevel_AddSideDef(s));
    EXPECT_EQ(Members(&Vertex_FindDangling), (std::vector<int>{in1, in2}));
    EXPECT_EQ(CheckTexts(&Checks_Vertices)[1], "2 dangling vertices");

    // With the same sector on both sides the line no longer counts, though its ends are as loose
    // as before.
    LineDefs.back()->left = TestLevel_AddSideDef(s);
    EXPECT_TRUE(Members(&Vertex_FindDangling).empty());
}

TEST_F(VertexChecks, UnusedVerticesAreRemovedAndComeBackOnUndo)
{
    BuildSquareRoom(0, 0, 64);
    int lone = TestLevel_AddVertex(500, 500);
    EXPECT_EQ(Members(&Vertex_FindUnused), (std::vector<int>{lone}));
    EXPECT_TRUE(Members(&Vertex_FindDangling).empty()); // unused, not dangling

    level_snapshot_t before = TestLevel_Snapshot();
    {
        ScriptedChecks dialogs{{"1 unused", "Remove"}};
        // An unused vertex is severity 1 and gives `CHECK_MINOR`, where overlaps are severity 2
        // and give `CHECK_MAJOR`.
        EXPECT_EQ(Checks_Vertices(0), CHECK_MINOR);
        EXPECT_EQ(dialogs.shown()[0].pages[0].Rows()[2], "1 unused vertices|1|210|Show,Remove");
        EXPECT_EQ(dialogs.shown()[0].pages[1].Texts()[2], "No unused vertices");
    }
    EXPECT_EQ(NumVertices, 4);
    ASSERT_TRUE(BA_Undo());
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST_F(VertexChecks, NoLinedefsMeansEveryVertexUnusedAndNoneDangling)
{
    // With no lines there is nothing to mark a vertex as used, so both are reported; dangling
    // needs at least one line at the vertex.
    TestLevel_AddVertex(0, 0);
    TestLevel_AddVertex(8, 8);
    EXPECT_EQ(Members(&Vertex_FindUnused).size(), 2u);
    EXPECT_TRUE(Members(&Vertex_FindDangling).empty());
}

TEST_F(VertexChecks, BrokenVertexReferencesAreSkipped)
{
    int s = TestLevel_AddSector();
    int a = TestLevel_AddVertex(0, 0);
    // Only vertex 0 exists, so 99 is past the end and -5 is negative; each line keeps one valid
    // end.
    TestLevel_AddLineDef(a, 99, TestLevel_AddSideDef(s));
    TestLevel_AddLineDef(-5, a, TestLevel_AddSideDef(s));
    // Only the number of lines is compared: the test shows that all three finders get past such
    // references, not what they count.
    EXPECT_EQ(CheckTexts(&Checks_Vertices).size(), 3u);
}

TEST_F(VertexChecks, ShowSelectsTheFindingsInVertexMode)
{
    BuildSquareRoom(0, 0, 64);
    int lone = TestLevel_AddVertex(500, 500);
    // Starts in another mode with a selection of another kind, so the switch to vertices can only
    // come from the Show button.
    edit.mode = OBJ_THINGS;
    edit.Selected->change_type(OBJ_THINGS);
    {
        ScriptedChecks dialogs{{"1 unused", "Show"}};
        EXPECT_EQ(Checks_Vertices(0), CHECK_SHOW);
    }
    EXPECT_EQ(edit.mode, OBJ_VERTICES);
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_TRUE(edit.Selected->get(lone));
    EXPECT_TRUE(edit.error_mode);
    // Show changes the editor's state but not the level, so there must be nothing to undo.
    EXPECT_TRUE(undo_history.empty());
}

} // namespace
