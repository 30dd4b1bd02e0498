// The find and replace panel and its engine: the number-list syntax with its limits, the validation of
// Match and New, browser picks, the filters per entry and format (the thing option bits of Hexen and
// UDMF, a bad Tag match), and the engine on small levels and on Freedoom's MAP01 (Replace All of
// AQMETL* against a scan of the lumps, undo, the selection converted at a kind switch).
#include "document/e_basis.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "support/editor_session.h"
#include "support/level_builder.h"
#include "support/reset_state.h"
#include "support/seam_recorder.h"
#include "ui/ui_pic.h"
#include "ui/ui_replace.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

TEST(FindNumbers, ListSyntax)
{
    struct
    {
        const char *text;
        bool ok;
        int ranges;
        bool everything;
    } cases[] = {
        {"5", true, 1, false},
        {"1-10", true, 1, false},
        {"1 .. 10, 20", true, 2, false},
        {"0x10|32", true, 2, false},
        {"3,*", true, 1, true},
        {"*", true, 1, true},
        {"*junk", true, 1, true},
        {"", true, 0, false},
        {"12 ", true, 1, false},
        {"1/2/3", true, 3, false},
        {"-5--2", true, 1, false},
        {"10-1", false, 0, false},
        {"5.", false, 0, false},
        {"abc", false, 0, false},
        {"1;2", false, 0, false},
        {"3, *", false, 0, false},
        {"1,", false, 0, false},
        {"99999999999", false, 0, false},
        {"1-99999999999", false, 0, false},
    };
    for (auto &c : cases)
    {
        number_group_c g;
        EXPECT_EQ(g.Parse(c.text), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(g.num_ranges, c.ranges) << c.text;
        EXPECT_EQ(g.everything, c.everything) << c.text;
    }

    number_group_c g;
    ASSERT_TRUE(g.Parse("0x10|32"));
    EXPECT_TRUE(g.Contains(16));
    EXPECT_TRUE(g.Contains(32));
    EXPECT_FALSE(g.Contains(17));
    ASSERT_TRUE(g.Parse("-5--2"));
    EXPECT_TRUE(g.Contains(-3));
    ASSERT_TRUE(g.Parse("*"));
    EXPECT_TRUE(g.Contains(INT_MIN));
    EXPECT_TRUE(g.Contains(INT_MAX));
}

TEST(FindNumbers, FortyRangesAreKeptAndAStarStillCountsAfterThem)
{
    std::string list;
    for (int i = 1; i <= 41; i++)
        list += std::to_string(i) + ",";
    number_group_c g;
    ASSERT_TRUE(g.Parse((list + "42").c_str()));
    EXPECT_EQ(g.num_ranges, 40);
    EXPECT_TRUE(g.Contains(40));
    EXPECT_FALSE(g.Contains(41));                // the forty-first range is not used
    EXPECT_FALSE(g.Parse((list + "x").c_str())); // but it is read and must be well formed

    ASSERT_TRUE(g.Parse((list + "*").c_str()));
    EXPECT_TRUE(g.everything);
    EXPECT_TRUE(g.Contains(12345)); // "(everything)" means everything
}

TEST(FindNumbers, NewIsOneWholeNumber)
{
    int v = 0;
    EXPECT_TRUE(Replace_ParseNumber("12", &v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(Replace_ParseNumber("0x1F", &v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(Replace_ParseNumber("010", &v));
    EXPECT_EQ(v, 8);
    for (const char *bad : {"12 ", "", "1,2", "99999999999", "-99999999999", "x"})
        EXPECT_FALSE(Replace_ParseNumber(bad, &v)) << bad;
}

namespace
{
class FindPanelTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Test_ResetAll();
        Rec_Install();
        Level_format = MAPF_Doom;
        if (!edit.Selected) Edit_InitState();
        panel.reset(new UI_FindAndReplace(0, 0, 308, 600));
    }
    void TearDown() override { panel.reset(); }

    void Choose(int entry)
    {
        panel->what->value(entry);
        panel->what->do_callback();
    }
    void Type(Fl_Input *input, const char *text)
    {
        input->value(text);
        input->do_callback();
    }
    void ShowFilters()
    {
        panel->filter_toggle->value(1);
        panel->filter_toggle->do_callback();
    }

    std::unique_ptr<UI_FindAndReplace> panel;
    TestLevelGuard level;
};
} // namespace

TEST_F(FindPanelTest, InputsAreValidatedAsTyped)
{
    Choose(0);
    Type(panel->find_match, "*");
    EXPECT_STREQ(panel->find_desc->value(), "(everything)");
    EXPECT_TRUE(panel->find_but->active());
    Type(panel->find_match, "1-3");
    EXPECT_STREQ(panel->find_desc->value(), "(multi-match)");
    for (const char *bad : {"3-1", "3."})
    {
        Type(panel->find_match, bad);
        EXPECT_STREQ(panel->find_desc->value(), "(parse error)") << bad;
        EXPECT_FALSE(panel->find_but->active()) << bad;
        EXPECT_FALSE(panel->select_all_but->active()) << bad;
        EXPECT_EQ(panel->find_match->textcolor(), FL_RED) << bad;
    }

    Type(panel->find_match, "12 ");
    EXPECT_TRUE(panel->find_but->active()); // one value as a Match
    Type(panel->rep_value, "12 ");
    EXPECT_STREQ(panel->rep_desc->value(), "(parse error)"); // but not as a New
    EXPECT_FALSE(panel->do_all_but->active());
    Type(panel->rep_value, "12");
    EXPECT_TRUE(panel->do_all_but->active());
    EXPECT_FALSE(panel->apply_but->active()); // no find going

    // a bad Tag match disables Find instead of filtering by the part that parsed
    Choose(3);
    Type(panel->find_match, "1");
    ShowFilters();
    Type(panel->tag_input, "5,abc");
    EXPECT_FALSE(panel->find_but->active());
    EXPECT_EQ(panel->tag_input->textcolor(), FL_RED);
    panel->FindNext();
    EXPECT_STREQ(Rec_StatusText(), "Bad tag match");
    Type(panel->tag_input, "5");
    EXPECT_TRUE(panel->find_but->active());
}

TEST_F(FindPanelTest, PicksGoToTheirInput)
{
    Choose(0);
    Type(panel->find_match, "12");
    panel->BrowsedItem('O', 12, "", 0);
    EXPECT_STREQ(panel->find_match->value(), "12"); // a duplicate is ignored
    panel->BrowsedItem('O', 15, "", FL_SHIFT);
    EXPECT_STREQ(panel->find_match->value(), "12,15");
    panel->BrowsedItem('O', 15, "", 0);
    EXPECT_STREQ(panel->find_match->value(), "12,15");
    panel->BrowsedItem('O', 16, "", 0);
    EXPECT_STREQ(panel->find_match->value(), "16");
    Type(panel->find_match, "16,");
    panel->BrowsedItem('O', 17, "", FL_SHIFT);
    EXPECT_STREQ(panel->find_match->value(), "16,17"); // no second comma
    panel->BrowsedItem('L', 1, "", 0);
    EXPECT_STREQ(panel->find_match->value(), "16,17"); // the wrong kind is ignored

    panel->rep_pic->Selected(true);
    panel->BrowsedItem('O', 3004, "", FL_SHIFT);
    EXPECT_STREQ(panel->rep_value->value(), "3004"); // New is always replaced
    panel->UnselectPics();

    Choose(2);
    EXPECT_STREQ(panel->find_match->value(), ""); // another kind clears
    panel->BrowsedItem('T', 0, "STARTAN3", 0);
    EXPECT_STREQ(panel->find_match->value(), "STARTAN3"); // textures serve flats too
    panel->BrowsedItem('F', 0, "FLOOR0_1", FL_SHIFT);
    EXPECT_STREQ(panel->find_match->value(), "STARTAN3,FLOOR0_1");

    Choose(1);
    Type(panel->find_match, "SW1*");
    Choose(3);
    EXPECT_STREQ(panel->find_match->value(), "SW1*"); // the same kind keeps the texts
    EXPECT_STREQ(panel->find_desc->value(), "(parse error)");
}

TEST_F(FindPanelTest, FiltersFollowTheEntryAndTheFormat)
{
    Choose(0);
    ShowFilters();
    EXPECT_FALSE(panel->tag_input->active()); // Doom things have no id
    EXPECT_FALSE(panel->o_sp->visible());
    EXPECT_TRUE(panel->o_dm->visible());
    panel->o_dm->SetValue(1);
    panel->ComputeFlags();
    EXPECT_EQ(panel->options_mask, 0x10);
    EXPECT_EQ(panel->options_value, 0x10);

    feature_set.coop_dm_flags = 1;
    Choose(1);
    Choose(0);
    EXPECT_TRUE(panel->o_sp->visible());
    panel->o_sp->SetValue(1);  // in single player: 0x10 clear
    panel->o_dm->SetValue(-1); // not in deathmatch: 0x20 set
    panel->ComputeFlags();
    EXPECT_EQ(panel->options_mask, 0x30);
    EXPECT_EQ(panel->options_value, 0x20);

    // Hexen things say where they appear with 0x100, 0x200 and 0x400; UDMF things keep the Doom bits,
    // cleared where they appear, as the UDMF reader stores them
    struct format_case_t
    {
        map_format_e format;
        int mask, value;
    } formats[] = {{MAPF_Hexen, 0x501, 0x401}, {MAPF_UDMF, 0x31, 0x11}};
    for (const format_case_t &c : formats)
    {
        Level_format = c.format;
        Choose(1);
        Choose(0);
        ShowFilters();
        EXPECT_TRUE(panel->tag_input->active());
        panel->o_easy->SetValue(1);
        panel->o_sp->SetValue(-1);
        panel->o_dm->SetValue(1);
        panel->ComputeFlags();
        EXPECT_EQ(panel->options_mask, c.mask) << c.format;
        EXPECT_EQ(panel->options_value, c.value) << c.format;
    }

    Choose(1);
    EXPECT_TRUE(panel->tag_input->active());
    EXPECT_TRUE(panel->tex_rail->visible());
    EXPECT_FALSE(panel->tex_skies->visible());
    EXPECT_FALSE(panel->o_easy->visible());
    Choose(2);
    EXPECT_TRUE(panel->tex_skies->visible());
    EXPECT_FALSE(panel->tex_one_sided->visible());
}

// Things in a row: types 10, 20, 10, 30, 10 with ids 0..4 and options by number.
static void ThingsRow()
{
    const int types[] = {10, 20, 10, 30, 10};
    for (int i = 0; i < 5; i++)
    {
        int t = TestLevel_AddThing(i * 64, 0, types[i]);
        Things[t]->tid = i;
    }
}

TEST_F(FindPanelTest, FindStepsWithoutWrappingAndReplaceMovesOn)
{
    ThingsRow();
    Choose(0);
    Type(panel->find_match, "10");
    Type(panel->rep_value, "11");

    EXPECT_TRUE(panel->FindNext());
    EXPECT_EQ(panel->cur_obj.num, 0);
    EXPECT_STREQ(panel->find_but->label(), "Next");
    EXPECT_STREQ(Rec_StatusText(), "found #0");
    EXPECT_TRUE(panel->apply_but->active());
    EXPECT_TRUE(panel->FindNext());
    EXPECT_EQ(panel->cur_obj.num, 2);
    EXPECT_TRUE(edit.Selected->get(2));
    EXPECT_FALSE(edit.Selected->get(0));
    EXPECT_TRUE(panel->FindNext());
    EXPECT_EQ(panel->cur_obj.num, 4);
    EXPECT_FALSE(panel->FindNext());
    EXPECT_STREQ(Rec_StatusText(), "No more found");
    EXPECT_STREQ(panel->find_but->label(), "Find");
    EXPECT_TRUE(panel->FindNext()); // starts again at 0
    EXPECT_EQ(panel->cur_obj.num, 0);

    panel->DoReplace(); // writes 0, then finds 2
    EXPECT_EQ(Things[0]->type, 11);
    EXPECT_EQ(panel->cur_obj.num, 2);
    panel->FindNext();
    panel->DoReplace(); // the last match: written, then nothing more
    EXPECT_EQ(Things[4]->type, 11);
    EXPECT_STREQ(Rec_StatusText(), "No more found");
    EXPECT_EQ(Things[2]->type, 10);
    panel->DoReplace();
    EXPECT_STREQ(Rec_StatusText(), "No object to replace!");

    Type(panel->find_match, "");
    panel->FindNext();
    EXPECT_STREQ(Rec_StatusText(), "No find active!");
}

// Replace writes only the found object: once it is deleted (or another object took its number), the
// thing now at that number was changed whatever its type, and a number past the end stopped the editor.
TEST_F(FindPanelTest, ReplaceAfterTheFoundObjectIsGoneChangesNothing)
{
    ThingsRow();
    Choose(0);
    Type(panel->find_match, "10");
    Type(panel->rep_value, "11");

    for (int found : {2, 4})
    {
        SCOPED_TRACE(found);
        panel->cur_obj.num = -1;
        while (panel->FindNext() && panel->cur_obj.num != found)
        {
        }
        ASSERT_EQ(panel->cur_obj.num, found);
        BA_Begin();
        BA_Delete(OBJ_THINGS, found); // thing 3 (type 30) now has number 2; 4 was the last
        BA_End();
        size_t steps = undo_history.size();
        panel->DoReplace();
        EXPECT_STREQ(Rec_StatusText(), "No object to replace!");
        EXPECT_EQ(undo_history.size(), steps);
        EXPECT_STREQ(panel->find_but->label(), "Find");
        EXPECT_FALSE(panel->apply_but->active());
        BA_Undo();
    }
    const int types[] = {10, 20, 10, 30, 10};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Things[i]->type, types[i]) << i;
}

TEST_F(FindPanelTest, RestrictToSelectionKeepsTheFirstSelection)
{
    ThingsRow();
    Choose(0);
    Type(panel->find_match, "10,30");
    ShowFilters();
    panel->restrict_to_sel->value(1);

    edit.mode = OBJ_THINGS;
    edit.Selected->clear_all();
    panel->DoAll(false);
    EXPECT_STREQ(Rec_StatusText(), "EMPTY SELECTION!");
    EXPECT_TRUE(edit.Selected->empty());

    edit.Selected->set(2);
    edit.Selected->set(3);
    edit.Selected->set(4);
    EXPECT_TRUE(panel->FindNext());
    EXPECT_EQ(panel->cur_obj.num, 2);
    EXPECT_TRUE(panel->FindNext()); // the selection is now only 2, but the first one counts
    EXPECT_EQ(panel->cur_obj.num, 3);

    panel->restrict_to_sel->value(0);
    Type(panel->tag_input, "0-2");
    panel->DoAll(false);
    EXPECT_STREQ(Rec_StatusText(), "found 4 objects"); // Doom things: ids are not matched
    Level_format = MAPF_Hexen;
    Choose(1);
    Choose(0);
    Type(panel->find_match, "10,30");
    ShowFilters();
    Type(panel->tag_input, "0-2");
    panel->DoAll(false);
    EXPECT_STREQ(Rec_StatusText(), "found 2 objects");
    EXPECT_TRUE(edit.error_mode);
}

TEST_F(FindPanelTest, ThingOptionsOfHexenFormat)
{
    Level_format = MAPF_Hexen;
    ThingsRow();
    Things[0]->options = 0x107; // single player only
    Things[2]->options = 0x407; // deathmatch only
    Things[4]->options = 0x010; // dormant, in no mode
    Choose(0);
    Type(panel->find_match, "10");
    ShowFilters();
    panel->o_dm->SetValue(1);
    panel->DoAll(false);
    EXPECT_STREQ(Rec_StatusText(), "found 1 objects");
    EXPECT_TRUE(edit.Selected->get(2));
}

TEST_F(FindPanelTest, SectorTypesKeepTheBitsOutsideTheMask)
{
    feature_set.gen_sectors = 1; // mask 31
    int s0 = TestLevel_AddSector();
    int s1 = TestLevel_AddSector();
    Sectors[s0]->type = 0x3A2;
    Sectors[s1]->type = 0x002;
    Choose(4);
    Type(panel->find_match, "2");
    Type(panel->rep_value, "5");
    panel->DoAll(true);
    EXPECT_EQ(Sectors[s0]->type, 0x3A5);
    EXPECT_EQ(Sectors[s1]->type, 0x005);
    EXPECT_STREQ(Rec_StatusText(), "replacement in 2 sectors");
    EXPECT_EQ(panel->cur_obj.num, -1);
    BA_Undo();
    EXPECT_EQ(Sectors[s0]->type, 0x3A2);
}

// Two rooms side by side: sector 0 with lines 0-3 (line 1 two-sided with sector 1), sector 1 with
// lines 1 and 4-6.
static void TwoRooms()
{
    int s0 = TestLevel_AddSector(), s1 = TestLevel_AddSector();
    int v[6] = {TestLevel_AddVertex(0, 0),    TestLevel_AddVertex(64, 0),  TestLevel_AddVertex(128, 0),
                TestLevel_AddVertex(128, 64), TestLevel_AddVertex(64, 64), TestLevel_AddVertex(0, 64)};
    TestLevel_AddLineDef(v[0], v[1], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[1], v[4], TestLevel_AddSideDef(s1), TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[4], v[5], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[5], v[0], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[1], v[2], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[2], v[3], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[3], v[4], TestLevel_AddSideDef(s1));
    for (SideDef *SD : SideDefs)
    {
        SD->lower_tex = SD->upper_tex = BA_InternString("STARTAN3");
        SD->mid_tex = BA_InternString("STARTAN3");
    }
    LineDefs[1]->Right()->mid_tex = BA_InternString("-");
    LineDefs[1]->Left()->mid_tex = BA_InternString("-");
}

TEST_F(FindPanelTest, AKindSwitchConvertsTheSelection)
{
    TwoRooms();
    edit.mode = OBJ_SECTORS;
    delete edit.Selected;
    edit.Selected = new sel_set_c(OBJ_SECTORS, true);
    edit.Selected->set(1); // sector 1 only

    Choose(1);
    Type(panel->find_match, "STARTAN3");
    ShowFilters();
    panel->restrict_to_sel->value(1);
    panel->DoAll(false);
    // the lines of sector 1, not the linedefs numbered like the sectors
    EXPECT_EQ(edit.mode, OBJ_LINEDEFS);
    EXPECT_EQ(edit.Selected->what_type(), OBJ_LINEDEFS);
    EXPECT_STREQ(Rec_StatusText(), "found 4 objects");
    for (int l : {1, 4, 5, 6})
        EXPECT_TRUE(edit.Selected->get(l)) << l;
    EXPECT_FALSE(edit.Selected->get(0));
}

TEST_F(FindPanelTest, LineTextureSlots)
{
    TwoRooms();
    int dash = BA_InternString("-");
    Choose(1);
    Type(panel->find_match, "*");
    Type(panel->rep_value, "new1");
    panel->DoAll(true);
    // every slot of the two-sided line but its empty middles, and the one-sided middles
    EXPECT_EQ(LineDefs[1]->Right()->mid_tex, dash);
    EXPECT_STREQ(LineDefs[1]->Right()->LowerTex(), "NEW1");
    EXPECT_STREQ(LineDefs[1]->Left()->UpperTex(), "NEW1");
    EXPECT_STREQ(LineDefs[0]->Right()->MidTex(), "NEW1");
    EXPECT_STREQ(LineDefs[0]->Right()->LowerTex(), "STARTAN3"); // not looked at on a one-sided line
    BA_Undo();

    // with the filters: a one-sided middle counts as a lower
    ShowFilters();
    panel->tex_lowers->value(0);
    panel->tex_rail->value(0);
    Type(panel->find_match, "STARTAN3");
    panel->DoAll(true);
    EXPECT_STREQ(LineDefs[0]->Right()->MidTex(), "STARTAN3");
    EXPECT_STREQ(LineDefs[1]->Right()->UpperTex(), "NEW1");
    EXPECT_STREQ(LineDefs[1]->Right()->LowerTex(), "STARTAN3");
    EXPECT_STREQ(Rec_StatusText(), "replacement in linedef #1");
}

// ---- Freedoom's MAP01 ------------------------------------------------------------------------------

namespace
{
struct raw_side_t
{
    std::string lower, upper, mid;
};

std::string Name8(const uint8_t *p)
{
    std::string s;
    for (int i = 0; i < 8 && p[i]; i++)
        s += (char)toupper(p[i]);
    return s;
}

std::vector<uint8_t> ReadLump(Wad_file *wad, int level, const char *name)
{
    Lump_c *lump = wad->GetLump(wad->LevelLookupLump((int16_t)level, name));
    std::vector<uint8_t> data(lump ? lump->Length() : 0);
    if (lump && lump->Seek()) lump->Read(data.data(), (int)data.size());
    return data;
}
} // namespace

TEST(FindFreedoom, ReplaceAllOfAWildcardOnMap01MatchesAScanOfTheLumps)
{
    EditorSession session((std::string(VARNEL_SOURCE_DIR) + "/data").c_str());
    if (!session.ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
    ASSERT_GT(NumLineDefs, 842);

    // the expected result per linedef side, from the raw lumps: a one-sided line's middle, a two-sided
    // line's lower, upper and middle
    std::unique_ptr<Wad_file> wad(Wad_file::Open(FreedoomPath("freedoom2.wad").c_str(), 'r'));
    int level = wad->LevelFind("MAP01");
    std::vector<uint8_t> lines = ReadLump(wad.get(), level, "LINEDEFS");
    std::vector<uint8_t> sides = ReadLump(wad.get(), level, "SIDEDEFS");
    auto hit = [](const std::string &n) { return n.compare(0, 6, "AQMETL") == 0; };
    int num_lines = (int)(lines.size() / 14);
    ASSERT_EQ(num_lines, NumLineDefs);
    std::vector<raw_side_t> expect(num_lines * 2);
    int slots = 0, objects = 0;
    for (int l = 0; l < num_lines; l++)
    {
        int right = (int16_t)(lines[l * 14 + 10] | lines[l * 14 + 11] << 8);
        int left = (int16_t)(lines[l * 14 + 12] | lines[l * 14 + 13] << 8);
        bool two = right >= 0 && left >= 0;
        int before = slots;
        for (int k = 0; k < 2; k++)
        {
            int sd = k ? left : right;
            if (sd < 0) continue;
            const uint8_t *raw = &sides[sd * 30];
            raw_side_t &s = expect[l * 2 + k];
            s = {Name8(raw + 12), Name8(raw + 4), Name8(raw + 20)}; // lower, upper, middle
            for (std::string *slot : two ? std::vector<std::string *>{&s.lower, &s.upper, &s.mid}
                                         : std::vector<std::string *>{&s.mid})
                if (hit(*slot))
                {
                    *slot = "STARTAN3";
                    slots++;
                }
        }
        if (slots > before) objects++;
    }
    EXPECT_EQ(slots, 174);
    EXPECT_EQ(objects, 134);

    std::string before = LevelText();
    const char *lower_842 = LineDefs[842]->Right()->LowerTex();
    std::string kept_842 = lower_842;
    ASSERT_TRUE(hit(kept_842)); // a candidate that must not be looked at
    EXPECT_LT(LineDefs[842]->left, 0);

    edit.mode = OBJ_LINEDEFS;
    UI_FindAndReplace panel(0, 0, 308, 600);
    panel.what->value(1);
    panel.what->do_callback();
    panel.find_match->value("AQMETL*");
    panel.find_match->do_callback();
    panel.rep_value->value("startan3");
    panel.rep_value->do_callback();
    panel.DoAll(true);

    EXPECT_TRUE(session.ui.StatusShown("found 134 objects"));
    EXPECT_EQ(edit.Selected->count(), 134);
    EXPECT_STREQ(LineDefs[842]->Right()->LowerTex(), kept_842.c_str());
    int differ = 0;
    for (int l = 0; l < NumLineDefs; l++)
        for (int k = 0; k < 2; k++)
        {
            const SideDef *SD = k ? LineDefs[l]->Left() : LineDefs[l]->Right();
            if (!SD) continue;
            const raw_side_t &e = expect[l * 2 + k];
            if (e.lower != SD->LowerTex() || e.upper != SD->UpperTex() || e.mid != SD->MidTex()) differ++;
        }
    EXPECT_EQ(differ, 0);

    BA_Undo();
    EXPECT_EQ(LevelText(), before);
}
