// The software 3D renderer's query: what lies under one pixel of the 3D view in small rooms built in
// the level arrays, with the camera set straight in the 3D view state; the closer test and the
// column sort on inputs that have no strict order.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "edit/e_main.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "view/r_render.h"
#include "view/r_software.h"
#include "view/r_subdiv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cstring>

namespace
{
const int W = 640, H = 480;

class Software3D : public testing::Test
{
  protected:
    void SetUp() override
    {
        saved_mode_ = edit.mode;
        edit.mode = OBJ_LINEDEFS;
        edit.map_x = edit.map_y = edit.map_z = 777;
        view3d.texturing = true;
        view3d.sprites = true;
        view3d.thing_sectors.clear();
        Camera(128, 128, 41, 0);
        SectorCache_MarkStale();
        memcpy(saved_sky_, game_misc.sky_flat, sizeof(saved_sky_));
    }
    void TearDown() override
    {
        edit.mode = saved_mode_;
        memcpy(game_misc.sky_flat, saved_sky_, sizeof(saved_sky_));
        view3d.thing_sectors.clear();
        SectorCache_MarkStale();
    }

    // Camera at (x, y), eye height z, heading in degrees; a full-size frame of W x H.
    static void Camera(double x, double y, double z, double deg, int w = W, int h = H)
    {
        view3d.x = x;
        view3d.y = y;
        view3d.z = z;
        view3d.angle = deg * M_PI / 180;
        view3d.Sin = sin(view3d.angle);
        view3d.Cos = cos(view3d.angle);
        view3d.screen_w = w;
        view3d.screen_h = h;
        view3d.aspect_sw = (float)w;
        view3d.aspect_sh = (float)w / 0.83f;
    }

    // A closed room with one-sided walls facing in, clockwise from its south-west corner: the west,
    // north, east and south walls are the returned line and the three after it.
    static int Room(int x1, int y1, int x2, int y2, int floor_h = 0, int ceil_h = 128, int *sector = nullptr)
    {
        int s = TestLevel_AddSector(floor_h, ceil_h);
        if (sector) *sector = s;
        int a = TestLevel_AddVertex(x1, y1), b = TestLevel_AddVertex(x1, y2);
        int c = TestLevel_AddVertex(x2, y2), d = TestLevel_AddVertex(x2, y1);
        int first = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(s));
        TestLevel_AddLineDef(b, c, TestLevel_AddSideDef(s));
        TestLevel_AddLineDef(c, d, TestLevel_AddSideDef(s));
        TestLevel_AddLineDef(d, a, TestLevel_AddSideDef(s));
        return first;
    }

    // Two rooms side by side, west (x 0..512) and east (512..1024), y 0..256, joined by a two-sided
    // line at x 512 whose right side faces west; returns that line.
    static int TwoRooms(int *west, int *east, int east_floor = 0, int east_ceil = 200)
    {
        *west = TestLevel_AddSector(0, 256);
        *east = TestLevel_AddSector(east_floor, east_ceil);
        int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(0, 256);
        int c = TestLevel_AddVertex(512, 256), d = TestLevel_AddVertex(512, 0);
        int e = TestLevel_AddVertex(1024, 256), f = TestLevel_AddVertex(1024, 0);
        TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(*west));
        TestLevel_AddLineDef(b, c, TestLevel_AddSideDef(*west));
        TestLevel_AddLineDef(d, a, TestLevel_AddSideDef(*west));
        int mid = TestLevel_AddLineDef(c, d, TestLevel_AddSideDef(*west), TestLevel_AddSideDef(*east));
        LineDefs[mid]->flags = 0x04;
        SideDefs[LineDefs[mid]->right]->mid_tex = BA_InternString("-");
        SideDefs[LineDefs[mid]->left]->mid_tex = BA_InternString("-");
        TestLevel_AddLineDef(c, e, TestLevel_AddSideDef(*east));
        TestLevel_AddLineDef(e, f, TestLevel_AddSideDef(*east));
        TestLevel_AddLineDef(f, d, TestLevel_AddSideDef(*east));
        return mid;
    }

    static void SetFlats(int sector, const char *floor, const char *ceil)
    {
        Sectors[sector]->floor_tex = BA_InternString(floor);
        Sectors[sector]->ceil_tex = BA_InternString(ceil);
    }

    struct answer_t
    {
        bool found;
        obj_ref_c ref;
    };
    static answer_t Pick(int qx, int qy)
    {
        obj_ref_c ref(0, -1, 0);
        bool found = SW3D_Query(&ref, qx, qy);
        return {found, ref};
    }

    TestLevelGuard level_;
    OptionState options_;
    int saved_mode_ = 0;
    char saved_sky_[sizeof(game_misc.sky_flat)] = {};
};

#define EXPECT_PICK(qx, qy, want_kind, want_num, want_parts)                                                 \
    do                                                                                                       \
    {                                                                                                        \
        answer_t a_ = Pick(qx, qy);                                                                          \
        EXPECT_TRUE(a_.found);                                                                               \
        EXPECT_EQ(a_.ref, obj_ref_c(want_kind, want_num, want_parts))                                        \
            << "got kind " << a_.ref.type << " num " << a_.ref.num << " parts " << a_.ref.parts;             \
    } while (0)

#define EXPECT_NO_PICK(qx, qy)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        answer_t a_ = Pick(qx, qy);                                                                          \
        EXPECT_FALSE(a_.found) << "got kind " << a_.ref.type << " num " << a_.ref.num << " parts "           \
                               << a_.ref.parts;                                                              \
    } while (0)

TEST_F(Software3D, RoomWallFloorAndCeiling)
{
    int sec;
    int west = Room(0, 0, 1024, 256, 0, 256, &sec);
    int east = west + 2;

    // straight ahead the east wall, a one-sided wall reported with the right-lower bit
    EXPECT_PICK(W / 2, H / 2, OBJ_LINEDEFS, east, LINEPART_RIGHT_LOWER);
    EXPECT_NEAR(edit.map_x, 1024, 1.0);
    EXPECT_NEAR(edit.map_y, 128, 0.5);
    EXPECT_NEAR(edit.map_z, 41, 0.5);

    // below the horizon the floor, above it the ceiling, whatever the edit mode
    edit.mode = OBJ_THINGS;
    EXPECT_PICK(W / 2, 400, OBJ_SECTORS, sec, SECPART_FLOOR);
    double D = view3d.aspect_sh * (0 - 41.0) / (H - 2 * 400);
    EXPECT_NEAR(edit.map_x, 128 + D, 0.01);
    EXPECT_NEAR(edit.map_z, 0, 0.01);
    EXPECT_PICK(W / 2, 20, OBJ_SECTORS, sec, SECPART_CEILING);
    EXPECT_NEAR(edit.map_z, 256, 0.01);

    // the left side of the view meets the north wall
    EXPECT_PICK(2, H / 2, OBJ_LINEDEFS, west + 1, LINEPART_RIGHT_LOWER);
}

// The edge cases of the view's rim and of what lies off the map.
TEST_F(Software3D, NothingFoundCases)
{
    Room(0, 0, 256, 256);

    struct
    {
        const char *what;
        double cam_x, cam_y, deg;
        int qx, qy;
    } cases[] = {
        {"the last column never meets a wall crossing the right edge", 100, 128, 0, W - 1, H / 2},
        {"nor the floor in front of it", 100, 128, 0, W - 1, H - 10},
        {"a column left of the screen", 100, 128, 0, -1, H / 2},
        {"a column right of the screen", 100, 128, 0, W, H / 2},
        {"a row above the screen", 100, 128, 0, W / 2, -1},
        {"a row below the screen", 100, 128, 0, W / 2, H},
        {"looking out of the map", -500, 128, 180, W / 2, H / 2},
        {"looking out of the map, below the horizon", -500, 128, 180, W / 2, H - 5},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera(c.cam_x, c.cam_y, 41, c.deg);
        edit.map_x = edit.map_y = edit.map_z = 777;
        EXPECT_NO_PICK(c.qx, c.qy);
        EXPECT_EQ(edit.map_x, 777); // the pointer's map position stays
        EXPECT_EQ(edit.map_z, 777);
    }

    // one column in from the edge the south wall is there
    Camera(100, 128, 41, 0);
    EXPECT_PICK(W - 2, H / 2, OBJ_LINEDEFS, 3, LINEPART_RIGHT_LOWER);
}

TEST_F(Software3D, WallEndingInsideTheViewEndsAColumnEarly)
{
    // a short wall ahead whose right end is well inside the view
    int s = TestLevel_AddSector(0, 128);
    int a = TestLevel_AddVertex(300, 200), b = TestLevel_AddVertex(300, 100);
    int line = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(s));
    (void)line;

    sw_view3d_c view;
    view.query_x = W / 2;
    Camera(0, 128, 41, 0);
    view.BuildFrame();
    ASSERT_EQ(view.wall_list.size(), 1u);
    // the right end at lateral 28, depth 300: doubled column trunc(28 / 300 * W) + W
    int cR = (int)(28.0f / 300.0f * W) + W;
    EXPECT_EQ(view.wall_list[0]->sx2, cR / 2 - 1);
}

TEST_F(Software3D, CameraOnALinesLineDoesNotFindIt)
{
    int west, east;
    TwoRooms(&west, &east, 0, 256);
    // a two-sided line running along the view through the camera
    int p = TestLevel_AddVertex(64, 128), q = TestLevel_AddVertex(400, 128);
    int along = TestLevel_AddLineDef(p, q, TestLevel_AddSideDef(west), TestLevel_AddSideDef(west));
    (void)along;

    Camera(128, 128, 41, 0);
    // right of the centre: the line is not built and hides nothing: the far east wall is found
    EXPECT_PICK(W / 2 + 40, H / 2, OBJ_LINEDEFS, 5, LINEPART_RIGHT_LOWER);
}

TEST_F(Software3D, ThingsAndRailsOnlyInTheirModes)
{
    int west, east;
    int mid = TwoRooms(&west, &east, 0, 256);
    SideDefs[LineDefs[mid]->right]->mid_tex = BA_InternString("MIDBARS");
    int far_wall = 5;
    // a thing ahead of the line, another behind it
    int near_thing = TestLevel_AddThing(300, 128, 9999);
    int beyond = TestLevel_AddThing(700, 128, 9999);
    view3d.thing_sectors = {west, east};

    Camera(128, 128, 41, 0);
    // the unknown sprite (64 x 64 at scale 0.33) stands on the floor: rows around the bottom
    int thing_row = 300;
    // the rail hangs from the opening's top, 64 high: rows above the horizon
    int rail_row = 50;

    struct
    {
        const char *what;
        int mode;
        bool tex, obj;
        int qy;
        obj_ref_c want;
    } cases[] = {
        {"thing mode finds the thing", OBJ_THINGS, true, true, thing_row, {OBJ_THINGS, near_thing, 0}},
        {"sprites off: the floor behind it",
         OBJ_THINGS,
         true,
         false,
         thing_row,
         {OBJ_SECTORS, west, SECPART_FLOOR}},
        {"linedef mode: the floor behind it",
         OBJ_LINEDEFS,
         true,
         true,
         thing_row,
         {OBJ_SECTORS, west, SECPART_FLOOR}},
        {"linedef mode finds the rail",
         OBJ_LINEDEFS,
         true,
         true,
         rail_row,
         {OBJ_LINEDEFS, mid, LINEPART_RIGHT_MIDDLE}},
        {"texturing off: the ceiling behind the rail",
         OBJ_LINEDEFS,
         false,
         true,
         rail_row,
         {OBJ_SECTORS, east, SECPART_CEILING}},
        {"thing mode: the ceiling behind the rail",
         OBJ_THINGS,
         true,
         true,
         rail_row,
         {OBJ_SECTORS, east, SECPART_CEILING}},
        {"the far wall under the rail",
         OBJ_LINEDEFS,
         true,
         true,
         H / 2,
         {OBJ_LINEDEFS, far_wall, LINEPART_RIGHT_LOWER}},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        edit.mode = c.mode;
        view3d.texturing = c.tex;
        view3d.sprites = c.obj;
        EXPECT_PICK(W / 2, c.qy, c.want.type, c.want.num, c.want.parts);
    }

    // the thing behind the rail is found through it only where the rail is not: below the rail it is
    edit.mode = OBJ_THINGS;
    view3d.texturing = true;
    view3d.sprites = true;
    Camera(450, 128, 41, 0);
    EXPECT_PICK(W / 2, 285, OBJ_THINGS, beyond, 0);
}

TEST_F(Software3D, ThingsTooNearOrBehindAWallAreNotFound)
{
    edit.mode = OBJ_THINGS;
    int sec;
    int west = Room(0, 0, 256, 256, 0, 128, &sec);
    TestLevel_AddThing(130, 128, 9999);  // 2 ahead of the camera
    TestLevel_AddThing(1000, 128, 9999); // beyond the east wall, outside the map
    view3d.thing_sectors = {sec, -1};

    Camera(128, 128, 41, 0);
    EXPECT_PICK(W / 2, H / 2 + 10, OBJ_LINEDEFS, west + 2, LINEPART_RIGHT_LOWER);
    EXPECT_PICK(W / 2, H - 3, OBJ_SECTORS, sec, SECPART_FLOOR);

    // without the wall the far thing is there: it stands on height 0 without a sector
    LineDefs[west + 2]->right = -1;
    EXPECT_PICK(W / 2, 252, OBJ_THINGS, 1, 0);
}

TEST_F(Software3D, ThingHeights)
{
    int sec = TestLevel_AddSector(100, 300);
    TestLevel_AddThing(400, 128, 9999); // on the floor
    TestLevel_AddThing(500, 128, 9999);
    Things[1]->height = 16 * 4096;
    view3d.thing_sectors = {sec, -1}; // the second has no sector: it stands on height 0

    sw_view3d_c view;
    view.query_x = W / 2;
    Camera(0, 128, 141, 0);
    view.BuildFrame();
    ASSERT_EQ(view.wall_list.size(), 2u);
    int pic_h = (int)(64 * 0.33f);
    for (const sw_wall_c *R : view.wall_list)
    {
        SCOPED_TRACE(R->th_index);
        int bottom = (R->th_index == 0) ? 100 : 16;
        EXPECT_EQ(R->th_bottom, bottom);
        EXPECT_EQ(R->th_top, (int)(bottom + 64 * 0.33f));
        EXPECT_EQ(R->th_top - R->th_bottom, pic_h);
    }
}

TEST_F(Software3D, SameThingPositionHigherIndexInFront)
{
    edit.mode = OBJ_THINGS;
    int sec;
    Room(0, 0, 1024, 256, 0, 128, &sec);
    TestLevel_AddThing(400, 128, 9999);
    TestLevel_AddThing(400, 128, 9999);
    TestLevel_AddThing(400, 128, 9999);
    view3d.thing_sectors = {sec, sec, sec};
    EXPECT_PICK(W / 2, 280, OBJ_THINGS, 2, 0);
}

TEST_F(Software3D, SkyCeilingsAndUpperParts)
{
    int west, east;
    int mid = TwoRooms(&west, &east, 0, 200);

    // without sky the line's upper part lies above the opening
    EXPECT_PICK(W / 2, 50, OBJ_LINEDEFS, mid, LINEPART_RIGHT_UPPER);

    // between two sky ceilings the line has neither ceiling nor upper: the ceiling seen above it is
    // that of the far wall's sector
    strcpy(game_misc.sky_flat, "F_SKY1");
    SetFlats(west, "FLOOR4_8", "F_SKY1");
    SetFlats(east, "FLOOR4_8", "F_SKY1");
    EXPECT_PICK(W / 2, 50, OBJ_SECTORS, east, SECPART_CEILING);

    // a lower part where the east floor is higher
    Sectors[east]->floor_h = 24;
    EXPECT_PICK(W / 2, H / 2 + 30, OBJ_LINEDEFS, mid, LINEPART_RIGHT_LOWER);

    // seen from the east the same parts carry the left bits
    Camera(900, 128, 41, 180);
    Sectors[east]->floor_h = 0;
    Sectors[west]->floor_h = 24;
    SetFlats(west, "FLOOR4_8", "CEIL1_1");
    Sectors[west]->ceil_h = 150;
    EXPECT_PICK(W / 2, H / 2 + 30, OBJ_LINEDEFS, mid, LINEPART_LEFT_LOWER);
    SetFlats(east, "FLOOR4_8", "CEIL1_1");
    EXPECT_PICK(W / 2, 100, OBJ_LINEDEFS, mid, LINEPART_LEFT_UPPER);
}

TEST_F(Software3D, SameSectorBothSidesHasOnlyItsRail)
{
    int sec;
    int west = Room(0, 0, 1024, 256, 0, 128, &sec);
    int a = TestLevel_AddVertex(400, 256), b = TestLevel_AddVertex(400, 0);
    int inner = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec), TestLevel_AddSideDef(sec));
    SideDefs[LineDefs[inner]->right]->mid_tex = BA_InternString("MIDGRATE");

    // the rail hangs from the ceiling, 64 high; below it the far wall, never the inner line's parts
    EXPECT_PICK(W / 2, H / 2 - 40, OBJ_LINEDEFS, inner, LINEPART_RIGHT_MIDDLE);
    EXPECT_PICK(W / 2, H / 2 + 5, OBJ_LINEDEFS, west + 2, LINEPART_RIGHT_LOWER);
    edit.mode = OBJ_SECTORS;
    EXPECT_PICK(W / 2, H / 2 - 40, OBJ_SECTORS, sec, SECPART_CEILING);
}

TEST_F(Software3D, RailBelowTheFloorLineIsFoundOverTheFloor)
{
    int west, east;
    int mid = TwoRooms(&west, &east, 0, 200);
    SideDef *SD = SideDefs[LineDefs[mid]->right];
    SD->mid_tex = BA_InternString("MIDBARS");
    // the opening is 0 .. 200; the 64-high rail hanging from 200 moved down by 240 ends at -104
    SD->y_offset = -240;

    Camera(256, 128, 41, 0);
    // rows of the floor in front of the line (depth 256 from the camera)
    int floor_row = 400;
    EXPECT_PICK(W / 2, floor_row, OBJ_LINEDEFS, mid, LINEPART_RIGHT_MIDDLE);
    edit.mode = OBJ_SECTORS;
    EXPECT_PICK(W / 2, floor_row, OBJ_SECTORS, west, SECPART_FLOOR);
}

TEST_F(Software3D, HitPoints)
{
    int sec;
    Room(-256, -256, 1024, 256, 0, 128, &sec);

    // a floor point found exactly at x 0 is kept as 0.01
    Camera(-128, 0, 64, 0);
    view3d.aspect_sh = 512;
    edit.mode = OBJ_SECTORS;
    EXPECT_PICK(W / 2, 368, OBJ_SECTORS, sec, SECPART_FLOOR); // depth 512 * 64 / 256 = 128
    EXPECT_FLOAT_EQ(edit.map_x, 0.01f);
    EXPECT_FLOAT_EQ(edit.map_y, 0);
    EXPECT_FLOAT_EQ(edit.map_z, 0);

    // never nearer than 4: a floor just under the eye
    Camera(0, 0, 1.5, 0);
    EXPECT_PICK(W / 2, H - 1, OBJ_SECTORS, sec, SECPART_FLOOR);
    EXPECT_NEAR(edit.map_x, 4, 1e-4);
}

// A floor point near the horizon lies tens of thousands of units ahead (on the horizon row itself
// 999999): beyond the far clip, or off the format's coordinates, it is no surface hit.
TEST_F(Software3D, FarFloorPointsAreNoHit)
{
    int sec;
    Room(-30000, -30000, 40000, 30000, 0, 128, &sec);
    Camera(0, 0, 2, 0);
    edit.mode = OBJ_SECTORS;

    // on the horizon row the floor covers the pixel, but nothing is reported, and nothing behind it
    EXPECT_NO_PICK(W / 2, H / 2);
    EXPECT_EQ(edit.map_x, 777);

    // just below: about aspect_sh * 2 / 2 = 771 ahead, inside the default far clip
    EXPECT_PICK(W / 2, H / 2 + 1, OBJ_SECTORS, sec, SECPART_FLOOR);
    EXPECT_NEAR(edit.map_x, view3d.aspect_sh, 1);

    // the same point beyond a far clip of 1024 (the least the option may be: 8 is held to it)
    render_far_clip = 8;
    Camera(0, 0, 4, 0);
    edit.map_x = 777;
    EXPECT_NO_PICK(W / 2, H / 2 + 1);
    EXPECT_EQ(edit.map_x, 777);
    EXPECT_PICK(W / 2, H / 2 + 4, OBJ_SECTORS, sec, SECPART_FLOOR);

    // inside the far clip but off the Doom format's coordinates
    render_far_clip = 65536;
    Camera(32000, 0, 4, 0);
    edit.map_x = 777;
    EXPECT_NO_PICK(W / 2, H / 2 + 1); // 1542 ahead: x 33542
    EXPECT_EQ(edit.map_x, 777);
}

TEST_F(Software3D, DegenerateLinesAndCloseWalls)
{
    int sec;
    int west = Room(0, 0, 1024, 256, 0, 128, &sec);
    // a line of no length just ahead of the camera, and another with both ends at one place
    int v = TestLevel_AddVertex(200, 128);
    TestLevel_AddLineDef(v, v, TestLevel_AddSideDef(sec), TestLevel_AddSideDef(sec));
    int v2 = TestLevel_AddVertex(200, 128);
    TestLevel_AddLineDef(v, v2, TestLevel_AddSideDef(sec));

    EXPECT_PICK(W / 2, H / 2, OBJ_LINEDEFS, west + 2, LINEPART_RIGHT_LOWER);

    // a camera a hair away from a wall looking at it: the rows run far off the screen and saturate
    Camera(1023.98, 128, 41, 0);
    EXPECT_PICK(W / 2, H / 2, OBJ_LINEDEFS, west + 2, LINEPART_RIGHT_LOWER);
    EXPECT_PICK(W / 2, 0, OBJ_LINEDEFS, west + 2, LINEPART_RIGHT_LOWER);
    // nearly edge-on to the north wall: tangents near a right angle
    Camera(10, 255.995, 41, 0.0001);
    Pick(W / 2, H / 2);
    Pick(0, H / 2);
}

TEST(Software3DRows, HeightToRow)
{
    struct
    {
        int h;
        bool bottom;
        int want;
    } cases[] = {
        {32771, false, -9999},
        {32771, true, -10000},
        {-32771, false, 9999},
        {-32771, true, 9998},
        {32770, false, (480 - (int)((32770 - 41) * 500.0f * 0.01)) / 2},
        {41, false, 240},
        {41, true, 239},
        {141, false, 240 - 250},
        {-59, true, 240 + 250 - 1},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(SW3D_HeightToRow(c.h, 41, 0.01, 500.0f, 480, c.bottom), c.want);
    }
    // inverse depths that put the row beyond any int saturate
    EXPECT_LT(SW3D_HeightToRow(1000, 0, 1e30, 500.0f, 480, false), -100000);
    EXPECT_GT(SW3D_HeightToRow(-1000, 0, 1e30, 500.0f, 480, true), 100000);
}

// ---- the closer test and the sort -------------------------------------------------------------

class Software3DSort : public Software3D
{
  protected:
    // n collinear walls along y = 100 from x = 0 eastwards, each sharing its ends with its neighbours
    // (a chain), seen from below
    void Chain(int n)
    {
        int s = TestLevel_AddSector(0, 128);
        int prev = TestLevel_AddVertex(0, 100);
        for (int i = 0; i < n; i++)
        {
            int v = TestLevel_AddVertex(16 * (i + 1), 100);
            TestLevel_AddLineDef(prev, v, TestLevel_AddSideDef(s));
            prev = v;
        }
    }
    sw_wall_c *WallRecord(int line, double iz)
    {
        sw_wall_c *R = new sw_wall_c;
        R->line_def = LineDefs[line];
        R->line_index = line;
        R->side_def = LineDefs[line]->Right();
        R->cur_iz = iz;
        view_.wall_list.push_back(R);
        return R;
    }
    sw_wall_c *SpriteRecord(int thing, double iz)
    {
        sw_wall_c *R = new sw_wall_c;
        R->th_index = thing;
        R->cur_iz = iz;
        view_.wall_list.push_back(R);
        return R;
    }
    sw_view3d_c view_;
};

TEST_F(Software3DSort, CollinearWallsSharingAVertexAreEachInFront)
{
    Chain(2);
    Camera(8, 0, 41, 90);
    sw_wall_c *A = WallRecord(0, 0.01), *B = WallRecord(1, 0.02);
    EXPECT_TRUE(A->IsCloser(B));
    EXPECT_TRUE(B->IsCloser(A));
    EXPECT_FALSE(A->IsCloser(A));

    // bent walls: the one whose far end lies on the camera's side of the other's line is in front
    Vertices[0]->x = 16 * 4096; // line 0 now runs up from (16, 200) to the shared (16, 100)
    Vertices[0]->y = 200 * 4096;
    Camera(24, 0, 41, 90);
    EXPECT_FALSE(A->IsCloser(B)); // A's far end (16, 200) lies beyond B's line y = 100
    EXPECT_TRUE(B->IsCloser(A));  // B's far end (32, 100) lies on the camera's side of x = 16
}

TEST_F(Software3DSort, SortRangeOrdersStrictInputsNearestFirst)
{
    for (int i = 0; i < 40; i++)
        TestLevel_AddThing(i * 64, 0, 9999);
    std::mt19937 rng(7);
    for (int round = 0; round < 20; round++)
    {
        view_.active_list.clear();
        std::vector<double> depths;
        for (int i = 0; i < 1 + round * 2 && i < 40; i++)
        {
            double iz = std::uniform_real_distribution<double>(0.001, 1)(rng);
            view_.active_list.push_back(SpriteRecord(i, iz));
        }
        std::vector<sw_wall_c *> before = view_.active_list;
        view_.Sort_Range(0, (int)view_.active_list.size() - 1);
        for (size_t i = 1; i < view_.active_list.size(); i++)
            EXPECT_GE(view_.active_list[i - 1]->cur_iz, view_.active_list[i]->cur_iz);
        std::sort(before.begin(), before.end());
        std::vector<sw_wall_c *> after = view_.active_list;
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    }
}

// Collinear chains make the closer test cyclic; the sort must still end and stay inside the range
// (checked by the sanitizers), keeping every record exactly once.
TEST_F(Software3DSort, SortRangeEndsOnCyclicInputs)
{
    Chain(60);
    for (int i = 0; i < 10; i++)
        TestLevel_AddThing(100, 50, 9999); // things at one spot: ordered by index
    Camera(480, 0, 41, 90);

    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++)
    {
        for (sw_wall_c *R : view_.wall_list)
            delete R;
        view_.wall_list.clear();
        view_.active_list.clear();

        int n = 4 + round % 60;
        for (int i = 0; i < n; i++)
        {
            double iz = (round % 3 == 0) ? 0.01 : std::uniform_real_distribution<double>(0.001, 0.1)(rng);
            if (i % 7 == 6)
                view_.active_list.push_back(SpriteRecord(i % 10, iz));
            else
                view_.active_list.push_back(WallRecord((i * 13 + round) % 60, iz));
        }
        std::shuffle(view_.active_list.begin(), view_.active_list.end(), rng);
        std::vector<sw_wall_c *> before = view_.active_list;

        int s = (round % 5 == 0) ? 1 : 0;
        int e = (int)view_.active_list.size() - 1 - ((round % 7 == 0) ? 1 : 0);
        view_.Sort_Range(s, e);

        // the entries outside s .. e stay, the ones inside are the same records reordered
        EXPECT_EQ(view_.active_list.size(), before.size());
        for (int i = 0; i < s; i++)
            EXPECT_EQ(view_.active_list[i], before[i]);
        for (int i = e + 1; i < (int)before.size(); i++)
            EXPECT_EQ(view_.active_list[i], before[i]);
        std::vector<sw_wall_c *> a(before.begin() + s, before.begin() + e + 1);
        std::vector<sw_wall_c *> b(view_.active_list.begin() + s, view_.active_list.begin() + e + 1);
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
    }
}

TEST_F(Software3DSort, SortRangeRefusesAnEmptyRange)
{
    EXPECT_EXIT(view_.Sort_Range(3, 2), testing::ExitedWithCode(2), "Assertion \\(s <= e\\) failed");
}

// A whole query over a map of collinear chains: the column order is kept from column to column.
TEST_F(Software3DSort, QueryOverCollinearChains)
{
    Room(-2000, -2000, 2000, 2000);
    Chain(60);
    for (int y = 200; y < 1200; y += 100)
    {
        int s = TestLevel_AddSector(0, 128);
        int prev = TestLevel_AddVertex(-500, y);
        for (int i = 0; i < 40; i++)
        {
            int v = TestLevel_AddVertex(-500 + 25 * (i + 1), y);
            TestLevel_AddLineDef(v, prev, TestLevel_AddSideDef(s), TestLevel_AddSideDef(s));
            prev = v;
        }
    }
    Camera(488, -100, 41, 90);
    for (int qx = 0; qx < W; qx += 7)
        for (int qy = 0; qy < H; qy += 31)
            Pick(qx, qy);
    EXPECT_PICK(W / 2, H / 2, OBJ_LINEDEFS, 4 + 30, LINEPART_RIGHT_LOWER);
}

} // namespace
