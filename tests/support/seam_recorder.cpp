// Recording services: what the tests observe of the calls made to the user interface and the views.
#include "support/seam_recorder.h"

#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_main.h"
#include "view/ui_canvas.h"

#include <cstdio>
#include <string>

namespace
{
class UI_Recorder_c : public UI_Services_c
{
  public:
    std::string calls;
    std::string status;
    std::string title;
    std::string notices;
    bool browser_shown = false;

    // The separator lets a test compare the whole sequence as one string, such as
    // "UpdateTotals;SetTitle;".
    void Note(const char *name)
    {
        calls += name;
        calls += ";";
    }

    // Only the latest text is kept, while Dialog_Notify below collects all of them.
    void StatusBar_Show(const char *text) override { status = text; }
    void StatusBar_Clear() override { status.clear(); }
    void Dialog_Notify(const char *text) override
    {
        notices += text;
        notices += "\n";
    }

    void MainWin_NewEditMode(int) override { Note("NewEditMode"); }
    // Follows the state instead of noting the call: 0 or '-' hides the browser, '/' flips it, and
    // any other kind shows it.
    void MainWin_BrowserMode(char kind) override
    {
        if (kind == 0 || kind == '-')
            browser_shown = false;
        else if (kind == '/')
            browser_shown = !browser_shown;
        else
            browser_shown = true;
    }
    bool MainWin_BrowserShown() override { return browser_shown; }
    void MainWin_UpdateTotals() override { Note("UpdateTotals"); }
    void MainWin_InvalidatePanelObj() override { Note("InvalidatePanelObj"); }
    void MainWin_UpdatePanelObj() override { Note("UpdatePanelObj"); }
    // The arguments become part of the note: mode 1, index 5, count 2 gives "SetPanelObj 1 5 2;".
    void MainWin_SetPanelObj(int mode, int index, int count) override
    {
        char text[64];
        snprintf(text, sizeof(text), "SetPanelObj %d %d %d", mode, index, count);
        Note(text);
    }
    void Browser_RecentUpdate() override { Note("RecentUpdate"); }
    void MainWin_SetTitle(const char *text) override
    {
        title = text;
        Note("SetTitle");
    }
    void MainWin_UpdateGameInfo() override { Note("UpdateGameInfo"); }
    void Props_LoadValues() override { Note("PropsLoadValues"); }
};

class View_Recorder_c : public View_Services_c
{
  public:
    int canvas_w = 0, canvas_h = 0;
    int drops = 0;
    int view3d_offs = 0;
    // A negative pointer_x means no pointer has been placed; edit.map_x and edit.map_y then stay
    // as the test set them.
    int pointer_x = -1, pointer_y = -1;

    void SectorCache_Invalidate() override { drops++; }
    // Only switching off is counted; switching on leaves no trace.
    void View3D_SetActive(bool on) override
    {
        if (!on) view3d_offs++;
    }
    void Canvas_UpdatePointerMapPos() override
    {
        // as the canvas does, from the pointer's pixel, once a test has put the pointer somewhere
        if (pointer_x >= 0)
            Canvas_PointerToMap(pointer_x, pointer_y, canvas_w, canvas_h, &edit.map_x, &edit.map_y);
    }
    int Canvas_Width() override { return canvas_w; }
    int Canvas_Height() override { return canvas_h; }
    int Canvas_BoxNeedsRefit(int x1, int y1, int x2, int y2) override
    {
        // a canvas of no size (the default) fits everything as it is
        if (canvas_w <= 0 || canvas_h <= 0) return 0;
        return Canvas_BoxFit(x1, y1, x2, y2, canvas_w, canvas_h);
    }
};

// These live as long as the program, so the addresses registered as services stay valid between
// tests.
UI_Recorder_c ui_rec;
View_Recorder_c view_rec;
} // namespace

void Rec_Install()
{
    // Assigning a fresh object clears every record in place, the canvas size and pointer included,
    // so a test sets those after this call.
    ui_rec = UI_Recorder_c();
    view_rec = View_Recorder_c();
    UI_SetServices(&ui_rec);
    View_SetServices(&view_rec);
}

// Points into the recorder's own string: copy the text if it is needed after further calls, a
// clear or a new install.
const char *Rec_UICalls()
{
    return ui_rec.calls.c_str();
}
// The status, title and notices are kept.
void Rec_ClearUICalls()
{
    ui_rec.calls.clear();
}
const char *Rec_StatusText()
{
    return ui_rec.status.c_str();
}
const char *Rec_WindowTitle()
{
    return ui_rec.title.c_str();
}
const char *Rec_Notices()
{
    return ui_rec.notices.c_str();
}

// Does not move the pointer's map position by itself, so set the size before calling
// Rec_SetPointer, which computes the position from it.
void Rec_SetCanvasSize(int w, int h)
{
    view_rec.canvas_w = w;
    view_rec.canvas_h = h;
}

void Rec_SetPointer(int px, int py)
{
    view_rec.pointer_x = px;
    view_rec.pointer_y = py;
    // Updates the map position at once, without waiting for the editor to ask for it.
    view_rec.Canvas_UpdatePointerMapPos();
}

// Counted since the last Rec_Install, as is Rec_View3DOffs.
int Rec_SectorCacheDrops()
{
    return view_rec.drops;
}
int Rec_View3DOffs()
{
    return view_rec.view3d_offs;
}
