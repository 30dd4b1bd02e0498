// Headless forms of the user-interface services, used until the main window exists: the status text
// is kept so that it can be read back, dialogs answer with their first button, the browser and panels
// keep only whether they are shown, and the window calls are noted by name for the tests.
#include "ui/ui_services.h"

#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

static char status_text[1024];

void StatusBar_Printf(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(status_text, sizeof(status_text), fmt, ap);
    va_end(ap);
}

void StatusBar_Clear() { status_text[0] = 0; }

const char *StatusBar_Text() { return status_text; }

void Dialog_Notify(const char *fmt, ...) { (void)fmt; }

int Dialog_Confirm(const char *buttons, const char *fmt, ...)
{
    (void)buttons;
    (void)fmt;
    return 0;
}

void Dialog_FatalError(const char *fmt, ...) { (void)fmt; }

void UI_Beep()
{
    if (main_win_ready)
        fl_beep();
}

void LogViewer_AddLine(const char *line) { (void)line; }

void LogViewer_Open() {}

static std::string window_calls;
static bool browser_shown = false;

static void Note(const char *name)
{
    window_calls += name;
    window_calls += ";";
}

const char *UI_HeadlessCalls() { return window_calls.c_str(); }
void UI_HeadlessClearCalls() { window_calls.clear(); }

void StatusBar_Redraw() {}

void MainWin_NewEditMode(int mode)
{
    (void)mode;
    Note("NewEditMode");
}

void MainWin_BrowserMode(char kind)
{
    if (kind == 0 || kind == '-')
        browser_shown = false;
    else if (kind == '/')
        browser_shown = !browser_shown;
    else
        browser_shown = true;
}

bool MainWin_BrowserShown() { return browser_shown; }
bool MainWin_DefaultPropsShown() { return false; }
bool MainWin_FindReplaceShown() { return false; }

void MainWin_UpdateTotals() { Note("UpdateTotals"); }
void MainWin_InvalidatePanelObj() { Note("InvalidatePanelObj"); }
void MainWin_UpdatePanelObj() { Note("UpdatePanelObj"); }
int MainWin_GetPanelObjNum() { return -1; }

void MainWin_SetPanelObj(int mode, int index, int count)
{
    char text[64];
    snprintf(text, sizeof(text), "SetPanelObj %d %d %d", mode, index, count);
    Note(text);
}

void MainWin_AdoptWidget(Fl_Widget *widget) { (void)widget; }
void MainWin_UnselectPics() {}
void MainWin_SetCursor(int shape) { (void)shape; }
void InfoBar_UpdateRenderMode() {}
void CanvasScroll_UpdateRenderMode() {}
void Browser_RecentUpdate() { Note("RecentUpdate"); }
