// The quad tree over a seg list: segs held by the smallest area that contains them, with counts per
// area, so that the cost of a partition can count a whole area on one side at once.
#include "bsp/bsp_local.h"

#include <cmath>
#include <algorithm>
#include <vector>

// Quad-tree nodes are many and short-lived, so they are recycled.
static std::vector<void *> quad_free_list;

void *bsp_quad_c::operator new(size_t size)
{
    if (!quad_free_list.empty())
    {
        void *p = quad_free_list.back();
        quad_free_list.pop_back();
        return p;
    }
    return ::operator new(size);
}

void bsp_quad_c::operator delete(void *p)
{
    quad_free_list.push_back(p);
}

void FreeQuadCache()
{
    for (void *p : quad_free_list)
        ::operator delete(p);
    quad_free_list.clear();
    quad_free_list.shrink_to_fit();
}

// An area wider or higher than 320 units has two halves; they are only made when a seg goes into one,
// since every walk of the tree passes over empty halves. Where the area divides is found once here:
// every seg added to the tree walks through it.
bsp_quad_c::bsp_quad_c(int X1, int Y1, int X2, int Y2)
    : x1(X1), y1(Y1), x2(X2), y2(Y2), children{nullptr, nullptr}, real_count(0), mini_count(0), segs(nullptr)
{
    int w = x2 - x1, h = y2 - y1;
    if (!HasHalves())
        split_axis = -1, split_mid = 0;
    else if (w >= h)
        split_axis = 0, split_mid = x1 + w / 2;
    else
        split_axis = 1, split_mid = y1 + h / 2;
    split_at = split_mid;
}

bsp_quad_c::~bsp_quad_c()
{
    delete children[0];
    delete children[1];
}

bsp_quad_c *bsp_quad_c::MakeHalf(int c) const
{
    if (split_axis == 0)
        return c ? new bsp_quad_c(split_mid, y1, x2, y2) : new bsp_quad_c(x1, y1, split_mid, y2);
    return c ? new bsp_quad_c(x1, split_mid, x2, y2) : new bsp_quad_c(x1, y1, x2, split_mid);
}

// Each node's counts first hold only the segs it holds itself; the totals of the areas below are
// summed once the whole list is in, instead of bumped on the way down by every seg.
static void SumCounts(bsp_quad_c *node)
{
    for (int c = 0; c < 2; c++)
    {
        bsp_quad_c *child = node->children[c];
        if (!child) continue;
        SumCounts(child);
        node->real_count += child->real_count;
        node->mini_count += child->mini_count;
    }
}

// A node of a walk down the tree, and the bounds a seg's extent must lie strictly within to be sent
// down to it from the top.
struct quad_step_t
{
    bsp_quad_c *node;
    double lo[2], hi[2];
};

void bsp_quad_c::AddSegs(bsp_seg_c *list)
{
    if (split_axis < 0)
    {
        // An area with no halves (as most of a tree's small lists have) holds every seg itself, in
        // the order the walk below gives, and the ends need not be read.
        bsp_seg_c *held = segs;
        int reals = 0, total = 0;
        while (list)
        {
            bsp_seg_c *seg = list;
            list = seg->next;
            seg->next = held;
            held = seg;
            reals += seg->linedef >= 0;
            total++;
        }
        segs = held;
        real_count += reals;
        mini_count += total - reals;
        return;
    }
    // The walk down of the last seg, with the bounds (strict: both ends beyond them) within which a
    // seg's extent takes the walk from the top down to each node of it. Segs come in runs from the
    // same area, so a seg mostly takes the last one's walk as far as one of those nodes, and its walk
    // begins there: the nodes above it would only send it the same way again.
    static thread_local std::vector<quad_step_t> walk;
    if (walk.empty()) walk.resize(64);
    walk[0] = quad_step_t{this, {-HUGE_VAL, -HUGE_VAL}, {HUGE_VAL, HUGE_VAL}};
    size_t depth = 0;
    while (list)
    {
        bsp_seg_c *seg = list;
        list = seg->next;
        // The walk down for a seg is hard to foresee, and a wrong guess throws away the work begun
        // after it: the next seg's ends are asked for before it.
        if (list)
        {
            __builtin_prefetch(list->start);
            __builtin_prefetch(list->end);
            __builtin_prefetch(list->next);
        }

        // the seg's extent along x (axis 0) and y (axis 1)
        const double sx = seg->StartX(), sy = seg->StartY(), ex = seg->EndX(), ey = seg->EndY();
        const double lo[2] = {std::min(sx, ex), std::min(sy, ey)};
        const double hi[2] = {std::max(sx, ex), std::max(sy, ey)};

        // the deepest node of the last walk this seg's walk reaches (the top always)
        while (depth > 0)
        {
            const quad_step_t &at = walk[depth];
            if (lo[0] > at.lo[0] && hi[0] < at.hi[0] && lo[1] > at.lo[1] && hi[1] < at.hi[1]) break;
            depth--;
        }
        bsp_quad_c *node = walk[depth].node;
        for (int axis; (axis = node->split_axis) >= 0;)
        {
            // a seg wholly on one side of the dividing line goes into that half
            int c;
            if (lo[axis] > node->split_at)
                c = 1;
            else if (hi[axis] < node->split_at)
                c = 0;
            else
                break;
            bsp_quad_c *parent = node;
            if (!parent->children[c]) parent->children[c] = parent->MakeHalf(c);
            node = parent->children[c];
            quad_step_t step = walk[depth];
            step.node = node;
            if (c)
                step.lo[axis] = std::max(step.lo[axis], parent->split_at);
            else
                step.hi[axis] = std::min(step.hi[axis], parent->split_at);
            if (++depth == walk.size()) walk.resize(2 * depth);
            walk[depth] = step;
        }

        seg->next = node->segs;
        node->segs = seg;
        if (seg->linedef >= 0)
            node->real_count++;
        else
            node->mini_count++;
    }
    SumCounts(this);
}

static inline int PointSide(const bsp_seg_c *part, double x, double y)
{
    // the distance's numerator against epsilon times the length (exact, epsilon being a power of two)
    double num = x * part->DeltaY() - y * part->DeltaX() + part->PerpConst();
    if (fabs(num) <= BSP_EPSILON * part->p_length) return 0;
    return num > 0 ? 1 : -1;
}

int bsp_quad_c::SideOfPartition(const bsp_seg_c *part) const
{
    double tx1 = x1 - 4, ty1 = y1 - 4, tx2 = x2 + 4, ty2 = y2 + 4;
    int p1, p2;

    if (part->DeltaX() == 0)
    {
        p1 = (tx1 > part->StartX()) ? 1 : -1;
        p2 = (tx2 > part->StartX()) ? 1 : -1;
        if (part->DeltaY() < 0)
        {
            p1 = -p1;
            p2 = -p2;
        }
    }
    else if (part->DeltaY() == 0)
    {
        p1 = (ty1 < part->StartY()) ? 1 : -1;
        p2 = (ty2 < part->StartY()) ? 1 : -1;
        if (part->DeltaX() < 0)
        {
            p1 = -p1;
            p2 = -p2;
        }
    }
    else if (part->DeltaX() * part->DeltaY() > 0)
    {
        p1 = PointSide(part, tx1, ty2);
        p2 = PointSide(part, tx2, ty1);
    }
    else
    {
        p1 = PointSide(part, tx1, ty1);
        p2 = PointSide(part, tx2, ty2);
    }

    return (p1 == p2) ? p1 : 0;
}
