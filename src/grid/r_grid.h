// The grid and zoom state of the 2D view: spacing, snapping, ratio lock, the view origin and the scale
// table. Both the edit state and the views read it; a change that needs a repaint calls grid_redraw.
#ifndef VARNEL_R_GRID_H
#define VARNEL_R_GRID_H

#include <cstdio>

class Grid_State_c
{
  public:
    int step = 64;     // grid spacing in map units
    bool snap = true;  // new and moved positions snap to the grid
    int ratio = 0;     // ratio-lock mode 0..7
    bool shown = true; // the grid is drawn
    double orig_x = 0; // map point at the centre of the canvas
    double orig_y = 0;
    double Scale = 1.0; // screen pixels per map unit, always an entry of the scale table

    virtual ~Grid_State_c() = default;

    // Centres the view on a map point (nothing when both move by less than 0.01).
    void SetOrigin(double x, double y);
    void PanBy(double dx, double dy);
    // Scale := scale table entry i (0 most zoomed in .. 17).
    void RawSetScale(int i);
    // One zoom step in (dir > 0) or out; nothing past either end of the table.
    void BumpScale(int dir);
    // The first table scale below scale * 1.1, the smallest when none.
    void SetNearestScale(double scale);
    // the largest table scale not above the given one, so that a view fitted at that scale keeps
    // everything in it (the smallest entry when none is)
    void SetFitScale(double scale);
    // After a scale change from old_scale, keeps the map point under the same screen pixel.
    void ZoomAbout(double map_x, double map_y, float old_scale);

    // The coordinate on the grid when snapping is on, else unchanged.
    double SnapXIfOn(double x) const;
    double SnapYIfOn(double y) const;
    // The nearest grid line, whatever snapping says.
    int SnapXAlways(double x) const;
    int SnapYAlways(double y) const;
    // The nearest grid line, or with far_side the one on the other side of x; side (may be null) gets
    // 0 on a line, -1 when x lies above the nearest line, +1 otherwise.
    int SnapXEitherSide(double x, bool far_side, int *side) const;
    int SnapYEitherSide(double y, bool far_side, int *side) const;
    // Rounds a map point to the pixels of the current zoom.
    void SnapToPixel(double *x, double *y) const;
    // Both are whole numbers and multiples of the step.
    bool PointOnGrid(double x, double y) const;
    // Snaps the point (when on), then bends the vector from the base point to the ratio-lock direction.
    void ApplyRatioLock(double *x, double *y, double base_x, double base_y) const;

    // Step := table entry i (0 coarsest .. 10), 11 hides the grid.
    void RawSetStep(int i);
    // One table step coarser (dir > 0) or finer; beeps while the grid is hidden.
    void BumpStep(int dir);
    // Any positive step; the grid is shown.
    void ChangeStep(int new_step);
    void StoreShown(bool on);
    void ChangeShown(bool on);
    void ChangeSnap(bool on);
    void FlipShown();
    void FlipSnap();

    // Step, visibility and snapping from the options.
    void ResetFromConfig();
};

extern Grid_State_c grid;

// The grid's lines of the per-map user-state file: "map_pos", "grid" and "snap".
bool Grid_LoadUserLine(const char **tokens, int count);
void Grid_SaveUserState(FILE *fp);

// Called after the origin or the scale changed (the editor's repaint, set at start-up; null: none).
extern void (*grid_redraw)();
// The user-error report for a refused change (the editor's beep, set at start-up; null: none).
extern void (*grid_beep)(const char *fmt, ...);

#define NUM_GRID_VALUES 12
#define NUM_SCALE_VALUES 18
// The coarsest step the grid takes (the grid command's upper bound).
#define GRID_MAX_STEP 4096

// Puts the grid back to its state at start-up.
void Grid_Reset();

#endif
