// Headless forms of the user-interface services, used until the main window exists: the status text
// is kept so that it can be read back, dialogs answer with their first button, the browser and panels
// keep only whether they are shown, and the window calls are noted by name for the tests.
#include "ui/ui_services.h"

#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/lib_util.h"

#include <FL/fl_ask.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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

static std::string window_title;

void MainWin_SetTitle(const char *wad_path, const char *map_name, bool read_only)
{
    char title[1024];
    if (wad_path)
        snprintf(title, sizeof(title), "%s (%s)%s", FindBaseName(wad_path), map_name,
                 read_only ? " [Read-Only]" : "");
    else
        snprintf(title, sizeof(title), "Unsaved %s", map_name);
    window_title = title;
    Note("SetTitle");
}

const char *MainWin_Title() { return window_title.c_str(); }

void MainWin_UpdateGameInfo() { Note("UpdateGameInfo"); }

bool Browser_ParseUser(const char **tokens, int count)
{
    (void)count;
    return strcmp(tokens[0], "br_width") == 0 || strcmp(tokens[0], "open_browser") == 0 ||
           strcmp(tokens[0], "browser") == 0;
}

void Browser_WriteUser(FILE *fp) { (void)fp; }

bool Props_ParseUser(const char **tokens, int count)
{
    if (count < 3 || strcmp(tokens[0], "default") != 0) return false;

    const char *key = tokens[1];
    const char *value = tokens[2];
    if (strcmp(key, "floor_h") == 0)
        default_floor_h = atoi(value);
    else if (strcmp(key, "ceil_h") == 0)
        default_ceil_h = atoi(value);
    else if (strcmp(key, "light_level") == 0)
        default_light_level = atoi(value);
    else if (strcmp(key, "thing") == 0)
        default_thing = atoi(value);
    else if (strcmp(key, "floor_tex") == 0)
        default_floor_tex = value;
    else if (strcmp(key, "ceil_tex") == 0)
        default_ceil_tex = value;
    else if (strcmp(key, "mid_tex") == 0)
        default_mid_tex = value;
    else
        return false;
    return true;
}

// A default name in double quotes, with any double quote of its own removed.
static void WriteDefaultName(FILE *fp, const char *key, const std::string &name)
{
    char *tidy = StringTidy(name.c_str(), "\"");
    fprintf(fp, "default %s \"%s\"\n", key, tidy);
    StringFree(tidy);
}

void Props_WriteUser(FILE *fp)
{
    fprintf(fp, "\n");
    fprintf(fp, "default floor_h %d\n", default_floor_h);
    fprintf(fp, "default ceil_h %d\n", default_ceil_h);
    fprintf(fp, "default light_level %d\n", default_light_level);
    fprintf(fp, "default thing %d\n", default_thing);
    WriteDefaultName(fp, "mid_tex", default_mid_tex);
    WriteDefaultName(fp, "floor_tex", default_floor_tex);
    WriteDefaultName(fp, "ceil_tex", default_ceil_tex);
}

void Props_LoadValues() { Note("PropsLoadValues"); }
