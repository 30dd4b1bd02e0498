// The nearest-object search and the geometric measures shared by the editor's other searches. Each
// query is one pass over one object array in ascending order, with a bounding-box rejection before any
// square root or division; it allocates nothing, since it runs on every pointer motion.
#include "edit/e_hover.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "view/view_services.h"

#include <cmath>

static inline double MapCoord(int stored) { return stored / 4096.0; }

// Every pass over the linedefs is bound by fetching the vertex records that the lines point to, so the
// records a few lines ahead are asked for early: the line record further ahead, its vertices nearer.
static inline void PrefetchLine(int n)
{
    if (n + 32 < NumLineDefs)
        __builtin_prefetch(LineDefs[n + 32]);
    if (n + 16 < NumLineDefs)
    {
        const LineDef *L = LineDefs[n + 16];
        __builtin_prefetch(Vertices[L->start]);
        __builtin_prefetch(Vertices[L->end]);
    }
}

struct line_ends_t
{
    double x1, y1, x2, y2;
};

// The map coordinates of the line's start and end.
static inline line_ends_t LineEnds(const LineDef *L)
{
    const Vertex *v1 = Vertices[L->start];
    const Vertex *v2 = Vertices[L->end];
    return {MapCoord(v1->x), MapCoord(v1->y), MapCoord(v2->x), MapCoord(v2->y)};
}

double ApproxLineDistance(const LineDef *L, double x, double y)
{
    const auto [x1, y1, x2, y2] = LineEnds(L);
    double dx = x2 - x1;
    double dy = y2 - y1;

    // A zero-length line gives 0 / 0 here when the point is level with it: the NaN never compares
    // as near, which is what the callers want of a line that has no extent.
    if (fabs(dx) > fabs(dy))
    {
        if (dx > 0 ? x < x1 : x > x1)
            return hypot(x - x1, y - y1);
        if (dx > 0 ? x > x2 : x < x2)
            return hypot(x - x2, y - y2);
        return fabs(y1 + dy * (x - x1) / dx - y);
    }

    if (dy > 0 ? y < y1 : y > y1)
        return hypot(x - x1, y - y1);
    if (dy > 0 ? y > y2 : y < y2)
        return hypot(x - x2, y - y2);
    return fabs(x1 + dx * (y - y1) / dy - x);
}

static void NearestLineDef(obj_ref_c &result, double x, double y)
{
    // 16 pixels on screen plus a little
    const double tol = 16.0 / grid.Scale + 2.5;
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
        if (d > tol)
            continue;

        // of equal distances the higher-numbered line wins
        if (d <= best_dist)
        {
            best_dist = d;
            best = n;
        }
    }

    if (best >= 0)
        result = obj_ref_c(OBJ_LINEDEFS, best);
}

static void NearestVertex(obj_ref_c &result, double x, double y)
{
    int pixels = Canvas_VertexPixelSize(grid.Scale);
    double r = (pixels + 4) / grid.Scale + 1.0;

    // the marker stops growing when zoomed in, so the pick area shrinks with it
    if (grid.Scale >= 15)
        r *= 0.7;
    if (grid.Scale >= 31)
        r *= 0.5;

    const double box = r + 0.5;

    int best = -1;
    double best_dist = 9e9;

    for (int n = 0; n < NumVertices; n++)
    {
        double vx = MapCoord(Vertices[n]->x);
        double vy = MapCoord(Vertices[n]->y);

        if (vx < x - box || vx > x + box || vy < y - box || vy > y + box)
            continue;

        double d = hypot(vx - x, vy - y);
        if (d > r)
            continue;

        if (d <= best_dist)
        {
            best_dist = d;
            best = n;
        }
    }

    if (best >= 0)
        result = obj_ref_c(OBJ_VERTICES, best);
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

        if (fabs(tx - x) > coarse || fabs(ty - y) > coarse)
            continue;

        double R = M_ThingTypeInfo(T->type)->radius + k;

        if (x < tx - R - k || x > tx + R + k || y < ty - R - k || y > ty + R + k)
            continue;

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

// The two axis rays in one pass over the linedefs; each keeps its own best line exactly as a pass of
// its own would (lower number wins ties), so the sector search reads every line once.
struct ray_best_t
{
    int line = -1;
    double dist = 9e9;
    double m = 0;
    bool reversed = false; // horizontal ray: y1 > y2; vertical ray: x1 > x2

    // side of the point: 0 on the line, +1 right, -1 left
    int Side(bool vertical) const
    {
        if (dist < 0.01)
            return 0;
        bool toward = vertical ? (m < 0) : (m > 0);
        return (reversed == toward) ? +1 : -1;
    }
};

// One axis ray against line n, whose ends are (p1, q1) and (p2, q2) with p the axis across the ray: the
// ray runs along q at level pc from the point's q. The horizontal ray passes (y, x), the vertical (x, y).
static inline void RayMeetsLine(ray_best_t *best, int n, double p1, double q1, double p2, double q2, double pc,
                                double q)
{
    // strictly spanning the ray's level (a line along the ray never does)
    if (!((p1 < pc && pc < p2) || (p2 < pc && pc < p1)))
        return;
    double m = q1 + (q2 - q1) * (pc - p1) / (p2 - p1) - q;
    double d = fabs(m);
    if (d < best->dist)
    {
        best->line = n;
        best->dist = d;
        best->m = m;
        best->reversed = p1 > p2;
    }
}

static void CastRays(double x, double y, ray_best_t *horiz, ray_best_t *vert)
{
    // the rays run a little above and right of the point, so that a vertex exactly on one is
    // never met by two lines at once
    const double yc = y + 0.04;
    const double xc = x + 0.04;

    for (int n = 0; n < NumLineDefs; n++)
    {
        PrefetchLine(n);

        const auto [x1, y1, x2, y2] = LineEnds(LineDefs[n]);

        if (horiz)
            RayMeetsLine(horiz, n, y1, x1, y2, x2, yc, x);
        if (vert)
            RayMeetsLine(vert, n, x1, y1, x2, y2, xc, y);
    }
}

int HorizontalRayNearestLine(double x, double y, int *side)
{
    ray_best_t best;
    CastRays(x, y, &best, nullptr);
    if (best.line >= 0 && side)
        *side = best.Side(false);
    return best.line;
}

int VerticalRayNearestLine(double x, double y, int *side)
{
    ray_best_t best;
    CastRays(x, y, nullptr, &best);
    if (best.line >= 0 && side)
        *side = best.Side(true);
    return best.line;
}

static void SectorAtPoint(obj_ref_c &result, double x, double y)
{
    ray_best_t h_best, v_best;
    CastRays(x, y, &h_best, &v_best);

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

    if (line < 0)
        return;

    const LineDef *L = LineDefs[line];
    int sd = (side >= 0) ? L->right : L->left;
    if (sd < 0)
        return;

    result = obj_ref_c(OBJ_SECTORS, SideDefs[sd]->sector);
}

void GetNearObject(obj_ref_c &result, obj_kind_e kind, double x, double y)
{
    result = obj_ref_c();

    switch (kind)
    {
    case OBJ_THINGS:
        NearestThing(result, x, y);
        break;
    case OBJ_LINEDEFS:
        NearestLineDef(result, x, y);
        break;
    case OBJ_VERTICES:
        NearestVertex(result, x, y);
        break;
    case OBJ_SECTORS:
        SectorAtPoint(result, x, y);
        break;
    default:
        FatalError("GetNearObject: bad objtype %d\n", (int)kind);
    }
}

bool PointNotEnclosed(double x, double y)
{
    if (NumLineDefs == 0)
        return true;

    const double yc = y + 0.04;
    const double xc = x + 0.04;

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

        if (found == (LEFT | RIGHT | BELOW | ABOVE))
            return false;
    }

    return true;
}

int PointSideOfLine(double x, double y, double x1, double y1, double x2, double y2)
{
    double v = (x - x1) * (y2 - y1) - (y - y1) * (x2 - x1);
    if (v < 0)
        return -1;
    if (v > 0)
        return +1;
    return 0;
}
