// Building the main window and passing the editor's notices on to the panel that is shown; the
// title keeps its unsaved mark apart from the label's text, so no file name can be mistaken for one.
#include "ui/ui_window.h"

#include "document/m_log.h"
#include "document/m_types.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "platform/pl_window.h"
#include "ui/ui_browser.h"
#include "ui/ui_default.h"
#include "ui/ui_infobar.h"
#include "ui/ui_linedef.h"
#include "ui/ui_menu.h"
#include "ui/ui_replace.h"
#include "ui/ui_scroll.h"
#include "ui/ui_sector.h"
#include "ui/ui_thing.h"
#include "ui/ui_vertex.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <cstdio>
#include <cstring>

// Holds the one main window and decides which of its right-hand panels is on view. The six panels
// share one rectangle; the switching methods hide the others before bringing one up, either the
// panel of the edit mode or one of the two special panels that cover it. Calls about objects and
// totals name their panel by mode or go to several, whereas clipboard keys and browsed items
// follow whichever panel is visible. The title is kept as plain text plus a mark character, and
// ApplyLabel joins the two whenever either changes.
UI_MainWindow *main_win = nullptr;

static void HideMainWindow()
{
    if (main_win) main_win->hide();
}

// A replaceable hook: the window's callback looks it up at each close, so a handler assigned after
// the window is built still takes effect. The default only hides the window and does not delete
// it.
void (*main_win_close)() = HideMainWindow;

static void CloseCallback(Fl_Widget *, void *)
{
    main_win_close();
}

// ---- The main window -----------------------------------------------------------------------------

UI_MainWindow::UI_MainWindow() : Fl_Double_Window(928, 640, "Varnel DOOM Editor")
{
    // The toolkit's window constructor makes itself the current group; this closes it, so later
    // widgets do not become children by accident.
    end();
    size_range(928, 640);
    color((Fl_Color)39);
    selection_color((Fl_Color)39);
    callback(CloseCallback);

    const int W = w(), H = h();
    // At the starting height of 640 the middle area gets 578 pixels between the two 31-pixel bars,
    // and the panels get 605, ending 4 pixels above the info bar.
    const int mid_h = H - 31 - 31;
    const int panel_h = H - 31 - 4;

    // the children are made outside any group and added in their order
    Fl_Group::current(nullptr);

    menu_bar = Menu_Create(0, 0, W - 311, 31);
    info_bar = new UI_InfoBar(0, H - 31, W, 31);
    scroll = new UI_CanvasScroll(0, 31, W - 316 - panel_W, mid_h);
    // The canvas and status bar belong to the scroll widget; these are shortcuts to them and must
    // not be deleted separately.
    canvas = scroll->canvas;
    status_bar = scroll->status;
    browser = new UI_Browser(W - 316 - panel_W, 31, 316, mid_h);
    tile = new UI_Tile(0, 31, W - panel_W, mid_h, nullptr, scroll, browser);

    thing_box = new UI_ThingBox(W - panel_W, 0, panel_W, panel_h);
    line_box = new UI_LineBox(W - panel_W, 0, panel_W, panel_h);
    sec_box = new UI_SectorBox(W - panel_W, 0, panel_W, panel_h);
    vert_box = new UI_VertexBox(W - panel_W, 0, panel_W, panel_h);
    props_box = new UI_DefaultProps(W - panel_W, 0, panel_W, panel_h);
    find_box = new UI_FindAndReplace(W - panel_W, 0, panel_W, panel_h);

    add(menu_bar);
    add(info_bar);
    add(tile);
    for (Fl_Widget *p :
         std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, props_box, find_box})
    {
        add(p);
        p->hide();
    }
    // One panel starts visible, since the loop above has hidden all six.
    vert_box->show();
    // Extra window size goes to the tile: the panels keep their width and follow the right edge,
    // and the info bar keeps its height.
    resizable(tile);

    info_bar->SetScale(1.0);
    info_bar->UpdateSnap();
    info_bar->UpdateRatio();
}

// While the browser is shown, the tile deletes it along with its other children, so deleting it
// here without the test would free it twice. The tile still exists at this point because children
// are destroyed after this body.
UI_MainWindow::~UI_MainWindow()
{
    // a hidden browser is no child of the tile, so the toolkit would not delete it
    if (!tile->BrowserShown()) delete browser;
}

void UI_MainWindow::draw()
{
    if (in_fatal_error) return;
    Fl_Double_Window::draw();
}

int UI_MainWindow::handle(int event)
{
    // Returning 0 reports the event as unused; together with the test in draw, this keeps the
    // child widgets from running once a fatal error is being handled.
    if (in_fatal_error) return 0;
    return Fl_Double_Window::handle(event);
}

void UI_MainWindow::Maximize()
{
    PL_MaximizeWindow(this);
}

void UI_MainWindow::SetCursor(Fl_Cursor shape)
{
    // The last shape is remembered so that repeated requests cost nothing. A cursor set on the
    // window by another route would leave this record out of date.
    if ((int)shape == cursor_shape) return;
    cursor_shape = (int)shape;
    cursor(shape);
}

void UI_MainWindow::ApplyLabel()
{
    // A mark of 0 means none. With a mark of '*' and the title "MAP01" the label becomes "*MAP01";
    // copy_label keeps its own copy, so the local string may go.
    if (mark)
    {
        std::string marked(1, mark);
        marked += title;
        copy_label(marked.c_str());
    }
    else
        copy_label(title.c_str());
}

void UI_MainWindow::SetTitle(const char *wad_path, const char *map_name, bool read_only)
{
    char buf[2048];
    UI_WindowTitle(buf, sizeof(buf), wad_path, map_name, read_only);
    SetTitleText(buf);
}

void UI_MainWindow::SetTitleText(const char *text)
{
    // A null text counts as empty, since a std::string must not be assigned from null.
    title = text ? text : "";
    ApplyLabel();
}

// The label is adopted as title only while no mark is set, otherwise the old mark would become
// part of the text and a second one would go before it.
void UI_MainWindow::UpdateTitle(char new_mark)
{
    // a label set directly (the program's name at start-up) becomes the text the mark goes before
    if (title.empty() && label() && !mark) title = label();
    // With no title the new mark is not stored either, so the same call works later once there is
    // a title.
    if (title.empty() || new_mark == mark) return;
    mark = new_mark;
    ApplyLabel();
}

// Gives null for a mode without a panel, so callers test the result before showing it.
Fl_Group *UI_MainWindow::PanelOfMode(int mode) const
{
    switch (mode)
    {
    case OBJ_THINGS:
        return thing_box;
    case OBJ_LINEDEFS:
        return line_box;
    case OBJ_VERTICES:
        return vert_box;
    case OBJ_SECTORS:
        return sec_box;
    default:
        return nullptr;
    }
}

void UI_MainWindow::NewEditMode(int mode)
{
    // Picture selections are dropped in hidden panels as well, so none is still active when its
    // panel comes back.
    UnselectPics();
    for (Fl_Widget *p :
         std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, props_box, find_box})
        p->hide();
    // Uses the mode passed in, not edit.mode, so it does not matter whether the caller has already
    // changed that.
    if (Fl_Group *p = PanelOfMode(mode)) p->show();
    info_bar->SetMode(mode);
    browser->NewEditMode(mode);
    redraw();
}

void UI_MainWindow::HideSpecialPanel()
{
    props_box->hide();
    find_box->hide();
    if (Fl_Group *p = PanelOfMode(edit.mode)) p->show();
    redraw();
}

void UI_MainWindow::ShowDefaultProps()
{
    // A second call while the panel is open closes it and brings back the panel of the current
    // edit mode.
    if (props_box->visible()) return HideSpecialPanel();
    for (Fl_Widget *p : std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, find_box})
        p->hide();
    props_box->show();
    redraw();
}

void UI_MainWindow::ShowFindAndReplace()
{
    if (find_box->visible()) return HideSpecialPanel();
    for (Fl_Widget *p : std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, props_box})
        p->hide();
    find_box->Open();
    redraw();
}

void UI_MainWindow::UpdateTotals()
{
    // Hidden panels are updated too, because switching modes shows a panel without refreshing its
    // total.
    thing_box->UpdateTotal();
    line_box->UpdateTotal();
    sec_box->UpdateTotal();
    vert_box->UpdateTotal();
}

int UI_MainWindow::GetPanelObjNum() const
{
    // Goes by edit mode and not by visibility, so the number is still available while a special
    // panel covers the object's panel.
    switch (edit.mode)
    {
    case OBJ_THINGS:
        return thing_box->obj;
    case OBJ_LINEDEFS:
        return line_box->obj;
    case OBJ_VERTICES:
        return vert_box->obj;
    case OBJ_SECTORS:
        return sec_box->obj;
    default:
        return -1;
    }
}

void UI_MainWindow::SetPanelObj(int mode, int index, int count)
{
    switch (mode)
    {
    case OBJ_THINGS:
        return thing_box->SetObj(index, count);
    case OBJ_LINEDEFS:
        return line_box->SetObj(index, count);
    case OBJ_VERTICES:
        return vert_box->SetObj(index, count);
    case OBJ_SECTORS:
        return sec_box->SetObj(index, count);
    default:
        return;
    }
}

void UI_MainWindow::InvalidatePanelObj()
{
    // Works on visible panels only; a hidden one keeps its index until SetPanelObj gives it
    // another.
    if (thing_box->visible()) thing_box->SetObj(-1, 0);
    if (line_box->visible()) line_box->SetObj(-1, 0);
    if (sec_box->visible()) sec_box->SetObj(-1, 0);
    if (vert_box->visible()) vert_box->SetObj(-1, 0);
}

void UI_MainWindow::UpdatePanelObj()
{
    if (thing_box->visible()) thing_box->UpdateField(-1);
    if (line_box->visible())
    {
        line_box->UpdateField(-1);
        line_box->RefreshSides();
    }
    if (sec_box->visible()) sec_box->UpdateField(-1);
    if (vert_box->visible()) vert_box->UpdateField();
}

void UI_MainWindow::UnselectPics()
{
    line_box->UnselectPics();
    sec_box->UnselectPics();
    thing_box->UnselectPics();
    props_box->UnselectPics();
    find_box->UnselectPics();
}

void UI_MainWindow::UpdateGameInfo()
{
    thing_box->UpdateGameInfo();
    line_box->UpdateGameInfo();
    sec_box->UpdateGameInfo();
}

bool UI_MainWindow::BrowserShown() const
{
    return tile->BrowserShown();
}

void UI_MainWindow::BrowserMode(char kind)
{
    // Kind 0 or '-' hides the browser and '/' toggles it without changing its category; any other
    // character shows it and then selects that kind.
    if (kind == 0 || kind == '-')
    {
        tile->HideBrowser();
        return;
    }
    if (kind == '/')
    {
        if (tile->BrowserShown())
            tile->HideBrowser();
        else
            tile->ShowBrowser();
        return;
    }
    tile->ShowBrowser();
    browser->ChangeMode(kind);
}

bool UI_MainWindow::ClipboardOp(char op)
{
    // The special panels are asked first. The find panel takes no clipboard key, so the answer is
    // false without trying an object panel.
    if (props_box->visible()) return props_box->ClipboardOp(op);
    if (find_box->visible()) return false;
    if (line_box->visible()) return line_box->ClipboardOp(op);
    if (sec_box->visible()) return sec_box->ClipboardOp(op);
    return false; // the thing and vertex panels take none
}

void UI_MainWindow::BrowsedItem(char kind, int number, const char *name, int e_state)
{
    // The item goes to one panel at most. The vertex panel has no use for one, so in vertex mode
    // the user hears the beep unless a special panel is open.
    if (props_box->visible())
        props_box->BrowsedItem(kind, number, name, e_state);
    else if (find_box->visible())
        find_box->BrowsedItem(kind, number, name, e_state);
    else if (line_box->visible())
        line_box->BrowsedItem(kind, number, name, e_state);
    else if (sec_box->visible())
        sec_box->BrowsedItem(kind, number, name, e_state);
    else if (thing_box->visible())
        thing_box->BrowsedItem(kind, number, name, e_state);
    else
        Beep("no target for browsed item");
}

// ---- UI_Escapable_Window -------------------------------------------------------------------------

UI_Escapable_Window::UI_Escapable_Window(int w, int h, const char *title) : Fl_Double_Window(w, h, title) {}

UI_Escapable_Window::~UI_Escapable_Window() {}

int UI_Escapable_Window::handle(int event)
{
    if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape)
    {
        // Escape runs the same callback as the window's close button, so one handler covers both
        // ways of closing. Returning 1 marks the key as used.
        do_callback();
        return 1;
    }
    return Fl_Double_Window::handle(event);
}
