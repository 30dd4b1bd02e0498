// What a linedef side looks at: an axis ray from near the line's middle towards the side, the first other
// linedef it meets, and the sector on that line's facing side. Inside a scope or the sector check's pass
// the rays step through a block grid of the lines' boxes, so a ray reads only the blocks near its origin.
#include "edit/e_sector.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "edit/e_main.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

static void NewPass();

interval_node_c *opposite_x_tree = nullptr;
interval_node_c *opposite_y_tree = nullptr;

interval_node_c::interval_node_c(int lo_, int hi_) : lo(lo_), hi(hi_), mid((lo_ + hi_) / 2)
{
    if (hi - lo > 320)
    {
        lo_child = new interval_node_c(lo, mid);
        hi_child = new interval_node_c(mid, hi);
    }
}

interval_node_c::~interval_node_c()
{
    delete lo_child;
    delete hi_child;
}

void interval_node_c::AddLine(int line, int lo_, int hi_)
{
    interval_node_c *node = this;
    for (;;)
    {
        if (node->lo_child && node->lo_child->lo < lo_ && hi_ < node->lo_child->hi)
            node = node->lo_child;
        else if (node->hi_child && node->hi_child->lo < lo_ && hi_ < node->hi_child->hi)
            node = node->hi_child;
        else
            break;
    }
    node->lines.push_back(line);
}

static void FileLines(interval_node_c *x_tree, interval_node_c *y_tree)
{
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        const Vertex *S = L->Start(), *E = L->End();
        if (S->x != E->x)
        {
            double a = S->x / 4096.0, b = E->x / 4096.0;
            x_tree->AddLine(n, (int)floor(std::min(a, b)), (int)ceil(std::max(a, b)));
        }
        if (S->y != E->y)
        {
            double a = S->y / 4096.0, b = E->y / 4096.0;
            y_tree->AddLine(n, (int)floor(std::min(a, b)), (int)ceil(std::max(a, b)));
        }
    }
}

void OppositeTrees_Build()
{
    OppositeTrees_Free();
    MapBounds_Recalc();

    opposite_x_tree = new interval_node_c((int)(bounds_min_x - 8), (int)(bounds_max_x + 8));
    opposite_y_tree = new interval_node_c((int)(bounds_min_y - 8), (int)(bounds_max_y + 8));
    FileLines(opposite_x_tree, opposite_y_tree);
    NewPass();
}

void OppositeTrees_Free()
{
    delete opposite_x_tree;
    opposite_x_tree = nullptr;
    delete opposite_y_tree;
    opposite_y_tree = nullptr;
}

namespace
{
// The state of one cast: the origin, the axis and direction, and the best hit so far.
struct ray_cast_t
{
    int line;
    bool vertical; // the ray runs along y, at x = ox
    double ox, oy;
    bool positive; // towards +y (vertical) or +x
    const bitvec_c *ignore;
    int best = -1;
    double best_dist = 0;

    // Lines may come in any order and more than once: the nearest wins, of equal distances the lower
    // number, which is what one pass in ascending number keeping the first of equals gives.
    void Test(int n)
    {
        if (n == line || (ignore && ignore->get(n))) return;
        const LineDef *L = LineDefs[n];
        double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
        double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;

        double dist;
        if (vertical)
        {
            if (x1 == x2 || ox < std::min(x1, x2) || ox > std::max(x1, x2)) return;
            dist = y1 + (ox - x1) * (y2 - y1) / (x2 - x1) - oy;
        }
        else
        {
            if (y1 == y2 || oy < std::min(y1, y2) || oy > std::max(y1, y2)) return;
            dist = x1 + (oy - y1) * (x2 - x1) / (y2 - y1) - ox;
        }
        if (!positive) dist = -dist;
        if (!(dist > 0)) return;
        if (best < 0 || dist < best_dist || (dist == best_dist && n < best))
        {
            best = n;
            best_dist = dist;
        }
    }
};

// The ray index: every linedef with length filed in the blocks of a uniform grid that its bounding box
// covers (stored coordinates, so filing is exact), with the blocks of each column and of each row that
// hold anything, so a ray steps outward from its origin block by block and stops at the first block
// that lies beyond its best hit, or past the last filled block of its column or row.
struct ray_grid_t
{
    int64_t gx = 0, gy = 0, cell = 1;
    int cols = 0, rows = 0;
    std::vector<int> first, items;   // per block (row-major), into items; one entry more
    std::vector<int> col_lo, col_hi; // per column: the lowest and highest filled row
    std::vector<int> row_lo, row_hi; // per row: the lowest and highest filled column

    int Col(int64_t x) const
    {
        if (x < gx) return 0;
        return (int)std::min<int64_t>((x - gx) / cell, cols - 1);
    }
    int Row(int64_t y) const
    {
        if (y < gy) return 0;
        return (int)std::min<int64_t>((y - gy) / cell, rows - 1);
    }
    // map units, where the block edges are
    double ColEdge(int c) const { return (double)(gx + (int64_t)c * cell) / 4096.0; }
    double RowEdge(int r) const { return (double)(gy + (int64_t)r * cell) / 4096.0; }
};
} // namespace

static ray_grid_t ray_grid;

// The index of a pass (a scope, or the sector check between building and freeing its trees): a block
// grid of the lines' boxes, kept after its pass and used again by a later one while the lines and
// vertices are what it was made from.
static unsigned index_stamp = 0;
static int scope_depth = 0;
static unsigned scope_serial = 0;

// What the kept index and tables were made from: each line's two vertex numbers (either order, so a
// reversed line still fits) and every vertex's place; checked once per scope, at its first need.
static std::vector<uint64_t> kept_lines, kept_verts;
static bool kept_valid = false;
static unsigned geometry_stamp = 1;
static unsigned checked_serial = 0;

static uint64_t LineKey(const LineDef *L)
{
    uint32_t a = (uint32_t)std::min(L->start, L->end), b = (uint32_t)std::max(L->start, L->end);
    return ((uint64_t)a << 32) | b;
}

static uint64_t VertexKey(const Vertex *V)
{
    return ((uint64_t)(uint32_t)V->x << 32) | (uint32_t)V->y;
}

static bool KeptGeometryFits()
{
    if (!kept_valid || kept_lines.size() != LineDefs.size() || kept_verts.size() != Vertices.size())
        return false;
    for (size_t n = 0; n < LineDefs.size(); n++)
        if (kept_lines[n] != LineKey(LineDefs[n])) return false;
    for (size_t n = 0; n < Vertices.size(); n++)
        if (kept_verts[n] != VertexKey(Vertices[n])) return false;
    return true;
}

static void KeepGeometry()
{
    kept_lines.resize(LineDefs.size());
    for (size_t n = 0; n < LineDefs.size(); n++)
        kept_lines[n] = LineKey(LineDefs[n]);
    kept_verts.resize(Vertices.size());
    for (size_t n = 0; n < Vertices.size(); n++)
        kept_verts[n] = VertexKey(Vertices[n]);
    kept_valid = true;
}

static unsigned PassGeometryStamp()
{
    if (checked_serial != scope_serial)
    {
        checked_serial = scope_serial;
        if (!KeptGeometryFits())
        {
            KeepGeometry();
            if (++geometry_stamp == 0) geometry_stamp = 1;
        }
    }
    return geometry_stamp;
}

unsigned OppositeScope_GeometryStamp()
{
    return scope_depth == 0 ? 0 : PassGeometryStamp();
}

// Each pass checks the geometry again at its first need.
static void NewPass()
{
    if (++scope_serial == 0) scope_serial = 1;
}

opposite_scope_c::opposite_scope_c()
{
    if (scope_depth++ == 0) NewPass();
}

opposite_scope_c::~opposite_scope_c()
{
    --scope_depth;
}

// A coordinate in map units as the stored value at or below it, kept in a range the grid can take.
static int64_t StoredFloor(double v)
{
    double s = floor(v * 4096.0);
    if (!(s > -1e15)) s = -1e15;
    if (s > 1e15) s = 1e15;
    return (int64_t)s;
}

static bool HasLength(const LineDef *L)
{
    return L->Start()->x != L->End()->x || L->Start()->y != L->End()->y;
}

static void BuildRayGrid()
{
    ray_grid_t &G = ray_grid;
    G = ray_grid_t();

    std::vector<int> lines;
    int64_t lo_x = INT64_MAX, lo_y = INT64_MAX, hi_x = INT64_MIN, hi_y = INT64_MIN;
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!HasLength(L)) continue;
        lines.push_back(n);
        const Vertex *S = L->Start(), *E = L->End();
        lo_x = std::min<int64_t>(lo_x, std::min(S->x, E->x));
        hi_x = std::max<int64_t>(hi_x, std::max(S->x, E->x));
        lo_y = std::min<int64_t>(lo_y, std::min(S->y, E->y));
        hi_y = std::max<int64_t>(hi_y, std::max(S->y, E->y));
    }
    if (lines.empty())
    {
        G.cols = G.rows = 1;
        G.first.assign(2, 0);
        G.col_lo.assign(1, 1);
        G.col_hi.assign(1, 0);
        G.row_lo.assign(1, 1);
        G.row_hi.assign(1, 0);
        return;
    }

    // about one block for every two lines, none below 32 map units; coarser when the boxes of long
    // lines would fill too many blocks
    const double w = (double)(hi_x - lo_x) + 1, h = (double)(hi_y - lo_y) + 1;
    const double n_lines = (double)lines.size();
    int64_t cell = std::max<int64_t>((int64_t)32 << 12, (int64_t)(sqrt(w * h * 2 / n_lines)) + 1);
    for (;;)
    {
        double blocks = (floor((hi_x - lo_x) / (double)cell) + 1) * (floor((hi_y - lo_y) / (double)cell) + 1);
        if (blocks > 2 * n_lines + 64)
        {
            cell *= 2;
            continue;
        }
        double filed = 0;
        for (int n : lines)
        {
            const Vertex *S = LineDefs[n]->Start(), *E = LineDefs[n]->End();
            filed += (double)(std::abs((int64_t)S->x - E->x) / cell + 2) *
                     (double)(std::abs((int64_t)S->y - E->y) / cell + 2);
        }
        if (filed > 16 * n_lines + 1024 && cell < (int64_t)std::max(w, h))
        {
            cell *= 2;
            continue;
        }
        break;
    }
    G.gx = lo_x;
    G.gy = lo_y;
    G.cell = cell;
    G.cols = (int)((hi_x - lo_x) / cell) + 1;
    G.rows = (int)((hi_y - lo_y) / cell) + 1;

    const size_t blocks = (size_t)G.cols * G.rows;
    G.first.assign(blocks + 1, 0);
    G.col_lo.assign((size_t)G.cols, G.rows);
    G.col_hi.assign((size_t)G.cols, -1);
    G.row_lo.assign((size_t)G.rows, G.cols);
    G.row_hi.assign((size_t)G.rows, -1);
    for (int pass = 0; pass < 2; pass++)
    {
        std::vector<int> fill;
        if (pass == 1)
        {
            for (size_t b = 0; b < blocks; b++)
                G.first[b + 1] += G.first[b];
            G.items.resize((size_t)G.first[blocks]);
            fill.assign(G.first.begin(), G.first.end() - 1);
        }
        for (int n : lines)
        {
            const Vertex *S = LineDefs[n]->Start(), *E = LineDefs[n]->End();
            int c1 = G.Col(std::min(S->x, E->x)), c2 = G.Col(std::max(S->x, E->x));
            int r1 = G.Row(std::min(S->y, E->y)), r2 = G.Row(std::max(S->y, E->y));
            for (int r = r1; r <= r2; r++)
                for (int c = c1; c <= c2; c++)
                {
                    size_t b = (size_t)r * G.cols + c;
                    if (pass == 0)
                        G.first[b + 1]++;
                    else
                        G.items[(size_t)fill[b]++] = n;
                }
            if (pass == 0)
            {
                for (int c = c1; c <= c2; c++)
                {
                    G.col_lo[c] = std::min(G.col_lo[c], r1);
                    G.col_hi[c] = std::max(G.col_hi[c], r2);
                }
                for (int r = r1; r <= r2; r++)
                {
                    G.row_lo[r] = std::min(G.row_lo[r], c1);
                    G.row_hi[r] = std::max(G.row_hi[r], c2);
                }
            }
        }
    }
}

// A pass is open while a scope lives or the sector check's trees exist; the index is then rebuilt at
// the first cast that finds the lines or vertices changed since it was made.
static bool PassOpen()
{
    return scope_depth > 0 || opposite_x_tree != nullptr;
}

static void EnsureRayGrid()
{
    unsigned stamp = PassGeometryStamp();
    if (ray_grid.first.empty() || index_stamp != stamp)
    {
        BuildRayGrid();
        index_stamp = stamp;
    }
}

bool OppositeScope_LinesInBox(double x1, double y1, double x2, double y2, std::vector<int> &out)
{
    out.clear();
    if (scope_depth == 0 || opposite_x_tree) return false;
    EnsureRayGrid();

    const ray_grid_t &G = ray_grid;
    int c1 = G.Col(StoredFloor(x1)), c2 = G.Col(StoredFloor(x2));
    int r1 = G.Row(StoredFloor(y1)), r2 = G.Row(StoredFloor(y2));
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
        {
            size_t b = (size_t)r * G.cols + c;
            for (int i = G.first[b]; i < G.first[b + 1]; i++)
            {
                const LineDef *L = LineDefs[G.items[(size_t)i]];
                double lx1 = L->Start()->x / 4096.0, ly1 = L->Start()->y / 4096.0;
                double lx2 = L->End()->x / 4096.0, ly2 = L->End()->y / 4096.0;
                if (std::max(lx1, lx2) < x1 || std::min(lx1, lx2) > x2 || std::max(ly1, ly2) < y1 ||
                    std::min(ly1, ly2) > y2)
                    continue;
                out.push_back(G.items[(size_t)i]);
            }
        }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

// Steps the ray through the index. A line no block so far has held lies wholly beyond the next block's
// near edge, so once the best hit is nearer than that edge (with room for the rounding of a hit's
// place) no later line can win or tie.
static void MarchRay(ray_cast_t &ray)
{
    const ray_grid_t &G = ray_grid;
    const double slack = 1.0 / 1024;
    // a vertical ray walks the rows of its column, any other the columns of its row
    int c = G.Col(StoredFloor(ray.ox));
    int r = G.Row(StoredFloor(ray.oy));
    int &along = ray.vertical ? r : c;
    const double origin = ray.vertical ? ray.oy : ray.ox;
    int step = ray.positive ? 1 : -1;
    int last = ray.vertical ? (ray.positive ? G.col_hi[c] : G.col_lo[c])
                            : (ray.positive ? G.row_hi[r] : G.row_lo[r]);
    for (; ray.positive ? along <= last : along >= last; along += step)
    {
        size_t b = (size_t)r * G.cols + c;
        for (int i = G.first[b]; i < G.first[b + 1]; i++)
            ray.Test(G.items[(size_t)i]);
        if (ray.best >= 0)
        {
            int edge_at = ray.positive ? along + 1 : along;
            double at = ray.vertical ? G.RowEdge(edge_at) : G.ColEdge(edge_at);
            double edge = ray.positive ? at - origin : origin - at;
            if (ray.best_dist < edge - slack) return;
        }
    }
}

int OppositeLineDef(int line, int side, int *hit_side, const bitvec_c *ignore_lines)
{
    const LineDef *L = LineDefs[line];
    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double dx = L->End()->x / 4096.0 - x1, dy = L->End()->y / 4096.0 - y1;
    if (dx == 0 && dy == 0) return -1;

    double ox = x1 + dx / 2, oy = y1 + dy / 2;
    if (fabs(dy) >= fabs(dx) && fabs(dy) >= 2)
    {
        oy += 0.4;
        ox += 0.4 * dx / dy;
    }
    else if (fabs(dx) > fabs(dy) && fabs(dx) >= 2)
    {
        ox += 0.4;
        oy += 0.4 * dy / dx;
    }

    if (opposite_x_tree) SYS_ASSERT(ignore_lines == NULL);

    ray_cast_t ray;
    ray.line = line;
    ray.ox = ox;
    ray.oy = oy;
    ray.ignore = ignore_lines;
    ray.vertical = fabs(dx) > fabs(dy);
    if (ray.vertical)
        ray.positive = (dx > 0) == (side <= 0);
    else
        ray.positive = (dy < 0) == (side <= 0);

    if (PassOpen())
    {
        EnsureRayGrid();
        MarchRay(ray);
    }
    else
    {
        // a lone cast: one pass costs less than making the index
        for (int n = 0; n < NumLineDefs; n++)
            ray.Test(n);
    }

    if (ray.best >= 0 && hit_side)
    {
        const LineDef *H = LineDefs[ray.best];
        bool same_way = ray.vertical ? ((dx > 0) == (H->End()->x > H->Start()->x))
                                     : ((dy > 0) == (H->End()->y > H->Start()->y));
        *hit_side = same_way ? -side : side;
    }
    return ray.best;
}

int OppositeSector(int line, int side)
{
    int hit_side = 0;
    int hit = OppositeLineDef(line, side, &hit_side, nullptr);
    if (hit < 0) return -1;
    return LineDefs[hit]->SectorOfSide(hit_side);
}
