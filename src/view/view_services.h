// The map views' side of the seam in document/m_view_seam.h: the product implementation registered at
// start-up, the 3D view's change listener and its lines of the per-map user-state file. No canvas or
// 3D view exists yet, so the product gives the headless answers.
#ifndef VARNEL_VIEW_SERVICES_H
#define VARNEL_VIEW_SERVICES_H

#include "document/m_types.h"
#include "document/m_view_seam.h"

#include <cstdio>

// The implementation the program registers with View_SetServices.
View_Services_c *View_ProductServices();

// The 3D view's change listener: finds the sector under moved, inserted or all things at the end.
void View3D_NotifyBegin();
void View3D_NotifyInsert(obj_kind_e kind, int objnum);
void View3D_NotifyDelete(obj_kind_e kind, int objnum);
void View3D_NotifyChange(obj_kind_e kind, int objnum, int field);
void View3D_NotifyEnd();

// The 3D view's lines of the per-map user-state file ("camera", "r_modes", "r_gravity", "gamma",
// and the old "low_detail"). No 3D view exists yet: its lines are taken and ignored, none are written.
bool View3D_LoadUserLine(const char **tokens, int count);
void View3D_SaveUserState(FILE *fp);
// Puts the 3D camera on the player start (no camera exists yet).
void View3D_ResetCamera();

#endif
