// What a linedef side looks at: an axis ray from near the line's middle towards the side, the first other
// linedef it meets, and the sector on that line's facing side. The sector check builds two interval
// trees for its pass so that each ray visits only the lines whose extent can hold it.
#include "edit/e_sector.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "edit/e_main.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

    void Test(int n)
    {
        if (n == line || (ignore && ignore->get(n)))
            return;
        const LineDef *L = LineDefs[n];
        double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
        double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;

        double dist;
        if (vertical)
        {
            if (x1 == x2 || ox < std::min(x1, x2) || ox > std::max(x1, x2))
                return;
            dist = y1 + (ox - x1) * (y2 - y1) / (x2 - x1) - oy;
        }
        else
        {
            if (y1 == y2 || oy < std::min(y1, y2) || oy > std::max(y1, y2))
                return;
            dist = x1 + (oy - y1) * (x2 - x1) / (y2 - y1) - ox;
        }
        if (!positive)
            dist = -dist;
        if (!(dist > 0))
            return;
        if (best < 0 || dist < best_dist)
        {
            best = n;
            best_dist = dist;
        }
    }

    // The same, visiting lines in any order: of equal distances the lower number wins.
    void TestLowestWins(int n)
    {
        int old = best;
        double old_dist = best_dist;
        best = -1;
        Test(n);
        if (best < 0 || (old >= 0 && (old_dist < best_dist || (old_dist == best_dist && old < best))))
        {
            best = old;
            best_dist = old_dist;
        }
    }
};
} // namespace

// The index of a scoped pass: trees like the sector check's, walked with ties going to the lower line
// number, which gives exactly the plain pass's answers. It is kept after its scope and used again by
// a later one while the lines and vertices are what it was made from.
static interval_node_c *scope_x_tree = nullptr;
static interval_node_c *scope_y_tree = nullptr;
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

static uint64_t VertexKey(const Vertex *V) { return ((uint64_t)(uint32_t)V->x << 32) | (uint32_t)V->y; }

static bool KeptGeometryFits()
{
    if (!kept_valid || kept_lines.size() != LineDefs.size() || kept_verts.size() != Vertices.size())
        return false;
    for (size_t n = 0; n < LineDefs.size(); n++)
        if (kept_lines[n] != LineKey(LineDefs[n]))
            return false;
    for (size_t n = 0; n < Vertices.size(); n++)
        if (kept_verts[n] != VertexKey(Vertices[n]))
            return false;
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

unsigned OppositeScope_GeometryStamp()
{
    if (scope_depth == 0)
        return 0;
    if (checked_serial != scope_serial)
    {
        checked_serial = scope_serial;
        if (!KeptGeometryFits())
        {
            KeepGeometry();
            if (++geometry_stamp == 0)
                geometry_stamp = 1;
        }
    }
    return geometry_stamp;
}

opposite_scope_c::opposite_scope_c()
{
    if (scope_depth++ == 0)
    {
        if (++scope_serial == 0)
            scope_serial = 1;
    }
}

static void BuildScopeIndex()
{
    delete scope_x_tree;
    delete scope_y_tree;
    double x1 = 9e9, y1 = 9e9, x2 = -9e9, y2 = -9e9;
    for (const Vertex *V : Vertices)
    {
        x1 = std::min(x1, V->x / 4096.0);
        y1 = std::min(y1, V->y / 4096.0);
        x2 = std::max(x2, V->x / 4096.0);
        y2 = std::max(y2, V->y / 4096.0);
    }
    if (Vertices.empty())
        x1 = y1 = x2 = y2 = 0;
    scope_x_tree = new interval_node_c((int)floor(x1) - 8, (int)ceil(x2) + 8);
    scope_y_tree = new interval_node_c((int)floor(y1) - 8, (int)ceil(y2) + 8);
    FileLines(scope_x_tree, scope_y_tree);
}

opposite_scope_c::~opposite_scope_c() { --scope_depth; }

static void EnsureScopeIndex()
{
    unsigned stamp = OppositeScope_GeometryStamp();
    if (!scope_x_tree || index_stamp != stamp)
    {
        BuildScopeIndex();
        index_stamp = stamp;
    }
}

// Lines filed under the node whose extent on its axis may meet [lo, hi].
static void CollectRange(const interval_node_c *node, double lo, double hi, std::vector<int> &out)
{
    while (node)
    {
        out.insert(out.end(), node->lines.begin(), node->lines.end());
        if (!node->lo_child)
            return;
        bool lo_side = lo <= node->mid, hi_side = hi >= node->mid;
        if (lo_side && hi_side)
        {
            CollectRange(node->lo_child, lo, hi, out);
            node = node->hi_child;
        }
        else
            node = lo_side ? node->lo_child : node->hi_child;
    }
}

bool OppositeScope_LinesInBox(double x1, double y1, double x2, double y2, std::vector<int> &out)
{
    out.clear();
    if (scope_depth == 0 || opposite_x_tree)
        return false;
    EnsureScopeIndex();

    std::vector<int> cand;
    CollectRange(scope_x_tree, x1, x2, cand);
    // lines with no x extent are filed only by y
    std::vector<int> upright;
    CollectRange(scope_y_tree, y1, y2, upright);
    for (int n : upright)
        if (LineDefs[n]->Start()->x == LineDefs[n]->End()->x)
            cand.push_back(n);

    for (int n : cand)
    {
        const LineDef *L = LineDefs[n];
        double lx1 = L->Start()->x / 4096.0, ly1 = L->Start()->y / 4096.0;
        double lx2 = L->End()->x / 4096.0, ly2 = L->End()->y / 4096.0;
        if (std::max(lx1, lx2) < x1 || std::min(lx1, lx2) > x2 || std::max(ly1, ly2) < y1 ||
            std::min(ly1, ly2) > y2)
            continue;
        out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return true;
}

int OppositeLineDef(int line, int side, int *hit_side, const bitvec_c *ignore_lines)
{
    const LineDef *L = LineDefs[line];
    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double dx = L->End()->x / 4096.0 - x1, dy = L->End()->y / 4096.0 - y1;
    if (dx == 0 && dy == 0)
        return -1;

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

    bool trees = opposite_x_tree != nullptr;
    if (trees)
        SYS_ASSERT(ignore_lines == NULL);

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

    bool use_scope = !trees && scope_depth > 0;
    if (use_scope)
        EnsureScopeIndex();

    if (use_scope)
    {
        const interval_node_c *node = ray.vertical ? scope_x_tree : scope_y_tree;
        double at = ray.vertical ? ox : oy;
        while (node)
        {
            for (int n : node->lines)
                ray.TestLowestWins(n);
            if (!node->lo_child)
                break;
            // a line whose extent ends exactly at mid lies in both halves' walk only when filed above
            node = (at < node->mid) ? node->lo_child : node->hi_child;
        }
    }
    else if (trees)
    {
        const interval_node_c *node = ray.vertical ? opposite_x_tree : opposite_y_tree;
        double at = ray.vertical ? ox : oy;
        while (node)
        {
            for (int n : node->lines)
                ray.Test(n);
            if (!node->lo_child)
                break;
            node = (at < node->mid) ? node->lo_child : node->hi_child;
        }
    }
    else
    {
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
    if (hit < 0)
        return -1;
    return LineDefs[hit]->SectorOfSide(hit_side);
}
