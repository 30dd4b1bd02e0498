// The grid and zoom state of the 2D view and its lines of the per-map user-state file.
#include "grid/r_grid.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

Grid_State_c grid;
void (*grid_redraw)() = nullptr;
void (*grid_beep)(const char *fmt, ...) = nullptr;

void Grid_Reset()
{
    grid = Grid_State_c();
}

static const double scale_values[] = {
    32, 16, 8, 6, 4, 3, 2, 1.5, 1, 2.0 / 3, 0.5, 1.0 / 3, 0.25, 1.0 / 6, 0.125, 1.0 / 16, 1.0 / 32, 1.0 / 64,
};

// entry 11 stands for the grid being off
static const int grid_values[NUM_GRID_VALUES] = {1024, 512, 256, 192, 128, 64, 32, 16, 8, 4, 2, -1};
static const int NUM_STEP_VALUES = 11;

static void Redraw()
{
    if (grid_redraw) grid_redraw();
}

// The scroll bars and the pointer's map position follow a moved or zoomed view, then the repaint.
static void Notify()
{
    CanvasScroll_AdjustPos();
    Canvas_UpdatePointerMapPos();
    Redraw();
}

// v rounded to the nearest integer, halves away from zero
static double Nearest(double v)
{
    return (v < 0) ? -floor(-v + 0.5) : floor(v + 0.5);
}

void Grid_State_c::SetOrigin(double x, double y)
{
    if (fabs(x - orig_x) < 0.01 && fabs(y - orig_y) < 0.01) return;
    orig_x = x;
    orig_y = y;
    Notify();
}

void Grid_State_c::PanBy(double dx, double dy)
{
    SetOrigin(orig_x + dx, orig_y + dy);
}

void Grid_State_c::RawSetScale(int i)
{
    SYS_ASSERT(0 <= i && i < NUM_SCALE_VALUES);
    Scale = scale_values[i];
    CanvasScroll_AdjustPos();
    Canvas_UpdatePointerMapPos();
    InfoBar_SetScale(Scale);
    Redraw();
}

void Grid_State_c::BumpScale(int dir)
{
    if (dir > 0)
    {
        for (int i = NUM_SCALE_VALUES - 1; i >= 0; i--)
            if (scale_values[i] > Scale * 1.01) return RawSetScale(i);
    }
    else
    {
        for (int i = 0; i < NUM_SCALE_VALUES; i++)
            if (scale_values[i] < Scale * 0.99) return RawSetScale(i);
    }
}

void Grid_State_c::SetNearestScale(double scale)
{
    for (int i = 0; i < NUM_SCALE_VALUES; i++)
        if (scale_values[i] < scale * 1.1) return RawSetScale(i);
    RawSetScale(NUM_SCALE_VALUES - 1);
}

void Grid_State_c::SetFitScale(double scale)
{
    for (int i = 0; i < NUM_SCALE_VALUES; i++)
        if (scale_values[i] <= scale) return RawSetScale(i);
    RawSetScale(NUM_SCALE_VALUES - 1);
}

void Grid_State_c::ZoomAbout(double map_x, double map_y, float old_scale)
{
    double k = 1.0 - old_scale / Scale;
    orig_x += k * (map_x - orig_x);
    orig_y += k * (map_y - orig_y);
    Canvas_UpdatePointerMapPos();
    Redraw();
}

double Grid_State_c::SnapXIfOn(double x) const
{
    if (!snap || step == 0) return x;
    return Nearest(x / step) * step;
}

double Grid_State_c::SnapYIfOn(double y) const
{
    return SnapXIfOn(y);
}

int Grid_State_c::SnapXAlways(double x) const
{
    return step < 1 ? (int)x : (int)(Nearest(x / step) * step);
}
int Grid_State_c::SnapYAlways(double y) const
{
    return SnapXAlways(y);
}

int Grid_State_c::SnapXEitherSide(double x, bool far_side, int *side) const
{
    int dummy;
    if (!side) side = &dummy;
    if (step < 1)
    {
        *side = 0;
        return (int)x;
    }
    if (x == floor(x) && fmod(fabs(x), step) == 0)
    {
        *side = 0;
        return (int)x;
    }
    int n = (int)(Nearest(x / step) * step);
    *side = (x > n) ? -1 : +1;
    if (!far_side) return n;
    if (x > n) return (int)(Nearest((x + step - 1) / step) * step);
    return (int)(Nearest((x - (step - 1)) / step) * step);
}

int Grid_State_c::SnapYEitherSide(double y, bool far_side, int *side) const
{
    return SnapXEitherSide(y, far_side, side);
}

void Grid_State_c::SnapToPixel(double *x, double *y) const
{
    // the largest power of two not above the scale, or the smallest not below it when zoomed out;
    // the scale is always a table entry, so a few steps reach it
    double p = 1;
    for (int i = 0; i < 16 && Scale >= 2 * p; i++)
        p *= 2;
    for (int i = 0; i < 16 && p / 2 >= Scale; i++)
        p /= 2;
    *x = Nearest(*x * p) / p;
    *y = Nearest(*y * p) / p;
}

bool Grid_State_c::PointOnGrid(double x, double y) const
{
    if (step < 1) return false;
    return x == floor(x) && y == floor(y) && fmod(fabs(x), step) == 0 && fmod(fabs(y), step) == 0;
}

void Grid_State_c::ApplyRatioLock(double *x, double *y, double base_x, double base_y) const
{
    *x = SnapXIfOn(*x);
    *y = SnapYIfOn(*y);

    if (ratio <= 0 || ratio > 7) return;

    double dx = *x - base_x;
    double dy = *y - base_y;
    double sx = (dx < 0) ? -1 : 1;
    double sy = (dy < 0) ? -1 : 1;
    double L = fmax(fabs(dx), fabs(dy));

    double t, f;
    bool axis_tests = true;
    if (ratio == 7)
    {
        if (grid_ratio_low < 1) grid_ratio_low = 1;
        if (grid_ratio_high < grid_ratio_low) grid_ratio_high = grid_ratio_low;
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

void Grid_State_c::RawSetStep(int i)
{
    SYS_ASSERT(0 <= i && i < NUM_GRID_VALUES);
    if (i == NUM_GRID_VALUES - 1)
    {
        shown = false;
        InfoBar_SetGrid(-1);
    }
    else
    {
        step = grid_values[i];
        shown = true;
        InfoBar_SetGrid(step);
    }
    if (grid_hide_in_free_mode) ChangeSnap(shown);
    Redraw();
}

void Grid_State_c::BumpStep(int dir)
{
    if (!shown)
    {
        if (grid_beep) grid_beep("Grid is off (cannot change step)");
        return;
    }
    if (dir > 0)
    {
        for (int i = NUM_STEP_VALUES - 1; i >= 0; i--)
            if (grid_values[i] > step) return RawSetStep(i);
    }
    else
    {
        for (int i = 0; i < NUM_STEP_VALUES; i++)
            if (grid_values[i] < step) return RawSetStep(i);
    }
}

void Grid_State_c::ChangeStep(int new_step)
{
    if (new_step < 1) return;
    shown = true;
    step = new_step;
    InfoBar_SetGrid(step);
    if (grid_hide_in_free_mode) ChangeSnap(shown);
    Redraw();
}

void Grid_State_c::StoreShown(bool on)
{
    shown = on;
    InfoBar_SetGrid(on ? step : -1);
    Redraw();
}

void Grid_State_c::ChangeShown(bool on)
{
    StoreShown(on);
    if (grid_hide_in_free_mode) ChangeSnap(on);
}

void Grid_State_c::ChangeSnap(bool on)
{
    if (snap == on) return;
    snap = on;
    if (grid_hide_in_free_mode && shown != on) ChangeShown(on);
    InfoBar_UpdateSnap();
    Redraw();
}

void Grid_State_c::FlipShown()
{
    ChangeShown(!shown);
}
void Grid_State_c::FlipSnap()
{
    ChangeSnap(!snap);
}

void Grid_State_c::ResetFromConfig()
{
    step = grid_default_size < 1 ? 1 : (grid_default_size > 1024 ? 1024 : grid_default_size);

    // one table step coarser than the configured size (the grid is shown, so this never beeps)
    shown = true;
    for (int i = NUM_STEP_VALUES - 1; i >= 0; i--)
        if (grid_values[i] > step)
        {
            step = grid_values[i];
            InfoBar_SetGrid(step);
            break;
        }

    if (grid_default_mode != 0)
        shown = true;
    else
    {
        shown = false;
        InfoBar_SetGrid(-1);
    }

    snap = grid_default_snap;
    InfoBar_UpdateSnap();
}

bool Grid_LoadUserLine(const char **tokens, int count)
{
    if (strcmp(tokens[0], "map_pos") == 0 && count >= 4)
    {
        double x = atof(tokens[1]), y = atof(tokens[2]), scale = atof(tokens[3]);
        // a position or zoom that is not a number would make every later conversion meaningless
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale))
        {
            LogPrintf("WARNING: ignored a map position that is not a number\n");
            return true;
        }
        // a centre far off the map shows nothing, and the grid's lines and scroll positions would
        // come from float-to-int conversions out of range
        double lim = Level_CoordLimit();
        if (fabs(x) > lim || fabs(y) > lim)
        {
            LogPrintf("WARNING: ignored a map position off the map: %s %s\n", tokens[1], tokens[2]);
            return true;
        }
        grid.SetOrigin(x, y);
        grid.SetNearestScale(scale);
        Redraw();
        return true;
    }
    if (strcmp(tokens[0], "grid") == 0 && count >= 4)
    {
        // tokens[2] is the grid style, which the settings decide; a step below 1 is refused because
        // snapping divides by it
        // beyond the largest step the grid command takes (4096) the step is kept at that: a step
        // from a damaged file must not overflow the info bar or the grid's arithmetic
        long new_step = strtol(tokens[3], nullptr, 10);
        if (new_step >= 1)
            grid.step = (int)std::min(new_step, (long)GRID_MAX_STEP);
        else
            LogPrintf("WARNING: ignored a grid step below 1: %s\n", tokens[3]);
        grid.StoreShown(atoi(tokens[1]) != 0);
        return true;
    }
    if (strcmp(tokens[0], "snap") == 0 && count >= 2)
    {
        grid.snap = atoi(tokens[1]) != 0;
        InfoBar_UpdateSnap();
        return true;
    }
    return false;
}

void Grid_SaveUserState(FILE *fp)
{
    fprintf(fp, "map_pos %1.0f %1.0f %1.6f\n", grid.orig_x, grid.orig_y, grid.Scale);
    fprintf(fp, "grid %d %d %d\n", grid.shown ? 1 : 0, grid_style == 0 ? 1 : 0, grid.step);
    fprintf(fp, "snap %d\n", grid.snap ? 1 : 0);
}
