// Canvas input through a scripted seam: binding contexts, MetaKey, the wheel, press-and-hold release
// callbacks, navigation keys and the navigation step, leaving the canvas and Escape.
#include "edit/m_events.h"

#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "support/fake_input.h"
#include "support/test_commands.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

int hold_started, hold_released, nav_started, nav_released, nav_shift_released;

// Claims the held action for the key that ran the command. The start is counted only when
// EditAct_SetActionKey accepts it as a new hold, so an auto-repeat of the same key adds nothing.
void CMD_T_Hold()
{
    if (!CmdArg_Key) return;
    if (EditAct_SetActionKey(CmdArg_Key, [] { hold_released++; })) hold_started++;
}

// Ends a navigation by setting its speed back to 0, which the tests read to see that the callback
// really ran.
void NavReleased()
{
    nav_released++;
    edit.nav_right = 0;
}

// Sets the speed from its parameter, then claims the key. On a takeover by another binding
// Nav_SetKey must not run the previous callback, since NavReleased would wipe the speed written
// just before it.
void CMD_T_Nav()
{
    if (!CmdArg_Key) return;
    edit.nav_right = (float)atof(CmdArg_Param[0]);
    if (Nav_SetKey(CmdArg_Key, &NavReleased)) nav_started++;
}

// M_RegisterCommandList is given no length, so the all-null last entry marks the end of the table.
command_entry_t hold_commands[] = {
    {"T_Hold", nullptr, &CMD_T_Hold, nullptr, nullptr, KCTX_NONE},
    {"T_Nav", nullptr, &CMD_T_Nav, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

class Input : public testing::Test
{
  protected:
    void SetUp() override
    {
        RegisterTestCommands();
        // SetUp runs before each test, but the command list needs to be registered only once per
        // process.
        static bool registered = false;
        if (!registered)
        {
            M_RegisterCommandList(hold_commands);
            registered = true;
        }
        hold_started = hold_released = nav_started = nav_released = nav_shift_released = 0;
    }
    // Bindings are global, so they are cleared here to keep one test's keys from answering in the
    // next.
    void TearDown() override { all_bindings.clear(); }

    // The first parameter of each recorded call, joined.
    std::string Calls()
    {
        std::string s;
        for (const cmd_call_t &c : recorded_calls)
            s += (c.params.empty() ? std::string("-") : c.params[0]) + " ";
        // Emptying the record makes each check cover only the commands run since the previous one.
        // Every entry is followed by a space, hence the trailing space in the expected strings.
        recorded_calls.clear();
        return s;
    }

    // A fixture object is built for each test, so this guard is created before SetUp and destroyed
    // after TearDown.
    FakeInputGuard input;
};

TEST_F(Input, ContextsTriedBrowserRenderModeGeneral)
{
    // The same key is bound in four contexts with different parameters, so the recorded word tells
    // which context won.
    SetBindings("general z T_Record general\n"
                "thing z T_Record thing\n"
                "render z T_Record render\n"
                "browser z T_Record browser\n"
                "general g T_Record only-general\n");

    // Browser and 3D view are both on at first. Switching them off one by one lets the next
    // context in line answer the same key.
    MainWin_BrowserMode('T');
    edit.render3d = true;
    EXPECT_EQ(PressKey('z'), 1);
    MainWin_BrowserMode(0);
    PressKey('z');
    edit.render3d = false;
    PressKey('z');
    edit.mode = OBJ_VERTICES; // no vertex binding
    PressKey('z');
    edit.mode = OBJ_THINGS;
    PressKey('g');
    EXPECT_EQ(Calls(), "browser render thing general only-general ");

    // nothing bound: not used, so the toolkit may have it
    EXPECT_EQ(PressKey('q'), 0);
    EXPECT_EQ(ReleaseKey('z'), 0);
    EXPECT_EQ(PressKey(0xFFE1), 1); // a bare Shift key is swallowed
    EXPECT_EQ(Calls(), "");
}

TEST_F(Input, MetaKeyThenZ)
{
    SetBindings("general META-z T_Record meta\n"
                "general CTRL-z T_Record ctrl\n"
                "general z T_Record plain\n"
                "general MOUSE1 T_Record click\n"
                "general META-MOUSE1 T_Record meta-click\n");

    ASSERT_TRUE(ExecuteCommandByName("MetaKey"));
    EXPECT_STREQ(Rec_StatusText(), "META...");
    // The sticky modifier replaces the Control really held, so the first press runs the META
    // binding. It is used up by that press, and the identical second press runs the CTRL binding.
    PressKey('z', MOD_CTRL);
    EXPECT_STREQ(Rec_StatusText(), "");
    PressKey('z', MOD_CTRL);
    EXPECT_EQ(Calls(), "meta ctrl ");

    // a second MetaKey cancels the first
    ExecuteCommandByName("MetaKey");
    ExecuteCommandByName("MetaKey");
    PressKey('z');
    EXPECT_EQ(Calls(), "plain ");

    // a click after MetaKey cancels it and is a plain click
    ExecuteCommandByName("MetaKey");
    fake_input.key = KEYCODE_MOUSE_BASE + 1;
    fake_input.buttons = 1;
    EXPECT_EQ(EV_HandleEvent(EV_PUSH), 1);
    EXPECT_EQ(edit.sticky_mod, 0);
    EXPECT_EQ(Calls(), "click ");

    // with no binding a sticky key is still used up
    ExecuteCommandByName("MetaKey");
    // The press counts as handled although q has no binding, because it consumed the modifier.
    // Without a sticky key the same press returns 0.
    EXPECT_EQ(PressKey('q'), 1);
    EXPECT_EQ(edit.sticky_mod, 0);
}

TEST_F(Input, WheelDirections)
{
    SetBindings("general WHEEL_UP T_Record up\n"
                "general WHEEL_DOWN T_Record down\n"
                "general WHEEL_LEFT T_Record left\n"
                "general WHEEL_RIGHT T_Record right\n");
    // The axis with the larger movement picks the direction and a tie goes to the vertical one:
    // {5, 2} is right, while {2, 2} and {-3, 3} are down. {0, 0} is handled but runs no command,
    // so seven moves give six words.
    struct
    {
        int dx, dy;
    } moves[] = {{0, 0}, {0, -3}, {0, 2}, {5, 2}, {-5, 2}, {2, 2}, {-3, 3}};
    for (const auto &m : moves)
    {
        fake_input.dx = m.dx;
        fake_input.dy = m.dy;
        EXPECT_EQ(EV_HandleEvent(EV_MOUSEWHEEL), 1);
    }
    // The signed deltas of the last event stay readable for the command that the wheel runs.
    EXPECT_EQ(wheel_dx, -3);
    EXPECT_EQ(wheel_dy, 3);
    EXPECT_EQ(Calls(), "up down right left down down ");

    fake_input.dx = 0;
    fake_input.dy = -1;
    EXPECT_EQ(EV_TranslatedKey(EV_MOUSEWHEEL), (keyval_t)KEYCODE_WHEEL_UP);
}

TEST_F(Input, HeldActionReleasedWhenItsKeyGoes)
{
    SetBindings("general h T_Hold\n"
                "general WHEEL_UP T_Hold\n"
                "general MOUSE2 T_Hold\n");

    PressKey('h');
    PressKey('h'); // auto-repeat
    PressKey('h');
    EXPECT_EQ(hold_started, 1);
    EXPECT_EQ(hold_released, 0);

    // The first release runs the callback and drops the hold, so a second release of the same key
    // finds nothing to end.
    ReleaseKey('h');
    EXPECT_EQ(hold_released, 1);
    ReleaseKey('h');
    EXPECT_EQ(hold_released, 1);

    // a mouse button is held while the toolkit shows it down
    fake_input.key = KEYCODE_MOUSE_BASE + 2;
    fake_input.buttons = 2;
    EV_HandleEvent(EV_PUSH);
    EXPECT_EQ(hold_started, 2);
    // The key x is unbound; pressing it only makes the held action be checked again. Button 2
    // still shows as down, so the count stays at 1.
    PressKey('x');
    EXPECT_EQ(hold_released, 1);
    // The button state is cleared before the release event, since the check looks at the buttons
    // to decide whether the hold is over.
    fake_input.buttons = 0;
    fake_input.key = KEYCODE_MOUSE_BASE + 2;
    EXPECT_EQ(EV_HandleEvent(EV_RELEASE), 0);
    EXPECT_EQ(hold_released, 2);

    // a wheel code is released at the first check
    fake_input.dy = -1;
    EV_HandleEvent(EV_MOUSEWHEEL);
    EXPECT_EQ(hold_started, 3);
    // A wheel code has no state of being down, so the next key event already ends its hold.
    PressKey('x');
    EXPECT_EQ(hold_released, 3);

    // without a key (from a menu) nothing is held
    ExecuteCommandByName("T_Hold");
    // Run by name, the command has no key in CmdArg_Key and returns before it claims anything.
    EXPECT_EQ(hold_started, 3);
}

TEST_F(Input, AnotherKeyTakesTheHeldActionOver)
{
    SetBindings("general h T_Hold\n"
                "general j T_Hold\n");
    PressKey('h');
    PressKey('j'); // h is still down, but j holds the action now
    EXPECT_EQ(hold_started, 2);
    // Taking over ends the hold of h first, so its callback has run once while j counts as a
    // second start.
    EXPECT_EQ(hold_released, 1);
    ReleaseKey('h');
    EXPECT_EQ(hold_released, 1);
    ReleaseKey('j');
    EXPECT_EQ(hold_released, 2);
}

TEST_F(Input, MotionDrivesTheCurrentAction)
{
    grid.Scale = 1.0;
    grid.SetOrigin(0, 0);
    edit.map_x = 40;
    edit.map_y = -8;

    // The pointer's screen position and the map position are set separately, which shows which of
    // the two each action reads: the selection box takes map_x and map_y.
    fake_input.x = 10;
    fake_input.y = 10;
    edit.action = ACTION_SELBOX;
    EV_MouseMotion();
    EXPECT_DOUBLE_EQ(edit.selbox_x2, 40);
    EXPECT_DOUBLE_EQ(edit.selbox_y2, -8);
    EXPECT_TRUE(edit.pointer_in_window);

    edit.action = ACTION_DRAG;
    edit.click_screen_x = 5;
    edit.click_screen_y = 30;
    fake_input.x = 25;
    EV_MouseMotion();
    // Screen distance from the click to the pointer: 25 - 5 = 20 across and 10 - 30 = -20 down.
    EXPECT_EQ(edit.drag_screen_dx, 20);
    EXPECT_EQ(edit.drag_screen_dy, -20);
    EXPECT_DOUBLE_EQ(edit.drag_cur_x, 40);
    EXPECT_EQ(mouse_last_x, 25);

    // while panning the motion only pans: by the pointer's move since the last motion
    edit.action = ACTION_SELBOX;
    // A new map position would show up in selbox_x2 if the selection box were still updated during
    // panning.
    edit.map_x = 99;
    edit.panning_speed = 1;
    EV_ScrollMap(-1, 0, 0, 0);
    fake_input.x = 35;
    fake_input.y = 6;
    EV_MouseMotion();
    EXPECT_DOUBLE_EQ(edit.selbox_x2, 40);
    // The pointer went from (25, 10) to (35, 6), a move of (10, -4). At scale 1 the origin shifts
    // by -10 in x and by -4 in y, as the map's y axis points up.
    EXPECT_NEAR(grid.orig_x, -10, 1e-6);
    EXPECT_NEAR(grid.orig_y, -4, 1e-6);
    // Panning, the action and the origin are global state, so they are put back for later tests.
    EV_ScrollMap(1, 0, 0, 0);

    edit.action = ACTION_NOTHING;
    grid.SetOrigin(0, 0);
}

TEST_F(Input, NavigationKeysHoldAndRelease)
{
    SetBindings("general n T_Nav 100\n"
                "general SHIFT-n T_Nav 50\n");

    PressKey('n');
    PressKey('n');
    EXPECT_EQ(nav_started, 1);
    EXPECT_TRUE(edit.nav_active);

    // the same key with Shift (not lax) takes over from the first, keeping the speed it just set
    PressKey('n', MOD_SHIFT);
    EXPECT_EQ(nav_started, 2);
    EXPECT_EQ(nav_released, 0);
    EXPECT_FLOAT_EQ(edit.nav_right, 50);

    // The release is matched by key alone: Shift is not passed here, yet the navigation started
    // with Shift-n ends.
    ReleaseKey('n');
    EXPECT_EQ(nav_released, 1);
    EXPECT_FALSE(edit.nav_active);
    EXPECT_FLOAT_EQ(edit.nav_right, 0);
}

TEST_F(Input, NavigationStepIsCappedAt250ms)
{
    SetBindings("general n T_Nav 100\n"
                "general LAX-m T_Nav 100\n");
    grid.Scale = 1.0;
    grid.SetOrigin(0, 0);

    // The clock must be set before the press, because starting a navigation takes its first time
    // reading.
    fake_input.ticks = 1000;
    PressKey('n');
    fake_input.ticks = 3000; // a two-second stall
    Nav_Navigate();
    // The speed is in map units per second: 100 for 2 s would be 200, but the step is cut to 250
    // ms, giving 25.
    EXPECT_NEAR(grid.orig_x, 25.0, 1e-9);

    fake_input.ticks = 3100;
    Nav_Navigate();
    EXPECT_NEAR(grid.orig_x, 35.0, 1e-9);

    fake_input.ticks = 3000; // the counter went backwards: 10 ms
    Nav_Navigate();
    EXPECT_NEAR(grid.orig_x, 36.0, 1e-9);
    ReleaseKey('n');

    // a lax navigation runs twice as fast with Control and half with Shift
    grid.SetOrigin(0, 0);
    fake_input.ticks = 5000;
    PressKey('m', MOD_CTRL);
    EXPECT_TRUE(edit.nav_lax);
    fake_input.ticks = 5100;
    Nav_Navigate();
    // 100 ms at 100 units per second is 10, doubled by Control to 20.
    EXPECT_NEAR(grid.orig_x, 20.0, 1e-9);
    // The modifier is read anew at each step, so changing it mid-hold alters the speed: 10 halved
    // is 5, and 20 + 5 = 25.
    fake_input.state = MOD_SHIFT;
    fake_input.ticks = 5200;
    Nav_Navigate();
    EXPECT_NEAR(grid.orig_x, 25.0, 1e-9);
    ReleaseKey('m');
    grid.SetOrigin(0, 0);
}

TEST_F(Input, TimeDeltaCapsAndBackwardsCounter)
{
    fake_input.ticks = 100;
    // This call only sets the starting time; its result depends on whatever was read before.
    Nav_TimeDelta();
    fake_input.ticks = 150;
    EXPECT_EQ(Nav_TimeDelta(), 50u);
    fake_input.ticks = 10000;
    EXPECT_EQ(Nav_TimeDelta(), 250u);
    fake_input.ticks = 5;
    EXPECT_EQ(Nav_TimeDelta(), 10u);
    // The real reading is stored, not the adjusted step, so the next delta is measured from the
    // counter's new position.
    EXPECT_EQ(nav_time, 5u);
}

TEST_F(Input, LeavingEndsDrawingUnlessAMenuIsUp)
{
    edit.action = ACTION_DRAW_LINE;
    // While a menu is up, a leave event must not end the drawing.
    op_menu_active = true;
    EXPECT_EQ(EV_HandleEvent(EV_LEAVE), 1);
    EXPECT_EQ(edit.action, ACTION_DRAW_LINE);

    op_menu_active = false;
    edit.pointer_in_window = true;
    EV_HandleEvent(EV_LEAVE);
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_FALSE(edit.pointer_in_window);

    EXPECT_EQ(EV_HandleEvent(EV_FOCUS), 1);
    // An event number the handler does not know is reported as not handled.
    EXPECT_EQ(EV_HandleEvent(1000), 0);
}

TEST_F(Input, EscapeEndsEverything)
{
    SetBindings("general h T_Hold\n"
                "general n T_Nav 100\n");
    // A held action, a navigation, a drag and a sticky modifier are all active at once, so a
    // single Escape has to clear each of them.
    PressKey('h');
    PressKey('n');
    edit.action = ACTION_DRAG;
    edit.dragged = obj_ref_c(OBJ_THINGS, 3);
    edit.sticky_mod = MOD_META;
    StatusBar_Printf("META...");

    EV_EscapeKey();
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(edit.dragged.num, -1);
    EXPECT_FALSE(edit.nav_active);
    EXPECT_EQ(edit.sticky_mod, 0);
    EXPECT_STREQ(Rec_StatusText(), "");
}

TEST_F(Input, PanningFollowsThePointer)
{
    grid.Scale = 2.0;
    grid.SetOrigin(0, 0);
    edit.panning_speed = 1.0;
    edit.panning_lax = false;
    EV_ScrollMap(-1, 0, 0, 0);
    EXPECT_TRUE(edit.is_panning);
    // The pixel move (10, 4) is divided by the scale 2, giving 5 and 2. The origin moves left and
    // up, so the map point under the pointer stays with it.
    EV_ScrollMap(0, 10, 4, 0);
    EXPECT_NEAR(grid.orig_x, -5.0, 1e-6);
    EXPECT_NEAR(grid.orig_y, 2.0, 1e-6);
    EV_ScrollMap(1, 0, 0, 0);
    EXPECT_FALSE(edit.is_panning);
    grid.Scale = 1.0;
    grid.SetOrigin(0, 0);
}

} // namespace
