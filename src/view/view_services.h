// The map views' side of the seam in document/m_view_seam.h: the product implementation registered at
// start-up. The 3D view's change listener and its lines of the per-map user-state file, which start-up
// registers too, are those of view/r_render.h.
#ifndef VARNEL_VIEW_SERVICES_H
#define VARNEL_VIEW_SERVICES_H

#include "document/m_types.h"
#include "document/m_view_seam.h"
#include "view/r_render.h"

// The implementation the program registers with View_SetServices.
View_Services_c *View_ProductServices();

#endif
