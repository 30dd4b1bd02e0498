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

double ApproxLineDistance(const LineDef *L, double x, double y)
{
    const Vertex *v1 = Vertices[L->start];
    const Vertex *v2 = Vertices[L->end];

    double x1 = MapCoord(v1->x), y1 = MapCoord(v1->y);
    double x2 = MapCoord(v2->x), y2 = MapCoord(v2->y);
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

    int best = -1;
    double best_dist = 9e9;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        const Vertex *v1 = Vertices[L->start];
        const Vertex *v2 = Vertices[L->end];

        double x1 = MapCoord(v1->x), y1 = MapCoord(v1->y);
        double x2 = MapCoord(v2->x), y2 = MapCoord(v2->y);

        if (x - tol > fmax(x1, x2) || fmin(x1, x2) > x + tol || y - tol > fmax(y1, y2) ||
            fmin(y1, y2) > y + tol)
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

static void SectorAtPoint(obj_ref_c &result, double x, double y)
{
    int h_side = 0, v_side = 0;
    int h_line = HorizontalRayNearestLine(x, y, &h_side);
    int v_line = VerticalRayNearestLine(x, y, &v_side);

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

int HorizontalRayNearestLine(double x, double y, int *side)
{
    // the ray runs a little above the point, so that a vertex exactly on it is never hit twice
    const double yc = y + 0.04;

    int best = -1;
    double best_dist = 9e9;
    double best_m = 0;
    bool best_down = false;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        double y1 = MapCoord(Vertices[L->start]->y);
        double y2 = MapCoord(Vertices[L->end]->y);

        if (y1 == y2 || fmin(y1, y2) >= yc || fmax(y1, y2) <= yc)
            continue;

        double x1 = MapCoord(Vertices[L->start]->x);
        double x2 = MapCoord(Vertices[L->end]->x);

        double xc = x1 + (x2 - x1) * (yc - y1) / (y2 - y1);
        double m = xc - x;
        double d = fabs(m);

        // of equal distances the lower-numbered line wins
        if (d < best_dist)
        {
            best = n;
            best_dist = d;
            best_m = m;
            best_down = y1 > y2;
        }
    }

    if (best >= 0 && side)
    {
        if (best_dist < 0.01)
            *side = 0;
        else
            *side = (best_down == (best_m > 0)) ? +1 : -1;
    }
    return best;
}

int VerticalRayNearestLine(double x, double y, int *side)
{
    const double xc = x + 0.04;

    int best = -1;
    double best_dist = 9e9;
    double best_m = 0;
    bool best_left = false;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        double x1 = MapCoord(Vertices[L->start]->x);
        double x2 = MapCoord(Vertices[L->end]->x);

        if (x1 == x2 || fmin(x1, x2) >= xc || fmax(x1, x2) <= xc)
            continue;

        double y1 = MapCoord(Vertices[L->start]->y);
        double y2 = MapCoord(Vertices[L->end]->y);

        double yl = y1 + (y2 - y1) * (xc - x1) / (x2 - x1);
        double m = yl - y;
        double d = fabs(m);

        if (d < best_dist)
        {
            best = n;
            best_dist = d;
            best_m = m;
            best_left = x1 > x2;
        }
    }

    if (best >= 0 && side)
    {
        if (best_dist < 0.01)
            *side = 0;
        else
            *side = (best_left == (best_m < 0)) ? +1 : -1;
    }
    return best;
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

        if (fmin(y1, y2) < yc && yc < fmax(y1, y2))
        {
            double cross_x = x1 + (x2 - x1) * (yc - y1) / (y2 - y1);
            found |= (cross_x - x < 0) ? LEFT : RIGHT;
        }

        if (fmin(x1, x2) < xc && xc < fmax(x1, x2))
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
