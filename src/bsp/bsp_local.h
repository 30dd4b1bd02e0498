// Records and per-level state shared by the node builder's phases: vertices (and their wall spokes), segs,
// the quad tree of a seg list, nodes and subsectors, plus the routines each phase offers the
// others. Everything here lives from BSP_LoadLevel to FreeLevel.
#ifndef VARNEL_BSP_LOCAL_H
#define VARNEL_BSP_LOCAL_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bsp/bsp.h"
#include "document/m_log.h"

class Lump_c;

// Linedef flag bits the builder owns while a level is built.
#define BSP_LF_OVERLAP (1 << 29)
#define BSP_LF_PROTECT (1 << 30)

// Index of a seg dropped from the output.
#define BSP_SEG_DROPPED (1 << 29)

// Distance epsilon in map units, and the near-miss length.
#define BSP_EPSILON (1.0 / 1024.0)
#define BSP_NEAR_MISS 4.0

// Angles closer than this (degrees) count as the same direction.
#define BSP_ANG_EPSILON (1.0 / 1024.0)

struct bsp_vertex_c
{
    double x, y;
    // a level vertex's number, or while `created` a split vertex's
    int index;
    bool created;
    bool split;         // made by splitting a seg: a bsp_split_vertex_c
    uint8_t split_open; // a split vertex's two walls: whether it is open left and right of each
    bool crossing;      // a split vertex where segs of two or more linedefs were split: see AddCrossingSpokes
    bsp_vertex_c *same_as;
};

// A vertex made by splitting a seg, with the two walls of that seg leaving it in their order round it
// (a level vertex's walls are kept apart, by its number). The walls' angles are only worked out when a
// direction is asked about that the side of the seg it points to does not settle; until then
// `split_open` holds BSP_SPLIT_UNLAID with the seg's openness left and right, and wall_angle the seg's
// direction.
struct bsp_split_vertex_c : bsp_vertex_c
{
    double wall_angle[2];
};
#define BSP_SPLIT_UNLAID 0x80
// a wall's openness on its left and right
#define BSP_SPOKE_LEFT_OPEN 1
#define BSP_SPOKE_RIGHT_OPEN 2

class bsp_quad_c;

struct bsp_seg_c
{
    // One record per seg, and a big level has hundreds of thousands: the geometry is worked out from
    // the two vertices (which never move once made) where it is read, and only the length, which costs
    // a square root, is kept. The partition search copies what it scans into packed arrays anyway.
    bsp_seg_c *next;
    bsp_vertex_c *start, *end;
    bsp_seg_c *partner;
    double p_length;
    int linedef; // -1 for a miniseg
    int origin_line;
    int index;
    int search_pos;   // place among the candidates of the partition search that last laid it out
    signed char side; // 0 right side of its linedef, 1 left side
    bool protect;     // of a protected linedef
    bool degenerate;
    // the openness (BSP_SPOKE_* bits) left and right of the walls a split of this seg leaves: its
    // linedef's, taken when the seg is made so that a split need not read the linedef again; both
    // for a miniseg
    uint8_t wall_open;

    // Refills the length from start and end.
    void Recompute();

    double StartX() const { return start->x; }
    double StartY() const { return start->y; }
    double EndX() const { return end->x; }
    double EndY() const { return end->y; }
    double DeltaX() const { return end->x - start->x; }
    double DeltaY() const { return end->y - start->y; }
    double PerpConst() const { return start->y * DeltaX() - start->x * DeltaY(); }
    double ParaConst() const { return -start->x * DeltaX() - start->y * DeltaY(); }

    // Signed distance of a point from this seg's line, positive on its right.
    double PerpDist(double x, double y) const
    {
        return (x * DeltaY() - y * DeltaX() + PerpConst()) / p_length;
    }
    // Distance along this seg's line from its start.
    double ParaDist(double x, double y) const
    {
        return (x * DeltaX() + y * DeltaY() + ParaConst()) / p_length;
    }
};

// a cache line: the seg lists of a big level are walked many times over
static_assert(sizeof(bsp_seg_c) <= 64, "the seg record outgrew a cache line");

struct bsp_bbox_c
{
    int minx, miny, maxx, maxy;
};

// The extremes of the ends of a seg list, widened seg by seg.
struct bsp_extent_c
{
    double lx = HUGE_VAL, ly = HUGE_VAL, hx = -HUGE_VAL, hy = -HUGE_VAL;

    void Widen(const bsp_seg_c *seg)
    {
        const double sx = seg->StartX(), sy = seg->StartY(), ex = seg->EndX(), ey = seg->EndY();
        lx = std::min(lx, std::min(sx, ex));
        ly = std::min(ly, std::min(sy, ey));
        hx = std::max(hx, std::max(sx, ex));
        hy = std::max(hy, std::max(sy, ey));
    }
};

struct bsp_node_c;
struct bsp_subsec_c;

struct bsp_child_c
{
    bsp_node_c *to_node;
    bsp_subsec_c *to_subsec;
    bsp_bbox_c box;
};

struct bsp_node_c
{
    double x, y, delta_x, delta_y;
    bsp_child_c right, left;
    int index;
};

struct bsp_subsec_c
{
    bsp_seg_c *segs;
    int seg_total;
    int index;
    double centre_x, centre_y;

    void DropMinisegs();
    void DropDegenerateSegs();
};

// A node of the quad tree that groups a seg list by area.
class bsp_quad_c
{
  public:
    int x1, y1, x2, y2;
    bsp_quad_c *children[2];
    int real_count, mini_count;
    bsp_seg_c *segs;
    // how the area divides: along x (0) or y (1) at split_mid, or not at all (-1)
    int split_axis, split_mid;
    double split_at; // split_mid as a double, as the seg ends are compared with it

    bsp_quad_c(int x1, int y1, int x2, int y2);
    ~bsp_quad_c();
    // a new half: 0 the lower one, 1 the upper one
    bsp_quad_c *MakeHalf(int c) const;

    // adds every seg of the list, in its order, to a new tree (the counts are summed at the end)
    void AddSegs(bsp_seg_c *list);
    int SideOfPartition(const bsp_seg_c *part) const;
    void MoveSegsTo(bsp_subsec_c *sub);
    bool Empty() const { return real_count + mini_count == 0; }
    // whether the area is split in two (its halves may not exist yet)
    bool HasHalves() const { return x2 - x1 > 320 || y2 - y1 > 320; }

    static void *operator new(size_t size);
    static void operator delete(void *p);
};

// What the cost search reads of a seg, packed for a cache-friendly scan.
struct bsp_packed_seg_c
{
    double sx, sy, ex, ey, dx, dy;
    int origin_line;
    bool real;
    bool protect;
};

// Tally of one candidate partition.
struct bsp_cost_c
{
    int64_t cost;
    int splits, end_splits, near_misses;
    int left_real, right_real, left_mini, right_mini;
};

// ---- per-level state ----

extern bsp_options_c *build_opts;
extern int16_t build_level;
extern int16_t build_header;
extern const char *build_name;
extern int num_level_verts;
extern int num_split_verts;
extern int num_sided_lines;
extern int overflow_count;
// Loads a level of edit_wad with the editor's loader and builds it, warning when the loader had to
// mend references the file keeps.
bsp_result_e BSP_LoadAndBuildLevel(bsp_options_c *info, int16_t level);
extern bool no_usable_lines; // every sided linedef has zero length or duplicates another

extern std::vector<bsp_vertex_c *> bsp_vertices;
extern std::vector<bsp_seg_c *> bsp_segs;
extern std::vector<bsp_subsec_c *> bsp_subsecs;
extern std::vector<bsp_node_c *> bsp_nodes;
extern std::vector<int> reject_groups;

extern int bmap_x0, bmap_y0, bmap_columns, bmap_rows;

// ---- bsp_level: model, loading, helpers ----

void *BspCalloc(int size);
void *BspRealloc(void *block, int size);
void BspFree(void *block);
// Zeroed memory for a record of the build, freed with all the others by FreeLevel.
void *BspArenaAlloc(size_t size);

void Nodes_Warning(const char *fmt, ...) VARNEL_PRINTF(1, 2);
void Nodes_Failure(const char *fmt, ...) VARNEL_PRINTF(1, 2);

void BSP_LoadLevel();
void DetectOverlappingVertices();
// For tests: the overlap passes sort, as they do when their hash table gives up, instead of hashing.
extern bool bsp_overlaps_by_sort;
void FindOverlappingLines();
void ComputeWallSpokes();
void MarkPolyobjectSectors();
void MarkSectorProtected(int sector);
// Sets the two walls of a split vertex: the seg's direction (dx, dy) and the openness of its sides.
void AddSplitSpokes(bsp_vertex_c *v, bool left_open, bool right_open, double dx, double dy);
// The split vertex v, made at a point where another seg is now split too (linedefs crossing without a
// vertex of their own), gains that seg's two walls: one vertex there, whose openness knows every wall.
void AddCrossingSpokes(bsp_vertex_c *v, bool left_open, bool right_open, double dx, double dy);
// whether the vertex is open (inside a sector) in the direction at `angle`, as AngleOfDelta gives it
bool VertexOpenToward(bsp_vertex_c *v, double angle);
// The same for the direction (dx, dy) at `angle`. A split vertex whose walls are not laid out answers
// from the side of its seg the direction points to, when it lies well clear of the seg's line: the
// angles AngleOfDelta gives are within 1e-12 degrees of the true ones, and a direction whose angle with
// the line has a sine of 1e-4 or more (the cross product over the sizes as |x| + |y|, which are never
// below the lengths, bounds it) lies far beyond the closeness at which a wall closes it, and the laid-out
// walls would answer by that side: a direction anticlockwise of the seg with the openness noted as
// right, one clockwise of it with the one noted as left.
// (With the angle given by `angle()`, only asked for when the walls must be looked at.)
template <typename ANGLE> inline bool VertexOpenAlongBy(bsp_vertex_c *v, ANGLE angle, double dx, double dy)
{
    const bsp_vertex_c *u = v->same_as ? v->same_as : v;
    if (u->split_open & BSP_SPLIT_UNLAID)
    {
        const double *wall = static_cast<const bsp_split_vertex_c *>(u)->wall_angle;
        const double cross = wall[0] * dy - wall[1] * dx;
        const double clear = 1e-4 * (fabs(wall[0]) + fabs(wall[1])) * (fabs(dx) + fabs(dy));
        if (cross > clear) return (u->split_open & BSP_SPOKE_RIGHT_OPEN) != 0;
        if (cross < -clear) return (u->split_open & BSP_SPOKE_LEFT_OPEN) != 0;
    }
    return VertexOpenToward(v, angle());
}
inline bool VertexOpenAlong(bsp_vertex_c *v, double angle, double dx, double dy)
{
    return VertexOpenAlongBy(
        v, [angle]() { return angle; }, dx, dy);
}
double AngleOfDelta(double dx, double dy);
bool LineTouchesBox(int xmin, int ymin, int xmax, int ymax, int x1, int y1, int x2, int y2);
void FreeLevel();

bsp_vertex_c *NewVertex();
// a vertex with room for the two walls of the seg it splits
bsp_vertex_c *NewVertexOfSplit();
bsp_seg_c *NewSeg();
// Fills bsp_segs with every seg made and adds the split vertices to bsp_vertices, in the order they were
// made: while the tree is built neither list holds them (those made after this are added as they are
// made).
void ListTreeRecords();

// a double cut to the int range, towards zero, for values that may be out of range (defined here so
// that the many callers in the output passes inline it)
inline int64_t BspTrunc64(double v)
{
    // NaN and values beyond the range saturate instead of being undefined; the one test of the
    // common case lets NaN through to the others.
    if (fabs(v) < 9.0e18) return (int64_t)v;
    if (!(v == v)) return 0;
    return v > 0 ? INT64_C(9000000000000000000) : -INT64_C(9000000000000000000);
}
// The length of (dx, dy), as hypot gives it: a delta along an axis (most walls of most maps) is its
// own length exactly, without the call.
inline double BspLength(double dx, double dy)
{
    if (dy == 0) return fabs(dx);
    if (dx == 0) return fabs(dy);
    return hypot(dx, dy);
}
// nearest integer, halves away from zero
inline int BspRound(double v)
{
    return (int)BspTrunc64(v < 0 ? v - 0.5 : v + 0.5);
}

// A bounding-box edge as the 16-bit box fields hold it: an edge a wall at the end of the range pushed
// one unit beyond stays at that end instead of wrapping round to the other one.
inline int BspBoxEdge(int v)
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

// ---- bsp_seg, bsp_quad, bsp_cost, bsp_search: segs and partition choice ----

bsp_seg_c *CreateSegs();
// The ends of each linedef as the level stores them (start x and y, end x and y), taken by CreateSegs
// while it reads them anyway: a node's partition line is read from here rather than through the
// linedef and vertex records, scattered over the heap.
extern std::vector<int> bsp_line_ends;
// gives their memory back once the tree is built
void FreeLineEnds();
bsp_seg_c *CreateOneSideSeg(int linedef, bsp_vertex_c *from, bsp_vertex_c *to, int sidedef, int side);
void GetSegListBounds(bsp_seg_c *list, bsp_bbox_c *box);
// the bounding box of a non-empty seg list from its extremes
void BoxOfExtent(const bsp_extent_c &ext, bsp_bbox_c *box);
bsp_seg_c *ChoosePartition(bsp_quad_c *tree);
// frees the recycled quad-tree nodes
void FreeQuadCache();
// frees what the partition searches keep between searches (sized by the biggest, the first)
void FreeSearchScratch();
// For tests: ChoosePartition also runs the search plainly, without its shortcuts, and counts the
// searches whose choice or cost differ.
extern bool bsp_verify_search;
// Threads the full search costs its candidates on, the caller's included (0: one per core, at most 4).
// The choice is the same for any number. Only the passes of big searches are shared out; the default,
// 1, costs them all on the calling thread and starts no thread: the rest of a search and of the build
// stays on the one thread, so helpers gain little, and where the cores are busy with other work
// they cost more than they save.
extern int bsp_search_threads;
// ---- bsp_pool: the search's helper threads ----
typedef void (*bsp_pool_job_f)(void *ctx, int k);
#define BSP_POOL_MAX_HELPERS 63
// Runs job(ctx, 0) on the calling thread and job(ctx, k) on each of helpers 1..`helpers` that comes free
// while it runs (the job hands out its own work, so a late helper finds none left); returns when every
// one that joined is done, with what they wrote visible to the caller.
void BspPoolRun(int helpers, bsp_pool_job_f job, void *ctx);
// Starts helpers 1..`helpers` if need be, wakes them and keeps them looking for runs until
// BspPoolLetSleep: a search calls it a little before the passes it shares, so that they join at once.
void BspPoolHold(int helpers);
void BspPoolLetSleep();
// Ends the helper threads (a new run starts them again), so that a fork copies no sleeping helpers.
void BspPoolEnd();
// Runs job(ctx, 0) on the calling thread and job(ctx, k) on every helper started so far, each once, and
// returns when all are done.
void BspPoolOnEveryHelper(bsp_pool_job_f job, void *ctx);
// For tests: passes of the search shared out among threads.
extern int bsp_search_parallel_passes;
extern int bsp_search_mismatches;
extern int bsp_searches_verified;
int64_t PartitionCost(bsp_quad_c *tree, bsp_seg_c *part, int64_t best_cost);
// Adds to the running cost, saturating far below the int64 limit.
inline void AddCost(bsp_cost_c *info, double amount)
{
    const double cap = 4.0e18;
    double sum = (double)info->cost + amount;
    if (sum >= cap)
        info->cost = (int64_t)cap;
    else if (amount >= 0 && amount < 9.0e18) // BspTrunc64, without the call on the common path
        info->cost += (int64_t)amount;
    else
        info->cost += BspTrunc64(amount);
}
// Fast mode's candidates: the real horizontal and vertical segs nearest the middle of the tree's area.
void FindFastCandidates(bsp_quad_c *node, int mx, int my, bsp_seg_c **horiz, int64_t *h_dist,
                        bsp_seg_c **vert, int64_t *v_dist);
// The full search plainly: every real seg of node and below costed against the whole tree.
void PlainSearch(bsp_quad_c *tree, bsp_quad_c *node, bsp_seg_c **best, int64_t *best_cost);

// ---- bsp_node: tree building, normalising and rounding ----

int BuildNodes(bsp_seg_c *list, bsp_bbox_c *box_out, bsp_node_c **node_out, bsp_subsec_c **subsec_out);
// Orders every subsector's segs clockwise and numbers them; with drop_minisegs (for output that
// holds none) it also does what DropAllMinisegs does, which is then left with nothing to do.
void OrderAllSubsecs(bool drop_minisegs);
// Whether direction a's angle, as AngleOfDelta gives it, is above b's (the clockwise order's test,
// which works the angles out only where the directions leave it in doubt).
bool ClockwiseAbove(double ax, double ay, double bx, double by);
void FreeCutCache();
void DropAllMinisegs();
// DropAllMinisegs and then the rounding of every vertex to whole units, dropping the segs this makes
// degenerate, in one pass
void DropMinisegsAndRoundOff();
// The number of segs the plain SEGS lump would hold: the real ones that do not round to a point.
int CountPlainSegs();
void OrderSegsByIndex();
// Asks for the records a walk of bsp_segs reaches at step i some steps ahead: the seg 32 on, and the
// ends of the one 16 on (whose record came in by then). The segs are scattered over the build's memory,
// and a walk that waits for each in turn spends most of its time waiting.
inline void PrefetchSegsAhead(size_t i)
{
    const size_t n = bsp_segs.size();
    if (i + 32 < n) __builtin_prefetch(bsp_segs[i + 32]);
    if (i + 16 < n)
    {
        const bsp_seg_c *seg = bsp_segs[i + 16];
        __builtin_prefetch(seg->start);
        __builtin_prefetch(seg->end);
    }
}

// ---- bsp_blockmap, bsp_reject ----

void ComputeBlockmapBounds();
void WriteBlockmap();
void WriteReject();

// ---- bsp_write: vanilla and GL lumps; bsp_xnod: extended lumps ----

void PutVertices(const char *name);
void PutSegs();
void PutSubsectors(const char *name, bool gl);
void PutNodes(const char *name, bool version5, bsp_node_c *root);
void PutGLVertices(bool version5);
void PutGLSegs();
void PutGLSegsV5();
void PutGLSubsectorsV5();
Lump_c *AddGLMarker();
void FillGLMarker(Lump_c *marker);
char *BuildTimeString();
void Adler32Start(uint32_t *crc);
void Adler32Add(uint32_t *crc, const uint8_t *data, int length);

void SaveExtendedNodes(bsp_node_c *root);
void SaveXGL3Nodes(bsp_node_c *root);

// ---- bsp_driver ----

Lump_c *PlaceLevelLump(const char *name, int reserve);
void AddMissingLump(const char *name, const char *after);
Lump_c *LevelLumpByName(const char *name);
void CheckFormatLimits(bool *version5, bool *extended);

#endif
