// Maximising through the window manager's extended hints on X11, else by filling the work area.
#include "platform/pl_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>

// True when a window manager following the extended hints announces itself on the root window.
static bool HintsWindowManager()
{
    Display *d = fl_display;
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    bool found = XGetWindowProperty(d, RootWindow(d, fl_screen), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 data && count == 1;
    if (data) XFree(data);
    return found;
}

bool PL_MaximizeWindow(Fl_Window *win)
{
    if (win->shown() && fl_display && HintsWindowManager())
    {
        Display *d = fl_display;
        XEvent ev = {};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = fl_xid(win);
        ev.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // add
        ev.xclient.data.l[1] = (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        ev.xclient.data.l[2] = (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        ev.xclient.data.l[3] = 1; // a normal application
        XSendEvent(d, RootWindow(d, fl_screen), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &ev);
        XFlush(d);
        return true;
    }
    int X, Y, W, H;
    Fl::screen_work_area(X, Y, W, H, win->x(), win->y());
    win->resize(X, Y, W, H);
    // The toolkit shows a window left to place just inside the screen's edge, where a frame would
    // be, without recording that; its resize then sees no move and only resizes. Without a window
    // manager nothing else would put the window at the work area's origin.
    if (win->shown() && fl_display)
    {
        XMoveWindow(fl_display, fl_xid(win), X, Y);
        XFlush(fl_display);
    }
    return false;
}

bool PL_DisplayReachable()
{
    if (fl_display) return true;
    Display *d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}
