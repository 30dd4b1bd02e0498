// The user interface's side of the seam in document/m_ui_seam.h: the product implementation registered
// at start-up, and the default-properties panel's lines of the per-map user-state file.
// No main window exists yet: the product gives the headless answers, keeping whether the browser is
// shown and beeping only once the main window is up.
#ifndef VARNEL_UI_SERVICES_H
#define VARNEL_UI_SERVICES_H

#include "document/m_ui_seam.h"

#include <cstdio>

// The implementation the program registers with UI_SetServices.
UI_Services_c *UI_ProductServices();

// The "default" lines of the per-map user-state file: the level defaults that new objects take.
bool Props_ParseUser(const char **tokens, int count);
void Props_WriteUser(FILE *fp);

#endif
