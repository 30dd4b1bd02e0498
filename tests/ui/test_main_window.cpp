// The main window as a real window under X (Xvfb with Mesa's software OpenGL in the test run): a fixture
// map drawn at a known place and zoom and read back with glReadPixels, events sent through the
// toolkit to the window, the info bar's controls, the title, the layout, and screenshots of a Freedoom
// map in every edit mode kept beside the build.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/e_path.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "support/test_commands.h"
#include "support/test_support.h"
#include "support/window_suite.h"
#include "ui/ui_browser.h"
#include "ui/ui_default.h"
#include "ui/ui_infobar.h"
#include "ui/ui_menu.h"
#include "ui/ui_scroll.h"
#include "ui/ui_sector.h"
#include "ui/ui_services.h"
#include "ui/ui_vertex.h"
#include "ui/ui_window.h"
#include "grid/r_grid.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// last: the X11 headers define names (None, Status) that the test framework uses
#include <FL/Fl_Image_Surface.H>
#include <FL/x.H>

namespace
{

// Test commands that drive the view the way the editor's own zoom and pan commands do.
void CMD_T_MV_Zoom()
{
    EV_Zoom(atoi(CmdArg_Param[0]), edit.map_x, edit.map_y);
}
void CMD_T_MV_Pan()
{
    edit.panning_speed = 1;
    EV_ScrollMap(-1, 0, 0, 0);
}
command_entry_t view_test_commands[] = {
    {"T_MV_Zoom", "Test", &CMD_T_MV_Zoom, nullptr, nullptr, KCTX_NONE},
    {"T_MV_Pan", "Test", &CMD_T_MV_Pan, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

class MainWindowTest : public MainWindowSuite<OBJ_LINEDEFS>
{
  protected:
    OptionState options;
    TestLevelGuard level;

    static void SetUpTestSuite()
    {
        static bool registered = false;
        if (!registered)
        {
            M_RegisterCommandList(view_test_commands);
            registered = true;
        }
        MainWindowSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        Grid_Reset();
        grid.shown = false;
        grid.snap = false;
        edit.mode = OBJ_LINEDEFS;
        edit.action = ACTION_NOTHING;
        edit.error_mode = false;
        edit.sector_render_mode = 0;
        edit.thing_render_mode = 0;
        edit.show_object_numbers = false;
        edit.highlight.clear();
        edit.split_line.clear();
        edit.draw_from.clear();
        edit.dragged.clear();
        edit.is_panning = false;
        if (!edit.Selected) edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
        edit.Selected->change_type(OBJ_LINEDEFS);
        grid_snap_indicator = false;
        highlight_line_info = 0;
        main_win->canvas->RedrawIfHighlightChanged();
        // the window as built, whatever an earlier test left: size, browser, panels, layout
        if (main_win->w() != 928 || main_win->h() != 640 || main_win->x() != 0 || main_win->y() != 0)
        {
            main_win->resize(0, 0, 928, 640);
            Settle();
        }
        main_win->BrowserMode(0);
        main_win->tile->right_W = 316;
        main_win->NewEditMode(edit.mode);
        main_win->scroll->UpdateRenderMode();
        SectorCache_MarkStale();
    }

    void TearDown() override
    {
        if (edit.Selected) edit.Selected->clear_all();
        edit.highlight.clear();
        edit.action = ACTION_NOTHING;
        edit.is_panning = false;
        if (WindowReady()) main_win->canvas->RedrawIfHighlightChanged();
        SectorCache_MarkStale();
        Rec_Install();
    }

    static void Settle() { TestWindow_Settle(); }

    // freedoom2.wad opened and put in the open-WAD list with its palette and flats loaded, as the
    // editor loads them; null (the test skips) when it is not installed
    static std::unique_ptr<Wad_file> OpenFreedoom2Resources()
    {
        std::string path = FreedoomPath("freedoom2.wad");
        if (path.empty()) return nullptr;
        std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
        if (!wad) return nullptr;
        MasterDir_Add(wad.get());
        PAL_ReadPlaypalLump();
        PAL_RebuildGammaTables();
        IM_ResetBuiltinColours();
        W_LoadFlats();
        W_DropGLTextures();
        return wad;
    }

    static UI_Canvas *Canvas() { return main_win->canvas; }

    static frame_t Render() { return TestWindow_RenderCanvas(); }

    // Two rooms side by side: A (0..128) and B (128..256) by 0..128, a line without sidedefs at
    // x = 300, and the view centred on (128, 64) at zoom 1.
    int A = -1, B = -1;
    void BuildRooms()
    {
        A = TestLevel_AddSector(0, 128, 160);
        B = TestLevel_AddSector(0, 128, 255);
        int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(0, 128);
        int v2 = TestLevel_AddVertex(128, 128), v3 = TestLevel_AddVertex(128, 0);
        int v4 = TestLevel_AddVertex(256, 128), v5 = TestLevel_AddVertex(256, 0);
        TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(A));                          // 0 plain
        int l1 = TestLevel_AddLineDef(v1, v2, TestLevel_AddSideDef(A));                 // 1 type only
        int l2 = TestLevel_AddLineDef(v3, v0, TestLevel_AddSideDef(A));                 // 2 type and tag
        TestLevel_AddLineDef(v2, v3, TestLevel_AddSideDef(A), TestLevel_AddSideDef(B)); // 3 two-sided
        TestLevel_AddLineDef(v2, v4, TestLevel_AddSideDef(B));                          // 4
        TestLevel_AddLineDef(v4, v5, TestLevel_AddSideDef(B));                          // 5
        TestLevel_AddLineDef(v5, v3, TestLevel_AddSideDef(B));                          // 6
        int v6 = TestLevel_AddVertex(300, 0), v7 = TestLevel_AddVertex(300, 100);
        TestLevel_AddLineDef(v6, v7, -1); // 7 no sides
        LineDefs[l1]->type = 1;
        LineDefs[l2]->type = 1;
        LineDefs[l2]->tag = 5;
        LineDefs[3]->flags = 0x04;
        TestLevel_AddThing(192, 64, 9999);
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        grid.orig_x = 128;
        grid.orig_y = 64;
        grid.Scale = 1;
    }
    int SX(double x) const { return Canvas()->SX(x); }
    int SY(double y) const { return Canvas()->SY(y); }
};

const uint32_t WHITE = TestRGB(255, 255, 255), GREY = TestRGB(144, 144, 144), RED = TestRGB(255, 0, 0);
const uint32_t MINT = TestRGB(128, 255, 128), PINK = TestRGB(255, 128, 255), YELLOW = TestRGB(255, 255, 0);
const uint32_t SEL_BLUE = TestRGB(128, 192, 255), GREEN = TestRGB(0, 255, 0), CYAN = TestRGB(0, 255, 255);
const uint32_t BLACK = TestRGB(0, 0, 0), LIME = TestRGB(0, 255, 0);

} // namespace

TEST_F(MainWindowTest, LayoutAndPanels)
{
    EXPECT_EQ(main_win->w(), 928);
    EXPECT_EQ(main_win->h(), 640);
    EXPECT_EQ(main_win->menu_bar->w(), 928 - 311);
    EXPECT_EQ(main_win->info_bar->y(), 640 - 31);
    EXPECT_EQ(main_win->tile->w(), 928 - 308);
    EXPECT_EQ(main_win->vert_box->x(), 928 - 308);
    EXPECT_EQ(main_win->vert_box->h(), 640 - 35);
    // with the browser hidden the map takes the tile's width
    EXPECT_EQ(main_win->scroll->w(), 928 - 308);
    EXPECT_FALSE(main_win->BrowserShown());

    main_win->BrowserMode('F');
    EXPECT_TRUE(main_win->BrowserShown());
    EXPECT_EQ(main_win->browser->GetMode(), 'F');
    EXPECT_EQ(main_win->browser->w(), 316);
    main_win->BrowserMode('/');
    main_win->BrowserMode('/');
    EXPECT_TRUE(main_win->BrowserShown());
    EXPECT_EQ(main_win->browser->GetMode(), 'F');
    main_win->BrowserMode(0);
    main_win->BrowserMode(0);
    EXPECT_FALSE(main_win->BrowserShown());
    EXPECT_EQ(main_win->scroll->w(), 928 - 308);

    // a mode change closes a special panel and shows the mode's panel
    main_win->ShowDefaultProps();
    EXPECT_TRUE(main_win->props_box->visible());
    EXPECT_FALSE(main_win->vert_box->visible());
    main_win->NewEditMode(OBJ_SECTORS);
    EXPECT_FALSE(main_win->props_box->visible());
    EXPECT_TRUE(main_win->sec_box->visible());
    EXPECT_STREQ(main_win->info_bar->mode->label(), "Sectors");
    edit.mode = OBJ_SECTORS;
    main_win->ShowFindAndReplace();
    EXPECT_FALSE(main_win->ClipboardOp('c'));
    main_win->ShowFindAndReplace();
    EXPECT_TRUE(main_win->sec_box->visible());
    main_win->SetPanelObj(OBJ_SECTORS, 7, 2);
    EXPECT_EQ(MainWin_GetPanelObjNum(), 7);
    edit.mode = OBJ_THINGS;
    EXPECT_EQ(MainWin_GetPanelObjNum(), -1);
    edit.mode = OBJ_SECTORS;
    main_win->InvalidatePanelObj();
    EXPECT_EQ(MainWin_GetPanelObjNum(), -1);

    main_win->NewEditMode(OBJ_VERTICES);
    main_win->BrowsedItem('T', 0, "STARTAN3", 0);
    EXPECT_EQ(main_win->status_bar->status, "no target for browsed item");
}

TEST_F(MainWindowTest, TitleKeepsItsMarkApart)
{
    MainWin_SetTitle("C:\\maps\\sub/_x.wad", "MAP01", true);
    EXPECT_STREQ(main_win->label(), "_x.wad (MAP01) [Read-Only]");
    MainWin_UpdateTitle('*');
    EXPECT_STREQ(main_win->label(), "*_x.wad (MAP01) [Read-Only]");
    MainWin_UpdateTitle('*');
    EXPECT_STREQ(main_win->label(), "*_x.wad (MAP01) [Read-Only]");
    MainWin_UpdateTitle(0);
    EXPECT_STREQ(main_win->label(), "_x.wad (MAP01) [Read-Only]"); // the leading '_' is the file's own
    MainWin_SetTitle(nullptr, "E1M1", false);
    EXPECT_STREQ(main_win->label(), "Unsaved E1M1");

    main_win->SetCursor(FL_CURSOR_HAND);
    EXPECT_EQ(main_win->cursor_shape, (int)FL_CURSOR_HAND);
    main_win->SetCursor(FL_CURSOR_DEFAULT);
    EXPECT_EQ(main_win->cursor_shape, (int)FL_CURSOR_DEFAULT);
}

TEST_F(MainWindowTest, LinedefColoursPerModeAndKind)
{
    BuildRooms();
    frame_t f = Render();
    EXPECT_TRUE(f.Near(SX(0), SY(40), WHITE)) << "one-sided";
    EXPECT_TRUE(f.Near(SX(40), SY(128), MINT)) << "special without tag";
    EXPECT_TRUE(f.Near(SX(40), SY(0), PINK)) << "special with tag";
    EXPECT_TRUE(f.Near(SX(128), SY(30), GREY)) << "two-sided";
    EXPECT_TRUE(f.Near(SX(300), SY(30), RED)) << "no right side";
    EXPECT_TRUE(f.Near(SX(0) + 1, SY(64), WHITE)) << "the tick on the right of the line";

    // vertex mode draws every line of a room the same, with green vertex markers of half-size 4
    edit.mode = OBJ_VERTICES;
    f = Render();
    EXPECT_TRUE(f.Near(SX(40), SY(128), WHITE));
    EXPECT_TRUE(f.Near(SX(300), SY(30), RED));
    EXPECT_TRUE(f.Near(SX(0) + 4, SY(128) + 4, GREEN));
    EXPECT_FALSE(f.Near(SX(0) + 7, SY(128) + 7, GREEN));
    grid.Scale = 4;
    grid.orig_x = 0;
    grid.orig_y = 0;
    f = Render();
    EXPECT_TRUE(f.Near(SX(0) + 12, SY(0) + 12, GREEN)) << "half-size 12 from zoom 3.48 on";
    EXPECT_FALSE(f.Near(SX(0) + 15, SY(0) + 15, GREEN));

    // sector mode: lines of a tagged sector are lime
    grid.Scale = 1;
    grid.orig_x = 128;
    grid.orig_y = 64;
    edit.mode = OBJ_SECTORS;
    Sectors[B]->tag = 3;
    f = Render();
    EXPECT_TRUE(f.Near(SX(200), SY(128), LIME));
    EXPECT_TRUE(f.Near(SX(40), SY(128), WHITE));
    // with the sector numbers shown, the line at which a number is placed keeps its own colour
    edit.show_object_numbers = true;
    f = Render();
    EXPECT_TRUE(f.Near(SX(128), SY(30), LIME));
    EXPECT_FALSE(f.Near(SX(128), SY(30), WHITE)) << "the number's text colour taken over";
    edit.show_object_numbers = false;
    // a type only is azure; a line between a typed sector and a tagged one is teal
    Sectors[A]->type = 9;
    f = Render();
    EXPECT_TRUE(f.Near(SX(40), SY(128), TestRGB(0, 128, 255)));
    EXPECT_TRUE(f.Near(SX(128), SY(30), TestRGB(0, 224, 224)));
    Sectors[A]->type = 0;

    // error mode greys everything
    edit.mode = OBJ_LINEDEFS;
    edit.error_mode = true;
    f = Render();
    EXPECT_TRUE(f.Near(SX(40), SY(128), GREY));
    EXPECT_FALSE(f.Near(SX(40), SY(128), MINT));
}

TEST_F(MainWindowTest, LinesOfTwoColoursOverlapInIndexOrder)
{
    // linedefs on the same two vertices, each plain (white) or special (mint): where they share every
    // pixel, line and tick, the last one shows, also when a colour used before it comes again; a few
    // runs of one colour and hundreds of alternations are sent in two different ways
    std::string alternating;
    for (int n = 0; n < 301; n++)
        alternating += (n % 2) ? 'w' : 's';
    const std::string cases[] = {"wsw", "sws", "wws", "ssw", "sww", alternating, "w" + alternating + "w"};
    for (const std::string &kinds : cases)
    {
        TestLevel_Clear();
        int S = TestLevel_AddSector(0, 128, 160);
        int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(128, 0);
        for (char k : kinds)
        {
            int n = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(S));
            LineDefs[n]->type = (k == 's') ? 1 : 0;
        }
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        grid.orig_x = 64;
        grid.orig_y = 0;
        grid.Scale = 1;
        const bool special = kinds.back() == 's';
        const uint32_t shown = special ? MINT : WHITE, hidden = special ? WHITE : MINT;
        frame_t f = Render();
        int shown_n = 0, hidden_n = 0;
        for (int x = SX(2); x <= SX(126); x++)
            for (int y = SY(0) - 14; y <= SY(0) + 14; y++)
            {
                shown_n += frame_t::Same(f.At(x, y), shown);
                hidden_n += frame_t::Same(f.At(x, y), hidden);
            }
        EXPECT_GE(shown_n, 124 + 11) << kinds.size() << " lines, the last " << kinds.back();
        EXPECT_EQ(hidden_n, 0) << kinds.size() << " lines, the last " << kinds.back();
    }
}

TEST_F(MainWindowTest, HighlightAndSelection)
{
    BuildRooms();
    edit.Selected->change_type(OBJ_LINEDEFS);
    edit.Selected->set(4);
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 0);
    Canvas()->RedrawIfHighlightChanged();
    frame_t f = Render();
    EXPECT_TRUE(f.Near(SX(0), SY(40), YELLOW)) << "highlighted";
    EXPECT_TRUE(f.Near(SX(200), SY(128), SEL_BLUE)) << "selected";
    EXPECT_FALSE(f.Near(SX(40), SY(128), YELLOW));

    // a highlighted object that is selected is orange
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 4);
    Canvas()->RedrawIfHighlightChanged();
    f = Render();
    EXPECT_TRUE(f.Near(SX(200), SY(128), TestRGB(255, 128, 0)));
}

TEST_F(MainWindowTest, ThingBoxesAndSectorFill)
{
    BuildRooms();
    edit.mode = OBJ_THINGS;
    frame_t f = Render();
    // the unknown type: radius 16, cyan outline over a box of the colour dimmed twice
    uint32_t dim2 = PAL_DimColor(PAL_DimColor(TestRGB(0, 255, 255)));
    EXPECT_TRUE(f.Near(SX(192) + 5, SY(64) + 5, dim2, 0));
    EXPECT_TRUE(f.Near(SX(192 - 16), SY(64 + 8), CYAN));
    EXPECT_FALSE(f.Near(SX(192 - 20), SY(64 + 8), CYAN));

    // the direction tick: 405 degrees points north-east, 44 east
    Things[0]->angle = 405;
    f = Render();
    EXPECT_TRUE(f.Near(SX(192 + 10), SY(64 + 10), CYAN));
    EXPECT_FALSE(f.Near(SX(192 + 10), SY(64), CYAN, 0));
    Things[0]->angle = 44;
    f = Render();
    EXPECT_TRUE(f.Near(SX(192 + 10), SY(64), CYAN));
    EXPECT_FALSE(f.Near(SX(192 + 10), SY(64 + 10), CYAN, 0));

    // lighting mode fills each sector with the grey of its light level
    edit.mode = OBJ_LINEDEFS;
    edit.sector_render_mode = 3;
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), PAL_LightToGrey(160), 0));
    EXPECT_TRUE(f.Near(SX(200), SY(40), PAL_LightToGrey(255), 0));
    // sound mode colours the reach of the highlighted sector, in sector mode only
    edit.sector_render_mode = 6;
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), BLACK, 0));
    edit.mode = OBJ_SECTORS;
    edit.highlight = obj_ref_c(OBJ_SECTORS, A);
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), TestRGB(192, 96, 32), 0));
    EXPECT_TRUE(f.Near(SX(200), SY(40), TestRGB(192, 96, 32), 0));
    LineDefs[3]->flags |= 0x40; // sound-blocking: B is reached through one blocking line
    sound_cache_stale = true;
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), TestRGB(192, 96, 32), 0));
    EXPECT_TRUE(f.Near(SX(200), SY(40), TestRGB(192, 32, 32), 0));
    Sectors[B]->ceil_h = 0; // closed: reached only when closed openings are ignored
    sound_cache_stale = true;
    f = Render();
    EXPECT_TRUE(f.Near(SX(200), SY(40), TestRGB(64, 64, 192), 0));
    Sectors[B]->ceil_h = 128;
    edit.highlight = obj_ref_c();
    edit.mode = OBJ_LINEDEFS;

    // out-of-range modes fill nothing
    edit.sector_render_mode = 9;
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), BLACK, 0));
    // nor does error mode
    edit.sector_render_mode = 3;
    edit.error_mode = true;
    f = Render();
    EXPECT_TRUE(f.Near(SX(64), SY(64), BLACK, 0));
}

TEST_F(MainWindowTest, GridStylesAtTwoScales)
{
    BuildRooms();
    grid.shown = true;
    grid.orig_x = 0;
    grid.orig_y = 0;
    const uint32_t axis = normal_axis_col, main_col = normal_main_col, small = normal_small_col;

    grid_style = 0;
    grid.step = 64;
    frame_t f = Render();
    EXPECT_TRUE(f.Near(SX(0), SY(-200), axis));
    EXPECT_TRUE(f.Near(SX(-64), SY(-200), main_col));
    EXPECT_TRUE(f.Near(SX(-100), SY(-100), BLACK, 0));

    grid.step = 16;
    f = Render();
    EXPECT_TRUE(f.Near(SX(-16), SY(-200), small));
    EXPECT_TRUE(f.Near(SX(-64), SY(-200), main_col));

    // zoomed out until a cell is smaller than 1.6 pixels the grid is one fill
    grid.Scale = 1.0 / 64;
    grid.step = 64;
    f = Render();
    uint32_t fill = PAL_DimColor(PAL_DimColor(main_col));
    EXPECT_TRUE(f.Near(f.w / 4, f.h / 4, fill, 0));

    grid_style = 1;
    grid.Scale = 1;
    grid.step = 8;
    f = Render();
    EXPECT_TRUE(f.Near(SX(-64), SY(-100), dotty_minor_col));
    EXPECT_TRUE(f.Near(SX(-8), SY(-8), dotty_point_col, 0));
    EXPECT_TRUE(f.Near(SX(-12), SY(-12), BLACK, 0));
    grid.Scale = 0.5; // points 4 pixels apart are dimmed
    f = Render();
    EXPECT_TRUE(f.Near(SX(-8), SY(-8), PAL_DimColor(dotty_point_col), 0));
    grid_style = 0;
}

TEST_F(MainWindowTest, SelectionBoxAndDrawLine)
{
    BuildRooms();
    edit.action = ACTION_SELBOX;
    edit.selbox_x1 = 20;
    edit.selbox_y1 = 100;
    edit.selbox_x2 = -20;
    edit.selbox_y2 = 40;
    frame_t f = Render();
    EXPECT_TRUE(f.Near(SX(0), SY(100), CYAN));
    EXPECT_TRUE(f.Near(SX(-20), SY(70), CYAN));

    edit.action = ACTION_DRAW_LINE;
    edit.draw_from = obj_ref_c(OBJ_VERTICES, 0);
    edit.draw_to_x = 64;
    edit.draw_to_y = 96;
    f = Render();
    EXPECT_TRUE(f.Near(SX(32), SY(48), RED));
    EXPECT_TRUE(f.Near(SX(64) + 4, SY(96) + 4, GREEN)) << "the end cross";
}

TEST_F(MainWindowTest, EventsReachTheEditor)
{
    BuildRooms();
    RegisterTestCommands();
    SetBindings("general\tWHEEL_UP\tT_MV_Zoom\t+1\ngeneral\tWHEEL_DOWN\tT_MV_Zoom\t-1\n"
                "general\tMOUSE3\tT_MV_Pan\n");
    UI_Canvas *c = Canvas();
    int cx = c->x() + c->w() / 2, cy = c->y() + c->h() / 2;

    auto send = [&](int event, int wx, int wy)
    {
        Fl::e_x = wx;
        Fl::e_y = wy;
        Fl::e_x_root = main_win->x_root() + wx;
        Fl::e_y_root = main_win->y_root() + wy;
        return Fl::handle(event, main_win);
    };

    // the pointer's map position follows a motion, and the status bar shows it
    send(FL_ENTER, cx + 40, cy - 20);
    send(FL_MOVE, cx + 40, cy - 20);
    EXPECT_EQ(edit.map_x, 128 + 40);
    EXPECT_EQ(edit.map_y, 64 + 20 - 1);
    EXPECT_EQ(main_win->status_bar->PositionText(), "x:168.00   y:83.00    ");
    grid.snap = true;
    grid.step = 64;
    EXPECT_EQ(main_win->status_bar->PositionText(), "x:192.00   y:64.00    ");
    edit.map_x = 1e6;
    EXPECT_EQ(main_win->status_bar->PositionText().substr(0, 10), "x:32767.00");
    grid.snap = false;
    send(FL_MOVE, cx + 40, cy - 20);

    // the wheel zooms about the pointer: the map point under it stays put
    double mx = edit.map_x, my = edit.map_y;
    Fl::e_dy = -1;
    Fl::e_keysym = 0;
    send(FL_MOUSEWHEEL, cx + 40, cy - 20);
    EXPECT_DOUBLE_EQ(grid.Scale, 1.5);
    double px, py;
    Canvas_PointerToMap(c->w() / 2 + 40, c->h() / 2 - 20, c->w(), c->h(), &px, &py);
    EXPECT_NEAR(px, mx, 1.0);
    EXPECT_NEAR(py, my, 1.0);
    Fl::e_dy = 1;
    send(FL_MOUSEWHEEL, cx + 40, cy - 20);
    EXPECT_DOUBLE_EQ(grid.Scale, 1.0);

    // panning: the middle button starts it, the map follows the pointer
    send(FL_MOVE, cx, cy);
    double ox = grid.orig_x, oy = grid.orig_y;
    Fl::e_keysym = FL_Button + 3;
    Fl::e_state = FL_BUTTON3;
    send(FL_PUSH, cx, cy);
    EXPECT_TRUE(edit.is_panning);
    send(FL_DRAG, cx + 30, cy + 10);
    EXPECT_NEAR(grid.orig_x, ox - 30, 1e-6);
    EXPECT_NEAR(grid.orig_y, oy + 10, 1e-6);
    Fl::e_state = 0;
    edit.is_panning = false;
    Fl::e_keysym = 0;

    // the info bar switches the edit mode through its own menu
    Fl_Menu_Button *mode = main_win->info_bar->mode;
    mode->picked(&mode->menu()[2]); // "Sectors"
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_STREQ(mode->label(), "Sectors");
    EXPECT_TRUE(main_win->sec_box->visible());
    mode->picked(&mode->menu()[3]);
    EXPECT_EQ(edit.mode, OBJ_VERTICES);

    // and the render menu: "Sound" switches to sector mode, its label follows
    Fl_Menu_Button *rend = main_win->info_bar->sec_rend;
    edit.mode = OBJ_LINEDEFS;
    rend->picked(&rend->menu()[6]);
    EXPECT_EQ(edit.sector_render_mode, 6);
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_STREQ(rend->label(), "Sound");
    rend->picked(&rend->menu()[0]);
    EXPECT_STREQ(rend->label(), "PLAIN");

    // zoom and grid menus go through the grid, whose labels come back to the bar
    Fl_Menu_Button *zoom = main_win->info_bar->scale;
    zoom->picked(&zoom->menu()[1]); // " 12%"
    EXPECT_DOUBLE_EQ(grid.Scale, 0.125);
    EXPECT_STREQ(zoom->label(), " 12%");
    Fl_Menu_Button *gm = main_win->info_bar->grid_size;
    gm->picked(&gm->menu()[3]); // 192
    EXPECT_EQ(grid.step, 192);
    EXPECT_STREQ(gm->label(), "192");
    gm->picked(&gm->menu()[11]);
    EXPECT_FALSE(grid.shown);
    EXPECT_STREQ(gm->label(), "OFF");

    SetBindings("");
}

// Runs xdotool with these arguments (no shell) and waits for it; false when it is missing or fails.
static bool XdoTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0)
    {
        execvp("xdotool", argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(MainWindowTest, RealPointerThroughTheServer)
{
    BuildRooms();
    RegisterTestCommands();
    SetBindings("general\tWHEEL_UP\tT_MV_Zoom\t+1\n");
    // other test programs may show their windows on the same server at the top left: this one moves
    // to the bottom right, is raised, and the pointer goes where no other window lies
    int X, Y, W, H;
    Fl::screen_work_area(X, Y, W, H);
    main_win->position(X + W - main_win->w(), Y + H - main_win->h());
    UI_Canvas *c = Canvas();
    int sx = 0, sy = 0;
    bool moved = false;
    for (int attempt = 0; attempt < 3 && !(moved && edit.map_x == 128 + 40); attempt++)
    {
        main_win->show();
        Settle();
        sx = c->x_root() + c->w() / 2 + 40;
        sy = c->y_root() + c->h() - 40;
        moved = XdoTool({"mousemove", std::to_string(sx), std::to_string(sy)});
        if (!moved) GTEST_SKIP() << "xdotool is not available";
        Settle();
    }
    EXPECT_EQ(edit.map_x, 128 + 40);
    EXPECT_EQ(edit.map_y, 64 + (c->h() - 1 - (c->h() - 40)) - c->h() / 2);

    ASSERT_TRUE(XdoTool({"click", "4"}));
    Settle();
    EXPECT_DOUBLE_EQ(grid.Scale, 1.5);
    SetBindings("");
    main_win->position(0, 0);
    Settle();
}

TEST_F(MainWindowTest, InfoBarLabels)
{
    UI_InfoBar *bar = main_win->info_bar;
    struct scale_t
    {
        double scale;
        const char *label;
    } scales[] = {{0.05, "5.0%"}, {0.125, " 12%"}, {8, "800%"}, {1.0 / 64, "1.6%"}};
    for (const scale_t &s : scales)
    {
        bar->SetScale(s.scale);
        EXPECT_STREQ(bar->scale->label(), s.label);
    }
    // every label ends before its button's arrow, at the bar's size or smaller, seen in the pixels the
    // button draws: the label's pixels are those that differ from the button drawn without it, the
    // arrow's columns those of the bare button that differ from a plain column of its box
    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    auto draw = [](Fl_Menu_Button *m)
    {
        Fl_Image_Surface surface(m->w(), m->h());
        surface.set_current();
        surface.draw(m, 0, 0);
        Fl_RGB_Image *img = surface.image();
        Fl_Display_Device::display_device()->set_current();
        int d = img->d(), n = m->w() * m->h();
        const uchar *data = (const uchar *)img->data()[0];
        std::vector<uint8_t> rgb((size_t)n * 3);
        for (int i = 0; i < n; i++)
            for (int c = 0; c < 3; c++)
                rgb[(size_t)i * 3 + c] = data[(size_t)i * d + c];
        delete img;
        return rgb;
    };
    auto label_clear_of_arrow = [&](Fl_Menu_Button *m, const std::string &name)
    {
        int W = m->w(), H = m->h();
        std::vector<uint8_t> with = draw(m);
        WritePNG(dir + "/infobar_" + name + ".png", W, H, with);
        std::string text = m->label();
        m->copy_label("");
        std::vector<uint8_t> bare = draw(m);
        m->copy_label(text.c_str());
        auto px = [&](const std::vector<uint8_t> &rgb, int x, int y)
        { return &rgb[((size_t)y * W + x) * 3]; };
        int plain = Fl::box_dx(m->box()) + 1, arrow_x = W, label_end = -1;
        for (int x = W / 2; x < W - Fl::box_dw(m->box()); x++)
            for (int y = 0; y < H && arrow_x == W; y++)
                if (memcmp(px(bare, x, y), px(bare, plain, y), 3) != 0) arrow_x = x;
        for (int x = 0; x < W; x++)
            for (int y = 0; y < H; y++)
                if (memcmp(px(with, x, y), px(bare, x, y), 3) != 0) label_end = x;
        return label_end >= 0 && label_end < arrow_x - 1;
    };
    for (double s : {1.0, 32.0, 1.0 / 64})
    {
        bar->SetScale(s);
        EXPECT_TRUE(label_clear_of_arrow(bar->scale, std::string("scale_") + bar->scale->label()))
            << bar->scale->label();
    }
    EXPECT_STREQ(bar->scale->label(), "1.6%");
    for (int step : {64, 1024, 4096, 2147483647})
    {
        bar->SetGrid(step);
        EXPECT_TRUE(label_clear_of_arrow(bar->grid_size, "grid_" + std::to_string(step))) << step;
    }
    bar->SetGrid(-1);
    EXPECT_STREQ(bar->grid_size->label(), "OFF");
    bar->SetGrid(192);
    EXPECT_STREQ(bar->grid_size->label(), "192");

    grid.ratio = 7;
    grid_ratio_high = 3;
    grid_ratio_low = 1;
    bar->UpdateRatio();
    EXPECT_STREQ(bar->ratio_lock->label(), "Usr 3:1");
    EXPECT_EQ(bar->ratio_lock->color(), (Fl_Color)95);
    grid_ratio_high = 1000;
    grid_ratio_low = 999;
    bar->UpdateRatio();
    EXPECT_STREQ(bar->ratio_lock->label(), "1000:999");
    grid.ratio = 0;
    bar->UpdateRatio();
    EXPECT_STREQ(bar->ratio_lock->label(), "UNLOCK");

    grid.snap = true;
    bar->UpdateSnap();
    EXPECT_STREQ(bar->grid_snap->label(), "SNAP");
    grid.snap = false;
    bar->UpdateSnap();
    EXPECT_STREQ(bar->grid_snap->label(), "Free");

    edit.sector_render_mode = 4;
    bar->UpdateRenderMode();
    EXPECT_STREQ(bar->sec_rend->label(), "Floor Brt");

    std::string long_text(2000, 'x');
    StatusBar_Printf("%s", long_text.c_str());
    EXPECT_EQ(main_win->status_bar->status.size(), 1023u);
    StatusBar_Clear();
    EXPECT_EQ(main_win->status_bar->status, "");
}

TEST_F(MainWindowTest, ScrollBarsFollowTheMapAndTheView)
{
    UI_CanvasScroll *S = main_win->scroll;
    bounds_min_x = 0;
    bounds_max_x = 1000;
    bounds_min_y = 0;
    bounds_max_y = 0;
    S->last_bounds[0] = S->last_bounds[2] = 12345678;
    S->UpdateBounds();
    EXPECT_EQ(S->bound_x1, -637);
    EXPECT_EQ(S->bound_x2, 1637);
    EXPECT_EQ(S->bound_y1, -512);
    EXPECT_EQ(S->bound_y2, 512);

    grid.Scale = 1;
    grid.SetOrigin(0, 0);
    int vis = S->canvas->w();
    EXPECT_EQ((int)S->horiz->value(), -vis / 2);
    S->horiz->value(0);
    S->ScrollX();
    EXPECT_DOUBLE_EQ(grid.orig_x, S->canvas->w() * 0.5);

    // the vertical bar counts downwards while map y grows upwards; a moved bar moves the view back
    bounds_max_y = 1000;
    S->UpdateBounds();
    EXPECT_EQ(S->bound_y1, -637);
    grid.SetOrigin(0, 200);
    int vpos = (int)S->vert->value();
    grid.SetOrigin(0, 300);
    EXPECT_LT((int)S->vert->value(), vpos) << "the view moved up, the bar moves up";
    S->vert->value(vpos);
    S->ScrollY();
    EXPECT_NEAR(grid.orig_y, 200, 1.0);

    // without scroll bars the canvas starts at the left edge, under the status bar
    map_scroll_bars = false;
    S->UpdateRenderMode();
    EXPECT_EQ(S->canvas->x(), S->x());
    EXPECT_EQ(S->canvas->y(), S->y() + 30);
    EXPECT_FALSE(S->horiz->visible());
    map_scroll_bars = true;
    S->UpdateRenderMode();
    EXPECT_EQ(S->canvas->x(), S->x() + 16);
    EXPECT_TRUE(S->vert->visible());
    bounds_min_x = bounds_max_x = bounds_max_y = 0;
}

TEST_F(MainWindowTest, TileRemembersTheBrowserWidth)
{
    UI_Tile *T = main_win->tile;
    main_win->BrowserMode('T');
    const char *w100[] = {"br_width", "100"};
    EXPECT_TRUE(T->ParseUser(w100, 2));
    EXPECT_EQ(main_win->browser->w(), 250);
    const char *w5000[] = {"br_width", "5000"};
    EXPECT_TRUE(T->ParseUser(w5000, 2));
    EXPECT_EQ(main_win->browser->w(), T->w() - 32);
    const char *w300[] = {"br_width", "300"};
    T->ParseUser(w300, 2);
    main_win->BrowserMode(0);
    main_win->BrowserMode('T');
    EXPECT_EQ(main_win->browser->w(), 300);
    const char *short_line[] = {"br_width"};
    EXPECT_FALSE(T->ParseUser(short_line, 1));
    main_win->BrowserMode(0);
    EXPECT_EQ(main_win->scroll->w(), T->w());
}

TEST_F(MainWindowTest, DroppingTheContextRedrawsInANewOne)
{
    BuildRooms();
    frame_t before = Render();
    Canvas()->DropGLContext();
    EXPECT_EQ(Canvas()->context(), nullptr);
    frame_t after = Render();
    EXPECT_NE(Canvas()->context(), nullptr);
    EXPECT_TRUE(after.Near(SX(40), SY(128), MINT));
    EXPECT_EQ(before.rgb, after.rgb);
}

TEST_F(MainWindowTest, ScreenshotsOfFreedoom2Map01)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    bool quiet = opt_quiet;
    opt_quiet = true;
    std::unique_ptr<Wad_file> wad = OpenFreedoom2Resources();
    ASSERT_TRUE(wad);
    LoadLevel(wad.get(), wad->LevelFind("MAP01"));
    SectorCache_MarkStale();
    NearObject_InvalidateIndex();
    MapBounds_Recalc();
    edit.pointer_in_window = false;
    Edit_ZoomWholeMap();
    edit.highlight.clear();
    Canvas()->RedrawIfHighlightChanged();
    grid.shown = true;

    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    struct shot_t
    {
        int mode, render;
        const char *name;
    } shots[] = {{OBJ_THINGS, 0, "things"},
                 {OBJ_LINEDEFS, 0, "linedefs"},
                 {OBJ_SECTORS, 1, "sectors_floors"},
                 {OBJ_SECTORS, 3, "sectors_lighting"},
                 {OBJ_VERTICES, 0, "vertices"}};
    for (const shot_t &s : shots)
    {
        edit.mode = s.mode;
        edit.sector_render_mode = s.render;
        frame_t f = Render();
        std::string file = dir + "/freedoom2_MAP01_" + s.name + ".png";
        EXPECT_TRUE(WritePNG(file, f.w, f.h, f.rgb)) << file;
        // something of the map is on screen
        int lit = 0;
        for (size_t i = 0; i < f.rgb.size(); i += 3)
            lit += (f.rgb[i] | f.rgb[i + 1] | f.rgb[i + 2]) > 100;
        EXPECT_GT(lit, 1000) << s.name;
    }
    MasterDir_Remove(wad.get());
    W_LoadFlats();
    opt_quiet = quiet;
}

TEST_F(MainWindowTest, EscapeRunsADialogsCloseAction)
{
    UI_Escapable_Window dlg(200, 100, "dialog");
    dlg.end();
    static int closed;
    closed = 0;
    dlg.callback([](Fl_Widget *, void *) { closed++; });
    Fl::e_keysym = FL_Escape;
    EXPECT_EQ(dlg.handle(FL_KEYDOWN), 1);
    EXPECT_EQ(closed, 1);
    Fl::e_keysym = 'a';
    dlg.handle(FL_KEYDOWN);
    EXPECT_EQ(closed, 1);
    Fl::e_keysym = 0;

    // a fatal error freezes the main window: no drawing, no events
    in_fatal_error = true;
    EXPECT_EQ(main_win->handle(FL_PUSH), 0);
    in_fatal_error = false;
}

TEST_F(MainWindowTest, DrawLineMarksWhereItMeetsTheMap)
{
    BuildRooms();
    edit.mode = OBJ_VERTICES;
    edit.action = ACTION_DRAW_LINE;
    edit.draw_from = obj_ref_c(OBJ_VERTICES, 0);
    edit.draw_to_x = 200;
    edit.draw_to_y = 100;
    frame_t f = Render();
    // the new line crosses the two-sided line x = 128 at y = 64
    EXPECT_TRUE(f.Near(SX(128), SY(64), TestRGB(255, 128, 0), 2));
    EXPECT_TRUE(f.Near(SX(100), SY(50), RED));
}

TEST_F(MainWindowTest, LargeSectorSelectionsDrawTheSameOutline)
{
    // a grid of 6 x 5 rooms of 32 units sharing their walls, and one room far outside the view
    const int K = 6, J = 5;
    for (int s = 0; s < K * J + 1; s++)
        TestLevel_AddSector();
    auto v = [&](int i, int j) { return j * (K + 1) + i; };
    for (int j = 0; j <= J; j++)
        for (int i = 0; i <= K; i++)
            TestLevel_AddVertex(i * 32, j * 32);
    for (int j = 0; j <= J; j++)
        for (int i = 0; i < K; i++)
        {
            int above = j < J ? j * K + i : -1, below = j > 0 ? (j - 1) * K + i : -1;
            if (above >= 0)
                TestLevel_AddLineDef(v(i + 1, j), v(i, j), TestLevel_AddSideDef(above),
                                     below >= 0 ? TestLevel_AddSideDef(below) : -1);
            else
                TestLevel_AddLineDef(v(i, j), v(i + 1, j), TestLevel_AddSideDef(below));
        }
    for (int i = 0; i <= K; i++)
        for (int j = 0; j < J; j++)
        {
            int right = i < K ? j * K + i : -1, left = i > 0 ? j * K + i - 1 : -1;
            if (right >= 0)
                TestLevel_AddLineDef(v(i, j), v(i, j + 1), TestLevel_AddSideDef(right),
                                     left >= 0 ? TestLevel_AddSideDef(left) : -1);
            else
                TestLevel_AddLineDef(v(i, j + 1), v(i, j), TestLevel_AddSideDef(left));
        }
    int far = K * J;
    int a = TestLevel_AddVertex(9000, 9000), b = TestLevel_AddVertex(9000, 9064),
        c = TestLevel_AddVertex(9064, 9000);
    TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(far));
    TestLevel_AddLineDef(b, c, TestLevel_AddSideDef(far));
    TestLevel_AddLineDef(c, a, TestLevel_AddSideDef(far));
    grid.orig_x = 96;
    grid.orig_y = 80;
    grid.Scale = 2;
    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);
    for (int s = 0; s < 24; s++)
        edit.Selected->set(s);
    frame_t one_by_one = Render();
    edit.Selected->set(far); // 25 members: drawn in one pass over the linedefs
    frame_t bulk = Render();
    EXPECT_EQ(one_by_one.rgb, bulk.rgb);
    // the outline is drawn and the walls between selected rooms are not
    EXPECT_TRUE(bulk.Near(SX(0), SY(40), SEL_BLUE));
    EXPECT_FALSE(bulk.Near(SX(32), SY(40), SEL_BLUE, 0));
}

TEST_F(MainWindowTest, MaximizeFillsTheWorkAreaWithoutAWindowManager)
{
    int X, Y, W, H;
    Fl::screen_work_area(X, Y, W, H, main_win->x(), main_win->y());
    // where the toolkit shows a window it was left to place: inside the screen's edge by a frame's
    // width, while its own record says (0, 0)
    main_win->position(0, 0);
    Settle();
    XMoveWindow(fl_display, fl_xid(main_win), 1, 20);
    XSync(fl_display, False);
    main_win->Maximize();
    Settle();
    // Xvfb runs no window manager, so the window is sized to the work area itself
    EXPECT_EQ(main_win->w(), W);
    EXPECT_EQ(main_win->h(), H);
    EXPECT_EQ(main_win->info_bar->y(), H - 31);
    // and placed at the work area's origin, on the server as well as in the toolkit's record
    EXPECT_EQ(main_win->x(), X);
    EXPECT_EQ(main_win->y(), Y);
    int root_x = -1, root_y = -1;
    Window child;
    XTranslateCoordinates(fl_display, fl_xid(main_win), RootWindow(fl_display, fl_screen), 0, 0, &root_x,
                          &root_y, &child);
    EXPECT_EQ(root_x, X);
    EXPECT_EQ(root_y, Y);
    main_win->resize(0, 0, 928, 640);
    Settle();
    EXPECT_EQ(main_win->w(), 928);
}

TEST_F(MainWindowTest, SpritesAndNumbers)
{
    // the pictures take their colours from the game's palette
    std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);
    char *data = nullptr;
    int len = W_LoadLumpData(wad->FindLump("PLAYPAL"), &data);
    ASSERT_TRUE(PAL_LoadPalette((const uint8_t *)data, len));
    W_FreeLumpData(&data);
    PAL_RebuildGammaTables();
    IM_ResetBuiltinColours();
    W_DropGLTextures();
    BuildRooms();
    // a type without a sprite shows the built-in picture in sprite mode
    edit.mode = OBJ_THINGS;
    edit.thing_render_mode = 1;
    grid.Scale = 2;
    grid.orig_x = 192;
    grid.orig_y = 64;
    frame_t f = Render();
    int lit = 0;
    for (int dy = -10; dy <= 10; dy++)
        for (int dx = -10; dx <= 10; dx++)
            lit += !frame_t::Same(f.At(SX(192) + dx, SY(64) + dy), BLACK);
    EXPECT_GT(lit, 40);

    // vertex numbers are drawn beside each vertex in the digit font, white
    edit.thing_render_mode = 0;
    edit.mode = OBJ_VERTICES;
    edit.show_object_numbers = true;
    grid.Scale = 1;
    grid.orig_x = 128;
    grid.orig_y = 64;
    f = Render();
    int s = Canvas_VertexPixelSize(1);
    // the glyph of "5" lies around the point, in the font's own light blue
    int glyph = 0;
    for (int dy = -12; dy <= 12; dy++)
        for (int dx = -12; dx <= 12; dx++)
        {
            uint32_t c = f.At(SX(256) + 3 * s + dx, SY(0) + 3 * s + dy);
            glyph += ((c >> 8) & 255) > 150 && ((c >> 24) & 255) < 200; // blue, not white or green
        }
    EXPECT_GT(glyph, 10) << "the number of the vertex at (256, 0)";
    WritePNG(std::string(VARNEL_BINARY_DIR) + "/test-artifacts/vertex_numbers.png", f.w, f.h, f.rgb);
}

TEST_F(MainWindowTest, DragPreviews)
{
    BuildRooms();
    minimum_drag_pixels = 5;
    // one dragged linedef is drawn yellow where the drag puts it; the highlight is not drawn
    edit.mode = OBJ_LINEDEFS;
    edit.action = ACTION_DRAG;
    edit.dragged = obj_ref_c(OBJ_LINEDEFS, 0);
    edit.drag_start_x = edit.drag_start_y = 0;
    edit.drag_cur_x = 30;
    edit.drag_cur_y = 0;
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 5);
    Canvas()->RedrawIfHighlightChanged();
    frame_t f = Render();
    EXPECT_TRUE(f.Near(SX(30), SY(40), YELLOW));
    EXPECT_FALSE(f.Near(SX(256), SY(40), YELLOW));

    // below twice the drag threshold nothing moves yet
    edit.drag_cur_x = 9;
    f = Render();
    EXPECT_TRUE(f.Near(SX(0), SY(40), YELLOW));
    EXPECT_FALSE(f.Near(SX(9), SY(40), YELLOW, 0));

    // a dragged selection moves with its offset and leaves its tagged relatives out
    edit.dragged.clear();
    edit.drag_cur_x = 40;
    edit.Selected->set(4);
    f = Render();
    EXPECT_TRUE(f.Near(SX(200 + 40), SY(128), SEL_BLUE));
}

TEST_F(MainWindowTest, FloorFlatFillsRepeatEverySixtyFourUnits)
{
    if (FreedoomPath("freedoom2.wad").empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    std::unique_ptr<Wad_file> wad = OpenFreedoom2Resources();
    ASSERT_TRUE(wad);
    BuildRooms();
    const char *flat = Sectors[A]->FloorTex();
    Image16_c *img = W_GetFlat(flat, false);
    ASSERT_TRUE(img) << flat;
    ASSERT_EQ(img->width, 64);

    // the texel under a map point, the picture's bottom row at t = 0
    auto texel = [&](int mx, int my)
    {
        int col = ((mx % 64) + 64) % 64, row = 63 - ((my % 64) + 64) % 64;
        uint16_t p = img->pixel_data()[row * 64 + col];
        if (p & 0x8000)
            return TestRGB(ramp5_view[(p >> 10) & 31], ramp5_view[(p >> 5) & 31], ramp5_view[p & 31]);
        return pal_view[p & 255];
    };
    // full brightness shows the flat's own colours, aligned to the map's origin
    edit.sector_render_mode = 4;
    frame_t f = Render();
    int matched = 0, tried = 0;
    for (int my = 10; my < 120; my += 13)
        for (int mx = 10; mx < 120; mx += 11)
        {
            bool any = false;
            for (int dy = -1; dy <= 1 && !any; dy++)
                for (int dx = -1; dx <= 1 && !any; dx++)
                    any = frame_t::Same(f.At(SX(mx), SY(my)), texel(mx + dx, my + dy));
            matched += any;
            tried++;
        }
    EXPECT_EQ(matched, tried);

    // mode 1 darkens the same flat by the light level (160 in room A)
    edit.sector_render_mode = 1;
    frame_t dark = Render();
    long lit = 0, dim = 0;
    for (int my = 10; my < 120; my += 7)
        for (int mx = 10; mx < 120; mx += 7)
        {
            uint32_t a = f.At(SX(mx), SY(my)), b = dark.At(SX(mx), SY(my));
            lit += (a >> 24) + ((a >> 16) & 255) + ((a >> 8) & 255);
            dim += (b >> 24) + ((b >> 16) & 255) + ((b >> 8) & 255);
        }
    EXPECT_LT(dim, lit);
    EXPECT_GT(dim, 0);
    MasterDir_Remove(wad.get());
    W_LoadFlats();
}

// The editing actions on the real canvas with the shipped bindings: a click selects, a drag moves a
// vertex, a box selects with the mouse, and keys sent by the X server run their commands.
TEST_F(MainWindowTest, EditingActionsOnTheRealCanvas)
{
    BuildRooms();
    if (!FindEditorCommand("SelectAll")) Commands_Register(); // the editing tables, once per program
    std::string old_install = install_dir;
    install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";
    M_LoadBindings();
    install_dir = old_install;

    UI_Canvas *c = Canvas();
    auto send = [&](int event, double map_x, double map_y, int state = 0, int key = 0)
    {
        int wx = c->x() + SX(map_x), wy = c->y() + c->h() - 1 - SY(map_y);
        Fl::e_x = wx;
        Fl::e_y = wy;
        Fl::e_x_root = main_win->x_root() + wx;
        Fl::e_y_root = main_win->y_root() + wy;
        Fl::e_state = state;
        if (key) Fl::e_keysym = key;
        return Fl::handle(event, main_win);
    };
    auto button = [&](int n, double x, double y, std::initializer_list<std::pair<double, double>> moves)
    {
        int held = (n == 1) ? FL_BUTTON1 : FL_BUTTON3;
        send(FL_MOVE, x, y);
        send(FL_PUSH, x, y, held, FL_Button + n);
        for (auto m : moves)
            send(FL_DRAG, m.first, m.second, held);
        send(FL_RELEASE, moves.size() ? (moves.end() - 1)->first : x,
             moves.size() ? (moves.end() - 1)->second : y, 0, FL_Button + n);
        send(FL_MOVE, x, y); // the release is seen at the next event
    };

    // linedef mode: a click on line 1 (top wall of A) selects it
    send(FL_ENTER, 64, 128);
    button(1, 64, 128, {});
    EXPECT_TRUE(edit.Selected->get(1));
    EXPECT_EQ(edit.Selected->count(), 1);

    // vertex mode: drag vertex 4 at (256, 128) to (256, 160)
    edit.mode = OBJ_VERTICES;
    edit.Selected->change_type(OBJ_VERTICES);
    edit.Selected->clear_all();
    button(1, 256, 128, {{256, 140}, {256, 160}});
    EXPECT_EQ(Vertices[4]->x / 4096, 256);
    EXPECT_EQ(Vertices[4]->y / 4096, 160);
    BA_Undo();

    // a box from empty space around the right room's corners selects them
    edit.Selected->clear_all();
    button(1, 240, -20, {{300, 60}, {270, 140}});
    EXPECT_TRUE(edit.Selected->get(4));
    EXPECT_TRUE(edit.Selected->get(5));
    EXPECT_FALSE(edit.Selected->get(0));

    // keys from the X server: CTRL-a selects every vertex; in sector mode Shift with "," lowers the ceiling
    int X, Y, W, H;
    Fl::screen_work_area(X, Y, W, H);
    main_win->position(X + W - main_win->w(), Y + H - main_win->h());
    main_win->show();
    Settle();
    int px = c->x_root() + SX(64), py = c->y_root() + c->h() - 1 - SY(64);
    if (!XdoTool({"mousemove", std::to_string(px), std::to_string(py)}))
    {
        all_bindings.clear();
        install_binds.clear();
        main_win->position(0, 0);
        GTEST_SKIP() << "xdotool is not available";
    }
    Settle();
    Canvas_TakeFocus();
    Settle();
    ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
    Settle();
    EXPECT_EQ(edit.Selected->count(), NumVertices);

    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);
    edit.Selected->clear_all();
    edit.Selected->set(A);
    ASSERT_TRUE(XdoTool({"key", "shift+comma"}));
    Settle();
    EXPECT_EQ(Sectors[A]->ceil_h, 120);
    EXPECT_EQ(Sectors[A]->floor_h, 0);
    ASSERT_TRUE(XdoTool({"key", "period"}));
    Settle();
    EXPECT_EQ(Sectors[A]->floor_h, 8);

    all_bindings.clear();
    install_binds.clear();
    main_win->position(0, 0);
    Settle();
}

TEST_F(MainWindowTest, DottyGridPointsLightExactlyTheirPixels)
{
    // the points are drawn as one bitmap: each lights the size x size pixels from its corner and
    // nothing between, at whole and fractional spacings and off-centre views
    BuildRooms();
    grid.shown = true;
    grid_style = 1;
    struct case_t
    {
        double scale;
        int step;
        double ox, oy;
        int size;
    } cases[] = {
        {1, 8, 0, 0, 1},      {2.0 / 3, 8, 13.3, -7.1, 1}, {1.5, 8, 1.1, 2.2, 1},       {2, 16, 5, 5, 2},
        {6, 8, -3.3, 1.7, 2}, {0.5, 16, 0, 0, 1},          {1.0 / 3, 16, 100.5, 3.3, 1}};
    for (const case_t &c : cases)
    {
        grid.Scale = c.scale;
        grid.step = c.step;
        grid.orig_x = c.ox;
        grid.orig_y = c.oy;
        frame_t f = Render();
        uint32_t point = (c.step * c.scale < 4.02) ? PAL_DimColor(dotty_point_col) : dotty_point_col;
        // points of one 3 x 3 block of grid cells below and left of the rooms, away from the lines
        int checked = 0;
        for (int gy = -7; gy <= -5; gy++)
            for (int gx = -7; gx <= -5; gx++)
            {
                int sx = SX(gx * c.step), sy = SY(gy * c.step);
                if (sx < 2 || sy < 2 || sx + 3 >= f.w || sy + 3 >= f.h) continue;
                checked++;
                for (int k = 0; k < c.size; k++)
                    for (int j = 0; j < c.size; j++)
                        EXPECT_TRUE(frame_t::Same(f.At(sx + k, sy + j), point))
                            << c.scale << " step " << c.step << " point " << gx << "," << gy;
                // the pixel past the point's square, on both axes, is not lit
                EXPECT_FALSE(frame_t::Same(f.At(sx + c.size, sy + c.size), point)) << c.scale;
            }
        EXPECT_GT(checked, 0) << c.scale;
    }
    grid_style = 0;
}

TEST_F(MainWindowTest, FilledSectorsOverlapInIndexOrder)
{
    // sectors are filled in batches by flat, yet where two sectors' pieces share pixels the later
    // sector shows, as when each was filled by itself in index order: sector 2 (the first one's flat)
    // lies over sector 1 (sky, a batch of its own), which lies over sector 0
    std::unique_ptr<Wad_file> wad = OpenFreedoom2Resources();
    if (!wad) GTEST_SKIP() << "freedoom2.wad is not installed";
    auto room = [](int x0, int sec)
    {
        int a = TestLevel_AddVertex(x0, 0), b = TestLevel_AddVertex(x0, 128);
        int c = TestLevel_AddVertex(x0 + 128, 128), d = TestLevel_AddVertex(x0 + 128, 0);
        TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(b, c, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(c, d, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(d, a, TestLevel_AddSideDef(sec));
    };
    for (int i = 0; i < 3; i++)
        room(i * 64, TestLevel_AddSector(0, 128, 255));
    snprintf(game_misc.sky_flat, sizeof(game_misc.sky_flat), "%s", "F_SKY1");
    game_misc.sky_color = 176;
    Sectors[1]->floor_tex = BA_InternString("F_SKY1");
    Sectors[0]->floor_tex = Sectors[2]->floor_tex = BA_InternString("FLOOR0_1");
    SectorCache_MarkStale();
    grid.shown = false;
    grid.orig_x = 160;
    grid.orig_y = 64;
    grid.Scale = 1;
    edit.mode = OBJ_THINGS;
    edit.sector_render_mode = 4;
    frame_t f = Render();
    uint32_t sky = pal_view[176];
    // only sector 0; 0 and 1 (1 shows); 1 and 2 (2 shows, the same texel as the first point)
    EXPECT_FALSE(frame_t::Same(f.At(SX(32), SY(40)), sky));
    EXPECT_TRUE(frame_t::Same(f.At(SX(100), SY(40)), sky));
    EXPECT_EQ(f.At(SX(160), SY(40)), f.At(SX(32), SY(40)));
    edit.sector_render_mode = 0;
    MasterDir_Remove(wad.get());
    W_LoadFlats();
}
