// The property panels in the real main window under X: values typed into their inputs and the widgets'
// own callbacks, the level read back, undo giving the level as it was, the format limits and the
// refused inputs, and screenshots of each panel kept beside the build.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/m_udmf.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "support/wad_builder.h"
#include "support/window_script.h"
#include "support/window_suite.h"
#include "ui/ui_default.h"
#include "ui/ui_linedef.h"
#include "ui/ui_pic.h"
#include "ui/ui_sector.h"
#include "ui/ui_services.h"
#include "ui/ui_sidedef.h"
#include "ui/ui_thing.h"
#include "ui/ui_vertex.h"
#include "ui/ui_window.h"
#include "view/view_services.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

class PanelTest : public MainWindowSuite<OBJ_LINEDEFS>
{
  protected:
    OptionState options;
    TestLevelGuard level;

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        Level_format = MAPF_Doom;
        feature_set = feature_set_c{};
        snprintf(game_misc.sky_flat, sizeof(game_misc.sky_flat), "F_SKY1");
        if (!edit.Selected) edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
        edit.highlight.clear();
        edit.render3d = false;
        edit.sector_render_mode = 0;
        Fl::e_state = 0;
    }

    void TearDown() override
    {
        if (edit.Selected) edit.Selected->clear_all();
        Fl::e_state = 0;
        Level_format = MAPF_Doom;
        feature_set = feature_set_c{};
        if (WindowReady())
        {
            main_win->HideSpecialPanel();
            for (int mode : {OBJ_THINGS, OBJ_LINEDEFS, OBJ_SECTORS, OBJ_VERTICES})
                main_win->SetPanelObj(mode, -1, 0);
            main_win->UnselectPics();
        }
        Rec_Install();
    }

    // Switches to the mode and its panel, with the objects selected and the first one shown.
    void Show(obj_kind_e mode, std::initializer_list<int> objs)
    {
        edit.mode = mode;
        edit.Selected->change_type(mode);
        for (int n : objs)
            edit.Selected->set(n);
        main_win->NewEditMode(mode);
        main_win->UpdateGameInfo();
        main_win->UpdateTotals();
        main_win->SetPanelObj(mode, objs.size() ? *objs.begin() : -1, (int)objs.size());
        TestWindow_Settle();
    }

    // Types text into an input and runs its callback as Enter would.
    static void Type(Fl_Input *in, const char *text)
    {
        in->value(text);
        in->do_callback();
    }

    // Two rooms side by side, 0 (floor 0, ceiling 128) and 1 (floor 16, ceiling 128), with the line
    // between them two-sided (line 3); lines 0-2 one-sided around room 0, 4-6 around room 1.
    void BuildRooms()
    {
        int A = TestLevel_AddSector(0, 128, 160);
        int B = TestLevel_AddSector(16, 128, 200);
        int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(0, 128);
        int v2 = TestLevel_AddVertex(128, 128), v3 = TestLevel_AddVertex(128, 0);
        int v4 = TestLevel_AddVertex(256, 128), v5 = TestLevel_AddVertex(256, 0);
        TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(A));
        TestLevel_AddLineDef(v1, v2, TestLevel_AddSideDef(A));
        TestLevel_AddLineDef(v3, v0, TestLevel_AddSideDef(A));
        int right = TestLevel_AddSideDef(A);
        TestLevel_AddLineDef(v2, v3, right, TestLevel_AddSideDef(B)); // sidedefs 3 (right) and 4
        TestLevel_AddLineDef(v2, v4, TestLevel_AddSideDef(B));
        TestLevel_AddLineDef(v4, v5, TestLevel_AddSideDef(B));
        TestLevel_AddLineDef(v5, v3, TestLevel_AddSideDef(B));
        TestLevel_AddThing(64, 64, 1);
        ASSERT_EQ(LineDefs[3]->right, 3);
        ASSERT_EQ(LineDefs[3]->left, 4);
        TestLevel_AddThing(192, 64, 2001);
        TestLevel_AddThing(200, 32, 2001);
    }

    static int Tex(const char *name) { return BA_InternString(name); }

    // The panel drawn off screen into build/test-artifacts/NAME.png.
    static void Screenshot(Fl_Widget *panel, const char *name)
    {
        std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
        mkdir(dir.c_str(), 0755);
        Fl_Image_Surface surface(panel->w(), panel->h());
        surface.set_current();
        surface.draw(panel);
        Fl_RGB_Image *img = surface.image();
        Fl_Display_Device::display_device()->set_current();
        // the image comes top row first; the writer takes the bottom row first, as GL reads them
        const uint8_t *data = (const uint8_t *)img->array;
        const size_t row = (size_t)img->w() * 3;
        std::vector<uint8_t> rgb;
        for (int y = img->h() - 1; y >= 0; y--)
            rgb.insert(rgb.end(), data + y * row, data + (y + 1) * row);
        EXPECT_TRUE(WritePNG(dir + "/" + name + ".png", img->w(), img->h(), rgb));
        delete img;
    }
};

} // namespace

TEST_F(PanelTest, LinedefTypeReadsCLiteralsAndEditsOnlyTheSelection)
{
    BuildRooms();
    Show(OBJ_LINEDEFS, {0, 2});
    UI_LineBox *box = main_win->line_box;
    level_snapshot_t before = TestLevel_Snapshot();

    for (auto [text, value] : {std::pair<const char *, int>{"0x1A", 26}, {"012", 10}})
    {
        Type(box->type, text);
        EXPECT_EQ(LineDefs[0]->type, value) << text;
        EXPECT_EQ(LineDefs[2]->type, value) << text;
        EXPECT_EQ(LineDefs[1]->type, 0);
        EXPECT_STREQ(box->type->value(), std::to_string(value).c_str());
    }
    BA_Undo();
    BA_Undo();
    EXPECT_EQ(TestLevel_Snapshot(), before);

    // nothing selected: no change and no undo step, the field still refreshes
    edit.Selected->clear_all();
    size_t steps = undo_history.size();
    Type(box->type, "99");
    EXPECT_EQ(undo_history.size(), steps);
    EXPECT_EQ(TestLevel_Snapshot(), before);
    EXPECT_STREQ(box->type->value(), "0");

    // a type beyond what the format stores is refused whole
    edit.Selected->set(0);
    LogWatch log;
    Type(box->type, "4294967296");
    EXPECT_EQ(LineDefs[0]->type, 0);
    EXPECT_TRUE(log.Has("BEEP"));
}

TEST_F(PanelTest, LinedefFlagWidgetsChangeOnlyTheirBits)
{
    BuildRooms();
    Level_format = MAPF_Hexen;
    LineDefs[0]->flags = 0x1C00 | 0x0001; // activation 14: shown as "??"
    LineDefs[2]->flags = 0x0200 | 0x0020;
    Show(OBJ_LINEDEFS, {0, 2});
    UI_LineBox *box = main_win->line_box;
    EXPECT_STREQ(box->actkind->text(), "??");
    EXPECT_TRUE(box->args[0]->visible());
    EXPECT_FALSE(box->tag->visible());

    box->f_automap->value(2); // Mapped
    box->f_automap->do_callback();
    EXPECT_EQ(LineDefs[0]->flags, 0x1C00 | 0x0100 | 0x0001);
    EXPECT_EQ(LineDefs[2]->flags, 0x0200 | 0x0100);

    box->actkind->value(3); // SR
    box->actkind->do_callback();
    EXPECT_EQ(LineDefs[0]->flags, (3 << 9) | 0x0100 | 0x0001);
    box->actkind->value(12); // "??" clears bits 9-12
    box->actkind->do_callback();
    EXPECT_EQ(LineDefs[0]->flags, 0x0100 | 0x0001);
    EXPECT_EQ(LineDefs[2]->flags, 0x0100);

    // arguments: 0..255, and empty when 0 on a line without a special
    Type(box->args[1], "300");
    EXPECT_EQ(LineDefs[0]->args[0], 255);
    box->SetObj(1, 0);
    EXPECT_STREQ(box->args[2]->value(), "");
}

// UDMF lines keep the Doom format's flag bits, which is what their writer stores ("passuse" 0x200,
// "midtex3d" 0x400): the panel shows those boxes, not Hexen's activation kinds, which came out of the
// save as pass-use and 3D middle texture (SR) or not at all (P1).
TEST_F(PanelTest, UdmfLinesShowTheFlagsTheirWriterStores)
{
    BuildRooms();
    Level_format = MAPF_UDMF;
    feature_set.pass_through = 1;
    feature_set.midtex_3d = 1;
    LineDefs[0]->flags = 0x0400 | 0x0001;
    Show(OBJ_LINEDEFS, {0, 2});
    UI_LineBox *box = main_win->line_box;
    EXPECT_FALSE(box->actkind->visible());
    EXPECT_TRUE(box->f_passthru->visible());
    EXPECT_TRUE(box->f_3dmidtex->visible());
    EXPECT_TRUE(box->args[0]->visible());
    EXPECT_TRUE(box->f_3dmidtex->value());
    EXPECT_FALSE(box->f_passthru->value());

    box->f_passthru->value(1);
    box->f_passthru->do_callback();
    EXPECT_EQ(LineDefs[0]->flags, 0x0600 | 0x0001);
    EXPECT_EQ(LineDefs[2]->flags & 0x1E00, 0x0200);
    box->f_3dmidtex->value(0);
    box->f_3dmidtex->do_callback();
    EXPECT_EQ(LineDefs[0]->flags, 0x0200 | 0x0001);

    std::string text;
    UDMF_WriteText(
        [](void *ctx, const void *data, int len)
        {
            ((std::string *)ctx)->append((const char *)data, len);
            return true;
        },
        &text);
    size_t line0 = text.find("linedef // 0"), line1 = text.find("linedef // 1");
    ASSERT_NE(line1, std::string::npos);
    std::string block = text.substr(line0, line1 - line0);
    EXPECT_NE(block.find("passuse = true;"), std::string::npos) << block;
    EXPECT_EQ(block.find("midtex3d"), std::string::npos) << block;

    // back on a Hexen map the activation kinds return
    Level_format = MAPF_Hexen;
    box->UpdateGameInfo();
    EXPECT_TRUE(box->actkind->visible());
    EXPECT_FALSE(box->f_passthru->visible());
}

TEST_F(PanelTest, SidedefBoxOneSidedLowerSlotAndSectorlessMaps)
{
    BuildRooms();
    SideDefs[0]->mid_tex = Tex("STARTAN3");
    SideDefs[0]->lower_tex = Tex("-");
    Show(OBJ_LINEDEFS, {0});
    UI_SideBox *front = main_win->line_box->front;
    EXPECT_STREQ(front->l_tex->value(), "STARTAN3");
    EXPECT_FALSE(front->u_pic->visible());
    Type(front->l_tex, "brick1");
    EXPECT_STREQ(SideDefs[0]->MidTex(), "BRICK1");
    EXPECT_STREQ(SideDefs[0]->LowerTex(), "-");

    // the sector input is limited to the sectors there are
    Type(front->sec, "99");
    EXPECT_EQ(SideDefs[0]->sector, 1);
    Type(front->sec, "-4");
    EXPECT_EQ(SideDefs[0]->sector, 0);
}

TEST_F(PanelTest, SidedefNameEndedWithEnterKeepsTheMissingMark)
{
    BuildRooms();
    SideDefs[0]->mid_tex = Tex("STARTAN3");
    Show(OBJ_LINEDEFS, {0});
    UI_SideBox *front = main_win->line_box->front;
    UI_DynInput *in = front->l_tex;

    // key presses into the emptied name input: "-", then Enter
    auto key = [in](int sym, const char *text, int state = 0)
    {
        static char buf[8];
        snprintf(buf, sizeof(buf), "%s", text);
        Fl::e_keysym = sym;
        Fl::e_text = buf;
        Fl::e_length = (int)strlen(buf);
        Fl::e_state = state;
        Fl::handle(FL_KEYBOARD, in->window()); // to the focused input, as the toolkit dispatches keys
        Fl::e_state = 0;
    };
    Fl::focus(in);
    in->value("");
    key('-', "-");
    EXPECT_EQ(front->l_pic->special, 0) << "while typing, the picture previews the empty name";
    key(FL_Enter, "\r");
    EXPECT_STREQ(SideDefs[0]->MidTex(), "-");
    // the one-sided wall now lacks its texture: the Enter that stored it must not preview it away
    EXPECT_EQ(front->l_pic->special, 2);
}

TEST_F(PanelTest, SidedefAddOnAMapWithoutSectorsAndSectorInputRefused)
{
    int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(0, 64);
    int v2 = TestLevel_AddVertex(64, 64);
    TestLevel_AddLineDef(v0, v1, -1);
    int sd = TestLevel_AddSideDef(0); // a sidedef facing a sector that is not there
    TestLevel_AddLineDef(v1, v2, sd);
    Show(OBJ_LINEDEFS, {1});
    UI_SideBox *front = main_win->line_box->front;
    level_snapshot_t before = TestLevel_Snapshot();
    LogWatch log;
    Type(front->sec, "0");
    EXPECT_TRUE(log.Has("BEEP"));
    EXPECT_EQ(TestLevel_Snapshot(), before);

    edit.Selected->clear_all();
    edit.Selected->set(0);
    main_win->SetPanelObj(OBJ_LINEDEFS, 0, 1);
    sidedef_add_del_buttons = true;
    front->RefreshAddDel();
    ASSERT_TRUE(front->add_button->visible());
    front->add_button->do_callback();
    ASSERT_EQ(NumSectors, 1);
    EXPECT_EQ(Sectors[0]->ceil_h, default_ceil_h);
    ASSERT_TRUE(is_sidedef(LineDefs[0]->right));
    EXPECT_EQ(SideDefs[LineDefs[0]->right]->sector, 0);
    BA_Undo();
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST_F(PanelTest, TexturePicksFollowButtonShiftAndHeights)
{
    BuildRooms();
    Show(OBJ_LINEDEFS, {0, 3});
    UI_LineBox *box = main_win->line_box;
    const int old_upper = SideDefs[3]->upper_tex;

    // middle button: only two-sided lines, both middles, lower unpegged when both were "-"
    SideDefs[3]->mid_tex = SideDefs[4]->mid_tex = Tex("-");
    int mid0 = SideDefs[0]->mid_tex;
    box->BrowsedItem('T', 0, "MIDGRATE", FL_BUTTON2);
    EXPECT_EQ(SideDefs[0]->mid_tex, mid0);
    EXPECT_STREQ(SideDefs[3]->MidTex(), "MIDGRATE");
    EXPECT_STREQ(SideDefs[4]->MidTex(), "MIDGRATE");
    EXPECT_TRUE(LineDefs[3]->flags & 0x10);

    // right button, equal ceilings: the right side's upper; with Shift the left side's
    edit.Selected->clear_all();
    edit.Selected->set(3);
    box->BrowsedItem('T', 0, "UP1", FL_BUTTON3);
    EXPECT_STREQ(SideDefs[3]->UpperTex(), "UP1");
    box->BrowsedItem('T', 0, "UP2", FL_BUTTON3 | FL_SHIFT);
    EXPECT_STREQ(SideDefs[4]->UpperTex(), "UP2");
    EXPECT_STREQ(SideDefs[3]->UpperTex(), "UP1");
    EXPECT_NE(SideDefs[3]->upper_tex, old_upper);

    // plain: the side with the lower floor (the right, room 0) gets its lower texture
    box->BrowsedItem('T', 0, "LOW1", FL_BUTTON1);
    EXPECT_STREQ(SideDefs[3]->LowerTex(), "LOW1");

    // parts 0x04 on a one-sided line: a pick sets the upper texture, a paste changes nothing
    edit.Selected->clear_all();
    edit.Selected->set(0);
    level_snapshot_t before = TestLevel_Snapshot();
    box->PasteTexture(0x04, Tex("PASTED"));
    EXPECT_EQ(TestLevel_Snapshot(), before);
    box->ApplyTexture("PICKED", 0, 0x04);
    EXPECT_STREQ(SideDefs[0]->UpperTex(), "PICKED");
}

TEST_F(PanelTest, ClipboardKeysOnTheLinedefPictures)
{
    BuildRooms();
    Show(OBJ_LINEDEFS, {3, 5});
    UI_LineBox *box = main_win->line_box;
    UI_SideBox *front = box->front;
    EXPECT_FALSE(box->ClipboardOp('c')); // no picture selected or under the pointer

    front->u_pic->Selected(true);
    SideDefs[3]->upper_tex = Tex("COPYME");
    box->RefreshSides();
    EXPECT_TRUE(box->ClipboardOp('c'));
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "COPYME");
    EXPECT_STREQ(Rec_StatusText(), "");

    // an emptied name copies as no texture, not as a fault
    front->u_tex->value("");
    EXPECT_TRUE(box->ClipboardOp('c'));
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "-");

    CopyBoard_SetTex("PASTEME");
    box->ClipboardOp('v');
    EXPECT_STREQ(SideDefs[3]->UpperTex(), "PASTEME");
    box->ClipboardOp('x');
    EXPECT_EQ(SideDefs[3]->UpperTex(), default_mid_tex);
    box->ClipboardOp('d');
    EXPECT_STREQ(SideDefs[3]->UpperTex(), "-");

    // the editor's clipboard and delete commands offer their key to the panel first
    if (!FindEditorCommand("Delete")) Commands_Register(); // the editing tables, once per program
    front->u_pic->Selected(true);
    SideDefs[3]->upper_tex = Tex("BYCMD");
    box->RefreshSides();
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "BYCMD");
    int lines = NumLineDefs;
    ExecuteCommandByName("Delete");
    EXPECT_STREQ(SideDefs[3]->UpperTex(), "-");
    EXPECT_EQ(NumLineDefs, lines);

    // two different names: nothing copied
    front->l_pic->Selected(true);
    SideDefs[3]->lower_tex = Tex("OTHER");
    box->RefreshSides();
    CopyBoard_SetTex("KEEP");
    LogWatch log;
    box->ClipboardOp('c');
    EXPECT_TRUE(log.Has("multiple textures"));
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "KEEP");
}

TEST_F(PanelTest, LinedefPanelFollowsChangesOfItsSidedefsAndSectors)
{
    BuildRooms();
    Show(OBJ_LINEDEFS, {3});
    UI_SideBox *front = main_win->line_box->front;
    // a change made elsewhere (as an alignment or a 3D paste makes) to the shown line's sidedef
    BA_Begin();
    BA_ChangeSD(3, SideDef::F_X_OFFSET, 40);
    BA_End();
    EXPECT_STREQ(front->x_ofs->value(), "40");
    // and to the floor of the sector behind it: the lower wall is now needed and missing
    SideDefs[3]->lower_tex = Tex("-");
    BA_Begin();
    BA_ChangeSEC(0, Sector::F_FLOOR_H, 0);
    BA_ChangeSEC(1, Sector::F_FLOOR_H, 32);
    BA_End();
    EXPECT_EQ(front->on_flags & 0x01, 0x01);
    EXPECT_EQ(front->l_pic->special, 2);
}

TEST_F(PanelTest, SectorTypeBitsLightTagsAndHeights)
{
    BuildRooms();
    feature_set.gen_sectors = 1;
    Sectors[0]->type = 0x85;
    Show(OBJ_SECTORS, {0});
    UI_SectorBox *box = main_win->sec_box;
    EXPECT_STREQ(box->type->value(), "5");
    EXPECT_TRUE(box->bm_secret->value());
    Type(box->type, "9");
    EXPECT_EQ(Sectors[0]->type, 0x89);
    Type(box->type, "40");
    EXPECT_EQ(Sectors[0]->type, 40);

    feature_set.gen_sectors = 2;
    box->UpdateGameInfo();
    box->bm_damage->value(2);
    box->bm_damage->do_callback();
    EXPECT_EQ(Sectors[0]->type & 0x300, 0x200);

    // out of range: saturated before the limits, not wrapped
    for (auto [text, value] : {std::pair<const char *, int>{"4294967296", 255}, {"300", 255}, {"-5", 0}})
    {
        Type(box->light, text);
        EXPECT_EQ(Sectors[0]->light, value) << text;
    }
    Type(box->floor_h, "99999999999");
    EXPECT_EQ(Sectors[0]->floor_h, 32767);
    Type(box->floor_h, "32727");
    box->hd_buttons[3]->do_callback(); // 128
    EXPECT_EQ(Sectors[0]->ceil_h, 32767);

    Sectors[1]->tag = 665;
    box->FreshTag();
    EXPECT_EQ(Sectors[0]->tag, 670);
}

// The number inputs accept "0x" text; what is typed there is the number stored, not the 0 before the
// x (a sector's special was wiped that way), and a leading zero stays decimal.
TEST_F(PanelTest, NumberInputsStoreTheHexadecimalTextTheyAccept)
{
    BuildRooms();
    feature_set.gen_sectors = 1;
    Sectors[0]->type = 9;
    Sectors[1]->type = 9;
    Show(OBJ_SECTORS, {0, 1});
    UI_SectorBox *box = main_win->sec_box;
    auto key_in = [](Fl_Input *in, const char *text)
    {
        in->take_focus();
        in->value("");
        for (const char *p = text; *p; p++)
        {
            char s[2] = {*p, 0};
            WinKey(main_win, (unsigned char)*p, 0, s);
        }
        EXPECT_STREQ(in->value(), text); // the input took every key
        WinKey(main_win, FL_Enter, 0, "\r");
    };
    key_in(box->type, "0x85");
    EXPECT_EQ(Sectors[0]->type, 0x85);
    EXPECT_EQ(Sectors[1]->type, 0x85);
    EXPECT_STREQ(box->type->value(), "5");
    EXPECT_TRUE(box->bm_secret->value());
    key_in(box->tag, "0x1F");
    EXPECT_EQ(Sectors[0]->tag, 31);
    key_in(box->tag, "012");
    EXPECT_EQ(Sectors[1]->tag, 12);
}

TEST_F(PanelTest, SectorFlatsPartBytesAndClipboard)
{
    BuildRooms();
    Show(OBJ_SECTORS, {0, 1});
    UI_SectorBox *box = main_win->sec_box;
    edit.Selected->set_ext(1, 0x04); // only the ceiling of sector 1 is selected
    box->SetFlat("NUKAGE1", 0x06);
    EXPECT_STREQ(Sectors[0]->FloorTex(), "NUKAGE1");
    EXPECT_STREQ(Sectors[1]->CeilTex(), "NUKAGE1");
    EXPECT_STRNE(Sectors[1]->FloorTex(), "NUKAGE1");

    // a pick with no picture selected: the ceiling while the 2D view draws ceilings
    edit.sector_render_mode = 2;
    box->BrowsedItem('F', 0, "CEIL5_1", 0);
    EXPECT_STREQ(Sectors[0]->CeilTex(), "CEIL5_1");
    edit.sector_render_mode = 0;

    box->f_pic->Selected(true);
    box->ClipboardOp('d');
    EXPECT_STREQ(Sectors[0]->FloorTex(), game_misc.sky_flat);
    EXPECT_STREQ(Sectors[1]->FloorTex(), game_misc.sky_flat); // part bytes play no role
    box->ClipboardOp('x');
    EXPECT_EQ(Sectors[0]->FloorTex(), default_floor_tex);
    box->c_pic->Selected(true);
    LogWatch log;
    box->ClipboardOp('c');
    EXPECT_TRUE(log.Has("multiple textures"));
}

TEST_F(PanelTest, ThingOptionsHeightAndCoordinateLimits)
{
    BuildRooms();
    Level_format = MAPF_Hexen;
    Things[1]->options = 0x7E7;
    Show(OBJ_THINGS, {1, 2});
    UI_ThingBox *box = main_win->thing_box;
    for (Fl_Check_Button *b : {box->o_easy, box->o_medium, box->o_hard, box->o_fight, box->o_cleric,
                               box->o_mage, box->o_sp, box->o_coop, box->o_dm})
        EXPECT_TRUE(b->value()) << b->label();
    EXPECT_FALSE(box->o_ambush->value());
    EXPECT_FALSE(box->o_dormant->value());

    Type(box->pos_z, "12");
    EXPECT_EQ(Things[1]->height, 49152);
    EXPECT_EQ(Things[2]->height, 49152);
    EXPECT_EQ(Things[0]->height, 0);

    // beyond what the format stores: refused, nothing changed
    level_snapshot_t before = TestLevel_Snapshot();
    Level_format = MAPF_UDMF;
    Type(box->pos_z, "600000");
    Level_format = MAPF_Hexen;
    Type(box->pos_z, "40000");
    Type(box->tid, "70000");
    Level_format = MAPF_Doom;
    box->UpdateGameInfo();
    Type(box->pos_x, "100000");
    EXPECT_EQ(TestLevel_Snapshot(), before);

    // angle buttons write 45 i degrees into every selected thing
    box->ang_buts[3]->do_callback();
    EXPECT_EQ(Things[1]->angle, 135);
    EXPECT_EQ(Things[2]->angle, 135);

    // Doom options with coop_dm_flags: unticking coop sets 0x40 only
    feature_set.coop_dm_flags = 1;
    box->UpdateGameInfo();
    Things[1]->options = 0x07;
    box->UpdateField(-1);
    box->o_coop->value(0);
    box->o_coop->do_callback();
    EXPECT_EQ(Things[1]->options, 0x47);

    // UDMF maps keep the Doom bits as their reader and writer store them (no class or dormant
    // flags): unticking coop sets 0x40, which the writer saves as "coop" left out
    feature_set.coop_dm_flags = 0;
    Level_format = MAPF_UDMF;
    box->UpdateGameInfo();
    EXPECT_FALSE(box->o_dormant->visible());
    EXPECT_FALSE(box->o_fight->visible());
    EXPECT_TRUE(box->o_sp->visible());
    Things[1]->options = 0x07;
    box->UpdateField(-1);
    EXPECT_TRUE(box->o_sp->value());
    EXPECT_TRUE(box->o_coop->value());
    box->o_coop->value(0);
    box->o_coop->do_callback();
    EXPECT_EQ(Things[1]->options, 0x47);
    Level_format = MAPF_Doom;
    box->UpdateGameInfo();
}

TEST_F(PanelTest, VertexArrowsAndTypedCoordinates)
{
    BuildRooms();
    Show(OBJ_VERTICES, {1, 2});
    UI_VertexBox *box = main_win->vert_box;
    Fl::e_state = FL_CTRL;
    box->move_up->do_callback();
    Fl::e_state = 0;
    EXPECT_EQ(Vertices[1]->y, (128 + 16) * 4096);
    EXPECT_EQ(Vertices[2]->y, (128 + 16) * 4096);
    EXPECT_EQ(Vertices[0]->y, 0);
    Fl::e_state = FL_SHIFT;
    box->move_left->do_callback();
    Fl::e_state = 0;
    EXPECT_EQ(Vertices[1]->x, -1 * 4096);

    level_snapshot_t before = TestLevel_Snapshot();
    Type(box->pos_x, "100000"); // past what the Doom format stores
    EXPECT_EQ(TestLevel_Snapshot(), before);

    // a highlight alone is never edited
    edit.Selected->clear_all();
    main_win->SetPanelObj(OBJ_VERTICES, 3, 0);
    Type(box->pos_x, "50");
    EXPECT_EQ(TestLevel_Snapshot(), before);

    Vertices[3]->x = -6144; // -1.5
    box->UpdateField();
    EXPECT_STREQ(box->pos_x->value(), "-1");
}

TEST_F(PanelTest, DefaultPropertiesChangeOnlyTheDefaults)
{
    BuildRooms();
    main_win->ShowDefaultProps();
    UI_DefaultProps *box = main_win->props_box;
    box->LoadValues();
    level_snapshot_t before = TestLevel_Snapshot();
    size_t steps = undo_history.size();

    int floor = default_floor_h;
    Fl::e_state = FL_SHIFT;
    box->fl_up->do_callback();
    Fl::e_state = FL_CTRL;
    int ceil = default_ceil_h;
    box->ce_down->do_callback();
    Fl::e_state = 0;
    EXPECT_EQ(default_floor_h, floor + 1);
    EXPECT_EQ(default_ceil_h, ceil - 64);

    Type(box->f_tex, "flat1");
    EXPECT_EQ(default_floor_tex, "FLAT1");
    EXPECT_STREQ(box->f_tex->value(), "FLAT1");
    Type(box->w_tex, "");
    EXPECT_EQ(default_mid_tex, "-");

    // limited to what a new sector of the format stores, whatever is typed
    Type(box->light, "4294967296");
    EXPECT_EQ(default_light_level, 65535);
    Type(box->floor_h, "-99999999999");
    EXPECT_EQ(default_floor_h, -32768);
    for (int i = 0; i < 3; i++)
        box->fl_down->do_callback();
    EXPECT_EQ(default_floor_h, -32768);

    box->BrowsedItem('F', 0, "CEIL3_5", FL_BUTTON3);
    EXPECT_EQ(default_ceil_tex, "CEIL3_5");
    box->c_pic->Selected(true);
    LogWatch log;
    EXPECT_TRUE(box->ClipboardOp('x'));
    EXPECT_TRUE(log.Has("cannot cut that"));
    box->ClipboardOp('d');
    EXPECT_EQ(default_ceil_tex, game_misc.sky_flat);

    EXPECT_EQ(TestLevel_Snapshot(), before);
    EXPECT_EQ(undo_history.size(), steps);
    BA_ResetDefaults();
}

TEST(PropsUserState, DefaultLinesAreTakenAndLimited)
{
    Level_format = MAPF_Doom;
    const char *light[] = {"default", "light_level", "4294967296"};
    EXPECT_TRUE(Props_ParseUser(light, 3));
    EXPECT_EQ(default_light_level, 65535);
    const char *unknown[] = {"default", "colour", "red"};
    EXPECT_TRUE(Props_ParseUser(unknown, 3));
    const char *capital[] = {"Default", "mid_tex", "GRAY1"};
    EXPECT_FALSE(Props_ParseUser(capital, 3));
    const char *tex[] = {"default", "mid_tex", "BRICK1"};
    EXPECT_TRUE(Props_ParseUser(tex, 3));
    EXPECT_EQ(default_mid_tex, "BRICK1");
    BA_ResetDefaults();
}

TEST_F(PanelTest, ScreenshotsOfEachPanel)
{
    BuildRooms();
    SideDefs[3]->lower_tex = Tex("-");
    Things[1]->options = 0x7E7;
    for (map_format_e fmt : {MAPF_Doom, MAPF_Hexen, MAPF_UDMF})
    {
        Level_format = fmt;
        const char *f = fmt == MAPF_Doom ? "doom" : fmt == MAPF_Hexen ? "hexen" : "udmf";
        struct
        {
            obj_kind_e mode;
            std::initializer_list<int> one, several;
            const char *name;
            Fl_Widget *panel;
        } shots[] = {
            {OBJ_LINEDEFS, {3}, {3, 0, 1}, "linedef", main_win->line_box},
            {OBJ_SECTORS, {1}, {1, 0}, "sector", main_win->sec_box},
            {OBJ_THINGS, {1}, {1, 2}, "thing", main_win->thing_box},
            {OBJ_VERTICES, {2}, {2, 3, 4}, "vertex", main_win->vert_box},
        };
        for (auto &shot : shots)
        {
            for (int several = 0; several < 2; several++)
            {
                edit.Selected->clear_all();
                Show(shot.mode, several ? shot.several : shot.one);
                EXPECT_TRUE(shot.panel->visible());
                Screenshot(
                    shot.panel,
                    (std::string("panel_") + shot.name + "_" + f + (several ? "_several" : "_one")).c_str());
            }
        }
    }
    main_win->ShowDefaultProps();
    main_win->props_box->LoadValues();
    Screenshot(main_win->props_box, "panel_default_props");
}
