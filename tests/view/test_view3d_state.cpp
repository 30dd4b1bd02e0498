// The 3D view state: the heading, the floor snap, the camera reset, the frame size, the thing sectors
// kept through real undo groups (with the stale cases), and the per-map user-state lines.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_features.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

class View3DStateTest : public ::testing::Test
{
  protected:
    TestLevelGuard guard;

    ~View3DStateTest() override
    {
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
    }

    // A square room from (x1, y1) to (x2, y2), sector on the inside.
    int Room(int x1, int y1, int x2, int y2, int floor_h = 0, int ceil_h = 128)
    {
        int sec = TestLevel_AddSector(floor_h, ceil_h);
        TestLevel_AddRoom(x1, y1, x2, y2, sec);
        return sec;
    }

    // Two rooms side by side, (0, 0)-(256, 256) and (256, 0)-(512, 256), joined by a two-sided line;
    // returns the first sector, the second is the next number.
    int TwoRooms(int floor_a, int floor_b)
    {
        int a = TestLevel_AddSector(floor_a), b = TestLevel_AddSector(floor_b);
        int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(0, 256);
        int v2 = TestLevel_AddVertex(256, 256), v3 = TestLevel_AddVertex(512, 256);
        int v4 = TestLevel_AddVertex(512, 0), v5 = TestLevel_AddVertex(256, 0);
        TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(a));
        TestLevel_AddLineDef(v1, v2, TestLevel_AddSideDef(a));
        TestLevel_AddLineDef(v2, v5, TestLevel_AddSideDef(a), TestLevel_AddSideDef(b));
        TestLevel_AddLineDef(v5, v0, TestLevel_AddSideDef(a));
        TestLevel_AddLineDef(v2, v3, TestLevel_AddSideDef(b));
        TestLevel_AddLineDef(v3, v4, TestLevel_AddSideDef(b));
        TestLevel_AddLineDef(v4, v5, TestLevel_AddSideDef(b));
        return a;
    }

    void Ready()
    {
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
    }

    static bool UserLine(std::vector<const char *> tokens)
    {
        return View3D_LoadUserLine(tokens.data(), (int)tokens.size());
    }
};

TEST_F(View3DStateTest, TurnToKeepsTheHeadingInRangeWithItsSineAndCosine)
{
    // TurnTo(13) is reduced fully (13 - 4pi), not once: the heading is always below 2pi
    struct
    {
        double in, out;
    } cases[] = {{-0.1, 2 * M_PI - 0.1}, {7, 7 - 2 * M_PI}, {13, 13 - 4 * M_PI},           {0, 0},
                 {2 * M_PI, 0},          {-1e-18, 0},       {-40 * M_PI - 1, 2 * M_PI - 1}};
    for (auto &c : cases)
    {
        view3d.TurnTo(c.in);
        EXPECT_NEAR(view3d.angle, c.out, 1e-9) << c.in;
        EXPECT_GE(view3d.angle, 0);
        EXPECT_LT(view3d.angle, 2 * M_PI);
        EXPECT_DOUBLE_EQ(view3d.Sin, sin(view3d.angle));
        EXPECT_DOUBLE_EQ(view3d.Cos, cos(view3d.angle));
    }
    view3d.TurnTo(1);
    view3d.TurnTo(NAN);
    view3d.TurnTo(INFINITY);
    EXPECT_DOUBLE_EQ(view3d.angle, 1);

    view3d.TurnTo(M_PI / 2);
    double x, y;
    float deg;
    R3D_GetCamera(&x, &y, &deg);
    EXPECT_FLOAT_EQ(deg, 90);
}

TEST_F(View3DStateTest, FloorSnapStandsOnTheHighestFloorWithinSixteenUnits)
{
    TwoRooms(0, 24); // a 24-unit step beyond x = 256
    Ready();

    view3d.x = 246;
    view3d.y = 128;
    EXPECT_TRUE(view3d.SnapToFloor());
    EXPECT_DOUBLE_EQ(view3d.z, 24 + game_misc.view_height); // the probe 16 away reaches the step

    view3d.x = 200;
    EXPECT_TRUE(view3d.SnapToFloor());
    EXPECT_DOUBLE_EQ(view3d.z, 0 + game_misc.view_height);

    view3d.x = 5000; // outside the map: z stays
    view3d.z = 77;
    EXPECT_FALSE(view3d.SnapToFloor());
    EXPECT_DOUBLE_EQ(view3d.z, 77);

    EXPECT_FALSE(R3D_PlaceCamera(NAN, 0));
    EXPECT_DOUBLE_EQ(view3d.x, 5000);
    EXPECT_TRUE(R3D_PlaceCamera(100, 100));
    EXPECT_DOUBLE_EQ(view3d.z, game_misc.view_height);
}

TEST_F(View3DStateTest, ResetLooksForPlayerOneFirstThenDeathmatchAndLandsOnTheStartFound)
{
    Room(0, 0, 1024, 1024);
    TestLevel_AddThing(100, 100, 1);
    TestLevel_AddThing(200, 300, 1); // the last player 1 start wins
    Things[1]->angle = 90;
    TestLevel_AddThing(400, 400, 11);
    Ready();

    view3d.gravity = false;
    View3D_ResetCamera();
    EXPECT_DOUBLE_EQ(view3d.x, 200);
    EXPECT_DOUBLE_EQ(view3d.y, 300);
    EXPECT_DOUBLE_EQ(view3d.z, game_misc.view_height);
    EXPECT_NEAR(view3d.angle, M_PI / 2, 1e-9);
    EXPECT_TRUE(view3d.texturing && view3d.sprites && view3d.lighting);
    EXPECT_FALSE(view3d.gravity); // left alone
    EXPECT_EQ(view3d.screen_w, -1);
    EXPECT_EQ(start_thing, Things[1]);

    // the same start again still lands on it (not at the origin)
    view3d.x = view3d.y = 0;
    View3D_ResetCamera();
    EXPECT_DOUBLE_EQ(view3d.x, 200);

    // only deathmatch starts: the last of them; a later map with a player start finds it again
    Things[0]->type = Things[1]->type = 3004;
    TestLevel_AddThing(500, 600, 11);
    View3D_ResetCamera();
    EXPECT_DOUBLE_EQ(view3d.x, 500);
    EXPECT_EQ(view3d.start_type, 11);
    Things[0]->type = 1;
    View3D_ResetCamera();
    EXPECT_DOUBLE_EQ(view3d.x, 100);
    EXPECT_EQ(view3d.start_type, 1);

    // no start at all
    TestLevel_Clear();
    view3d.TurnTo(2);
    View3D_ResetCamera();
    EXPECT_DOUBLE_EQ(view3d.x, 0);
    EXPECT_DOUBLE_EQ(view3d.y, 0);
    EXPECT_DOUBLE_EQ(view3d.z, 64);
    EXPECT_DOUBLE_EQ(view3d.angle, 0);
    EXPECT_EQ(start_thing, nullptr);
}

TEST_F(View3DStateTest, FrameSizeIsHalvedUnlessHighDetailAndTheAspectIsHeldInRange)
{
    OptionState saved;
    struct
    {
        bool high;
        int aspect, w, h, sw, sh;
        float ash;
    } cases[] = {
        {false, 83, 641, 481, 321, 241, 321 / 0.83f},
        {true, 83, 641, 481, 641, 481, 641 / 0.83f},
        {true, 0, 100, 100, 100, 100, 100 / 0.25f}, // 0 would divide by zero
        {true, 9999, 100, 100, 100, 100, 100 / 4.0f},
    };
    for (auto &c : cases)
    {
        render_high_detail = c.high;
        render_pix_aspect = c.aspect;
        view3d.SetScreenSize(c.w, c.h);
        EXPECT_EQ(view3d.screen_w, c.sw);
        EXPECT_EQ(view3d.screen_h, c.sh);
        EXPECT_FLOAT_EQ(view3d.aspect_sw, (float)c.sw);
        EXPECT_FLOAT_EQ(view3d.aspect_sh, c.ash);
    }

    render_far_clip = 8;
    EXPECT_EQ(R3D_FarClip(), 1024);
    render_far_clip = 1 << 30;
    EXPECT_EQ(R3D_FarClip(), 65536);
}

TEST_F(View3DStateTest, ThingSectorsFollowMovesAndDeletionsThroughTheUndoGroups)
{
    int a = TwoRooms(0, 0), b = a + 1;
    TestLevel_AddThing(100, 100, 1);
    TestLevel_AddThing(300, 100, 2);
    Ready();
    View3D_RefreshThingSectors();
    ASSERT_EQ(view3d.thing_sectors, (std::vector<int>{a, b}));

    // angle and type leave the table alone; a move refreshes it
    view3d.thing_sectors[0] = 99;
    BA_Begin();
    BA_ChangeTH(0, Thing::F_ANGLE, 90);
    BA_ChangeTH(0, Thing::F_TYPE, 3);
    BA_End();
    EXPECT_EQ(view3d.thing_sectors[0], 99);
    BA_Begin();
    BA_ChangeTH(0, Thing::F_X, 400 * 4096);
    BA_End();
    EXPECT_EQ(view3d.thing_sectors[0], b);
    BA_Undo();
    EXPECT_EQ(view3d.thing_sectors[0], a);

    // insert then delete in one group: the range points one past the end at an unchanged size
    BA_Begin();
    int t = BA_New(OBJ_THINGS);
    Things[t]->x = 50 * 4096;
    BA_Delete(OBJ_THINGS, t);
    BA_End();
    EXPECT_EQ(NumThings, 2);
    EXPECT_EQ(view3d.thing_sectors, (std::vector<int>{a, b}));

    // the hovered thing goes away when its insertion is undone
    BA_Begin();
    t = BA_New(OBJ_THINGS);
    BA_End();
    view3d.hover = obj_ref_c(OBJ_THINGS, t);
    BA_Undo();
    EXPECT_FALSE(view3d.hover.valid());
    EXPECT_EQ((int)view3d.thing_sectors.size(), 2);
}

TEST_F(View3DStateTest, ALoadedMapOfTheSameThingCountGetsItsOwnThingSectors)
{
    int a = Room(0, 0, 256, 256);
    TestLevel_AddThing(100, 100, 1);
    Ready();
    View3D_RefreshThingSectors();
    view3d.hover = obj_ref_c(OBJ_THINGS, 0);

    // another map: one room elsewhere, the thing outside it, the same count
    TestLevel_Clear();
    Room(1000, 1000, 1256, 1256);
    TestLevel_AddThing(100, 100, 1);
    Ready();
    View3D_LevelLoaded();
    EXPECT_FALSE(view3d.hover.valid());
    View3D_RefreshThingSectors();
    EXPECT_EQ(view3d.thing_sectors[0], -1);
    (void)a;
}

TEST_F(View3DStateTest, UserStateLinesRoundTripAndRefuseWhatTheyCannotTake)
{
    OptionState saved;
    EXPECT_TRUE(UserLine({"camera", "10.5", "-20", "41", "1.25"}));
    EXPECT_DOUBLE_EQ(view3d.x, 10.5);
    EXPECT_DOUBLE_EQ(view3d.y, -20);
    EXPECT_DOUBLE_EQ(view3d.z, 41);
    EXPECT_DOUBLE_EQ(view3d.angle, 1.25);

    EXPECT_FALSE(UserLine({"camera", "1", "2", "3"}));
    // not finite, or far outside any map: taken, the camera stays finite and in its box
    EXPECT_TRUE(UserLine({"camera", "nan", "0", "0", "0"}));
    EXPECT_TRUE(UserLine({"camera", "0", "inf", "0", "0"}));
    EXPECT_DOUBLE_EQ(view3d.x, 10.5);
    EXPECT_TRUE(UserLine({"camera", "1e300", "-1e300", "1e300", "100"}));
    EXPECT_DOUBLE_EQ(view3d.x, CAMERA_LIMIT_XY);
    EXPECT_DOUBLE_EQ(view3d.y, -CAMERA_LIMIT_XY);
    EXPECT_DOUBLE_EQ(view3d.z, CAMERA_LIMIT_Z);
    EXPECT_LT(view3d.angle, 2 * M_PI);

    EXPECT_TRUE(UserLine({"r_modes", "1", "0", "5"}));
    EXPECT_TRUE(view3d.texturing && !view3d.sprites && view3d.lighting);
    EXPECT_FALSE(UserLine({"r_modes", "1", "0"}));
    EXPECT_TRUE(UserLine({"r_gravity", "0"}));
    EXPECT_FALSE(view3d.gravity);
    EXPECT_TRUE(UserLine({"low_detail", "1"}));
    EXPECT_FALSE(UserLine({"low_detail"}));
    EXPECT_TRUE(UserLine({"gamma", "7"}));
    EXPECT_EQ(default_gamma, 2);
    EXPECT_TRUE(UserLine({"gamma", "-3"}));
    EXPECT_EQ(default_gamma, 0);
    EXPECT_FALSE(UserLine({"grid", "1"}));

    UserLine({"camera", "10.5", "-20", "41", "1.25"});
    UserLine({"gamma", "3"});
    EXPECT_EQ(TextWrittenBy(View3D_SaveUserState),
              "camera 10.50 -20.00 41.00 1.25\nr_modes 1 0 1\nr_gravity 0\ngamma 3\n");
}

} // namespace
