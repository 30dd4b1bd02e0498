// The spatial index of the nearest-object search: a uniform grid of the linedefs (each listed in every
// cell its segment passes through) and one of the vertices, over copies of their coordinates. Built on
// the first search after the level changed; the listeners and the level clearing drop it (a moved
// vertex only updates it), and the array sizes are compared on every search as well. The searches
// visit cells nearest first and stop once no unvisited cell can hold a better object; ties are
// settled by number, so the order of the visit never shows in the answer.
#include "edit/e_hover.h"
#include "edit/e_hover_index.h"

#include "document/e_basis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// A grid of square cells over a box; cell (col, row) lists items[first[c] .. first[c + 1]) for
// c = row * cols + col.
struct grid_t
{
    double x0 = 0, y0 = 0; // the box's lowest corner
    double x_max = 0, y_max = 0;
    double size = 1; // a cell's side in map units
    int cols = 1, rows = 1;
    std::vector<int> first;
    std::vector<int> items;

    // The cell column (row) of a coordinate, clamped into the grid; NaN gives 0.
    int Col(double x) const { return Clamp(floor((x - x0) / size), cols); }
    int Row(double y) const { return Clamp(floor((y - y0) / size), rows); }

    double ColLo(int c) const { return x0 + c * size; }
    double RowLo(int r) const { return y0 + r * size; }

    static int Clamp(double f, int count)
    {
        if (!(f > 0)) return 0;
        if (f >= count - 1) return count - 1;
        return (int)f;
    }
};

// Cells of about one object each (grow times as wide), never smaller than a map unit, at most 1024
// on a side.
void Layout(grid_t &g, double min_x, double min_y, double max_x, double max_y, int count, double grow = 1)
{
    const double w = max_x - min_x;
    const double h = max_y - min_y;

    double size = sqrt(w * h / std::max(count, 1));
    size = std::max({size, w / 1023.0, h / 1023.0, 1.0}) * grow;

    g.x0 = min_x;
    g.y0 = min_y;
    g.x_max = max_x;
    g.y_max = max_y;
    g.size = size;
    // the same expression as Col and Row, so the far corner falls in the last cell
    g.cols = (int)floor(w / size) + 1;
    g.rows = (int)floor(h / size) + 1;
}

// Lays out the items from (cell, item) pairs, keeping each cell's items in ascending order.
void Fill(grid_t &g, const std::vector<std::pair<int, int>> &pairs)
{
    const int cells = g.cols * g.rows;
    g.first.assign(cells + 1, 0);
    for (const auto &p : pairs)
        g.first[p.first + 1]++;
    for (int c = 0; c < cells; c++)
        g.first[c + 1] += g.first[c];

    g.items.resize(pairs.size());
    std::vector<int> next(g.first.begin(), g.first.end() - 1);
    for (const auto &p : pairs)
        g.items[next[p.first]++] = p.second;
}

// A margin by which cells are widened when lines are entered and distances to cells are lowered
// when searching, far above the rounding of any coordinate in the grid or of the point asked about.
double Slack(const grid_t &g, double x, double y)
{
    return 1e-6 * (g.size + fabs(x) + fabs(y) + fabs(g.x0) + fabs(g.y0) + fabs(g.x_max) + fabs(g.y_max));
}

bool lines_valid = false;
bool vertices_valid = false;
int lines_built_for = -1; // NumLineDefs when built
int lines_built_vertices = -1;
int vertices_built_for = -1;

grid_t line_grid;
std::vector<line_ends_t> line_ends;

grid_t vertex_grid;
struct vertex_pos_t
{
    double x, y;
};
std::vector<vertex_pos_t> vertex_pos;

std::vector<std::pair<int, int>> build_pairs;

// Moved vertices keep the index: their new places and those of their lines are written into the
// copies, and the moved ones, which may now lie in cells that do not list them, are searched one by
// one beside the cells (cells listing them where they were only give them as candidates once more).
// Too many of them, or a move out of a grid's box, rebuild instead.
std::vector<int> moved_pending;   // vertices moved since the last search
std::vector<int> moved_lines;     // linedefs with a moved end, searched beside the line grid
std::vector<int> moved_vertices;  // vertices searched beside the vertex grid
std::vector<uint8_t> line_listed; // per linedef: in moved_lines
std::vector<uint8_t> vertex_listed;
std::vector<int> vertex_line_first; // the linedefs at each vertex, as at the line grid's build
std::vector<int> vertex_line_items;
const size_t MOVED_MAX = 4096;

// Calls emit(cell) for every cell that the line's segment passes through, row by row.
template <typename Emit> void RasterizeLine(const grid_t &g, const line_ends_t &e, double eps, Emit emit)
{
    const double lo_y = std::min(e.y1, e.y2);
    const double hi_y = std::max(e.y1, e.y2);
    const int r_lo = g.Row(lo_y - eps);
    const int r_hi = g.Row(hi_y + eps);

    for (int r = r_lo; r <= r_hi; r++)
    {
        // the part of the segment inside the row, widened a little
        double a = std::max(lo_y, g.RowLo(r) - eps);
        double b = std::min(hi_y, g.RowLo(r + 1) + eps);
        double xa = std::min(e.x1, e.x2);
        double xb = std::max(e.x1, e.x2);
        if (e.y1 != e.y2 && a <= b)
        {
            double ta = std::clamp((a - e.y1) / (e.y2 - e.y1), 0.0, 1.0);
            double tb = std::clamp((b - e.y1) / (e.y2 - e.y1), 0.0, 1.0);
            xa = e.x1 + ta * (e.x2 - e.x1);
            xb = e.x1 + tb * (e.x2 - e.x1);
            if (xa > xb) std::swap(xa, xb);
        }

        const int c_lo = g.Col(xa - eps);
        const int c_hi = g.Col(xb + eps);
        for (int c = c_lo; c <= c_hi; c++)
            emit(r * g.cols + c);
    }
}

void BuildLines()
{
    const int count = NumLineDefs;
    line_ends.resize(count);

    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int n = 0; n < count; n++)
    {
        const LineDef *L = LineDefs[n];
        const Vertex *v1 = Vertices[L->start];
        const Vertex *v2 = Vertices[L->end];
        line_ends_t &e = line_ends[n];
        e = {v1->x / 4096.0, v1->y / 4096.0, v2->x / 4096.0, v2->y / 4096.0};

        if (n == 0)
        {
            min_x = max_x = e.x1;
            min_y = max_y = e.y1;
        }
        min_x = std::min({min_x, e.x1, e.x2});
        max_x = std::max({max_x, e.x1, e.x2});
        min_y = std::min({min_y, e.y1, e.y2});
        max_y = std::max({max_y, e.y1, e.y2});
    }

    // Real maps list each line in a few cells; many long lines crossing the map (a broken or hostile
    // one) would list each in hundreds, so the cells grow until the lists stay within a budget.
    grid_t &g = line_grid;
    const size_t budget = 16 * (size_t)count + 65536;
    for (double grow = 1;; grow *= 2)
    {
        Layout(g, min_x, min_y, max_x, max_y, count, grow);
        const double eps = Slack(g, 0, 0);
        build_pairs.clear();
        for (int n = 0; n < count && build_pairs.size() <= budget; n++)
            RasterizeLine(g, line_ends[n], eps, [&](int cell) { build_pairs.emplace_back(cell, n); });
        if (build_pairs.size() <= budget || (g.cols == 1 && g.rows == 1)) break;
    }
    Fill(g, build_pairs);

    vertex_line_first.assign((size_t)NumVertices + 1, 0);
    for (const LineDef *L : LineDefs)
    {
        vertex_line_first[(size_t)L->start + 1]++;
        vertex_line_first[(size_t)L->end + 1]++;
    }
    for (int v = 0; v < NumVertices; v++)
        vertex_line_first[(size_t)v + 1] += vertex_line_first[(size_t)v];
    vertex_line_items.resize((size_t)vertex_line_first[(size_t)NumVertices]);
    std::vector<int> next(vertex_line_first.begin(), vertex_line_first.end() - 1);
    for (int n = 0; n < count; n++)
    {
        vertex_line_items[(size_t)next[(size_t)LineDefs[n]->start]++] = n;
        vertex_line_items[(size_t)next[(size_t)LineDefs[n]->end]++] = n;
    }
    moved_lines.clear();
    line_listed.assign((size_t)count, 0);

    lines_valid = true;
    lines_built_for = count;
    lines_built_vertices = NumVertices;
}

void BuildVertices()
{
    const int count = NumVertices;
    vertex_pos.resize(count);

    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (int n = 0; n < count; n++)
    {
        vertex_pos_t &p = vertex_pos[n];
        p = {Vertices[n]->x / 4096.0, Vertices[n]->y / 4096.0};
        if (n == 0)
        {
            min_x = max_x = p.x;
            min_y = max_y = p.y;
        }
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }

    grid_t &g = vertex_grid;
    Layout(g, min_x, min_y, max_x, max_y, count);

    build_pairs.clear();
    for (int n = 0; n < count; n++)
        build_pairs.emplace_back(g.Row(vertex_pos[n].y) * g.cols + g.Col(vertex_pos[n].x), n);
    Fill(g, build_pairs);
    moved_vertices.clear();
    vertex_listed.assign((size_t)count, 0);

    vertices_valid = true;
    vertices_built_for = count;
}

bool InsideBox(const grid_t &g, double x, double y)
{
    return x >= g.x0 && x <= g.x_max && y >= g.y0 && y <= g.y_max;
}

// Writes the pending moves into whichever index is built, or drops it.
void ApplyMoves()
{
    if (moved_pending.empty()) return;
    if (lines_valid && (lines_built_for != NumLineDefs || lines_built_vertices != NumVertices))
        lines_valid = false;
    if (vertices_valid && vertices_built_for != NumVertices) vertices_valid = false;
    for (int v : moved_pending)
    {
        if (v < 0 || v >= NumVertices)
        {
            lines_valid = vertices_valid = false;
            break;
        }
        const double x = Vertices[v]->x / 4096.0, y = Vertices[v]->y / 4096.0;
        if (vertices_valid)
        {
            if (!InsideBox(vertex_grid, x, y) || moved_vertices.size() >= MOVED_MAX)
                vertices_valid = false;
            else
            {
                vertex_pos[(size_t)v] = {x, y};
                if (!vertex_listed[(size_t)v]) moved_vertices.push_back(v);
                vertex_listed[(size_t)v] = 1;
            }
        }
        if (lines_valid)
        {
            if (!InsideBox(line_grid, x, y) || moved_lines.size() >= MOVED_MAX)
                lines_valid = false;
            else
                for (int k = vertex_line_first[(size_t)v]; k < vertex_line_first[(size_t)v + 1]; k++)
                {
                    const int n = vertex_line_items[(size_t)k];
                    const LineDef *L = LineDefs[n];
                    line_ends[(size_t)n] = {Vertices[L->start]->x / 4096.0, Vertices[L->start]->y / 4096.0,
                                            Vertices[L->end]->x / 4096.0, Vertices[L->end]->y / 4096.0};
                    if (!line_listed[(size_t)n]) moved_lines.push_back(n);
                    line_listed[(size_t)n] = 1;
                }
        }
    }
    moved_pending.clear();
}

void EnsureLines()
{
    ApplyMoves();
    if (!lines_valid || lines_built_for != NumLineDefs || lines_built_vertices != NumVertices) BuildLines();
}

void EnsureVertices()
{
    ApplyMoves();
    if (!vertices_valid || vertices_built_for != NumVertices) BuildVertices();
}

// Calls visit(cell) for the cells of the grid that overlap the square of half-side reach around the
// point, ring by ring from the point's cell outwards, until every cell left lies farther than bound()
// (lowered by slack) from the point.
template <typename Visit, typename Bound>
void VisitRings(const grid_t &g, double x, double y, double reach, double slack, Visit visit, Bound bound)
{
    const int c_lo = g.Col(x - reach - slack), c_hi = g.Col(x + reach + slack);
    const int r_lo = g.Row(y - reach - slack), r_hi = g.Row(y + reach + slack);
    const int cx = g.Col(x), cy = g.Row(y);
    const int k_max = std::max({cx - c_lo, c_hi - cx, cy - r_lo, r_hi - cy});

    for (int k = 0; k <= k_max; k++)
    {
        if (k > 0)
        {
            // whatever is left lies outside the block of rings 0 .. k-1
            double gap = std::min(
                {x - g.ColLo(cx - k + 1), g.ColLo(cx + k) - x, y - g.RowLo(cy - k + 1), g.RowLo(cy + k) - y});
            if (gap - slack > bound()) return;
        }

        for (int r = std::max(cy - k, r_lo); r <= std::min(cy + k, r_hi); r++)
        {
            const int *row = &g.first[r * g.cols];
            if (r == cy - k || r == cy + k)
            {
                for (int c = std::max(cx - k, c_lo); c <= std::min(cx + k, c_hi); c++)
                    visit(row[c], row[c + 1]);
            }
            else
            {
                if (cx - k >= c_lo) visit(row[cx - k], row[cx - k + 1]);
                if (cx + k <= c_hi) visit(row[cx + k], row[cx + k + 1]);
            }
        }
    }
}

// The nearest object to (x, y) among the moved ones and those the grid's rings out to reach list:
// dist(n) is its distance, negative when it is out of range; an equal distance goes to the higher
// number. -1 when none is in range.
template <typename Dist>
int NearestInGrid(const grid_t &g, const std::vector<int> &moved, double x, double y, double reach, Dist dist)
{
    int best = -1;
    double best_dist = 9e9;
    auto visit_one = [&](int n)
    {
        double d = dist(n);
        if (d < 0) return;
        if (d < best_dist || (d == best_dist && n > best))
        {
            best_dist = d;
            best = n;
        }
    };
    auto visit = [&](int from, int to)
    {
        for (int i = from; i < to; i++)
            visit_one(g.items[i]);
    };
    for (int n : moved)
        visit_one(n);
    VisitRings(g, x, y, reach, Slack(g, x, y), visit, [&] { return best_dist; });
    return best;
}

} // namespace

void NearObject_InvalidateIndex()
{
    lines_valid = false;
    vertices_valid = false;
    moved_pending.clear();
}

void NearObject_VertexMoved(int vertex)
{
    if (!lines_valid && !vertices_valid) return; // built afresh at the next search anyway
    if (moved_pending.size() >= MOVED_MAX) return NearObject_InvalidateIndex();
    moved_pending.push_back(vertex);
}

int HoverIndex_NearestLine(double x, double y, double tol)
{
    if (NumLineDefs == 0) return -1;
    EnsureLines();

    const double lo_x = x - tol, hi_x = x + tol;
    const double lo_y = y - tol, hi_y = y + tol;
    return NearestInGrid(line_grid, moved_lines, x, y, tol,
                         [&](int n)
                         {
                             const line_ends_t &e = line_ends[n];
                             if ((e.x1 < lo_x && e.x2 < lo_x) || (e.x1 > hi_x && e.x2 > hi_x) ||
                                 (e.y1 < lo_y && e.y2 < lo_y) || (e.y1 > hi_y && e.y2 > hi_y))
                                 return -1.0;
                             double d = ApproxEndsDistance(e, x, y);
                             return d > tol ? -1.0 : d;
                         });
}

int HoverIndex_NearestVertex(double x, double y, double r, double box)
{
    if (NumVertices == 0) return -1;
    EnsureVertices();

    return NearestInGrid(vertex_grid, moved_vertices, x, y, box,
                         [&](int n)
                         {
                             const double vx = vertex_pos[n].x;
                             const double vy = vertex_pos[n].y;
                             if (vx < x - box || vx > x + box || vy < y - box || vy > y + box) return -1.0;
                             double d = hypot(vx - x, vy - y);
                             return d > r ? -1.0 : d;
                         });
}

void HoverIndex_Ray(double x, double y, bool vertical, ray_best_t *best)
{
    if (NumLineDefs == 0) return;
    EnsureLines();

    const grid_t &g = line_grid;

    // the level the ray runs at, and the point's place along it
    const double pc = vertical ? x + RAY_OFFSET : y + RAY_OFFSET;
    const double q = vertical ? y : x;

    // only a line strictly spanning the level counts, and every line lies inside the grid's box
    if (vertical ? !(g.x0 < pc && pc < g.x_max) : !(g.y0 < pc && pc < g.y_max)) return;

    const double slack = Slack(g, x, y);
    const int level = vertical ? g.Col(pc) : g.Row(pc);
    const int count = vertical ? g.rows : g.cols;
    const int start = vertical ? g.Row(q) : g.Col(q);
    const double along0 = vertical ? g.y0 : g.x0;

    auto visit_one = [&](int n)
    {
        const line_ends_t &e = line_ends[n];
        double m;
        bool crosses = vertical ? RayCrossing(e.x1, e.y1, e.x2, e.y2, pc, q, &m)
                                : RayCrossing(e.y1, e.x1, e.y2, e.x2, pc, q, &m);
        if (!crosses) return;
        double d = fabs(m);
        if (d < best->dist || (d == best->dist && n < best->line))
        {
            best->line = n;
            best->dist = d;
            best->m = m;
            best->reversed = vertical ? e.x1 > e.x2 : e.y1 > e.y2;
        }
    };
    auto visit = [&](int cell)
    {
        const int cell_n = vertical ? cell * g.cols + level : level * g.cols + cell;
        for (int i = g.first[cell_n]; i < g.first[cell_n + 1]; i++)
            visit_one(g.items[i]);
    };

    // the moved lines, then the cells along the ray, nearest first in both directions
    for (int n : moved_lines)
        visit_one(n);
    visit(start);
    int lo = start - 1, hi = start + 1;
    for (;;)
    {
        double d_lo = (lo >= 0) ? q - (along0 + (lo + 1) * g.size) : HUGE_VAL;
        double d_hi = (hi < count) ? (along0 + hi * g.size) - q : HUGE_VAL;
        if (lo < 0 && hi >= count) return;
        if (d_lo <= d_hi)
        {
            if (d_lo - slack > best->dist) return;
            visit(lo--);
        }
        else
        {
            if (d_hi - slack > best->dist) return;
            visit(hi++);
        }
    }
}
