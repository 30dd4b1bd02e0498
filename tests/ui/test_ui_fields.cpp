// Typed whole numbers: C literals, saturation instead of wrapping, and the ranges each map format's
// fields hold.
#include "document/e_basis.h"
#include "support/reset_state.h"
#include "ui/ui_fields.h"

#include <gtest/gtest.h>

#include <climits>

// Checks two steps a typed number goes through: text is parsed into 64 bits and clamped to a
// caller's range, then a value is tested against what a field can hold. The second test depends on
// the global Level_format, so each group of checks sets it first.
TEST(FieldsTest, WholeNumbersSaturateInsteadOfWrapping)
{
    struct
    {
        const char *text;
        // Base 0 lets the prefix decide, so "012" is octal 10; base 10 reads it as 12 yet still
        // takes 0x.
        int base;
        int64_t value;
    } cases[] = {
        {"26", 10, 26},
        {"0x1A", 0, 26},
        {"012", 0, 10},
        {"012", 10, 12},
        {"0x85", 10, 0x85}, // the number inputs accept hexadecimal text
        {" -0X1f", 10, -31},
        {"0x", 10, 0},
        {"0xg", 10, 0},
        {"  -7xyz", 10, -7},
        {"", 10, 0},
        {"abc", 10, 0},
        {"4294967296", 10, 4294967296LL},
        {"99999999999999999999", 10, INT64_MAX},
        {"-99999999999999999999", 10, INT64_MIN},
    };
    for (auto &c : cases)
        EXPECT_EQ(Field_ParseWhole(c.text, c.base), c.value) << c.text;
    // 4294967296 is 2^32: cut to 32 bits before clamping it would give 0, not 255.
    EXPECT_EQ(Field_ReadClamped("4294967296", 0, 255), 255);
    EXPECT_EQ(Field_ReadClamped("-99999999999", -32767, 32767), -32767);
    EXPECT_EQ(Field_ParseWhole(nullptr), 0);
}

TEST(FieldsTest, RangesFollowTheMapFormat)
{
    Test_ResetAll();
    Level_format = MAPF_Hexen;
    EXPECT_FALSE(Field_Fits(OBJ_LINEDEFS, LineDef::F_TYPE, 256));
    EXPECT_TRUE(Field_Fits(OBJ_LINEDEFS, LineDef::F_TYPE, 255));
    EXPECT_FALSE(Field_Fits(OBJ_THINGS, Thing::F_HEIGHT, 32768));
    EXPECT_FALSE(Field_Fits(OBJ_THINGS, Thing::F_TID, 70000));
    EXPECT_FALSE(Field_Fits(OBJ_THINGS, Thing::F_SPECIAL, 300));
    EXPECT_EQ(Field_LimitToFormat(OBJ_THINGS, Thing::F_ANGLE, -5), 0);

    Level_format = MAPF_Doom;
    EXPECT_TRUE(Field_Fits(OBJ_LINEDEFS, LineDef::F_TYPE, 30000));
    EXPECT_FALSE(Field_Fits(OBJ_VERTICES, Vertex::F_X, 100000));
    EXPECT_FALSE(Field_Fits(OBJ_SECTORS, Sector::F_FLOOR_H, -40000));
    // 65535 would not fit a signed 16-bit field, so sector types have a wider upper range than
    // heights.
    EXPECT_TRUE(Field_Fits(OBJ_SECTORS, Sector::F_TYPE, 65535));

    Level_format = MAPF_UDMF;
    // The same coordinate was refused under MAPF_Doom above.
    EXPECT_TRUE(Field_Fits(OBJ_VERTICES, Vertex::F_X, 100000));
    EXPECT_FALSE(Field_Fits(OBJ_THINGS, Thing::F_HEIGHT, 600000));
    EXPECT_TRUE(Field_Fits(OBJ_THINGS, Thing::F_TID, 70000));
    Test_ResetAll();
}
