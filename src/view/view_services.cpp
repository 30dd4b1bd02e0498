// The map views' product services: the canvas answers once it exists (until then as a canvas of no
// size), the 3D view and the sector render cache are always the real ones.
#include "view/view_services.h"

#include "view/r_commands.h"
#include "view/r_edit3d.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>

namespace
{
// The canvas answers once it exists; the sector render cache is always the real one.
class View_Product_c : public View_Services_c
{
  public:
    // Forwarded without a test of main_canvas, so marks made before the canvas exists still reach
    // the cache.
    void SectorCache_Invalidate() override { SectorCache_MarkStale(); }
    void SectorCache_VertexMoved(int vertex) override { SectorCache_MarkVertexMoved(vertex); }

    // The pointer is read again on each call, so these services may be registered before the
    // canvas is created. Until then the size is 0 by 0, and a caller that divides by it must check
    // first.
    int Canvas_Width() override { return main_canvas ? main_canvas->w() : 0; }
    int Canvas_Height() override { return main_canvas ? main_canvas->h() : 0; }
    // 0 also comes back while there is no canvas, so it does not prove that the box fits.
    int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2) override
    {
        return main_canvas ? main_canvas->BoxNeedsRefit(x1, y1, x2, y2) : 0;
    }
    // Without a canvas the request is dropped, not kept for later; the other void canvas calls do
    // the same.
    void Canvas_UpdatePointerMapPos() override
    {
        if (main_canvas) main_canvas->UpdatePointerMapPos();
    }
    void Canvas_RedrawIfHighlightChanged() override
    {
        if (main_canvas) main_canvas->RedrawIfHighlightChanged();
    }
    void Canvas_RefreshSnapCross() override
    {
        if (main_canvas) main_canvas->RefreshSnapCross();
    }
    void Canvas_Redraw() override
    {
        if (main_canvas) main_canvas->redraw();
    }
    void Canvas_TakeFocus() override
    {
        // FLTK's take_focus() sends a focus event even to the widget that already has the focus;
        // the comparison avoids that repeat.
        if (main_canvas && Fl::focus() != main_canvas) main_canvas->take_focus();
    }
    void Canvas_DropGLContext() override
    {
        if (main_canvas) main_canvas->DropGLContext();
    }
    void Canvas_MakePushed() override
    {
        // FLTK sends drag and release events to the pushed widget, even when the pointer has left
        // it.
        if (main_canvas) Fl::pushed(main_canvas);
    }

    void View3D_AddCommands() override { R3D_AddCommands(); }
    void View3D_HoverToHighlight() override { R3D_HoverToHighlight(); }
    void View3D_PointerMoved(int x, int y, int modifiers, int dx, int dy) override
    {
        R3D_PointerMoved(x, y, modifiers, dx, dy);
    }
    // Here the deltas come before modifiers, the reverse of View3D_PointerMoved; all are ints, so
    // a swap would compile unnoticed.
    void View3D_MouseNavigate(int dx, int dy, int modifiers) override
    {
        R3D_MouseNavigate(dx, dy, modifiers);
    }
    void View3D_NavTick() override { R3D_NavTick(); }
    void View3D_SetActive(bool on) override { R3D_SetActive(on); }
    void View3D_GetCamera(double *x, double *y, float *angle_deg) override { R3D_GetCamera(x, y, angle_deg); }
    void View3D_PlaceCamera(double x, double y) override { R3D_PlaceCamera(x, y); }
    double View3D_AlongView(double x, double y) override { return R3D_AlongView(x, y); }
    void View3D_FinishThingDrag() override { R3D_FinishThingDrag(); }
    void View3D_FinishSectorDrag() override { R3D_FinishSectorDrag(); }
    void View3D_CopyProperty() override { R3D_CopyProperty(); }
    void View3D_CutProperty() override { R3D_CutProperty(); }
    void View3D_PasteProperty() override { R3D_PasteProperty(); }
    // Changes the shared view3d state directly, with no R3D_ function in between.
    void View3D_ClearHover() override { view3d.hover.clear(); }
};
} // namespace

View_Services_c *View_ProductServices()
{
    // Built on the first call and shared by all later ones; callers must not delete it.
    static View_Product_c product;
    return &product;
}
