// Segs and the choice of a partition: making the level's segs from its linedefs, the bounds of a seg
// list, the quad tree that lets a candidate's cost count whole areas at once, the cost of a candidate
// and the full and fast searches for the cheapest one.
#include "bsp/bsp_local.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "document/e_basis.h"

// Refreshes the values cached from the two end vertices, so it must run after start or end is set
// or moved. The tree and the cost code read these copies, not the vertices, and would go on using
// the old line otherwise.
void bsp_seg_c::Recompute()
{
    start_x = start->x;
    start_y = start->y;
    end_x = end->x;
    end_y = end->y;
    delta_x = end_x - start_x;
    delta_y = end_y - start_y;
    p_length = hypot(delta_x, delta_y);
    // Written as a negated test so that a NaN length is caught as well as zero. Distances are
    // later divided by this length.
    if (!(p_length > 0))
        FatalError("Seg %p has zero p_length.\n", (void *)this);
    // Constants of the line equations. x * delta_y - y * delta_x + perp_const is 0 on the line and
    // positive to its right; divided by p_length it is the distance. For a seg from (0,0) to
    // (0,64) the point (10,0) gives 640, and 640 / 64 = 10 to the right. The para_const
    // counterpart, x * delta_x + y * delta_y + para_const, is 0 at the start and grows towards the
    // end.
    perp_const = start_y * delta_x - start_x * delta_y;
    para_const = -start_x * delta_x - start_y * delta_y;
}

// Builds one seg running from "from" to "to". The caller picks the direction, so for side 1 it
// passes the linedef's ends swapped. The sidedef serves only for the warning below: a bad sector
// reference is reported and the seg is still made.
bsp_seg_c *CreateOneSideSeg(int linedef, bsp_vertex_c *from, bsp_vertex_c *to, int sidedef, int side)
{
    if (sidedef >= 0 && is_sidedef(sidedef) && !is_sector(SideDefs[(size_t)sidedef]->sector))
        Nodes_Warning("Bad sidedef on linedef #%d (Z_CheckHeap error)\n", linedef);

    bsp_seg_c *seg = NewSeg();
    // A vertex marked as the same as another is replaced by that other one, so segs meeting there
    // share one vertex object. Only one step is followed, so same_as has to point straight at the
    // vertex to use.
    seg->start = from->same_as ? from->same_as : from;
    seg->end = to->same_as ? to->same_as : to;
    seg->linedef = linedef;
    seg->origin_line = linedef;
    seg->side = side;
    seg->partner = nullptr;
    seg->index = -1;
    // Needs both ends in place, so it comes after start and end are assigned.
    seg->Recompute();
    return seg;
}

bsp_seg_c *CreateSegs()
{
    bsp_seg_c *list = nullptr;

    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        // A line with no length must be dropped here, as Recompute would stop with a fatal error
        // on it.
        if (s->x == e->x && s->y == e->y)
            continue;
        if (L->flags & BSP_LF_OVERLAP)
            continue;

        if (L->Length() >= 30000)
            Nodes_Warning("Linedef #%d is VERY long, it may cause problems\n", i);

        bsp_vertex_c *vs = bsp_vertices[(size_t)L->start];
        bsp_vertex_c *ve = bsp_vertices[(size_t)L->end];
        bsp_seg_c *right = nullptr;

        if (L->right >= 0)
        {
            right = CreateOneSideSeg(i, vs, ve, L->right, 0);
            right->next = list;
            list = right;
        }
        else
            Nodes_Warning("Linedef #%d has no right sidedef!\n", i);

        if (L->left >= 0)
        {
            // The ends are swapped, so this seg runs against the linedef and has its own side on
            // its right, just as the right seg does.
            bsp_seg_c *left = CreateOneSideSeg(i, ve, vs, L->left, 1);
            left->next = list;
            list = left;
            // Partners are linked both ways, and only when both sides exist; a one-sided line
            // keeps the null set in CreateOneSideSeg.
            if (right)
            {
                left->partner = right;
                right->partner = left;
            }
        }
        else if (L->flags & 4)
            Nodes_Warning("Linedef #%d is 2s but has no left sidedef\n", i);
    }
    return list;
}

// Finds a whole-number box around the segs' ends, reading the vertices themselves rather than the
// cached copies.
void GetSegListBounds(bsp_seg_c *list, bsp_bbox_c *box)
{
    if (!list)
    {
        // An empty list still gets a box with some width and height, from (0,0) to (2,2).
        box->minx = box->miny = 0;
        box->maxx = box->maxy = 2;
        return;
    }
    // The extremes start inside out, so the first seg replaces them as long as it lies within the
    // 16-bit range.
    double minx = 32767, miny = 32767, maxx = -32768, maxy = -32768;
    for (bsp_seg_c *seg = list; seg; seg = seg->next)
    {
        // The 0.2 margin pushes even whole coordinates outwards: a vertical seg at x = 64 gives
        // floor(63.8) = 63 and ceil(64.2) = 65, so the box never ends up flat.
        double lx = floor(std::min(seg->start->x, seg->end->x) - 0.2);
        double ly = floor(std::min(seg->start->y, seg->end->y) - 0.2);
        double hx = ceil(std::max(seg->start->x, seg->end->x) + 0.2);
        double hy = ceil(std::max(seg->start->y, seg->end->y) + 0.2);
        minx = std::min(minx, lx);
        miny = std::min(miny, ly);
        maxx = std::max(maxx, hx);
        maxy = std::max(maxy, hy);
    }
    box->minx = (int)minx;
    box->miny = (int)miny;
    box->maxx = (int)maxx;
    box->maxy = (int)maxy;
}

// ---- quad tree ----

bsp_quad_c::bsp_quad_c(int X1, int Y1, int X2, int Y2)
    : x1(X1), y1(Y1), x2(X2), y2(Y2), children{nullptr, nullptr}, real_count(0), mini_count(0), segs(nullptr)
{
    // An area is halved until neither side exceeds 320, so a node has either two children or none.
    // 1000 x 600 is cut to 500 x 600, then 500 x 300, then 250 x 300, which stays whole.
    int w = x2 - x1;
    int h = y2 - y1;
    if (w > 320 || h > 320)
    {
        // The longer side is cut, and a square is cut across x. AddSeg repeats this choice from
        // the node's size, so the two tests must agree. With an odd size the second child takes
        // the extra unit.
        if (w < h)
        {
            children[0] = new bsp_quad_c(x1, y1, x2, y1 + h / 2);
            children[1] = new bsp_quad_c(x1, y1 + h / 2, x2, y2);
        }
        else
        {
            children[0] = new bsp_quad_c(x1, y1, x1 + w / 2, y2);
            children[1] = new bsp_quad_c(x1 + w / 2, y1, x2, y2);
        }
    }
}

// Frees the nodes below this one. The segs linked into the tree are not freed with it.
bsp_quad_c::~bsp_quad_c()
{
    delete children[0];
    delete children[1];
}

// Hangs the seg on the smallest node that holds it clear of the dividing line. It overwrites
// seg->next, so a caller walking a list must fetch the next seg before adding the current one.
void bsp_quad_c::AddSeg(bsp_seg_c *seg)
{
    double minx = std::min(seg->start_x, seg->end_x);
    double maxx = std::max(seg->start_x, seg->end_x);
    double miny = std::min(seg->start_y, seg->end_y);
    double maxy = std::max(seg->start_y, seg->end_y);

    bsp_quad_c *node = this;
    for (;;)
    {
        // Counted at each node on the way down, so a node's counts cover its whole subtree. That
        // is what lets a cost take an entire area in one step. Segs with a negative linedef go
        // into the mini count.
        if (seg->linedef >= 0)
            node->real_count += 1;
        else
            node->mini_count += 1;

        if (!node->children[0])
            break;

        bsp_quad_c *c0 = node->children[0];
        bsp_quad_c *c1 = node->children[1];
        int w = node->x2 - node->x1;
        int h = node->y2 - node->y1;
        // Picks the axis the constructor cut along. The comparisons are strict, so a seg that
        // touches the dividing line stays at this node: with a cut at x = 320, a seg starting at
        // 320 stays and one starting at 321 moves to the second child.
        if (w >= h)
        {
            if (minx > c1->x1)
                node = c1;
            else if (maxx < c0->x2)
                node = c0;
            else
                break;
        }
        else
        {
            if (miny > c1->y1)
                node = c1;
            else if (maxy < c0->y2)
                node = c0;
            else
                break;
        }
    }

    seg->next = node->segs;
    node->segs = seg;
    seg->quad_node = node;
}

static inline int PointSide(const bsp_seg_c *part, double x, double y)
{
    // the distance's numerator against epsilon times the length (exact, epsilon being a power of two)
    double num = x * part->delta_y - y * part->delta_x + part->perp_const;
    // Comparing the undivided numerator saves a division. Points within epsilon of the line count
    // as on it.
    if (fabs(num) <= BSP_EPSILON * part->p_length)
        return 0;
    return num > 0 ? 1 : -1;
}

// Tells whether the whole area lies right (1) or left (-1) of the partition's endless line, or may
// be crossed by it (0). Only two opposite corners are tested, chosen as the furthest apart across
// the line.
int bsp_quad_c::SideOfPartition(const bsp_seg_c *part) const
{
    // The box is widened by 4 units because segs counted by area add no cost. An area closer to
    // the line than that is reported as crossed, and its segs are then looked at one by one.
    double tx1 = x1 - 4, ty1 = y1 - 4, tx2 = x2 + 4, ty2 = y2 + 4;
    int p1, p2;

    if (part->delta_x == 0)
    {
        // For an upward partition, right means larger x. With the partition at x = 100, an area
        // from 110 to 200 tests 106 and 204 and is wholly right; one starting at 102 tests 98 and
        // counts as crossed. A downward partition flips both signs.
        p1 = (tx1 > part->start_x) ? 1 : -1;
        p2 = (tx2 > part->start_x) ? 1 : -1;
        if (part->delta_y < 0)
        {
            p1 = -p1;
            p2 = -p2;
        }
    }
    else if (part->delta_y == 0)
    {
        // For a partition heading towards larger x, right means smaller y, hence the reversed
        // comparison.
        p1 = (ty1 < part->start_y) ? 1 : -1;
        p2 = (ty2 < part->start_y) ? 1 : -1;
        if (part->delta_x < 0)
        {
            p1 = -p1;
            p2 = -p2;
        }
    }
    else if (part->delta_x * part->delta_y > 0)
    {
        // On a line whose deltas share a sign, the corners furthest to either side are (min x, max
        // y) and (max x, min y); for the other slope it is the remaining pair.
        p1 = PointSide(part, tx1, ty2);
        p2 = PointSide(part, tx2, ty1);
    }
    else
    {
        p1 = PointSide(part, tx1, ty1);
        p2 = PointSide(part, tx2, ty2);
    }

    // A corner on the line gives 0, which either differs from the other corner or matches it as 0,
    // so both cases come out as crossed.
    return (p1 == p2) ? p1 : 0;
}

// ---- partition cost ----

// Adds to the running cost, saturating far below the int64 limit.
static inline void AddCost(bsp_cost_c *info, double amount)
{
    // The sum is tried in floating point first, so an overflow is seen before the integer
    // addition. The cap also leaves room for the balance terms added afterwards.
    const double cap = 4.0e18;
    double sum = (double)info->cost + amount;
    info->cost = (sum >= cap) ? (int64_t)cap : info->cost + BspTrunc64(amount);
}

// Adds the node's subtree to info, which is shared by the whole recursion. Returns true when the
// running cost has passed best_cost and the candidate is given up.
static bool PartitionCostWorker(bsp_quad_c *node, bsp_seg_c *part, int64_t best_cost, bsp_cost_c *info)
{
    // An area wholly on one side is settled by its counts, children included, without visiting a
    // seg.
    int s = node->SideOfPartition(part);
    if (s < 0)
    {
        info->left_real += node->real_count;
        info->left_mini += node->mini_count;
        return false;
    }
    if (s > 0)
    {
        info->right_real += node->real_count;
        info->right_mini += node->mini_count;
        return false;
    }

    const double f = build_opts->factor;

    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        // Only the cost so far is compared, without the balance terms, and an equal cost carries
        // on.
        if (info->cost > best_cost)
            return true;

        double a, b;
        // Segs cut from the same linedef as the partition are taken as exactly on its line, so
        // rounding at split points cannot make them look like crossings or near misses.
        if (seg->origin_line == part->origin_line)
            a = b = 0;
        else
        {
            a = part->PerpDist(seg->start_x, seg->start_y);
            b = part->PerpDist(seg->end_x, seg->end_y);
        }

        double fa = fabs(a), fb = fabs(b);
        bool real = seg->linedef >= 0;

        if (fa <= BSP_EPSILON && fb <= BSP_EPSILON)
        {
            // For a seg along the partition the sign of the dot product decides: same direction
            // goes right, opposite goes left. The partition itself thus counts on the right and
            // its partner on the left.
            if (seg->delta_x * part->delta_x + seg->delta_y * part->delta_y >= 0)
            {
                if (real)
                    info->right_real += 1;
                else
                    info->right_mini += 1;
            }
            else
            {
                if (real)
                    info->left_real += 1;
                else
                    info->left_mini += 1;
            }
            continue;
        }

        // The real test comes first because a mini seg's linedef is negative and must not be used
        // as an index.
        bool is_protected = real && (LineDefs[(size_t)seg->linedef]->flags & BSP_LF_PROTECT);

        // Charged when the partition's line passes through an end of a protected seg, even if it
        // does not split it.
        if ((fa <= BSP_EPSILON || fb <= BSP_EPSILON) && is_protected)
            AddCost(info, 4000.0 * f);

        if (a > -BSP_EPSILON && b > -BSP_EPSILON)
        {
            if (real)
                info->right_real += 1;
            else
                info->right_mini += 1;

            // No charge when both ends are well clear, or when one end is on the line and the
            // other is well clear.
            if ((a >= BSP_NEAR_MISS && b >= BSP_NEAR_MISS) || (a <= BSP_EPSILON && b >= BSP_NEAR_MISS) ||
                (b <= BSP_EPSILON && a >= BSP_NEAR_MISS))
                continue;

            info->near_misses += 1;
            double q;
            // With one end on the line the other end's distance is what counts, otherwise the
            // nearer end's. The divisor exceeds epsilon, since segs with both ends on the line
            // were dealt with above. The charge starts at 0 at the near-miss distance and rises
            // steeply: at half of it q = 2, giving 300 * f.
            if (a <= BSP_EPSILON || b <= BSP_EPSILON)
                q = BSP_NEAR_MISS / std::max(a, b);
            else
                q = BSP_NEAR_MISS / std::min(a, b);
            AddCost(info, 100.0 * f * (q * q - 1));
            continue;
        }

        if (a < BSP_EPSILON && b < BSP_EPSILON)
        {
            if (real)
                info->left_real += 1;
            else
                info->left_mini += 1;

            if ((a <= -BSP_NEAR_MISS && b <= -BSP_NEAR_MISS) || (a >= -BSP_EPSILON && b <= -BSP_NEAR_MISS) ||
                (b >= -BSP_EPSILON && a <= -BSP_NEAR_MISS))
                continue;

            info->near_misses += 1;
            double q;
            // Mirror image of the right side: distances are negative here, so min and max change
            // places and the sign is turned to keep q positive.
            if (a >= -BSP_EPSILON || b >= -BSP_EPSILON)
                q = -BSP_NEAR_MISS / std::min(a, b);
            else
                q = -BSP_NEAR_MISS / std::max(a, b);
            AddCost(info, 70.0 * f * (q * q - 1));
            continue;
        }

        // the partition splits this seg
        info->splits += 1;
        // Reached only with the ends at least epsilon away on opposite sides. The seg is counted
        // on neither side, and min(fa, fb) below cannot be zero.
        AddCost(info, is_protected ? 10000.0 * f : 100.0 * f);

        // A cut close to an end would leave a very short piece, so it costs extra: 420 * f at half
        // the near-miss distance.
        if (fa < BSP_NEAR_MISS || fb < BSP_NEAR_MISS)
        {
            info->end_splits += 1;
            double q = BSP_NEAR_MISS / std::min(fa, fb);
            AddCost(info, 140.0 * f * (q * q - 1));
        }
    }

    for (int c = 0; c < 2; c++)
    {
        bsp_quad_c *child = node->children[c];
        if (child && !child->Empty())
            if (PartitionCostWorker(child, part, best_cost, info))
                return true;
    }
    return false;
}

// Returns the full cost, or -1 when the candidate was given up or leaves one side without real
// segs. best_cost limits only the running part, so the result can still be above it.
int64_t PartitionCost(bsp_quad_c *tree, bsp_seg_c *part, int64_t best_cost)
{
    bsp_cost_c info = {};
    if (PartitionCostWorker(tree, part, best_cost, &info))
        return -1;
    if (info.left_real == 0 || info.right_real == 0)
        return -1;

    int64_t cost = info.cost;
    // Ten real segs left against fourteen right add 400, two mini against three add 50, and a
    // slanted partition adds 25.
    cost += 100 * (int64_t)std::abs(info.left_real - info.right_real);
    cost += 50 * (int64_t)std::abs(info.left_mini - info.right_mini);
    if (part->delta_x != 0 && part->delta_y != 0)
        cost += 25;
    return cost;
}

// ---- partition choice ----

static void FindFastCandidates(bsp_quad_c *node, int mx, int my, bsp_seg_c **horiz, int64_t *h_dist,
                               bsp_seg_c **vert, int64_t *v_dist)
{
    // Looks for the horizontal seg nearest to my and the vertical one nearest to mx. A null
    // pointer marks "none yet", so the starting distances do not matter, and on a tie the first
    // one met stays.
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        if (seg->linedef < 0)
            continue;
        if (seg->delta_y == 0)
        {
            int64_t d = std::llabs(BspTrunc64(seg->start_y) - my);
            if (!*horiz || d < *h_dist)
            {
                *horiz = seg;
                *h_dist = d;
            }
        }
        if (seg->delta_x == 0)
        {
            int64_t d = std::llabs(BspTrunc64(seg->start_x) - mx);
            if (!*vert || d < *v_dist)
            {
                *vert = seg;
                *v_dist = d;
            }
        }
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            FindFastCandidates(node->children[c], mx, my, horiz, h_dist, vert, v_dist);
}

// ---- the full search ----
//
// The full search only needs to know whether a candidate beats the best so far, so it may give up on a
// candidate as soon as a lower bound of its final cost reaches the best: every term of the cost is
// non-negative, and a final balance can differ from the running one by at most the segs still unseen.
// The choice is therefore exactly that of evaluating every candidate in full.

static std::vector<bsp_packed_seg_c> packed_segs;
// Crossed nodes of the candidate being costed, refilled for each one. This and packed_segs are
// shared by all searches, so one search has to finish before another starts.
static std::vector<bsp_quad_c *> straddling;

// Copies each node's own segs into one consecutive run, so the inner loop reads plain memory
// instead of following links. The node keeps an index, not a pointer, because the vector may move
// as it grows. Adding a seg to the tree afterwards makes the runs stale.
static void PackNode(bsp_quad_c *node)
{
    node->packed_first = (int)packed_segs.size();
    // These count only the segs hanging on this node, unlike real_count and mini_count, which
    // include the children.
    node->own_real = node->own_mini = 0;
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        bsp_packed_seg_c p;
        p.sx = seg->start_x;
        p.sy = seg->start_y;
        p.ex = seg->end_x;
        p.ey = seg->end_y;
        p.dx = seg->delta_x;
        p.dy = seg->delta_y;
        p.origin_line = seg->origin_line;
        p.real = seg->linedef >= 0;
        p.protect = p.real && (LineDefs[(size_t)seg->linedef]->flags & BSP_LF_PROTECT);
        packed_segs.push_back(p);
        if (p.real)
            node->own_real++;
        else
            node->own_mini++;
    }
    node->packed_count = (int)packed_segs.size() - node->packed_first;
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            PackNode(node->children[c]);
}

struct search_tally_t
{
    int left_real, right_real, left_mini, right_mini;
    // Segs of crossed nodes that are not yet assigned to a side. They must drop as segs are
    // examined, or the lower bound would be too weak.
    int unseen_real, unseen_mini;
};

// Makes the same descent as PartitionCostWorker, but only notes the crossed nodes. All whole areas
// are thus in the tally before any single seg is examined, which makes the first bound as tight as
// it can be.
static void SortOutAreas(bsp_quad_c *node, const bsp_seg_c *part, search_tally_t *t)
{
    int s = node->SideOfPartition(part);
    if (s < 0)
    {
        t->left_real += node->real_count;
        t->left_mini += node->mini_count;
        return;
    }
    if (s > 0)
    {
        t->right_real += node->real_count;
        t->right_mini += node->mini_count;
        return;
    }
    if (node->packed_count > 0)
    {
        straddling.push_back(node);
        t->unseen_real += node->own_real;
        t->unseen_mini += node->own_mini;
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            SortOutAreas(node->children[c], part, t);
}

static inline int64_t BalanceBound(const search_tally_t &t)
{
    // Each unseen seg can narrow the difference by at most one. With 30 left, 10 right and 5
    // unseen, at least 15 remain, so the real part is at least 1500.
    int64_t real = std::abs(t.left_real - t.right_real) - t.unseen_real;
    int64_t mini = std::abs(t.left_mini - t.right_mini) - t.unseen_mini;
    return 100 * std::max<int64_t>(real, 0) + 50 * std::max<int64_t>(mini, 0);
}

// The cost of the candidate when it is below best_cost, else -1.
static int64_t CostBelow(bsp_quad_c *tree, const bsp_seg_c *part, int64_t best_cost)
{
    search_tally_t t = {};
    straddling.clear();
    SortOutAreas(tree, part, &t);

    int64_t extra = (part->delta_x != 0 && part->delta_y != 0) ? 25 : 0;
    bsp_cost_c info = {};
    // Many poor candidates can end here on area counts alone, with no seg examined.
    if (extra + BalanceBound(t) >= best_cost)
        return -1;

    const double f = build_opts->factor;
    const double pdx = part->delta_x, pdy = part->delta_y, pc = part->perp_const, len = part->p_length;
    // Limits scaled by the length, so they can be compared with undivided numerators.
    const double eps_len = BSP_EPSILON * len;
    const double near_len = BSP_NEAR_MISS * len;
    const int origin = part->origin_line;

    for (const bsp_quad_c *node : straddling)
    {
        const bsp_packed_seg_c *p = &packed_segs[(size_t)node->packed_first];
        const bsp_packed_seg_c *end = p + node->packed_count;
        for (; p < end; p++)
        {
            // Taken off before the seg is classified, so the bound at the end of the pass does not
            // count it as both seen and unseen.
            if (p->real)
                t.unseen_real--;
            else
                t.unseen_mini--;

            double na, nb;
            if (p->origin_line == origin)
                na = nb = 0;
            else
            {
                na = p->sx * pdy - p->sy * pdx + pc;
                nb = p->ex * pdy - p->ey * pdx + pc;
            }

            if (fabs(na) <= eps_len && fabs(nb) <= eps_len)
            {
                bool right = p->dx * pdx + p->dy * pdy >= 0;
                if (p->real)
                    (right ? t.right_real : t.left_real)++;
                else
                    (right ? t.right_mini : t.left_mini)++;
                continue;
            }

            // Most segs lie well away from the line on one side: decided on the numerators alone
            // (epsilon and the near-miss length are powers of two, so their products with the length
            // are exact); the distances themselves are only needed for a cost.
            if (na >= near_len && nb >= near_len)
            {
                if (p->real)
                    t.right_real++;
                else
                    t.right_mini++;
                continue;
            }
            if (na <= -near_len && nb <= -near_len)
            {
                if (p->real)
                    t.left_real++;
                else
                    t.left_mini++;
                continue;
            }

            {
                // The rules and weights from here on mirror PartitionCostWorker. A change to one
                // has to be made in the other, or the fast and full choices would rate the same
                // partition differently.
                double a = na / len, b = nb / len;
                double fa = fabs(a), fb = fabs(b);

                if ((fa <= BSP_EPSILON || fb <= BSP_EPSILON) && p->protect)
                    AddCost(&info, 4000.0 * f);

                if (a > -BSP_EPSILON && b > -BSP_EPSILON)
                {
                    if (p->real)
                        t.right_real++;
                    else
                        t.right_mini++;
                    if (!((a >= BSP_NEAR_MISS && b >= BSP_NEAR_MISS) || (a <= BSP_EPSILON && b >= BSP_NEAR_MISS) ||
                          (b <= BSP_EPSILON && a >= BSP_NEAR_MISS)))
                    {
                        double q = (a <= BSP_EPSILON || b <= BSP_EPSILON) ? BSP_NEAR_MISS / std::max(a, b)
                                                                         : BSP_NEAR_MISS / std::min(a, b);
                        AddCost(&info, 100.0 * f * (q * q - 1));
                    }
                }
                else if (a < BSP_EPSILON && b < BSP_EPSILON)
                {
                    if (p->real)
                        t.left_real++;
                    else
                        t.left_mini++;
                    if (!((a <= -BSP_NEAR_MISS && b <= -BSP_NEAR_MISS) ||
                          (a >= -BSP_EPSILON && b <= -BSP_NEAR_MISS) || (b >= -BSP_EPSILON && a <= -BSP_NEAR_MISS)))
                    {
                        double q = (a >= -BSP_EPSILON || b >= -BSP_EPSILON) ? -BSP_NEAR_MISS / std::min(a, b)
                                                                           : -BSP_NEAR_MISS / std::max(a, b);
                        AddCost(&info, 70.0 * f * (q * q - 1));
                    }
                }
                else
                {
                    AddCost(&info, p->protect ? 10000.0 * f : 100.0 * f);
                    if (fa < BSP_NEAR_MISS || fb < BSP_NEAR_MISS)
                    {
                        double q = BSP_NEAR_MISS / std::min(fa, fb);
                        AddCost(&info, 140.0 * f * (q * q - 1));
                    }
                }
            }
            // Tested after each seg, since the bound can only rise. Reaching best_cost is enough
            // to stop, because only a lower cost is of use to the caller.
            if (info.cost + extra + BalanceBound(t) >= best_cost)
                return -1;
        }
    }

    if (t.left_real == 0 || t.right_real == 0)
        return -1;
    int64_t cost = info.cost + extra + 100 * (int64_t)std::abs(t.left_real - t.right_real) +
                   50 * (int64_t)std::abs(t.left_mini - t.right_mini);
    return cost < best_cost ? cost : -1;
}

// The best candidate so far: its cost and its position in traversal order. A candidate wins with a lower
// cost, or with the same cost when it comes earlier, so the order of evaluation does not matter.
struct search_best_t
{
    bsp_seg_c *seg;
    int64_t cost;
    int pos;
};

static void Consider(bsp_quad_c *tree, bsp_seg_c *seg, int pos, search_best_t *best)
{
    // The current best may come round again in the full search after being probed; costing it
    // twice would change nothing.
    if (pos == best->pos)
        return;
    int64_t limit = best->cost;
    // Raising the limit by one lets an earlier candidate win a tie. With a best of 500 at position
    // 40, a cost of 500 at position 12 is under 501 and wins, while at position 60 it is not under
    // 500 and loses. The INT64_MAX test keeps the addition from overflowing.
    if (pos < best->pos && limit < INT64_MAX)
        limit += 1;
    int64_t c = CostBelow(tree, seg, limit);
    if (c >= 0 && c < limit)
    {
        best->seg = seg;
        best->cost = c;
        best->pos = pos;
    }
}

// Evaluates every real seg under node as a candidate over the whole tree; false when stopped by a cancel.
static bool FullSearch(bsp_quad_c *tree, bsp_quad_c *node, int *pos, search_best_t *best)
{
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        if (build_opts->cancelled)
            return false;
        if (seg->linedef < 0)
            continue;
        // Positions number the real segs only: a node's own list, then child 0, then child 1.
        // ProbeSearch must number them the same way, or ties would be settled wrongly.
        Consider(tree, seg, (*pos)++, best);
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            FullSearch(tree, node->children[c], pos, best);
    return true;
}

// A few candidates spread over the traversal order, evaluated first so that the full search starts
// with a low cost to beat and can give up on poor candidates early.
static void ProbeSearch(bsp_quad_c *tree, search_best_t *best)
{
    std::vector<std::pair<bsp_seg_c *, int>> order;
    std::vector<bsp_quad_c *> todo;
    int pos = 0;
    // traversal order without recursion
    std::vector<bsp_quad_c *> stack{tree};
    while (!stack.empty())
    {
        bsp_quad_c *node = stack.back();
        stack.pop_back();
        for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
            if (seg->linedef >= 0)
                order.push_back({seg, pos++});
        // Child 1 is pushed first so that child 0 is popped first, matching the order of
        // FullSearch.
        for (int c = 1; c >= 0; c--)
            if (node->children[c] && !node->children[c]->Empty())
                stack.push_back(node->children[c]);
    }
    if (order.size() < 64)
        return;
    // With at least 64 candidates the step is 2 or more, so the loop always moves on. 240
    // candidates give a step of 10 and probes at 5, 15, 25 and so on, 24 in all.
    size_t step = order.size() / 24;
    for (size_t i = step / 2; i < order.size(); i += step)
        Consider(tree, order[i].first, order[i].second, best);
}

// Picks the seg whose line is to divide the tree's segs. The tree must already be filled, since
// its counts and lists are all that is consulted. A null result means that no partition was
// chosen.
bsp_seg_c *ChoosePartition(bsp_quad_c *tree)
{
    // The shortcut costs just two candidates near the middle and is kept for trees of 200 real
    // segs or more. If neither is usable, control falls through to the full search.
    if (build_opts->fast && tree->real_count >= 200)
    {
        int mx = (tree->x1 + tree->x2) / 2;
        int my = (tree->y1 + tree->y2) / 2;
        bsp_seg_c *horiz = nullptr, *vert = nullptr;
        int64_t h_dist = 0, v_dist = 0;
        FindFastCandidates(tree, mx, my, &horiz, &h_dist, &vert, &v_dist);

        int64_t h_cost = horiz ? PartitionCost(tree, horiz, 99999999) : -1;
        int64_t v_cost = vert ? PartitionCost(tree, vert, 99999999) : -1;
        // On equal costs the horizontal one is taken.
        if (h_cost >= 0 && v_cost >= 0)
            return (v_cost < h_cost) ? vert : horiz;
        if (h_cost >= 0)
            return horiz;
        if (v_cost >= 0)
            return vert;
    }

    // The packed copy must be rebuilt for this tree before either search, as CostBelow reads the
    // segs only from there.
    packed_segs.clear();
    PackNode(tree);

    // With the cost at its maximum, any usable candidate beats this start; position -1 matches no
    // real seg.
    search_best_t best = {nullptr, INT64_MAX, -1};
    ProbeSearch(tree, &best);
    // Numbering restarts at 0 so that a seg gets the same position here as it had in the probe.
    int pos = 0;
    if (!FullSearch(tree, tree, &pos, &best))
        return nullptr;
    // Still null when no candidate had real segs on both sides.
    return best.seg;
}
