// The 3D view's controls: its command table (stepping, turning, the display switches, wheel movement,
// press-and-hold navigation, offset adjusting, align), the navigation step the main loop runs while a
// navigation key is held, mouse navigation while panning, and what pointer motion does in the 3D view
// (the hover pick and the 3D drags of things and sector planes).
#ifndef VARNEL_R_COMMANDS_H
#define VARNEL_R_COMMANDS_H

// Registers the 3D command table (after the general one).
void R3D_AddCommands();

// One navigation step: speed times the time since the last step (at most 250 ms).
void R3D_NavTick();
// Pointer-driven navigation while panning: turn and rise, or with Alt move in the plane.
void R3D_MouseNavigate(int dx, int dy, int mod);
// Every pointer motion over the canvas while the 3D view is shown.
void R3D_PointerMoved(int mx, int my, int mod, int dx, int dy);

// Release callbacks of the eight held navigation commands: each zeroes its own speed.
void View3D_StopNavForward();
void View3D_StopNavBack();
void View3D_StopNavRight();
void View3D_StopNavLeft();
void View3D_StopNavUp();
void View3D_StopNavDown();
void View3D_StopNavTurnLeft();
void View3D_StopNavTurnRight();

// The sector-drag height step: whole steps of 8 with a dead zone of 2.
float View3D_SectorDragStep(float dz);

#endif
