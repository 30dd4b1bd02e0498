// The texture checks on fixtures with exactly one problem each, against a handful of textures and flats
// put straight into the caches: found, repaired by the dialog's button, found no more, and undone.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_textures.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "game/im_img.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

Image16_c *Picture(bool see_through)
{
    // Each call allocates a new picture, so no two cache entries share one.
    Image16_c *img = new Image16_c(8, 8);
    uint16_t *p = img->pixel_data_rw();
    for (int i = 0; i < 64; i++)
        p[i] = 4;
    // One such pixel among the 64 is enough for Textures_FindTransparent to report the texture.
    if (see_through) p[10] = IMG_TRANSPARENT;
    return img;
}

class TextureChecks : public CheckTest
{
  protected:
    void SetUp() override
    {
        for (const char *name : {"STARTAN3", "SANDSQ2", "GRAY1", "SW1GRAY"})
            W_StoreTexture(name, Picture(false), false);
        // The one texture stored with true, which is what makes Textures_FindMedusa report it on a
        // two-sided line.
        W_StoreTexture("BIGDOOR", Picture(false), true);
        W_StoreTexture("MIDGRATE", Picture(true), false);
        for (const char *name : {"FLAT1", "CEIL1_1", "FLOOR4_8", "CEIL3_5", "F_SKY1"})
            flat_cache[name] = Picture(false);
        // The sky flat is also in the cache above; otherwise a sky ceiling would count as an
        // unknown flat.
        strcpy(game_misc.sky_flat, "F_SKY1");
        // Must come before the next assignment, or TearDown would put back the test's own value.
        saved_mid = default_mid_tex;
        default_mid_tex = "STARTAN3";
        default_floor_tex = "FLOOR4_8";
        default_ceil_tex = "CEIL3_5";
    }
    void TearDown() override
    {
        W_ReloadTextures();
        W_LoadFlats();
        default_mid_tex = saved_mid;
        // One test turns this on. Resetting it here also covers a test that stops early at a
        // failed assertion.
        feature_set.medusa_fixed = 0;
        CheckTest::TearDown();
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so the definitions
    // last for the whole test.
    CheckDefs defs;
    std::string saved_mid;
};

void SetTex(int side, int field, const char *name)
{
    // Treats the sidedef as an array of ints indexed by the F_ constants, so field must name one
    // of its int members. The write goes past the undo history, so building a fixture adds no undo
    // step.
    reinterpret_cast<int *>(SideDefs[side])[field] = BA_InternString(name);
}

// Two rooms joined by a two-sided line (line 8, right side in room 0, left side in room 1).
int BuildJoinedRooms(int floor0 = 0, int floor1 = 0, int ceil0 = 128, int ceil1 = 128)
{
    int a = BuildSquareRoom(0, 0, 64, floor0, ceil0);
    int b = BuildSquareRoom(200, 0, 64, floor1, ceil1);
    // The joining line stands apart from both rooms at x = 100. What the checks compare are the
    // sectors its two sides name, so it need not touch their walls.
    int v0 = TestLevel_AddVertex(100, 0), v1 = TestLevel_AddVertex(100, 64);
    int L = TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(a), TestLevel_AddSideDef(b));
    LineDefs[L]->flags = 0x0004;
    // Gives both sides textures that pass the checks, so that what a test changes afterwards is
    // the only problem found.
    SideDefs[LineDefs[L]->right]->SetDefaults(true);
    SideDefs[LineDefs[L]->left]->SetDefaults(true);
    return L;
}

std::vector<int> Found(void (*finder)(sel_set_c &))
{
    return CheckTest_Found(finder, OBJ_LINEDEFS);
}

void RepairAndUndo(const char *button, const std::string &found_row, const std::string &cleared, size_t row)
{
    CheckTest_RepairAndUndo(&Checks_Textures, button, found_row, cleared, row);
}

TEST_F(TextureChecks, CleanRoomsShowEveryAllClearLine)
{
    BuildJoinedRooms();
    ScriptedChecks dialogs;
    EXPECT_EQ(Checks_Textures(0), CHECK_OK);
    EXPECT_EQ(dialogs.shown()[0].title, "Check : Textures");
    EXPECT_EQ(dialogs.shown()[0].w, 580);
    EXPECT_EQ(
        dialogs.shown()[0].pages[0].Texts(),
        (std::vector<std::string>{"No unknown textures", "No unknown flats",
                                  "No textures causing Medusa Effect", "No missing textures on walls",
                                  "No transparent textures on solids", "No non-animating switch textures"}));
}

TEST_F(TextureChecks, UnknownNamesCountOnceAndAreReplaced)
{
    int L = BuildJoinedRooms();
    SetTex(0, SideDef::F_MID_TEX, "NOSUCH");
    SetTex(1, SideDef::F_MID_TEX, "NOSUCH");
    SetTex(LineDefs[L]->left, SideDef::F_MID_TEX, "NOSUCH"); // two-sided: becomes "-"
    SetTex(2, SideDef::F_UPPER_TEX, "");                     // the empty name is unknown too
    SetTex(3, SideDef::F_LOWER_TEX, "#1234");                // special names are not
    int start = LogKeptCount();
    {
        ScriptedChecks dialogs{{"2 unknown textures", "Log"}};
        EXPECT_EQ(Checks_Textures(0), CHECK_SHOW);
    }
    // Three uses of NOSUCH and one of the empty name make two unknown names, which is the number
    // in the dialog's row. The map sorts the empty name first, and it prints as blanks.
    EXPECT_EQ(LogSince(start), "\nUnknown Textures:\n{\n            x 1\n  NOSUCH    x 3\n}\n");

    RepairAndUndo("Fix", "2 unknown textures|2|200|Show,Log,Fix", "No unknown textures", 0);
    Textures_FixUnknown();
    // On one-sided walls the default middle texture replaces the unknown name, on the upper part
    // as well; the two-sided middle below is emptied instead, which leaves the opening clear.
    EXPECT_STREQ(SideDefs[0]->MidTex(), "STARTAN3");
    EXPECT_STREQ(SideDefs[2]->UpperTex(), "STARTAN3");
    EXPECT_STREQ(SideDefs[LineDefs[L]->left]->MidTex(), "-");
}

TEST_F(TextureChecks, UnknownFlatsTakeTheDefaults)
{
    BuildJoinedRooms();
    Sectors[1]->floor_tex = BA_InternString("NOFLAT");
    Sectors[1]->ceil_tex = BA_InternString("NOCEIL");
    sel_set_c secs(OBJ_SECTORS);
    std::map<std::string, int> names;
    Flats_FindUnknown(secs, names);
    // One sector yields two entries, since its floor and ceiling are counted by name.
    EXPECT_EQ(names, (std::map<std::string, int>{{"NOCEIL", 1}, {"NOFLAT", 1}}));
    RepairAndUndo("Fix", "2 unknown flats|2|200|Show,Log,Fix", "No unknown flats", 1);
    Flats_FixUnknown();
    EXPECT_STREQ(Sectors[1]->FloorTex(), "FLOOR4_8");
    EXPECT_STREQ(Sectors[1]->CeilTex(), "CEIL3_5");
}

TEST_F(TextureChecks, MultiPatchMiddleOnTwoSidedLineIsMedusa)
{
    int L = BuildJoinedRooms();
    SetTex(LineDefs[L]->right, SideDef::F_MID_TEX, "BIGDOOR");
    SetTex(0, SideDef::F_MID_TEX, "BIGDOOR"); // one-sided: fine
    EXPECT_EQ(Found(
                  [](sel_set_c &s)
                  {
                      // The finder also wants a map for the names, which this test ignores. The
                      // lambda captures nothing, so it converts to the plain function pointer that
                      // Found takes.
                      std::map<std::string, int> n;
                      Textures_FindMedusa(s, n);
                  }),
              std::vector<int>{L});
    RepairAndUndo("Fix", "1 Medusa textures|2|200|Show,Log,Fix", "No textures causing Medusa Effect", 2);

    feature_set.medusa_fixed = 1;
    std::vector<std::string> texts = CheckTexts(&Checks_Textures);
    // With the feature on the Medusa row is left out altogether, so later rows move up by one: the
    // missing textures stand at 2 instead of 3.
    EXPECT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], "No missing textures on walls");
}

TEST_F(TextureChecks, MissingPartsDependOnTheHeights)
{
    struct Case
    {
        // Index 0 is the sector on the line's right side, 1 the one on its left. The right lower
        // part is seen when floor1 is above floor0, as 32 is above 0, and the right upper part
        // when ceil1 is below ceil0, as 96 is below 128.
        int floor0, floor1, ceil0, ceil1;
        bool sky;
        int side_field; // which right-side part is "-"
        bool missing;
    } cases[] = {
        {0, 0, 128, 128, false, SideDef::F_LOWER_TEX, false},
        {0, 32, 128, 128, false, SideDef::F_LOWER_TEX, true},
        {32, 0, 128, 128, false, SideDef::F_LOWER_TEX, false}, // the left lower is seen, not the right
        {0, 0, 128, 96, false, SideDef::F_UPPER_TEX, true},
        {0, 0, 128, 96, true, SideDef::F_UPPER_TEX, false},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        int L = BuildJoinedRooms(c.floor0, c.floor1, c.ceil0, c.ceil1);
        // Both ceilings become sky, and between two sky ceilings an empty upper part is not
        // reported even though the heights differ.
        if (c.sky) Sectors[0]->ceil_tex = Sectors[1]->ceil_tex = BA_InternString("F_SKY1");
        SetTex(LineDefs[L]->right, c.side_field, "-");
        EXPECT_EQ(Found(&Textures_FindMissing).size(), c.missing ? 1u : 0u)
            << c.floor0 << "/" << c.floor1 << " " << c.ceil0 << "/" << c.ceil1;
    }

    TestLevel_Clear();
    int L = BuildJoinedRooms(0, 32);
    SetTex(LineDefs[L]->right, SideDef::F_LOWER_TEX, "-");
    SetTex(0, SideDef::F_MID_TEX, "-");
    EXPECT_EQ(Found(&Textures_FindMissing), (std::vector<int>{0, L}));
    RepairAndUndo("Fix", "2 missing textures on walls|1|275|Show,Fix", "No missing textures on walls", 3);
}

TEST_F(TextureChecks, SeeThroughTextureOnSolidWallIsReplaced)
{
    BuildJoinedRooms();
    SetTex(0, SideDef::F_MID_TEX, "MIDGRATE");
    EXPECT_EQ(Found(
                  [](sel_set_c &s)
                  {
                      std::map<std::string, int> n;
                      Textures_FindTransparent(s, n);
                  }),
              std::vector<int>{0});
    RepairAndUndo("Fix", "1 transparent textures on solids|1|275|Show,Fix,Log",
                  "No transparent textures on solids", 4);

    default_mid_tex = "MIDGRATE"; // itself see-through: the first fallback the resources have
    // The undo has left MIDGRATE on the wall. Writing the default would only put the same
    // see-through texture back, so the repair has to pick another.
    Textures_FixTransparent();
    EXPECT_STREQ(SideDefs[0]->MidTex(), "SANDSQ2");
}

TEST_F(TextureChecks, SwitchOnTwoPartsOfASpecialLine)
{
    BuildJoinedRooms();
    SetTex(0, SideDef::F_UPPER_TEX, "SW1GRAY");
    SetTex(0, SideDef::F_MID_TEX, "SW1GRAY");
    // A switch on two parts counts only when the line has a special, so the same textures are
    // reported once the type is set to 11.
    EXPECT_TRUE(Found(&Textures_FindDualSwitches).empty()); // type 0
    LineDefs[0]->type = 11;
    EXPECT_EQ(Found(&Textures_FindDualSwitches), std::vector<int>{0});
    RepairAndUndo("Fix", "1 non-animating switch textures|1|275|Show,Fix", "No non-animating switch textures",
                  5);
    Textures_FixDualSwitches();
    // A one-sided wall shows just its middle, so the switch there is the one kept.
    EXPECT_STREQ(SideDefs[0]->UpperTex(), "-");
    EXPECT_STREQ(SideDefs[0]->LowerTex(), "-");
    EXPECT_STREQ(SideDefs[0]->MidTex(), "SW1GRAY");
}

TEST_F(TextureChecks, SwitchRepairOnTwoSidedLinesKeepsOneSwitch)
{
    struct Case
    {
        // A back floor above 0 exposes the front's lower part and a back ceiling below 128 its
        // upper part, which decides the switch that can stay.
        int floor1, ceil1;         // the back sector; the front is 0..128
        const char *lo, *up, *mid; // the front textures
        const char *want_lo, *want_up, *want_mid;
    } cases[] = {
        // upper not seen (back ceiling as high): the upper goes; lower and middle remain, the middle goes
        {32, 128, "SW1GRAY", "SW1GRAY", "SW1GRAY", "SW1GRAY", "-", "-"},
        // every part seen, lower and upper switches, no middle: the upper becomes a plain wall
        {32, 96, "SW1GRAY", "SW1GRAY", "-", "SW1GRAY", "STARTAN3", "-"},
        // lower not seen: it goes, the upper switch stays
        {0, 96, "SW1GRAY", "SW1GRAY", "-", "-", "SW1GRAY", "-"},
    };
    for (const Case &c : cases)
    {
        TestLevel_Clear();
        int L = BuildJoinedRooms(0, c.floor1, 128, c.ceil1);
        LineDefs[L]->type = 11;
        // The right side faces the front sector; the left side keeps its defaults.
        int S = LineDefs[L]->right;
        SetTex(S, SideDef::F_LOWER_TEX, c.lo);
        SetTex(S, SideDef::F_UPPER_TEX, c.up);
        SetTex(S, SideDef::F_MID_TEX, c.mid);
        Textures_FixDualSwitches();
        // In each case one SW1GRAY is left over the three parts: the lower one in the first two
        // cases, the upper one in the last.
        EXPECT_STREQ(SideDefs[S]->LowerTex(), c.want_lo) << c.floor1 << " " << c.ceil1;
        EXPECT_STREQ(SideDefs[S]->UpperTex(), c.want_up) << c.floor1 << " " << c.ceil1;
        EXPECT_STREQ(SideDefs[S]->MidTex(), c.want_mid) << c.floor1 << " " << c.ceil1;
    }
}

} // namespace
