// The map views' product services. No view exists yet: the canvas answers as a canvas of no size and
// the 3D view does nothing, which are the headless answers of View_Services_c.
#include "view/view_services.h"

#include "view/r_subdiv.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>

#include <cstring>

namespace
{
// The canvas answers once it exists; the sector render cache is always the real one.
class View_Product_c : public View_Services_c
{
  public:
    void SectorCache_Invalidate() override { SectorCache_MarkStale(); }

    int Canvas_Width() override { return main_canvas ? main_canvas->w() : 0; }
    int Canvas_Height() override { return main_canvas ? main_canvas->h() : 0; }
    int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2) override
    {
        return main_canvas ? main_canvas->BoxNeedsRefit(x1, y1, x2, y2) : 0;
    }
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
        if (main_canvas && Fl::focus() != main_canvas) main_canvas->take_focus();
    }
    void Canvas_DropGLContext() override
    {
        if (main_canvas) main_canvas->DropGLContext();
    }
    void Canvas_MakePushed() override
    {
        if (main_canvas) Fl::pushed(main_canvas);
    }
};
} // namespace

View_Services_c *View_ProductServices()
{
    static View_Product_c product;
    return &product;
}

void View3D_NotifyBegin() {}
void View3D_NotifyInsert(obj_kind_e, int) {}
void View3D_NotifyDelete(obj_kind_e, int) {}
void View3D_NotifyChange(obj_kind_e, int, int) {}
void View3D_NotifyEnd() {}

bool View3D_LoadUserLine(const char **tokens, int count)
{
    static const char *const keywords[] = {"camera", "r_modes", "r_gravity", "low_detail", "gamma"};
    (void)count;
    for (const char *key : keywords)
        if (strcmp(tokens[0], key) == 0) return true;
    return false;
}

void View3D_SaveUserState(FILE *fp)
{
    (void)fp;
}
void View3D_ResetCamera() {}
