// The 2D map canvas: an OpenGL window that draws the map on its grid from the grid state and the edit
// state, hands every event to the editing input handler, and answers the coordinate queries of the
// event handler and the commands. The coordinate rules are also free functions of a canvas size, so
// that they can be used (and checked) without a window.
#ifndef VARNEL_UI_CANVAS_H
#define VARNEL_UI_CANVAS_H

#include "document/m_bitvec.h"
#include "document/m_view_seam.h"
#include "edit/e_main.h"

#include <FL/Fl_Gl_Window.H>

class sel_set_c;

// ---- Coordinate rules for a canvas of w x h pixels (OpenGL window coordinates, y up) -------------

// Screen column and row of a map point.
int Canvas_MapToScreenX(double mx, int w);
int Canvas_MapToScreenY(double my, int h);
// Map point under the pointer at (px, py), top-down toolkit coordinates, snapped to the zoom's pixels.
void Canvas_PointerToMap(int px, int py, int w, int h, double *mx, double *my);
// 1 when the map box reaches within 8 pixels of an edge (or beyond), -1 when it is small, else 0.
int Canvas_BoxFit(int x1, int y1, int x2, int y2, int w, int h);
// The map offset of the running drag from the edit state (0, 0 below the drag threshold).
void Canvas_DragOffset(double *dx, double *dy);

class UI_Canvas : public Fl_Gl_Window
{
  public:
    UI_Canvas(int X, int Y, int W, int H);
    ~UI_Canvas() override;

    void draw() override;
    int handle(int event) override;
    void resize(int X, int Y, int W, int H) override;

    // Gives up the GL context (destroying it); the next frame makes a new one and uploads again.
    void DropGLContext();
    // The pointer's map position into the edit state (2D only).
    void UpdatePointerMapPos(bool flag = false);
    // Redraws when the snapped pointer moved (snapping and the indicator on).
    void RefreshSnapCross();
    // Takes over the highlight and split point to draw; redraws when they changed.
    void RedrawIfHighlightChanged();
    // The selection box ordered low to high; true when more than 4 pixels in either direction.
    bool SelectionBoxRect(double *x1, double *y1, double *x2, double *y2) const;
    void CurrentDragOffset(double *dx, double *dy) const;
    int BoxNeedsRefit(int x1, int y1, int x2, int y2) const;

    // Screen position of a map point on this canvas.
    int SX(double mx) const { return Canvas_MapToScreenX(mx, w()); }
    int SY(double my) const { return Canvas_MapToScreenY(my, h()); }

  private:
    obj_ref_c last_highlight;
    int last_split_line = -1;
    double last_split_x = 0, last_split_y = 0;
    double snap_x = -1.0, snap_y = -1.0;
    double map_lx = 0, map_ly = 0, map_hx = 0, map_hy = 0;
    bitvec_c seen_sectors;
    int digit_h = 14;

    // map layers
    void DrawEverything();
    void DrawGrid_Normal();
    void DrawGrid_Dotty();
    void DrawMapBounds();
    void DrawCamera();
    void DrawThings();
    void DrawThingBodies();
    void DrawThingSprites();
    void DrawSnapPoint();
    void DrawLinedefs();
    void DrawVertices();
    void DrawSectors();

    // primitives
    void DrawScreenLine(int x1, int y1, int x2, int y2);
    void DrawMapLine(double x1, double y1, double x2, double y2);
    void DrawTickedLine(double x1, double y1, double x2, double y2, bool reverse);
    void DrawThing(double x, double y, int r, int angle, bool big_arrow);
    void DrawArrow(double x, double y, int len, int angle);
    void DrawVertexCross(double x, double y, int s);
    void DrawVertexMarker(double x, double y, int s);
    void DrawNumber(int x, int y, int value);
    void DrawDigitText(int x, int y, const char *text);
    void DrawLineNumber(int x1, int y1, int x2, int y2, int side, int value);
    void DrawSectorNumber(int x1, int y1, int x2, int y2, int side, int sector);
    void FillWhole(uint32_t colour);

    // overlays
    void DrawOverlays();
    void DrawSelection(sel_set_c *sel);
    void DrawHighlight(int kind, int num, bool sel_style, double dx, double dy);
    void DrawTagged(int kind, int num);
    void DrawTransformed(int kind, int num);
    void DrawSectorsBulk(sel_set_c *sel, double dx, double dy);
    void DrawArrowLine(double x1, double y1, double x2, double y2);
    void DrawSplitPoint(double x, double y);
    void DrawSplitLine(double x1, double y1, double x2, double y2);
    void DrawLineInfo(double x1, double y1, double x2, double y2);
    void DrawSelectionBox();
    void DrawDrawLine();

    bool LineVisible(double x1, double y1, double x2, double y2) const;
    bool PointVisible(double x, double y, double margin) const;
};

// The map canvas of the main window, null while there is none.
extern UI_Canvas *main_canvas;

// Sets the OpenGL colour from a toolkit colour (an index, or 0xRRGGBB00).
void Canvas_GLColor(uint32_t colour);
// Closes the open batch of lines, before any drawing that is not a line.
void Canvas_EndLines();

#endif
