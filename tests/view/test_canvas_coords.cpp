// The canvas's coordinate rules without a window: map and screen both ways at several zooms, the
// drag offset with its threshold, snapping and ratio lock, the box fit and the vertex marker size.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "edit/m_events.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"
#include "view/ui_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CanvasCoords : public ::testing::Test
{
  protected:
    OptionState options;
    TestLevelGuard level;
    edit_state_c saved_edit = edit;

    CanvasCoords() { Grid_Reset(); }
    ~CanvasCoords() override
    {
        Grid_Reset();
        edit.mode = saved_edit.mode;
        edit.dragged = saved_edit.dragged;
        edit.drag_other_vert = saved_edit.drag_other_vert;
    }

    void Drag(double sx, double sy, double cx, double cy, double fx = 0, double fy = 0)
    {
        edit.drag_start_x = sx;
        edit.drag_start_y = sy;
        edit.drag_cur_x = cx;
        edit.drag_cur_y = cy;
        edit.drag_focus_x = fx;
        edit.drag_focus_y = fy;
    }
};
} // namespace

TEST_F(CanvasCoords, MapToScreenAndBack)
{
    struct conv_t
    {
        double scale, ox, oy, mx, my;
        int sx, sy;
    } cases[] = {
        {1, 0, 0, 0, 0, 400, 300},
        {1, 0, 0, 10.5, -10.5, 411, 289},
        {0.5, 0, 0, 3, 3, 402, 302},
        {2, 100, 50, 99, 50, 398, 300},
        {1.0 / 64, 0, 0, 6400, -6400, 500, 200},
        {32, -5, 5, -4.5, 5.25, 416, 308},
    };
    for (const conv_t &c : cases)
    {
        grid.Scale = c.scale;
        grid.orig_x = c.ox;
        grid.orig_y = c.oy;
        EXPECT_EQ(Canvas_MapToScreenX(c.mx, 800), c.sx) << c.scale << " " << c.mx;
        EXPECT_EQ(Canvas_MapToScreenY(c.my, 600), c.sy) << c.scale << " " << c.my;
    }

    // with an even size, column w/2 and row h/2 - 1 from the top are the view centre
    grid.Scale = 1;
    grid.orig_x = 123;
    grid.orig_y = -45;
    double x, y;
    Canvas_PointerToMap(400, 299, 800, 600, &x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, -45);
    Canvas_PointerToMap(410, 0, 800, 600, &x, &y);
    EXPECT_EQ(x, 133);
    EXPECT_EQ(y, -45 + 299);

    // the position is snapped to the pixels of the zoom
    struct snap_t
    {
        double scale, unit;
    } snaps[] = {{0.5, 2}, {4, 0.25}, {1.0 / 3, 2}, {6, 0.25}};
    grid.orig_x = 0.3;
    grid.orig_y = 0.7;
    for (const snap_t &s : snaps)
    {
        grid.Scale = s.scale;
        for (int px = 390; px < 410; px += 3)
        {
            Canvas_PointerToMap(px, px - 100, 800, 600, &x, &y);
            EXPECT_DOUBLE_EQ(x / s.unit, std::round(x / s.unit)) << s.scale << " " << px;
            EXPECT_DOUBLE_EQ(y / s.unit, std::round(y / s.unit)) << s.scale << " " << px;
        }
    }
}

TEST_F(CanvasCoords, DragOffset)
{
    minimum_drag_pixels = 5;
    grid.Scale = 1;
    grid.snap = false;
    edit.mode = OBJ_THINGS;
    edit.dragged.num = -1;
    double dx, dy;

    Drag(0, 0, 9, -9);
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    Drag(0, 0, 10, 3);
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 10);
    EXPECT_EQ(dy, 3);
    grid.Scale = 0.5; // 10 units are 5 pixels now
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 0);

    // snapping lands the focus on the grid
    grid.Scale = 1;
    grid.snap = true;
    grid.step = 64;
    Drag(100, 100, 130, 100, 10, 0);
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 54);
    EXPECT_EQ(dy, 0);

    // a ratio lock bends the drag about its start
    grid.snap = false;
    grid.ratio = 1;
    Drag(0, 0, 100, 60);
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(dy, 100);

    // a single dragged vertex keeps the ratio to the other end of its line
    int a = TestLevel_AddVertex(0, 0);
    int b = TestLevel_AddVertex(50, 10);
    edit.mode = OBJ_VERTICES;
    edit.dragged.num = b;
    edit.drag_other_vert = a;
    Drag(50, 10, 100, 30);
    Canvas_DragOffset(&dx, &dy);
    EXPECT_EQ(dx, 100 - 50);
    EXPECT_EQ(dy, 0 - 10); // (100, 30) from (0, 0) locks horizontal
}

TEST_F(CanvasCoords, BoxFitAndVertexSize)
{
    grid.Scale = 1;
    grid.orig_x = 0;
    grid.orig_y = 0;
    struct box_t
    {
        int x1, y1, x2, y2, want;
    } cases[] = {
        {-5, -5, 5, 5, -1},  {5, 5, -5, -5, -1},  {-150, -5, 150, 5, 0},
        {-5, -293, 5, 0, 1}, {-5, -292, 5, 0, 0}, {-392, 0, 0, 10, 0},
        {-393, 0, 0, 10, 1}, {0, 0, 1000, 10, 1}, {-100, -100, 100, 100, 0},
    };
    for (const box_t &c : cases)
        EXPECT_EQ(Canvas_BoxFit(c.x1, c.y1, c.x2, c.y2, 800, 600), c.want)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // a canvas of no size is measured as 4 pixels: everything needs a refit, nothing divides by zero
    EXPECT_EQ(Canvas_BoxFit(0, 0, 0, 0, 0, 0), 1);

    struct size_t_
    {
        double scale;
        int want;
    } sizes[] = {{1.0 / 64, 1}, {1, 4}, {2, 7}, {3.48, 12}, {32, 12}};
    for (const auto &s : sizes)
        EXPECT_EQ(Canvas_VertexPixelSize(s.scale), s.want) << s.scale;
}
