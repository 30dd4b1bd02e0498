// The sector checks on fixtures with exactly one problem each: found, repaired by the dialog's button
// where there is one, found no more, and the repair undone field for field.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_sectors.h"
#include "edit/e_sidedefs.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

namespace
{

// Builds small levels in memory, damages one thing in each and checks what the sector dialog and
// its finders make of it. A test either calls a finder directly and compares the objects it
// collects, or lets ScriptedChecks press a button while Checks_Sectors runs and compares the rows
// shown. Repairs with a button mostly go through RepairAndUndo, which leaves the damage in place
// again, so a test that wants the repaired value calls the repair function afterwards. Level,
// selection and log are shared global state, so a second fixture in one test starts with
// TestLevel_Clear.
class SectorChecks : public CheckTest
{
};

std::vector<int> Members(const sel_set_c &set)
{
    return CheckTest_Members(set);
}

// Runs the dialog pressing one button, checks the line before and after, and that undo restores all.
void RepairAndUndo(const char *line_start, const char *button, const std::string &found_row,
                   const std::string &cleared, size_t row)
{
    // The row is the zero-based place in the dialog's list, in the order
    // CleanRoomsShowEveryAllClearLine expects: 2 for the heights, 3 for the types, 5 and 6 for
    // unused sectors and sidedefs.
    CheckTest_RepairAndUndo(&Checks_Sectors, line_start, button, found_row, cleared, row);
}

TEST_F(SectorChecks, CleanRoomsShowEveryAllClearLine)
{
    CheckDefs defs;
    BuildSquareRoom(0, 0, 64);
    BuildSquareRoom(128, 0, 64);
    ScriptedChecks dialogs;
    EXPECT_EQ(Checks_Sectors(0), CHECK_OK);
    const check_shown_t &d = dialogs.shown()[0];
    EXPECT_EQ(d.title, "Check : Sectors");
    EXPECT_EQ(d.w, 530);
    EXPECT_EQ(d.h, 346);
    EXPECT_EQ(d.pages[0].Texts(),
              (std::vector<std::string>{"No unclosed sectors", "No mismatched sectors",
                                        "No sectors with ceil < floor", "No unknown sector types",
                                        "No shared sidedefs", "No unused sectors", "No unused sidedefs"}));
    // the gap of 10 before the fourth line
    EXPECT_EQ(d.pages[0].lines[2].y, 105);
    // Lines are 30 apart, so without the gap the fourth would stand at 105 + 30 = 135.
    EXPECT_EQ(d.pages[0].lines[3].y, 145);
}

TEST_F(SectorChecks, GapInOutlineFindsTheSectorAndBothEnds)
{
    int s = BuildSquareRoom(0, 0, 64);
    // a line with one sector on both sides inside the room does not open it
    int a = TestLevel_AddVertex(16, 16), b = TestLevel_AddVertex(32, 32);
    TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(s), TestLevel_AddSideDef(s));
    sel_set_c secs(OBJ_SECTORS), verts(OBJ_VERTICES);
    Sectors_FindUnclosed(secs, verts);
    EXPECT_TRUE(secs.empty());

    int gap = 1; // the top wall, from vertex 1 to vertex 2
    // The pointer is taken before the erase, because the array holds plain pointers and the
    // linedef must still be deleted. This bypasses the undo history, and the linedefs behind the
    // gap move down by one.
    LineDef *L = LineDefs[gap];
    LineDefs.erase(LineDefs.begin() + gap);
    delete L;

    Sectors_FindUnclosed(secs, verts);
    EXPECT_EQ(Members(secs), std::vector<int>{s});
    // Vertex 1 keeps just the left wall and vertex 2 just the right wall, so these are the two
    // loose ends of the outline.
    EXPECT_EQ(Members(verts), (std::vector<int>{1, 2}));
    EXPECT_EQ(CheckTexts(&Checks_Sectors)[0], "1 unclosed sectors");

    {
        ScriptedChecks dialogs{{"1 unclosed", "Verts"}};
        EXPECT_EQ(Checks_Sectors(0), CHECK_SHOW);
    }
    // The button leaves its result in the global edit state: Verts switches to vertex mode and
    // selects the loose ends, Show below switches to sector mode and selects the room.
    EXPECT_EQ(edit.mode, OBJ_VERTICES);
    EXPECT_EQ(Members(*edit.Selected), (std::vector<int>{1, 2}));
    {
        ScriptedChecks dialogs{{"1 unclosed", "Show"}};
        EXPECT_EQ(Checks_Sectors(0), CHECK_SHOW);
    }
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_EQ(Members(*edit.Selected), std::vector<int>{s});
}

TEST_F(SectorChecks, SideNamingAnotherSectorIsMismatched)
{
    int a = BuildSquareRoom(0, 0, 64);
    int b = BuildSquareRoom(128, 0, 64);
    // room a's left wall (line 0) names room b; the ray from a's right wall meets it too
    SideDefs[LineDefs[0]->right]->sector = b;
    sel_set_c secs(OBJ_SECTORS), lines(OBJ_LINEDEFS);
    Sectors_FindMismatches(secs, lines);
    EXPECT_EQ(Members(secs), (std::vector<int>{a, b}));
    EXPECT_EQ(Members(lines), (std::vector<int>{0, 2}));

    // a side whose ray meets nothing is mismatched too
    TestLevel_Clear();
    int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(0, 64);
    TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(TestLevel_AddSector()));
    Sectors_FindMismatches(secs, lines);
    // The set still held 0 and 2 from the first search, so a lone 0 also shows that the finder
    // empties its output first.
    EXPECT_EQ(Members(lines), std::vector<int>{0});
}

TEST_F(SectorChecks, CeilingBelowFloorIsRaisedToTheFloor)
{
    BuildSquareRoom(0, 0, 64, 0, 0); // equal heights are fine
    int low = BuildSquareRoom(128, 0, 64, 0, -8);
    sel_set_c secs(OBJ_SECTORS);
    Sectors_FindBadHeights(secs);
    EXPECT_EQ(Members(secs), std::vector<int>{low});
    RepairAndUndo("1 sectors with", "Fix", "1 sectors with ceil < floor|2|220|Show,Fix",
                  "No sectors with ceil < floor", 2);
    // The undo has put the ceiling back at -8, so the repair runs once more to look at the value
    // it writes.
    Sectors_FixBadHeights();
    EXPECT_EQ(Sectors[low]->ceil_h, 0);
}

TEST_F(SectorChecks, UnknownTypesFollowTheGeneralisedMask)
{
    // The limit is tested before the mask: with gen_sectors 2, 8192 & 255 would be 0 and pass as
    // known, yet 8192 is reported whole. A number within the limit is reported by its masked part,
    // as 1037 is by 13.
    struct Case
    {
        const char *port;
        int type;
        bool known;
        // The key expected in the finder's map; not looked at when the type is known.
        int counted;
    } cases[] = {
        {"", 5, false, 5},
        {"", 9, true, 0},
        {"", -3, false, -3}, // negative: above the limit as unsigned
        {"", 2048, false, 2048},
        {"feature gen_sectors 1\n", 4096, false, 4096}, // above 2047
        {"feature gen_sectors 1\n", 1033, true, 0},     // 1033 & 31 = 9, known
        {"feature gen_sectors 1\n", 1037, false, 13},   // 1037 & 31 = 13, counted as 13
        {"feature gen_sectors 2\n", 4096, true, 0},     // 4096 & 255 = 0
        {"feature gen_sectors 2\n", 8192, false, 8192},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.port) + std::to_string(c.type));
        CheckDefs defs(c.port);
        // Without this the room of the previous case would stay and its unknown type would be
        // counted again.
        TestLevel_Clear();
        int s = BuildSquareRoom(0, 0, 64);
        Sectors[s]->type = c.type;
        sel_set_c secs(OBJ_SECTORS);
        std::map<int, int> types;
        Sectors_FindUnknownTypes(secs, types);
        if (c.known)
            EXPECT_TRUE(types.empty());
        else
            EXPECT_EQ(types, (std::map<int, int>{{c.counted, 1}}));
    }
}

TEST_F(SectorChecks, UnknownTypesAreLoggedByTypeAndCleared)
{
    CheckDefs defs;
    // The types become 5, 5 and 77: three sectors but two distinct types, and the dialog's row
    // counts the types.
    for (int i = 0; i < 3; i++)
        Sectors[BuildSquareRoom(i * 100, 0, 64)]->type = i == 2 ? 77 : 5;

    // Taken before the dialog runs, so that LogSince returns just the text this run adds.
    int start = LogKeptCount();
    {
        ScriptedChecks dialogs{{"2 unknown sector", "Log"}};
        EXPECT_EQ(Checks_Sectors(0), CHECK_SHOW);
    }
    EXPECT_EQ(LogSince(start), "\nUnknown Sector Types:\n{\n      5  x 2\n     77  x 1\n}\n");

    RepairAndUndo("2 unknown sector", "Clear", "2 unknown sector types|2|220|Show,Log,Clear",
                  "No unknown sector types", 3);
}

TEST_F(SectorChecks, SharedSidedefIsUnpackedAndTheDialogCloses)
{
    int s = TestLevel_AddSector();
    int v[4] = {TestLevel_AddVertex(0, 0), TestLevel_AddVertex(0, 64), TestLevel_AddVertex(64, 64),
                TestLevel_AddVertex(64, 0)};
    // Built by hand because BuildSquareRoom gives its walls separate sidedefs. Sidedef 0 serves
    // two lines here, 1 and 2 serve one each, so unpacking adds number 3 and the log reports 4 in
    // total.
    int shared = TestLevel_AddSideDef(s);
    TestLevel_AddLineDef(v[0], v[1], shared);
    TestLevel_AddLineDef(v[1], v[2], shared);
    TestLevel_AddLineDef(v[2], v[3], TestLevel_AddSideDef(s));
    TestLevel_AddLineDef(v[3], v[0], TestLevel_AddSideDef(s));

    level_snapshot_t before = TestLevel_Snapshot();
    int start = LogKeptCount();
    {
        ScriptedChecks dialogs{{"1 shared", "Unpack"}};
        EXPECT_EQ(Checks_Sectors(0), CHECK_SHOW);
        // A single page means the dialog was not rebuilt after the repair.
        EXPECT_EQ(dialogs.shown()[0].pages.size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].pages[0].Rows()[4], "1 shared sidedefs|1|200|Show,Unpack");
    }
    EXPECT_EQ(LogSince(start), "Unpacked 1 shared sidedefs --> 4\n");
    EXPECT_EQ(LineDefs[0]->right, shared);
    // The first line keeps the shared sidedef and the second gets the new copy at the end of the
    // array.
    EXPECT_EQ(LineDefs[1]->right, 3);
    EXPECT_EQ(CheckTexts(&Checks_Sectors)[4], "No shared sidedefs");
    ASSERT_TRUE(BA_Undo());
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST_F(SectorChecks, FirstLinedefUsingOneSidedefOnBothSidesIsUnpacked)
{
    int s = BuildSquareRoom(0, 0, 64);
    LineDefs[0]->left = LineDefs[0]->right;
    sel_set_c sides(OBJ_SIDEDEFS), lines(OBJ_LINEDEFS);
    SideDefs_FindShared(sides, lines);
    EXPECT_EQ(Members(sides), std::vector<int>{LineDefs[0]->right});
    EXPECT_EQ(Members(lines), std::vector<int>{0});
    SideDefs_Unpack(false);
    EXPECT_NE(LineDefs[0]->left, LineDefs[0]->right);
    // The new sidedef is a copy, so the left side still names the same sector.
    EXPECT_EQ(SideDefs[LineDefs[0]->left]->sector, s);
    SideDefs_FindShared(sides, lines);
    EXPECT_TRUE(sides.empty());
}

TEST_F(SectorChecks, UnusedSectorsAndSidedefsAreRemoved)
{
    BuildSquareRoom(0, 0, 64);
    TestLevel_AddSector();
    RepairAndUndo("1 unused sectors", "Remove", "1 unused sectors|1|170|Remove", "No unused sectors", 5);

    // The undo has brought the unused sector back, so the level is cleared to leave the spare
    // sidedef as the one problem.
    TestLevel_Clear();
    BuildSquareRoom(0, 0, 64);
    // It names sector 0, which the room uses anyway, but no linedef refers to it.
    TestLevel_AddSideDef(0);
    RepairAndUndo("1 unused sidedefs", "Remove", "1 unused sidedefs|1|170|Remove", "No unused sidedefs", 6);
}

TEST_F(SectorChecks, BrokenReferencesAreReportedNotFollowed)
{
    int s = BuildSquareRoom(0, 0, 64);
    SideDefs[LineDefs[0]->right]->sector = 40; // no such sector
    LineDefs[1]->start = 77;                   // no such vertex
    TestLevel_AddSector();                     // and one sector without lines
    std::vector<std::string> texts = CheckTexts(&Checks_Sectors);
    // An assertion that stops the test, since the next step indexes the list. Seven rows mean that
    // the whole dialog was built despite the bad numbers.
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[0], "1 unclosed sectors");
    (void)s;
}

} // namespace
