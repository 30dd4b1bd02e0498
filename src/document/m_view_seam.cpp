// The map-view seam: the implementation in use and the free functions that forward to it.
#include "document/m_view_seam.h"

// Routes requests about the 2D canvas, the 3D view and the sector cache to one replaceable object,
// held in a file-level pointer that starts at a headless instance. Almost everything is a plain
// forward; the vertex size is computed here from the scale alone, so it is the same with or
// without a view.
static View_Services_c headless_view;
static View_Services_c *view_impl = &headless_view;

void View_SetServices(View_Services_c *impl)
{
    // Null selects the headless instance, so the pointer is always usable. The caller keeps
    // ownership and must switch back before destroying its object.
    view_impl = impl ? impl : &headless_view;
}
View_Services_c *View_Services()
{
    return view_impl;
}

void SectorCache_Invalidate()
{
    view_impl->SectorCache_Invalidate();
}
void SectorCache_VertexMoved(int vertex)
{
    view_impl->SectorCache_VertexMoved(vertex);
}

int Canvas_VertexPixelSize(double scale)
{
    // The cast drops the fraction: scale 1 gives 0.76 * 6 = 4.56, so 4. Near scale 0 the 0.26
    // still leaves 1 pixel, and from about scale 3.48 the limit of 12 holds.
    int n = (int)((scale * 0.5 + 0.26) * 6);
    return n < 12 ? n : 12;
}

int Canvas_Width()
{
    return view_impl->Canvas_Width();
}
int Canvas_Height()
{
    return view_impl->Canvas_Height();
}
void Canvas_UpdatePointerMapPos()
{
    view_impl->Canvas_UpdatePointerMapPos();
}
void Canvas_RedrawIfHighlightChanged()
{
    view_impl->Canvas_RedrawIfHighlightChanged();
}
void Canvas_RefreshSnapCross()
{
    view_impl->Canvas_RefreshSnapCross();
}
void Canvas_Redraw()
{
    view_impl->Canvas_Redraw();
}
void Canvas_TakeFocus()
{
    view_impl->Canvas_TakeFocus();
}
void Canvas_MakePushed()
{
    view_impl->Canvas_MakePushed();
}
int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2)
{
    return view_impl->Canvas_BoxNeedsRefit(x1, y1, x2, y2);
}

void View3D_AddCommands()
{
    view_impl->View3D_AddCommands();
}
void View3D_HoverToHighlight()
{
    view_impl->View3D_HoverToHighlight();
}
void View3D_PointerMoved(int x, int y, int modifiers, int dx, int dy)
{
    view_impl->View3D_PointerMoved(x, y, modifiers, dx, dy);
}
void View3D_MouseNavigate(int dx, int dy, int modifiers)
{
    view_impl->View3D_MouseNavigate(dx, dy, modifiers);
}
void View3D_NavTick()
{
    view_impl->View3D_NavTick();
}
void View3D_SetActive(bool on)
{
    view_impl->View3D_SetActive(on);
}
void View3D_GetCamera(double *x, double *y, float *angle_deg)
{
    // angle_deg may be null and is passed on as it is, so each implementation has to check it; x
    // and y must point to real variables.
    view_impl->View3D_GetCamera(x, y, angle_deg);
}
void View3D_PlaceCamera(double x, double y)
{
    view_impl->View3D_PlaceCamera(x, y);
}
double View3D_AlongView(double x, double y)
{
    return view_impl->View3D_AlongView(x, y);
}
void View3D_FinishThingDrag()
{
    view_impl->View3D_FinishThingDrag();
}
void View3D_FinishSectorDrag()
{
    view_impl->View3D_FinishSectorDrag();
}
void View3D_CopyProperty()
{
    view_impl->View3D_CopyProperty();
}
void View3D_CutProperty()
{
    view_impl->View3D_CutProperty();
}
void View3D_PasteProperty()
{
    view_impl->View3D_PasteProperty();
}
void View3D_ClearHover()
{
    view_impl->View3D_ClearHover();
}
void Canvas_DropGLContext()
{
    view_impl->Canvas_DropGLContext();
}
