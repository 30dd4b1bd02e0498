// The user-interface seam: the implementation in use and the free functions that forward to it.
// Formatting (printf-style text, the window title) happens here, so every implementation gets text.
#include "document/m_ui_seam.h"

#include "document/lib_file.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Passes each user-interface request from the lower layers to one replaceable object, so callers
// need not know whether a window exists. A file-level pointer names that object; it starts at a
// built-in headless instance and can be switched at any time, which affects the calls that follow.
// Most functions hand their arguments and result straight through. The printf-style ones and the
// title function first build the finished text in a local buffer, so an implementation receives
// plain strings that last only for the duration of the call.
static UI_Services_c headless_ui;
// Never null: it starts at the headless instance and UI_SetServices() keeps it that way, so the
// forwarders call through it without a check.
static UI_Services_c *ui_impl = &headless_ui;

void UI_SetServices(UI_Services_c *impl)
{
    // The object is not copied or deleted here. Its owner has to keep it alive while it is in use,
    // and pass null before destroying it.
    ui_impl = impl ? impl : &headless_ui;
}
UI_Services_c *UI_Services()
{
    return ui_impl;
}

// Declares the buffer and the va_list in the calling function, so it can stand only once in a
// scope, and fmt must be the last named parameter. Text beyond 1023 characters is cut off, still
// with its terminating zero.
#define FORMAT_TEXT(buf, fmt)                                                                                \
    char buf[1024];                                                                                          \
    va_list ap;                                                                                              \
    va_start(ap, fmt);                                                                                       \
    vsnprintf(buf, sizeof(buf), fmt, ap);                                                                    \
    va_end(ap)

void StatusBar_Printf(const char *fmt, ...)
{
    FORMAT_TEXT(text, fmt);
    // the status bar is one line: a message written for the log keeps its line end there, and a
    // break inside it would show as a box glyph
    size_t len = strlen(text);
    // Removes all line ends at the tail, so "Saved\r\n" becomes "Saved". The length check stops
    // the loop on an empty text or one made only of line ends.
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'))
        text[--len] = 0;
    // Breaks left inside the text become one space per character: "a\nb" shows as "a b", and an
    // inner "\r\n" as two spaces.
    for (char *p = text; *p; p++)
        if (*p == '\n' || *p == '\r') *p = ' ';
    ui_impl->StatusBar_Show(text);
}

void StatusBar_Clear()
{
    ui_impl->StatusBar_Clear();
}
void StatusBar_Redraw()
{
    ui_impl->StatusBar_Redraw();
}

void Dialog_Notify(const char *fmt, ...)
{
    FORMAT_TEXT(text, fmt);
    ui_impl->Dialog_Notify(text);
}

int Dialog_Confirm(const char *buttons, const char *fmt, ...)
{
    FORMAT_TEXT(text, fmt);
    // The button list goes on unformatted; only the question is printf-style. Without a user
    // interface the answer is 0, the first button, so a caller should put there the choice that
    // suits a run with nobody to ask.
    return ui_impl->Dialog_Confirm(buttons, text);
}

void Dialog_FatalError(const char *fmt, ...)
{
    FORMAT_TEXT(text, fmt);
    // Nothing here ends the program. With the headless services the call simply returns, so the
    // caller must be ready to continue or stop by itself.
    ui_impl->Dialog_FatalError(text);
}

void UI_Beep()
{
    ui_impl->Beep();
}

void MainWin_NewEditMode(int mode)
{
    ui_impl->MainWin_NewEditMode(mode);
}
void MainWin_BrowserMode(char kind)
{
    ui_impl->MainWin_BrowserMode(kind);
}
bool MainWin_BrowserShown()
{
    return ui_impl->MainWin_BrowserShown();
}
bool MainWin_DefaultPropsShown()
{
    return ui_impl->MainWin_DefaultPropsShown();
}
bool MainWin_FindReplaceShown()
{
    return ui_impl->MainWin_FindReplaceShown();
}
void MainWin_UpdateTotals()
{
    ui_impl->MainWin_UpdateTotals();
}
void MainWin_InvalidatePanelObj()
{
    ui_impl->MainWin_InvalidatePanelObj();
}
void MainWin_UpdatePanelObj()
{
    ui_impl->MainWin_UpdatePanelObj();
}
int MainWin_GetPanelObjNum()
{
    // -1 stands for no object, which is also the headless answer, so check it before using the
    // result as an index.
    return ui_impl->MainWin_GetPanelObjNum();
}
void MainWin_SetPanelObj(int mode, int index, int count)
{
    ui_impl->MainWin_SetPanelObj(mode, index, count);
}
void MainWin_AdoptWidget(Fl_Widget *widget)
{
    ui_impl->MainWin_AdoptWidget(widget);
}
void MainWin_UnselectPics()
{
    ui_impl->MainWin_UnselectPics();
}
bool MainWin_ClipboardOp(char op)
{
    // A false result means that the panel did not take the key, and the caller may then apply it
    // elsewhere; headless, it is always false.
    return ui_impl->MainWin_ClipboardOp(op);
}
void MainWin_SetCursor(int shape)
{
    ui_impl->MainWin_SetCursor(shape);
}
void InfoBar_UpdateRenderMode()
{
    ui_impl->InfoBar_UpdateRenderMode();
}
void CanvasScroll_UpdateRenderMode()
{
    ui_impl->CanvasScroll_UpdateRenderMode();
}
void InfoBar_SetScale(double scale)
{
    ui_impl->InfoBar_SetScale(scale);
}
void InfoBar_SetGrid(int step)
{
    ui_impl->InfoBar_SetGrid(step);
}
void InfoBar_UpdateSnap()
{
    ui_impl->InfoBar_UpdateSnap();
}
void InfoBar_UpdateRatio()
{
    ui_impl->InfoBar_UpdateRatio();
}
void CanvasScroll_AdjustPos()
{
    ui_impl->CanvasScroll_AdjustPos();
}
void CanvasScroll_UpdateBounds()
{
    ui_impl->CanvasScroll_UpdateBounds();
}
void MainWin_UpdateTitle(char mark)
{
    ui_impl->MainWin_UpdateTitle(mark);
}
void Browser_RecentUpdate()
{
    ui_impl->Browser_RecentUpdate();
}
char Browser_GetMode()
{
    // 0 means that there is no browser, so it must not be taken for a kind letter.
    return ui_impl->Browser_GetMode();
}
void Browser_CycleCategory(int dir)
{
    ui_impl->Browser_CycleCategory(dir);
}
void Browser_ClearSearch()
{
    ui_impl->Browser_ClearSearch();
}
void Browser_Scroll(int delta)
{
    ui_impl->Browser_Scroll(delta);
}
void Browser_ToggleRecent(bool force)
{
    ui_impl->Browser_ToggleRecent(force);
}
void MainWin_ShowFindAndReplace()
{
    ui_impl->MainWin_ShowFindAndReplace();
}
bool FindReplace_FindNext()
{
    return ui_impl->FindReplace_FindNext();
}
void MainWin_UpdateGameInfo()
{
    ui_impl->MainWin_UpdateGameInfo();
}
void Props_LoadValues()
{
    ui_impl->Props_LoadValues();
}
void LogViewer_AddLine(const char *line)
{
    ui_impl->LogViewer_AddLine(line);
}
void LogViewer_Open()
{
    ui_impl->LogViewer_Open();
}

// Kept apart from MainWin_SetTitle() so that the label can be made without touching a window. The
// result is cut to fit size, including the terminating zero.
void UI_WindowTitle(char *out, int size, const char *wad_path, const char *map_name, bool read_only)
{
    // A null path marks a level without a file. For "maps/foo.wad", "MAP01" and read-only the
    // label is "foo.wad (MAP01) [Read-Only]"; with no path it is "Unsaved MAP01", and read_only
    // has no effect.
    if (wad_path)
        snprintf(out, size, "%s (%s)%s", FindBaseName(wad_path), map_name, read_only ? " [Read-Only]" : "");
    else
        snprintf(out, size, "Unsaved %s", map_name);
}

void MainWin_SetTitle(const char *wad_path, const char *map_name, bool read_only)
{
    char title[1024];
    UI_WindowTitle(title, sizeof(title), wad_path, map_name, read_only);
    ui_impl->MainWin_SetTitle(title);
}
void AboutWindow_Open()
{
    ui_impl->AboutWindow_Open();
}
void MoveDialog_Run(bool want_dz)
{
    ui_impl->MoveDialog_Run(want_dz);
}
void ScaleDialog_Run()
{
    ui_impl->ScaleDialog_Run();
}
void RotateDialog_Run()
{
    ui_impl->RotateDialog_Run();
}
int JumpDialog_Run(const char *kind_name, int limit)
{
    // -1 means cancelled and is the headless answer too, while 0 is a valid index; test for a
    // negative value, not for zero.
    return ui_impl->JumpDialog_Run(kind_name, limit);
}
void Preferences_Run()
{
    ui_impl->Preferences_Run();
}
void EditLump_Run()
{
    ui_impl->EditLump_Run();
}
void AddBehavior_Run()
{
    ui_impl->AddBehavior_Run();
}
