// The editor's main window for the tests that drive it on a display: opened with the product's own
// services and closed again, its menu items freed and the recording services put back.
#ifndef VARNEL_TEST_MAIN_WINDOW_H
#define VARNEL_TEST_MAIN_WINDOW_H

#include "document/m_types.h"

// Shows a new main window (an edit selection of `kind` made first if there is none, since the real
// pointer may already lie where the window appears) and lets the toolkit settle. Needs a display.
void TestWindow_Open(obj_kind_e kind);
// Hides and deletes the main window, if any, and frees its menu items.
void TestWindow_Close();

#endif
