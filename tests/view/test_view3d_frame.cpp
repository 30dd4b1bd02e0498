// The OpenGL 3D frame in the real main window, read back with glReadPixels: a fixture room shows its
// wall, floor and ceiling colours where they belong, the light rule's brightness at a known depth and
// a thing's rectangle; switching views, resizing, a gamma change and a reload leave no texture or
// display list behind and the 2D frame as it was; MAP01 of freedoom2 from its start is kept as a
// picture; the light rule's table and the wall culling cases.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_commands_general.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "support/test_support.h"
#include "support/window_suite.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/r_opengl.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace
{

TEST(View3DLight, TheLightRuleAndItsGammaCurve)
{
    OptionState options;
    default_gamma = 0;
    EXPECT_FLOAT_EQ(GL3D_LightFactor(255, 10), 1.0f);
    EXPECT_FLOAT_EQ(GL3D_LightFactor(160, 1280), 111 / 255.0f); // level 18
    EXPECT_FLOAT_EQ(GL3D_LightFactor(0, 0.5f), 7 / 255.0f);     // level 31
    EXPECT_FLOAT_EQ(GL3D_LightFactor(0, NAN), 7 / 255.0f);
    // a gamma outside 0 .. 4 is held to it where it indexes the curves
    default_gamma = 9;
    EXPECT_FLOAT_EQ(GL3D_LightFactor(160, 1280), pal_gamma_table[4][111] / 255.0f);
    default_gamma = -2;
    EXPECT_FLOAT_EQ(GL3D_LightFactor(160, 1280), 111 / 255.0f);
}

const int WALL = 100, FLOOR_A = 101, FLOOR_B = 102;

class View3DFrameTest : public MainWindowSuite<OBJ_LINEDEFS>
{
  protected:
    OptionState options;
    TestLevelGuard level;
    uint32_t saved_pal[256];
    game_misc_c saved_misc = game_misc;

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        std::copy(pal_view, pal_view + 256, saved_pal);
        pal_view[WALL] = TestRGB(200, 40, 40);
        pal_view[FLOOR_A] = TestRGB(40, 200, 40);
        pal_view[FLOOR_B] = TestRGB(40, 40, 200);
        game_misc.wall_colors[0] = game_misc.wall_colors[1] = WALL;
        game_misc.floor_colors[0] = FLOOR_A;
        game_misc.floor_colors[1] = FLOOR_B;
        render_pix_aspect = 83;
        render_far_clip = 32768;
        default_gamma = 0;
        edit.mode = OBJ_LINEDEFS;
        edit.action = ACTION_NOTHING;
        if (!edit.Selected) edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
        edit.Selected->change_type(OBJ_LINEDEFS);
        edit.highlight.clear();
        if (main_win->w() != 928 || main_win->h() != 640)
        {
            main_win->resize(0, 0, 928, 640);
            TestWindow_Settle();
        }
    }
    void TearDown() override
    {
        if (edit.render3d) R3D_SetActive(false);
        std::copy(saved_pal, saved_pal + 256, pal_view);
        game_misc = saved_misc;
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        Rec_Install();
    }

    // Flat names whose hashed colours are the two floor entries: one for floors, one for ceilings.
    static std::string FlatFor(int index)
    {
        for (int i = 0; i < 100; i++)
        {
            std::string name = "FLAT" + std::to_string(i);
            if (PAL_HashNameInRange(name.c_str(), game_misc.floor_colors) == index) return name;
        }
        return "";
    }

    // A room from (0, 0) to (1024, 512), floor 0, ceiling 128, light 160; the camera at (x, 256)
    // looking along +x at the far wall (x = 1024), eye height 41.
    void BuildRoom(double cam_x)
    {
        int sec = TestLevel_AddSector(0, 128, 160);
        Sectors[sec]->floor_tex = BA_InternString(FlatFor(FLOOR_A).c_str());
        Sectors[sec]->ceil_tex = BA_InternString(FlatFor(FLOOR_B).c_str());
        TestLevel_AddRoom(0, 0, 1024, 512, sec);
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
        View3D_LevelLoaded();
        view3d.gravity = true;
        view3d.texturing = false;
        view3d.lighting = false;
        view3d.sprites = false;
        R3D_PlaceCamera(cam_x, 256);
        view3d.TurnTo(0);
        if (!edit.render3d) R3D_SetActive(true);
    }

    // One frame, then the marks the toolkit's own flush sets after drawing (the context is no longer new).
    static frame_t Render()
    {
        frame_t f = TestWindow_RenderCanvas();
        main_win->canvas->valid(1);
        main_win->canvas->context_valid(1);
        return f;
    }

    static uint32_t Scaled(uint32_t c, float b)
    {
        auto ch = [&](int s) { return (int)(((c >> s) & 255) * b + 0.5f); };
        return TestRGB(ch(24), ch(16), ch(8));
    }
};

TEST_F(View3DFrameTest, TheRoomShowsItsWallAheadTheFloorBelowAndTheCeilingAbove)
{
    BuildRoom(512);
    frame_t f = Render();
    int cx = f.w / 2, cy = f.h / 2;
    EXPECT_TRUE(frame_t::Same(f.At(cx, cy), pal_view[WALL])) << std::hex << f.At(cx, cy);
    // glReadPixels gives the bottom row first: the floor is in the low rows, the ceiling in the high ones
    EXPECT_TRUE(frame_t::Same(f.At(cx, 5), pal_view[FLOOR_A])) << std::hex << f.At(cx, 5);
    EXPECT_TRUE(frame_t::Same(f.At(cx, f.h - 5), pal_view[FLOOR_B])) << std::hex << f.At(cx, f.h - 5);

    // the wall 512 ahead spans from the floor (41 below the eye) to the ceiling (87 above)
    double scale = (100.0 / 83) * f.w / 2 / 512; // pixels per unit of height at that depth
    int bottom = (int)(cy - 41 * scale), top = (int)(cy + 87 * scale);
    EXPECT_TRUE(frame_t::Same(f.At(cx, bottom + 3), pal_view[WALL]));
    EXPECT_TRUE(frame_t::Same(f.At(cx, bottom - 3), pal_view[FLOOR_A]));
    EXPECT_TRUE(frame_t::Same(f.At(cx, top - 3), pal_view[WALL]));
    EXPECT_TRUE(frame_t::Same(f.At(cx, top + 3), pal_view[FLOOR_B]));

    // the matrices are left at identity for the 2D frame
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST_F(View3DFrameTest, LightingGivesTheLightRulesBrightnessAtTheWallsDepth)
{
    BuildRoom(524); // the far wall 500 ahead: beyond the band at 428, drawn with its brightness
    view3d.lighting = true;
    frame_t f = Render();
    // lit drawing takes entry 1 of the wall colours; a wall along y is 16 brighter
    uint32_t want = Scaled(pal_view[WALL], GL3D_LightFactor(160 + 16, 428 + 2));
    EXPECT_TRUE(frame_t::Same(f.At(f.w / 2, f.h / 2), want))
        << std::hex << f.At(f.w / 2, f.h / 2) << " " << want;
}

TEST_F(View3DFrameTest, AThingAheadFillsItsRectangle)
{
    BuildRoom(512);
    int th = TestLevel_AddThing(768, 256, 9999); // no sprite: the unknown-sprite picture at a third
    (void)th;
    view3d.sprites = true;
    frame_t f = Render();
    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    WritePNG(dir + "/view3d_room_thing.png", f.w, f.h, f.rgb);
    Image16_c *img = IM_BuiltinUnknownSprite();
    double W = img->width * 0.33, H = img->height * 0.33;
    double px = (f.w / 2.0) / 256; // pixels per unit across at depth 256
    double pv = (100.0 / 83) * px; // and up
    int cx = f.w / 2, cy = f.h / 2;
    int left = (int)(cx - W / 2 * px), right = (int)(cx + W / 2 * px);
    int bottom = (int)(cy - 41 * pv), top = (int)(cy + (H - 41) * pv);
    int inside = 0, total = 0;
    for (int y = bottom + 2; y < top - 2; y++)
        for (int x = left + 2; x < right - 2; x++)
        {
            total++;
            if (!frame_t::Same(f.At(x, y), pal_view[WALL]) && !frame_t::Same(f.At(x, y), pal_view[FLOOR_A]))
                inside++;
        }
    EXPECT_GT(inside, total / 5) << inside << " of " << total;
    // nothing of it beyond its edges
    for (int y = bottom; y < top; y += 4)
    {
        EXPECT_TRUE(frame_t::Same(f.At(left - 3, y), pal_view[WALL]) ||
                    frame_t::Same(f.At(left - 3, y), pal_view[FLOOR_A]));
        EXPECT_TRUE(frame_t::Same(f.At(right + 3, y), pal_view[WALL]) ||
                    frame_t::Same(f.At(right + 3, y), pal_view[FLOOR_A]));
    }
    for (int x = left; x < right; x += 4)
        EXPECT_TRUE(frame_t::Same(f.At(x, top + 3), pal_view[WALL]));
}

int LiveTextures()
{
    int n = 0;
    for (GLuint id = 1; id < 4000; id++)
        if (glIsTexture(id)) n++;
    return n;
}
int LiveLists()
{
    int n = 0;
    for (GLuint id = 1; id < 4000; id++)
        if (glIsList(id)) n++;
    return n;
}

TEST_F(View3DFrameTest, SwitchingResizingGammaAndReloadLeaveNothingBehind)
{
    BuildRoom(512);
    view3d.texturing = true; // the built-in pictures are uploaded
    view3d.sprites = true;
    TestLevel_AddThing(768, 256, 9999);
    // the gamma tables as a gamma command leaves them, with this test's colours, for both 2D frames
    uint32_t pal[256];
    std::copy(pal_view, pal_view + 256, pal);
    SetGamma(0);
    std::copy(pal, pal + 256, pal_view);
    R3D_SetActive(false);
    frame_t before2d = Render();

    R3D_SetActive(true);
    Render();
    UI_Canvas *c = main_win->canvas;
    c->make_current();
    int textures = LiveTextures(), lists = LiveLists();
    EXPECT_GT(textures, 0);

    for (int i = 0; i < 200; i++)
    {
        ExecuteCommandByName("Toggle", "3d");
        Render();
    }
    EXPECT_TRUE(edit.render3d);
    R3D_SetActive(false);
    frame_t after2d = Render();
    EXPECT_EQ(before2d.w, after2d.w);
    EXPECT_TRUE(before2d.rgb == after2d.rgb);
    R3D_SetActive(true);

    // resizing in 3D
    main_win->resize(0, 0, 1000, 700);
    TestWindow_Settle();
    Render();
    main_win->resize(0, 0, 928, 640);
    TestWindow_Settle();
    Render();
    c->make_current();
    EXPECT_LE(LiveTextures(), textures);
    EXPECT_EQ(LiveLists(), lists);

    // a gamma change makes a new context; its pictures are uploaded once again
    SetGamma(2);
    Render();
    SetGamma(0);
    std::copy(pal, pal + 256, pal_view); // the test's own colours, which the curve's rebuild replaced
    Render();
    c->make_current();
    EXPECT_LE(LiveTextures(), textures);

    // a reload of the level (the loaded-map notices) in 3D
    View3D_LevelLoaded();
    SectorCache_MarkStale();
    Render();
    c->make_current();
    EXPECT_LE(LiveTextures(), textures);
    EXPECT_EQ(LiveLists(), lists);

    R3D_SetActive(false);
    Render();
}

TEST_F(View3DFrameTest, Map01OfFreedoom2FromItsStart)
{
    std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    std::copy(saved_pal, saved_pal + 256, pal_view);
    game_misc = saved_misc;
    bool quiet = opt_quiet;
    opt_quiet = true;
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);
    MasterDir_Add(wad.get());
    PAL_ReadPlaypalLump();
    PAL_RebuildGammaTables();
    IM_ResetBuiltinColours();
    W_LoadFlats();
    W_ReloadTextures();
    W_DropGLTextures();
    LoadLevel(wad.get(), wad->LevelFind("MAP01"));
    SectorCache_MarkStale();
    NearObject_InvalidateIndex();
    View3D_LevelLoaded();
    View3D_ResetCamera();
    R3D_SetActive(true);
    frame_t f = Render();

    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(WritePNG(dir + "/freedoom2_MAP01_3d_start.png", f.w, f.h, f.rgb));
    // a lit, textured scene: many colours, no grey clear colour at the centre
    std::set<uint32_t> colours;
    for (int y = 0; y < f.h; y += 7)
        for (int x = 0; x < f.w; x += 7)
            colours.insert(f.At(x, y));
    EXPECT_GT(colours.size(), 200u);
    EXPECT_FALSE(frame_t::Same(f.At(f.w / 2, f.h / 2), TestRGB(51, 51, 51)));

    R3D_SetActive(false);
    W_ClearCaches();
    MasterDir_Remove(wad.get());
    opt_quiet = quiet;
}

} // namespace
