// Key codes: names printed and parsed, event translation, ordering and menu shortcuts.
#include "edit/m_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

struct name_case_t
{
    const char *name;
    keyval_t key;
};

// Whatever a key prints as reads back as that key, for every base code under every single modifier.
// Not canonical, so skipped: upper-case letter codes (translation gives Shift with the lower-case
// letter). Keypad '!' (0xFFA1) prints as "KP_!", which the reader's keypad range does not include.
TEST(KeyNames, EveryPrintedNameReadsBack)
{
    const keyval_t mods[] = {0, MOD_SHIFT, MOD_CTRL, MOD_ALT, MOD_META, MOD_LAX};
    int failures = 0;
    for (keyval_t mod : mods)
        for (keyval_t code = 1; code <= 0xFFFF; code++)
        {
            if ((code >= 'A' && code <= 'Z') || code == 0xFFA1) continue;
            keyval_t key = mod | code;
            std::string name = M_KeyToString(key);
            keyval_t back = M_ParseKeyString(name.c_str());
            if (back != key && failures++ < 10)
                ADD_FAILURE() << std::hex << key << " prints as \"" << name << "\", reads as " << back;
        }
    EXPECT_EQ(failures, 0);
}

TEST(KeyNames, NamesOfParticularKeys)
{
    static const name_case_t cases[] = {
        {"A", MOD_SHIFT | 'a'},
        {"a", 'a'},
        {"CTRL-a", MOD_CTRL | 'a'},
        {"SPACE", 0x20},
        {"DBLQUOTE", 0x22},
        {"KP_Enter", 0xFF8D},
        {"KP_5", 0xFFB5},
        {"F12", 0xFFC9},
        {"MOUSE3", 0xFEEB},
        {"WHEEL_DOWN", 0xEF92},
        {"0xfe20", 0xFE20},
        {"DEL", 0xFFFF},
        {"LAX-WHEEL_UP", MOD_LAX | 0xEF91},
        {"ALT-DEL", MOD_ALT | 0xFFFF},
        {"F35", 0xFFE0},
    };
    for (const auto &c : cases)
    {
        EXPECT_STREQ(M_KeyToString(c.key), c.name) << std::hex << c.key;
        EXPECT_EQ(M_ParseKeyString(c.name), c.key) << c.name;
    }
    // the one modifier printed is the first of Control, Meta, Alt, Shift, Lax
    EXPECT_STREQ(M_KeyToString(MOD_CTRL | MOD_ALT | 'x'), "CTRL-x");
    EXPECT_STREQ(M_KeyToString(MOD_META | MOD_SHIFT | 'x'), "META-x");
}

TEST(KeyNames, ReadingAcceptsOtherSpellings)
{
    static const name_case_t read_only[] = {
        {"SPC", 0x20},
        {"BACKSPACE", 0xFF08},
        {"RETURN", 0xFF0D},
        {"ESCAPE", 0xFF1B},
        {"INSERT", 0xFF63},
        {"DELETE", 0xFFFF},
        {"PAGEUP", 0xFF55},
        {"PAGEDOWN", 0xFF56},
        {"space", 0x20},
        {"SpAcE", 0x20},
        {"ctrl-a", MOD_CTRL | 'a'},
        {"CMD-a", MOD_CTRL | 'a'},
        {"f12", 0xFFC9},
        {"mouse2", 0xFEEA},
        {"kp_enter", 0xFF8D},
        {"lax-wheel_up", MOD_LAX | 0xEF91},
        {"CTRL-A", MOD_CTRL | 'a'},
        {"\"", 0x22},
        // a keypad name stands for the key of its fourth character, and a hex name is read to its first
        // character that is no hex digit
        {"KP_5x", 0xFFB5},
        {"ALT-KP_+plus", MOD_ALT | 0xFFAB},
        {"0x41z", 0x41},
        {"0xfe20 ", 0xFE20},
        // names of nothing
        {"", 0},
        {"CTRL-", 0},
        {"KP_a", 0},
        {"NOSUCHKEY", 0},
        {"0X41", 0},
        {"0x", 0},
        {"0xzz", 0},
        {"0x10000", 0},
        // numbers that would carry the code into the modifier bits
        {"F99", 0},
        {"MOUSE65000", 0},
        {"F99999999999999999999", 0},
        {"CTRL-MOUSE99999", 0},
    };
    for (const auto &c : read_only)
        EXPECT_EQ(M_ParseKeyString(c.name), c.key) << c.name;
}

TEST(KeyNames, ShiftedLetterLosesLaxBitInPrint)
{
    EXPECT_STREQ(M_KeyToString(MOD_SHIFT | MOD_LAX | 'q'), "Q");
    EXPECT_STREQ(M_KeyToString(MOD_LAX | 'q'), "LAX-q");
}

TEST(KeyTranslate, ModifierKeysAndOneModifier)
{
    EXPECT_EQ(M_TranslateKey(0xFFE1, MOD_SHIFT), 0u); // left Shift alone
    EXPECT_EQ(M_TranslateKey(0xFFEA, 0), 0u);         // right Alt
    EXPECT_EQ(M_TranslateKey(0xFF7F, 0), 0u);         // Num Lock
    EXPECT_EQ(M_TranslateKey('x', MOD_CTRL | MOD_ALT), MOD_CTRL | 'x');
    EXPECT_EQ(M_TranslateKey('x', MOD_CTRL | MOD_SHIFT), MOD_CTRL | 'x');
    EXPECT_EQ(M_TranslateKey('x', MOD_META | MOD_ALT | MOD_SHIFT), MOD_META | 'x');
    EXPECT_EQ(M_TranslateKey('x', MOD_ALT | MOD_SHIFT), MOD_ALT | 'x');
    EXPECT_EQ(M_TranslateKey(9, 0), 0xFF09u);
    EXPECT_EQ(M_TranslateKey(8, MOD_SHIFT), MOD_SHIFT | 0xFF08u);
}

TEST(KeyOrder, SortsButtonsLastAndModifiersByValue)
{
    std::vector<keyval_t> keys = {0xFEE9, MOD_CTRL | 'a', 0xEF92, 'z', MOD_SHIFT | 'a', 0xFFFF, 'a'};
    std::sort(keys.begin(), keys.end(), [](keyval_t a, keyval_t b) { return KeyCompare(a, b) < 0; });
    std::vector<keyval_t> expect = {'a', MOD_SHIFT | 'a', MOD_CTRL | 'a', 'z', 0xFFFF, 0xEF92, 0xFEE9};
    // the wheel code is below the mouse codes, and both follow every key
    EXPECT_EQ(keys, expect);
    EXPECT_EQ(KeyCompare(MOD_LAX | 'a', 'a'), 0);
    EXPECT_LT(KeyCompare(MOD_ALT | 'a', MOD_META | 'a'), 0);
}

TEST(KeyShortcut, KeepsOneModifier)
{
    EXPECT_EQ(M_KeyToShortcut(MOD_CTRL | MOD_SHIFT | 'c'), (int)(MOD_CTRL | 'c'));
    EXPECT_EQ(M_KeyToShortcut(MOD_ALT | MOD_SHIFT | 'c'), (int)(MOD_ALT | 'c'));
    EXPECT_EQ(M_KeyToShortcut(MOD_META | MOD_LAX | 'c'), (int)'c');
    EXPECT_EQ(M_KeyToShortcut(MOD_SHIFT | 0xFFFF), (int)(MOD_SHIFT | 0xFFFF));
}

TEST(KeyKinds, ButtonsAndWheel)
{
    EXPECT_TRUE(IsMouseButton(0xFEE9));
    EXPECT_TRUE(IsMouseButton(MOD_CTRL | 0xFEF0));
    EXPECT_FALSE(IsMouseButton(0xFEE8));
    EXPECT_FALSE(IsMouseButton(0xFEF1));
    EXPECT_TRUE(IsWheelKey(0xEF91));
    EXPECT_TRUE(IsWheelKey(0xEF94));
    EXPECT_FALSE(IsWheelKey(0xEF95));
}
