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
#include "ui/ui_infobar.h"
#include "ui/ui_menu.h"
#include "ui/ui_replace.h"
#include "ui/ui_scroll.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <cstdio>
#include <cstring>

UI_MainWindow *main_win = nullptr;

static void HideMainWindow()
{
    if (main_win) main_win->hide();
}

void (*main_win_close)() = HideMainWindow;

static void CloseCallback(Fl_Widget *, void *)
{
    main_win_close();
}

// ---- Panel places --------------------------------------------------------------------------------

UI_PanelPlace::UI_PanelPlace(int X, int Y, int W, int H, const char *kind_)
    : Fl_Group(X, Y, W, H), kind(kind_)
{
    box(FL_FLAT_BOX);
    text = new Fl_Box(X + 10, Y + 10, W - 20, 30);
    text->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    text->labelsize(16);
    end();
    SetObj(-1, 0);
}

void UI_PanelPlace::SetObj(int index, int count_)
{
    obj = index;
    count = count_;
    char buf[128];
    if (index < 0)
        snprintf(buf, sizeof(buf), "%s: none", kind);
    else if (count > 1)
        snprintf(buf, sizeof(buf), "%s #%d (%d selected)", kind, index, count);
    else
        snprintf(buf, sizeof(buf), "%s #%d", kind, index);
    text->copy_label(buf);
    redraw();
}

// ---- The main window -----------------------------------------------------------------------------

UI_MainWindow::UI_MainWindow() : Fl_Double_Window(928, 640, "Varnel DOOM Editor")
{
    end();
    size_range(928, 640);
    color((Fl_Color)39);
    selection_color((Fl_Color)39);
    callback(CloseCallback);

    const int W = w(), H = h();
    const int mid_h = H - 31 - 31;
    const int panel_h = H - 31 - 4;

    // the children are made outside any group and added in their order
    Fl_Group::current(nullptr);

    menu_bar = Menu_Create(0, 0, W - 311, 31);
    info_bar = new UI_InfoBar(0, H - 31, W, 31);
    scroll = new UI_CanvasScroll(0, 31, W - 316 - panel_W, mid_h);
    canvas = scroll->canvas;
    status_bar = scroll->status;
    browser = new UI_Browser(W - 316 - panel_W, 31, 316, mid_h);
    tile = new UI_Tile(0, 31, W - panel_W, mid_h, nullptr, scroll, browser);

    thing_box = new UI_PanelPlace(W - panel_W, 0, panel_W, panel_h, "Thing");
    line_box = new UI_PanelPlace(W - panel_W, 0, panel_W, panel_h, "Linedef");
    sec_box = new UI_PanelPlace(W - panel_W, 0, panel_W, panel_h, "Sector");
    vert_box = new UI_PanelPlace(W - panel_W, 0, panel_W, panel_h, "Vertex");
    props_box = new UI_PanelPlace(W - panel_W, 0, panel_W, panel_h, "Default properties");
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
    vert_box->show();
    resizable(tile);

    info_bar->SetScale(1.0);
    info_bar->UpdateSnap();
    info_bar->UpdateRatio();
}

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
    if (in_fatal_error) return 0;
    return Fl_Double_Window::handle(event);
}

void UI_MainWindow::Maximize()
{
    PL_MaximizeWindow(this);
}

void UI_MainWindow::SetCursor(Fl_Cursor shape)
{
    if ((int)shape == cursor_shape) return;
    cursor_shape = (int)shape;
    cursor(shape);
}

void UI_MainWindow::ApplyLabel()
{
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
    title = text ? text : "";
    ApplyLabel();
}

void UI_MainWindow::UpdateTitle(char new_mark)
{
    // a label set directly (the program's name at start-up) becomes the text the mark goes before
    if (title.empty() && label() && !mark) title = label();
    if (title.empty() || new_mark == mark) return;
    mark = new_mark;
    ApplyLabel();
}

UI_PanelPlace *UI_MainWindow::PanelOfMode(int mode) const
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
    UnselectPics();
    for (Fl_Widget *p :
         std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, props_box, find_box})
        p->hide();
    if (UI_PanelPlace *p = PanelOfMode(mode)) p->show();
    info_bar->SetMode(mode);
    browser->NewEditMode(mode);
    redraw();
}

void UI_MainWindow::HideSpecialPanel()
{
    props_box->hide();
    find_box->hide();
    if (UI_PanelPlace *p = PanelOfMode(edit.mode)) p->show();
    redraw();
}

void UI_MainWindow::ShowDefaultProps()
{
    if (props_box->visible()) return HideSpecialPanel();
    for (Fl_Widget *p : std::initializer_list<Fl_Widget *>{thing_box, line_box, sec_box, vert_box, find_box})
        p->hide();
    props_box->show();
    redraw();
}

void UI_MainWindow::ShowFindAndReplace()
{
    if (find_box->visible()) return HideSpecialPanel();
    for (Fl_Widget *p : {thing_box, line_box, sec_box, vert_box, props_box})
        p->hide();
    find_box->Open();
    redraw();
}

void UI_MainWindow::UpdateTotals()
{
    // the places show no totals; the panels that replace them will
}

int UI_MainWindow::GetPanelObjNum() const
{
    UI_PanelPlace *p = PanelOfMode(edit.mode);
    return p ? p->obj : -1;
}

void UI_MainWindow::SetPanelObj(int mode, int index, int count)
{
    if (UI_PanelPlace *p = PanelOfMode(mode)) p->SetObj(index, count);
}

void UI_MainWindow::InvalidatePanelObj()
{
    for (UI_PanelPlace *p : {thing_box, line_box, sec_box, vert_box})
        if (p->visible()) p->SetObj(-1, 0);
}

void UI_MainWindow::UpdatePanelObj()
{
    for (UI_PanelPlace *p : {thing_box, line_box, sec_box, vert_box})
        if (p->visible()) p->SetObj(p->obj, p->count);
}

void UI_MainWindow::UnselectPics()
{
    find_box->UnselectPics();
}

void UI_MainWindow::UpdateGameInfo() {}

bool UI_MainWindow::BrowserShown() const
{
    return tile->BrowserShown();
}

void UI_MainWindow::BrowserMode(char kind)
{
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
    // the default-properties, linedef and sector panels will take these keys; their places take none
    (void)op;
    return false;
}

void UI_MainWindow::BrowsedItem(char kind, int number, const char *name, int e_state)
{
    if (props_box->visible()) return; // the default-properties panel will decide what a pick means
    if (find_box->visible()) return find_box->BrowsedItem(kind, number, name, e_state);
    for (UI_PanelPlace *p : {line_box, sec_box, thing_box})
        if (p->visible()) return; // the object panels will decide what a pick means
    Beep("no target for browsed item");
}

// ---- UI_Escapable_Window -------------------------------------------------------------------------

UI_Escapable_Window::UI_Escapable_Window(int w, int h, const char *title) : Fl_Double_Window(w, h, title) {}

UI_Escapable_Window::~UI_Escapable_Window() {}

int UI_Escapable_Window::handle(int event)
{
    if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape)
    {
        do_callback();
        return 1;
    }
    return Fl_Double_Window::handle(event);
}
