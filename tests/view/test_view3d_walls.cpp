// The walls of the 3D frame as they are sent to OpenGL, captured polygon by polygon from real frames
// of small fixtures: culling behind the camera and past the far clip, lines with both sides in one
// sector, zero-length lines, texture placement by pegging, the sky wall and the fake contrast.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"
#include "support/window_suite.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/r_opengl.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

class View3DWallsTest : public MainWindowSuite<OBJ_LINEDEFS>
{
  protected:
    OptionState options;
    TestLevelGuard level;
    std::string saved_sky = game_misc.sky_flat;

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        render_pix_aspect = 83;
        render_far_clip = 32768;
        edit.mode = OBJ_LINEDEFS;
        if (!edit.Selected) edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
        edit.Selected->change_type(OBJ_LINEDEFS);
        view3d.texturing = true;
        view3d.lighting = false;
        view3d.sprites = false;
        view3d.gravity = false;
        View3D_SetPosition(0, 0, 41);
        view3d.TurnTo(0);
    }
    void TearDown() override
    {
        snprintf(game_misc.sky_flat, sizeof(game_misc.sky_flat), "%s", saved_sky.c_str());
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        Rec_Install();
    }

    // One frame into the canvas, its polygons captured.
    std::vector<gl3d_poly_c> Frame()
    {
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        View3D_LevelLoaded();
        std::vector<gl3d_poly_c> polys;
        UI_Canvas *c = main_win->canvas;
        c->make_current();
        view3d.PrepareFrame(c->w(), c->h());
        gl3d_capture = &polys;
        GL3D_RenderWorld(0, 0, c->w(), c->h());
        gl3d_capture = nullptr;
        return polys;
    }

    // The polygons lying on the vertical plane x = X (walls across the view).
    static std::vector<gl3d_poly_c> At(const std::vector<gl3d_poly_c> &polys, float X)
    {
        std::vector<gl3d_poly_c> out;
        for (const gl3d_poly_c &p : polys)
        {
            bool on = true;
            for (int i = 0; i < p.count; i++)
                on = on && fabsf(p.v[i][0] - X) < 0.01f;
            if (on) out.push_back(p);
        }
        return out;
    }

    static void Span(const gl3d_poly_c &p, int k, float *lo, float *hi)
    {
        *lo = 1e30f, *hi = -1e30f;
        for (int i = 0; i < p.count; i++)
        {
            *lo = std::min(*lo, p.v[i][k]);
            *hi = std::max(*hi, p.v[i][k]);
        }
    }

    // A one-sided wall across the view at x, from y -64 to 64, facing the camera (at x < wall).
    static int Wall(int sec, int x)
    {
        int a = TestLevel_AddVertex(x, 64), b = TestLevel_AddVertex(x, -64);
        return TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec));
    }
};

TEST_F(View3DWallsTest, CullingBehindTheCameraPastTheFarClipAndZeroLengthLines)
{
    int sec = TestLevel_AddSector(0, 128);
    Wall(sec, 200);
    int behind = TestLevel_AddLineDef(TestLevel_AddVertex(-100, -64), TestLevel_AddVertex(-100, 64),
                                      TestLevel_AddSideDef(sec));
    (void)behind;
    Wall(sec, 2000);
    int v = TestLevel_AddVertex(300, 10);
    TestLevel_AddLineDef(v, TestLevel_AddVertex(300, 10), TestLevel_AddSideDef(sec)); // zero length
    render_far_clip = 1024;

    std::vector<gl3d_poly_c> polys = Frame();
    EXPECT_EQ(At(polys, 200).size(), 1u);
    EXPECT_EQ(At(polys, -100).size(), 0u);
    EXPECT_EQ(At(polys, 2000).size(), 0u); // its nearer end beyond the far clip
    EXPECT_EQ(At(polys, 300).size(), 0u);

    // a line crossing the view plane is drawn
    TestLevel_AddLineDef(TestLevel_AddVertex(-50, 30), TestLevel_AddVertex(100, 30),
                         TestLevel_AddSideDef(sec));
    polys = Frame();
    bool crossing = false;
    for (const gl3d_poly_c &p : polys)
        if (fabsf(p.v[0][1] - 30) < 0.01f && fabsf(p.v[2][1] - 30) < 0.01f) crossing = true;
    EXPECT_TRUE(crossing);
}

TEST_F(View3DWallsTest, PeggingPlacesThePicture)
{
    // the unknown-texture picture is 64 x 64; t = 0 is its bottom row, a whole number the same row
    int sec = TestLevel_AddSector(0, 128);
    int pegged = Wall(sec, 200);
    SideDefs[LineDefs[pegged]->right]->mid_tex = BA_InternString("NOSUCHTX");
    std::vector<gl3d_poly_c> polys = Frame();
    ASSERT_EQ(At(polys, 200).size(), 1u);
    gl3d_poly_c p = At(polys, 200)[0];
    for (int i = 0; i < p.count; i++)
        if (p.v[i][2] == 128)
        {
            EXPECT_FLOAT_EQ(p.v[i][4] - floorf(p.v[i][4]), 0) << "top row at the ceiling";
        }

    LineDefs[pegged]->flags |= 0x10; // lower unpegged: the bottom row on the floor
    polys = Frame();
    p = At(polys, 200)[0];
    for (int i = 0; i < p.count; i++)
        if (p.v[i][2] == 0)
        {
            EXPECT_FLOAT_EQ(p.v[i][4], -1);
        }
}

TEST_F(View3DWallsTest, UpperLowerAndTheSameSectorOnBothSides)
{
    // front ceiling 128, back ceiling 96 with a 64-high picture, not upper-unpegged: the wall shows
    // the picture's lower half (t -1 at 96, -0.5 at 128)
    int front = TestLevel_AddSector(0, 128), back = TestLevel_AddSector(16, 96);
    int a = TestLevel_AddVertex(200, 64), b = TestLevel_AddVertex(200, -64);
    int ld = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(front), TestLevel_AddSideDef(back));
    SideDefs[LineDefs[ld]->right]->upper_tex = BA_InternString("NOSUCHTX");
    SideDefs[LineDefs[ld]->right]->mid_tex = BA_InternString("-");
    std::vector<gl3d_poly_c> polys = Frame();
    std::vector<gl3d_poly_c> at = At(polys, 200);
    ASSERT_EQ(at.size(), 2u); // the lower wall (0 .. 16) and the upper one (96 .. 128)
    int upper = -1;
    for (int i = 0; i < 2; i++)
    {
        float lo, hi;
        Span(at[i], 2, &lo, &hi);
        if (lo == 96 && hi == 128) upper = i;
        if (lo == 0)
        {
            EXPECT_EQ(hi, 16);
        }
    }
    ASSERT_GE(upper, 0);
    for (int i = 0; i < at[upper].count; i++)
        EXPECT_FLOAT_EQ(at[upper].v[i][4], at[upper].v[i][2] == 96 ? -1.0f : -0.5f);

    // both sides in one sector: no lower or upper wall
    SideDefs[LineDefs[ld]->left]->sector = front;
    polys = Frame();
    EXPECT_EQ(At(polys, 200).size(), 0u);
}

TEST_F(View3DWallsTest, TheSkyWallAndTheFakeContrast)
{
    snprintf(game_misc.sky_flat, sizeof(game_misc.sky_flat), "F_SKY1");
    int sky = TestLevel_AddSector(0, 128);
    Sectors[sky]->ceil_tex = BA_InternString("F_SKY1");
    Wall(sky, 200);
    std::vector<gl3d_poly_c> polys = Frame();
    std::vector<gl3d_poly_c> at = At(polys, 200);
    ASSERT_EQ(at.size(), 2u);
    float lo, hi, top = 0;
    for (const gl3d_poly_c &p : at)
    {
        Span(p, 2, &lo, &hi);
        top = std::max(top, hi);
        if (hi > 128)
        {
            EXPECT_EQ(p.tex, 0u) << "sky-coloured, untextured";
        }
    }
    EXPECT_FLOAT_EQ(top, 128 + 16384);

    // lit and untextured: a wall along y is 16 brighter, one along x 16 darker than its sector
    TestLevel_Clear();
    int sec = TestLevel_AddSector(0, 128, 160);
    Wall(sec, 200); // along y
    TestLevel_AddLineDef(TestLevel_AddVertex(50, 300), TestLevel_AddVertex(150, 300),
                         TestLevel_AddSideDef(sec)); // along x
    view3d.texturing = false;
    view3d.lighting = true;
    view3d.TurnTo(M_PI / 4); // both in view
    polys = Frame();
    float base[3];
    uint32_t c = pal_view[game_misc.wall_colors[1] & 255];
    base[0] = ((c >> 24) & 255) / 255.0f;
    int found = 0;
    for (const gl3d_poly_c &p : polys)
    {
        bool along_y = fabsf(p.v[0][0] - 200) < 0.01f && fabsf(p.v[2][0] - 200) < 0.01f;
        bool along_x = fabsf(p.v[0][1] - 300) < 0.01f && fabsf(p.v[2][1] - 300) < 0.01f;
        if (!along_x && !along_y) continue;
        found++;
        // every piece is the base colour times the rule's brightness at some band with that light
        bool match = false;
        int light = along_y ? 176 : 144;
        for (float D :
             {1282.f, 642.f, 430.f, 322.f, 258.f, 218.f, 178.f, 146.f, 122.f, 106.f, 90.f, 74.f, 62.f, 42.f})
            if (fabsf(p.r - base[0] * GL3D_LightFactor(light, D)) < 1e-4f) match = true;
        EXPECT_TRUE(match) << (along_y ? "along y " : "along x ") << p.r;
    }
    EXPECT_GE(found, 2);
}

} // namespace
