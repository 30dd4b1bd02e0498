// The user interface's product services. No main window exists yet: dialogs answer with their first
// button and nothing is shown, the browser keeps only whether it is shown, and the beep sounds once the
// main window is up. Also the default-properties panel's lines of the user-state file.
#include "ui/ui_services.h"

#include "ui/ui_about.h"
#include "ui/ui_browser.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "ui/ui_default.h"
#include "ui/ui_dialog.h"
#include "ui/ui_editor.h"
#include "ui/ui_fields.h"
#include "ui/ui_infobar.h"
#include "ui/ui_logview.h"
#include "ui/ui_lumps.h"
#include "ui/ui_replace.h"
#include "ui/ui_prefs.h"
#include "ui/ui_scroll.h"
#include "ui/ui_window.h"

#include <FL/fl_ask.H>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Every window call goes to the main window once it exists; before that the headless answer holds.
class UI_Product_c : public UI_Services_c
{
  public:
    // Read and written just in the headless branches of MainWin_BrowserMode and
    // MainWin_BrowserShown. Once main_win exists the window's own state answers, and this value is
    // not passed on to it.
    bool browser_shown = false; // while no main window exists

    // Tests main_win_ready instead of the main_win pointer that the window calls below use, so a
    // window that exists but is not yet marked ready stays silent.
    void Beep() override
    {
        if (main_win_ready) fl_beep();
    }

    void StatusBar_Show(const char *text) override
    {
        if (main_win) main_win->status_bar->SetStatus(text);
    }
    void StatusBar_Clear() override
    {
        if (main_win) main_win->status_bar->SetStatus("");
    }
    void StatusBar_Redraw() override
    {
        if (main_win) main_win->status_bar->redraw();
    }

    void Browser_RecentUpdate() override
    {
        if (main_win) main_win->browser->RecentUpdate();
    }
    // Without a window the mode is 0, one of the two values that MainWin_BrowserMode takes as
    // hiding the browser.
    char Browser_GetMode() override { return main_win ? main_win->browser->GetMode() : 0; }
    void Browser_CycleCategory(int dir) override
    {
        if (main_win) main_win->browser->CycleCategory(dir);
    }
    void Browser_ClearSearch() override
    {
        if (main_win) main_win->browser->ClearSearch();
    }
    void Browser_Scroll(int delta) override
    {
        if (main_win) main_win->browser->Scroll(delta);
    }
    void Browser_ToggleRecent(bool force) override
    {
        if (main_win) main_win->browser->ToggleRecent(force);
    }
    void MainWin_ShowFindAndReplace() override
    {
        if (main_win) main_win->ShowFindAndReplace();
    }
    // The && stops before find_box is touched when there is no window, so a headless search
    // reports that nothing was found.
    bool FindReplace_FindNext() override { return main_win && main_win->find_box->FindNext(); }

    void MainWin_NewEditMode(int mode) override
    {
        if (main_win) main_win->NewEditMode(mode);
    }
    void MainWin_BrowserMode(char kind) override
    {
        // With a window the request ends here and browser_shown is left alone. Headless, 0 and '-'
        // hide, '/' toggles and any other kind shows: starting from hidden, 'T' gives true, a
        // following '/' gives false and another '/' gives true again.
        if (main_win) return main_win->BrowserMode(kind);
        if (kind == 0 || kind == '-')
            browser_shown = false;
        else if (kind == '/')
            browser_shown = !browser_shown;
        else
            browser_shown = true;
    }
    void AboutWindow_Open() override { About_Open(); }
    bool MainWin_BrowserShown() override { return main_win ? main_win->BrowserShown() : browser_shown; }
    // Unlike the browser, the properties and find boxes have no headless flag, so both count as
    // hidden until the window exists.
    bool MainWin_DefaultPropsShown() override { return main_win && main_win->props_box->visible(); }
    bool MainWin_FindReplaceShown() override { return main_win && main_win->find_box->visible(); }
    void MainWin_UpdateTotals() override
    {
        if (main_win) main_win->UpdateTotals();
    }
    void MainWin_InvalidatePanelObj() override
    {
        if (main_win) main_win->InvalidatePanelObj();
    }
    void MainWin_UpdatePanelObj() override
    {
        if (main_win) main_win->UpdatePanelObj();
    }
    // The headless -1 is no valid object index, so it cannot be mistaken for object 0.
    int MainWin_GetPanelObjNum() override { return main_win ? main_win->GetPanelObjNum() : -1; }
    void MainWin_SetPanelObj(int mode, int index, int count) override
    {
        if (main_win) main_win->SetPanelObj(mode, index, count);
    }
    void MainWin_AdoptWidget(Fl_Widget *widget) override
    {
        // Fl_Group::add makes the window the widget's parent, and an FLTK group deletes its
        // children with itself. After this call the caller must not delete the widget while it is
        // still a child.
        if (main_win) main_win->add(widget);
    }
    void MainWin_UnselectPics() override
    {
        if (main_win) main_win->UnselectPics();
    }
    bool MainWin_ClipboardOp(char op) override { return main_win && main_win->ClipboardOp(op); }
    void MainWin_SetCursor(int shape) override
    {
        // The shape travels as a plain int and is cast back unchecked, so callers must pass the
        // number of an Fl_Cursor value.
        if (main_win) main_win->SetCursor((Fl_Cursor)shape);
    }
    void MainWin_SetTitle(const char *title) override
    {
        if (main_win) main_win->SetTitleText(title);
    }
    void MainWin_UpdateTitle(char mark) override
    {
        if (main_win) main_win->UpdateTitle(mark);
    }
    void MainWin_UpdateGameInfo() override
    {
        if (main_win) main_win->UpdateGameInfo();
    }
    void Props_LoadValues() override
    {
        if (main_win) main_win->props_box->LoadValues();
    }

    void InfoBar_UpdateRenderMode() override
    {
        if (main_win) main_win->info_bar->UpdateRenderMode();
    }
    void InfoBar_SetScale(double scale) override
    {
        if (main_win) main_win->info_bar->SetScale(scale);
    }
    void InfoBar_SetGrid(int step) override
    {
        if (main_win) main_win->info_bar->SetGrid(step);
    }
    void InfoBar_UpdateSnap() override
    {
        if (main_win) main_win->info_bar->UpdateSnap();
    }
    void InfoBar_UpdateRatio() override
    {
        if (main_win) main_win->info_bar->UpdateRatio();
    }
    void CanvasScroll_UpdateRenderMode() override
    {
        if (main_win) main_win->scroll->UpdateRenderMode();
    }
    void CanvasScroll_AdjustPos() override
    {
        if (main_win) main_win->scroll->AdjustPos();
    }
    void CanvasScroll_UpdateBounds() override
    {
        if (main_win) main_win->scroll->UpdateBounds();
    }

    // The message boxes need the toolkit, which start-up sets up before the window (stage 2).
    void Dialog_Notify(const char *text) override
    {
        if (init_stage >= 2) UI_ShowNotify(text);
    }
    int Dialog_Confirm(const char *buttons, const char *text) override
    {
        // Before stage 2 nobody can be asked, so the answer is 0, the index of the first button. A
        // caller whose first button starts an action will therefore have it carried out during
        // early start-up.
        return init_stage >= 2 ? UI_ShowConfirm(buttons, text) : 0;
    }
    // Has no stage test, unlike the two dialogs above, so UI_ShowFatalError can be reached before
    // the toolkit is set up.
    void Dialog_FatalError(const char *text) override { UI_ShowFatalError(text); }

    void LogViewer_AddLine(const char *line) override
    {
        // A line that arrives while log_viewer is null is not kept here for later.
        if (log_viewer) log_viewer->Add(line);
    }
    void LogViewer_Open() override
    {
        if (log_viewer) log_viewer->Open();
    }

    void MoveDialog_Run(bool want_dz) override
    {
        // The dialog lives on the stack and is destroyed when this call returns, so nothing may
        // keep a pointer to it beyond Run.
        UI_MoveDialog dlg(want_dz);
        dlg.Run();
    }
    void ScaleDialog_Run() override
    {
        UI_ScaleDialog dlg;
        dlg.Run();
    }
    void RotateDialog_Run() override
    {
        UI_RotateDialog dlg;
        dlg.Run();
    }
    int JumpDialog_Run(const char *kind_name, int limit) override
    {
        UI_JumpToDialog dlg(kind_name, limit);
        // The result of Run is passed back unchanged, whereas the move, scale and rotate dialogs
        // return nothing to the caller.
        return dlg.Run();
    }
    void Preferences_Run() override { Preferences_Open(); }
    void EditLump_Run() override { EditLump_Command(); }
    void AddBehavior_Run() override { AddBehavior_Command(); }
};
} // namespace

UI_Services_c *UI_ProductServices()
{
    // Built on the first call and kept until the program ends. Each call returns the same object,
    // so the caller must not delete it.
    static UI_Product_c product;
    return &product;
}

bool Props_ParseUser(const char **tokens, int count)
{
    // False means that the line is not a default line or has too few tokens, and no default has
    // changed. The count is tested first because tokens[0] to tokens[2] are read without further
    // checks. For "default floor_h 24" the key is floor_h and the value 24.
    if (count < 3 || strcmp(tokens[0], "default") != 0) return false;

    const char *key = tokens[1];
    const char *value = tokens[2];
    // numbers saturate and are limited to what a new sector or thing of the map's format can hold
    if (strcmp(key, "floor_h") == 0)
        default_floor_h = Props_Limit(Sector::F_FLOOR_H, Field_ParseWhole(value));
    else if (strcmp(key, "ceil_h") == 0)
        default_ceil_h = Props_Limit(Sector::F_CEIL_H, Field_ParseWhole(value));
    else if (strcmp(key, "light_level") == 0)
        default_light_level = Props_Limit(Sector::F_LIGHT, Field_ParseWhole(value));
    else if (strcmp(key, "thing") == 0)
        default_thing = Props_Limit(-1, Field_ParseWhole(value));
    else if (strcmp(key, "floor_tex") == 0)
        default_floor_tex = value;
    else if (strcmp(key, "ceil_tex") == 0)
        default_ceil_tex = value;
    else if (strcmp(key, "mid_tex") == 0)
        default_mid_tex = value;
    // a key of another version is taken and changes nothing
    return true;
}

// A default name in double quotes, with any double quote of its own removed.
static void WriteDefaultName(FILE *fp, const char *key, const std::string &name)
{
    // The quotes written below mark where the name ends, so one inside it would end it early: A"B
    // is stored as "AB". The tidied string is a separate allocation, released with StringFree once
    // it is printed.
    char *tidy = StringTidy(name.c_str(), "\"");
    fprintf(fp, "default %s \"%s\"\n", key, tidy);
    StringFree(tidy);
}

// The keys must stay spelled as Props_ParseUser compares them, since it accepts an unknown key
// without a complaint and a renamed one would be lost silently. Each line carries the keyword, a
// key and one value, the three tokens that the parser needs.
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
