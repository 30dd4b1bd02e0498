// Inside the nearest-object search: the measures that the plain passes and the indexed searches share,
// so both compute every distance with the very same operations, and the spatial index itself: uniform
// grids of the linedefs and of the vertices over copies of their coordinates, rebuilt on the first
// search after the level changed.
#ifndef VARNEL_E_HOVER_INDEX_H
#define VARNEL_E_HOVER_INDEX_H

#include <cmath>

struct line_ends_t
{
    double x1, y1, x2, y2;
};

// The approximate distance of the point from the line with these ends (see ApproxLineDistance).
inline double ApproxEndsDistance(const line_ends_t &e, double x, double y)
{
    const double dx = e.x2 - e.x1;
    const double dy = e.y2 - e.y1;

    // A zero-length line gives 0 / 0 here when the point is level with it: the NaN never compares
    // as near, which is what the callers want of a line that has no extent.
    if (fabs(dx) > fabs(dy))
    {
        if (dx > 0 ? x < e.x1 : x > e.x1) return hypot(x - e.x1, y - e.y1);
        if (dx > 0 ? x > e.x2 : x < e.x2) return hypot(x - e.x2, y - e.y2);
        return fabs(e.y1 + dy * (x - e.x1) / dx - y);
    }

    if (dy > 0 ? y < e.y1 : y > e.y1) return hypot(x - e.x1, y - e.y1);
    if (dy > 0 ? y > e.y2 : y < e.y2) return hypot(x - e.x2, y - e.y2);
    return fabs(e.x1 + dx * (y - e.y1) / dy - x);
}

// The best line of one axis ray so far.
struct ray_best_t
{
    int line = -1;
    double dist = 9e9;
    double m = 0;
    bool reversed = false; // horizontal ray: y1 > y2; vertical ray: x1 > x2

    // side of the point: 0 on the line, +1 right, -1 left
    int Side(bool vertical) const
    {
        if (dist < 0.01) return 0;
        bool toward = vertical ? (m < 0) : (m > 0);
        return (reversed == toward) ? +1 : -1;
    }
};

// Where one axis ray meets line n, whose ends are (p1, q1) and (p2, q2) with p the axis across the
// ray: the ray runs along q at level pc from the point's q. The horizontal ray passes (y, x), the
// vertical (x, y). False when the line does not strictly span the ray's level (a line along the ray
// never does); otherwise m is the signed offset of the crossing from the point.
inline bool RayCrossing(double p1, double q1, double p2, double q2, double pc, double q, double *m)
{
    if (!((p1 < pc && pc < p2) || (p2 < pc && pc < p1))) return false;
    *m = q1 + (q2 - q1) * (pc - p1) / (p2 - p1) - q;
    return true;
}

// The rays run a little above and right of the point, so that a vertex exactly on one is never met by
// two lines at once.
constexpr double RAY_OFFSET = 0.04;

// Indexed searches. Each gives exactly what the plain pass in ascending number gives, ties included.

// The linedef nearest to the point within tol (ApproxLineDistance, box test widened by tol), the
// higher number of equal distances; -1 when none.
int HoverIndex_NearestLine(double x, double y, double tol);

// The vertex nearest to the point within radius r whose position lies within box of it on both
// axes, the higher number of equal distances; -1 when none.
int HoverIndex_NearestVertex(double x, double y, double r, double box);

// The axis ray through the point (horizontal, or vertical when vertical is set): the line whose
// crossing is nearest, the lower number of equal distances; best->line stays -1 when none.
void HoverIndex_Ray(double x, double y, bool vertical, ray_best_t *best);

#endif
