// Key codes and key names: translating a toolkit key event into a bindable key, printing and parsing
// the names used in "bindings.cfg" and "operations.cfg", the order of sorted key lists, and menu
// shortcuts. The bindings themselves live in m_bindings.cpp.
#include "edit/m_keys.h"

#include "document/lib_util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct key_name_t
{
    const char *name;
    int code;
};

// Rows 1..41 name a key for printing; the rest are further names accepted when reading.
static const key_name_t key_names[] = {
    {"SPACE", 0x0020},
    {"DBLQUOTE", 0x0022},
    {"BS", 0xFF08},
    {"TAB", 0xFF09},
    {"ENTER", 0xFF0D},
    {"PAUSE", 0xFF13},
    {"ESC", 0xFF1B},
    {"LEFT", 0xFF51},
    {"UP", 0xFF52},
    {"RIGHT", 0xFF53},
    {"DOWN", 0xFF54},
    {"PGUP", 0xFF55},
    {"PGDN", 0xFF56},
    {"HOME", 0xFF50},
    {"END", 0xFF57},
    {"PRINT", 0xFF61},
    {"INS", 0xFF63},
    {"DEL", 0xFFFF},
    {"MENU", 0xFF67},
    {"HELP", 0xFF68},
    {"KP_Enter", 0xFF8D},
    {"VOL_DOWN", 0xEF11},
    {"VOL_MUTE", 0xEF12},
    {"VOL_UP", 0xEF13},
    {"CD_PLAY", 0xEF14},
    {"CD_STOP", 0xEF15},
    {"CD_PREV", 0xEF16},
    {"CD_NEXT", 0xEF17},
    {"HOME_PAGE", 0xEF18},
    {"MAIL", 0xEF19},
    {"SEARCH", 0xEF1B},
    {"BACK", 0xEF26},
    {"FORWARD", 0xEF27},
    {"STOP", 0xEF28},
    {"REFRESH", 0xEF29},
    {"SLEEP", 0xEF2F},
    {"FAVORITES", 0xEF30},
    {"WHEEL_UP", 0xEF91},
    {"WHEEL_DOWN", 0xEF92},
    {"WHEEL_LEFT", 0xEF93},
    {"WHEEL_RIGHT", 0xEF94},
    // accepted when reading only
    {"SPC", 0x0020},
    {"BACKSPACE", 0xFF08},
    {"RETURN", 0xFF0D},
    {"ESCAPE", 0xFF1B},
    {"INSERT", 0xFF63},
    {"DELETE", 0xFFFF},
    {"PAGEUP", 0xFF55},
    {"PAGEDOWN", 0xFF56},
    {nullptr, 0},
};

bool IsMouseButton(keyval_t key)
{
    int base = KeyBase(key);
    return base > KEYCODE_MOUSE_BASE && base <= KEYCODE_MOUSE_BASE + 8;
}

bool IsWheelKey(keyval_t key)
{
    int base = KeyBase(key);
    return base >= KEYCODE_WHEEL_UP && base <= KEYCODE_WHEEL_RIGHT;
}

keyval_t M_TranslateKey(int event_key, int state)
{
    int key = event_key & 0xFFFF;

    // the modifier keys by themselves: Num Lock, Shift, Control, Caps Lock, Meta, Alt
    if (key == 0xFF7F || (key >= 0xFFE1 && key <= 0xFFE5) || (key >= 0xFFE7 && key <= 0xFFEA)) return 0;

    if (key == 9)
        key = 0xFF09;
    else if (key == 8)
        key = 0xFF08;

    // events carry at most one modifier
    if (state & MOD_CTRL) return (keyval_t)key | MOD_CTRL;
    if (state & MOD_META) return (keyval_t)key | MOD_META;
    if (state & MOD_ALT) return (keyval_t)key | MOD_ALT;
    if (state & MOD_SHIFT) return (keyval_t)key | MOD_SHIFT;
    return (keyval_t)key;
}

const char *KeyBaseName(int code)
{
    static char buffer[200];

    if (code > 0x20 && code < 0x7F && code != '"')
    {
        snprintf(buffer, sizeof(buffer), "%c", code);
        return buffer;
    }
    if (code > KEYCODE_FKEY_BASE && code <= 0xFFE0)
    {
        snprintf(buffer, sizeof(buffer), "F%d", code - KEYCODE_FKEY_BASE);
        return buffer;
    }
    if (code > KEYCODE_MOUSE_BASE && code <= KEYCODE_MOUSE_BASE + 8)
    {
        snprintf(buffer, sizeof(buffer), "MOUSE%d", code - KEYCODE_MOUSE_BASE);
        return buffer;
    }
    if (code == 0x20) return "SPACE";

    for (int i = 1; key_names[i].name; i++)
        if (key_names[i].code == code) return key_names[i].name;

    if (code >= 0xFFA1 && code <= 0xFFBD)
    {
        snprintf(buffer, sizeof(buffer), "KP_%c", code & 0x7F);
        return buffer;
    }

    snprintf(buffer, sizeof(buffer), "0x%04x", code);
    return buffer;
}

const char *M_KeyToString(keyval_t key)
{
    static char buffer[200];

    int base = KeyBase(key);

    // a shifted letter is written as the capital alone
    if ((key & MOD_ALL_MASK) == MOD_SHIFT && base < 127 && isalpha(base))
    {
        snprintf(buffer, sizeof(buffer), "%c", toupper(base));
        return buffer;
    }

    const char *prefix = "";
    if (key & MOD_CTRL)
        prefix = "CTRL-";
    else if (key & MOD_META)
        prefix = "META-";
    else if (key & MOD_ALT)
        prefix = "ALT-";
    else if (key & MOD_SHIFT)
        prefix = "SHIFT-";
    else if (key & MOD_LAX)
        prefix = "LAX-";

    snprintf(buffer, sizeof(buffer), "%s%s", prefix, KeyBaseName(base));
    return buffer;
}

// Reads the hexadecimal digits at the start of text, up to the first other character; false when
// there is none or the number is too long for a key code.
static bool ParseHex(const char *text, unsigned long *out)
{
    unsigned long value = 0;
    int digits = 0;
    for (; isxdigit((unsigned char)*text); text++, digits++)
    {
        value = value * 16 +
                (unsigned long)(isdigit((unsigned char)*text) ? *text - '0' : (tolower(*text) - 'a' + 10));
        if (value > 0xFFFF) return false;
    }
    *out = value;
    return digits > 0;
}

// A function key or mouse button: base plus the decimal number at digits. A number that would carry
// the code past 16 bits (into the modifier bits) names no key.
static keyval_t NumberedKey(keyval_t mod, int base, const char *digits)
{
    long number = strtol(digits, nullptr, 10);
    if (number > 0xFFFF - base) return 0;
    return mod | (keyval_t)(base + number);
}

keyval_t M_ParseKeyString(const char *text)
{
    static const struct
    {
        const char *word;
        keyval_t mod;
    } prefixes[] = {
        {"CMD-", MOD_CTRL}, {"CTRL-", MOD_CTRL},   {"META-", MOD_META},
        {"ALT-", MOD_ALT},  {"SHIFT-", MOD_SHIFT}, {"LAX-", MOD_LAX},
    };

    keyval_t mod = 0;
    bool has_prefix = false;

    for (const auto &p : prefixes)
    {
        size_t len = strlen(p.word);
        if (y_strnicmp(text, p.word, len) == 0)
        {
            mod = p.mod;
            has_prefix = true;
            text += len;
            break;
        }
    }

    int len = (int)strlen(text);
    if (len == 0) return 0;

    if (len == 1)
    {
        int ch = (unsigned char)text[0];
        if (ch >= 'A' && ch <= 'Z')
        {
            // a capital alone is Shift plus the letter; after a prefix it is just the letter
            if (!has_prefix) return MOD_SHIFT | (keyval_t)tolower(ch);
            return mod | (keyval_t)tolower(ch);
        }
        if (ch > 0x20 && ch < 0x7F) return mod | (keyval_t)ch;
    }

    if (len >= 2 && toupper((unsigned char)text[0]) == 'F' && isdigit((unsigned char)text[1]))
        return NumberedKey(mod, KEYCODE_FKEY_BASE, text + 1);

    if (len >= 6 && y_strnicmp(text, "MOUSE", 5) == 0 && isdigit((unsigned char)text[5]))
        return NumberedKey(mod, KEYCODE_MOUSE_BASE, text + 5);

    for (int i = 0; key_names[i].name; i++)
        if (y_stricmp(text, key_names[i].name) == 0) return mod | (keyval_t)key_names[i].code;

    // the keypad key of the character after "KP_", whatever follows it
    if (len >= 4 && y_strnicmp(text, "KP_", 3) == 0 && text[3] >= 0x22 && text[3] <= 0x3D)
        return mod | (keyval_t)(KEYCODE_KEYPAD_BASE + text[3]);

    unsigned long code;
    if (text[0] == '0' && text[1] == 'x' && ParseHex(text + 2, &code) && code > 0 && code <= 0xFFFF)
        return mod | (keyval_t)code;

    return 0;
}

int KeyCompare(keyval_t a, keyval_t b)
{
    int a_base = KeyBase(a);
    int b_base = KeyBase(b);

    // mouse buttons and the wheel sort after every key
    if (IsMouseButton(a) || IsWheelKey(a)) a_base += 0x10000;
    if (IsMouseButton(b) || IsWheelKey(b)) b_base += 0x10000;

    if (a_base != b_base) return a_base - b_base;

    return (int)(a & MOD_ALL_MASK) - (int)(b & MOD_ALL_MASK);
}

int M_KeyToShortcut(keyval_t key)
{
    int value = KeyBase(key);

    if (key & MOD_CTRL)
        value |= MOD_CTRL;
    else if (key & MOD_ALT)
        value |= MOD_ALT;
    else if (key & MOD_SHIFT)
        value |= MOD_SHIFT;

    return value;
}
