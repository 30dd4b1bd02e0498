// The grid and zoom state of the 2D view and its lines of the per-map user-state file.
#include "view/r_grid.h"

#include "document/m_config.h"
#include "document/m_log.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Keeps the origin, scale, grid step and snap state of the 2D view in one global object and turns
// them into three lines of text and back. Origin and scale changes made through its methods end in
// grid_redraw when that is set, while the loader writes step, shown and snap directly. A zoom
// takes two calls in a fixed order: first the new scale, then ZoomAbout with the old one.
Grid_State_c grid;
void (*grid_redraw)() = nullptr;

void Grid_Reset() { grid = Grid_State_c(); }

// Must stay in falling order, because the searches below take the first match; the count below is
// kept by hand.
static const double scale_values[] = {
    32, 16, 8, 6, 4, 3, 2, 1.5, 1, 2.0 / 3, 0.5, 1.0 / 3, 0.25, 1.0 / 6, 0.125, 1.0 / 16, 1.0 / 32, 1.0 / 64,
};
static const int NUM_SCALE_VALUES = 18;

static const int grid_values[] = {1024, 512, 256, 192, 128, 64, 32, 16, 8, 4, 2};
static const int NUM_STEP_VALUES = 11;

// v rounded to the nearest integer, halves away from zero
static double Nearest(double v) { return (v < 0) ? -floor(-v + 0.5) : floor(v + 0.5); }

void Grid_State_c::SetOrigin(double x, double y)
{
    // Moves under 0.01 on both axes are dropped, not added up, so a run of tiny PanBy steps leaves
    // the origin where it is.
    if (fabs(x - orig_x) < 0.01 && fabs(y - orig_y) < 0.01)
        return;
    orig_x = x;
    orig_y = y;
    if (grid_redraw) grid_redraw();
}

void Grid_State_c::PanBy(double dx, double dy) { SetOrigin(orig_x + dx, orig_y + dy); }

void Grid_State_c::RawSetScale(int i)
{
    SYS_ASSERT(0 <= i && i < NUM_SCALE_VALUES);
    Scale = scale_values[i];
    if (grid_redraw) grid_redraw();
}

void Grid_State_c::BumpScale(int dir)
{
    // The 1% margin stops rounding from matching the current entry again. From 1, zooming in gives
    // 1.5 and out gives 2/3; at either end of the table nothing changes.
    if (dir > 0)
    {
        for (int i = NUM_SCALE_VALUES - 1; i >= 0; i--)
            if (scale_values[i] > Scale * 1.01)
                return RawSetScale(i);
    }
    else
    {
        for (int i = 0; i < NUM_SCALE_VALUES; i++)
            if (scale_values[i] < Scale * 0.99)
                return RawSetScale(i);
    }
}

void Grid_State_c::SetNearestScale(double scale)
{
    // Takes the largest entry under 1.1 times the request: 0.95 allows up to 1.045 and gives 1. A
    // scale of 0 matches nothing and ends at 1/64.
    for (int i = 0; i < NUM_SCALE_VALUES; i++)
        if (scale_values[i] < scale * 1.1)
            return RawSetScale(i);
    RawSetScale(NUM_SCALE_VALUES - 1);
}

void Grid_State_c::ZoomAbout(double map_x, double map_y, float old_scale)
{
    // Scale must already be the new one. Going from 1 to 2 about x = 100 with origin 0 gives k =
    // 0.5 and origin 50: half the distance at twice the scale, so the point stays put on screen.
    double k = 1.0 - old_scale / Scale;
    orig_x += k * (map_x - orig_x);
    orig_y += k * (map_y - orig_y);
    if (grid_redraw) grid_redraw();
}

double Grid_State_c::SnapXIfOn(double x) const
{
    // A step of 0 would divide by zero below. With step 64, -96 is -1.5 steps and snaps to -128.
    if (!snap || step == 0)
        return x;
    return Nearest(x / step) * step;
}

double Grid_State_c::SnapYIfOn(double y) const { return SnapXIfOn(y); }

void Grid_State_c::ApplyRatioLock(double *x, double *y, double base_x, double base_y) const
{
    *x = SnapXIfOn(*x);
    *y = SnapYIfOn(*y);

    if (ratio <= 0 || ratio > 7)
        return;

    double dx = *x - base_x;
    double dy = *y - base_y;
    double sx = (dx < 0) ? -1 : 1;
    double sy = (dy < 0) ? -1 : 1;
    double L = fmax(fabs(dx), fabs(dy));

    double t, f;
    bool axis_tests = true;
    if (ratio == 7)
    {
        // The clamps write back to the settings themselves, which keeps f between 0 and 1 and the
        // divisor above zero.
        if (grid_ratio_low < 1)
            grid_ratio_low = 1;
        if (grid_ratio_high < grid_ratio_low)
            grid_ratio_high = grid_ratio_low;
        f = (double)grid_ratio_low / grid_ratio_high;
        axis_tests = f > 0.1;
        t = 1.0 / (f * 0.3);
    }
    else
    {
        static const double thresholds[] = {0, 2, 4, 8, 16, 3, 3};
        static const double factors[] = {0, 1, 0.5, 0.25, 0.125, 0.8, 4.0 / 7.0};
        t = thresholds[ratio];
        f = factors[ratio];
    }

    // With ratio 1 (t = 2), a drag of 10 by 30 becomes vertical, while 10 by 15 becomes 15 by 15.
    // The shorter side is not snapped again, so it can leave the grid.
    if (axis_tests && fabs(dy) > t * fabs(dx))
    {
        *x = base_x;
        return;
    }
    if (axis_tests && fabs(dx) > t * fabs(dy))
    {
        *y = base_y;
        return;
    }

    if (fabs(dx) >= fabs(dy))
    {
        *x = base_x + sx * L;
        *y = base_y + sy * L * f;
    }
    else
    {
        *y = base_y + sy * L;
        *x = base_x + sx * L * f;
    }
}

void Grid_State_c::ResetFromConfig()
{
    step = grid_default_size < 1 ? 1 : (grid_default_size > 1024 ? 1024 : grid_default_size);

    // one table step coarser than the configured size
    for (int i = NUM_STEP_VALUES - 1; i >= 0; i--)
    {
        // A configured 64 becomes 128; 1024 has nothing coarser and stays.
        if (grid_values[i] > step)
        {
            step = grid_values[i];
            break;
        }
    }

    shown = grid_default_mode != 0;
    snap = grid_default_snap;
}

bool Grid_LoadUserLine(const char **tokens, int count)
{
    // Reads tokens[0] without looking at count, so the caller must pass at least one token.
    // Unknown or short lines return false.
    if (strcmp(tokens[0], "map_pos") == 0 && count >= 4)
    {
        grid.SetOrigin(atof(tokens[1]), atof(tokens[2]));
        grid.SetNearestScale(atof(tokens[3]));
        return true;
    }
    if (strcmp(tokens[0], "grid") == 0 && count >= 4)
    {
        // tokens[2] is the grid style, which the settings decide
        grid.shown = atoi(tokens[1]) != 0;
        grid.step = atoi(tokens[3]);
        return true;
    }
    if (strcmp(tokens[0], "snap") == 0 && count >= 2)
    {
        grid.snap = atoi(tokens[1]) != 0;
        return true;
    }
    return false;
}

void Grid_SaveUserState(FILE *fp)
{
    // The origin is saved in whole units. Six decimals are enough for the scale, as loading goes
    // back to a table entry: 0.333333 finds 1/3.
    fprintf(fp, "map_pos %1.0f %1.0f %1.6f\n", grid.orig_x, grid.orig_y, grid.Scale);
    fprintf(fp, "grid %d %d %d\n", grid.shown ? 1 : 0, grid_style == 0 ? 1 : 0, grid.step);
    fprintf(fp, "snap %d\n", grid.snap ? 1 : 0);
}
