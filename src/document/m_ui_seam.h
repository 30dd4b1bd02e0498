// What the lower layers may ask of the user interface (status bar, dialogs, main window, log viewer),
// as an interface owned here so that document/ and edit/ can call it. The user interface registers its
// implementation at start-up; until then, and where no window exists, the headless answers of
// UI_Services_c itself hold: nothing is shown and dialogs answer with their first button.
#ifndef VARNEL_M_UI_SEAM_H
#define VARNEL_M_UI_SEAM_H

#include "document/m_log.h"

class Fl_Widget;

// One implementation of the user-interface services. Every body here is the headless answer.
class UI_Services_c
{
  public:
    virtual ~UI_Services_c() = default;

    virtual void StatusBar_Show(const char *text) { (void)text; }
    virtual void StatusBar_Clear() {}
    virtual void StatusBar_Redraw() {}

    virtual void Dialog_Notify(const char *text) { (void)text; }
    virtual int Dialog_Confirm(const char *buttons, const char *text)
    {
        (void)buttons;
        (void)text;
        return 0;
    }
    virtual void Dialog_FatalError(const char *text) { (void)text; }
    virtual void Beep() {}

    virtual void MainWin_NewEditMode(int mode) { (void)mode; }
    virtual void MainWin_BrowserMode(char kind) { (void)kind; }
    virtual bool MainWin_BrowserShown() { return false; }
    virtual bool MainWin_DefaultPropsShown() { return false; }
    virtual bool MainWin_FindReplaceShown() { return false; }
    virtual void MainWin_UpdateTotals() {}
    virtual void MainWin_InvalidatePanelObj() {}
    virtual void MainWin_UpdatePanelObj() {}
    virtual int MainWin_GetPanelObjNum() { return -1; }
    virtual void MainWin_SetPanelObj(int mode, int index, int count)
    {
        (void)mode;
        (void)index;
        (void)count;
    }
    virtual void MainWin_AdoptWidget(Fl_Widget *widget) { (void)widget; }
    virtual void MainWin_UnselectPics() {}
    virtual bool MainWin_ClipboardOp(char op)
    {
        (void)op;
        return false;
    }
    virtual void MainWin_SetCursor(int shape) { (void)shape; }
    virtual void MainWin_SetTitle(const char *title) { (void)title; }
    virtual void MainWin_UpdateGameInfo() {}
    virtual void MainWin_UpdateTitle(char mark) { (void)mark; }
    virtual void InfoBar_UpdateRenderMode() {}
    virtual void InfoBar_SetScale(double scale) { (void)scale; }
    virtual void InfoBar_SetGrid(int step) { (void)step; }
    virtual void InfoBar_UpdateSnap() {}
    virtual void InfoBar_UpdateRatio() {}
    virtual void CanvasScroll_UpdateRenderMode() {}
    virtual void CanvasScroll_AdjustPos() {}
    virtual void CanvasScroll_UpdateBounds() {}
    virtual void Browser_RecentUpdate() {}
    virtual char Browser_GetMode() { return 0; }
    virtual void Browser_CycleCategory(int dir) { (void)dir; }
    virtual void Browser_ClearSearch() {}
    virtual void Browser_Scroll(int delta) { (void)delta; }
    virtual void Browser_ToggleRecent(bool force) { (void)force; }
    virtual void MainWin_ShowFindAndReplace() {}
    virtual bool FindReplace_FindNext() { return false; }
    virtual void Props_LoadValues() {}

    virtual void LogViewer_AddLine(const char *line) { (void)line; }
    virtual void LogViewer_Open() {}
    virtual void AboutWindow_Open() {}

    // The windows of editing commands; headless, nothing opens and the jump dialog is cancelled.
    virtual void MoveDialog_Run(bool want_dz) { (void)want_dz; }
    virtual void ScaleDialog_Run() {}
    virtual void RotateDialog_Run() {}
    virtual int JumpDialog_Run(const char *kind_name, int limit)
    {
        (void)kind_name;
        (void)limit;
        return -1;
    }
    virtual void Preferences_Run() {}
    virtual void EditLump_Run() {}
    virtual void AddBehavior_Run() {}
};

// Makes impl the user-interface services (owned by the caller); null puts back the headless answers.
void UI_SetServices(UI_Services_c *impl);
// The services in use.
UI_Services_c *UI_Services();

// ---- What callers use: each forwards to the services in use --------------------------------------

// Shows printf-style text (at most 1023 characters) in the status bar.
void StatusBar_Printf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// Empties the status text.
void StatusBar_Clear();
// Redraws the status bar (it shows the pointer's map position).
void StatusBar_Redraw();

// The modal notification box with one Close button.
void Dialog_Notify(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// The modal question box; buttons separated by "|"; returns the pressed button's index (0 when closed).
int Dialog_Confirm(const char *buttons, const char *fmt, ...) VARNEL_PRINTF(2, 3);
// The modal fatal-error box.
void Dialog_FatalError(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// The toolkit's default beep; silent while the main window does not exist.
void UI_Beep();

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
void MainWin_AdoptWidget(Fl_Widget *widget);
// Clears the selected picture boxes of the side panels.
void MainWin_UnselectPics();
// Offers a clipboard key ('c', 'x', 'v', 'd') to the visible side panel; true when it took the key.
bool MainWin_ClipboardOp(char op);
// The window's mouse cursor: the toolkit's shapes (default, hand).
void MainWin_SetCursor(int shape);
// The info bar's render-mode label and the canvas scroll area's layout follow the edit state.
void InfoBar_UpdateRenderMode();
void CanvasScroll_UpdateRenderMode();
// The info bar shows the zoom, the grid step (-1: "OFF"), the snap switch and the ratio lock.
void InfoBar_SetScale(double scale);
void InfoBar_SetGrid(int step);
void InfoBar_UpdateSnap();
void InfoBar_UpdateRatio();
// The map view's scroll bars follow the grid's origin and zoom, and their range the map bounds.
void CanvasScroll_AdjustPos();
void CanvasScroll_UpdateBounds();
// Puts the one-character mark (such as '*') before the window's label, or removes it for 0.
void MainWin_UpdateTitle(char mark);
// The recent-use lists changed: the browser re-ranks its active list.
void Browser_RecentUpdate();
// The kind letter of the browser's shown box ('G' generalized types), 0 without a browser.
char Browser_GetMode();
// The shown box of the browser: the next or previous category, an empty search, scrolling by a step
// code (+-1 a quarter line, +-2 a line, +-3 a page, more: to the end).
void Browser_CycleCategory(int dir);
void Browser_ClearSearch();
void Browser_Scroll(int delta);
// Between RECENT and ALL in the shown box (a hidden browser is shown first, with force).
void Browser_ToggleRecent(bool force);
// Shows the find and replace panel, or hides it when shown.
void MainWin_ShowFindAndReplace();
// The find and replace panel's Find/Next, also while the panel is hidden.
bool FindReplace_FindNext();
// The window's label, made by UI_WindowTitle.
void MainWin_SetTitle(const char *wad_path, const char *map_name, bool read_only);
// The game, port or map format may have changed: the panels show or hide their format fields.
void MainWin_UpdateGameInfo();
// The default-properties panel shows the current level defaults again.
void Props_LoadValues();

// Appends one line to the log viewer when it exists.
void LogViewer_AddLine(const char *line);
// Shows the log viewer when it exists.
void LogViewer_Open();
// Opens the About window.
void AboutWindow_Open();

// The move, scale and rotate dialogs, run modally; they apply themselves to the selection.
void MoveDialog_Run(bool want_dz);
void ScaleDialog_Run();
void RotateDialog_Run();
// The jump-to dialog for a kind's singular name and highest index; the chosen index or -1.
int JumpDialog_Run(const char *kind_name, int limit);
// The preferences window, run modally.
void Preferences_Run();
// The text-lump command (its arguments in CmdArg_Param and CmdArg_Flags) and the BEHAVIOR command.
void EditLump_Run();
void AddBehavior_Run();

// "%s (%s)%s" with the file name of the path, the map and " [Read-Only]", or "Unsaved %s" with the
// map when there is no path; at most 1023 characters.
void UI_WindowTitle(char *out, int size, const char *wad_path, const char *map_name, bool read_only);

#endif
