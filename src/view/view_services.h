// What the lower layers ask of the map views: the 3D view's change listener and the 2D sector render
// cache. The views fill these in; until then they keep no state.
#ifndef VARNEL_VIEW_SERVICES_H
#define VARNEL_VIEW_SERVICES_H

#include "document/m_types.h"

// The 3D view's change listener: finds the sector under moved, inserted or all things at the end.
void View3D_NotifyBegin();
void View3D_NotifyInsert(obj_kind_e kind, int objnum);
void View3D_NotifyDelete(obj_kind_e kind, int objnum);
void View3D_NotifyChange(obj_kind_e kind, int objnum, int field);
void View3D_NotifyEnd();

// Drops the whole per-sector render cache; it is rebuilt from the level when next used.
void SectorCache_Invalidate();

#endif
