// Where a new vertex would split a linedef (the split point the highlight refresh keeps), and every
// existing vertex and crossed linedef that a drawn line meets, in order along it, with the splitting of
// the crossed lines. Read-only passes over the level except SplitLines.
#include "edit/e_linedef.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "grid/r_grid.h"
#include "document/m_view_seam.h"

#include <algorithm>
#include <cmath>

// Finds which linedef a new vertex would split and which vertices and linedefs a drawn line meets.
// ComputeSplitPoint takes its candidate from NearestSplittableLine, then places the point by ratio
// lock, grid or projection. FindCrossingPoints collects vertices first, cuts the drawn line into
// stretches between them and hands these to AddLineCrossings. SplitLines comes last and turns the
// crossed lines of that list into vertices. Vertices hold integers of 1/4096 unit, while the
// geometry is worked out in doubles of whole map units.
static long long Stored(double v)
{
    // 1.5 becomes 6144, the form vertices hold, so positions can be compared exactly.
    return std::llround(v * 4096.0);
}

void NearestSplittableLine(obj_ref_c &out, int ignore_vertex, double x, double y)
{
    out = obj_ref_c();

    // The reach in map units shrinks as the view zooms in: 9.5 at scale 1, 3.5 at scale 4.
    const double t = std::ceil(8 / grid.Scale) + 1.5;
    // A line shorter than this on both axes is not offered for splitting; outside UDMF a 3 by 3
    // line is skipped and a 4 by 0 line is kept.
    const double m = (Level_format == MAPF_UDMF) ? 0.2 : 4;

    int best = -1;
    double best_dist = 9e9;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        // A vertex lies on the lines that use it, so without this skip they would win at distance
        // zero.
        if (L->start == ignore_vertex || L->end == ignore_vertex) continue;

        double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
        double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;

        if (x - t > std::max(x1, x2) || std::min(x1, x2) > x + t || y - t > std::max(y1, y2) ||
            std::min(y1, y2) > y + t)
            continue;
        if ((x == x1 && y == y1) || (x == x2 && y == y2)) continue;
        if (fabs(x2 - x1) < m && fabs(y2 - y1) < m) continue;

        double d = ApproxLineDistance(L, x, y);
        if (!(d <= t)) continue;
        // On a tie the higher-numbered line wins.
        if (d <= best_dist)
        {
            best_dist = d;
            best = n;
        }
    }

    if (best >= 0) out = obj_ref_c(OBJ_LINEDEFS, best, 0);
}

// After a refusal split_x and split_y may still hold the rejected point, so callers must look at
// line.num first.
void ComputeSplitPoint(obj_ref_c &line, double &split_x, double &split_y, double x, double y,
                       int ignore_vertex)
{
    split_x = 0;
    split_y = 0;
    NearestSplittableLine(line, ignore_vertex, x, y);
    if (line.num < 0) return;

    const LineDef *L = LineDefs[line.num];
    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
    double len = hypot(x2 - x1, y2 - y1);

    auto no_split = [&]()
    {
        line.num = -1;
        line.parts = 0;
    };

    if (grid.ratio > 0 && edit.action == ACTION_DRAW_LINE && is_vertex(edit.draw_from.num))
    {
        const Vertex *from = Vertices[edit.draw_from.num];
        double vx = from->x / 4096.0, vy = from->y / 4096.0;
        double px = x, py = y;
        grid.ApplyRatioLock(&px, &py, vx, vy);
        // With the locked point practically on the start vertex there is no direction to intersect
        // with.
        if (fabs(vx - px) < 0.1 && fabs(vy - py) < 0.1) return no_split();

        // Signed distances of the linedef's two ends from the locked direction; opposite signs
        // mean that it passes between them.
        double a = PerpDist(x1, y1, vx, vy, px, py);
        double b = PerpDist(x2, y2, vx, vy, px, py);
        if (!((a < -0.02 && b > 0.02) || (a > 0.02 && b < -0.02))) return no_split();

        // Distances of 3 and -1 give t = 0.75, three quarters of the way from start to end. The
        // signs differ, so the divisor cannot be zero.
        double t = a / (a - b);
        split_x = x1 + t * (x2 - x1);
        split_y = y1 + t * (y2 - y1);
    }
    else if (grid.snap)
    {
        split_x = Geom_SnapAlways(x);
        split_y = Geom_SnapAlways(y);
        long long sx = Stored(split_x), sy = Stored(split_y);
        if ((sx == L->Start()->x && sy == L->Start()->y) || (sx == L->End()->x && sy == L->End()->y))
            return no_split();
        // A grid point need not lie on the line: one 100 units long accepts a point up to 20 units
        // off it.
        if (fabs(PerpDist(split_x, split_y, x1, y1, x2, y2)) > 0.2 * len) return no_split();
    }
    else
    {
        split_x = x;
        split_y = y;
        MoveCoordOntoLineDef(line.num, &split_x, &split_y);
    }

    // Also refuses points beyond the ends, which a projection onto the infinite line can give.
    double along = AlongDist(split_x, split_y, x1, y1, x2, y2);
    if (along < 0.05 || along > len - 0.05) return no_split();
}

void SplittableLineAtVertex(obj_ref_c &out, int vertex)
{
    const Vertex *V = Vertices[vertex];
    NearestSplittableLine(out, vertex, V->x / 4096.0, V->y / 4096.0);
}

// ---- crossings ----------------------------------------------------------------------------------------

void crossing_list_c::AddVertex(int vertex, double along)
{
    const Vertex *V = Vertices[vertex];
    points.push_back({vertex, -1, V->x / 4096.0, V->y / 4096.0, along});
}

// A crossed-line point keeps its line number even after SplitLines gives it a vertex, so it does
// not count here.
bool crossing_list_c::HasVertex(int vertex) const
{
    for (const crossing_point_c &p : points)
        if (p.line < 0 && p.vertex == vertex) return true;
    return false;
}

bool crossing_list_c::HasLine(int line) const
{
    for (const crossing_point_c &p : points)
        if (p.line == line) return true;
    return false;
}

static void SortByAlong(crossing_list_c &list)
{
    std::sort(list.points.begin(), list.points.end(),
              [](const crossing_point_c &a, const crossing_point_c &b) { return a.along < b.along; });
}

void FindCrossingPoints(crossing_list_c &list, double x1, double y1, int vertex_a, double x2, double y2,
                        int vertex_b)
{
    list.clear();
    list.start_x = x1;
    list.start_y = y1;
    list.end_x = x2;
    list.end_y = y2;

    // The catch radius for vertices is 4 units at scale 1 and 2 at scale 4, held between 1 and 12.
    double r = 4 * sqrt(1 / grid.Scale);
    r = std::clamp(r, 1.0, 12.0);

    double len = hypot(x2 - x1, y2 - y1);
    if (len < 0.01) return;

    long long s_x = Stored(x1), s_y = Stored(y1), e_x = Stored(x2), e_y = Stored(y2);

    for (int v = 0; v < NumVertices; v++)
    {
        if (v == vertex_a || v == vertex_b) continue;
        const Vertex *V = Vertices[v];
        // Skips other vertices stacked exactly on either end, which the number test above lets
        // through.
        if ((V->x == s_x && V->y == s_y) || (V->x == e_x && V->y == e_y)) continue;
        double vx = V->x / 4096.0, vy = V->y / 4096.0;
        if (fabs(PerpDist(vx, vy, x1, y1, x2, y2)) > r) continue;
        double a = AlongDist(vx, vy, x1, y1, x2, y2);
        if (a > 0.1 && a < len - 0.1) list.AddVertex(v, a);
    }

    SortByAlong(list);

    // A copy, because AddLineCrossings appends to list.points; walking the list itself would break
    // the iteration and take crossed lines for stretch ends.
    std::vector<crossing_point_c> verts = list.points;
    double ax = x1, ay = y1;
    for (const crossing_point_c &p : verts)
    {
        // A caught vertex can lie up to r off the straight line, so crossings are tested on the
        // bent path through the vertices.
        AddLineCrossings(list, ax, ay, p.x, p.y);
        ax = p.x;
        ay = p.y;
    }
    AddLineCrossings(list, ax, ay, x2, y2);

    SortByAlong(list);
}

void AddLineCrossings(crossing_list_c &list, double ax, double ay, double bx, double by)
{
    if (fabs(ax - bx) < 0.1 && fabs(ay - by) < 0.1) return;

    const double sx1 = list.start_x, sy1 = list.start_y, sx2 = list.end_x, sy2 = list.end_y;
    // Measured along the whole drawn line, not the stretch, so that points from different
    // stretches sort together.
    double along_a = AlongDist(ax, ay, sx1, sy1, sx2, sy2);
    double along_b = AlongDist(bx, by, sx1, sy1, sx2, sy2);

    double lo_x = std::min(ax, bx) - 0.25, hi_x = std::max(ax, bx) + 0.25;
    double lo_y = std::min(ay, by) - 0.25, hi_y = std::max(ay, by) + 0.25;

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        const Vertex *S = L->Start(), *E = L->End();
        double x1 = S->x / 4096.0, y1 = S->y / 4096.0;
        double x2 = E->x / 4096.0, y2 = E->y / 4096.0;

        if (std::max(x1, x2) < lo_x || std::min(x1, x2) > hi_x || std::max(y1, y2) < lo_y ||
            std::min(y1, y2) > hi_y)
            continue;
        if (S->x == E->x && S->y == E->y) continue;
        // A line found on an earlier stretch, or joined at a listed vertex, must not be crossed
        // again.
        if (list.HasLine(n) || list.HasVertex(L->start) || list.HasVertex(L->end)) continue;

        double d1 = PerpDist(x1, y1, ax, ay, bx, by);
        double d2 = PerpDist(x2, y2, ax, ay, bx, by);
        // Both ends must be more than 0.2 clear of the stretch, on opposite sides; a line that
        // just touches it is no crossing.
        if (!((d1 < -0.2 && d2 > 0.2) || (d1 > 0.2 && d2 < -0.2))) continue;

        double t = d1 / (d1 - d2);
        double px = x1 + t * (x2 - x1), py = y1 + t * (y2 - y1);
        double along = AlongDist(px, py, sx1, sy1, sx2, sy2);
        if (!(along_a + 0.1 < along && along < along_b - 0.1)) continue;

        list.points.push_back({-1, n, px, py, along});
    }
}

void crossing_list_c::SplitLines()
{
    // AddLineCrossings lists a linedef at most once, so one split per line number is enough.
    for (crossing_point_c &p : points)
    {
        if (p.line < 0) continue;
        // Outside UDMF the point is rounded to a whole unit: when that lands on an end of the crossed
        // line, the line is joined at that end instead of being split into a zero-length piece.
        const LineDef *L = LineDefs[p.line];
        int x = CoordFromDouble(p.x), y = CoordFromDouble(p.y);
        if (x == L->Start()->x && y == L->Start()->y)
            p.vertex = L->start;
        else if (x == L->End()->x && y == L->End()->y)
            p.vertex = L->end;
        else
        {
            p.vertex = Geom_NewVertex(p.x, p.y);
            SplitLineDefAtVertex(p.line, p.vertex);
        }
    }
}
