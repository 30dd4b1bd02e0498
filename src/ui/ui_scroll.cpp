// The scrolled group, the map view's scroll area and the divided tile. The map view's bars work in
// map units: their range is the map's extent widened by an eighth plus 512 units on each side, their
// positions follow the view centre; the vertical bar counts downwards while map y grows upwards.
#include "ui/ui_scroll.h"

#include "document/m_config.h"
#include "document/m_log.h"
#include "edit/e_main.h"
#include "ui/ui_infobar.h"
#include "grid/r_grid.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Theme 2 takes darker steps of FLTK's gray ramp, for the bar and its slider alike, than the other
// themes do.
static void ThemeBar(Fl_Scrollbar *bar)
{
    if (gui_theme == 2)
    {
        bar->color((Fl_Color)39);
        bar->selection_color((Fl_Color)47);
    }
    else
    {
        bar->color((Fl_Color)45);
        bar->selection_color((Fl_Color)49);
    }
}

// ---- UI_Scroll -----------------------------------------------------------------------------------

UI_Scroll::UI_Scroll(int X, int Y, int W, int H, int bar_side_) : Fl_Group(X, Y, W, H), bar_side(bar_side_)
{
    // Built while the group is still open, so the bar becomes child 0. Children(), Child() and the
    // remove methods all count on that place.
    scrollbar = new Fl_Scrollbar(bar_side < 0 ? X : X + W - 16, Y, 16, H);
    scrollbar->type(FL_VERTICAL);
    scrollbar->callback(bar_callback, this);
    ThemeBar(scrollbar);
    end();
    clip_children(1);
    // Without a resizable widget FLTK moves the children along with the group but never stretches
    // them; resize() sets the widths itself.
    resizable(nullptr);
}

int UI_Scroll::handle(int event)
{
    return Fl_Group::handle(event);
}

// The slider length is the view height against the total. The total is raised to at least h(), so
// content shorter than the view gives a full-length slider.
void UI_Scroll::SetBar(int pos)
{
    scrollbar->value(pos, h(), 0, std::max(bottom - top, h()));
}

void UI_Scroll::resize(int X, int Y, int W, int H)
{
    int old_w = w();
    Fl_Group::resize(X, Y, W, H);
    scrollbar->resize(bar_side < 0 ? X : X + W - 16, Y, 16, H);
    SetBar(0);
    if (W != old_w && resize_horiz)
        for (int i = 0; i < Children(); i++)
        {
            // Children lose the 16 pixels of the bar: at W 300 each becomes 284 wide, and starts
            // at X + 16 when the bar is on the left.
            Fl_Widget *c = Child(i);
            c->resize(bar_side < 0 ? X + 16 : X, c->y(), W - 16, c->h());
        }
}

void UI_Scroll::Add(Fl_Widget *w)
{
    add(w);
}

void UI_Scroll::RemoveFirst()
{
    // Index 1 is the first scrolled child, since index 0 is the bar. The caller owns the widget
    // afterwards.
    if (Children() > 0) remove(1);
}

void UI_Scroll::RemoveAll()
{
    while (children() > 1)
    {
        // Detached before it is deleted, so the group never holds a pointer to a dead widget.
        Fl_Widget *c = child(1);
        remove(c);
        delete c;
    }
    resizable(nullptr);
}

int UI_Scroll::Children() const
{
    return children() - 1;
}

Fl_Widget *UI_Scroll::Child(int i) const
{
    // Catches code that inserted a widget before the bar, which would shift every index by one.
    SYS_ASSERT(child(0) == scrollbar);
    return child(i + 1);
}

void UI_Scroll::Init()
{
    CalcExtents();
    init_sizes();
    SetBar(0);
}

void UI_Scroll::LineSize(int n)
{
    scrollbar->linesize(n);
}

void UI_Scroll::Scroll(int dir)
{
    // With a line of 40 and a height of 600, code 1 moves 10 pixels, 2 moves 40 and 3 moves 580, a
    // page that keeps half a line in sight. Larger codes use a distance beyond any real list and
    // leave it to ScrollByDelta to stop at the end. A code of 0 acts like 1.
    int line = scrollbar->linesize();
    int a = abs(dir), delta;
    if (a <= 1)
        delta = std::max(1, line > 3 ? line / 4 : 1);
    else if (a == 2)
        delta = line;
    else if (a == 3)
        delta = std::max(h() - line / 2, 2 * h() / 3);
    else
        delta = 16777216;
    ScrollByDelta(dir < 0 ? -delta : delta);
}

void UI_Scroll::ScrollByDelta(int delta)
{
    int pos = (int)scrollbar->value() + delta;
    // The lower limit comes last on purpose. Content of 300 in a view of 500 gives an upper limit
    // of -200, which the next line brings back to 0.
    pos = std::min(pos, (bottom - top) - h());
    pos = std::max(pos, 0);
    SetBar(pos);
    ShiftChildren(y() - pos);
    redraw();
}

void UI_Scroll::JumpToChild(int i)
{
    if (i < 0 || i >= Children()) return;
    // The child's distance from the top of the content is its scroll position. With top at -60, a
    // child at y 340 lies at 400; if the bar stands at 100, the delta is 300.
    ScrollByDelta((Child(i)->y() - top) - (int)scrollbar->value());
}

void UI_Scroll::CalcExtents()
{
    if (Children() == 0)
    {
        top = bottom = 0;
        return;
    }
    top = 16777216;
    bottom = -16777216;
    for (int i = 0; i < Children(); i++)
    {
        Fl_Widget *c = Child(i);
        if (!c->visible()) continue;
        top = std::min(top, c->y());
        bottom = std::max(bottom, c->y() + c->h());
    }
}

void UI_Scroll::ShiftChildren(int new_top)
{
    // Hidden children move by the same distance although the extents ignore them, so they are
    // still in line with the rest when shown again.
    int dy = new_top - top;
    for (int i = 0; i < Children(); i++)
    {
        Fl_Widget *c = Child(i);
        c->position(c->x(), c->y() + dy);
    }
    CalcExtents();
    // The group must forget the child positions it recorded earlier, or a later resize would start
    // from the old layout.
    init_sizes();
}

void UI_Scroll::bar_callback(Fl_Widget *, void *data)
{
    UI_Scroll *S = (UI_Scroll *)data;
    // FLTK has stored the new value before it runs the callback, so the children only have to be
    // moved to match it.
    int pos = (int)S->scrollbar->value();
    S->SetBar(pos);
    S->ShiftChildren(S->y() - pos);
    S->redraw();
}

// ---- UI_CanvasScroll -----------------------------------------------------------------------------

UI_CanvasScroll::UI_CanvasScroll(int X, int Y, int W, int H) : Fl_Group(X, Y, W, H)
{
    box(FL_NO_BOX);

    // Leaves 30 pixels for the status bar above and 16 for the horizontal bar below, hence H - 46.
    vert = new Fl_Scrollbar(X, Y + 30, 16, H - 46);
    vert->type(FL_VERTICAL);
    vert->callback(bar_callback, this);
    ThemeBar(vert);

    horiz = new Fl_Scrollbar(X + 16, Y + H - 16, W - 16, 16);
    horiz->type(FL_HORIZONTAL);
    horiz->callback(bar_callback, this);
    ThemeBar(horiz);

    canvas = new UI_Canvas(X + 16, Y, W - 16, H - 16);
    // The canvas takes up size changes, so the bars keep their thickness of 16.
    resizable(canvas);

    status = new UI_StatusBar(X, Y, W, 30);

    end();
}

void UI_CanvasScroll::UpdateRenderMode()
{
    bool want = map_scroll_bars && !edit.render3d;
    int cx = want ? x() + 16 : x(), cy = y() + 30;
    int cw = want ? w() - 16 : w(), ch = want ? h() - 46 : h() - 30;

    // The geometry is compared as well as the flag, because a resized group can need a new layout
    // while the bars stay as they were.
    if (want == enable_bars && canvas->x() == cx && canvas->y() == cy && canvas->w() == cw &&
        canvas->h() == ch && status->visible())
        return;

    enable_bars = want;
    canvas->resize(cx, cy, cw, ch);
    if (want)
    {
        horiz->show();
        vert->show();
    }
    else
    {
        horiz->hide();
        vert->hide();
    }
    status->show();
    init_sizes();
    redraw();
}

void UI_CanvasScroll::UpdateBounds()
{
    UpdateBoundsX();
    UpdateBoundsY();
}

// The range of one axis from the map bounds; false when they are as last seen.
static bool BoundsFor(int *last, double lo, double hi, int *b1, int *b2)
{
    // The starting values in last_bounds are far from normal map coordinates, so the first call
    // computes a range.
    if (last[0] == lo && last[1] == hi) return false;
    last[0] = (int)lo;
    last[1] = (int)hi;
    // For bounds of -1000 to 3000 the margin is 500 + 512 = 1012, which gives a range of -2012 to
    // 4012.
    int margin = (int)((hi - lo) * 0.125 + 512);
    *b1 = (int)(lo - margin);
    *b2 = (int)(hi + margin);
    return true;
}

void UI_CanvasScroll::UpdateBoundsX()
{
    // The first two entries of last_bounds belong to x, the last two to y, so each axis is updated
    // on its own.
    if (BoundsFor(&last_bounds[0], bounds_min_x, bounds_max_x, &bound_x1, &bound_x2)) AdjustPosX();
}

void UI_CanvasScroll::UpdateBoundsY()
{
    if (BoundsFor(&last_bounds[2], bounds_min_y, bounds_max_y, &bound_y1, &bound_y2)) AdjustPosY();
}

void UI_CanvasScroll::AdjustPos()
{
    AdjustPosX();
    AdjustPosY();
}

static int RoundHalfAway(double v)
{
    // Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
    return (int)((v < 0) ? -floor(-v + 0.5) : floor(v + 0.5));
}

void UI_CanvasScroll::AdjustPosX()
{
    // Canvas pixels divided by the zoom give map units: 800 pixels at scale 0.5 show 1600 units. A
    // view centred on 1000 then has its left edge at 200.
    int vis = RoundHalfAway(canvas->w() / grid.Scale);
    int pos = (int)(grid.orig_x - vis / 2);
    pos = std::min(pos, bound_x2 - vis);
    // Applied last, so a view wider than the whole range rests at its lower end.
    pos = std::max(pos, bound_x1);
    horiz->value(pos, vis, bound_x1, bound_x2 - bound_x1);
}

void UI_CanvasScroll::AdjustPosY()
{
    int vis = RoundHalfAway(canvas->h() / grid.Scale);
    // Here t is the view's lower edge in map y, and the next line mirrors it. With a range of
    // -2012 to 4012, 1000 units visible and the centre at 2000, t is 1500 and pos is -500. That is
    // 1512 from the start of the bar, just as the view's upper edge, 2500, is 1512 below 4012.
    int t = (int)(grid.orig_y - vis / 2);
    int pos = bound_y1 + bound_y2 - vis - t;
    pos = std::min(pos, bound_y2 - vis);
    pos = std::max(pos, bound_y1);
    vert->value(pos, vis, bound_y1, bound_y2 - bound_y1);
}

void UI_CanvasScroll::ScrollX()
{
    // The bar holds the left edge while the grid wants the centre, so half the visible width is
    // added.
    double x = (int)horiz->value() + (canvas->w() / grid.Scale) * 0.5;
    grid.SetOrigin(x, grid.orig_y);
}

void UI_CanvasScroll::ScrollY()
{
    // The inverse of AdjustPosY: a bar at -500 in its example gives 4012 - 500 - 1512 = 2000, the
    // centre again.
    double y = bound_y2 - (canvas->h() / grid.Scale) * 0.5 - ((int)vert->value() - bound_y1);
    grid.SetOrigin(grid.orig_x, y);
}

void UI_CanvasScroll::bar_callback(Fl_Widget *w, void *data)
{
    UI_CanvasScroll *S = (UI_CanvasScroll *)data;
    if (w == S->horiz)
        S->ScrollX();
    else
        S->ScrollY();
}

// ---- UI_Tile -------------------------------------------------------------------------------------

UI_Tile::UI_Tile(int X, int Y, int W, int H, const char *label, Fl_Widget *left_, Fl_Widget *right_)
    : Fl_Tile(X, Y, W, H, label), left(left_), right(right_)
{
    // The group is closed first and the two panes, built by the caller, are added by hand. This
    // fixes the order left, right, limiter.
    end();
    add(left);
    add(right);
    right_W = right->w();
    // Fl_Tile does not let a border be dragged outside its resizable widget. This hidden box
    // starts 32 pixels from the left and ends 250 from the right, which sets the least width of
    // each pane.
    limiter = new Fl_Box(X + 32, Y, W - 282, H);
    limiter->box(FL_NO_BOX);
    limiter->hide();
    add(limiter);
    resizable(limiter);
}

bool UI_Tile::BrowserShown() const
{
    // Fl_Group::find returns the number of children when the widget is not among them. Being in
    // the group is therefore the only record of whether the browser is shown.
    return find(right) < children();
}

void UI_Tile::ShowBrowser()
{
    if (BrowserShown()) return;
    right_W = (right_W < 250) ? 250 : std::min(right_W, w() - 32);
    // Index 1 puts the pane back between the map view and the limiter, its place from the
    // constructor.
    insert(*right, 1);
    ResizeBoth();
}

void UI_Tile::HideBrowser()
{
    if (!BrowserShown()) return;
    // The width is saved before the pane leaves the group, so that ShowBrowser can restore it.
    right_W = right->w();
    right->hide();
    remove(right);
    left->resize(left->x(), left->y(), w(), h());
    left->redraw();
    init_sizes();
}

void UI_Tile::ResizeBoth()
{
    right->resize(x() + w() - right_W, y(), right_W, h());
    right->show();
    right->redraw();
    left->resize(x(), y(), w() - right_W, h());
    left->redraw();
    // Makes the tile take this layout as the start for later drags and resizes.
    init_sizes();
}

void UI_Tile::ResetBrowserWidth()
{
    if (!BrowserShown()) return;
    right_W = 250;
    ResizeBoth();
}

void UI_Tile::resize(int X, int Y, int W, int H)
{
    // Skips Fl_Tile's own resize, which would spread the change by its own rules. Here the browser
    // keeps its width and the map view takes the difference.
    Fl_Widget::resize(X, Y, W, H);
    limiter->resize(X + 32, Y, W - 282, H);
    if (BrowserShown())
    {
        // Read back from the widget, as the user may have dragged the border since. The minimum of
        // 250 is applied last and wins over the 32 pixels of the map view.
        right_W = right->w();
        if (right_W > W - 32) right_W = W - 32;
        if (right_W < 250) right_W = 250;
        left->resize(X, Y, W - right_W, H);
        right->resize(X + W - right_W, Y, right_W, H);
    }
    else
        left->resize(X, Y, W, H);
}

bool UI_Tile::ParseUser(const char **tokens, int count)
{
    if (count < 2 || strcmp(tokens[0], "br_width") != 0) return false;
    int width = atoi(tokens[1]);
    if (!BrowserShown())
    {
        right_W = width;
        return true;
    }
    // Hiding first matters: HideBrowser overwrites right_W with the current width, so the new one
    // is stored after it, and ShowBrowser then limits it to the tile. With the browser hidden the
    // width is stored as read and limited at the next show.
    HideBrowser();
    right_W = width;
    ShowBrowser();
    return true;
}

void UI_Tile::WriteUser(FILE *f)
{
    fprintf(f, "br_width %d\n", BrowserShown() ? right->w() : right_W);
}
