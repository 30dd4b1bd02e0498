// The 3D view's commands and navigation: the 21 commands of its table, the held-key navigation step,
// mouse navigation while panning, and pointer motion in the 3D view (hover pick, 3D drag update).
// Every move goes through View3D_SetPosition, so the camera stays finite and inside its box.
#include "view/r_commands.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_actions.h"
#include "edit/e_align.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "document/lib_util.h"
#include "view/r_adjust.h"
#include "view/r_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The first parameter as a float; false (the command then does nothing) when it is not finite.
static bool ParamDistance(float *d)
{
    *d = (float)atof(CmdArg_Param[0]);
    // atof accepts "inf" and "nan", which must not reach the camera position. Text without a
    // number reads as 0, which passes and gives an empty move.
    return std::isfinite(*d);
}

// The offsets are along the map's axes; callers turn forward and right into them first.
static void MoveBy(double dx, double dy, double dz)
{
    View3D_SetPosition(view3d.x + dx, view3d.y + dy, view3d.z + dz);
}

// Gravity on and locked: the camera may not rise or sink.
static bool GravityLocked()
{
    // Gravity without the lock does not stop a vertical move: the commands that rise or sink then
    // switch gravity off themselves.
    return view3d.gravity && render_lock_gravity;
}

// ---- Stepping --------------------------------------------------------------------------------------

static void StepAlong(double forward, double right)
{
    float d;
    if (!ParamDistance(&d)) return;
    // Forward is (Cos, Sin) and right is (Sin, -Cos). At an angle of 90 degrees, forward is (0, 1)
    // and right is (1, 0). A negative factor gives the opposite direction, so one formula serves
    // the four step commands.
    MoveBy(d * (forward * view3d.Cos + right * view3d.Sin), d * (forward * view3d.Sin - right * view3d.Cos),
           0);
    StatusBar_Redraw();
    Edit_Redraw();
}

static void CMD_3D_Forward()
{
    StepAlong(1, 0);
}
static void CMD_3D_Backward()
{
    StepAlong(-1, 0);
}
static void CMD_3D_Left()
{
    StepAlong(0, -1);
}
static void CMD_3D_Right()
{
    StepAlong(0, 1);
}

static void StepUp(double sign)
{
    float d;
    if (!ParamDistance(&d)) return;
    if (GravityLocked())
    {
        Beep("Gravity is on");
        return;
    }
    // A vertical step switches gravity off and leaves it off. The locked case has returned above
    // with the switch untouched.
    view3d.gravity = false;
    MoveBy(0, 0, sign * d);
    Edit_Redraw();
}

static void CMD_3D_Up()
{
    StepUp(1);
}
static void CMD_3D_Down()
{
    StepUp(-1);
}

static void CMD_3D_Turn()
{
    float d;
    if (!ParamDistance(&d)) return;
    // The parameter is in degrees and the angle in radians: 90 adds half of pi. Positive values
    // turn left, the same sense as the held turn-left command.
    view3d.TurnTo(view3d.angle + d * M_PI / 180.0);
    Edit_Redraw();
}

static void CMD_3D_DropToFloor()
{
    view3d.SnapToFloor();
    Edit_Redraw();
}

// ---- Display switches ------------------------------------------------------------------------------

static bool *SwitchNamed(const char *name)
{
    // The result points at the flag inside view3d, so 3D_Set and 3D_Toggle share one list of names
    // and write through the pointer. An unknown name gives null, which both report with a beep.
    if (y_stricmp(name, "tex") == 0) return &view3d.texturing;
    if (y_stricmp(name, "obj") == 0) return &view3d.sprites;
    if (y_stricmp(name, "light") == 0) return &view3d.lighting;
    if (y_stricmp(name, "grav") == 0) return &view3d.gravity;
    return nullptr;
}

static void CMD_3D_Set()
{
    const char *var = CmdArg_Param[0];
    const char *value = CmdArg_Param[1];
    if (!var[0])
    {
        Beep("3D_Set: missing var name");
        return;
    }
    if (!value[0])
    {
        Beep("3D_Set: missing value");
        return;
    }
    // The value is read as a number: 1 or more switches on, while 0, negative numbers and words
    // such as "on" switch off.
    bool *sw = SwitchNamed(var);
    if (!sw)
    {
        Beep("3D_Set: unknown var: %s", var);
        return;
    }
    *sw = atoi(value) > 0;
    Edit_Redraw();
}

static void CMD_3D_Toggle()
{
    const char *var = CmdArg_Param[0];
    if (!var[0])
    {
        Beep("3D_Toggle: missing var name");
        return;
    }
    bool *sw = SwitchNamed(var);
    if (!sw)
    {
        Beep("3D_Toggle: unknown var: %s", var);
        return;
    }
    *sw = !*sw;
    Edit_Redraw();
}

// ---- Wheel -----------------------------------------------------------------------------------------

static void CMD_3D_WHEEL_Move()
{
    float d;
    if (!ParamDistance(&d)) return;

    if (Exec_HasFlag("/LAX"))
    {
        // exactly one of them: both held together leave the plain distance
        int mod = input_seam.event_state() & MOD_ALL_MASK;
        // With /LAX a distance of 16 becomes 4 under Shift and 64 under Ctrl.
        if (mod == MOD_SHIFT)
            d *= 0.25f;
        else if (mod == MOD_CTRL)
            d *= 4.0f;
    }

    // A negative wheel_dy moves forward and a positive wheel_dx moves right. Both scale the
    // distance, so a wheel event of two steps goes twice as far.
    double F = -wheel_dy, R = wheel_dx;
    MoveBy(d * (F * view3d.Cos + R * view3d.Sin), d * (F * view3d.Sin - R * view3d.Cos), 0);
    StatusBar_Redraw();
    Edit_Redraw();
}

// ---- Press-and-hold navigation ---------------------------------------------------------------------

void View3D_StopNavForward()
{
    // Each release zeroes one speed and leaves the rest, so letting go of one key does not stop a
    // movement still held on another.
    edit.nav_fwd = 0;
}
void View3D_StopNavBack()
{
    edit.nav_back = 0;
}
void View3D_StopNavRight()
{
    edit.nav_right = 0;
}
void View3D_StopNavLeft()
{
    edit.nav_left = 0;
}
void View3D_StopNavUp()
{
    edit.nav_up = 0;
}
void View3D_StopNavDown()
{
    edit.nav_down = 0;
}
void View3D_StopNavTurnLeft()
{
    edit.nav_turn_left = 0;
}
void View3D_StopNavTurnRight()
{
    edit.nav_turn_right = 0;
}

// speed is a field of edit, named after Nav_Clear has run; turn speeds are kept in radians.
static void HoldNav(float edit_state_c::*speed, hold_release_func_t release, bool vertical, bool turn)
{
    // The speed is zeroed by the key's release, so a run without a key would leave the camera
    // moving with nothing to stop it.
    if (CmdArg_Key == 0) return;

    float value;
    if (!ParamDistance(&value)) return;

    if (vertical)
    {
        // The lock is tested before any speed is set, so a refused rise or sink leaves navigation
        // already running as it was.
        if (GravityLocked())
        {
            Beep("Gravity is on");
            return;
        }
        view3d.gravity = false;
    }

    // This must come before the speed is stored, or the clearing would wipe it. While navigation
    // is already active it is skipped, so the speeds of other held keys survive and directions
    // combine.
    if (!edit.nav_active) Nav_Clear();

    // Speeds are per second: map units for moves, radians for turns. A turn parameter of 180 is
    // stored as pi.
    edit.*speed = turn ? (float)(value * M_PI / 180.0) : value;

    Nav_SetKey(CmdArg_Key, release);
}

static void CMD_3D_NAV_Forward()
{
    HoldNav(&edit_state_c::nav_fwd, View3D_StopNavForward, false, false);
}
static void CMD_3D_NAV_Back()
{
    HoldNav(&edit_state_c::nav_back, View3D_StopNavBack, false, false);
}
static void CMD_3D_NAV_Right()
{
    HoldNav(&edit_state_c::nav_right, View3D_StopNavRight, false, false);
}
static void CMD_3D_NAV_Left()
{
    HoldNav(&edit_state_c::nav_left, View3D_StopNavLeft, false, false);
}
static void CMD_3D_NAV_Up()
{
    HoldNav(&edit_state_c::nav_up, View3D_StopNavUp, true, false);
}
static void CMD_3D_NAV_Down()
{
    HoldNav(&edit_state_c::nav_down, View3D_StopNavDown, true, false);
}
static void CMD_3D_NAV_TurnLeft()
{
    HoldNav(&edit_state_c::nav_turn_left, View3D_StopNavTurnLeft, false, true);
}
static void CMD_3D_NAV_TurnRight()
{
    HoldNav(&edit_state_c::nav_turn_right, View3D_StopNavTurnRight, false, true);
}

void R3D_NavTick()
{
    // Milliseconds become seconds, so the distance covered depends on the time passed and not on
    // the frame rate: a speed of 400 over 50 ms moves 20 units.
    double dt = Nav_TimeDelta() / 1000.0;

    double k = 1.0;
    if (edit.nav_lax)
    {
        // Ctrl wins when both are held, unlike the wheel command, where both together cancel out.
        // As the horizontal move squares the factor, Ctrl makes it 4 times as fast but rising and
        // turning twice; Shift gives a quarter and a half.
        int mod = EV_ShiftCtrlState();
        if (mod & MOD_CTRL)
            k = 2.0;
        else if (mod & MOD_SHIFT)
            k = 0.5;
    }

    if (edit.nav_fwd || edit.nav_back || edit.nav_right || edit.nav_left)
    {
        // Opposite keys are subtracted, so holding forward and back at equal speeds stands still.
        float F = edit.nav_fwd - edit.nav_back;
        float R = edit.nav_right - edit.nav_left;
        float dx = (float)(F * view3d.Cos + R * view3d.Sin);
        float dy = (float)(F * view3d.Sin - R * view3d.Cos);
        // the horizontal move takes the square of the factor
        MoveBy(dx * k * k * dt, dy * k * k * dt, 0);
    }

    // The vertical move is made separately with the plain factor, not its square.
    if (edit.nav_up || edit.nav_down) MoveBy(0, 0, (edit.nav_up - edit.nav_down) * k * dt);

    if (edit.nav_turn_left || edit.nav_turn_right)
    {
        // Left adds to the angle and right subtracts from it.
        double t = (edit.nav_turn_left - edit.nav_turn_right) * k * dt;
        t = std::max(-90.0, std::min(90.0, t));
        view3d.TurnTo(view3d.angle + t);
    }

    StatusBar_Redraw();
    Edit_Redraw();
}

// ---- Mouse -----------------------------------------------------------------------------------------

void R3D_MouseNavigate(int dx, int dy, int mod)
{
    double DX = 0, DY = 0;
    // Only the larger motion counts, with ties going to the horizontal. Screen y grows downwards,
    // so it is negated to make an upward motion positive.
    if (abs(dx) >= abs(dy))
        DX = dx;
    else
        DY = -dy;

    double f = (mod & MOD_SHIFT) ? 0.4 : 1.0;
    // Ctrl is tested last and so overrides Shift when both are held.
    if (mod & MOD_CTRL) f = 2.5;

    if (mod & MOD_ALT)
    {
        // With Alt the pointer moves the camera in the plane: up goes forward and sideways goes
        // sideways. panning_speed plays no part here.
        MoveBy(f * (DY * view3d.Cos + DX * view3d.Sin), f * (DY * view3d.Sin - DX * view3d.Cos), 0);
    }
    else
    {
        // Motion to the right lowers the angle, which turns right. With factor and panning speed
        // both 1, 48 pixels turn by pi / 10, or 18 degrees.
        view3d.TurnTo(view3d.angle - DX * f * edit.panning_speed * M_PI / 480.0);
        // Under locked gravity the view still turns, and just the rise is left out.
        if (!GravityLocked())
        {
            view3d.gravity = false;
            MoveBy(0, 0, DY * f * edit.panning_speed * 0.75);
        }
    }

    StatusBar_Redraw();
    Edit_Redraw();
}

float View3D_SectorDragStep(float dz)
{
    // Rounding goes away from zero, so leaving the dead zone gives a full step at once: 2 gives 0,
    // 3 gives 8, 9 gives 16 and -3 gives -8.
    if (dz > 2) return 8 * ceilf(dz / 8);
    if (dz < -2) return 8 * floorf(dz / 8);
    return 0;
}

static int FloorUnder(double x, double y, bool *found)
{
    obj_ref_c obj;
    // A point outside the sectors gives height 0 with found false, so the caller can tell it from
    // a real floor at 0.
    GetNearObject(obj, OBJ_SECTORS, x, y);
    *found = obj.num >= 0;
    return *found ? Sectors[obj.num]->floor_h : 0;
}

static void DragUpdate(int mx, int my)
{
    edit.drag_cur_x = edit.map_x;
    edit.drag_cur_y = edit.map_y;
    edit.drag_screen_dx = mx - edit.click_screen_x;
    edit.drag_screen_dy = my - edit.click_screen_y;

    // The limits keep a drag usable on something right at the camera and keep a distant one from
    // leaping.
    double D = std::max(20.0, std::min(1000.0, (double)edit.drag_point_dist));
    // At least 1, because the width is a divisor below.
    double W = std::max(1, Canvas_Width());
    // Map units per pixel at distance D, with half the canvas width spanning D: 400 units away on
    // a canvas 800 wide, a pixel is 1 unit. The vertical scale sv also allows for the pixel aspect
    // and equals sx when that is 100.
    double sx = D / (W / 2);
    double sv = D / (W * (100.0 / R3D_PixAspect()) / 2);

    if (edit.mode == OBJ_SECTORS)
    {
        // Upward motion raises: 30 pixels at a scale of 1 give 30, which is stepped to 32.
        edit.drag_sector_dz = View3D_SectorDragStep((float)((edit.click_screen_y - my) * sv));
    }
    else if (edit.mode == OBJ_THINGS && edit.drag_thing_up_down)
    {
        // The map position set at the top is put back to the start, so an up-down drag changes the
        // height alone.
        edit.drag_cur_x = edit.drag_start_x;
        edit.drag_cur_y = edit.drag_start_y;
        edit.drag_cur_z = edit.drag_start_z + (edit.click_screen_y - my) * sv;
    }
    else if (edit.mode == OBJ_THINGS)
    {
        double R = (mx - edit.click_screen_x) * sx;
        double F = 2 * (edit.click_screen_y - my) * sv; // forward counts twice
        edit.drag_cur_z = edit.drag_start_z;

        // Without a valid thing there is no ray to follow, so the drag uses the camera's own
        // forward and right directions.
        if (!is_thing(edit.drag_thing_num))
        {
            edit.drag_cur_x = edit.drag_start_x + R * view3d.Sin + F * view3d.Cos;
            edit.drag_cur_y = edit.drag_start_y - R * view3d.Cos + F * view3d.Sin;
        }
        else
        {
            const Thing *T = Things[edit.drag_thing_num];
            double tx = T->x / 4096.0, ty = T->y / 4096.0;
            // sideways first, then along the ray from the camera
            double px = tx + R * view3d.Sin, py = ty - R * view3d.Cos;
            // At least 1, so that a thing right at the camera does not cause a division by zero.
            double L = std::max(1.0, hypot(px - view3d.x, py - view3d.y));
            double qx = px + F * (px - view3d.x) / L, qy = py + F * (py - view3d.y) / L;

            bool t_found, q_found;
            int t_floor = FloorUnder(tx, ty, &t_found);
            int q_floor = FloorUnder(qx, qy, &q_found);
            // The height follows the floor: going from a floor at 0 to one at 24 adds 24. If
            // either point is outside the sectors, the start height stays.
            if (t_found && q_found) edit.drag_cur_z += q_floor - t_floor;

            // Only the displacement is carried over, because the drag's start point need not be
            // the thing's own position. The finish takes current minus start.
            edit.drag_cur_x = edit.drag_start_x + (qx - tx);
            edit.drag_cur_y = edit.drag_start_y + (qy - ty);
        }
    }

    Canvas_Redraw();
    StatusBar_Redraw();
}

void R3D_PointerMoved(int mx, int my, int mod, int dx, int dy)
{
    // Panning comes first, then adjusting. Both return before the pick, so the hovered object
    // stays the same while they run.
    if (edit.is_panning)
    {
        EV_ScrollMap(0, dx, dy, mod);
        return;
    }
    if (edit.action == ACTION_ADJUST_OFS)
    {
        View3D_AdjustPointerMotion(dx, dy);
        return;
    }

    // The pick overwrites view3d.hover in place, so the old value is copied first to detect a
    // change.
    obj_ref_c previous = view3d.hover;
    View3D_PickObject(&view3d.hover, mx, my);
    bool changed = view3d.hover != previous;

    switch (edit.action)
    {
    case ACTION_CLICK:
        Drag_CheckStart();
        if (changed) Edit_RefreshHighlight();
        break;
    case ACTION_DRAG:
        // The hover is still picked during a drag, but the highlight is not refreshed for it.
        DragUpdate(mx, my);
        break;
    default:
        if (changed) Edit_RefreshHighlight();
        break;
    }
}

// ---- The table -------------------------------------------------------------------------------------

static command_entry_t command_table[] = {
    {"3D_Set", nullptr, CMD_3D_Set, nullptr, "tex obj light grav", KCTX_NONE},
    {"3D_Toggle", nullptr, CMD_3D_Toggle, nullptr, "tex obj light grav", KCTX_NONE},
    {"3D_Forward", nullptr, CMD_3D_Forward, nullptr, nullptr, KCTX_NONE},
    {"3D_Backward", nullptr, CMD_3D_Backward, nullptr, nullptr, KCTX_NONE},
    {"3D_Left", nullptr, CMD_3D_Left, nullptr, nullptr, KCTX_NONE},
    {"3D_Right", nullptr, CMD_3D_Right, nullptr, nullptr, KCTX_NONE},
    {"3D_Up", nullptr, CMD_3D_Up, nullptr, nullptr, KCTX_NONE},
    {"3D_Down", nullptr, CMD_3D_Down, nullptr, nullptr, KCTX_NONE},
    {"3D_Turn", nullptr, CMD_3D_Turn, nullptr, nullptr, KCTX_NONE},
    {"3D_DropToFloor", nullptr, CMD_3D_DropToFloor, nullptr, nullptr, KCTX_NONE},
    {"3D_ACT_AdjustOfs", nullptr, CMD_3D_ACT_AdjustOfs, nullptr, nullptr, KCTX_NONE},
    {"3D_WHEEL_Move", nullptr, CMD_3D_WHEEL_Move, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Forward", nullptr, CMD_3D_NAV_Forward, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Back", nullptr, CMD_3D_NAV_Back, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Right", nullptr, CMD_3D_NAV_Right, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Left", nullptr, CMD_3D_NAV_Left, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Up", nullptr, CMD_3D_NAV_Up, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_Down", nullptr, CMD_3D_NAV_Down, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_TurnLeft", nullptr, CMD_3D_NAV_TurnLeft, nullptr, nullptr, KCTX_NONE},
    {"3D_NAV_TurnRight", nullptr, CMD_3D_NAV_TurnRight, nullptr, nullptr, KCTX_NONE},
    {"3D_Align", nullptr, CMD_LIN_Align, "/x /y /right /clear", nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

void R3D_AddCommands()
{
    // The table's first name stands for the whole table, so a second call adds nothing.
    if (FindEditorCommand("3D_Set")) return; // registered once per run
    // The list is passed without a length; its entry of nulls marks the end.
    M_RegisterCommandList(command_table);
}
