// Headless forms of the user-interface services, used until the main window exists: the status text
// is kept so that it can be read back, and dialogs answer with their first button.
#include "ui/ui_services.h"

#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <cstring>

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
