// The 2D map canvas: the widget, the coordinate rules and queries, the frame, and its map layers
// (background, filled sectors, grid, bounds, things, snap cross, linedefs, vertices, object numbers).
// Lines are sent to OpenGL in one open batch wherever the layer allows, so that a frame of a large map
// costs little more than the vertices it sends.
#include "view/ui_canvas.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/m_select.h"
#include "edit/e_actions.h"
#include "edit/m_events.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "grid/r_grid.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstring>

// v (within the range of an int) rounded to the nearest integer, halves away from zero: the
// truncation of the non-negative value is its floor, without a call to the library's floor, which
// every screen point would pay
static inline int NearestInt(double v)
{
    return (v < 0) ? -(int)(-v + 0.5) : (int)(v + 0.5);
}

// ---- Coordinate rules ----------------------------------------------------------------------------

// A pixel distance from the middle of the canvas as an int. A point far beyond the map (a transform
// being dragged to a huge scale or skew) is held a billion pixels out, which keeps its side of the
// canvas, where a plain conversion would wrap round to the other side.
static int PixelOffset(double v)
{
    const double lim = 1e9;
    if (!(v >= -lim)) return (int)-lim; // also not a number
    if (v > lim) return (int)lim;
    return NearestInt(v);
}

int Canvas_MapToScreenX(double mx, int w)
{
    return w / 2 + PixelOffset((mx - grid.orig_x) * grid.Scale);
}
int Canvas_MapToScreenY(double my, int h)
{
    return h / 2 + PixelOffset((my - grid.orig_y) * grid.Scale);
}

void Canvas_PointerToMap(int px, int py, int w, int h, double *mx, double *my)
{
    *mx = grid.orig_x + (px - w / 2) / grid.Scale;
    *my = grid.orig_y + ((h - 1 - py) - h / 2) / grid.Scale;
    grid.SnapToPixel(mx, my);
}

int Canvas_BoxFit(int x1, int y1, int x2, int y2, int w, int h)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    int L = Canvas_MapToScreenX(x1, w), R = Canvas_MapToScreenX(x2, w);
    int B = Canvas_MapToScreenY(y1, h), T = Canvas_MapToScreenY(y2, h);
    if (L <= 7 || R > w - 8 || B <= 7 || T > h - 8) return 1;
    double bw = std::max(R - L, 4), bh = std::max(T - B, 4);
    double cw = std::max(w, 4), ch = std::max(h, 4);
    return (bw / cw < 0.25 && bh / ch < 0.25) ? -1 : 0;
}

void Canvas_DragOffset(double *dx, double *dy)
{
    Drag_CurrentOffset(dx, dy);
}

static GLubyte line_colour[3] = {255, 255, 255}; // the last colour set, which the next line takes
static int current_group = -1; // line_colour's index among the open line batch's colours, -1 not looked up

void Canvas_GLColor(uint32_t colour)
{
    uint32_t rgb = (colour & 0xFFFFFF00u) ? colour : Fl::get_color((Fl_Color)colour);
    line_colour[0] = (GLubyte)(rgb >> 24);
    line_colour[1] = (GLubyte)(rgb >> 16);
    line_colour[2] = (GLubyte)(rgb >> 8);
    current_group = -1;
    glColor3ubv(line_colour);
}

static inline uint32_t RGB(int r, int g, int b)
{
    return ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8);
}

// Colours of the map layers.
static const uint32_t COL_GREY = RGB(144, 144, 144);
static const uint32_t COL_DARK_GREY = RGB(80, 80, 80);
static const uint32_t COL_TEAL = RGB(0, 224, 224);
static const uint32_t COL_LIME = RGB(0, 255, 0);
static const uint32_t COL_AZURE = RGB(0, 128, 255);
static const uint32_t COL_PINK = RGB(255, 128, 255);
static const uint32_t COL_MINT = RGB(128, 255, 128);
static const uint32_t COL_ORANGE = RGB(255, 128, 0);

// ---- Line batching -------------------------------------------------------------------------------

// While a batch is open, lines are gathered and sent when it closes: a batch of a few runs of one
// colour each (the grid's layers, the things) run by run, and one whose colours change often (the
// linedefs) in one array per colour, each line at a depth of its own so that where lines of two
// colours share a pixel the later one still shows. The software renderer takes either far faster
// than a begin and end with a colour per vertex. Anything that is not a line closes the batch first.
static bool lines_open = false;
static std::vector<GLint> line_xy;         // x1, y1, x2, y2 of each line, in order
static std::vector<uint8_t> line_group;    // each line's colour, an index into line_colours
static std::vector<uint32_t> line_colours; // the batch's colours, packed RGB
static std::vector<GLfloat> line_xyz;      // the lines grouped by colour, with their depths
static std::vector<GLsizei> group_first, group_fill;

static void LinesBegin()
{
    lines_open = true;
}

void Canvas_EndLines();

static inline void LinesAdd(int x1, int y1, int x2, int y2)
{
    if (current_group < 0)
    {
        const uint32_t c =
            ((uint32_t)line_colour[0] << 16) | ((uint32_t)line_colour[1] << 8) | line_colour[2];
        auto it = std::find(line_colours.begin(), line_colours.end(), c);
        if (it == line_colours.end() && line_colours.size() == 255)
        {
            // the indices are full: what is gathered goes out first, which keeps the order
            Canvas_EndLines();
            lines_open = true;
            it = line_colours.end();
        }
        if (it == line_colours.end()) it = line_colours.insert(line_colours.end(), c);
        current_group = (int)(it - line_colours.begin());
    }
    line_xy.insert(line_xy.end(), {x1, y1, x2, y2});
    line_group.push_back((uint8_t)current_group);
}

void Canvas_EndLines()
{
    if (!lines_open) return;
    lines_open = false;
    const size_t n = line_group.size();
    if (n > 0)
    {
        // runs of lines of one colour: a few (the grid's layers) are drawn one after another
        size_t runs = 1;
        for (size_t i = 1; i < n && runs <= 256; i++)
            runs += (line_group[i] != line_group[i - 1]);
        GLint depth_bits = 0;
        if (runs > 256) glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (runs <= 256)
        {
            glVertexPointer(2, GL_INT, 0, line_xy.data());
            for (size_t i = 0, j; i < n; i = j)
            {
                for (j = i + 1; j < n && line_group[j] == line_group[i]; j++)
                {
                }
                const uint32_t c = line_colours[line_group[i]];
                glColor3ub((GLubyte)(c >> 16), (GLubyte)(c >> 8), (GLubyte)c);
                glDrawArrays(GL_LINES, (GLsizei)(2 * i), (GLsizei)(2 * (j - i)));
            }
        }
        else if (depth_bits >= 24 && n < (1u << 20))
        {
            const size_t k = line_colours.size();
            group_first.assign(k, 0);
            for (uint8_t g : line_group)
                group_first[g]++;
            GLsizei sum = 0;
            for (GLsizei &f : group_first)
            {
                GLsizei count = f;
                f = sum;
                sum += count;
            }
            group_fill = group_first;
            line_xyz.resize(6 * n);
            for (size_t i = 0; i < n; i++)
            {
                // a later line lies nearer; the depth test keeps the nearest
                const GLfloat z = -1.0f + 2.0f * (GLfloat)(i + 1) / (GLfloat)(n + 1);
                GLfloat *o = &line_xyz[6 * (size_t)group_fill[line_group[i]]++];
                const GLint *v = &line_xy[4 * i];
                o[0] = (GLfloat)v[0];
                o[1] = (GLfloat)v[1];
                o[2] = z;
                o[3] = (GLfloat)v[2];
                o[4] = (GLfloat)v[3];
                o[5] = z;
            }
            glClearDepth(1.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LESS);
            glVertexPointer(3, GL_FLOAT, 0, line_xyz.data());
            for (size_t g = 0; g < k; g++)
            {
                const uint32_t c = line_colours[g];
                glColor3ub((GLubyte)(c >> 16), (GLubyte)(c >> 8), (GLubyte)c);
                const GLsizei count = group_fill[g] - group_first[g];
                glDrawArrays(GL_LINES, 2 * group_first[g], 2 * count);
            }
            glDisable(GL_DEPTH_TEST);
        }
        else
        {
            // no depth buffer to keep the order: the lines in order, each with its colour
            static std::vector<GLubyte> rgb;
            rgb.resize(6 * n);
            for (size_t i = 0; i < n; i++)
            {
                const uint32_t c = line_colours[line_group[i]];
                for (int e = 0; e < 2; e++)
                {
                    rgb[6 * i + 3 * e] = (GLubyte)(c >> 16);
                    rgb[6 * i + 3 * e + 1] = (GLubyte)(c >> 8);
                    rgb[6 * i + 3 * e + 2] = (GLubyte)c;
                }
            }
            glEnableClientState(GL_COLOR_ARRAY);
            glVertexPointer(2, GL_INT, 0, line_xy.data());
            glColorPointer(3, GL_UNSIGNED_BYTE, 0, rgb.data());
            glDrawArrays(GL_LINES, 0, (GLsizei)(2 * n));
            glDisableClientState(GL_COLOR_ARRAY);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    line_xy.clear();
    line_group.clear();
    line_colours.clear();
    current_group = -1;
    // the lines' colours leave another current colour; what follows expects the last one set
    glColor3ubv(line_colour);
}

// ---- The widget ----------------------------------------------------------------------------------

UI_Canvas *main_canvas = nullptr;

UI_Canvas::UI_Canvas(int X, int Y, int W, int H) : Fl_Gl_Window(X, Y, W, H), seen_sectors(64)
{
    last_highlight = obj_ref_c(0, -1, 0);
    if (!main_canvas) main_canvas = this;
}

UI_Canvas::~UI_Canvas()
{
    if (main_canvas == this) main_canvas = nullptr;
}

int UI_Canvas::handle(int event)
{
    if (EV_HandleEvent(event)) return 1;
    // the window must still be mapped and unmapped with its parent
    if (event == FL_SHOW || event == FL_HIDE) return Fl_Gl_Window::handle(event);
    return 0;
}

void UI_Canvas::resize(int X, int Y, int W, int H)
{
    Fl_Gl_Window::resize(X, Y, W, H);
}

void UI_Canvas::DropGLContext()
{
    // the toolkit deletes a context it owns when it is replaced, and keeps owning the next one it
    // makes; replacing with "not owned" would leak every context made after it
    if (context())
    {
        // the toolkit's contexts share their textures: deleting the context alone would keep them
        make_current();
        W_DropGLTextures(true);
        context(nullptr, true);
    }
    invalidate();
    redraw();
}

void UI_Canvas::UpdatePointerMapPos(bool)
{
    if (edit.render3d) return;
    int px = Fl::event_x_root() - x_root();
    int py = Fl::event_y_root() - y_root();
    Canvas_PointerToMap(px, py, w(), h(), &edit.map_x, &edit.map_y);
    edit.map_z = -1;
}

void UI_Canvas::RefreshSnapCross()
{
    if (!grid.snap || !grid_snap_indicator) return;
    double x = grid.SnapXIfOn(edit.map_x);
    double y = grid.SnapYIfOn(edit.map_y);
    if (x != snap_x || y != snap_y)
    {
        snap_x = x;
        snap_y = y;
        redraw();
    }
}

void UI_Canvas::RedrawIfHighlightChanged()
{
    bool changed = false;
    if (edit.highlight != last_highlight)
    {
        last_highlight = edit.highlight;
        changed = true;
    }
    int s = edit.split_line.num < 0 ? -1 : edit.split_line.num;
    if (s != last_split_line || edit.split_x != last_split_x || edit.split_y != last_split_y)
    {
        last_split_line = s;
        last_split_x = edit.split_x;
        last_split_y = edit.split_y;
        changed = true;
    }
    if (changed) redraw();
}

bool UI_Canvas::SelectionBoxRect(double *x1, double *y1, double *x2, double *y2) const
{
    *x1 = std::min(edit.selbox_x1, edit.selbox_x2);
    *x2 = std::max(edit.selbox_x1, edit.selbox_x2);
    *y1 = std::min(edit.selbox_y1, edit.selbox_y2);
    *y2 = std::max(edit.selbox_y1, edit.selbox_y2);
    return (SX(*x2) - SX(*x1) > 4) || (SY(*y2) - SY(*y1) > 4);
}

void UI_Canvas::CurrentDragOffset(double *dx, double *dy) const
{
    Canvas_DragOffset(dx, dy);
}

int UI_Canvas::BoxNeedsRefit(int x1, int y1, int x2, int y2) const
{
    return Canvas_BoxFit(x1, y1, x2, y2, w(), h());
}

// ---- The frame -----------------------------------------------------------------------------------

void UI_Canvas::draw()
{
    // only a new context has lost the pictures' textures; a resize keeps them (forgetting them then
    // would leave them in the context, uploaded again beside the old ones)
    if (!context_valid()) W_DropGLTextures();

    if (edit.render3d)
    {
        View3D_RenderFrame(0, 0, w(), h());
        return;
    }

    int W = w(), H = h();
    map_lx = floor(grid.orig_x - (W / 2) / grid.Scale);
    map_ly = floor(grid.orig_y - (H / 2) / grid.Scale);
    map_hx = ceil(grid.orig_x + (W - W / 2) / grid.Scale);
    map_hy = ceil(grid.orig_y + (H - H / 2) / grid.Scale);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, W, H);
    glOrtho(0, W, 0, H, -1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    Canvas_GLColor(FL_WHITE);
    glLineWidth(1);

    digit_h = (grid.Scale >= 0.9) ? 19 : 14;

    if (edit.show_object_numbers && edit.mode == OBJ_SECTORS) seen_sectors.clear_all();

    DrawEverything();
    Canvas_EndLines();
    DrawOverlays();
    Canvas_EndLines();
}

bool UI_Canvas::PointVisible(double x, double y, double margin) const
{
    return x >= map_lx - margin && x <= map_hx + margin && y >= map_ly - margin && y <= map_hy + margin;
}

bool UI_Canvas::LineVisible(double x1, double y1, double x2, double y2) const
{
    return std::max(x1, x2) >= map_lx && std::min(x1, x2) <= map_hx && std::max(y1, y2) >= map_ly &&
           std::min(y1, y2) <= map_hy;
}

void UI_Canvas::FillWhole(uint32_t colour)
{
    Canvas_EndLines();
    Canvas_GLColor(colour);
    glRecti(0, 0, w(), h());
}

void UI_Canvas::DrawEverything()
{
    // the black background: a clear is the same fill, done far faster than a rectangle
    Canvas_EndLines();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    int mode = edit.sector_render_mode;
    if (mode > 0 && mode <= 6 && !edit.error_mode && NumSectors > 0) DrawSectors();

    if (grid.shown)
    {
        if (grid_style != 0)
            DrawGrid_Dotty();
        else
            DrawGrid_Normal();
    }

    if (opt_debug) DrawMapBounds();

    DrawCamera();

    if (edit.mode != OBJ_THINGS) DrawThings();

    if (grid.snap && grid_snap_indicator) DrawSnapPoint();

    DrawLinedefs();

    if (edit.mode == OBJ_VERTICES) DrawVertices();

    if (edit.mode == OBJ_THINGS)
    {
        if (edit.thing_render_mode > 0)
        {
            DrawThings();
            DrawThingSprites();
        }
        else
        {
            if (!edit.error_mode) DrawThingBodies();
            DrawThings();
        }
    }
}

// The 3D camera: a violet arrow along its heading with two cross bars, 40 * sqrt(scale) pixels on
// each side of it.
void UI_Canvas::DrawCamera()
{
    double x, y;
    float deg;
    View3D_GetCamera(&x, &y, &deg);
    float cx = (float)x, cy = (float)y;
    float s = (float)(40.0 / sqrt(grid.Scale));
    float a = deg * (float)M_PI / 180.0f;
    float dx = s * cosf(a), dy = s * sinf(a);
    float tx = cx + dx, ty = cy + dy;

    Canvas_EndLines();
    Canvas_GLColor(0xFFC0FF00);
    glLineWidth(1);
    DrawMapLine(cx - dx, cy - dy, tx, ty);
    DrawMapLine(tx, ty, tx - 0.6f * dx + 0.4f * dy, ty - 0.6f * dy - 0.4f * dx);
    DrawMapLine(tx, ty, tx - 0.6f * dx - 0.4f * dy, ty - 0.6f * dy + 0.4f * dx);
    DrawMapLine(cx - 0.4f * dy, cy + 0.4f * dx, cx + 0.4f * dy, cy - 0.4f * dx);
    float bx = cx - 0.2f * dx, by = cy - 0.2f * dy;
    DrawMapLine(bx - 0.4f * dy, by + 0.4f * dx, bx + 0.4f * dy, by - 0.4f * dx);
}

// ---- Grid ----------------------------------------------------------------------------------------

// Lines at every multiple of `spacing` across the visible rectangle, on integer counters so that no
// value of the view can make the loop run away; skip(v) leaves a line out.
template <typename SKIP>
static void GridLines(UI_Canvas *cv, double spacing, double lo, double hi, double from, double to,
                      bool vertical, SKIP skip, void (UI_Canvas::*line)(double, double, double, double))
{
    if (!(spacing >= 1) || !std::isfinite(lo) || !std::isfinite(hi)) return;
    long long first = (long long)floor(lo / spacing);
    long long last = (long long)floor(hi / spacing);
    if (last - first > 100000) // a grid this dense is filled instead; never reached through the rules
        return;
    for (long long i = first; i <= last; i++)
    {
        double v = (double)i * spacing;
        if (skip(i, v)) continue;
        if (vertical)
            (cv->*line)(v, from, v, to);
        else
            (cv->*line)(from, v, to, v);
    }
}

void UI_Canvas::DrawGrid_Normal()
{
    const double S = grid.Scale;
    const int st = grid.step;
    if (st < 1) return;

    auto axes = [&]()
    {
        Canvas_GLColor(normal_axis_col);
        LinesBegin();
        DrawMapLine(0, map_ly, 0, map_hy);
        DrawMapLine(map_lx, 0, map_hx, 0);
    };

    if ((float)(st * S) < 1.6f)
    {
        FillWhole(PAL_DimColor(PAL_DimColor(normal_main_col)));
        axes();
        return;
    }

    // the 64-unit block layer
    uint32_t flat = (st >= 64) ? normal_flat_col : normal_main_col;
    if ((float)(64 * S) < 2.2f) flat = PAL_DimColor(flat);
    if ((float)(64 * S) < 1.6f)
        FillWhole(flat);
    else
    {
        Canvas_GLColor(flat);
        LinesBegin();
        // a block line that the step layer or an axis draws again over the same pixels is left out
        auto covered = [st](long long i, double)
        {
            long long v = i * 64;
            return v == 0 || (st >= 64 && v % st == 0);
        };
        GridLines(this, 64, map_lx, map_hx, map_ly, map_hy, true, covered, &UI_Canvas::DrawMapLine);
        GridLines(this, 64, map_ly, map_hy, map_lx, map_hx, false, covered, &UI_Canvas::DrawMapLine);
    }

    // the step layer
    uint32_t col = (st >= 64) ? normal_main_col : normal_small_col;
    if ((float)(st * S) < 4.2f) col = PAL_DimColor(col);
    Canvas_GLColor(col);
    LinesBegin();
    auto skip = [st](long long i, double)
    {
        long long v = i * st;
        return (st < 64) ? (v % 64 == 0) : (v == 0);
    };
    GridLines(this, st, map_lx, map_hx, map_ly, map_hy, true, skip, &UI_Canvas::DrawMapLine);
    GridLines(this, st, map_ly, map_hy, map_lx, map_hx, false, skip, &UI_Canvas::DrawMapLine);

    axes();
}

void UI_Canvas::DrawGrid_Dotty()
{
    const double S = grid.Scale;
    const int st = grid.step;
    if (st < 1) return;
    const float f = (float)(st * S);

    auto axes = [&]()
    {
        Canvas_GLColor(dotty_axis_col);
        LinesBegin();
        DrawMapLine(0, map_ly, 0, map_hy);
        DrawMapLine(map_lx, 0, map_hx, 0);
    };

    if (f < 1.6f)
    {
        FillWhole(PAL_DimColor(PAL_DimColor(dotty_point_col)));
        axes();
        return;
    }

    const double big = 64.0 * st;
    auto none = [](long long, double) { return false; };
    Canvas_GLColor(dotty_major_col);
    LinesBegin();
    GridLines(this, big, map_lx, map_hx, map_ly - 2, map_hy + 2, true, none, &UI_Canvas::DrawMapLine);
    GridLines(this, big, map_ly, map_hy, map_lx, map_hx, false, none, &UI_Canvas::DrawMapLine);

    axes();

    Canvas_GLColor(dotty_minor_col);
    LinesBegin();
    auto skip_big = [](long long i, double) { return i % 8 == 0; };
    GridLines(this, 8.0 * st, map_lx, map_hx, map_ly - 2, map_hy + 2, true, skip_big,
              &UI_Canvas::DrawMapLine);
    GridLines(this, 8.0 * st, map_ly, map_hy, map_lx, map_hx, false, skip_big, &UI_Canvas::DrawMapLine);

    // the points: every one lies on one of the same columns and rows, so the whole set is one
    // bitmap of the canvas, each row of points a copy of one row of bits, drawn in one call; a point
    // lights the pixels from (sx, sy) to (sx + size - 1, sy + size - 1)
    Canvas_EndLines();
    Canvas_GLColor(f < 4.02f ? PAL_DimColor(dotty_point_col) : dotty_point_col);
    const int size = (f >= 24.1f) ? 2 : 1;
    long long x0 = (long long)ceil(map_lx / st), x1 = (long long)floor(map_hx / st);
    long long y0 = (long long)ceil(map_ly / st), y1 = (long long)floor(map_hy / st);
    if ((x1 - x0) > 100000 || (y1 - y0) > 100000 || x1 < x0 || y1 < y0) return;
    const int W = w(), H = h(), stride = (W + 7) / 8;
    static std::vector<GLubyte> bits, row;
    row.assign(stride, 0);
    bool any = false;
    for (long long gx = x0; gx <= x1; gx++)
        for (int k = 0, sx = SX((double)gx * st); k < size; k++)
            if (sx + k >= 0 && sx + k < W)
            {
                row[(sx + k) >> 3] |= (GLubyte)(0x80 >> ((sx + k) & 7));
                any = true;
            }
    if (!any) return;
    bits.assign((size_t)stride * H, 0);
    for (long long gy = y0; gy <= y1; gy++)
        for (int k = 0, sy = SY((double)gy * st); k < size; k++)
            if (sy + k >= 0 && sy + k < H) memcpy(&bits[(size_t)(sy + k) * stride], row.data(), stride);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2i(0, 0);
    glBitmap(W, H, 0, 0, 0, 0, bits.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void UI_Canvas::DrawMapBounds()
{
    Canvas_GLColor(FL_RED);
    LinesBegin();
    DrawMapLine(bounds_min_x, bounds_min_y, bounds_max_x, bounds_min_y);
    DrawMapLine(bounds_max_x, bounds_min_y, bounds_max_x, bounds_max_y);
    DrawMapLine(bounds_max_x, bounds_max_y, bounds_min_x, bounds_max_y);
    DrawMapLine(bounds_min_x, bounds_max_y, bounds_min_x, bounds_min_y);
}

// ---- Things --------------------------------------------------------------------------------------

void UI_Canvas::DrawThings()
{
    if (edit.mode != OBJ_THINGS)
        Canvas_GLColor(COL_DARK_GREY);
    else if (edit.error_mode)
        Canvas_GLColor(COL_GREY);

    LinesBegin();
    for (int n = 0; n < NumThings; n++)
    {
        const Thing *T = Things[n];
        double x = T->x / 4096.0, y = T->y / 4096.0;
        if (!PointVisible(x, y, 128)) continue;
        const thing_type_c *info = M_ThingTypeInfo(T->type);
        if (edit.mode == OBJ_THINGS && !edit.error_mode) Canvas_GLColor(info->color);
        DrawThing(x, y, info->radius, T->angle, false);
    }

    if (edit.mode == OBJ_THINGS && edit.show_object_numbers)
    {
        for (int n = 0; n < NumThings; n++)
        {
            const Thing *T = Things[n];
            double x = T->x / 4096.0, y = T->y / 4096.0;
            if (!PointVisible(x, y, 128)) continue;
            int r = M_ThingTypeInfo(T->type)->radius;
            DrawNumber(SX(x + r + 8), SY(y + r + 8), n);
        }
    }
}

void UI_Canvas::DrawThingBodies()
{
    Canvas_EndLines();
    for (int n = 0; n < NumThings; n++)
    {
        const Thing *T = Things[n];
        double x = T->x / 4096.0, y = T->y / 4096.0;
        if (!PointVisible(x, y, 128)) continue;
        const thing_type_c *info = M_ThingTypeInfo(T->type);
        int r = info->radius;
        Canvas_GLColor(PAL_DimColor(PAL_DimColor(info->color)));
        glRecti(SX(x - r), SY(y + r), SX(x + r) + 1, SY(y - r) + 1);
    }
}

void UI_Canvas::DrawThingSprites()
{
    Canvas_EndLines();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    Canvas_GLColor(0xFFFFFF00u);

    for (int n = 0; n < NumThings; n++)
    {
        const Thing *T = Things[n];
        double x = T->x / 4096.0, y = T->y / 4096.0;
        if (!PointVisible(x, y, 128)) continue;
        const thing_type_c *info = M_ThingTypeInfo(T->type);
        Image16_c *img = W_GetSprite(T->type);
        double scale = info->scale;
        if (!img)
        {
            img = IM_BuiltinUnknownSprite();
            scale = 0.66;
        }
        if (!img || img->width <= 0 || img->height <= 0) continue;
        double p = scale * grid.Scale;
        int sx = SX(x), sy = SY(y);
        int x1 = sx + (int)floor(-img->width * p / 2), x2 = sx + (int)ceil(img->width * p / 2);
        int y1 = sy + (int)floor(-img->height * p / 2), y2 = sy + (int)ceil(img->height * p / 2);
        if (x2 <= x1) x2 = x1 + 1;
        if (y2 <= y1) y2 = y1 + 1;
        float tu = (float)img->width / RoundUpPow2(img->width);
        float tv = (float)img->height / RoundUpPow2(img->height);

        img->bind_gl();
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2i(x1, y1);
        glTexCoord2f(0, tv);
        glVertex2i(x1, y2);
        glTexCoord2f(tu, tv);
        glVertex2i(x2, y2);
        glTexCoord2f(tu, 0);
        glVertex2i(x2, y1);
        glEnd();
    }

    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
}

void UI_Canvas::DrawSnapPoint()
{
    if (edit.action != ACTION_NOTHING || last_split_line >= 0) return;
    if (!PointVisible(snap_x, snap_y, 10)) return;
    Canvas_EndLines();
    int sx = SX(snap_x), sy = SY(snap_y);
    Canvas_GLColor(FL_CYAN);
    glRecti(sx, sy - 2, sx + 2, sy + 4);
    glRecti(sx - 2, sy, sx + 4, sy + 2);
}

// ---- Linedefs and vertices -----------------------------------------------------------------------

void UI_Canvas::DrawLinedefs()
{
    const int mode = edit.mode;
    uint32_t cur = 0xFFFFFFFFu;
    auto colour = [&cur](uint32_t c)
    {
        if (c != cur)
        {
            Canvas_GLColor(c);
            cur = c;
        }
    };

    LinesBegin();
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!is_vertex(L->start) || !is_vertex(L->end)) continue;
        const Vertex *V1 = Vertices[L->start], *V2 = Vertices[L->end];
        double x1 = V1->x / 4096.0, y1 = V1->y / 4096.0;
        double x2 = V2->x / 4096.0, y2 = V2->y / 4096.0;
        if (!LineVisible(x1, y1, x2, y2)) continue;

        const bool one_sided = L->left < 0;
        switch (mode)
        {
        case OBJ_VERTICES:
            if (n >= NumLineDefs - 4 && !edit.show_object_numbers)
            {
                DrawLineInfo(x1, y1, x2, y2);
                cur = 0xFFFFFFFFu;
            }
            if (n == last_split_line)
            {
                Canvas_GLColor(COL_ORANGE);
                DrawSplitLine(x1, y1, x2, y2);
                cur = 0xFFFFFFFFu;
                LinesBegin();
                continue;
            }
            if (edit.error_mode)
                colour(COL_GREY);
            else if (L->right < 0)
                colour(FL_RED);
            else
                colour(one_sided ? (uint32_t)FL_WHITE : COL_GREY);
            DrawTickedLine(x1, y1, x2, y2, false);
            break;

        case OBJ_LINEDEFS:
            if (edit.error_mode)
                colour(COL_GREY);
            else if (L->right < 0)
                colour(FL_RED);
            else if (L->type != 0)
                colour(L->tag != 0 ? COL_PINK : COL_MINT);
            else if (one_sided)
                colour(FL_WHITE);
            else
                colour((L->flags & 0x0001) ? (uint32_t)FL_CYAN : COL_GREY);
            DrawTickedLine(x1, y1, x2, y2, false);
            break;

        case OBJ_SECTORS:
        {
            int rs = L->SectorOfSide(+1), ls = L->SectorOfSide(-1);
            // the numbers first: the line goes over them in its own colour, which their text does
            // not take over
            if (edit.show_object_numbers)
            {
                int ix1 = L->Start()->x / 4096, iy1 = L->Start()->y / 4096;
                int ix2 = L->End()->x / 4096, iy2 = L->End()->y / 4096;
                if (rs >= 0) DrawSectorNumber(ix1, iy1, ix2, iy2, +1, rs);
                if (ls >= 0) DrawSectorNumber(ix1, iy1, ix2, iy2, -1, ls);
                cur = 0xFFFFFFFFu;
                LinesBegin();
            }
            if (edit.error_mode)
                colour(COL_GREY);
            else if (L->right < 0)
                colour(FL_RED);
            else if (edit.sector_render_mode == 6)
            {
                if (L->flags & 0x0040)
                    colour(FL_MAGENTA);
                else
                    colour(one_sided ? (uint32_t)FL_WHITE : COL_GREY);
            }
            else
            {
                bool T = false, Y = false;
                for (int s : {rs, ls})
                    if (is_sector(s))
                    {
                        T = T || Sectors[s]->tag != 0;
                        Y = Y || Sectors[s]->type != 0;
                    }
                if (T && Y)
                    colour(COL_TEAL);
                else if (T)
                    colour(COL_LIME);
                else if (Y)
                    colour(COL_AZURE);
                else
                    colour(one_sided ? (uint32_t)FL_WHITE : COL_GREY);
            }
            DrawMapLine(x1, y1, x2, y2);
            break;
        }

        default: // things
            colour((edit.error_mode || !one_sided) ? COL_GREY : (uint32_t)FL_WHITE);
            DrawMapLine(x1, y1, x2, y2);
            break;
        }
        if (!lines_open)
        {
            cur = 0xFFFFFFFFu;
            LinesBegin();
        }
    }

    if (mode == OBJ_LINEDEFS && edit.show_object_numbers)
    {
        for (int n = 0; n < NumLineDefs; n++)
        {
            const LineDef *L = LineDefs[n];
            double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
            double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
            if (!LineVisible(x1, y1, x2, y2)) continue;
            DrawLineNumber((int)x1, (int)y1, (int)x2, (int)y2, 0, n);
        }
    }
}

void UI_Canvas::DrawVertices()
{
    const int s = Canvas_VertexPixelSize(grid.Scale);
    Canvas_GLColor(FL_GREEN);
    LinesBegin();
    for (int n = 0; n < NumVertices; n++)
    {
        double x = Vertices[n]->x / 4096.0, y = Vertices[n]->y / 4096.0;
        if (!PointVisible(x, y, s)) continue;
        DrawVertexCross(x, y, s);
    }
    if (edit.show_object_numbers)
    {
        for (int n = 0; n < NumVertices; n++)
        {
            double x = Vertices[n]->x / 4096.0, y = Vertices[n]->y / 4096.0;
            if (!PointVisible(x, y, s)) continue;
            DrawNumber(SX(x) + 3 * s, SY(y) + 3 * s, n);
        }
    }
}

// ---- Primitives ----------------------------------------------------------------------------------

void UI_Canvas::DrawScreenLine(int x1, int y1, int x2, int y2)
{
    bool was_open = lines_open;
    LinesBegin();
    LinesAdd(x1, y1, x2, y2);
    if (!was_open) Canvas_EndLines();
}

void UI_Canvas::DrawMapLine(double x1, double y1, double x2, double y2)
{
    DrawScreenLine(SX(x1), SY(y1), SX(x2), SY(y2));
}

// The offset of length n at right angles to the screen direction (dx, dy), on its right side.
static void Perp(int n, int dx, int dy, int *px, int *py)
{
    float len = sqrtf((float)dx * dx + (float)dy * dy);
    if (len < 0.01f)
    {
        *px = *py = 0;
        return;
    }
    // a product of far-off ends may not fit an int; the quotient is within n
    *px = NearestInt((float)((double)n * dy) / len);
    *py = NearestInt((float)(-(double)n * dx) / len);
}

void UI_Canvas::DrawTickedLine(double x1, double y1, double x2, double y2, bool reverse)
{
    if (reverse)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int sx1 = SX(x1), sy1 = SY(y1), sx2 = SX(x2), sy2 = SY(y2);
    DrawScreenLine(sx1, sy1, sx2, sy2);

    int dx = sx2 - sx1, dy = sy2 - sy1;
    int n = std::max(abs(dx), abs(dy));
    int tick = (n > 64) ? 12 : n / 5;
    int px, py;
    Perp(tick, dx, dy, &px, &py);
    if (px == 0 && py == 0) return;
    int mx = (sx1 + sx2) / 2, my = (sy1 + sy2) / 2;
    DrawScreenLine(mx, my, mx + px, my + py);
}

void UI_Canvas::DrawThing(double x, double y, int r, int angle, bool big_arrow)
{
    // the square's four sides from its corners, each corner converted once
    int lx = SX(x - r), hx = SX(x + r), ly = SY(y - r), hy = SY(y + r);
    DrawScreenLine(lx, ly, lx, hy);
    DrawScreenLine(lx, hy, hx, hy);
    DrawScreenLine(hx, hy, hx, ly);
    DrawScreenLine(hx, ly, lx, ly);

    if (big_arrow)
    {
        DrawArrow(x, y, 2 * r, angle);
        return;
    }
    static const int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // a negative angle takes the direction of the same angle turned into 0..359
    int a = (angle >= 0) ? angle : ((angle % 360) + 360) % 360;
    int k = (a / 45) % 8;
    DrawMapLine(x, y, x + r * DX[k], y + r * DY[k]);
}

void UI_Canvas::DrawArrow(double x, double y, int len, int angle)
{
    float rad = (float)(angle * M_PI / 180.0);
    float dx = len * cosf(rad), dy = len * sinf(rad);
    float ex = (float)x + dx, ey = (float)y + dy;
    DrawMapLine(x, y, ex, ey);
    DrawMapLine(ex, ey, ex - 0.3f * dx + 0.3f * dy, ey - 0.3f * dy - 0.3f * dx);
    DrawMapLine(ex, ey, ex - 0.3f * dx - 0.3f * dy, ey - 0.3f * dy + 0.3f * dx);
}

void UI_Canvas::DrawVertexCross(double x, double y, int s)
{
    int sx = SX(x), sy = SY(y);
    DrawScreenLine(sx - s, sy - s, sx + s, sy + s);
    DrawScreenLine(sx + s, sy - s, sx - s, sy + s);
    DrawScreenLine(sx - 1, sy, sx + 1, sy);
    DrawScreenLine(sx, sy - 1, sx, sy + 1);
}

void UI_Canvas::DrawNumber(int x, int y, int value)
{
    char buf[64];
    snprintf(buf, sizeof(buf), "%d", value);
    DrawDigitText(x, y, buf);
}

void UI_Canvas::DrawDigitText(int x, int y, const char *text)
{
    const bool large = digit_h > 16;
    Image16_c *font = large ? IM_DigitFontLarge() : IM_DigitFontSmall();
    if (!font) return;
    const int gw = large ? 14 : 11, gh = large ? 19 : 14, advance = large ? 12 : 9, offset = large ? -9 : -7;
    const float TW = (float)RoundUpPow2(font->width), TH = (float)RoundUpPow2(font->height);

    Canvas_EndLines();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    Canvas_GLColor(0xFFFFFF00u);
    font->bind_gl();

    int len = (int)strlen(text);
    int cx = x - (advance * len + 2) / 2;
    glBegin(GL_QUADS);
    for (int i = 0; i < len; i++, cx += advance)
    {
        int ch = text[i] & 0x7f;
        if (ch == ' ') continue;
        int g = (ch >= '0' && ch <= '9') ? ch - '0'
                : (ch == ':')            ? 10
                : (ch == '.')            ? 11
                : (ch == '^')            ? 13
                                         : 12;
        float u1 = g * gw / TW, u2 = (g + 1) * gw / TW, v2 = gh / TH;
        int y1 = y + offset;
        glTexCoord2f(u1, 0);
        glVertex2i(cx, y1);
        glTexCoord2f(u1, v2);
        glVertex2i(cx, y1 + gh);
        glTexCoord2f(u2, v2);
        glVertex2i(cx + gw, y1 + gh);
        glTexCoord2f(u2, 0);
        glVertex2i(cx + gw, y1);
    }
    glEnd();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
}

void UI_Canvas::DrawLineNumber(int x1, int y1, int x2, int y2, int side, int value)
{
    int sx1 = SX(x1), sy1 = SY(y1), sx2 = SX(x2), sy2 = SY(y2);
    int k;
    if (grid.Scale < 0.25)
        k = (side == 0) ? -4 : (side > 0 ? 5 : -5);
    else if (grid.Scale > 1)
        k = (side == 0) ? -16 : (side > 0 ? 14 : -14);
    else
        k = (side == 0) ? (int)(grid.Scale * -16) : (side > 0 ? 1 : -1) * (int)(grid.Scale * 12 + 2);
    int px2, py2, px, py;
    Perp(2 * k, sx2 - sx1, sy2 - sy1, &px2, &py2);
    Perp(k, sx2 - sx1, sy2 - sy1, &px, &py);
    DrawNumber((sx1 + sx2) / 2 + px2, (sy1 + sy2) / 2 + py, value);
}

void UI_Canvas::DrawSectorNumber(int x1, int y1, int x2, int y2, int side, int sector)
{
    if (seen_sectors.get(sector)) return;
    seen_sectors.set(sector);
    DrawLineNumber(x1, y1, x2, y2, side, sector);
}
