// The 3D view's commands and navigation, run from bindings of the render context through the scripted
// input seam: stepping, switches, the wheel, held keys with their Shift and Ctrl ratios, mouse
// navigation and the sector-drag step.
#include "document/m_config.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/fake_input.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"
#include "view/r_commands.h"
#include "view/r_render.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// Drives the 3D view's commands against the global camera, with bindings and time under the test's
// control. A test either binds a key through Bind, sends scripted events and advances the clock
// with Step, or calls a command by name through Run, and then reads view3d or the status text. The
// constructor empties the global binding list and puts the camera at (0, 0, 100) facing +x, so
// expected distances can be read straight off x, y and z. The destructor puts the bindings back
// and leaves the 3D mode.
class View3DCommandsTest : public ::testing::Test
{
  protected:
    FakeInputGuard input;
    OptionState options;
    // Copied before the constructor's body runs, so it holds the bindings as they were before the
    // clear.
    std::vector<binding_rec_t> saved_bindings = all_bindings;

    View3DCommandsTest()
    {
        R3D_AddCommands();
        all_bindings.clear();
        edit.render3d = true;
        view3d.TurnTo(0);
        View3D_SetPosition(0, 0, 100);
        view3d.gravity = false;
    }
    ~View3DCommandsTest() override
    {
        all_bindings = saved_bindings;
        edit.render3d = false;
    }

    void Bind(const char *key, const char *cmd, std::vector<const char *> params)
    {
        // Zeroed, so parameters the caller doesn't give stay empty strings.
        binding_rec_t b{};
        b.key = M_ParseKeyString(key);
        // A failed assertion here returns from Bind only; the calling test carries on without the
        // binding.
        ASSERT_NE(b.key, 0u) << key;
        b.context = KCTX_Render;
        b.cmd = FindEditorCommand(cmd);
        ASSERT_NE(b.cmd, nullptr) << cmd;
        for (size_t i = 0; i < params.size(); i++)
            snprintf(b.param[i], MAX_BIND_LENGTH, "%s", params[i]);
        all_bindings.push_back(b);
    }

    // One navigation step ms milliseconds after the previous one.
    void Step(unsigned ms)
    {
        // The clock has to advance before the tick, which moves by the time passed since the
        // previous one.
        fake_input.ticks += ms;
        R3D_NavTick();
    }

    static void Run(const char *cmd, const char *p1 = "", const char *p2 = "")
    {
        // True means the command was found and run, not that it accepted its arguments: the error
        // cases below pass here too and show up only in the status text.
        ASSERT_TRUE(ExecuteCommandByName(cmd, p1, p2));
    }
};

TEST_F(View3DCommandsTest, HeldKeysMoveBySpeedTimesTimeWithTheSquareOfTheFactorHorizontally)
{
    Bind("LAX-UP", "3D_NAV_Forward", {"400", "/LAX"});
    Bind("LAX-PGUP", "3D_NAV_Up", {"400", "/LAX"});

    // modifiers of the held step: none, Ctrl, Shift, both (Ctrl wins)
    struct
    {
        int state;
        // At 400 a second, 100 ms gives 40. Ctrl doubles the rise to 80 but quadruples the forward
        // move to 160; Shift halves the rise to 20 and quarters the move to 10.
        double ahead, rise;
    } cases[] = {{0, 40, 40}, {FL_CTRL, 160, 80}, {FL_SHIFT, 10, 20}, {FL_CTRL | FL_SHIFT, 160, 80}};
    for (auto &c : cases)
    {
        View3D_SetPosition(0, 0, 100);
        PressKey(FL_Up, c.state);
        PressKey(FL_Page_Up, c.state);
        Step(100);
        EXPECT_NEAR(view3d.x, c.ahead, 1e-3) << c.state;
        EXPECT_NEAR(view3d.y, 0, 1e-3);
        EXPECT_NEAR(view3d.z, 100 + c.rise, 1e-3) << c.state;
        ReleaseKey(FL_Up);
        ReleaseKey(FL_Page_Up);
        EXPECT_FALSE(edit.nav_active);
    }
    EXPECT_FALSE(view3d.gravity); // the rise switched it off
}

TEST_F(View3DCommandsTest, AStallCountsAsAQuarterSecondAndOneOfTwoHeldKeysKeepsMoving)
{
    Bind("UP", "3D_NAV_Forward", {"400"});
    Bind("LEFT", "3D_NAV_TurnLeft", {"90"});
    PressKey(FL_Up);
    Step(2000);
    // The 2000 ms gap is cut to 250 ms, so 400 a second gives 100 and not 800.
    EXPECT_NEAR(view3d.x, 100, 1e-3);

    PressKey(FL_Left);
    Step(100);
    EXPECT_NEAR(view3d.angle, M_PI / 2 * 0.1, 1e-6);
    ReleaseKey(FL_Left);
    EXPECT_TRUE(edit.nav_active);
    double a = view3d.angle;
    double x = view3d.x;
    Step(100);
    EXPECT_DOUBLE_EQ(view3d.angle, a);
    // The camera now faces 9 degrees off the x axis, so a 40 unit step adds about 39.5 to x.
    EXPECT_GT(view3d.x, x + 39);

    // a run from a menu (no key) does nothing
    ReleaseKey(FL_Up);
    Run("3D_NAV_Forward", "400");
    EXPECT_FALSE(edit.nav_active);
}

TEST_F(View3DCommandsTest, AHeldRiseStopsAtTheEdgeOfTheCameraBox)
{
    // Even one 250 ms step at this speed is about 2.5e29 units, far past the limit, so the height
    // must be clamped.
    Bind("PGUP", "3D_NAV_Up", {"1e30"});
    PressKey(FL_Page_Up);
    for (int i = 0; i < 5; i++)
        Step(250);
    EXPECT_DOUBLE_EQ(view3d.z, CAMERA_LIMIT_Z);
    EXPECT_TRUE(std::isfinite(view3d.x));
}

TEST_F(View3DCommandsTest, SteppingTurningAndTheGravityLock)
{
    view3d.TurnTo(M_PI / 2); // looking along +y
    Run("3D_Forward", "10");
    EXPECT_NEAR(view3d.y, 10, 1e-9);
    Run("3D_Right", "5");
    EXPECT_NEAR(view3d.x, 5, 1e-9);
    Run("3D_Left", "5");
    Run("3D_Backward", "10");
    EXPECT_NEAR(view3d.x, 0, 1e-9);
    EXPECT_NEAR(view3d.y, 0, 1e-9);

    view3d.TurnTo(0);
    Run("3D_Turn", "90");
    EXPECT_NEAR(view3d.angle, M_PI / 2, 1e-6);
    Run("3D_Turn", "-90");
    // From 90 degrees, two turns of -90 end at -90, which is stored wrapped as 270.
    Run("3D_Turn", "-90");
    EXPECT_NEAR(view3d.angle, 3 * M_PI / 2, 1e-6);
    // Parameters that aren't finite numbers leave the angle and position as they were.
    Run("3D_Turn", "nan");
    Run("3D_Forward", "inf");
    EXPECT_NEAR(view3d.angle, 3 * M_PI / 2, 1e-6);
    EXPECT_NEAR(view3d.x, 0, 1e-9);

    Run("3D_Up", "8");
    EXPECT_DOUBLE_EQ(view3d.z, 108);
    view3d.gravity = true;
    // With the lock on, a vertical step is refused and gravity stays on; once unlocked, the same
    // step moves and switches gravity off.
    render_lock_gravity = true;
    Run("3D_Down", "8");
    EXPECT_STREQ(Rec_StatusText(), "Gravity is on");
    EXPECT_DOUBLE_EQ(view3d.z, 108);
    render_lock_gravity = false;
    Run("3D_Down", "8");
    EXPECT_DOUBLE_EQ(view3d.z, 100);
    EXPECT_FALSE(view3d.gravity);
}

TEST_F(View3DCommandsTest, SwitchCommandsAndTheirErrors)
{
    view3d.texturing = true;
    Run("3D_Set", "tex", "0");
    EXPECT_FALSE(view3d.texturing);
    // Names match in either case, and a nonzero value counts as on.
    Run("3D_Set", "TEX", "2");
    EXPECT_TRUE(view3d.texturing);
    // Expecting all three on afterwards relies on their being off before; the constructor sees to
    // gravity.
    Run("3D_Toggle", "light");
    Run("3D_Toggle", "obj");
    Run("3D_Toggle", "grav");
    EXPECT_TRUE(view3d.lighting && view3d.sprites && view3d.gravity);

    struct
    {
        const char *cmd, *p1, *p2, *beep;
    } errors[] = {
        {"3D_Set", "", "", "3D_Set: missing var name"},
        {"3D_Set", "tex", "", "3D_Set: missing value"},
        {"3D_Set", "foo", "1", "3D_Set: unknown var: foo"},
        {"3D_Toggle", "", "", "3D_Toggle: missing var name"},
        {"3D_Toggle", "foo", "", "3D_Toggle: unknown var: foo"},
    };
    for (auto &e : errors)
    {
        Run(e.cmd, e.p1, e.p2);
        EXPECT_STREQ(Rec_StatusText(), e.beep);
    }
    // A rejected command must leave every switch as it was.
    EXPECT_TRUE(view3d.texturing && view3d.lighting && view3d.sprites && view3d.gravity);
}

TEST_F(View3DCommandsTest, TheWheelMovesWithItsFactorOnlyForExactlyShiftOrExactlyCtrl)
{
    Bind("LAX-WHEEL_UP", "3D_WHEEL_Move", {"32", "/LAX"});
    struct
    {
        int state;
        // Shift gives a quarter, 32 to 8, and Ctrl four times, 128; both together match neither
        // and give the plain 32.
        double ahead;
    } cases[] = {{0, 32}, {FL_SHIFT, 8}, {FL_CTRL, 128}, {FL_SHIFT | FL_CTRL, 32}};
    for (auto &c : cases)
    {
        View3D_SetPosition(0, 0, 100);
        fake_input.state = c.state;
        fake_input.dx = 0;
        fake_input.dy = -1;
        EV_HandleEvent(EV_MOUSEWHEEL);
        EXPECT_NEAR(view3d.x, c.ahead, 1e-4) << c.state;
        EXPECT_NEAR(view3d.y, 0, 1e-4);
    }
    // a sideways wheel moves right (the camera looks along +x: right is -y)
    View3D_SetPosition(0, 0, 100);
    fake_input.state = 0;
    // Run bypasses the event handler, so the wheel deltas are set directly.
    wheel_dx = 1;
    wheel_dy = 0;
    Run("3D_WHEEL_Move", "32");
    EXPECT_NEAR(view3d.y, -32, 1e-4);
}

TEST_F(View3DCommandsTest, MouseNavigationTakesTheLargerComponent)
{
    edit.panning_speed = 1;
    // Equal components count as a turn; 5 to the right from angle 0 wraps to just under a full
    // circle.
    R3D_MouseNavigate(5, -5, 0); // turns only (moving right turns right)
    EXPECT_NEAR(view3d.angle, 2 * M_PI - 5 * M_PI / 480, 1e-9);
    EXPECT_DOUBLE_EQ(view3d.z, 100);

    view3d.TurnTo(0);
    view3d.gravity = true;
    R3D_MouseNavigate(4, -5, 0); // rises only, and gravity goes off
    EXPECT_DOUBLE_EQ(view3d.angle, 0);
    EXPECT_DOUBLE_EQ(view3d.z, 100 + 5 * 0.75);
    EXPECT_FALSE(view3d.gravity);

    // Alt moves in the plane; Shift 0.4, Ctrl 2.5 (Ctrl wins)
    struct
    {
        int mod;
        double ahead;
    } cases[] = {{MOD_ALT, 10},
                 {MOD_ALT | MOD_SHIFT, 4},
                 {MOD_ALT | MOD_CTRL, 25},
                 {MOD_ALT | MOD_CTRL | MOD_SHIFT, 25}};
    for (auto &c : cases)
    {
        // Each case starts afresh, as moves would otherwise add up.
        View3D_SetPosition(0, 0, 100);
        R3D_MouseNavigate(0, -10, c.mod);
        EXPECT_NEAR(view3d.x, c.ahead, 1e-9) << c.mod;
    }
}

TEST(View3DDrag, SectorDragMovesInWholeStepsOfEightWithADeadZone)
{
    struct
    {
        // Sizes up to 2 give 0; larger ones round away from zero to a multiple of 8, so 17 gives
        // 24, -9 gives -16, and 8 stays 8.
        float dz, step;
    } cases[] = {{3, 8}, {17, 24}, {-2, 0}, {2, 0}, {-2.5f, -8}, {-9, -16}, {0, 0}, {8, 8}};
    for (auto &c : cases)
        EXPECT_FLOAT_EQ(View3D_SectorDragStep(c.dz), c.step) << c.dz;
}

} // namespace
