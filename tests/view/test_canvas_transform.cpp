// The transform drag on the real canvas under X: a selection in each of the five modes is transformed by
// toolkit events sent to the main window; the frame read back with glReadPixels shows the selection in
// selection blue where the transform puts it and not where it was, the status bar gives the figures,
// and the release leaves the level (and the next frame) where the preview was. A screenshot per mode
// is kept beside the build.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/m_events.h"
#include "document/m_config.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "support/test_commands.h"
#include "support/window_suite.h"
#include "ui/ui_infobar.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "grid/r_grid.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

const uint32_t SEL_BLUE = TestRGB(128, 192, 255);

class CanvasTransform : public MainWindowSuite<OBJ_SECTORS>
{
  protected:
    OptionState options;
    TestLevelGuard level;

    static void SetUpTestSuite()
    {
        if (!FindEditorCommand("SelectAll")) Commands_Register(); // the editing tables, once per program
        MainWindowSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        Grid_Reset();
        grid.shown = false;
        grid.snap = false;
        grid.ratio = 0;
        edit.action = ACTION_NOTHING;
        edit.error_mode = false;
        edit.sector_render_mode = 0;
        edit.thing_render_mode = 0;
        edit.show_object_numbers = false;
        edit.highlight.clear();
        edit.split_line.clear();
        grid_snap_indicator = false;
        highlight_line_info = 0;
        if (main_win->w() != 928 || main_win->h() != 640 || main_win->x() != 0 || main_win->y() != 0)
            main_win->resize(0, 0, 928, 640);
        Settle();
    }

    void TearDown() override
    {
        if (edit.Selected) edit.Selected->clear_all();
        edit.highlight.clear();
        edit.action = ACTION_NOTHING;
        SetBindings("");
        SectorCache_MarkStale();
        Rec_Install();
    }

    static void Settle() { TestWindow_Settle(); }

    static UI_Canvas *Canvas() { return main_win->canvas; }

    static frame_t Render() { return TestWindow_RenderCanvas(); }

    // A toolkit event at a map point, sent to the main window as the server would deliver it.
    static void Send(int event, double map_x, double map_y, int state = 0, int key = 0)
    {
        UI_Canvas *c = Canvas();
        int wx = c->x() + c->SX(map_x), wy = c->y() + c->h() - 1 - c->SY(map_y);
        Fl::e_x = wx;
        Fl::e_y = wy;
        Fl::e_x_root = main_win->x_root() + wx;
        Fl::e_y_root = main_win->y_root() + wy;
        Fl::e_state = state;
        if (key) Fl::e_keysym = key;
        Fl::handle(event, main_win);
    }
};

struct map_pt
{
    double x, y;
};

} // namespace

TEST_F(CanvasTransform, PreviewInEveryModeIsWhatTheReleaseApplies)
{
    // room A from (0, 0) to (128, 128), middle (64, 64); two things facing west inside it
    int A = TestLevel_AddSector();
    TestLevel_AddRoom(0, 0, 128, 128, A);
    int t0 = TestLevel_AddThing(16, 16, 9999), t1 = TestLevel_AddThing(112, 112, 9999);
    Things[t0]->angle = Things[t1]->angle = 180;
    SectorCache_MarkStale();
    NearObject_InvalidateIndex();
    grid.orig_x = 64;
    grid.orig_y = 64;
    grid.Scale = 1;

    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);

    struct
    {
        const char *keyword;
        obj_kind_e mode;
        map_pt start, end;            // the pointer, from the first motion to the last
        std::vector<map_pt> now_blue; // on the previewed objects (the first also after the release)
        std::vector<map_pt> not_blue; // where they were
        const char *status;           // the status bar's figures
    } cases[] = {
        // scale 1.5 about the middle: the walls move out to -32 and 160
        {"scale",
         OBJ_SECTORS,
         {200, 64},
         {268, 64},
         {{64, 160}, {-32, 64}},
         {{64, 128}, {0, 64}},
         "scale by:1.50     "},
        // the pointer crosses the middle on x: mirrored and 1.5 wide, 200/136 tall
        {"stretch",
         OBJ_LINEDEFS,
         {200, 200},
         {-140, 264},
         {{64, 158}, {160, 64}, {-32, 64}},
         {{64, 128}, {128, 64}},
         "stretch x:-1.50    y:1.47     "},
        // an eighth of a turn takes the things to (64, -4) and (64, 132)
        {"rotate",
         OBJ_THINGS,
         {200, 64},
         {200, 200},
         {{64, -4}, {64, 132}},
         {{16, 16}, {112, 112}},
         "rotate by:45  "},
        // a quarter turn and 1.5: corners at -32 and 160; the walls between selected vertices go along
        {"rotscale",
         OBJ_VERTICES,
         {200, 64},
         {64, 268},
         {{160, -32}, {64, -32}, {-32, 64}},
         {{0, 0}, {0, 20}},
         "rotate by:90  scale:1.50     "},
        // y skew 0.5: the top wall runs from (0, 96) to (128, 160)
        {"skew",
         OBJ_SECTORS,
         {200, 64},
         {200, 132},
         {{100, 146}, {0, -16}},
         {{100, 128}, {0, 125}},
         "skew x:0.00     y:0.50     "},
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.keyword);
        SetBindings(std::string("general\tALT-MOUSE2\tACT_Transform\t") + c.keyword + "\n");
        edit.mode = c.mode;
        edit.Selected->change_type(c.mode);
        edit.Selected->clear_all();
        if (c.mode == OBJ_SECTORS)
            edit.Selected->set(A);
        else if (c.mode == OBJ_LINEDEFS || c.mode == OBJ_VERTICES)
            for (int i = 0; i < 4; i++)
                edit.Selected->set(i);
        else
        {
            edit.Selected->set(t0);
            edit.Selected->set(t1);
        }
        main_win->NewEditMode(c.mode);
        const level_snapshot_t before = TestLevel_Snapshot();

        const int held = FL_ALT | FL_BUTTON2;
        Send(FL_ENTER, c.start.x, c.start.y);
        Send(FL_MOVE, c.start.x, c.start.y);
        Send(FL_PUSH, c.start.x, c.start.y, held, FL_Button + 2);
        ASSERT_EQ(edit.action, ACTION_TRANSFORM);
        Send(FL_DRAG, (c.start.x + c.end.x) / 2, (c.start.y + c.end.y) / 2, held);
        // every motion asks for a new frame and new figures
        Canvas()->clear_damage();
        main_win->status_bar->clear_damage();
        Send(FL_DRAG, c.end.x, c.end.y, held);
        EXPECT_NE(Canvas()->damage(), 0);
        EXPECT_NE(main_win->status_bar->damage(), 0);
        const transform_c shown = edit.trans_param;
        EXPECT_EQ(main_win->status_bar->TransformText(), c.status);

        frame_t f = Render();
        WritePNG(dir + "/transform_" + c.keyword + ".png", f.w, f.h, f.rgb);
        for (const map_pt &p : c.now_blue)
            EXPECT_TRUE(f.Near(Canvas()->SX(p.x), Canvas()->SY(p.y), SEL_BLUE)) << p.x << ", " << p.y;
        for (const map_pt &p : c.not_blue)
            EXPECT_FALSE(f.Near(Canvas()->SX(p.x), Canvas()->SY(p.y), SEL_BLUE)) << p.x << ", " << p.y;

        Send(FL_RELEASE, c.end.x, c.end.y, FL_ALT, FL_Button + 2);
        Send(FL_MOVE, c.end.x, c.end.y); // the release is seen at the next event
        ASSERT_EQ(edit.action, ACTION_NOTHING);

        // every vertex and thing the transform moves is stored where the preview drew it
        auto moved = [&shown](int x, int y, int *nx, int *ny)
        {
            double mx = x / 4096.0, my = y / 4096.0;
            shown.Apply(mx, my);
            *nx = CoordFromDouble(mx);
            *ny = CoordFromDouble(my);
        };
        const bool moves_verts = c.mode != OBJ_THINGS;
        const bool moves_things = c.mode == OBJ_THINGS || c.mode == OBJ_SECTORS;
        for (int i = 0; i < NumVertices; i++)
        {
            int x = before[OBJ_VERTICES][i][Vertex::F_X], y = before[OBJ_VERTICES][i][Vertex::F_Y];
            if (moves_verts) moved(x, y, &x, &y);
            EXPECT_EQ(Vertices[i]->x, x) << "vertex " << i;
            EXPECT_EQ(Vertices[i]->y, y) << "vertex " << i;
        }
        for (int i = 0; i < NumThings; i++)
        {
            int x = before[OBJ_THINGS][i][Thing::F_X], y = before[OBJ_THINGS][i][Thing::F_Y];
            if (moves_things) moved(x, y, &x, &y);
            EXPECT_EQ(Things[i]->x, x) << "thing " << i;
            EXPECT_EQ(Things[i]->y, y) << "thing " << i;
        }
        // the selection stays and is drawn where the preview was
        f = Render();
        EXPECT_TRUE(f.Near(Canvas()->SX(c.now_blue[0].x), Canvas()->SY(c.now_blue[0].y), SEL_BLUE));

        BA_Undo();
        EXPECT_EQ(TestLevel_Snapshot(), before);
    }
}

TEST_F(CanvasTransform, APreviewFarBeyondTheMapKeepsItsSide)
{
    // the top and bottom walls of a room stretched ten billion times to the right about its left wall
    int A = TestLevel_AddSector();
    TestLevel_AddRoom(0, 0, 128, 128, A);
    grid.orig_x = 64;
    grid.orig_y = 64;
    grid.Scale = 1;
    edit.mode = OBJ_LINEDEFS;
    edit.Selected->change_type(OBJ_LINEDEFS);
    edit.Selected->clear_all();
    for (int i = 0; i < 4; i++)
        edit.Selected->set(i);
    edit.trans_param.Clear();
    edit.trans_param.mid_x = 0;
    edit.trans_param.mid_y = 64;
    edit.trans_param.scale_x = 1e10;
    edit.action = ACTION_TRANSFORM;

    frame_t f = Render();
    for (int y : {0, 128})
    {
        EXPECT_TRUE(f.Near(Canvas()->SX(100), Canvas()->SY(y), SEL_BLUE)) << y;
        EXPECT_FALSE(f.Near(Canvas()->SX(-100), Canvas()->SY(y), SEL_BLUE)) << y;
    }
}
