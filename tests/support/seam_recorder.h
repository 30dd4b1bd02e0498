// Recording implementations of the user-interface and map-view services for tests: they keep what the
// layers below asked for (the window calls by name, the status text, the window title, whether the
// browser is shown, the sector-cache drops) and answer as a canvas of the size a test gives.
#ifndef VARNEL_TEST_SEAM_RECORDER_H
#define VARNEL_TEST_SEAM_RECORDER_H

// Registers fresh recorders as the services (every earlier record is dropped).
void Rec_Install();

// The names of the window calls made so far, each followed by ";".
const char *Rec_UICalls();
void Rec_ClearUICalls();
// The status bar's current text ("" when none).
const char *Rec_StatusText();
// The window's label as last set ("" before the first).
const char *Rec_WindowTitle();
// The texts of the notification boxes shown so far, each followed by a newline.
const char *Rec_Notices();
// The size the canvas reports.
void Rec_SetCanvasSize(int w, int h);
// Puts the pointer at a pixel of the canvas: the pointer's map position follows it from now on, as the
// canvas keeps it.
void Rec_SetPointer(int px, int py);
// How many times the sector render cache was dropped.
int Rec_SectorCacheDrops();
// How many times the 3D view was switched off.
int Rec_View3DOffs();

#endif
