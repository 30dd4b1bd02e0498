// Map-view services called from below the views. No view exists yet, so there is nothing to update.
#include "view/view_services.h"

void View3D_NotifyBegin() {}
void View3D_NotifyInsert(obj_kind_e, int) {}
void View3D_NotifyDelete(obj_kind_e, int) {}
void View3D_NotifyChange(obj_kind_e, int, int) {}
void View3D_NotifyEnd() {}

void SectorCache_Invalidate() {}
