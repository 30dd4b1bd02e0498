// The thing checks on fixtures with exactly one problem each: found, repaired by the dialog's button
// where there is one, found no more, and the repair undone field for field; the pair and start rules
// by table.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_things.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

namespace
{

// Runs the thing checks on small levels built in place, either one finder at a time through
// `Found` or the whole `Checks_Things` dialog through a `ScriptedChecks` that presses its buttons.
// The sizes and flags that decide each case come from the definitions loaded by `defs`, so the
// distances in the tests only make sense next to them. Table tests reuse one fixture and clear the
// level before each row. They also write the globals `Level_format` and `feature_set`; the format
// is put back in `TearDown`, the features by the tests themselves.
class ThingChecks : public CheckTest
{
  protected:
    // This override hides the base version, so the editor reset has to be called by hand. Without
    // the format reset, a test that ends on a Hexen row would leave that format to the next one.
    void TearDown() override
    {
        CheckTest::TearDown();
        Level_format = MAPF_Doom;
    }
    // As a member of the derived class it is made after the base's input, option and level guards
    // and destroyed before them.
    CheckDefs defs;
};

// The fixtures add and move things by writing the level directly, so an index built for an earlier
// search could be stale; it is dropped before each finder runs.
std::vector<int> Found(void (*finder)(sel_set_c &))
{
    NearObject_InvalidateIndex();
    return CheckTest_Found(finder, OBJ_THINGS);
}

// Returns the thing's number for later comparison with what a finder reports. The default 7 sets
// the three low bits, enough to be spawnable in the Doom and UDMF formats but not in Hexen.
int Thing(int x, int y, int type, int options = 7)
{
    int t = TestLevel_AddThing(x, y, type);
    Things[t]->options = options;
    return t;
}

// A room 512 square with all four player starts and four deathmatch starts: nothing to report.
void BuildGoodRoom()
{
    BuildSquareRoom(0, 0, 512);
    for (int i = 0; i < 4; i++)
    {
        // Starts stand at x 64, 128, 192 and 256, 64 from the nearest wall. Players need only 16 +
        // 16 = 32 between them, so nothing is stuck.
        Thing(64 + 64 * i, 64, 1 + i);
        Thing(64 + 64 * i, 448, 11);
    }
    // Needed here as well as in `Found`, because some tests go from this room straight to
    // `Checks_Things`.
    NearObject_InvalidateIndex();
}

void RepairAndUndo(const char *button, const std::string &found_row, const std::string &cleared, size_t row)
{
    CheckTest_RepairAndUndo(&Checks_Things, button, found_row, cleared, row);
}

TEST_F(ThingChecks, GoodRoomShowsEveryAllClearLine)
{
    BuildGoodRoom();
    ScriptedChecks dialogs;
    EXPECT_EQ(Checks_Things(0), CHECK_OK);
    EXPECT_EQ(dialogs.shown()[0].title, "Check : Things");
    EXPECT_EQ(dialogs.shown()[0].pages[0].Texts(),
              (std::vector<std::string>{"No unknown thing types", "No stuck actors", "No things in the void",
                                        "No unspawnable things -- skill flags are OK",
                                        "Found all 4 player starts", "Found 4 deathmatch starts -- OK"}));
}

TEST_F(ThingChecks, UnknownTypesAreCountedLoggedAndRemoved)
{
    BuildGoodRoom();
    Thing(100, 200, 999);
    Thing(200, 200, 999);
    Thing(300, 200, 998);
    // Taken before the dialog runs, so the comparison covers only what the Log button writes. The
    // expected text lists types in ascending order, though 999 was added first.
    int start = LogKeptCount();
    {
        ScriptedChecks dialogs{{"2 unknown", "Log"}};
        EXPECT_EQ(Checks_Things(0), CHECK_SHOW);
    }
    EXPECT_EQ(LogSince(start), "\nUnknown Things:\n{\n    998  x 1\n    999  x 2\n}\n");
    RepairAndUndo("Remove", "2 unknown things|2|200|Show,Log,Remove", "No unknown thing types", 0);
}

TEST_F(ThingChecks, MonstersTooCloseAreStuckOnlyOnce)
{
    BuildGoodRoom();
    int a = Thing(200, 250, 3004), b = Thing(230, 250, 3004); // 30 apart: 12 + 20 > 30
    // Both things overlap, but the pair is reported once, under the lower number.
    EXPECT_EQ(Found(&Things_FindStuck), std::vector<int>{a});
    // Positions are stored with 4096 steps to a map unit. At 232 the distance is 32, exactly 12 +
    // 20, and touching does not count as stuck.
    Things[b]->x = 232 * 4096; // 32 apart
    EXPECT_TRUE(Found(&Things_FindStuck).empty());
    EXPECT_EQ(CheckTexts(&Checks_Things)[1], "No stuck actors");
}

TEST_F(ThingChecks, ActorsAgainstWalls)
{
    struct Case
    {
        // The wall is the line x = 0. A player has radius 16, so 16 away just fits and 15 does
        // not; a monster of radius 20 still passes at 12, so its full radius is not what counts
        // against walls.
        const char *name;
        int x, y, type;
        bool stuck;
    } cases[] = {
        {"player on the wall line", 0, 100, 1, true},
        {"player 16 from the wall", 16, 100, 1, false},
        {"player 15 from the wall", 15, 100, 1, true},
        {"monster 12 from the wall", 12, 100, 3004, false},
        {"barrel on the wall (no actor)", 0, 100, 2035, false},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        BuildSquareRoom(0, 0, 512);
        Thing(c.x, c.y, c.type);
        EXPECT_EQ(Found(&Things_FindStuck).size(), c.stuck ? 1u : 0u) << c.name;
    }
}

TEST_F(ThingChecks, DoorwayOpeningsOf36LetActorsThrough)
{
    for (int ceil : {36, 35})
    {
        TestLevel_Clear();
        int room = BuildSquareRoom(0, 0, 512);
        int door = TestLevel_AddSector(0, ceil);
        int a = TestLevel_AddVertex(100, 0), b = TestLevel_AddVertex(100, 512);
        // The line runs upwards at x = 100, with the room on its right (x above 100) and the door
        // sector on its left. Both floors are 0, so the door's ceiling alone sets the opening.
        int L = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(room), TestLevel_AddSideDef(door));
        LineDefs[L]->flags = 0x0004;
        // Only 5 from the line, the monster reaches across it, and the result depends on whether
        // the opening is 36 or 35 high.
        Thing(105, 200, 3004);
        EXPECT_EQ(Found(&Things_FindStuck).size(), ceil == 36 ? 0u : 1u) << ceil;
    }
}

TEST_F(ThingChecks, PairTestReadsTheOptionsOfTheMapFormat)
{
    struct Case
    {
        map_format_e format;
        int monster_options;
        bool stuck;
    } cases[] = {
        {MAPF_Doom, 0x0011, true},  // easy, not in single player: still in co-op and deathmatch
        {MAPF_Doom, 0x0071, false}, // in no mode at all
        {MAPF_UDMF, 0x0011, true},  // UDMF options use the Doom layout
        {MAPF_UDMF, 0x0071, false}, {MAPF_Hexen, 0x0007, false}, // no class, no mode
        {MAPF_Hexen, 0x0727, true},                              // a class and a mode
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        Level_format = c.format;
        BuildSquareRoom(0, 0, 512);
        // Both stand on the same spot, so distance never decides and only the options can keep
        // them apart. The start has 0x0007 in the Hexen rows too, yet the last row is stuck: its
        // own lack of class and mode bits does not matter.
        int m = Thing(200, 200, 3004, c.monster_options), p = Thing(200, 200, 1, 0x0007);
        EXPECT_EQ(ThingStuckInThing(m, M_ThingTypeInfo(3004), p, M_ThingTypeInfo(1)), c.stuck)
            << c.format << " " << c.monster_options;
    }
}

TEST_F(ThingChecks, ThingsInTheVoidAreRemoved)
{
    BuildGoodRoom();
    int lost = Thing(900, 900, 2035);
    Thing(950, 950, 2025); // may stand in the void
    Thing(514, 100, 2035); // 2 outside the wall: a probe 4 away is in the room
    EXPECT_EQ(Found(&Things_FindInVoid), std::vector<int>{lost});
    RepairAndUndo("Remove", "1 things in the void|1|200|Show,Remove", "No things in the void", 2);
}

TEST_F(ThingChecks, UnspawnableThingsAndTheFlagRepair)
{
    BuildGoodRoom();
    int none = Thing(100, 300, 2035, 0);
    Thing(150, 300, 2, 0);    // a start is never reported, but the repair gives it skills
    Thing(200, 300, 1400, 0); // a sound thing is never reported
    Thing(250, 300, 32000, 0);
    EXPECT_EQ(Found(&Things_FindUnspawnable), std::vector<int>{none});
    // The thing of type 32000 adds a line "1 unknown things", which also begins with the "1 u"
    // used to find the line. The press still lands on the right one, because the unknown line has
    // no Fix button and the script moves on to the next match.
    RepairAndUndo("Fix", "1 unspawnable things|1|200|Show,Fix", "No unspawnable things -- skill flags are OK",
                  3);
    // The helper has just undone the repair, so it is run again to look at the flags it leaves.
    Things_FixUnspawnable();
    EXPECT_EQ(Things[none]->options, 7);
    // Twelve things exist: `NumThings - 3` is number 9, the player 2 start, and `NumThings - 1` is
    // number 11, the unknown type, whose flags stay 0.
    EXPECT_EQ(Things[NumThings - 3]->options, 7);
    EXPECT_EQ(Things[NumThings - 1]->options, 0);
}

TEST_F(ThingChecks, SpawnRulesByFormatAndFeature)
{
    struct Case
    {
        map_format_e format;
        int coop_dm;
        // The Hexen repair adds only the group that is absent. 0x0007 has neither classes nor
        // modes and gains 0x00E0 and 0x0700, giving 0x07E7; 0x0027 already has a class, so only
        // 0x0700 is added, giving 0x0727. With the co-op and deathmatch feature on, 0x0077 shuts
        // out every mode and goes back to 0x0007.
        int options, fixed; // fixed: -1 when the thing is spawnable
    } cases[] = {
        {MAPF_Doom, 0, 0x0000, 0x0007},  {MAPF_Doom, 0, 0x0077, -1},
        {MAPF_Doom, 1, 0x0077, 0x0007},  {MAPF_UDMF, 0, 0x0007, -1}, // never judged by the Hexen bits
        {MAPF_UDMF, 0, 0x0000, 0x0007},  {MAPF_Hexen, 0, 0x0007, 0x07E7},
        {MAPF_Hexen, 0, 0x0027, 0x0727}, {MAPF_Hexen, 0, 0x07E7, -1},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        Level_format = c.format;
        feature_set.coop_dm_flags = c.coop_dm;
        BuildSquareRoom(0, 0, 512);
        Thing(100, 100, 2035, c.options);
        EXPECT_EQ(Found(&Things_FindUnspawnable).size(), c.fixed < 0 ? 0u : 1u)
            << c.format << " " << c.options;
        Things_FixUnspawnable();
        EXPECT_EQ(Things[0]->options, c.fixed < 0 ? c.options : c.fixed) << c.format << " " << c.options;
        EXPECT_EQ(undo_history.size(), c.fixed < 0 ? 0u : 1u); // nothing to do: no undo step
    }
    // `TearDown` does not reset features, so this must be done here.
    feature_set.coop_dm_flags = 0;
}

TEST_F(ThingChecks, PlayerAndDeathmatchStartLines)
{
    struct Case
    {
        std::vector<int> types;
        std::string player, deathmatch;
        int player_sev, dm_sev;
    } cases[] = {
        {{2, 3, 4}, "Player 1 start is missing!", "Map is missing deathmatch starts", 2, 1},
        {{1, 3, 4, 11, 11, 11},
         "Player 2 start is missing",
         "Found 3 deathmatch starts -- need at least 4",
         1,
         1},
        {{1, 2, 4}, "Player 3 start is missing", "Map is missing deathmatch starts", 1, 1},
        {{1, 2, 3}, "Player 4 start is missing", "Map is missing deathmatch starts", 1, 1},
        {{1, 2, 3, 4, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11},
         "Found all 4 player starts",
         "Found 11 deathmatch starts -- maximum is 10",
         0,
         2},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        BuildSquareRoom(0, 0, 1024);
        // The longest row has 15 things, the last at x = 40 + 60 * 14 = 880, still inside the 1024
        // room; at 60 apart none are stuck.
        for (size_t i = 0; i < c.types.size(); i++)
            Thing(40 + 60 * (int)i, 500, c.types[i]);
        ScriptedChecks dialogs;
        Checks_Things(0);
        const std::vector<check_entry_t> &lines = dialogs.shown()[0].pages[0].lines;
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[4].text, c.player);
        EXPECT_EQ(lines[4].severity, c.player_sev);
        EXPECT_EQ(lines[5].text, c.deathmatch);
        EXPECT_EQ(lines[5].severity, c.dm_sev);
    }

    feature_set.no_need_players = 1;
    std::vector<std::string> texts = CheckTexts(&Checks_Things);
    // Reset before the `ASSERT_EQ` below, which leaves the test when it fails and would otherwise
    // let the feature leak into later tests.
    feature_set.no_need_players = 0;
    // One line takes the place of both start lines, so six become five, even though the level
    // still holds the last row's 11 deathmatch starts.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4], "Player starts not needed, no check done");
}

} // namespace
