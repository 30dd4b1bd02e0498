// Window services the toolkit leaves to the system: maximising a top-level window, and whether there is
// a display to show one on.
#ifndef VARNEL_PL_WINDOW_H
#define VARNEL_PL_WINDOW_H

class Fl_Window;

// Asks the window manager to maximise a shown window (the _NET_WM_STATE request); where there is no
// such window manager, or the window is not shown yet, the window is made to fill the screen's work
// area. True when the request went to a window manager.
bool PL_MaximizeWindow(Fl_Window *win);

// True when the X display of the environment can be opened (the toolkit would end the program where
// it cannot).
bool PL_DisplayReachable();

#endif
