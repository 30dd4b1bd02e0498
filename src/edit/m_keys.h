// Bindable keys: key codes with modifier bits, their names in the binding and menu files, their order
// in sorted key lists; and the key bindings in force with the files they come from ("bindings.cfg" in
// the installation and home folders) and the working copy that the preferences' key list edits.
#ifndef VARNEL_M_KEYS_H
#define VARNEL_M_KEYS_H

#include <cstdint>
#include <vector>

// A toolkit key code (low 16 bits) with the modifier bits below.
typedef uint32_t keyval_t;

enum
{
    MOD_SHIFT = 0x10000,     // the toolkit's shift state bit
    MOD_CTRL = 0x40000,      // the toolkit's control bit
    MOD_ALT = 0x80000,       // the toolkit's alt bit
    MOD_META = 0x400000,     // the toolkit's meta bit; also armed for one key by MetaKey
    MOD_LAX = 0x800000,      // ours: the binding also matches the key with Shift and/or Control
    MOD_ALL_MASK = 0x4D0000, // the four real modifiers
};

// Base codes that have no name of their own in the toolkit's list.
enum
{
    KEYCODE_WHEEL_UP = 0xEF91,
    KEYCODE_WHEEL_DOWN = 0xEF92,
    KEYCODE_WHEEL_LEFT = 0xEF93,
    KEYCODE_WHEEL_RIGHT = 0xEF94,
    KEYCODE_MOUSE_BASE = 0xFEE8, // mouse button n is this plus n (1..8)
    KEYCODE_FKEY_BASE = 0xFFBD,  // function key n is this plus n (1..35)
    KEYCODE_KEYPAD_BASE = 0xFF80,
};

inline int KeyBase(keyval_t key)
{
    return (int)(key & 0xFFFF);
}

// The bindable key of a toolkit key event and modifier state; 0 for a key that is only a modifier.
keyval_t M_TranslateKey(int event_key, int state);
// The key's full name with at most one modifier prefix (a buffer overwritten by the next call).
const char *M_KeyToString(keyval_t key);
// The name of a base code without modifiers (a buffer overwritten by the next call).
const char *KeyBaseName(int code);
// The key named by a text; 0 when the text names no key.
keyval_t M_ParseKeyString(const char *text);
// Ordering of sorted key lists: negative, zero or positive.
int KeyCompare(keyval_t a, keyval_t b);
// The toolkit shortcut value of a key for a menu item (Meta and Lax dropped).
int M_KeyToShortcut(keyval_t key);
// The base code is a mouse button (1..8), or one of the four wheel codes.
bool IsMouseButton(keyval_t key);
bool IsWheelKey(keyval_t key);

// ---- Key bindings ------------------------------------------------------------------------------------

struct command_entry_t;

// Where a binding applies; the names are the words of "bindings.cfg".
enum bind_context_e
{
    KCTX_NONE = 0, // as a command's required context: any
    KCTX_Browser = 1,
    KCTX_Render = 2,
    KCTX_Vertex = 3,
    KCTX_Thing = 4,
    KCTX_Sector = 5,
    KCTX_Line = 6,
    KCTX_General = 7,
};

enum
{
    MAX_BIND_PARAMS = 16,
    MAX_BIND_LENGTH = 64, // a parameter holds at most 63 characters
};

// One key bound in one context to a command with its parameters.
struct binding_rec_t
{
    keyval_t key;
    bind_context_e context;
    const command_entry_t *cmd;                   // never null in a list
    char param[MAX_BIND_PARAMS][MAX_BIND_LENGTH]; // an empty one ends them; "/..." is a flag
    bool conflict; // working copy only: another binding has the same key and context
};

extern std::vector<binding_rec_t> all_bindings;  // in force, searched by FindBinding
extern std::vector<binding_rec_t> install_binds; // as read from the installation folder
extern std::vector<binding_rec_t> pref_binds;    // the preferences' working copy

// The context of an edit mode (an obj_kind_e); 0 for anything else.
bind_context_e M_ModeToKeyContext(int mode);
// The context named (any case); 0 for an unknown name.
bind_context_e M_ParseKeyContext(const char *name);
// The file word of a context, "INVALID" outside 1..7.
const char *M_KeyContextString(bind_context_e context);

// Reads the installation file (required) and then the home file of differences.
void M_LoadBindings();
// Reads one bindings file into all_bindings; a missing required file is fatal.
void M_ParseBindingsFile(const char *path, bool required);
// Writes the home folder's file: only what differs from install_binds.
void M_SaveBindings();

// Index into all_bindings of the binding of key in context, exact or lax; -1 when none.
int FindBinding(keyval_t key, bind_context_e context, bool lax);
// A binding with exactly this key and context exists.
bool M_IsKeyBound(keyval_t key, bind_context_e context);

// The working copy: pref_binds := install_binds (defaults) or all_bindings.
void M_CopyBindings(bool defaults);
// all_bindings := pref_binds.
void M_ApplyBindings();
int M_NumBindings();
// The key list's row text of a working-copy binding.
const char *M_StringForBinding(int index, bool awaiting_key = false);
// The command and its parameters as one text.
const char *M_StringForFunc(int index);
void M_GetBindingInfo(int index, keyval_t *key, bind_context_e *context);
void M_ChangeBindingKey(int index, keyval_t key);
// Both return null, or an error message (a buffer overwritten by the next error).
const char *M_SetLocalBinding(int index, keyval_t key, bind_context_e context, const char *func_str);
const char *M_AddLocalBinding(int after, keyval_t key, bind_context_e context, const char *func_str);
void M_DeleteLocalBinding(int index);
// Would this function text make a valid binding in that context?
bool M_IsBindingFuncValid(bind_context_e context, const char *func_str);
// Sets the conflict flags of the working copy.
void M_DetectConflictingBinds();
// Sorts the working copy by 'k' key, 'c' context or 'f' function.
void M_SortBindings(char column, bool reverse);

#endif
