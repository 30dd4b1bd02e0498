// The 2D canvas's overlays and filled sectors: the selection with its tagged relatives, the highlight,
// drag previews, the selection box, the line being drawn, split points and the rulers of a line; and
// the sector fills of the render modes, painted from the sector render cache's polygons.
#include "view/ui_canvas.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_linedef.h"
#include "edit/e_path.h"
#include "edit/m_events.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "view/r_subdiv.h"
#include "grid/r_grid.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <unordered_map>
#include <vector>
#include <cmath>
#include <cstdio>

// Packs a colour as 0xRRGGBB00, the toolkit form that Canvas_GLColor takes; RGB(255, 128, 0) gives
// 0xFF800000. The parts are not masked, so they must lie in 0 to 255 or they spill into their
// neighbours. The low byte stays zero because a value with just that byte set is read as a colour
// index.
static inline uint32_t RGB(int r, int g, int b)
{
    return ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8);
}

// Selected objects are blue, their tagged relatives salmon and the highlight yellow. Orange stands
// for a highlighted object that is also selected, for a dragged vertex, and for points where a
// linedef would be split or crossed.
static const uint32_t COL_SEL_BLUE = RGB(128, 192, 255);
static const uint32_t COL_SALMON = RGB(255, 128, 128);
static const uint32_t COL_YELLOW = RGB(255, 255, 0);
static const uint32_t COL_ORANGE = RGB(255, 128, 0);

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3. A plain floor(v + 0.5) would
// give -2 for the latter, and offsets of mirrored lines would differ by a pixel.
static double Nearest(double v)
{
    return (v < 0) ? -floor(-v + 0.5) : floor(v + 0.5);
}

// Gives a vector of about n pixels at a right angle to (dx, dy), to the right of its direction for
// a positive n (y up) and to the left for a negative one. For n = 12 and (30, 40) the length is
// 50, so the result is (10, -7).
static void Perp(int n, int dx, int dy, int *px, int *py)
{
    // The squares are taken in float because those of far-off screen points may not fit an int.
    float len = sqrtf((float)dx * dx + (float)dy * dy);
    // With whole-number inputs this catches just the zero vector, which has no direction and would
    // divide by zero. The caller gets (0, 0).
    if (len < 0.01f)
    {
        *px = *py = 0;
        return;
    }
    *px = (int)Nearest((float)((double)n * dy) / len); // a product of far-off ends may not fit an int
    *py = (int)Nearest((float)(-(double)n * dx) / len);
}

static bool WideKind(int kind)
{
    return kind == OBJ_LINEDEFS || kind == OBJ_SECTORS;
}

static void Width(float w)
{
    // a width change cannot happen inside an open line batch
    Canvas_EndLines();
    glLineWidth(w);
}

// ---- Overlay order -------------------------------------------------------------------------------

void UI_Canvas::DrawOverlays()
{

    // The selection goes first, so that the highlight and the previews below are painted over it.
    DrawSelection(edit.Selected);

    // A dragged number of 0 or more means that a single object is being dragged and is drawn here
    // at its offset. When it is negative the whole selection moves, and DrawSelection applies the
    // offset instead.
    if (edit.action == ACTION_DRAG && edit.dragged.num >= 0)
    {
        double dx, dy;
        CurrentDragOffset(&dx, &dy);
        Canvas_GLColor(edit.mode == OBJ_VERTICES ? COL_ORANGE : COL_YELLOW);
        if (WideKind(edit.mode)) Width(2);
        DrawHighlight(edit.mode, edit.dragged.num, false, dx, dy);
        // A dragged vertex is orange so that the vertex or linedef under it, drawn unmoved in
        // yellow, can be told apart from it.
        if (edit.mode == OBJ_VERTICES && last_highlight.num >= 0)
        {
            Canvas_GLColor(COL_YELLOW);
            DrawHighlight(last_highlight.type, last_highlight.num, false, 0, 0);
        }
        Width(1);
        // With a grid ratio set, the line from the vertex at the other end to the dragged one is
        // previewed with its figures. Stored coordinates count 1/4096 of a map unit, hence the
        // division; the drag offset is already in map units.
        if (edit.mode == OBJ_VERTICES && grid.ratio > 0 && is_vertex(edit.drag_other_vert) &&
            is_vertex(edit.dragged.num))
        {
            const Vertex *o = Vertices[edit.drag_other_vert];
            const Vertex *v = Vertices[edit.dragged.num];
            double x1 = o->x / 4096.0, y1 = o->y / 4096.0;
            double x2 = v->x / 4096.0 + dx, y2 = v->y / 4096.0 + dy;
            Canvas_GLColor(FL_RED);
            DrawTickedLine(x1, y1, x2, y2, false);
            DrawLineInfo(x1, y1, x2, y2);
        }
    }
    else
    {
        // In this branch a running drag has no single dragged object, so DrawSelection shifts
        // these lines by the same offset as the selection itself.
        if (edit.action == ACTION_DRAG && edit.drag_lines) DrawSelection(edit.drag_lines);
        if (edit.action == ACTION_TRANSFORM && edit.trans_lines) DrawSelection(edit.trans_lines);

        if (last_highlight.num >= 0)
        {
            int type = last_highlight.type, num = last_highlight.num;
            bool selected = edit.Selected && edit.Selected->get(num);
            Canvas_GLColor((edit.action == ACTION_DRAW_LINE || !selected) ? COL_YELLOW : COL_ORANGE);
            if (WideKind(type)) Width(2);
            DrawHighlight(type, num, false, 0, 0);
            if (!edit.error_mode)
            {
                // DrawTagged uses the current colour and width, so the salmon must be set after
                // the highlight is drawn and before this call.
                Canvas_GLColor(COL_SALMON);
                DrawTagged(type, num);
            }
            // The figures are left out while object numbers are shown, as DrawSplitLine does with
            // its lengths.
            if (edit.mode == OBJ_LINEDEFS && !edit.show_object_numbers && type == OBJ_LINEDEFS &&
                is_linedef(num))
            {
                const LineDef *L = LineDefs[num];
                DrawLineInfo(L->Start()->x / 4096.0, L->Start()->y / 4096.0, L->End()->x / 4096.0,
                             L->End()->y / 4096.0);
            }
            Width(1);
        }
    }

    if (edit.action == ACTION_SELBOX) DrawSelectionBox();
    if (edit.action == ACTION_DRAW_LINE) DrawDrawLine();
}

// ---- Selection and highlight ---------------------------------------------------------------------

void UI_Canvas::DrawSelection(sel_set_c *sel)
{
    // An empty set has nothing to draw; returning here also skips the width changes and the tag
    // scans.
    if (!sel || sel->empty()) return;
    const int kind = sel->what_type();

    // a running transform shows every member where the release would put it
    if (edit.action == ACTION_TRANSFORM)
    {
        Canvas_GLColor(COL_SEL_BLUE);
        if (WideKind(kind)) Width(2);
        for (sel_iter_c it(sel); !it.done(); it.next())
            DrawTransformed(kind, *it);
        Width(1);
        return;
    }

    double dx = 0, dy = 0;
    // The offset stays (0, 0) when a single object is dragged, because then the selection does not
    // move with it.
    if (edit.action == ACTION_DRAG && edit.dragged.num < 0) CurrentDragOffset(&dx, &dy);

    Canvas_GLColor(edit.error_mode ? (uint32_t)FL_RED : COL_SEL_BLUE);
    if (WideKind(kind)) Width(2);

    // DrawHighlight walks all linedefs for each sector, while DrawSectorsBulk walks them once for
    // the whole set. With 25 sectors and 10000 linedefs that is 10000 visits instead of 250000,
    // for the same outline.
    if (kind == OBJ_SECTORS && sel->count() > 24)
        DrawSectorsBulk(sel, dx, dy);
    else
        for (sel_iter_c it(sel); !it.done(); it.next())
            DrawHighlight(kind, *it, true, dx, dy);

    // Tagged relatives are hidden once the selection has an offset, and return if the offset goes
    // back to zero. They do not take part in the move.
    if (!edit.error_mode && dx == 0 && dy == 0)
    {
        Canvas_GLColor(COL_SALMON);
        for (sel_iter_c it(sel); !it.done(); it.next())
            DrawTagged(kind, *it);
    }
    Width(1);
}

// A highlighted vertex: its cross and a square of half-size 3s/2 pixels around it.
void UI_Canvas::DrawVertexMarker(double x, double y, int s)
{
    DrawVertexCross(x, y, s);
    int sx = SX(x), sy = SY(y), q = s * 3 / 2;
    DrawScreenLine(sx - q, sy - q, sx - q, sy + q);
    DrawScreenLine(sx - q, sy + q, sx + q, sy + q);
    DrawScreenLine(sx + q, sy + q, sx + q, sy - q);
    DrawScreenLine(sx + q, sy - q, sx - q, sy - q);
}

// Draws one object in the current colour and line width, which the caller must have set, moved by
// (dx, dy) map units. Numbers outside the map are ignored. sel_style matters for sectors alone: it
// drops inner lines and adds ticks.
void UI_Canvas::DrawHighlight(int kind, int num, bool sel_style, double dx, double dy)
{
    switch (kind)
    {
    case OBJ_THINGS:
    {
        if (!is_thing(num)) return;
        const Thing *T = Things[num];
        double x = T->x / 4096.0 + dx, y = T->y / 4096.0 + dy;
        if (!PointVisible(x, y, 128)) return;
        int r = M_ThingTypeInfo(T->type)->radius;
        // In error mode the thing is also drawn at its true radius. The outer shape is a tenth
        // plus 4 units larger, so a radius of 20 gives 26.
        if (edit.error_mode) DrawThing(x, y, r, T->angle, false);
        DrawThing(x, y, r + r / 10 + 4, T->angle, true);
        return;
    }

    case OBJ_LINEDEFS:
    {
        if (!is_linedef(num)) return;
        const LineDef *L = LineDefs[num];
        double x1 = L->Start()->x / 4096.0 + dx, y1 = L->Start()->y / 4096.0 + dy;
        double x2 = L->End()->x / 4096.0 + dx, y2 = L->End()->y / 4096.0 + dy;
        if (LineVisible(x1, y1, x2, y2)) DrawArrowLine(x1, y1, x2, y2);
        return;
    }

    case OBJ_VERTICES:
    {
        if (!is_vertex(num)) return;
        int s = Canvas_VertexPixelSize(grid.Scale);
        double x = Vertices[num]->x / 4096.0 + dx, y = Vertices[num]->y / 4096.0 + dy;
        if (PointVisible(x, y, s)) DrawVertexMarker(x, y, s);
        return;
    }

    case OBJ_SECTORS:
    {
        if (!is_sector(num)) return;
        // A sector holds no outline of its own, so its border is found by testing all linedefs.
        for (const LineDef *L : LineDefs)
        {
            if (!L->TouchesSector(num)) continue;
            int rs = L->SectorOfSide(+1), ls = L->SectorOfSide(-1);
            // A two-sided line with this sector or a selected one on both sides lies inside the
            // selected area. Skipping it makes neighbouring selected sectors read as one shape.
            // One-sided lines are kept.
            if (sel_style && rs >= 0 && ls >= 0)
            {
                auto inside = [num](int s) { return s == num || (edit.Selected && edit.Selected->get(s)); };
                if (inside(rs) && inside(ls)) continue;
            }
            double x1 = L->Start()->x / 4096.0 + dx, y1 = L->Start()->y / 4096.0 + dy;
            double x2 = L->End()->x / 4096.0 + dx, y2 = L->End()->y / 4096.0 + dy;
            if (!LineVisible(x1, y1, x2, y2)) continue;
            // The last argument is true when the sector is not on side +1 of the line, so that the
            // tick depends on which side the sector lies.
            if (sel_style)
                DrawTickedLine(x1, y1, x2, y2, rs != num);
            else
                DrawMapLine(x1, y1, x2, y2);
        }
        return;
    }

    default: // sidedefs are never drawn
        return;
    }
}

// Works like DrawHighlight, but passes copies of the coordinates through the running transform.
// The map objects stay unchanged, so the preview can be redrawn from the same start as the
// parameters vary.
void UI_Canvas::DrawTransformed(int kind, int num)
{
    const transform_c &t = edit.trans_param;

    // a linedef's ends where the transform takes them
    auto line_ends = [&](const LineDef *L, double *x1, double *y1, double *x2, double *y2)
    {
        *x1 = L->Start()->x / 4096.0;
        *y1 = L->Start()->y / 4096.0;
        *x2 = L->End()->x / 4096.0;
        *y2 = L->End()->y / 4096.0;
        t.Apply(*x1, *y1);
        t.Apply(*x2, *y2);
    };

    switch (kind)
    {
    case OBJ_THINGS:
    {
        if (!is_thing(num)) return;
        const Thing *T = Things[num];
        double x = T->x / 4096.0, y = T->y / 4096.0;
        t.Apply(x, y);
        if (!PointVisible(x, y, 128)) return;
        // The shape is drawn at one and a half times the radius, so 20 becomes 30. The transform's
        // scale is not applied to it.
        int r = M_ThingTypeInfo(T->type)->radius;
        // the angle turns only on release, in whole eighths
        DrawThing(x, y, r * 3 / 2, T->angle, true);
        return;
    }

    case OBJ_LINEDEFS:
    {
        if (!is_linedef(num)) return;
        double x1, y1, x2, y2;
        line_ends(LineDefs[num], &x1, &y1, &x2, &y2);
        if (LineVisible(x1, y1, x2, y2)) DrawArrowLine(x1, y1, x2, y2);
        return;
    }

    case OBJ_VERTICES:
    {
        if (!is_vertex(num)) return;
        int s = Canvas_VertexPixelSize(grid.Scale);
        double x = Vertices[num]->x / 4096.0, y = Vertices[num]->y / 4096.0;
        t.Apply(x, y);
        if (PointVisible(x, y, s)) DrawVertexMarker(x, y, s);
        return;
    }

    case OBJ_SECTORS:
    {
        if (!is_sector(num)) return;
        // Inner lines are not dropped here, so a line between two selected sectors is drawn once
        // for each of them.
        for (const LineDef *L : LineDefs)
        {
            if (!L->TouchesSector(num)) continue;
            double x1, y1, x2, y2;
            line_ends(L, &x1, &y1, &x2, &y2);
            if (LineVisible(x1, y1, x2, y2)) DrawMapLine(x1, y1, x2, y2);
        }
        return;
    }

    default:
        return;
    }
}

// Draws the outline of a whole set of sectors in one pass over the linedefs, in the colour and
// width set by DrawSelection.
void UI_Canvas::DrawSectorsBulk(sel_set_c *sel, double dx, double dy)
{
    for (const LineDef *L : LineDefs)
    {
        int rs = L->SectorOfSide(+1), ls = L->SectorOfSide(-1);
        bool r_in = rs >= 0 && sel->get(rs);
        bool l_in = ls >= 0 && sel->get(ls);
        // Equal flags mean that the line lies wholly inside the set or wholly outside it. What
        // remains has exactly one side in the set, so r_in alone tells where the tick belongs.
        if (r_in == l_in) continue;
        double x1 = L->Start()->x / 4096.0 + dx, y1 = L->Start()->y / 4096.0 + dy;
        double x2 = L->End()->x / 4096.0 + dx, y2 = L->End()->y / 4096.0 + dy;
        if (LineVisible(x1, y1, x2, y2)) DrawTickedLine(x1, y1, x2, y2, !r_in);
    }
}

// Links linedefs to sectors with the same tag and sectors to linedefs, never two objects of one
// kind. Tags of zero or less link nothing; otherwise all untagged objects would count as related.
// The relatives are drawn unmoved in the caller's colour.
void UI_Canvas::DrawTagged(int kind, int num)
{
    if (kind == OBJ_LINEDEFS && is_linedef(num) && LineDefs[num]->tag > 0)
    {
        int tag = LineDefs[num]->tag;
        for (int s = 0; s < NumSectors; s++)
            if (Sectors[s]->tag == tag) DrawHighlight(OBJ_SECTORS, s, false, 0, 0);
    }
    else if (kind == OBJ_SECTORS && is_sector(num) && Sectors[num]->tag > 0)
    {
        int tag = Sectors[num]->tag;
        for (int n = 0; n < NumLineDefs; n++)
            if (LineDefs[n]->tag == tag) DrawHighlight(OBJ_LINEDEFS, n, false, 0, 0);
    }
}

void UI_Canvas::DrawArrowLine(double x1, double y1, double x2, double y2)
{
    int ax = SX(x1), ay = SY(y1), bx = SX(x2), by = SY(y2);
    DrawScreenLine(ax, ay, bx, by);

    int dx = bx - ax, dy = by - ay;
    int n = std::max(abs(dx), abs(dy));
    // The tick is a quarter of the line's longer screen extent, held between 12 and 40 pixels. The
    // steps join without a jump: 48 / 4 is 12 and 163 / 4 is 40.
    int tick = (n < 48) ? 12 : (n <= 163 ? n / 4 : 40);
    int px, py;
    Perp(tick, dx, dy, &px, &py);
    int mx = (ax + bx) / 2, my = (ay + by) / 2;
    // Perp gives (0, 0) for a line that shrinks to one pixel, which then gets no tick.
    if (px || py) DrawScreenLine(mx, my, mx + px, my + py);

    double D = hypot((double)(ax - bx), (double)(ay - by));
    double h;
    if (D < 1)
    {
        // Both ends share a pixel here, so D is 0 and must be replaced before the division below.
        // F and G then become 0 and the arrowhead shrinks to a point.
        h = 6;
        D = 1;
    }
    else
        h = std::min(24.0, std::max(6.0, D / 10));
    // (F, G) points from the end back to the start with length h. The barbs start 2h back and h to
    // either side: from (0, 0) to (200, 0), h is 20, F is -20 and G is 0, so they run from (160,
    // -20) and (160, 20) to the tip.
    int F = (int)((ax - bx) * h / D);
    int G = (int)((ay - by) * h / D);
    DrawScreenLine(bx + 2 * F - G, by + 2 * G + F, bx, by);
    DrawScreenLine(bx + 2 * F + G, by + 2 * G - F, bx, by);
}

void UI_Canvas::DrawSplitPoint(double x, double y)
{
    // Points need their own glBegin, which is not allowed inside an open line batch, and neither
    // is the size change.
    Canvas_EndLines();
    glPointSize(grid.Scale >= 5 ? 9 : (grid.Scale >= 1 ? 7 : 5));
    glBegin(GL_POINTS);
    glVertex2i(SX(x), SY(y));
    glEnd();
    glPointSize(1);
}

// Draws the line as two halves that meet at the split point, so it bends there if the point is off
// the line. The halves keep the caller's colour; the current colour is orange on return.
void UI_Canvas::DrawSplitLine(double x1, double y1, double x2, double y2)
{
    int sx = SX(last_split_x), sy = SY(last_split_y);
    DrawScreenLine(SX(x1), SY(y1), sx, sy);
    DrawScreenLine(SX(x2), SY(y2), sx, sy);

    if (!edit.show_object_numbers)
    {
        int ix1 = (int)x1, iy1 = (int)y1, ix2 = (int)x2, iy2 = (int)y2;
        int px = (int)last_split_x, py = (int)last_split_y;
        // Each half's length is taken from whole map units and rounded; from (0, 0) to a split at
        // (30, 40) it shows 50.
        DrawLineNumber(ix1, iy1, px, py, 0, (int)Nearest(hypot(px - ix1, py - iy1)));
        DrawLineNumber(px, py, ix2, iy2, 0, (int)Nearest(hypot(ix2 - px, iy2 - py)));
    }
    Canvas_GLColor(COL_ORANGE);
    DrawSplitPoint(last_split_x, last_split_y);
}

// Writes a line's figures beside it in the current colour. Settings 1, 2 and 3 show length, angle
// and ratio; 4 shows length with angle, 5 length with ratio; other values show nothing.
void UI_Canvas::DrawLineInfo(double x1, double y1, double x2, double y2)
{
    const int info = highlight_line_info;
    if (info <= 0 || info > 5) return;

    int sx1 = SX(x1), sy1 = SY(y1), sx2 = SX(x2), sy2 = SY(y2);
    int x, y;
    double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // The text sits at the line's middle as long as that is at least 4 map units inside the view.
    // A long line may have its middle off screen, so another spot is then looked for.
    if (mx >= map_lx + 4 && mx <= map_hx - 4 && my >= map_ly + 4 && my <= map_hy - 4)
    {
        x = (sx1 + sx2) / 2;
        y = (sy1 + sy2) / 2;
    }
    else
    {
        // the tenth of the line nearest the middle of the view
        double cx2 = map_lx + map_hx, cy2 = map_ly + map_hy;
        // A negative value marks that no candidate has been measured yet. The distances compared
        // are all doubled, which does not change their order and saves halving the view's corners.
        double best = -1;
        double bt = 0.5;
        for (int i = 1; i <= 9; i++)
        {
            double t = i / 10.0;
            double px = x1 + t * (x2 - x1), py = y1 + t * (y2 - y1);
            double d = hypot(2 * px - cx2, 2 * py - cy2);
            if (best < 0 || d < best)
            {
                best = d;
                bt = t;
            }
        }
        x = (int)(sx1 + bt * (sx2 - sx1));
        y = (int)(sy1 + bt * (sy2 - sy1));
    }

    // The text's distance grows with the zoom from 4 to 16 pixels, and is 8 at a scale of 0.5. The
    // negative sign puts it left of the line, away from the tick that DrawArrowLine puts on the
    // right.
    int k = (grid.Scale < 0.25) ? -4 : (grid.Scale > 1 ? -16 : (int)(grid.Scale * -16));
    int px2, py2, px, py;
    // The sideways shift is twice the vertical one, as text is wider than it is high. At scale 0.5
    // a line going straight up has its text moved 16 pixels to the left.
    Perp(2 * k, sx2 - sx1, sy2 - sy1, &px2, &py2);
    Perp(k, sx2 - sx1, sy2 - sy1, &px, &py);
    x += px2;
    y += py;

    // The ends go through the stored fixed-point form first, so that the figures match what the
    // map would hold, not the raw pointer position.
    double dx = (CoordFromDouble(x2) - CoordFromDouble(x1)) / 4096.0;
    double dy = (CoordFromDouble(y2) - CoordFromDouble(y1)) / 4096.0;
    char buf[64];

    if (info == 1 || info == 4 || info == 5)
    {
        double len = hypot(dx, dy);
        // A length of 0.1 or less is not written, and y then stays put so that the next figure
        // takes its place. Otherwise y drops by one text row, as it counts upwards.
        if (len > 0.1)
        {
            snprintf(buf, sizeof(buf), "%1.1f", len);
            DrawDigitText(x, y, buf);
            y -= digit_h;
        }
    }
    if (info == 2 || info == 4)
    {
        int angle = (int)Nearest(atan2(dy, dx) * 180.0 / M_PI);
        // atan2 gives -180 to 180 degrees; this maps it to 0 to 359, so -90 shows as 270.
        if (angle < 0) angle += 360;
        snprintf(buf, sizeof(buf), "%d^", angle);
        DrawDigitText(x, y, buf);
    }
    // Horizontal and vertical lines have no useful ratio, so the text is left out when either
    // difference is zero.
    if ((info == 3 || info == 5) && dx != 0 && dy != 0)
    {
        int idx = CoordFromDouble(x2) - CoordFromDouble(x1);
        int idy = CoordFromDouble(y2) - CoordFromDouble(y1);
        DrawDigitText(x, y, LD_RatioText(idx, idy, true).c_str());
    }
}

void UI_Canvas::DrawSelectionBox()
{
    double x1 = std::min(edit.selbox_x1, edit.selbox_x2), x2 = std::max(edit.selbox_x1, edit.selbox_x2);
    double y1 = std::min(edit.selbox_y1, edit.selbox_y2), y2 = std::max(edit.selbox_y1, edit.selbox_y2);
    Canvas_GLColor(FL_CYAN);
    DrawMapLine(x1, y1, x2, y1);
    DrawMapLine(x2, y1, x2, y2);
    DrawMapLine(x2, y2, x1, y2);
    DrawMapLine(x1, y2, x1, y1);
}

// Previews the linedef from the starting vertex to the pointer, with its figures and the places
// where it meets the map. Nothing is drawn if the start is not an existing vertex.
void UI_Canvas::DrawDrawLine()
{
    if (!is_vertex(edit.draw_from.num)) return;
    const Vertex *V = Vertices[edit.draw_from.num];
    double x1 = V->x / 4096.0, y1 = V->y / 4096.0;
    double x2 = edit.draw_to_x, y2 = edit.draw_to_y;

    // The green cross marks a free end point. With an object highlighted or a linedef about to be
    // split, the end is tied to that instead.
    if (last_highlight.num < 0 && last_split_line < 0)
    {
        Canvas_GLColor(FL_GREEN);
        DrawVertexCross(x2, y2, Canvas_VertexPixelSize(grid.Scale));
    }
    Canvas_GLColor(FL_RED);
    DrawTickedLine(x1, y1, x2, y2, false);
    DrawLineInfo(x1, y1, x2, y2);

    // where the new line would meet the map: existing vertices green, crossed linedefs orange
    crossing_list_c cross;
    FindCrossingPoints(cross, x1, y1, edit.draw_from.num, x2, y2, last_highlight.num);
    for (const crossing_point_c &P : cross.points)
    {
        // The crossing with the linedef being split is left out, because DrawSplitLine marks that
        // point itself.
        if (P.line >= 0 && P.line == last_split_line) continue;
        Canvas_GLColor(P.vertex < 0 ? COL_ORANGE : (uint32_t)FL_GREEN);
        DrawSplitPoint(P.x, P.y);
    }
}

// ---- Filled sectors ------------------------------------------------------------------------------

namespace
{
// One frame's filled sectors drawn with one picture (none: plain colours), as triangles.
struct fill_batch_t
{
    // Null for plain colours; st then stays empty. The arrays advance together, with three floats
    // in xy, two in st and three bytes in rgb for a vertex, since glDrawArrays reads them by one
    // common index.
    Image16_c *img = nullptr;
    std::vector<GLfloat> xy; // x, y and the depth that keeps the sectors' order
    std::vector<GLfloat> st;
    std::vector<GLubyte> rgb;
};
std::vector<fill_batch_t> fill_batches; // kept between frames for their room, emptied before each
// Holds indexes, not pointers, because fill_batches may move its elements when it grows.
std::unordered_map<Image16_c *, size_t> fill_batch_of;
} // namespace

// Gathers the visible sectors' triangles into one batch per picture, then draws each batch with a
// single call. Modes 1 and 2 show floors and ceilings shaded by sector light, 3 the light alone, 4
// and 5 floors and ceilings at full brightness, and 6 the sound reach.
void UI_Canvas::DrawSectors()
{
    const int mode = edit.sector_render_mode;
    if (mode < 1 || mode > 6) return;
    // the sound reach of the highlighted sector; unreached sectors and other modes stay unfilled
    const bool sound = (mode == 6);
    if (sound && (edit.mode != OBJ_SECTORS || !is_sector(edit.highlight.num))) return;
    const auto *reach = sound ? &SoundProp_Get(edit.highlight.num) : nullptr;

    // Clearing keeps the vectors' memory for reuse. All batches are cleared, but just the first
    // "used" of them belong to this frame.
    for (fill_batch_t &B : fill_batches)
    {
        B.xy.clear();
        B.st.clear();
        B.rgb.clear();
    }
    fill_batch_of.clear();
    size_t used = 0;
    // Finds or starts the batch of a picture; a null picture is a valid key, so all plain fills
    // share one batch. The returned reference holds only until the next call, which may grow the
    // vector.
    auto batch_for = [&](Image16_c *img) -> fill_batch_t &
    {
        auto it = fill_batch_of.find(img);
        if (it != fill_batch_of.end()) return fill_batches[it->second];
        if (used == fill_batches.size()) fill_batches.emplace_back();
        fill_batch_of[img] = used;
        fill_batches[used].img = img;
        return fill_batches[used++];
    };

    for (int sec = 0; sec < NumSectors; sec++)
    {
        // Tested before RenderSector, so that no pieces are fetched for sectors out of view.
        if (!SectorCache_BoxOverlaps(sec, map_lx, map_ly, map_hx, map_hy)) continue;
        const Sector *S = Sectors[sec];
        uint32_t grey = PAL_LightToGrey(S->light);
        uint32_t colour;
        Image16_c *img = nullptr;
        if (mode == 3)
            colour = grey;
        else if (sound)
        {
            static const uint32_t sound_colours[4] = {0, RGB(64, 64, 192), RGB(192, 32, 32),
                                                      RGB(192, 96, 32)};
            int v = (*reach)[sec];
            // Value 0 means unreached and is skipped, so the first entry of the table is just a
            // filler.
            if (v < 1 || v > 3) continue;
            colour = sound_colours[v];
        }
        else
        {
            const char *flat = (mode == 2 || mode == 5) ? S->CeilTex() : S->FloorTex();
            // Sky has no picture here and ignores the sector's light, so it looks the same in all
            // four flat modes. The mask keeps the index within 0 to 255.
            if (M_IsSkyFlat(flat))
                colour = pal_view[game_misc.sky_color & 255];
            else
            {
                img = W_GetFlat(flat, false);
                // A flat that cannot be found gets the placeholder picture, so the sector still
                // appears filled.
                if (!img) img = IM_BuiltinUnknownTex();
                colour = (mode == 1 || mode == 2) ? grey : (uint32_t)FL_WHITE;
            }
        }
        const std::vector<sector_piece_c> &pieces = *RenderSector(sec);
        if (pieces.empty()) continue;

        // the colour as the toolkit colour or packed RGB it is given in
        uint32_t c = (colour & 0xFFFFFF00u) ? colour : Fl::get_color((Fl_Color)colour);
        // Red is in the top byte: 0x4040C000 splits into 64, 64 and 192. On textured fills this
        // colour multiplies the texels, so grey darkens them and white leaves them as they are.
        const GLubyte r = (GLubyte)(c >> 24), g = (GLubyte)(c >> 16), b = (GLubyte)(c >> 8);
        fill_batch_t &B = batch_for(img);
        // where two sectors' pieces share a pixel the later sector's fill shows, as when every
        // sector was drawn by itself in index order: a later sector lies nearer
        const GLfloat z = -1.0f + 2.0f * (GLfloat)(sec + 1) / (GLfloat)(NumSectors + 2);
        for (const sector_piece_c &P : pieces)
        {
            // a triangle, or a quadrilateral as the two that the renderer cuts a polygon into, in
            // its vertex order (the order decides the rounding of the texture's interpolation)
            static const int fan[2][3] = {{1, 2, 0}, {2, 3, 0}};
            // A piece of n corners gives n - 2 triangles. The table has two rows, so a piece may
            // have at most 4 corners; with fewer than 3 it adds nothing.
            for (int t = 0; t < P.count - 2; t++)
                for (int i : fan[t])
                {
                    // The corners use the same pixel rounding as the map's lines, so the fills
                    // meet the lines drawn over them.
                    B.xy.push_back((GLfloat)SX(P.x[i]));
                    B.xy.push_back((GLfloat)SY(P.y[i]));
                    // For 2 sectors the depths are -0.5 and 0. The divisor NumSectors + 2 keeps
                    // them strictly between -1 and 1.
                    B.xy.push_back(z);
                    if (img)
                    {
                        // A picture repeats every 64 map units, counted from the map's origin, so
                        // it runs on unbroken across neighbouring sectors; x = 96 gives 1.5.
                        B.st.push_back(P.x[i] / 64.0f);
                        B.st.push_back(P.y[i] / 64.0f);
                    }
                    B.rgb.push_back(r);
                    B.rgb.push_back(g);
                    B.rgb.push_back(b);
                }
        }
    }

    glClearDepth(1.0);
    // Batches are drawn by picture, not in sector order, so the depth test must settle overlaps.
    // Depths left from the last frame would hide new fills.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Pieces of one sector share a depth, so an equal value has to pass for a later piece to cover
    // an earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (size_t n = 0; n < used; n++)
    {
        fill_batch_t &B = fill_batches[n];
        if (B.xy.empty()) continue;
        if (B.img)
        {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_ALPHA_TEST);
            // Texels that fail the test write no depth either, so a transparent spot does not
            // block another sector's fill.
            glAlphaFunc(GL_GREATER, 0.5f);
            B.img->bind_gl();
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, B.st.data());
        }
        else
            glBindTexture(GL_TEXTURE_2D, 0);
        glVertexPointer(3, GL_FLOAT, 0, B.xy.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, B.rgb.data());
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(B.xy.size() / 3));
        if (B.img)
        {
            // Undone after each textured batch, because a plain batch that follows does not turn
            // texturing off itself.
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_TEXTURE_2D);
        }
    }
    // After drawing with a colour array the current GL colour is undefined, so later drawing must
    // set its own.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    // The lines and overlays rely on drawing order; with the test left on, the fills' depths could
    // hide them.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}
