// What the lower layers ask of the map views (the 2D canvas, the 3D view, the sector render cache), as
// an interface owned here so that document/ and edit/ can call it. The views register their
// implementation at start-up; until then the headless answers of View_Services_c itself hold: a canvas
// of no size and a 3D view that does nothing.
#ifndef VARNEL_M_VIEW_SEAM_H
#define VARNEL_M_VIEW_SEAM_H

// One implementation of the map-view services. Every body here is the headless answer.
class View_Services_c
{
  public:
    virtual ~View_Services_c() = default;

    virtual void SectorCache_Invalidate() {}
    // A vertex moved: only the sectors of its lines change shape (the headless answer drops all).
    virtual void SectorCache_VertexMoved(int vertex)
    {
        (void)vertex;
        SectorCache_Invalidate();
    }

    virtual int Canvas_Width() { return 0; }
    virtual int Canvas_Height() { return 0; }
    virtual void Canvas_UpdatePointerMapPos() {}
    virtual void Canvas_RedrawIfHighlightChanged() {}
    virtual void Canvas_RefreshSnapCross() {}
    virtual void Canvas_Redraw() {}
    virtual void Canvas_TakeFocus() {}
    virtual void Canvas_MakePushed() {}
    // 1 when the map box (whole units) reaches the canvas's 8-pixel margin or beyond, -1 when it fills
    // less than a quarter of it, else 0.
    virtual int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2)
    {
        (void)x1, (void)y1, (void)x2, (void)y2;
        return 0;
    }

    virtual void View3D_AddCommands() {}
    virtual void View3D_HoverToHighlight() {}
    virtual void View3D_PointerMoved(int x, int y, int modifiers, int dx, int dy)
    {
        (void)x, (void)y, (void)modifiers, (void)dx, (void)dy;
    }
    virtual void View3D_MouseNavigate(int dx, int dy, int modifiers) { (void)dx, (void)dy, (void)modifiers; }
    virtual void View3D_NavTick() {}
    // No 3D view: it is never shown and its camera stays at the origin, looking along +x.
    virtual void View3D_SetActive(bool on) { (void)on; }
    virtual void View3D_GetCamera(double *x, double *y, float *angle_deg)
    {
        *x = *y = 0;
        if (angle_deg) *angle_deg = 0;
    }
    virtual void View3D_PlaceCamera(double x, double y) { (void)x, (void)y; }
    virtual double View3D_AlongView(double x, double y) { return (void)y, x; }
    // No 3D view: no 3D drag to finish, no 3D clipboard, no hover.
    virtual void View3D_FinishThingDrag() {}
    virtual void View3D_FinishSectorDrag() {}
    virtual void View3D_CopyProperty() {}
    virtual void View3D_CutProperty() {}
    virtual void View3D_PasteProperty() {}
    virtual void View3D_ClearHover() {}
    virtual void Canvas_DropGLContext() {}
};

// Makes impl the map-view services (owned by the caller); null puts back the headless answers.
void View_SetServices(View_Services_c *impl);
// The services in use.
View_Services_c *View_Services();

// ---- What callers use: each forwards to the services in use --------------------------------------

// Drops the whole per-sector render cache; it is rebuilt from the level when next used.
void SectorCache_Invalidate();
void SectorCache_VertexMoved(int vertex);

// The half-size in pixels of the square drawn for a vertex at a scale.
int Canvas_VertexPixelSize(double scale);
// Canvas size in pixels (0 while no canvas exists).
int Canvas_Width();
int Canvas_Height();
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
// Whether a map box fits the canvas (see View_Services_c).
int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2);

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
// Shows or leaves the 3D view.
void View3D_SetActive(bool on);
// The 3D camera's map position and its heading in degrees (angle_deg may be null).
void View3D_GetCamera(double *x, double *y, float *angle_deg = nullptr);
// Puts the 3D camera at a map position.
void View3D_PlaceCamera(double x, double y);
// Distance of a map point along the 3D camera's view direction.
double View3D_AlongView(double x, double y);
// The end of a 3D drag in thing mode and in sector mode: the move as one undo group.
void View3D_FinishThingDrag();
void View3D_FinishSectorDrag();
// The clipboard commands in the 3D view outside thing mode: wall textures and flats.
void View3D_CopyProperty();
void View3D_CutProperty();
void View3D_PasteProperty();
// Forgets the object under the pointer in the 3D view.
void View3D_ClearHover();
// Drops the canvas's OpenGL context so that every texture is made again (after a gamma change).
void Canvas_DropGLContext();

#endif
