// What the lower layers ask of the map views: the 3D view's change listener and the 2D sector render
// cache. The views fill these in; until then they keep no state.
#ifndef VARNEL_VIEW_SERVICES_H
#define VARNEL_VIEW_SERVICES_H

#include "document/m_types.h"

#include <cstdio>

// The 3D view's change listener: finds the sector under moved, inserted or all things at the end.
void View3D_NotifyBegin();
void View3D_NotifyInsert(obj_kind_e kind, int objnum);
void View3D_NotifyDelete(obj_kind_e kind, int objnum);
void View3D_NotifyChange(obj_kind_e kind, int objnum, int field);
void View3D_NotifyEnd();

// Drops the whole per-sector render cache; it is rebuilt from the level when next used.
void SectorCache_Invalidate();
// Headless only: how many times the cache was dropped (for tests).
int SectorCache_HeadlessDrops();

// ---- The grid and zoom state of the 2D view ------------------------------------------------------

class Grid_State_c
{
  public:
    int step = 64;      // grid spacing in map units
    bool snap = true;   // new and moved positions snap to the grid
    int ratio = 0;      // ratio-lock mode 0..7
    bool shown = true;  // the grid is drawn
    double orig_x = 0;  // map point at the centre of the canvas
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
    // After a scale change from old_scale, keeps the map point under the same screen pixel.
    void ZoomAbout(double map_x, double map_y, float old_scale);

    // The coordinate on the grid when snapping is on, else unchanged.
    double SnapXIfOn(double x) const;
    double SnapYIfOn(double y) const;
    // Snaps the point (when on), then bends the vector from the base point to the ratio-lock direction.
    void ApplyRatioLock(double *x, double *y, double base_x, double base_y) const;

    // Step, visibility and snapping from the options.
    void ResetFromConfig();
};

extern Grid_State_c grid;

// The grid's lines of the per-map user-state file: "map_pos", "grid" and "snap".
bool Grid_LoadUserLine(const char **tokens, int count);
void Grid_SaveUserState(FILE *fp);

// ---- The 2D canvas -------------------------------------------------------------------------------

// The half-size in pixels of the square drawn for a vertex at a scale.
int Canvas_VertexPixelSize(double scale);
// Canvas size in pixels (0 while no canvas exists).
int Canvas_Width();
int Canvas_Height();
// Headless only: the size the canvas reports while no canvas exists (for tests).
void Canvas_SetHeadlessSize(int w, int h);
// The pointer's map position from its place on the canvas (2D only).
void Canvas_UpdatePointerMapPos();
// Repaints when the highlight, split line or split point changed since the last paint.
void Canvas_RedrawIfHighlightChanged();
// Repaints the snap marker when the snapped pointer moved.
void Canvas_RefreshSnapCross();
// Asks for a repaint of the canvas.
void Canvas_Redraw();
// Gives the canvas the keyboard focus unless it has it.
void Canvas_TakeFocus();
// While a mouse button is down the canvas receives the drag and release events.
void Canvas_MakePushed();

// ---- The 3D view ---------------------------------------------------------------------------------

// Registers the 3D view's command table.
void View3D_AddCommands();
// In the 3D view: the highlight from the hovered object.
void View3D_HoverToHighlight();
// Pointer motion while the 3D view is shown.
void View3D_PointerMoved(int x, int y, int modifiers, int dx, int dy);
// Moves or turns the camera by a mouse motion while panning.
void View3D_MouseNavigate(int dx, int dy, int modifiers);
// One press-and-hold navigation step of the camera.
void View3D_NavTick();

// The 3D view's lines of the per-map user-state file ("camera", "r_modes", "r_gravity", "gamma",
// and the old "low_detail"). No 3D view exists yet: its lines are taken and ignored, none are written.
bool View3D_LoadUserLine(const char **tokens, int count);
void View3D_SaveUserState(FILE *fp);
// Puts the 3D camera on the player start (no camera exists yet).
void View3D_ResetCamera();

#endif
