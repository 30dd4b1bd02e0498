// The checks' common ground: the command MapCheck and its keywords, the check-all sequence (which
// dialogs open, with which button, where it stops), repairs with nothing to do, and every group run on
// a level whose references are broken.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_lines.h"
#include "edit/e_checks_sectors.h"
#include "edit/e_sidedefs.h"
#include "edit/e_checks_textures.h"
#include "edit/e_checks_things.h"
#include "edit/e_checks_vertices.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// Runs the check groups with scripted answers in place of real dialogs, then compares what was
// shown, returned, selected or changed. The fixture registers a few small images as textures and
// flats and sets a default wall texture, so the level built by a test has known names to refer to.
// A test that opens a group constructs its ScriptedChecks first, because that object both answers
// the dialogs and records them. Where notices or status text are compared, Rec_Install comes
// before the call being tested. All of this works on global editor state, which TearDown puts
// back.
class CheckFramework : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The two flat names go in here as well as into the flat table below, so they resolve as
        // wall textures too.
        for (const char *name : {"STARTAN3", "FLAT1", "CEIL1_1"})
        {
            Image16_c *img = new Image16_c(4, 4);
            // The bound covers the 4 x 4 image exactly, so a change of the size must change it
            // too.
            for (int i = 0; i < 16; i++)
                img->pixel_data_rw()[i] = 4;
            W_StoreTexture(name, img, false);
        }
        for (const char *name : {"FLAT1", "CEIL1_1"})
        {
            Image16_c *img = new Image16_c(4, 4);
            flat_cache[name] = img;
        }
        // The default is a global that outlives the test, so its old value is kept for TearDown.
        saved_mid = default_mid_tex;
        default_mid_tex = "STARTAN3";
    }
    void TearDown() override
    {
        W_ReloadTextures();
        W_LoadFlats();
        default_mid_tex = saved_mid;
        CheckTest_ResetEditor();
    }
    // These members are built in this order before SetUp and destroyed in reverse after TearDown,
    // so the level and the options still exist while TearDown runs.
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
    CheckDefs defs;
    std::string saved_mid;
};

// A room that passes every test of every group.
void BuildCleanLevel()
{
    BuildSquareRoom(0, 0, 512);
    // The x positions are 64, 128, 192 and 256. Types 1 to 4 stand along y 64 and four things of
    // type 11 along y 448, so no two are closer than 64 units.
    for (int i = 0; i < 4; i++)
    {
        Things[TestLevel_AddThing(64 + 64 * i, 64, 1 + i)]->options = 7;
        Things[TestLevel_AddThing(64 + 64 * i, 448, 11)]->options = 7;
    }
}

// A record without pages stands for a group that ran but had nothing to show. The size of the list
// therefore counts the groups run, and this function counts the dialogs that really opened.
int Shown(const std::vector<check_shown_t> &all)
{
    int n = 0;
    for (const check_shown_t &d : all)
        n += d.pages.empty() ? 0 : 1;
    return n;
}

TEST_F(CheckFramework, AllOnACleanLevelShowsNoDialog)
{
    BuildCleanLevel();
    for (bool major : {false, true})
    {
        // A fresh recorder for each pass keeps the counts apart; a shared one would hold twelve
        // records after the second pass.
        ScriptedChecks dialogs;
        Rec_Install();
        EXPECT_EQ(Checks_RunAll(major), CHECK_OK);
        EXPECT_EQ(dialogs.shown().size(), 6u); // every group ran
        EXPECT_EQ(Shown(dialogs.shown()), 0);
        EXPECT_STREQ(Rec_Notices(), major ? "No major problems.\n" : "All tests were successful.\n");
    }
}

TEST_F(CheckFramework, MajorSkipsMinorProblemsAllShowsThemWithContinue)
{
    BuildCleanLevel();
    TestLevel_AddVertex(900, 900); // an unused vertex: minor
    {
        ScriptedChecks dialogs;
        Rec_Install();
        EXPECT_EQ(Checks_RunAll(true), CHECK_OK);
        EXPECT_EQ(Shown(dialogs.shown()), 0);
        EXPECT_STREQ(Rec_Notices(), "No major problems.\n");
    }
    {
        ScriptedChecks dialogs{{"", ""}};
        Rec_Install();
        EXPECT_NE(Checks_RunAll(false), CHECK_OK);
        // Once a group has reported something, the closing success notice must not appear.
        EXPECT_STREQ(Rec_Notices(), "");
        ASSERT_EQ(dialogs.shown().size(), 6u); // the others still ran
        EXPECT_EQ(Shown(dialogs.shown()), 1);
        EXPECT_EQ(dialogs.shown()[0].title, "Check : Vertices");
        EXPECT_TRUE(dialogs.shown()[0].all_mode);
        // The tests that found nothing still have their line in the dialog, beside the one that
        // made it open.
        EXPECT_EQ(dialogs.shown()[0].pages[0].Texts(),
                  (std::vector<std::string>{"No overlapping vertices", "No dangling vertices",
                                            "1 unused vertices"}));
    }
}

TEST_F(CheckFramework, ShowInTheSecondDialogStopsTheSequence)
{
    BuildCleanLevel();
    TestLevel_AddVertex(900, 900); // minor in the vertex group
    Sectors[0]->ceil_h = -8;       // major in the sector group
    // Two dialogs open, so the script holds two answers, used in order: the vertex dialog takes
    // the first, and the sector dialog presses Show on the line about the bad height.
    ScriptedChecks dialogs{{"", ""}, {"1 sectors with", "Show"}};
    EXPECT_EQ(Checks_RunAll(false), CHECK_SHOW);
    EXPECT_EQ(dialogs.shown().size(), 2u); // no later group ran
    // Show takes the editor to the problem: the mode becomes that of the reported objects, they
    // are selected, and the error mode goes on.
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_TRUE(edit.Selected->get(0));
    EXPECT_TRUE(edit.error_mode);
}

TEST_F(CheckFramework, MapCheckKeywords)
{
    BuildCleanLevel();
    // Each row sets either a title or a beep. The named groups are run from thing mode, so
    // "vertices" must open its dialog whatever the mode is, while "current" takes the group from
    // the mode and beeps in sidedef mode. The row in capitals shows that case does not matter.
    struct Case
    {
        const char *keyword;
        int mode;
        const char *title; // null: a beep instead
        const char *beep;
    } cases[] = {
        {"vertices", OBJ_THINGS, "Check : Vertices", nullptr},
        {"SECTORS", OBJ_THINGS, "Check : Sectors", nullptr},
        {"linedefs", OBJ_THINGS, "Check : LineDefs", nullptr},
        {"things", OBJ_THINGS, "Check : Things", nullptr},
        {"textures", OBJ_THINGS, "Check : Textures", nullptr},
        {"tags", OBJ_THINGS, "Check : Tags", nullptr},
        {"current", OBJ_LINEDEFS, "Check : LineDefs", nullptr},
        {"current", OBJ_VERTICES, "Check : Vertices", nullptr},
        {"current", OBJ_SECTORS, "Check : Sectors", nullptr},
        {"current", OBJ_THINGS, "Check : Things", nullptr},
        {"current", OBJ_SIDEDEFS, nullptr, "Nothing to check"},
        {"", OBJ_THINGS, nullptr, "MapCheck: missing keyword"},
        {"bogus", OBJ_THINGS, nullptr, "MapCheck: unknown keyword: bogus"},
    };
    for (const Case &c : cases)
    {
        ScriptedChecks dialogs;
        edit.mode = c.mode;
        Rec_Install();
        ExecuteCommandByName("MapCheck", c.keyword);
        edit.mode = OBJ_THINGS;
        if (c.title)
        {
            // A fatal assertion, because the next lines read the first record.
            ASSERT_EQ(dialogs.shown().size(), 1u) << c.keyword;
            EXPECT_EQ(dialogs.shown()[0].title, c.title);
            EXPECT_FALSE(dialogs.shown()[0].all_mode); // one group: "OK", shown even when all is well
            EXPECT_EQ(Shown(dialogs.shown()), 1);
        }
        else
        {
            EXPECT_TRUE(dialogs.shown().empty()) << c.keyword;
            EXPECT_STREQ(Rec_StatusText(), c.beep);
        }
    }
}

// Opening a group would also forget what could be redone.
TEST_F(CheckFramework, RepairsWithNothingToDoOpenNoUndoGroup)
{
    BuildCleanLevel();
    level_snapshot_t before = TestLevel_Snapshot();
    // One change made and undone leaves a single group to redo and nothing to undo. A repair that
    // opened a group would drop that redo entry, which is how the loop below notices it.
    BA_Begin();
    BA_ChangeSEC(0, Sector::F_LIGHT, 99);
    BA_End();
    ASSERT_TRUE(BA_Undo());
    // The change and its undo may have marked the level as modified, so the mark is cleared before
    // the repairs run.
    level_modified = 0;
    void (*const repairs[])() = {
        &Vertex_MergeOverlaps,          &Vertex_RemoveUnused,        &Sectors_FixBadHeights,
        &Sectors_ClearUnknownTypes,     &Sectors_RemoveUnused,       &SideDefs_RemoveUnused,
        &LineDefs_RemoveZeroLength,     &LineDefs_RemoveOverlaps,    &LineDefs_ClearUnknownTypes,
        &LineDefs_FixManualDoors,       &LineDefs_FixLackImpassable, &LineDefs_Fix2SFlags,
        &Things_RemoveUnknown,          &Things_RemoveInVoid,        &Things_FixUnspawnable,
        &Textures_FixUnknown,           &Flats_FixUnknown,           &Textures_FixMedusa,
        &Textures_FixMissing,           &Textures_FixTransparent,    &Textures_FixDualSwitches,
        [] { SideDefs_Unpack(false); },
    };
    for (auto repair : repairs)
    {
        repair();
        EXPECT_EQ(redo_future.size(), 1u);
    }
    EXPECT_TRUE(undo_history.empty());
    EXPECT_EQ(level_modified, 0);
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

// Every group runs to the end, without reading out of range, on references that lead nowhere.
TEST_F(CheckFramework, BrokenReferencesAreReportedNotFollowed)
{
    BuildCleanLevel();
    // The second room supplies linedefs and sidedefs 4 to 7, two of which are broken below.
    BuildSquareRoom(600, 0, 64);
    // The bad numbers lie past the end (9999, 555, 444, 77) or below zero (-7, -2), so a bound
    // tested on one side only would be caught.
    LineDefs[0]->start = 9999;
    LineDefs[1]->end = -7;
    LineDefs[2]->right = 555;
    LineDefs[5]->left = 444;
    SideDefs[3]->sector = 77;
    SideDefs[6]->sector = -2;
    TestLevel_AddSector(); // a sector without lines
    int a = TestLevel_AddVertex(700, 700);
    TestLevel_AddLineDef(a, a, TestLevel_AddSideDef(0)); // zero length on one vertex
    ScriptedChecks dialogs;
    for (auto group : {&Checks_Vertices, &Checks_Sectors, &Checks_LineDefs, &Checks_Things, &Checks_Textures,
                       &Checks_Tags})
        group(0);
    // Called with 0, a group shows its dialog even when all is well, so six groups give six
    // dialogs. Index 1 below is the sector group, the second one called.
    ASSERT_EQ(Shown(dialogs.shown()), 6);
    // the lines with broken numbers are the sector group's mismatches
    EXPECT_EQ(dialogs.shown()[1].pages[0].Texts()[1], "2 mismatched sectors");
}

} // namespace
