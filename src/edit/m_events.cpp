// Canvas input: event dispatch, keys and buttons through the binding contexts, the wheel, pointer
// motion by edit action, press-and-hold actions and navigation keys with their release callbacks, the
// navigation step, mouse panning, zooming about a point, Escape and MetaKey. Everything the toolkit
// knows about the current event is asked through input_seam.
#include "edit/m_events.h"

#include "document/lib_util.h"
#include "document/m_log.h"
#include "edit/e_actions.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include <cstdlib>

// Pointer position that the next motion delta is measured from. EV_MouseMotion moves it on after
// each motion, and EditAct_SetAction sets it when an offset adjustment begins.
int mouse_last_x, mouse_last_y;
// EV_HandleWheel fills these before it calls EV_HandleKey, which takes the wheel code from them
// and not from the seam.
int wheel_dx, wheel_dy;
bool op_menu_active;
unsigned int nav_time;

//------------------------------------------------------------------------------------------------------
// The toolkit's seam

static int TK_EventKey()
{
    return Fl::event_key();
}
static int TK_EventState()
{
    return Fl::event_state();
}
static int TK_EventDx()
{
    return Fl::event_dx();
}
static int TK_EventDy()
{
    return Fl::event_dy();
}
static int TK_EventX()
{
    return Fl::event_x();
}
static int TK_EventY()
{
    return Fl::event_y();
}
static bool TK_KeyDown(int key)
{
    return Fl::get_key(key) != 0;
}
static int TK_ButtonsDown()
{
    // FLTK keeps the button bits from bit 24 upward, so the shift puts button 1 in bit 0. With
    // button 3 down, 0x04000000 becomes 4, which is bit 2.
    return (Fl::event_buttons() >> 24) & 0x7F;
}
static unsigned int TK_Ticks()
{
    return (unsigned int)TimeGetMillies();
}

// Filled by position, so the order must match the fields of input_seam_t. Several neighbours share
// one signature, and the compiler would accept them swapped.
const input_seam_t toolkit_input_seam = {
    &TK_EventKey, &TK_EventState, &TK_EventDx,     &TK_EventDy, &TK_EventX,
    &TK_EventY,   &TK_KeyDown,    &TK_ButtonsDown, &TK_Ticks,
};

// A copy, so replacing its functions leaves toolkit_input_seam intact for putting back.
input_seam_t input_seam = toolkit_input_seam;

//------------------------------------------------------------------------------------------------------
// Held keys

struct hold_key_t
{
    keyval_t key = 0; // 0: none
    hold_release_func_t release = nullptr;
    // Modifier bits to ignore when a later press is compared with this one. Both sides are ORed
    // with them, so they drop out of the comparison.
    keyval_t lax_mod = 0;
};

enum
{
    MAX_NAV_KEYS = 20,
};

static hold_key_t action_key;
static hold_key_t nav_keys[MAX_NAV_KEYS];

static keyval_t LaxModOfCommand()
{
    // Callers store the result with the held key, because the comparison happens on a later press.
    return Exec_HasFlag("/LAX") ? (MOD_SHIFT | MOD_CTRL) : 0;
}

// A mouse button stays held while the toolkit shows it down, a wheel code never, any other key while
// the toolkit reports it down.
static bool KeyStillHeld(keyval_t key)
{
    int base = KeyBase(key);

    if (IsMouseButton(key))
    {
        int button = base - KEYCODE_MOUSE_BASE;
        // Button n is bit n-1, so button 3 tests the value 4. IsMouseButton also accepts button 8,
        // which the seam does not report, so that one counts as released.
        return button <= 7 && (input_seam.buttons_down() & (1 << (button - 1))) != 0;
    }
    if (IsWheelKey(key)) return false;

    // Only the base code is asked for, so letting go of Shift or Control alone does not end a
    // hold.
    return input_seam.key_down(base);
}

void EditAct_SetAction(int action)
{
    // Leaving the old action first restores the cursor if that action had changed it.
    EditAct_ClearAction();

    if (action == ACTION_ADJUST_OFS)
    {
        // Starts the deltas at the present pointer position, so the first motion does not include
        // travel from before the action.
        mouse_last_x = input_seam.event_x();
        mouse_last_y = input_seam.event_y();
        MainWin_SetCursor(FL_CURSOR_HAND);
    }

    edit.action = action;
}

void EditAct_ClearAction()
{
    // The cursor is reset only for the action that set it. Other actions leave it alone, including
    // the hand shown while panning.
    if (edit.action == ACTION_ADJUST_OFS) MainWin_SetCursor(FL_CURSOR_DEFAULT);
    edit.action = ACTION_NOTHING;
}

bool EditAct_SetActionKey(keyval_t key, hold_release_func_t release)
{
    keyval_t lax_mod = LaxModOfCommand();

    if (action_key.key)
    {
        keyval_t held = action_key.lax_mod;
        // With /LAX held, plain "a" and Shift+"a" both become Shift+Ctrl+"a" and match. Without it
        // the mask is 0 and the modifiers must be identical.
        if ((action_key.key | held) == (key | held) && action_key.release == release)
            return false; // auto-repeat of the same key

        hold_release_func_t old_release = action_key.release;
        // Emptied before the callback runs, so a callback that gets back into this code finds no
        // held key and cannot be called twice.
        action_key = hold_key_t();
        if (old_release) old_release();
    }

    action_key.key = key;
    action_key.release = release;
    action_key.lax_mod = lax_mod;
    return true;
}

void EditAct_CheckActionKey()
{
    if (!action_key.key || KeyStillHeld(action_key.key)) return;

    hold_release_func_t release = action_key.release;
    action_key = hold_key_t();
    if (release) release();
}

bool Nav_SetKey(keyval_t key, hold_release_func_t release)
{
    // On the first key the result is thrown away; the call only restarts the clock, so the first
    // step does not count the idle time before the press. It has to come before nav_active is set.
    if (!edit.nav_active) Nav_TimeDelta();

    edit.nav_active = true;
    // One flag serves all navigation keys, so the latest command decides it, even on an
    // auto-repeat.
    edit.nav_lax = Exec_HasFlag("/LAX");
    keyval_t lax_mod = LaxModOfCommand();

    // The first empty slot is only remembered here, since a later slot may already hold this key.
    int free_slot = -1;

    for (int i = 0; i < MAX_NAV_KEYS; i++)
    {
        hold_key_t &slot = nav_keys[i];

        if (!slot.key)
        {
            if (free_slot < 0) free_slot = i;
            continue;
        }

        if ((slot.key | slot.lax_mod) == (key | slot.lax_mod) && slot.release == release)
            return false; // auto-repeat

        if (KeyBase(slot.key) == KeyBase(key))
        {
            // The same key with other modifiers takes over. When it holds the same navigation its
            // command has just set the new speed, which the old release would zero again.
            hold_release_func_t old_release = slot.release;
            slot = hold_key_t();
            if (old_release && old_release != release) old_release();
            if (free_slot < 0) free_slot = i;
        }
    }

    if (free_slot >= 0)
    {
        nav_keys[free_slot].key = key;
        nav_keys[free_slot].release = release;
        nav_keys[free_slot].lax_mod = lax_mod;
    }
    return true;
}

void Nav_UpdateKeys()
{
    // Worked out afresh: it stays false unless some slot below is still held.
    edit.nav_active = false;

    for (int i = 0; i < MAX_NAV_KEYS; i++)
    {
        hold_key_t &slot = nav_keys[i];
        if (!slot.key) continue;

        if (KeyStillHeld(slot.key))
        {
            edit.nav_active = true;
            continue;
        }

        hold_release_func_t release = slot.release;
        slot = hold_key_t();
        if (release) release();
    }
}

void Nav_Clear()
{
    edit.nav_fwd = edit.nav_back = 0;
    edit.nav_left = edit.nav_right = 0;
    edit.nav_up = edit.nav_down = 0;
    edit.nav_turn_left = edit.nav_turn_right = 0;
    edit.nav_lax = false;
}

// Release callbacks are dropped without being called; Nav_Clear has already zeroed the speeds.
void Nav_ClearAll()
{
    Nav_Clear();
    for (hold_key_t &slot : nav_keys)
        slot = hold_key_t();
    edit.nav_active = false;
}

unsigned int Nav_TimeDelta()
{
    unsigned int now = input_seam.ticks();
    unsigned int prev = nav_time;
    nav_time = now;

    // The subtraction is unsigned and would wrap to a huge value here. nav_time is already
    // updated, so the next call measures normally again.
    if (now < prev) return 10;
    unsigned int delta = now - prev;
    return delta > 250 ? 250 : delta;
}

void Nav_Navigate()
{
    // The 3D view takes its own step, and this function's clock is not read for it.
    if (edit.render3d)
    {
        View3D_NavTick();
        return;
    }

    // the step never jumps further than a quarter of a second's travel, however long the stall
    double dt = Nav_TimeDelta() / 1000.0;

    double factor = 1.0;
    if (edit.nav_lax)
    {
        int state = input_seam.event_state();
        // Control is tested first, so Control with Shift doubles the speed. A speed of 400 over 16
        // ms pans 6.4 units, or 12.8 with Control.
        if (state & MOD_CTRL)
            factor = 2.0;
        else if (state & MOD_SHIFT)
            factor = 0.5;
    }

    if (edit.nav_left != 0 || edit.nav_right != 0 || edit.nav_up != 0 || edit.nav_down != 0)
    {
        // Opposite directions are subtracted, so equal speeds left and right cancel out.
        grid.PanBy(dt * factor * (edit.nav_right - edit.nav_left),
                   dt * factor * (edit.nav_up - edit.nav_down));
    }

    Edit_Redraw();
}

//------------------------------------------------------------------------------------------------------
// Events

static int WheelCode(int dx, int dy)
{
    // The larger movement wins and a tie counts as vertical: (-3, 1) gives left, (2, 2) gives
    // down.
    if (abs(dx) > abs(dy)) return dx < 0 ? KEYCODE_WHEEL_LEFT : KEYCODE_WHEEL_RIGHT;
    return dy < 0 ? KEYCODE_WHEEL_UP : KEYCODE_WHEEL_DOWN;
}

static void ClearStickyMod()
{
    // The status bar is cleared only when a modifier was pending, so other messages survive.
    if (edit.sticky_mod)
    {
        edit.sticky_mod = 0;
        StatusBar_Clear();
    }
}

keyval_t EV_TranslatedKey(int event)
{
    int key = (event == EV_MOUSEWHEEL) ? WheelCode(input_seam.event_dx(), input_seam.event_dy())
                                       : input_seam.event_key();
    return M_TranslateKey(key, input_seam.event_state());
}

int EV_ShiftCtrlState()
{
    return input_seam.event_state() & (MOD_SHIFT | MOD_CTRL);
}

int EV_HandleKey(int event)
{
    // releases are noticed on every key, button and wheel event
    EditAct_CheckActionKey();
    if (edit.nav_active) Nav_UpdateKeys();

    if (event == EV_KEYUP || event == EV_RELEASE) return 0;

    int raw_key = (event == EV_MOUSEWHEEL) ? WheelCode(wheel_dx, wheel_dy) : input_seam.event_key();
    int state = input_seam.event_state();

    bool used_sticky = false;
    if (edit.sticky_mod)
    {
        StatusBar_Clear();
        // The pending modifier replaces the real state instead of adding to it. It is used up
        // before any command runs, so a command can set a new one.
        state = edit.sticky_mod;
        edit.sticky_mod = 0;
        used_sticky = true;
    }

    keyval_t key = M_TranslateKey(raw_key, state);
    // A modifier key pressed by itself translates to 0 and counts as used.
    if (key == 0) return 1;

    // The first context that takes the key ends the search, so browser, 3D and mode bindings come
    // before the general ones.
    if (MainWin_BrowserShown() && ExecuteKey(key, KCTX_Browser)) return 1;
    if (edit.render3d && ExecuteKey(key, KCTX_Render)) return 1;

    bind_context_e mode_context = M_ModeToKeyContext(edit.mode);
    if (mode_context != KCTX_NONE && ExecuteKey(key, mode_context)) return 1;
    if (ExecuteKey(key, KCTX_General)) return 1;

    // FLTK sends the drags and the release only to a widget that accepted the push, so a push
    // counts as used even when nothing is bound to it.
    return (used_sticky || event == EV_PUSH) ? 1 : 0;
}

int EV_HandleButton(int event)
{
    // a sticky modifier never applies to a button
    ClearStickyMod();

    // Done before the binding runs, so that its command sees the map position under the pointer.
    Canvas_UpdatePointerMapPos();

    if (input_seam.buttons_down()) Canvas_MakePushed();

    if (IsMouseButton((keyval_t)input_seam.event_key())) return EV_HandleKey(event);
    return 0;
}

int EV_HandleWheel()
{
    ClearStickyMod();
    Canvas_UpdatePointerMapPos();

    wheel_dx = input_seam.event_dx();
    wheel_dy = input_seam.event_dy();

    if (wheel_dx != 0 || wheel_dy != 0) EV_HandleKey(EV_MOUSEWHEEL);
    return 1;
}

static void MouseMotion2D(int dx, int dy, int modifiers)
{
    edit.pointer_in_window = true;
    Canvas_UpdatePointerMapPos();

    // While panning, motion only scrolls; the current action gets no updates until panning ends.
    if (edit.is_panning)
    {
        EV_ScrollMap(0, dx, dy, modifiers);
        return;
    }

    StatusBar_Redraw();

    switch (edit.action)
    {
    case ACTION_CLICK:
        Drag_CheckStart();
        Edit_RefreshHighlight();
        break;

    case ACTION_SELBOX:
        edit.selbox_x2 = edit.map_x;
        edit.selbox_y2 = edit.map_y;
        Canvas_Redraw();
        break;

    case ACTION_DRAG:
        // Measured from the click point and not summed from deltas, so errors cannot build up.
        edit.drag_screen_dx = input_seam.event_x() - edit.click_screen_x;
        edit.drag_screen_dy = input_seam.event_y() - edit.click_screen_y;
        edit.drag_cur_x = edit.map_x;
        edit.drag_cur_y = edit.map_y;
        if (edit.mode == OBJ_VERTICES && edit.dragged.valid())
            Edit_RefreshHighlight(); // shows a merge target
        Canvas_Redraw();
        break;

    case ACTION_TRANSFORM:
        Transform_Update();
        break;

    case ACTION_DRAW_LINE:
        Edit_Redraw();
        break;

    default:
        Edit_RefreshHighlight();
        break;
    }
}

void EV_MouseMotion()
{
    int x = input_seam.event_x();
    int y = input_seam.event_y();
    int dx = x - mouse_last_x;
    int dy = y - mouse_last_y;
    int modifiers = input_seam.event_state() & MOD_ALL_MASK;

    if (edit.render3d)
        View3D_PointerMoved(x, y, modifiers, dx, dy);
    else
        MouseMotion2D(dx, dy, modifiers);

    // Stored last, so the handlers above can still read the previous position.
    mouse_last_x = x;
    mouse_last_y = y;
}

int EV_HandleEvent(int event)
{
    switch (event)
    {
    case EV_PUSH:
    case EV_RELEASE:
        return EV_HandleButton(event);

    case EV_ENTER:
        if (main_win_ready)
        {
            edit.pointer_in_window = true;
            Canvas_UpdatePointerMapPos();
            Canvas_TakeFocus();
            Edit_Redraw();
        }
        else
            edit.pointer_in_window = false;
        return 1;

    case EV_LEAVE:
        // While an operation menu is up, leaving the canvas changes nothing, and a line being
        // drawn is kept.
        if (!op_menu_active)
        {
            edit.pointer_in_window = false;
            if (edit.action == ACTION_DRAW_LINE) EditAct_ClearAction();
            Edit_Redraw();
        }
        return 1;

    case EV_DRAG:
    case EV_MOVE:
        if (main_win_ready) EV_MouseMotion();
        return 1;

    case EV_FOCUS:
        // FLTK gives a widget keyboard focus only if it returns nonzero here.
        return 1;

    case EV_KEYDOWN:
    case EV_KEYUP:
    case EV_SHORTCUT:
        return EV_HandleKey(event);

    case EV_MOUSEWHEEL:
        EV_HandleWheel();
        return 1;

    default:
        return 0;
    }
}

//------------------------------------------------------------------------------------------------------
// Panning, zoom, Escape, MetaKey

void EV_ScrollMap(int mode, int dx, int dy, int modifiers)
{
    if (mode < 0)
    {
        edit.is_panning = true;
        MainWin_SetCursor(FL_CURSOR_HAND);
        return;
    }
    if (mode > 0)
    {
        edit.is_panning = false;
        MainWin_SetCursor(FL_CURSOR_DEFAULT);
        return;
    }

    // Modifiers affect panning only when panning_lax is set.
    if (!edit.panning_lax) modifiers = 0;

    if (dx == 0 && dy == 0) return;

    if (edit.render3d)
    {
        View3D_MouseNavigate(dx, dy, modifiers);
        return;
    }

    // the map follows the pointer
    float speed = (float)(edit.panning_speed / grid.Scale);
    // Screen y grows downward, hence the opposite signs. At panning_speed 1 and scale 2, a move of
    // (10, 4) pixels pans by (-5, 2).
    grid.PanBy(-dx * speed, dy * speed);
}

void EV_Zoom(int delta, double x, double y)
{
    // Must be read before BumpScale changes it, since ZoomAbout needs the earlier scale to keep
    // the point in place.
    float old_scale = (float)grid.Scale;
    grid.BumpScale(delta);
    grid.ZoomAbout(x, y, old_scale);
}

void EV_EscapeKey()
{
    Nav_ClearAll();

    ClearStickyMod();
    EditAct_ClearAction();
    StatusBar_Clear();

    edit.clicked.clear();
    edit.dragged.clear();
    edit.split_line.clear();
    edit.draw_from.clear();

    Edit_RefreshHighlight();
    Edit_Redraw();
}

void CMD_MetaKey()
{
    if (edit.sticky_mod)
    {
        ClearStickyMod();
        return;
    }

    StatusBar_Printf("META...");
    // Lasts until EV_HandleKey applies it to the next key, or a button, wheel movement or Escape
    // drops it.
    edit.sticky_mod = MOD_META;
}

// Held keys are forgotten without calling their release callbacks, and the fields of edit are not
// touched.
void Events_Reset()
{
    mouse_last_x = mouse_last_y = 0;
    wheel_dx = wheel_dy = 0;
    op_menu_active = false;
    nav_time = 0;
    action_key = hold_key_t();
    for (hold_key_t &k : nav_keys)
        k = hold_key_t();
}
