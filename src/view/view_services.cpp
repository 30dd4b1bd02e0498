// The map views' product services. No view exists yet: the canvas answers as a canvas of no size and
// the 3D view does nothing, which are the headless answers of View_Services_c.
#include "view/view_services.h"

#include <cstring>

namespace
{
class View_Product_c : public View_Services_c
{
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

void View3D_SaveUserState(FILE *fp) { (void)fp; }
void View3D_ResetCamera() {}
