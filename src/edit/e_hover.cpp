// The nearest-object search and the geometric measures shared by the editor's other searches. The
// linedef, vertex and sector searches and the axis rays go through the spatial index of e_hover_index;
// the plain passes here, one over one object array in ascending order with a bounding-box rejection
// before any square root or division, are what the index must answer exactly like. Things are few
// enough for the plain pass. Nothing here allocates except a rebuild of the index after a change.
#include "edit/e_hover.h"
#include "edit/e_hover_index.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <cmath>

static inline double MapCoord(int stored)
{
    return stored / 4096.0;
}

// Every pass over the linedefs is bound by fetching the vertex records that the lines point to, so the
// records a few lines ahead are asked for early: the line record further ahead, its vertices nearer.
static inline void PrefetchLine(int n)
{
    if (n + 32 < NumLineDefs) __builtin_prefetch(LineDefs[n + 32]);
    if (n + 16 < NumLineDefs)
    {
        const LineDef *L = LineDefs[n + 16];
        __builtin_prefetch(Vertices[L->start]);
        __builtin_prefetch(Vertices[L->end]);
    }
}

// The map coordinates of the line's start and end.
static inline line_ends_t LineEnds(const LineDef *L)
{
    const Vertex *v1 = Vertices[L->start];
    const Vertex *v2 = Vertices[L->end];
    return {MapCoord(v1->x), MapCoord(v1->y), MapCoord(v2->x), MapCoord(v2->y)};
}

double ApproxLineDistance(const LineDef *L, double x, double y)
{
    return ApproxEndsDistance(LineEnds(L), x, y);
}

// 16 pixels on screen plus a little
static double LineTolerance()
{
    return 16.0 / grid.Scale + 2.5;
}

static int PlainNearestLine(double x, double y)
{
    const double tol = LineTolerance();
    const double lo_x = x - tol, hi_x = x + tol;
    const double lo_y = y - tol, hi_y = y + tol;

    int best = -1;
    double best_dist = 9e9;

    for (int n = 0; n < NumLineDefs; n++)
    {
        PrefetchLine(n);

        const LineDef *L = LineDefs[n];
        const auto [x1, y1, x2, y2] = LineEnds(L);

        // the line's box, widened by the tolerance, must hold the point
        if ((x1 < lo_x && x2 < lo_x) || (x1 > hi_x && x2 > hi_x) || (y1 < lo_y && y2 < lo_y) ||
            (y1 > hi_y && y2 > hi_y))
            continue;

        double d = ApproxLineDistance(L, x, y);
        if (d > tol) continue;

        // of equal distances the higher-numbered line wins
        if (d <= best_dist)
        {
            best_dist = d;
            best = n;
        }
    }
    return best;
}

// The pick radius around a vertex.
static double VertexRadius()
{
    int pixels = Canvas_VertexPixelSize(grid.Scale);
    double r = (pixels + 4) / grid.Scale + 1.0;

    // the marker stops growing when zoomed in, so the pick area shrinks with it
    if (grid.Scale >= 15) r *= 0.7;
    if (grid.Scale >= 31) r *= 0.5;
    return r;
}

static int PlainNearestVertex(double x, double y)
{
    const double r = VertexRadius();
    const double box = r + 0.5;

    int best = -1;
    double best_dist = 9e9;

    for (int n = 0; n < NumVertices; n++)
    {
        double vx = MapCoord(Vertices[n]->x);
        double vy = MapCoord(Vertices[n]->y);

        if (vx < x - box || vx > x + box || vy < y - box || vy > y + box) continue;

        double d = hypot(vx - x, vy - y);
        if (d > r) continue;

        if (d <= best_dist)
        {
            best_dist = d;
            best = n;
        }
    }
    return best;
}

static void NearestThing(obj_ref_c &result, double x, double y)
{
    const double k = 16.0 / grid.Scale + 1.0;
    const double coarse = ceil(k) + 128.0;

    int best = -1;
    bool best_contains = false;
    int best_R = 0;
    double best_dist = 9e9;

    for (int n = 0; n < NumThings; n++)
    {
        const Thing *T = Things[n];
        double tx = MapCoord(T->x);
        double ty = MapCoord(T->y);

        if (fabs(tx - x) > coarse || fabs(ty - y) > coarse) continue;

        double R = M_ThingTypeInfo(T->type)->radius + k;

        if (x < tx - R - k || x > tx + R + k || y < ty - R - k || y > ty + R + k) continue;

        bool contains = (tx - R < x && x < tx + R && ty - R < y && y < ty + R);
        double d = hypot(tx - x, ty - y);
        int int_R = (int)R;

        bool take;
        if (best < 0)
            take = true;
        else if (contains != best_contains)
            take = contains;
        else if (int_R != best_R)
            take = int_R < best_R;
        else
            take = d <= best_dist;

        if (take)
        {
            best = n;
            best_contains = contains;
            best_R = int_R;
            best_dist = d;
        }
    }

    result = obj_ref_c(OBJ_THINGS, best);
}

// One axis ray against line n in the plain pass, which visits the lines in ascending number: of
// equal distances the lower-numbered line stays.
static inline void RayMeetsLine(ray_best_t *best, int n, double p1, double q1, double p2, double q2,
                                double pc, double q)
{
    double m;
    if (!RayCrossing(p1, q1, p2, q2, pc, q, &m)) return;
    double d = fabs(m);
    if (d < best->dist)
    {
        best->line = n;
        best->dist = d;
        best->m = m;
        best->reversed = p1 > p2;
    }
}

// The two axis rays in one pass over the linedefs; each keeps its own best line exactly as a pass of
// its own would, so the plain sector search reads every line once.
static void PlainRays(double x, double y, ray_best_t *horiz, ray_best_t *vert)
{
    const double yc = y + RAY_OFFSET;
    const double xc = x + RAY_OFFSET;

    for (int n = 0; n < NumLineDefs; n++)
    {
        PrefetchLine(n);

        const auto [x1, y1, x2, y2] = LineEnds(LineDefs[n]);

        if (horiz) RayMeetsLine(horiz, n, y1, x1, y2, x2, yc, x);
        if (vert) RayMeetsLine(vert, n, x1, y1, x2, y2, xc, y);
    }
}

// The index needs a point it can place in its grid; any other goes the plain way, which gives the
// same answers by definition.
static bool UseIndex(double x, double y)
{
    return std::isfinite(x) && std::isfinite(y);
}

static void CastRays(double x, double y, ray_best_t *horiz, ray_best_t *vert, bool plain)
{
    if (plain || !UseIndex(x, y))
    {
        PlainRays(x, y, horiz, vert);
        return;
    }
    if (horiz) HoverIndex_Ray(x, y, false, horiz);
    if (vert) HoverIndex_Ray(x, y, true, vert);
}

static int RayNearestLine(double x, double y, int *side, bool vertical, bool plain)
{
    ray_best_t best;
    CastRays(x, y, vertical ? nullptr : &best, vertical ? &best : nullptr, plain);
    if (best.line >= 0 && side) *side = best.Side(vertical);
    return best.line;
}

int HorizontalRayNearestLine(double x, double y, int *side)
{
    return RayNearestLine(x, y, side, false, false);
}

int VerticalRayNearestLine(double x, double y, int *side)
{
    return RayNearestLine(x, y, side, true, false);
}

int HorizontalRayFullScan(double x, double y, int *side)
{
    return RayNearestLine(x, y, side, false, true);
}

int VerticalRayFullScan(double x, double y, int *side)
{
    return RayNearestLine(x, y, side, true, true);
}

static void SectorAtPoint(obj_ref_c &result, double x, double y, bool plain)
{
    ray_best_t h_best, v_best;
    CastRays(x, y, &h_best, &v_best, plain);

    int h_line = h_best.line;
    int v_line = v_best.line;
    int h_side = (h_line >= 0) ? h_best.Side(false) : 0;
    int v_side = (v_line >= 0) ? v_best.Side(true) : 0;

    int line = h_line;
    int side = h_side;

    if (h_line < 0)
    {
        line = v_line;
        side = v_side;
    }
    else if (v_line >= 0)
    {
        // the vertical ray's line only when it is strictly nearer
        double h_dist = ApproxLineDistance(LineDefs[h_line], x, y);
        double v_dist = ApproxLineDistance(LineDefs[v_line], x, y);
        if (h_dist > v_dist)
        {
            line = v_line;
            side = v_side;
        }
    }

    if (line < 0) return;

    const LineDef *L = LineDefs[line];
    int sd = (side >= 0) ? L->right : L->left;
    if (sd < 0) return;

    result = obj_ref_c(OBJ_SECTORS, SideDefs[sd]->sector);
}

static void NearObject(obj_ref_c &result, obj_kind_e kind, double x, double y, bool plain)
{
    result = obj_ref_c();
    plain = plain || !UseIndex(x, y);

    int found;
    switch (kind)
    {
    case OBJ_THINGS:
        NearestThing(result, x, y);
        break;
    case OBJ_LINEDEFS:
        found = plain ? PlainNearestLine(x, y) : HoverIndex_NearestLine(x, y, LineTolerance());
        if (found >= 0) result = obj_ref_c(OBJ_LINEDEFS, found);
        break;
    case OBJ_VERTICES:
        found = plain ? PlainNearestVertex(x, y)
                      : HoverIndex_NearestVertex(x, y, VertexRadius(), VertexRadius() + 0.5);
        if (found >= 0) result = obj_ref_c(OBJ_VERTICES, found);
        break;
    case OBJ_SECTORS:
        SectorAtPoint(result, x, y, plain);
        break;
    default:
        FatalError("GetNearObject: bad objtype %d\n", (int)kind);
    }
}

void GetNearObject(obj_ref_c &result, obj_kind_e kind, double x, double y)
{
    NearObject(result, kind, x, y, false);
}

void GetNearObjectFullScan(obj_ref_c &result, obj_kind_e kind, double x, double y)
{
    NearObject(result, kind, x, y, true);
}

bool PointNotEnclosed(double x, double y)
{
    if (NumLineDefs == 0) return true;

    const double yc = y + RAY_OFFSET;
    const double xc = x + RAY_OFFSET;

    enum
    {
        LEFT = 1,
        RIGHT = 2,
        BELOW = 4,
        ABOVE = 8,
    };
    int found = 0;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        double x1 = MapCoord(Vertices[L->start]->x), y1 = MapCoord(Vertices[L->start]->y);
        double x2 = MapCoord(Vertices[L->end]->x), y2 = MapCoord(Vertices[L->end]->y);

        if ((y1 < yc && yc < y2) || (y2 < yc && yc < y1))
        {
            double cross_x = x1 + (x2 - x1) * (yc - y1) / (y2 - y1);
            found |= (cross_x - x < 0) ? LEFT : RIGHT;
        }

        if ((x1 < xc && xc < x2) || (x2 < xc && xc < x1))
        {
            double cross_y = y1 + (y2 - y1) * (xc - x1) / (x2 - x1);
            found |= (cross_y - y < 0) ? BELOW : ABOVE;
        }

        if (found == (LEFT | RIGHT | BELOW | ABOVE)) return false;
    }

    return true;
}

int PointSideOfLine(double x, double y, double x1, double y1, double x2, double y2)
{
    double v = (x - x1) * (y2 - y1) - (y - y1) * (x2 - x1);
    if (v < 0) return -1;
    if (v > 0) return +1;
    return 0;
}
