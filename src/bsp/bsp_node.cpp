// Building the BSP tree: dividing segs against the chosen partition (splitting those it crosses), closing
// the open stretches of the partition line with miniseg pairs, the clockwise order of subsectors, and the
// passes that reduce the tree for the vanilla lumps (dropping minisegs, rounding, ordering the segs).
#include "bsp/bsp_local.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "document/e_basis.h"
#include "document/m_types.h"
#include "document/main.h"

// Whether a seg's ends round to one point. Its copies of the ends are read: they are the vertices'
// coordinates until the rounding passes lengthen a seg.
static inline bool RoundsToPoint(const bsp_seg_c *seg)
{
    return BspRound(seg->StartX()) == BspRound(seg->EndX()) &&
           BspRound(seg->StartY()) == BspRound(seg->EndY());
}

// ---- splitting ----

// The split vertices by their very coordinates. Where linedefs cross without a vertex, each is split at
// the same point by a partition along the other: that point is one vertex, so that the subsectors
// around it close by vertex number, as GL ports expect.
struct point_key_t
{
    uint64_t x, y;
    bool operator==(const point_key_t &o) const { return x == o.x && y == o.y; }
};
struct point_key_hash_t
{
    size_t operator()(const point_key_t &k) const
    {
        return (size_t)((k.x * UINT64_C(0x9E3779B97F4A7C15) ^ k.y) * UINT64_C(0xBF58476D1CE4E5B9) >> 16);
    }
};
static std::unordered_map<point_key_t, bsp_vertex_c *, point_key_hash_t> split_vertex_at;

static bsp_vertex_c *NewSplitVertex(bsp_seg_c *seg, double x, double y)
{
    point_key_t key;
    memcpy(&key.x, &x, sizeof(key.x));
    memcpy(&key.y, &y, sizeof(key.y));
    auto found = split_vertex_at.find(key);
    if (found != split_vertex_at.end())
    {
        bsp_vertex_c *v = found->second;
        AddCrossingSpokes(v, (seg->wall_open & BSP_SPOKE_LEFT_OPEN) != 0,
                          (seg->wall_open & BSP_SPOKE_RIGHT_OPEN) != 0, seg->DeltaX(), seg->DeltaY());
        return v;
    }
    bsp_vertex_c *v = NewVertexOfSplit();
    split_vertex_at.emplace(key, v);
    v->x = x;
    v->y = y;
    v->index = num_split_verts++;

    AddSplitSpokes(v, (seg->wall_open & BSP_SPOKE_LEFT_OPEN) != 0,
                   (seg->wall_open & BSP_SPOKE_RIGHT_OPEN) != 0, seg->DeltaX(), seg->DeltaY());
    return v;
}

// The directions of the partition being separated against, backward and forward: every cut point
// looks both ways along the same line, so the angles are taken once per partition, when first asked
// for (a partition whose cuts are all settled by the sides of split segs needs none).
static double part_angle_behind, part_angle_ahead;
static bool part_angles_known;
// the line of the partition the segs are being divided by, worked out once for them all
static double part_dx, part_dy, part_pc;

// The angles of the partition directions met last, by the bits of their deltas: the partitions of a
// level run in few directions (those of its walls), and each costs two arc tangents.
struct part_angle_memo_t
{
    uint64_t dx, dy;
    double ahead, behind;
    bool used;
};
static part_angle_memo_t part_angle_memo[64];

static void SetPartAngles(double dx, double dy)
{
    uint64_t bx, by;
    memcpy(&bx, &dx, sizeof(bx));
    memcpy(&by, &dy, sizeof(by));
    part_angle_memo_t &m =
        part_angle_memo[((bx ^ (by * UINT64_C(0x9E3779B97F4A7C15))) * UINT64_C(0xBF58476D1CE4E5B9)) >> 58];
    if (!m.used || m.dx != bx || m.dy != by)
        m = part_angle_memo_t{bx, by, AngleOfDelta(dx, dy), AngleOfDelta(-dx, -dy), true};
    part_angle_ahead = m.ahead;
    part_angle_behind = m.behind;
    part_angles_known = true;
}

// whether vertex v is open along the partition backward, and forward
static bool OpenBehind(bsp_vertex_c *v)
{
    auto angle = []()
    {
        if (!part_angles_known) SetPartAngles(part_dx, part_dy);
        return part_angle_behind;
    };
    return VertexOpenAlongBy(v, angle, -part_dx, -part_dy);
}

static bool OpenAhead(bsp_vertex_c *v)
{
    auto angle = []()
    {
        if (!part_angles_known) SetPartAngles(part_dx, part_dy);
        return part_angle_ahead;
    };
    return VertexOpenAlongBy(v, angle, part_dx, part_dy);
}

// The points where the segs being divided touch or cross the partition line, in order along it.
// Kept in an array, sorted, and searched by halves: a long partition across a big level gathers
// hundreds of them, and a list walked from its head for every new one costs their square.
// A cut's openness backward and forward is only looked up when a miniseg could begin or end there (the
// ends of the partition never are), and then kept: CUT_UNKNOWN until then.
#define CUT_UNKNOWN 2
struct cut_point_t
{
    double along;
    bsp_vertex_c *vertex;
    uint8_t open_behind, open_ahead;
};

static inline bool CutOpenBehind(cut_point_t &cut)
{
    if (cut.open_behind == CUT_UNKNOWN) cut.open_behind = OpenBehind(cut.vertex);
    return cut.open_behind != 0;
}

static inline bool CutOpenAhead(cut_point_t &cut)
{
    if (cut.open_ahead == CUT_UNKNOWN) cut.open_ahead = OpenAhead(cut.vertex);
    return cut.open_ahead != 0;
}
static std::vector<cut_point_t> part_cuts;
// The stretches of the partition line (from and to, along it) that segs lying on it cover: a miniseg
// there would run along a real seg (linedefs crossing it leave cut points inside such a stretch).
struct lying_t
{
    double from, to;
};
static std::vector<lying_t> part_lying;
// whether a distance that is not a number went in, which leaves the array out of order: then it is
// searched from its start as a list would be
static bool part_cuts_unordered;

static void AddCutPoint(bsp_vertex_c *v, bsp_seg_c *part)
{
    const double along = part->ParaDist(v->x, v->y);
    const double near = 1.0 / 512.0;
    const size_t n = part_cuts.size();
    cut_point_t *cuts = part_cuts.data();

    // The first cut (in order) at the same vertex or nearer than `near` takes the new point. A short
    // array is scanned from its start. In a long one, sorted, the rounded difference from `along`
    // never falls, and a cut at the same vertex is at the very same distance, so the near ones form
    // one run, found by halves: its start is the first cut whose difference passes -near.
    size_t at = n, insert = n;
    if (n > 8 && !part_cuts_unordered && along == along)
    {
        size_t lo = 0, hi = n;
        while (lo < hi)
        {
            size_t mid = (lo + hi) / 2;
            if (cuts[mid].along - along > -near)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo < n && cuts[lo].along - along < near) at = lo;
    }
    else
    {
        for (size_t i = 0; i < n; i++)
            if (cuts[i].vertex == v || fabs(cuts[i].along - along) < near)
            {
                at = i;
                break;
            }
        if (!(along == along)) part_cuts_unordered = true;
    }

    // A vertex already cut needs nothing. Another one near it opens the cut where either is open (its
    // openness looked up where the cut's own is not open).
    if (at < n)
    {
        cut_point_t &cut = cuts[at];
        if (cut.vertex == v) return;
        if (!CutOpenBehind(cut)) cut.open_behind = OpenBehind(v);
        if (!CutOpenAhead(cut)) cut.open_ahead = OpenAhead(v);
        return;
    }
    // a new cut goes after every cut not beyond it, and most go at or near the end
    while (insert > 0 && cuts[insert - 1].along > along)
        insert--;
    cut_point_t cut{along, v, CUT_UNKNOWN, CUT_UNKNOWN};
    part_cuts.push_back(cut);
    cuts = part_cuts.data();
    for (size_t i = n; i > insert; i--)
        cuts[i] = cuts[i - 1];
    cuts[insert] = cut;
}

void FreeCutCache()
{
    part_cuts.clear();
    part_cuts.shrink_to_fit();
    part_lying.clear();
    part_lying.shrink_to_fit();
    split_vertex_at.clear();
}

// One side's seg list as the partition divides them, with the extremes of their ends kept as they
// go in, so that the next level has its bounds without walking the list again. (Splitting a seg whose
// partner is already in a list puts both halves of the partner in that list: the extremes stay.)
struct side_list_t
{
    bsp_seg_c *segs = nullptr;
    bsp_extent_c ext;
};

static inline void PushSeg(side_list_t *side, bsp_seg_c *seg)
{
    seg->next = side->segs;
    side->segs = seg;
    side->ext.Widen(seg);
}

// The real segs of each subsector as it was made, in its list's order (those of subsector i from
// leaf_reals_at[i] on), while they are at hand: the pass that orders the subsectors for output without
// minisegs reads them from here instead of walking the lists again, scattered over the build's memory
// by then, seg after seg. A subsector's list only changes afterwards when a real seg of it is split
// as the partner of another (which adds the other half after it): it is then marked in leaf_changed,
// and its list walked. While the tree is built a seg's index is the number of its subsector, or -1.
static std::vector<bsp_seg_c *> leaf_reals;
static std::vector<uint32_t> leaf_reals_at;
static std::vector<uint8_t> leaf_changed;
// how many segs the subsectors took: as they were made, and the halves of their segs split after
static size_t leaf_seg_count;

static bsp_seg_c *SplitSeg(bsp_seg_c *seg, bsp_vertex_c *v)
{
    bsp_seg_c *other = NewSeg();
    *other = *seg;
    other->next = nullptr;

    seg->end = v;
    other->start = v;
    seg->Recompute();
    other->Recompute();

    if (seg->partner)
    {
        bsp_seg_c *partner = seg->partner;
        if (partner->index >= 0)
        {
            leaf_seg_count++;
            if (partner->linedef >= 0) leaf_changed[(size_t)partner->index] = 1;
        }
        bsp_seg_c *copy = NewSeg();
        *copy = *partner;

        copy->partner = other;
        other->partner = copy;

        partner->start = v;
        copy->end = v;
        // a partner between the same two vertices has the negated deltas, and so the very same length
        if (partner->end == seg->start && partner->start == seg->end)
            partner->p_length = seg->p_length;
        else
            partner->Recompute();
        if (copy->start == other->end && copy->end == other->start)
            copy->p_length = other->p_length;
        else
            copy->Recompute();

        copy->next = partner->next;
        partner->next = copy;
    }
    return other;
}

static void DivideSeg(bsp_seg_c *seg, bsp_seg_c *part, side_list_t *left, side_list_t *right)
{
    double a, b;
    if (seg->origin_line == part->origin_line)
        a = b = 0;
    else
    {
        // The distances' numerators, as PerpDist computes them before dividing by the length. Most
        // segs lie well off the line: when both numerators pass twice epsilon times the length (a
        // power of two, so the product is exact), both distances are at least twice epsilon once
        // divided and rounded, and the seg goes to that side with no cut, as below; the divisions
        // are only made for the others.
        double na = seg->StartX() * part_dy - seg->StartY() * part_dx + part_pc;
        double nb = seg->EndX() * part_dy - seg->EndY() * part_dx + part_pc;
        double far = 2 * BSP_EPSILON * part->p_length;
        if (na > far && nb > far)
        {
            PushSeg(right, seg);
            return;
        }
        if (na < -far && nb < -far)
        {
            PushSeg(left, seg);
            return;
        }
        a = na / part->p_length;
        b = nb / part->p_length;
    }

    if (fabs(a) <= BSP_EPSILON && fabs(b) <= BSP_EPSILON)
    {
        AddCutPoint(seg->start, part);
        AddCutPoint(seg->end, part);
        if (seg->linedef >= 0)
        {
            double s = part->ParaDist(seg->start->x, seg->start->y),
                   e = part->ParaDist(seg->end->x, seg->end->y);
            part_lying.push_back(lying_t{std::min(s, e), std::max(s, e)});
        }
        if (seg->DeltaX() * part_dx + seg->DeltaY() * part_dy >= 0)
            PushSeg(right, seg);
        else
            PushSeg(left, seg);
        return;
    }

    if (a > -BSP_EPSILON && b > -BSP_EPSILON)
    {
        if (a < BSP_EPSILON)
            AddCutPoint(seg->start, part);
        else if (b < BSP_EPSILON)
            AddCutPoint(seg->end, part);
        PushSeg(right, seg);
        return;
    }

    if (a < BSP_EPSILON && b < BSP_EPSILON)
    {
        if (a > -BSP_EPSILON)
            AddCutPoint(seg->start, part);
        else if (b > -BSP_EPSILON)
            AddCutPoint(seg->end, part);
        PushSeg(left, seg);
        return;
    }

    // the partition crosses the seg
    double x, y;
    if (part->DeltaY() == 0 && seg->DeltaX() == 0)
    {
        x = seg->StartX();
        y = part->StartY();
    }
    else if (part->DeltaX() == 0 && seg->DeltaY() == 0)
    {
        x = part->StartX();
        y = seg->StartY();
    }
    else
    {
        double t = a / (a - b);
        x = (seg->DeltaX() == 0) ? seg->StartX() : seg->StartX() + seg->DeltaX() * t;
        y = (seg->DeltaY() == 0) ? seg->StartY() : seg->StartY() + seg->DeltaY() * t;
    }

    bsp_vertex_c *v = NewSplitVertex(seg, x, y);
    bsp_seg_c *other = SplitSeg(seg, v);
    AddCutPoint(v, part);

    if (a < 0)
    {
        PushSeg(left, seg);
        PushSeg(right, other);
    }
    else
    {
        PushSeg(right, seg);
        PushSeg(left, other);
    }
}

static void SeparateSegsOfNode(bsp_quad_c *node, bsp_seg_c *part, side_list_t *left, side_list_t *right)
{
    while (node->segs)
    {
        bsp_seg_c *seg = node->segs;
        node->segs = seg->next;
        seg->next = nullptr;
        DivideSeg(seg, part, left, right);
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
            SeparateSegsOfNode(node->children[c], part, left, right);
}

static bool StretchLiesOnASeg(double from, double to)
{
    const double mid = (from + to) / 2;
    for (const lying_t &l : part_lying)
        if (l.from < mid && mid < l.to) return true;
    return false;
}

static void AddMinisegPairs(bsp_seg_c *part, side_list_t *left, side_list_t *right)
{
    for (size_t k = 0; k + 1 < part_cuts.size(); k++)
    {
        cut_point_t &cur = part_cuts[k], &nxt = part_cuts[k + 1];
        if (nxt.along - cur.along < -0.01)
            FatalError("Bad order in intersect list: %1.3f > %1.3f\n", cur.along, nxt.along);

        if (!(CutOpenAhead(cur) && CutOpenBehind(nxt))) continue;
        if (StretchLiesOnASeg(cur.along, nxt.along)) continue;

        bsp_seg_c *A = NewSeg();
        bsp_seg_c *B = NewSeg();
        A->start = cur.vertex;
        A->end = nxt.vertex;
        B->start = nxt.vertex;
        B->end = cur.vertex;
        A->linedef = B->linedef = -1;
        A->wall_open = B->wall_open = BSP_SPOKE_LEFT_OPEN | BSP_SPOKE_RIGHT_OPEN;
        A->index = B->index = -1;
        A->origin_line = B->origin_line = part->linedef;
        A->partner = B;
        B->partner = A;
        A->Recompute();
        B->p_length = A->p_length; // the same two vertices the other way
        PushSeg(right, A);
        PushSeg(left, B);
    }
}

static void SetPartition(bsp_node_c *node, bsp_seg_c *part)
{
    SYS_ASSERT(part->linedef >= 0);
    const int *ends = &bsp_line_ends[4 * (size_t)part->linedef];

    double sx = ends[0] / 4096.0, sy = ends[1] / 4096.0;
    double ex = ends[2] / 4096.0, ey = ends[3] / 4096.0;
    if (part->side == 1)
    {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }

    node->x = sx;
    node->y = sy;
    node->delta_x = ex - sx;
    node->delta_y = ey - sy;

    if (fabs(node->delta_x) > 32000 || fabs(node->delta_y) > 32000)
    {
        if (Level_format == MAPF_UDMF)
        {
            node->delta_x /= 2;
            node->delta_y /= 2;
        }
        else
        {
            if ((BspTrunc64(node->delta_x) & 1) || (BspTrunc64(node->delta_y) & 1))
                Nodes_Warning("Loss of accuracy on VERY long node: (%d,%d) -> (%d,%d)\n",
                              (int)BspTrunc64(node->x), (int)BspTrunc64(node->y),
                              (int)BspTrunc64(node->x + node->delta_x),
                              (int)BspTrunc64(node->y + node->delta_y));
            node->delta_x = BspRound(node->delta_x / 2.0);
            node->delta_y = BspRound(node->delta_y / 2.0);
        }
    }
}

// The count of CountPlainSegs, taken while OrderAllSubsecs walks the segs anyway, and whether it
// still holds (every pass that changes the subsectors' segs after it clears this).
static int plain_count;
static bool plain_count_fresh;

static int BuildNodesOf(side_list_t &list, bsp_bbox_c *box_out, bsp_node_c **node_out,
                        bsp_subsec_c **subsec_out);

int BuildNodes(bsp_seg_c *list, bsp_bbox_c *box_out, bsp_node_c **node_out, bsp_subsec_c **subsec_out)
{
    plain_count_fresh = false;
    leaf_reals.clear();
    leaf_reals_at.assign(1, 0);
    leaf_changed.clear();
    leaf_seg_count = 0;
    side_list_t all;
    all.segs = list;
    for (const bsp_seg_c *seg = list; seg; seg = seg->next)
        all.ext.Widen(seg);
    return BuildNodesOf(all, box_out, node_out, subsec_out);
}

static int BuildNodesOf(side_list_t &side, bsp_bbox_c *box_out, bsp_node_c **node_out,
                        bsp_subsec_c **subsec_out)
{
    *node_out = nullptr;
    *subsec_out = nullptr;
    if (build_opts->cancelled) return 1;

    bsp_seg_c *list = side.segs;
    if (list)
        BoxOfExtent(side.ext, box_out);
    else
        GetSegListBounds(list, box_out);

    bsp_quad_c *tree = new bsp_quad_c(box_out->minx, box_out->miny, box_out->maxx, box_out->maxy);
    tree->AddSegs(list);

    bsp_seg_c *part = ChoosePartition(tree);
    if (!part)
    {
        bsp_subsec_c *sub = (bsp_subsec_c *)BspArenaAlloc(sizeof(bsp_subsec_c));
        sub->index = (int)bsp_subsecs.size();
        bsp_subsecs.push_back(sub);
        tree->MoveSegsTo(sub);

        double sx = 0, sy = 0;
        int total = 0;
        for (bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
        {
            sx += seg->StartX() + seg->EndX();
            sy += seg->StartY() + seg->EndY();
            total += 2;
            seg->index = sub->index;
            if (seg->linedef >= 0) leaf_reals.push_back(seg);
            leaf_seg_count++;
        }
        leaf_reals_at.push_back((uint32_t)leaf_reals.size());
        leaf_changed.push_back(0);
        sub->centre_x = total ? sx / total : 0;
        sub->centre_y = total ? sy / total : 0;

        *subsec_out = sub;
        delete tree;
        return build_opts->cancelled ? 1 : 0;
    }

    // the partition's line is read once the segs are divided: asked for now, it comes in meanwhile
    if (part->linedef >= 0) __builtin_prefetch(&bsp_line_ends[4 * (size_t)part->linedef]);
    bsp_node_c *node = (bsp_node_c *)BspArenaAlloc(sizeof(bsp_node_c));
    bsp_nodes.push_back(node);
    *node_out = node;

    side_list_t lefts, rights;
    part_cuts.clear();
    part_lying.clear();
    part_cuts_unordered = false;
    part_angles_known = false;
    part_dx = part->DeltaX(), part_dy = part->DeltaY(), part_pc = part->PerpConst();
    SeparateSegsOfNode(tree, part, &lefts, &rights);
    delete tree;

    if (!rights.segs) FatalError("Separated seg-list has empty RIGHT side\n");
    if (!lefts.segs) FatalError("Separated seg-list has empty LEFT side\n");

    AddMinisegPairs(part, &lefts, &rights);

    SetPartition(node, part);

    int r = BuildNodesOf(lefts, &node->left.box, &node->left.to_node, &node->left.to_subsec);
    if (r != 0) return r;
    return BuildNodesOf(rights, &node->right.box, &node->right.to_node, &node->right.to_subsec);
}

void bsp_quad_c::MoveSegsTo(bsp_subsec_c *sub)
{
    while (segs)
    {
        bsp_seg_c *seg = segs;
        segs = seg->next;
        seg->next = sub->segs;
        sub->segs = seg;
    }
    for (int c = 0; c < 2; c++)
        if (children[c] && !children[c]->Empty()) children[c]->MoveSegsTo(sub);
}

// ---- clockwise order ----

// What makes a seg fit to lead its subsector, by linedef: 3 for one between different sectors (or
// one-sided), 2 for one with the same sector on both sides; minisegs score 0. Taken once per level.
static std::vector<uint8_t> lead_score;

// A subsector's segs with their directions from its centre, sorted in one array that serves every
// subsector of the build. The order is that of the angles AngleOfDelta gives (descending, equal
// angles keeping their order), but most pairs are told apart by the sign of a cross product: only
// where that leaves the order in doubt are the angles themselves worked out, and compared.
struct clock_entry_t
{
    // the direction from the centre to the seg's start, one with no x part made unit (AngleOfDelta
    // gives every such direction exactly 90 or 270 degrees, by the sign of its y part alone)
    double gx, gy;
    double size;  // |gx| + |gy|
    double angle; // worked out once asked for
    bsp_seg_c *seg;
    bool has_angle;
    bool half;  // in the lower half-plane: 180 <= angle < 360
    bool exact; // whether the cross products can tell (no number is lost)
};
static std::vector<clock_entry_t *> clock_order;

static inline double ClockAngle(clock_entry_t &e)
{
    if (!e.has_angle)
    {
        e.angle = AngleOfDelta(e.gx, e.gy);
        e.has_angle = true;
    }
    return e.angle;
}

// Whether a's angle is above b's. The angles AngleOfDelta gives are within 1e-12 degrees of the true
// ones; where the cross product of the two directions shows their true angles a billionth of a radian
// or more apart (its rounding error being far below that), their order is that of the true angles.
// Directions in the same half-plane differ by less than a half turn, so the cross product's sign
// gives their order; from opposite halves, the lower half's is above unless the two nearly coincide
// (at 0 or 180 degrees), which a positive dot product shows.
static inline bool ClockAbove(clock_entry_t &a, clock_entry_t &b)
{
    if (a.exact && b.exact)
    {
        const double limit = 1e-9 * a.size * b.size;
        if (a.half == b.half)
        {
            const double cross = b.gx * a.gy - b.gy * a.gx; // positive: a is anticlockwise of b
            if (cross > limit) return true;
            if (cross < -limit) return false;
        }
        else
        {
            const double cross = a.gx * b.gy - a.gy * b.gx;
            const double dot = a.gx * b.gx + a.gy * b.gy;
            if (cross > limit || cross < -limit || dot < 0) return a.half;
        }
    }
    return ClockAngle(a) > ClockAngle(b);
}

static inline clock_entry_t ClockEntry(double dx, double dy, bsp_seg_c *seg)
{
    clock_entry_t e;
    e.gx = dx;
    e.gy = dy;
    if (e.gx == 0) e.gx = 0, e.gy = e.gy > 0 ? 1.0 : -1.0;
    e.size = fabs(e.gx) + fabs(e.gy);
    e.angle = 0;
    e.seg = seg;
    e.has_angle = false;
    e.half = e.gy < 0 || (e.gy == 0 && e.gx < 0);
    // far from the smallest doubles, with no overflow and no lost number, the bounds hold
    e.exact = e.size > 1e-100 && e.size < 1e100;
    return e;
}

bool ClockwiseAbove(double ax, double ay, double bx, double by)
{
    clock_entry_t a = ClockEntry(ax, ay, nullptr), b = ClockEntry(bx, by, nullptr);
    return ClockAbove(a, b);
}

// The entries of a few dozen subsectors in a row, gathered together: their seg lists are walked side
// by side, so that the cache misses of the walks (the segs and their start vertices, scattered over
// the build's memory) overlap instead of coming one after another. Most subsectors hold a handful of
// segs, and it takes a few dozen walks at once to keep the core's misses in flight (eight left the
// pass waiting four times as long).
#define CLOCK_LANES 32
static std::vector<clock_entry_t> clock_lanes[CLOCK_LANES];

// With reals_only the minisegs are dropped from the output as they are met, and only the real segs
// are gathered.
static void GatherClockEntries(int first, int count, bool reals_only)
{
    bsp_subsec_c *const *subs = &bsp_subsecs[(size_t)first];
    // (the real segs kept as the tree was built are only those of its own subsectors)
    const bool kept = reals_only && leaf_reals_at.size() == bsp_subsecs.size() + 1;
    bsp_seg_c *cur[CLOCK_LANES];
    for (int l = 0; l < count; l++)
    {
        clock_lanes[l].clear();
        const size_t s = (size_t)(first + l);
        if (kept && !leaf_changed[s])
        {
            // The list is not walked: its minisegs keep the number of their subsector, and
            // OrderSegsByIndex drops them as minisegs. The segs are asked for some way ahead in the
            // array, and their start vertices once they came in.
            const size_t total = leaf_reals.size();
            for (uint32_t k = leaf_reals_at[s]; k < leaf_reals_at[s + 1]; k++)
            {
                if (k + 32 < total) __builtin_prefetch(leaf_reals[k + 32]);
                if (k + 16 < total) __builtin_prefetch(leaf_reals[k + 16]->start);
                clock_entry_t e;
                e.seg = leaf_reals[k];
                clock_lanes[l].push_back(e);
            }
            cur[l] = nullptr;
        }
        else
            cur[l] = subs[l]->segs;
    }
    // first the segs, asking for each one's start vertex as it comes in...
    for (bool more = true; more;)
    {
        more = false;
        for (int l = 0; l < count; l++)
            if (bsp_seg_c *seg = cur[l])
            {
                cur[l] = seg->next;
                more = true;
                if (reals_only && seg->linedef < 0)
                {
                    seg->next = nullptr;
                    seg->index = BSP_SEG_DROPPED;
                    continue;
                }
                __builtin_prefetch(seg->start);
                clock_entry_t e;
                e.seg = seg;
                clock_lanes[l].push_back(e);
            }
    }
    // ...then the directions, from the vertices on their way meanwhile
    for (int l = 0; l < count; l++)
    {
        const bsp_subsec_c *sub = subs[l];
        for (clock_entry_t &e : clock_lanes[l])
        {
            bsp_seg_c *seg = e.seg;
            e = ClockEntry(seg->StartX() - sub->centre_x, seg->StartY() - sub->centre_y, seg);
        }
    }
}

// Orders the subsector's segs, whose entries (in list order) are gathered.
static void ClockwiseOrder(bsp_subsec_c *sub, std::vector<clock_entry_t> &clock_entries)
{
    const int total = (int)clock_entries.size();
    clock_order.resize((size_t)total);
    clock_entry_t **array = clock_order.data();
    for (int k = 0; k < total; k++)
        array[k] = &clock_entries[(size_t)k];

    // descending by angle; equal angles keep their order
    for (int k = 1; k < total; k++)
    {
        clock_entry_t *moved = array[k];
        int j = k;
        while (j > 0 && ClockAbove(*moved, *array[j - 1]))
        {
            array[j] = array[j - 1];
            j--;
        }
        array[j] = moved;
    }

    // the first seg of the best kind leads: a real seg between different sectors (the best there is,
    // so the search stops there), else a real one, else any
    int first = 0, best_score = -1;
    for (int k = 0; k < total && best_score < 3; k++)
    {
        const bsp_seg_c *seg = array[k]->seg;
        int score = seg->linedef >= 0 ? lead_score[(size_t)seg->linedef] : 0;
        if (score > best_score)
        {
            best_score = score;
            first = k;
        }
    }

    sub->segs = nullptr;
    bsp_seg_c **tail = &sub->segs;
    for (int k = 0, at = first; k < total; k++, at = (at + 1 == total) ? 0 : at + 1)
    {
        bsp_seg_c *seg = array[at]->seg;
        seg->next = nullptr;
        *tail = seg;
        tail = &seg->next;
    }
}

static void NumberSegsOf(bsp_subsec_c *sub, int *counter);

// Whether OrderAllSubsecs dropped the minisegs in its walk, and whether it also rounded the
// subsectors off, for the passes after it.
static bool minisegs_dropped, rounded_off;
// the segs kept in their order, as OrderAllSubsecs listed them, and whether they are listed
static std::vector<bsp_seg_c *> ordered_segs;
static bool ordered_ready;

// Whether the output without minisegs will surely be the plain lumps, which DropMinisegsAndRoundOff
// then rounds off: extended nodes are neither asked for nor forced, as no count can pass the plain
// lumps' limits (the vertices counted with the split ones and one more per subsector, which the
// rounding may add: numbering them all here leaves every count checked below those limits).
static bool RoundingFollows()
{
    return !build_opts->force_xnod && bsp_segs.size() <= 32767 && bsp_nodes.size() <= 32767 &&
           (size_t)num_level_verts + (size_t)num_split_verts + bsp_subsecs.size() <= 32767;
}

static void NumberSplitVertices()
{
    for (bsp_vertex_c *v : bsp_vertices)
        if (v->created)
        {
            v->created = false;
            v->index = num_level_verts++;
        }
}

void OrderAllSubsecs(bool drop_minisegs)
{
    lead_score.resize((size_t)NumLineDefs);
    for (int i = 0; i < NumLineDefs; i++)
        lead_score[(size_t)i] = LineDefs[(size_t)i]->SameSectorBothSides() ? 2 : 3;

    int counter = 0;
    // the gaps are only told of in the debugging log
    const bool count_gaps = opt_debug;
    // Where the minisegs go, only the real segs are ordered: the order is a stable sort by angle, in
    // which the real segs come out as they would among the minisegs, and a miniseg never leads.
    const bool reals_only = drop_minisegs && !count_gaps;
    // Where the rounding surely follows, it is done here too, while each subsector's segs are at
    // hand, in the order the pass would do it (the split vertices numbered first).
    const bool round_here = reals_only && RoundingFollows();
    if (round_here) NumberSplitVertices();
    // Then no pass numbers the segs again, and the segs kept are listed here in their order for
    // OrderSegsByIndex, when every seg made is known to have reached a subsector (which it would
    // otherwise check seg by seg).
    const bool ordered_here =
        round_here && leaf_seg_count == bsp_segs.size() && leaf_reals_at.size() == bsp_subsecs.size() + 1;
    ordered_segs.clear();
    ordered_ready = false;
    if (ordered_here) ordered_segs.reserve(leaf_reals.size());
    // the plain count is only asked for when there are more segs than the plain lumps can number
    // (never where the rounding is done here)
    const bool count_plain = bsp_segs.size() > 32767;
    plain_count = 0;
    const int sub_total = (int)bsp_subsecs.size();
    for (int s = 0; s < sub_total; s++)
    {
        bsp_subsec_c *sub = bsp_subsecs[(size_t)s];
        if (s % CLOCK_LANES == 0) GatherClockEntries(s, std::min(CLOCK_LANES, sub_total - s), reals_only);
        ClockwiseOrder(sub, clock_lanes[s % CLOCK_LANES]);

        int total = 0, gaps = 0, kept = 0, reals = 0;
        bool any_real = false;
        for (bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
        {
            seg->index = counter++;
            total++;
            if (seg->linedef >= 0)
            {
                any_real = true;
                reals++;
                if (count_plain && !RoundsToPoint(seg)) kept++;
            }
            if (count_gaps)
            {
                const bsp_seg_c *nxt = seg->next ? seg->next : sub->segs;
                if (seg->EndX() != nxt->StartX() || seg->EndY() != nxt->StartY()) gaps++;
            }
        }
        sub->seg_total = total;
        plain_count += kept ? kept : (any_real ? 1 : 0);

        if (gaps > 0)
            DebugPrintf("Subsector #%d near (%1.1f,%1.1f) is not closed (%d gaps, %d segs)\n", sub->index,
                        sub->centre_x, sub->centre_y, gaps, total);

        if (!any_real)
            FatalError("Subsector #%d near (%1.1f,%1.1f) has no real seg!\n", sub->index, sub->centre_x,
                       sub->centre_y);

        // The passes for the output without minisegs drop them and number the rest afresh; done here,
        // while the subsector's segs are at hand, the numbers come out the same.
        if (drop_minisegs && reals < total)
        {
            counter -= total;
            sub->DropMinisegs();
            for (bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
                seg->index = counter++;
            sub->seg_total = reals;
        }
        if (round_here)
        {
            counter -= sub->seg_total;
            sub->DropDegenerateSegs();
            NumberSegsOf(sub, &counter);
            if (ordered_here)
                for (bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
                    ordered_segs.push_back(seg);
        }
    }
    ordered_ready = ordered_here;
    plain_count_fresh = count_plain;
    minisegs_dropped = drop_minisegs;
    rounded_off = round_here;
    std::vector<bsp_seg_c *>().swap(leaf_reals);
    std::vector<uint32_t>().swap(leaf_reals_at);
    std::vector<uint8_t>().swap(leaf_changed);
}

// ---- normalising, rounding, ordering ----

// Numbers the subsector's segs on from *counter, right after a pass has changed its list (while
// the list is still at hand), and counts them.
static void NumberSegsOf(bsp_subsec_c *sub, int *counter)
{
    int total = 0;
    for (bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
    {
        seg->index = (*counter)++;
        total++;
    }
    sub->seg_total = total;
}

// Keeps the segs of a list for which keep holds, in their order, unnumbered; the others are marked
// dropped from the output.
template <typename KEEP> static void KeepSegs(bsp_seg_c **segs, KEEP keep)
{
    bsp_seg_c *list = *segs;
    *segs = nullptr;
    bsp_seg_c **tail = segs;
    while (list)
    {
        bsp_seg_c *seg = list;
        list = seg->next;
        seg->next = nullptr;
        if (keep(seg))
        {
            seg->index = -1;
            *tail = seg;
            tail = &seg->next;
        }
        else
            seg->index = BSP_SEG_DROPPED;
    }
}

void bsp_subsec_c::DropMinisegs()
{
    KeepSegs(&segs, [](const bsp_seg_c *seg) { return seg->linedef >= 0; });
    if (!segs) FatalError("Subsector %d normalised to being EMPTY\n", index);
}

void DropAllMinisegs()
{
    SYS_ASSERT(!rounded_off);     // only ever done where the rounding does not follow
    if (minisegs_dropped) return; // and numbered as this would
    plain_count_fresh = false;
    int counter = 0;
    for (bsp_subsec_c *sub : bsp_subsecs)
    {
        sub->DropMinisegs();
        NumberSegsOf(sub, &counter);
    }
}

static bsp_vertex_c *NewVertexDegenerate(bsp_vertex_c *start, bsp_vertex_c *end)
{
    bsp_vertex_c *v = NewVertex();
    v->created = false;
    v->index = num_level_verts++;
    v->x = start->x;
    v->y = start->y;

    double dx = end->x - start->x;
    double dy = end->y - start->y;
    double length = BspLength(dx, dy);
    if (length == 0) FatalError("NewVertexDegenerate: bad delta!\n");
    dx /= length;
    dy /= length;

    while (BspRound(v->x) == BspRound(start->x) && BspRound(v->y) == BspRound(start->y))
    {
        v->x += dx;
        v->y += dy;
    }
    return v;
}

void bsp_subsec_c::DropDegenerateSegs()
{
    if (!segs) FatalError("Subsector %d rounded off with NO real segs\n", index);

    int real_total = 0;
    bsp_seg_c *last_real_degen = nullptr;
    for (bsp_seg_c *seg = segs; seg; seg = seg->next)
    {
        seg->degenerate = BspRound(seg->start->x) == BspRound(seg->end->x) &&
                          BspRound(seg->start->y) == BspRound(seg->end->y);
        if (seg->linedef >= 0)
        {
            if (seg->degenerate)
                last_real_degen = seg;
            else
                real_total++;
        }
    }

    if (real_total == 0)
    {
        if (!last_real_degen) FatalError("Subsector %d rounded off with NO real segs\n", index);
        last_real_degen->end = NewVertexDegenerate(last_real_degen->start, last_real_degen->end);
        last_real_degen->degenerate = false;
    }

    KeepSegs(&segs, [](const bsp_seg_c *seg) { return !seg->degenerate; });
    if (!segs) FatalError("Subsector %d rounded off to being EMPTY\n", index);
}

void DropMinisegsAndRoundOff()
{
    plain_count_fresh = false;
    if (rounded_off) return; // done as OrderAllSubsecs went
    NumberSplitVertices();
    // both drops of a subsector in one visit of its list; neither reads another subsector, and the
    // numbering between them was only ever overwritten
    int counter = 0;
    for (bsp_subsec_c *sub : bsp_subsecs)
    {
        if (!minisegs_dropped) sub->DropMinisegs();
        sub->DropDegenerateSegs();
        NumberSegsOf(sub, &counter);
    }
}

int CountPlainSegs()
{
    if (plain_count_fresh) return plain_count;
    int total = 0;
    for (const bsp_subsec_c *sub : bsp_subsecs)
    {
        int kept = 0;
        bool any_real = false;
        for (const bsp_seg_c *seg = sub->segs; seg; seg = seg->next)
        {
            if (seg->linedef < 0) continue;
            any_real = true;
            if (!RoundsToPoint(seg)) kept++;
        }
        // a subsector whose real segs all round to a point keeps one of them, lengthened
        total += kept ? kept : (any_real ? 1 : 0);
    }
    return total;
}

// Fails on a seg from the i-th on that never reached a subsector.
static void CheckSegsNumbered(size_t i)
{
    for (; i < bsp_segs.size(); i++)
    {
        if (i + 32 < bsp_segs.size()) __builtin_prefetch(bsp_segs[i + 32]);
        if (bsp_segs[i]->index < 0) FatalError("Seg %p never reached a subsector!\n", (void *)bsp_segs[i]);
    }
}

void OrderSegsByIndex()
{
    if (ordered_ready)
    {
        ordered_ready = false;
        bsp_segs.swap(ordered_segs);
        std::vector<bsp_seg_c *>().swap(ordered_segs);
        return;
    }
    // The kept segs are numbered 0, 1, 2... once each and the dropped ones all BSP_SEG_DROPPED, so each
    // kept seg goes straight to its place, as the sort would put it, by swaps within the vector that
    // follow a copy of the numbers (half the size of a copy of the vector, and read in place of the
    // scattered segs); the dropped ones (whose memory goes with the rest of the build's records) are
    // let go. Any other numbering is sorted.
    const uint32_t dropped = UINT32_MAX;
    size_t n = bsp_segs.size(), kept = 0;
    std::vector<uint32_t> place(n);
    std::vector<bool> taken(n, false);
    bool direct = true;
    for (size_t i = 0; i < n; i++)
    {
        if (i + 32 < n) __builtin_prefetch(bsp_segs[i + 32]);
        int index = bsp_segs[i]->index;
        if (index < 0) FatalError("Seg %p never reached a subsector!\n", (void *)bsp_segs[i]);
        if (index == BSP_SEG_DROPPED || (minisegs_dropped && bsp_segs[i]->linedef < 0))
        {
            place[i] = dropped;
            continue;
        }
        if ((size_t)index >= n || taken[(size_t)index])
        {
            direct = false;
            CheckSegsNumbered(i + 1); // the walk stops here, the check goes on
            break;
        }
        taken[(size_t)index] = true;
        place[i] = (uint32_t)index;
        kept++;
    }
    for (size_t i = 0; direct && i < kept; i++)
        if (!taken[i]) direct = false;
    if (direct)
    {
        // each swap puts one seg at its place for good, so there are fewer swaps than segs
        for (size_t i = 0; i < n; i++)
            while (place[i] != dropped && place[i] != i)
            {
                size_t to = place[i];
                std::swap(bsp_segs[i], bsp_segs[to]);
                std::swap(place[i], place[to]);
            }
        bsp_segs.resize(kept);
        return;
    }

    std::stable_sort(bsp_segs.begin(), bsp_segs.end(),
                     [](const bsp_seg_c *a, const bsp_seg_c *b) { return a->index < b->index; });
    while (!bsp_segs.empty() && bsp_segs.back()->index == BSP_SEG_DROPPED)
        bsp_segs.pop_back();
}
