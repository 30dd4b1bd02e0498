// Input on the map canvas: keys, mouse buttons and wheel movements become bindable keys that run their
// commands through the binding contexts; pointer motion drives the current edit action; held keys keep
// press-and-hold actions and navigation alive until they are let go. The toolkit is reached through a
// small input seam, so the whole of it runs (and is tested) without a display.
#ifndef VARNEL_M_EVENTS_H
#define VARNEL_M_EVENTS_H

#include "edit/m_keys.h"

#include <vector>

// The value of edit.action.
enum editor_action_e
{
    ACTION_NOTHING = 0,
    ACTION_CLICK = 1,
    ACTION_SELBOX = 2,
    ACTION_DRAG = 3,
    ACTION_TRANSFORM = 4,
    ACTION_ADJUST_OFS = 5,
    ACTION_DRAW_LINE = 6,
};

// Toolkit event numbers handled here.
enum
{
    EV_PUSH = 1,
    EV_RELEASE = 2,
    EV_ENTER = 3,
    EV_LEAVE = 4,
    EV_DRAG = 5,
    EV_FOCUS = 6,
    EV_KEYDOWN = 8,
    EV_KEYUP = 9,
    EV_MOVE = 11,
    EV_SHORTCUT = 12,
    EV_MOUSEWHEEL = 19,
};

// Called once when the key that holds a press-and-hold command is found released.
typedef void (*hold_release_func_t)();

// What the input handler asks of the toolkit about the current event and the devices.
struct input_seam_t
{
    int (*event_key)();   // key or button code of the current event
    int (*event_state)(); // modifier state bits (MOD_SHIFT, MOD_CTRL, MOD_ALT, MOD_META)
    int (*event_dx)();    // wheel deltas of a wheel event
    int (*event_dy)();
    int (*event_x)(); // pointer position in the window
    int (*event_y)();
    bool (*key_down)(int key); // is this key down now
    int (*buttons_down)();     // bit n-1 set while mouse button n is down (buttons 1..7)
    unsigned int (*ticks)();   // milliseconds of a tick counter
};

// The seam in use; starts as the toolkit's, tests put their own in.
extern input_seam_t input_seam;
// The toolkit's seam.
extern const input_seam_t toolkit_input_seam;

extern int mouse_last_x, mouse_last_y; // pointer position at the previous motion event
extern int wheel_dx, wheel_dy;         // deltas of the last wheel event, read by WHEEL_Scroll
extern bool op_menu_active;            // an operation menu is popped up
extern unsigned int nav_time;          // tick count of the previous navigation step

// 1 when the event was used, else 0 (the canvas then gives it the toolkit's default handling).
int EV_HandleEvent(int event);
int EV_HandleKey(int event);
int EV_HandleButton(int event);
int EV_HandleWheel();
void EV_MouseMotion();

// The current event's key with the current modifiers (the wheel code for a wheel event).
keyval_t EV_TranslatedKey(int event);
// The Shift and Control bits of the current modifier state.
int EV_ShiftCtrlState();

void EditAct_SetAction(int action);
void EditAct_ClearAction();
// Holds the current press-and-hold action on key; false when that key already holds that action.
bool EditAct_SetActionKey(keyval_t key, hold_release_func_t release);
// Calls the release callback of the action's key when it is no longer down.
void EditAct_CheckActionKey();

// Holds a navigation on key; false when that key already holds that navigation.
bool Nav_SetKey(keyval_t key, hold_release_func_t release);
// Releases every navigation key that is no longer down.
void Nav_UpdateKeys();
// Zeroes the eight speeds and nav_lax.
void Nav_Clear();
// Also forgets every held navigation key.
void Nav_ClearAll();
// Milliseconds since the previous call: 10 when the counter went backwards, at most 250.
unsigned int Nav_TimeDelta();
// One navigation step; the main loop runs it while a navigation key is held.
void Nav_Navigate();

// Mouse panning: mode < 0 starts, > 0 ends, 0 moves by (dx, dy) pixels.
void EV_ScrollMap(int mode, int dx, int dy, int modifiers);
// Zooms by steps keeping the map point (x, y) at the same screen position.
void EV_Zoom(int delta, double x, double y);
// Cancels every action, navigation and pending modifier.
void EV_EscapeKey();

// The command MetaKey: Meta for the next key.
void CMD_MetaKey();

// ---- Operation menus ----------------------------------------------------------------------------

struct command_entry_t;
class Fl_Menu_Button;
struct Fl_Menu_Item;

// The command and parameters behind one menu entry; lives until the program ends.
struct op_menu_item_t
{
    const command_entry_t *cmd;
    char param[MAX_BIND_PARAMS][MAX_BIND_LENGTH];
};

// One entry as read: a separator, or a label with its shortcut and command.
struct op_menu_entry_t
{
    bool divider;
    const char *label;
    int shortcut; // toolkit shortcut value, 0 for none
    op_menu_item_t *item;
};

// One pop-up menu: its name (compared exactly), title, entries and the hidden toolkit widget.
struct op_menu_t
{
    const char *name;
    const char *title;
    std::vector<op_menu_entry_t> entries;
    Fl_Menu_Button *widget;
    Fl_Menu_Item *items; // the widget's items, one per entry and the end mark, owned
};

// No "operations.cfg" was found; OpMenu does nothing.
extern bool op_menus_missing;

// The menu of that name, null when none.
const op_menu_t *M_FindOperationMenu(const char *name);
// Pops a menu up at the pointer and waits; the chosen entry's record, null when dismissed. Tests put
// their own chooser in.
extern const op_menu_item_t *(*op_menu_popup)(const op_menu_t *menu);

// Reads "operations.cfg" (home folder first) and builds the pop-up menus.
void M_LoadOperationMenus();
// Frees every menu and its widget.
void M_FreeOperationMenus();
// The command OpMenu: pops up the menu named by its parameter, or the mode's menu.
void CMD_OperationMenu();

// Puts the canvas input state back to its start: no held action or navigation key, no wheel motion,
// no pop-up menu; the input seam is kept.
void Events_Reset();

#endif
