// Level object records: kinds and their names, linedef and sidedef queries, defaults and coordinates.
#include "document/e_basis.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Checks the level object records and the global arrays they index: kind names, fatal range
// checks, side and sector lookups, defaults, name interning and conversion to fixed-point
// coordinates. A linedef holds indices, so its queries run through SideDefs to Sectors and through
// Vertices, which a fixture fills beforehand and empties afterwards. Coordinates use 4096 steps
// per map unit.
TEST(LevelObjects, KindNames)
{
    struct Row
    {
        obj_kind_e kind;
        const char *one, *many;
    } rows[] = {
        {OBJ_THINGS, "thing", "things"},       {OBJ_LINEDEFS, "linedef", "linedefs"},
        {OBJ_SIDEDEFS, "sidedef", "sidedefs"}, {OBJ_VERTICES, "vertex", "vertices"},
        {OBJ_SECTORS, "sector", "sectors"},
    };
    for (const Row &r : rows)
    {
        EXPECT_STREQ(NameForObjectType(r.kind, false), r.one);
        EXPECT_STREQ(NameForObjectType(r.kind, true), r.many);
    }
}

// Each EXPECT_EXIT runs its statement in a child process, so the exit with status 2 does not end
// the test run; the message is matched against the child's stderr.
TEST(LevelObjectsDeath, BadKindsAndSidesAreFatal)
{
    EXPECT_EXIT(NumObjects((obj_kind_e)5), testing::ExitedWithCode(2), "NumObjects: bad type: 5");
    EXPECT_EXIT(NameForObjectType((obj_kind_e)-1, true), testing::ExitedWithCode(2),
                "NameForObjectType: bad type: -1");
    LineDef ld{};
    // The side queries take +1 for right and -1 for left, so 0 and 2 name no side.
    EXPECT_EXIT(ld.SectorOfSide(0), testing::ExitedWithCode(2), "bad side : 0");
    EXPECT_EXIT(ld.SideDefOfSide(2), testing::ExitedWithCode(2), "bad side : 2");
}

// Two sectors, three sidedefs and a vertical line of length 3 between two vertices.
class LevelQueries : public testing::Test
{
  protected:
    void SetUp() override
    {
        for (int i = 0; i < 2; i++)
        {
            Sectors.push_back(new Sector{});
            Sectors.back()->light = 100 + i;
        }
        // Sidedefs 1 and 2 are separate records facing the same sector, which lets a test tell
        // "same sector" from "same sidedef".
        int faces[3] = {0, 1, 1};
        for (int s : faces)
        {
            SideDefs.push_back(new SideDef{});
            SideDefs.back()->sector = s;
        }
        Vertices.push_back(new Vertex{0, 0});
        // The ends lie 3 units apart in x and 4 in y, so a linedef between them measures sqrt(9 +
        // 16) = 5.
        Vertices.push_back(new Vertex{3 * 4096, 4 * 4096});
    }
    void TearDown() override
    {
        for (Sector *s : Sectors)
            delete s;
        for (SideDef *s : SideDefs)
            delete s;
        for (Vertex *v : Vertices)
            delete v;
        // Without clearing, the next SetUp would append after dangling pointers and index 0 would
        // reach a deleted object.
        Sectors.clear();
        SideDefs.clear();
        Vertices.clear();
    }
};

TEST_F(LevelQueries, SidesAndSectors)
{
    LineDef one{};
    one.start = 0;
    one.end = 1;
    one.right = 2;
    one.left = -1;
    EXPECT_FALSE(one.TwoSided());
    EXPECT_EQ(one.SectorOfSide(+1), 1);
    EXPECT_EQ(one.SectorOfSide(-1), -1);
    EXPECT_EQ(one.SideDefOfSide(-1), -1);
    EXPECT_EQ(one.Left(), nullptr);
    EXPECT_EQ(one.Right(), SideDefs[2]);
    EXPECT_FALSE(one.SameSectorBothSides());
    EXPECT_TRUE(one.TouchesSector(1));
    EXPECT_FALSE(one.TouchesSector(0));
    EXPECT_DOUBLE_EQ(one.Length(), 5.0);
    EXPECT_EQ(one.End(), Vertices[1]);

    LineDef two = one;
    // Sidedefs 2 and 1 differ, yet both lead to sector 1; sidedef 0 below leads to sector 0
    // instead.
    two.left = 1;
    EXPECT_TRUE(two.TwoSided());
    EXPECT_TRUE(two.SameSectorBothSides());
    two.left = 0;
    EXPECT_FALSE(two.SameSectorBothSides());
    EXPECT_TRUE(two.TouchesSector(0));
    EXPECT_EQ(SideDefs[0]->GetSector()->light, 100);
}

TEST(LevelObjects, DefaultsFillNewSidesAndSectors)
{
    SideDef sd{};
    // The offset and sector are set first to show that SetDefaults replaces the textures and
    // leaves these alone.
    sd.x_offset = 7;
    sd.sector = 3;
    sd.SetDefaults(true);
    EXPECT_STREQ(sd.UpperTex(), "GRAY1");
    EXPECT_STREQ(sd.LowerTex(), "GRAY1");
    EXPECT_STREQ(sd.MidTex(), "-");
    EXPECT_EQ(sd.x_offset, 7);
    EXPECT_EQ(sd.sector, 3);

    sd.SetDefaults(false, BA_InternString("STONE2"));
    EXPECT_STREQ(sd.MidTex(), "STONE2");
    EXPECT_STREQ(sd.UpperTex(), "STONE2");

    Sector sec{};
    sec.type = 9;
    sec.tag = 4;
    sec.SetDefaults();
    EXPECT_EQ(sec.floor_h, 0);
    EXPECT_EQ(sec.ceil_h, 128);
    EXPECT_EQ(sec.light, 176);
    EXPECT_STREQ(sec.FloorTex(), "FLAT1");
    EXPECT_STREQ(sec.CeilTex(), "FLAT1");
    EXPECT_EQ(sec.type, 9);
    EXPECT_EQ(sec.tag, 4);
}

TEST(LevelObjects, InternStringLenStopsAtLengthOrZero)
{
    // The length caps the copy at 8 characters, while an earlier zero byte ends it sooner, as in a
    // padded name field.
    EXPECT_STREQ(BA_GetString(BA_InternStringLen("STARTAN3XYZ", 8)), "STARTAN3");
    EXPECT_STREQ(BA_GetString(BA_InternStringLen("SKY1\0\0\0\0", 8)), "SKY1");
    EXPECT_EQ(BA_InternStringLen("\0ABC", 4), 0);
}

TEST(LevelObjects, CoordFromDoubleRoundsOutsideUdmf)
{
    // Doom and Hexen round to whole units with halves away from zero: 2.5 becomes 3 * 4096 =
    // 12288. UDMF keeps the fraction, 2.5 * 4096 = 10240, and rounds only the last step, so 1/8192
    // gives 0.5 and then 1. Values beyond int saturate, and NaN gives 0.
    struct Row
    {
        map_format_e fmt;
        double in;
        int out;
    } rows[] = {
        {MAPF_Doom, 2.5, 12288},      {MAPF_Hexen, 2.5, 12288},   {MAPF_UDMF, 2.5, 10240},
        {MAPF_Doom, -2.5, -12288},    {MAPF_Doom, 2.49, 8192},    {MAPF_UDMF, 1.0 / 8192, 1},
        {MAPF_UDMF, -1.0 / 8192, -1}, {MAPF_Doom, 1e12, INT_MAX}, {MAPF_UDMF, -1e12, INT_MIN},
        {MAPF_UDMF, NAN, 0},
    };
    // CoordFromDouble reads this global, so it must be put back or later tests would run in the
    // last row's format.
    map_format_e saved = Level_format;
    for (const Row &r : rows)
    {
        Level_format = r.fmt;
        EXPECT_EQ(CoordFromDouble(r.in), r.out) << r.in << " in format " << r.fmt;
    }
    Level_format = saved;
}
