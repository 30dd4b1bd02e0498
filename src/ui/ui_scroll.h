// Scrolling widgets: a vertically scrolled group of children (browser lists, map buttons), the map
// view's area with its two scroll bars tied to the grid's origin and zoom, and the divided tile that
// holds the map view beside the resource browser.
#ifndef VARNEL_UI_SCROLL_H
#define VARNEL_UI_SCROLL_H

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Tile.H>

#include <cstdio>

class UI_Canvas;
class UI_StatusBar;

class UI_Scroll : public Fl_Group
{
  public:
    Fl_Scrollbar *scrollbar;
    int bar_side;              // negative: the bar at the left edge
    bool resize_horiz = false; // a width change also resizes every child
    int top = 0, bottom = 0;   // extent of the visible scrolled children

    UI_Scroll(int X, int Y, int W, int H, int bar_side);

    int handle(int event) override;
    void resize(int X, int Y, int W, int H) override;

    // Adds a scrolled child after the others (the caller places it).
    void Add(Fl_Widget *w);
    // Takes the first scrolled child out without deleting it.
    void RemoveFirst();
    // Deletes every scrolled child.
    void RemoveAll();
    int Children() const;
    Fl_Widget *Child(int i) const;
    // After the children were laid out from the top edge: extents and bar from position 0.
    void Init();
    void LineSize(int n);
    // Scrolls by a step code: +-1 a quarter line, +-2 a line, +-3 a page, more: to the end.
    void Scroll(int dir);
    void ScrollByDelta(int delta);
    // Brings child i to the top edge as far as the clamping allows.
    void JumpToChild(int i);

  private:
    void CalcExtents();
    void ShiftChildren(int new_top);
    void SetBar(int pos);
    static void bar_callback(Fl_Widget *w, void *data);
};

class UI_CanvasScroll : public Fl_Group
{
  public:
    UI_Canvas *canvas;
    UI_StatusBar *status;
    Fl_Scrollbar *horiz;
    Fl_Scrollbar *vert;
    bool enable_bars = true;
    int bound_x1 = 0, bound_x2 = 100, bound_y1 = 0, bound_y2 = 100;
    int last_bounds[4] = {12345678, 12345678, 12345678, 12345678};

    UI_CanvasScroll(int X, int Y, int W, int H);

    // Lays out bars, canvas and status bar for the 2D or 3D view.
    void UpdateRenderMode();
    // The scroll range follows the map bounds (recomputed only when they changed).
    void UpdateBounds();
    void UpdateBoundsX();
    void UpdateBoundsY();
    // The bars follow the grid's origin and zoom.
    void AdjustPos();
    void AdjustPosX();
    void AdjustPosY();
    // The view follows a moved bar.
    void ScrollX();
    void ScrollY();

  private:
    static void bar_callback(Fl_Widget *w, void *data);
};

class UI_Tile : public Fl_Tile
{
  public:
    Fl_Widget *left;
    Fl_Widget *right;
    Fl_Box *limiter;
    int right_W;

    UI_Tile(int X, int Y, int W, int H, const char *label, Fl_Widget *left, Fl_Widget *right);

    void resize(int X, int Y, int W, int H) override;

    bool BrowserShown() const;
    void ShowBrowser();
    void HideBrowser();
    void ResizeBoth();
    void ResetBrowserWidth();
    // The "br_width" line of the per-map view state.
    bool ParseUser(const char **tokens, int count);
    void WriteUser(FILE *f);
};

#endif
