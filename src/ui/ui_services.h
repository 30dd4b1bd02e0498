// What the lower layers may ask of the user interface: status bar, message dialogs and the log viewer.
// Each of these does nothing (or answers the default) while the main window does not exist.
#ifndef VARNEL_UI_SERVICES_H
#define VARNEL_UI_SERVICES_H

#include "document/m_log.h"

#include <cstdio>

// Shows printf-style text (at most 1023 characters) in the status bar.
void StatusBar_Printf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// Empties the status text.
void StatusBar_Clear();
// The status bar's current text ("" when none).
const char *StatusBar_Text();

// The modal notification box with one Close button.
void Dialog_Notify(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// The modal question box; buttons separated by "|"; returns the pressed button's index (0 when closed).
int Dialog_Confirm(const char *buttons, const char *fmt, ...) VARNEL_PRINTF(2, 3);
// The modal fatal-error box.
void Dialog_FatalError(const char *fmt, ...) VARNEL_PRINTF(1, 2);

// The toolkit's default beep; silent while the main window does not exist.
void UI_Beep();

// Redraws the status bar (it shows the pointer's map position).
void StatusBar_Redraw();

// ---- The main window ------------------------------------------------------------------------------

// Shows the panel of an edit mode (an obj_kind_e) in place of the others; the browser follows.
void MainWin_NewEditMode(int mode);
// 0 or '-' hides the browser, '/' toggles it, a kind letter shows it with that kind.
void MainWin_BrowserMode(char kind);
// Whether the browser, the default-properties panel and the find-and-replace panel are shown.
bool MainWin_BrowserShown();
bool MainWin_DefaultPropsShown();
bool MainWin_FindReplaceShown();
// The object panels: totals, "no object", re-read every field, the object shown (-1 none).
void MainWin_UpdateTotals();
void MainWin_InvalidatePanelObj();
void MainWin_UpdatePanelObj();
int MainWin_GetPanelObjNum();
// The panel of an edit mode shows object index (-1 none) with count selected objects.
void MainWin_SetPanelObj(int mode, int index, int count);
// The main window takes a hidden widget made below it (the operation menus); nothing before it exists.
void MainWin_AdoptWidget(class Fl_Widget *widget);
// Clears the selected picture boxes of the side panels.
void MainWin_UnselectPics();
// The window's mouse cursor: the toolkit's shapes (default, hand).
void MainWin_SetCursor(int shape);
// The info bar's render-mode label and the canvas scroll area's layout follow the edit state.
void InfoBar_UpdateRenderMode();
void CanvasScroll_UpdateRenderMode();
// The recent-use lists changed: the browser re-ranks its active list.
void Browser_RecentUpdate();
// The window's label: "%s (%s)%s" with the file name of the path, the map and " [Read-Only]", or
// "Unsaved %s" with the map when there is no path.
void MainWin_SetTitle(const char *wad_path, const char *map_name, bool read_only);
// The window's label as last set ("" before the first).
const char *MainWin_Title();
// The game, port or map format may have changed: the panels show or hide their format fields.
void MainWin_UpdateGameInfo();

// The browser's lines of the per-map user-state file ("br_width", "open_browser", "browser"). No
// browser exists yet: its lines are taken and ignored, none are written.
bool Browser_ParseUser(const char **tokens, int count);
void Browser_WriteUser(FILE *fp);
// The "default" lines of the per-map user-state file: the level defaults that new objects take.
bool Props_ParseUser(const char **tokens, int count);
void Props_WriteUser(FILE *fp);
// The default-properties panel shows the current level defaults again.
void Props_LoadValues();

// Headless only: the names of the window calls made so far, each followed by ";" (for tests).
const char *UI_HeadlessCalls();
void UI_HeadlessClearCalls();

// Appends one line to the log viewer when it exists.
void LogViewer_AddLine(const char *line);
// Shows the log viewer when it exists.
void LogViewer_Open();

#endif
