// The tag checks and ApplyTag: the range of tags in use, the finders on small fixtures, the special
// tags 666 and 667 by map and game, the dialog's Apply button and the command's keywords.
#include "document/e_basis.h"
#include "document/main.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_tags.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "document/m_features.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "game/m_game.h"
#include "support/def_files.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

namespace
{

class TagChecks : public CheckTest
{
  protected:
    void SetUp() override { saved_name = Level_name; }
    void TearDown() override
    {
        CheckTest::TearDown();
        edit.highlight.clear();
        Level_name = saved_name;
    }
    CheckDefs defs; // tag_666 0 unless a test sets it
    std::string saved_name;
};

std::vector<int> Found(void (*finder)(sel_set_c &), obj_kind_e kind)
{
    return CheckTest_Found(finder, kind);
}

std::pair<int, int> Range()
{
    int lo, hi;
    Tags_UsedRange(&lo, &hi);
    return {lo, hi};
}

void Select(obj_kind_e mode, std::vector<int> objs)
{
    edit.mode = mode;
    edit.Selected->change_type(mode);
    for (int n : objs)
        edit.Selected->set(n);
}

TEST_F(TagChecks, UsedRangeAndTheSpecialSectorTags)
{
    BuildSquareRoom(0, 0, 64);
    BuildSquareRoom(100, 0, 64);
    EXPECT_EQ(Range(), std::make_pair(0, 0));
    EXPECT_EQ(CheckTexts(&Checks_Tags)[4], "No tags are in use");

    Sectors[0]->tag = 666;
    LineDefs[0]->tag = 12;
    LineDefs[1]->tag = 3;
    EXPECT_EQ(Range(), std::make_pair(3, 666));
    feature_set.tag_666 = 1; // sector tags 666 and 667 no longer count, linedef tags always do
    EXPECT_EQ(Range(), std::make_pair(3, 12));
    LineDefs[2]->tag = 667;
    EXPECT_EQ(Range(), std::make_pair(3, 667));
    EXPECT_EQ(CheckTexts(&Checks_Tags)[4], "Lowest tag: 3   Highest tag: 667");
    feature_set.tag_666 = 0;
}

TEST_F(TagChecks, LinesAndSectorsWithoutPartners)
{
    BuildSquareRoom(0, 0, 64);
    BuildSquareRoom(100, 0, 64);
    LineDefs[0]->type = 2;
    LineDefs[0]->tag = 5; // no sector has 5: lonely
    LineDefs[1]->tag = 6; // type 0: never lonely, but pairs sector 1
    Sectors[1]->tag = 6;
    Sectors[0]->tag = 9;    // no linedef has 9: lonely
    LineDefs[2]->type = 7;  // S1 stairs, tag 0: a needed tag is missing
    LineDefs[3]->type = 1;  // DR door: needs none
    LineDefs[4]->type = 48; // "--" scroller: needs none
    EXPECT_EQ(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS), std::vector<int>{0});
    EXPECT_EQ(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS), std::vector<int>{0});
    EXPECT_EQ(Found(&Tags_FindMissingTag, OBJ_LINEDEFS), std::vector<int>{2});

    ScriptedChecks dialogs{{"1 tagged sectors", "Show"}};
    EXPECT_EQ(Checks_Tags(0), CHECK_SHOW);
    EXPECT_EQ(dialogs.shown()[0].pages[0].Rows(),
              (std::vector<std::string>{"1 linedefs missing a needed tag|2|320|Show",
                                        "1 tagged linedefs w/o a matching sector|2|350|Show",
                                        "1 tagged sectors w/o a matching linedef|1|350|Show",
                                        "No sectors with tag 666 or 667 used on the wrong map|0|480|",
                                        "Lowest tag: 5   Highest tag: 9|0|480|"}));
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_TRUE(edit.Selected->get(0));
    EXPECT_EQ(edit.Selected->count(), 1);
}

TEST_F(TagChecks, SpecialTagsByMapAndGame)
{
    struct Case
    {
        int tag_666;
        const char *map;
        int tag;
        bool keen;
        bool bad;
    } cases[] = {
        {0, "MAP01", 666, false, false},                                 // ordinary tags
        {1, "MAP01", 666, false, true},  {1, "e1m8", 666, false, false}, // case does not matter
        {1, "MAP07", 666, false, false}, {1, "E2M8", 666, false, true},
        {1, "E2M8", 666, true, false},  // a Commander Keen makes it fine anywhere
        {2, "E2M8", 666, false, false}, // the ExM8 rule
        {2, "MAP08", 666, false, true},  {1, "MAP07", 667, false, false},
        {1, "MAP08", 667, false, true},  {1, "MAP08", 668, false, false},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        feature_set.tag_666 = c.tag_666;
        Level_name = c.map;
        int s = BuildSquareRoom(0, 0, 256);
        Sectors[s]->tag = c.tag;
        if (c.keen) TestLevel_AddThing(100, 100, 72);
        EXPECT_EQ(Found(&Tags_FindBadSpecialTags, OBJ_SECTORS).size(), c.bad ? 1u : 0u)
            << c.tag_666 << " " << c.map << " " << c.tag << " " << c.keen;
        // with the rule on, 666 and 667 need no linedef
        EXPECT_EQ(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS).size(),
                  c.tag_666 && (c.tag == 666 || c.tag == 667) ? 0u : 1u);
    }
    feature_set.tag_666 = 0;
}

TEST_F(TagChecks, ApplyGivesAFreshTagAndClosesTheDialog)
{
    BuildSquareRoom(0, 0, 64);
    LineDefs[0]->tag = 665;
    Sectors[0]->tag = 665;
    Select(OBJ_LINEDEFS, {1, 2});
    level_snapshot_t before = TestLevel_Snapshot();
    {
        ScriptedChecks dialogs{{"Apply a fresh", "Apply"}};
        EXPECT_EQ(Checks_Tags(0), CHECK_OK);
        ASSERT_EQ(dialogs.shown()[0].pages.size(), 1u); // no rebuild
        EXPECT_EQ(dialogs.shown()[0].pages[0].Rows().back(),
                  "Apply a fresh tag to the selection|0|250|Apply");
        EXPECT_EQ(dialogs.shown()[0].pages[0].lines.back().y, 45 + 4 * 30 + 10 + 30 + 10);
    }
    EXPECT_EQ(LineDefs[1]->tag, 670); // 666 is skipped by the dialog
    EXPECT_EQ(LineDefs[2]->tag, 670);
    EXPECT_STREQ(undo_history.front()->message, "new tag for 2 linedefs");
    ASSERT_TRUE(BA_Undo());
    EXPECT_EQ(TestLevel_Snapshot(), before);

    Select(OBJ_THINGS, {});
    EXPECT_EQ(CheckTexts(&Checks_Tags).size(), 5u); // no Apply line outside linedef and sector modes

    // in the check-all sequence Apply answers the dialog's worst severity: no final notice
    LineDefs[0]->type = 2; // a tagged special without its sector: major
    Sectors[0]->tag = 0;
    Select(OBJ_SECTORS, {0});
    // (the things and textures dialogs come first: no starts, no textures loaded)
    ScriptedChecks dialogs{{"", ""}, {"", ""}, {"Apply a fresh", "Apply"}};
    Rec_Install();
    EXPECT_EQ(Checks_RunAll(false), CHECK_MINOR);
    EXPECT_EQ(dialogs.shown().back().title, "Check : Tags");
    EXPECT_EQ(Sectors[0]->tag, 670);
    EXPECT_STREQ(Rec_Notices(), "");
}

TEST_F(TagChecks, ApplyTagCommand)
{
    struct Case
    {
        int highest_line_tag;
        const char *keyword;
        int want; // the tag given; 0 when a beep answers
        const char *beep;
    } cases[] = {
        {0, "last", 0, "No last tag"},
        {0, "fresh", 1, nullptr},
        {0, "", 1, nullptr},
        {665, "FRESH", 666, nullptr}, // the command does not skip 666
        {32767, "fresh", 0, "Out of tag numbers"},
        {32767, "last", 32767, nullptr},
        {4, "newest", 0, "ApplyTag: unknown keyword: newest"},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        BuildSquareRoom(0, 0, 64);
        LineDefs[0]->tag = c.highest_line_tag;
        Select(OBJ_SECTORS, {0});
        ExecuteCommandByName("ApplyTag", c.keyword);
        EXPECT_EQ(Sectors[0]->tag, c.want) << c.keyword << " " << c.highest_line_tag;
        if (c.beep)
        {
            EXPECT_NE(std::string(Rec_StatusText()).find(c.beep), std::string::npos) << Rec_StatusText();
        }
    }

    // the highlighted object is tagged and not left selected
    TestLevel_Clear();
    BuildSquareRoom(0, 0, 64);
    Select(OBJ_LINEDEFS, {});
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 3);
    ExecuteCommandByName("ApplyTag", "fresh");
    EXPECT_EQ(LineDefs[3]->tag, 1);
    EXPECT_TRUE(edit.Selected->empty());

    edit.highlight.clear();
    ExecuteCommandByName("ApplyTag");
    EXPECT_STREQ(Rec_StatusText(), "ApplyTag: nothing selected");
    Select(OBJ_THINGS, {});
    ExecuteCommandByName("ApplyTag");
    EXPECT_STREQ(Rec_StatusText(), "ApplyTag: wrong mode");
}

} // namespace

namespace
{

// The tag checks with the shipped definition files of a game and port.
class ShippedTagChecks : public CheckTest
{
  protected:
    void SetUp() override { install_dir = VARNEL_BINARY_DIR; }
    void TearDown() override
    {
        CheckTest::TearDown();
        M_ResetDefinitions();
    }
    TempInstall inst_; // an empty home, so only the shipped files are seen
};

// One room's linedef 0 with a type and a tag; whether the tag check calls a tag missing.
bool NeedsTag(int type)
{
    LineDefs[0]->type = type;
    LineDefs[0]->tag = 0;
    return !Found(&Tags_FindMissingTag, OBJ_LINEDEFS).empty();
}

} // namespace

TEST_F(ShippedTagChecks, TypesThatActWithoutATagNeedNone)
{
    LoadGameAndPort("doom2", "boom");
    BuildSquareRoom(0, 0, 64);
    struct Case
    {
        int type;
        bool needs;
    } cases[] = {
        {1, false},          {31, false},         {117, false}, // manual doors act on the sector behind
        {11, false},         {51, false},         {52, false},  {124, false},
        {197, false},        {198, false},                                    // exits
        {48, false},         {85, false},         {255, false}, {260, false}, // effects
        {2, true},           {7, true},           {244, true},  {242, true},  // tagged
        {0x3c00 | 7, false},                                                  // generalised DR door
        {0x3c00 | 1, true},                                                   // generalised WR door
        {0x6000 | 6, false}, {0x6000 | 0, true},                              // generalised floor, D1 and W1
        {0x3800 | 3, true},  {0x3800 | 7, false}, // generalised locked door, SR and DR
        {9999, false},                            // unknown: reported as unknown, not here
    };
    for (const Case &c : cases)
        EXPECT_EQ(NeedsTag(c.type), c.needs) << c.type;

    // without the port's generalised types a number in their range is just unknown
    LoadGameAndPort("doom2", "vanilla");
    EXPECT_FALSE(NeedsTag(0x6000));
    EXPECT_FALSE(NeedsTag(85));
    EXPECT_TRUE(NeedsTag(2));
}

TEST_F(ShippedTagChecks, LineToLineTypesMatchLinedefs)
{
    LoadGameAndPort("doom2", "boom");
    BuildSquareRoom(0, 0, 64);
    BuildSquareRoom(100, 0, 64);
    LineDefs[0]->type = 244; // teleport to the line of the same tag
    LineDefs[0]->tag = 7;
    LineDefs[1]->tag = 7;    // its destination
    LineDefs[2]->type = 260; // translucent lines of tag 8: line 3, a scroller
    LineDefs[2]->tag = 8;
    LineDefs[3]->type = 85;
    LineDefs[3]->tag = 8;
    LineDefs[4]->type = 52; // an exit reads no tag
    LineDefs[4]->tag = 3;
    LineDefs[5]->type = 2; // a door of sector tag 9: there is none
    LineDefs[5]->tag = 9;
    EXPECT_EQ(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS), std::vector<int>{5});
    LineDefs[1]->tag = 0; // the teleport has lost its destination
    EXPECT_EQ(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS), (std::vector<int>{0, 5}));
    // a sector of tag 7 is not paired by a tag that names linedefs
    Sectors[1]->tag = 7;
    EXPECT_EQ(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS), std::vector<int>{1});
    Sectors[1]->tag = 9;
    EXPECT_TRUE(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS).empty());
}

TEST_F(ShippedTagChecks, HexenArgumentsThatAreNotSectorTags)
{
    LoadGameAndPort("hexen", "vanilla", MAPF_Hexen);
    BuildSquareRoom(0, 0, 64);
    BuildSquareRoom(100, 0, 64);
    Sectors[0]->tag = 12;
    LineDefs[0]->type = 80; // ACS_Execute script 5
    LineDefs[0]->tag = 5;
    LineDefs[1]->type = 1; // Polyobj_StartLine polyobject 3
    LineDefs[1]->tag = 3;
    LineDefs[2]->type = 100; // Scroll_Texture_Left speed 64
    LineDefs[2]->tag = 64;
    LineDefs[3]->type = 20; // Floor_LowerByValue tag 12: pairs sector 0
    LineDefs[3]->tag = 12;
    LineDefs[4]->type = 10; // Door_Close tag 12, light_tag 13: no sector has 13
    LineDefs[4]->tag = 12;
    LineDefs[4]->args[1] = 13;
    LineDefs[5]->type = 20; // Floor_LowerByValue with tag 0: missing
    LineDefs[6]->type = 80; // ACS_Execute script 0: the argument is no tag
    EXPECT_EQ(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS), std::vector<int>{4});
    EXPECT_EQ(Found(&Tags_FindMissingTag, OBJ_LINEDEFS), std::vector<int>{5});
    EXPECT_TRUE(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS).empty());
    EXPECT_EQ(Range(), std::make_pair(12, 13));

    // a thing's special names a sector too
    Sectors[1]->tag = 20;
    EXPECT_EQ(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS), std::vector<int>{1});
    int T = TestLevel_AddThing(30, 30, 1);
    Things[T]->special = 20;
    Things[T]->args[0] = 20;
    EXPECT_TRUE(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS).empty());
}

TEST_F(ShippedTagChecks, StrifeEngineTagsAreNotLonely)
{
    LoadGameAndPort("strife", "vanilla");
    int tags[] = {999, 666, 667, 222, 223, 224, 225, 44, 45};
    for (int tag : tags)
        Sectors[BuildSquareRoom(0, 0, 64)]->tag = tag;
    EXPECT_EQ(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS), std::vector<int>{8});
    EXPECT_TRUE(Found(&Tags_FindBadSpecialTags, OBJ_SECTORS).empty());
    // the exits' tags name maps, the voices' their numbers: neither wants a sector
    LineDefs[0]->type = 145;
    LineDefs[0]->tag = 1203;
    LineDefs[1]->type = 202;
    LineDefs[1]->tag = 17;
    LineDefs[2]->type = 11; // tag 0: the next map
    EXPECT_TRUE(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS).empty());
    EXPECT_TRUE(Found(&Tags_FindMissingTag, OBJ_LINEDEFS).empty());
    // the map spots the engine ignores are known things
    EXPECT_STRNE(M_ThingTypeInfo(9001)->desc, "UNKNOWN TYPE");
    EXPECT_STRNE(M_ThingTypeInfo(9010)->desc, "UNKNOWN TYPE");
}

// DOOM's types in a UDMF map name no arguments: their first argument stays the sector tag.
TEST_F(ShippedTagChecks, DoomTypesInAUdmfMapKeepTheirSectorTag)
{
    LoadGameAndPort("doom2", "boom", MAPF_UDMF);
    BuildSquareRoom(0, 0, 64);
    LineDefs[0]->type = 2; // a door of sector tag 9: there is none
    LineDefs[0]->tag = 9;
    LineDefs[1]->type = 7; // stairs without their tag
    LineDefs[2]->type = 1; // a manual door
    Sectors[0]->tag = 9;
    EXPECT_TRUE(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS).empty());
    EXPECT_TRUE(Found(&Tags_FindUnmatchedSectors, OBJ_SECTORS).empty());
    Sectors[0]->tag = 8;
    EXPECT_EQ(Found(&Tags_FindUnmatchedLines, OBJ_LINEDEFS), std::vector<int>{0});
    EXPECT_EQ(Found(&Tags_FindMissingTag, OBJ_LINEDEFS), std::vector<int>{1});
}
