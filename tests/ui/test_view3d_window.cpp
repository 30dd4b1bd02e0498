// The 3D view's default keys pressed for real: the X server (xdotool) sends every binding of the
// render context of the shipped bindings.cfg to the main window showing a fixture room in 3D, and the
// camera or switch each one drives is checked, Shift and Ctrl ratios included. Held keys move by the
// main loop's navigation steps, run here with a tick counter that advances 10 ms a step.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_commands_general.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "game/m_game.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/reset_state.h"
#include "support/seam_recorder.h"
#include "support/test_commands.h"
#include "support/window_suite.h"
#include "ui/ui_infobar.h"
#include "ui/ui_menu.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/r_commands.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Button.H>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{

unsigned int fake_ticks = 0;
unsigned int FakeTicks()
{
    return fake_ticks;
}

class View3DWindowTest : public MainWindowSuite<OBJ_LINEDEFS, true>
{
  protected:
    OptionState options;
    TestLevelGuard level;
    std::vector<binding_rec_t> saved_bindings = all_bindings;
    input_seam_t saved_seam = input_seam;

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        UseShippedBindings();
        input_seam.ticks = FakeTicks;

        // a room of 2048 x 2048, floor 0, ceiling 512, the camera in its middle looking along +x
        TestLevel_AddRoom(0, 0, 2048, 2048, TestLevel_AddSector(0, 512, 200));
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        View3D_LevelLoaded();
        view3d.texturing = view3d.lighting = false;
        view3d.sprites = true;
        edit.mode = OBJ_LINEDEFS;
        if (!edit.Selected) edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
        edit.Selected->change_type(OBJ_LINEDEFS);

        ASSERT_TRUE(TestWindow_PointIntoCanvas());
        R3D_SetActive(true);
        TestWindow_Settle();
        Home();
    }
    void TearDown() override
    {
        if (!WindowReady()) return;
        Nav_ClearAll();
        EditAct_ClearAction();
        if (edit.render3d) R3D_SetActive(false);
        input_seam = saved_seam;
        all_bindings = saved_bindings;
        install_binds.clear();
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        Rec_Install();
    }

    static void Home()
    {
        view3d.gravity = false;
        View3D_SetPosition(1024, 1024, 100);
        view3d.TurnTo(0);
    }

    // Runs xdotool with these arguments, handling the toolkit's events until it has ended.
    static void Xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        ChildProcess xdo(args, "/dev/null");
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (xdo.Running() && std::chrono::steady_clock::now() < end)
            Fl::wait(0.005);
        for (int i = 0; i < 15; i++)
            Fl::wait(0.005);
    }

    // The main loop's passes while a navigation key is held: a step of 10 ms, then the events.
    static void Steps(int n)
    {
        for (int i = 0; i < n; i++)
        {
            fake_ticks += 10;
            if (edit.nav_active) Nav_Navigate();
            Fl::check();
        }
    }

    // Holds key (an xdotool name, with modifiers before it) for ten 10 ms steps.
    static void Hold(const std::vector<std::string> &mods, const std::string &key)
    {
        for (const std::string &m : mods)
            Xdo({"keydown", m});
        Xdo({"keydown", key});
        EXPECT_TRUE(edit.nav_active) << key;
        Steps(10);
        Xdo({"keyup", key});
        for (const std::string &m : mods)
            Xdo({"keyup", m});
        EXPECT_FALSE(edit.nav_active) << key;
    }
};

TEST_F(View3DWindowTest, HeldKeysMoveAndTurnTheCameraWithTheirShiftAndCtrlRatios)
{
    struct
    {
        std::vector<std::string> mods;
        const char *key;
        double ahead, left, up, turn_deg;
    } cases[] = {
        {{}, "Up", 38.4, 0, 0, 0},
        {{"shift"}, "Up", 9.6, 0, 0, 0}, // a quarter: the square of a half
        {{"ctrl"}, "Up", 153.6, 0, 0, 0},
        {{}, "Down", -38.4, 0, 0, 0},
        {{"ctrl"}, "Down", -153.6, 0, 0, 0},
        {{}, "Left", 0, 0, 0, 15},
        {{"shift"}, "Left", 0, 0, 0, 7.5},
        {{"ctrl"}, "Right", 0, 0, 0, -30},
        {{"alt"}, "Left", 0, 38.4, 0, 0},
        {{"alt"}, "Right", 0, -38.4, 0, 0},
        {{"alt"}, "Up", 0, 0, 25.6, 0},
        {{"alt"}, "Down", 0, 0, -25.6, 0},
    };
    for (auto &c : cases)
    {
        Home();
        Hold(c.mods, c.key);
        std::string what = std::string(c.mods.empty() ? "" : c.mods[0] + "+") + c.key;
        EXPECT_NEAR(view3d.x - 1024, c.ahead, 0.01) << what;
        EXPECT_NEAR(view3d.y - 1024, c.left, 0.01) << what;
        EXPECT_NEAR(view3d.z - 100, c.up, 0.01) << what;
        double turned = remainder(view3d.angle * 180 / M_PI, 360.0);
        EXPECT_NEAR(turned, c.turn_deg, 0.01) << what;
    }
}

TEST_F(View3DWindowTest, TheWheelAndTheMiddleButtonMoveAndTurnTheCamera)
{
    struct
    {
        std::vector<std::string> mods;
        const char *button;
        double ahead;
    } wheels[] = {
        {{}, "4", 32}, {{"shift"}, "4", 8}, {{"ctrl"}, "4", 128}, {{}, "5", -32}, {{"ctrl"}, "5", -128}};
    for (auto &w : wheels)
    {
        Home();
        for (const std::string &m : w.mods)
            Xdo({"keydown", m});
        Xdo({"click", w.button});
        for (const std::string &m : w.mods)
            Xdo({"keyup", m});
        EXPECT_NEAR(view3d.x - 1024, w.ahead, 0.01) << w.button << " " << w.mods.size();
    }

    // MOUSE3 (the button that pans the 2D map) held while the pointer moves right: turns right,
    // Shift 0.4, Ctrl 2.5; with Alt it moves right
    struct
    {
        std::vector<std::string> mods;
        double turn_deg, right;
    } drags[] = {{{}, -15, 0}, {{"shift"}, -6, 0}, {{"ctrl"}, -37.5, 0}, {{"alt"}, 0, 40}};
    UI_Canvas *c = main_win->canvas;
    std::string cx = std::to_string(c->x_root() + c->w() / 2), cy = std::to_string(c->y_root() + c->h() / 2);
    for (auto &d : drags)
    {
        Home();
        Xdo({"mousemove", cx, cy});
        for (const std::string &m : d.mods)
            Xdo({"keydown", m});
        Xdo({"mousedown", "3"});
        Xdo({"mousemove_relative", "--", "40", "0"});

        Xdo({"mouseup", "3"});
        for (const std::string &m : d.mods)
            Xdo({"keyup", m});
        std::string what = d.mods.empty() ? "plain" : d.mods[0];
        EXPECT_NEAR(remainder(view3d.angle * 180 / M_PI, 360.0), d.turn_deg, 0.01) << what;
        EXPECT_NEAR(1024 - view3d.y, d.right, 0.01) << what;
        EXPECT_FALSE(edit.is_panning);
    }
}

TEST_F(View3DWindowTest, TheSwitchKeysAndDropToFloor)
{
    view3d.gravity = false;
    View3D_SetPosition(1024, 1024, 300);
    Xdo({"key", "f"});
    EXPECT_DOUBLE_EQ(view3d.z, game_misc.view_height);

    struct
    {
        const char *key;
        bool *sw;
    } toggles[] = {
        {"g", &view3d.gravity}, {"p", &view3d.texturing}, {"h", &view3d.sprites}, {"i", &view3d.lighting}};
    for (auto &t : toggles)
    {
        bool was = *t.sw;
        Xdo({"key", t.key});
        EXPECT_NE(*t.sw, was) << t.key;
        Xdo({"key", t.key});
        EXPECT_EQ(*t.sw, was) << t.key;
    }

    // o starts offset adjusting (in linedef mode, with nothing under the pointer there is nothing to
    // adjust), not the operation menu that o opens in 2D
    Xdo({"key", "o"});
    EXPECT_FALSE(op_menu_active);
    EXPECT_TRUE(edit.render3d);

    // TAB goes back to the 2D map and into the 3D view again
    Xdo({"key", "Tab"});
    EXPECT_FALSE(edit.render3d);
    Xdo({"key", "Tab"});
    EXPECT_TRUE(edit.render3d);
}

TEST_F(View3DWindowTest, TheMenuEntryAndTheRenderChoiceReachTheView)
{
    R3D_SetActive(false);
    // the menu as the bar builds it now that the commands are registered
    Fl_Menu_Item *items = Menu_BuildItems(true);
    int index = Menu_FindItem(items, "Toggle &3D View");
    ASSERT_GE(index, 0);
    items[index].do_callback(main_win->menu_bar);
    TestWindow_Settle();
    EXPECT_TRUE(edit.render3d);
    EXPECT_STREQ(main_win->info_bar->sec_rend->label(), "3D VIEW");
    items[index].do_callback(main_win->menu_bar);
    TestWindow_Settle();
    EXPECT_FALSE(edit.render3d);
    Menu_FreeItems(items);

    // the info bar's render choice: "3D VIEW" shows it, a 2D mode leaves it
    Fl_Menu_Button *rend = main_win->info_bar->sec_rend;
    rend->value(7);
    rend->do_callback();
    TestWindow_Settle();
    EXPECT_TRUE(edit.render3d);
    rend->value(1);
    rend->do_callback();
    TestWindow_Settle();
    EXPECT_FALSE(edit.render3d);
    EXPECT_EQ(edit.sector_render_mode, 1);
    edit.sector_render_mode = 0;
}

} // namespace
