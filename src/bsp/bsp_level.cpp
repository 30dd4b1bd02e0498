// The node builder's level model: allocation, warnings, the per-level state, and loading the editor's
// level into builder vertices (overlapping vertices and linedefs, wall spokes, protected and polyobject
// linedefs), with the angle and line-versus-box helpers and the freeing of the model.
#include "bsp/bsp_local.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <strings.h>
#include <unordered_map>

#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"

bsp_options_c *build_opts;
int16_t build_level;
int16_t build_header;
const char *build_name = "";
int num_level_verts;
int num_split_verts;
int num_sided_lines;
int overflow_count;
bool no_usable_lines;

std::vector<bsp_vertex_c *> bsp_vertices;
std::vector<bsp_seg_c *> bsp_segs;
std::vector<bsp_subsec_c *> bsp_subsecs;
std::vector<bsp_node_c *> bsp_nodes;
std::vector<int> reject_groups;

static std::string build_name_buf;

void *BspCalloc(int size)
{
    void *p = calloc(1, (size_t)size);
    if (!p) FatalError("Out of memory (cannot allocate %d bytes)\n", size);
    return p;
}

void *BspRealloc(void *block, int size)
{
    void *p = realloc(block, (size_t)size);
    if (!p) FatalError("Out of memory (cannot reallocate %d bytes)\n", size);
    return p;
}

void BspFree(void *block)
{
    if (!block) FatalError("Trying to free a NULL pointer\n");
    free(block);
}

// Counts one warning or failure, and logs it behind its label when warnings are shown.
static void NoteProblem(const char *label, const char *fmt, va_list args)
{
    char buffer[4000];
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    if (build_opts->warnings) Nodes_Printf("%s: %s", label, buffer);
    build_opts->total_warnings += 1;
}

void Nodes_Warning(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    NoteProblem("Warning", fmt, args);
    va_end(args);
}

void Nodes_Failure(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    NoteProblem("Failure", fmt, args);
    va_end(args);
}

// ---- the build's records ----
//
// A build makes hundreds of thousands of small records (vertices, segs, subsectors, nodes) and
// frees them all together at its end, so they are cut from large chunks instead of being taken from
// the heap one by one: fewer calls, and records made one after another lie side by side. Each record
// is zeroed as it is cut rather than its whole chunk when the chunk is taken: the heap's memory is
// mostly reused, and zeroing a chunk at once goes over it all twice (once more as the records are
// written) and over the part of the last chunk never used. Under AddressSanitizer every record comes
// from the heap, so that a stale pointer is still caught.

#if defined(__SANITIZE_ADDRESS__)
#define BSP_ARENA_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BSP_ARENA_BYPASS 1
#endif
#endif

[[maybe_unused]] static const size_t ARENA_CHUNK = 60 * 1024; // kept below the size the heap maps on its own
static std::vector<void *> arena_chunks;
static char *arena_next, *arena_end;

[[maybe_unused]] static void *ArenaChunk(size_t size)
{
    void *p = malloc(size);
    if (!p) FatalError("Out of memory (cannot allocate %zu bytes)\n", size);
    return p;
}

void *BspArenaAlloc(size_t size)
{
    size = (size + 7) & ~(size_t)7; // the records hold nothing wider than 8 bytes
#ifdef BSP_ARENA_BYPASS
    void *p = BspCalloc((int)size);
    arena_chunks.push_back(p);
    return p;
#else
    if (size >= ARENA_CHUNK)
    {
        // a piece of its own, from memory the system gives zeroed when it is this big
        void *p = BspCalloc((int)size);
        arena_chunks.push_back(p);
        return p;
    }
    if ((size_t)(arena_end - arena_next) < size)
    {
        arena_next = (char *)ArenaChunk(ARENA_CHUNK);
        arena_end = arena_next + ARENA_CHUNK;
        arena_chunks.push_back(arena_next);
    }
    void *p = arena_next;
    arena_next += size;
    memset(p, 0, size);
    return p;
#endif
}

static void FreeArena()
{
    for (void *p : arena_chunks)
        BspFree(p);
    arena_chunks.clear();
    arena_next = arena_end = nullptr;
}

bsp_vertex_c *NewVertex()
{
    bsp_vertex_c *v = (bsp_vertex_c *)BspArenaAlloc(sizeof(bsp_vertex_c));
    bsp_vertices.push_back(v);
    return v;
}

// Segs and split vertices are the most numerous records, and how many a tree makes is not known until
// it is built: they are cut from chunks of their own, in the order they are made, and they are only
// listed (in bsp_segs and after the level's vertices in bsp_vertices) once the tree is built, at their
// exact count. (A list grown record by record ends up to twice as long as it needs, at the high mark
// of the build.)
template <typename T> struct record_chunks_t
{
    static const size_t per_chunk = ARENA_CHUNK / sizeof(T);
    std::vector<T *> chunks;
    T *next = nullptr, *end = nullptr;
    size_t made = 0;

    T *Alloc()
    {
        made++;
#ifdef BSP_ARENA_BYPASS
        T *p = (T *)BspCalloc((int)sizeof(T));
        chunks.push_back(p);
        return p;
#else
        if (next == end)
        {
            next = (T *)ArenaChunk(per_chunk * sizeof(T));
            end = next + per_chunk;
            chunks.push_back(next);
        }
        return new (next++) T(); // zeroed
#endif
    }

    // Appends every record to list, in the order they were made.
    template <typename L> void ListInto(std::vector<L *> &list) const
    {
#ifdef BSP_ARENA_BYPASS
        const size_t per = 1;
#else
        const size_t per = per_chunk;
#endif
        list.reserve(list.size() + made);
        size_t left = made;
        for (T *chunk : chunks)
        {
            size_t n = std::min(per, left);
            for (size_t k = 0; k < n; k++)
                list.push_back(chunk + k);
            left -= n;
        }
    }

    void Free()
    {
        for (T *chunk : chunks)
            BspFree(chunk);
        std::vector<T *>().swap(chunks);
        next = end = nullptr;
        made = 0;
    }
};
static record_chunks_t<bsp_seg_c> seg_chunks;
static record_chunks_t<bsp_split_vertex_c> split_chunks;
static bool tree_listed;

bsp_vertex_c *NewVertexOfSplit()
{
    bsp_vertex_c *v = split_chunks.Alloc();
    v->created = true;
    v->split = true;
    if (tree_listed) bsp_vertices.push_back(v);
    return v;
}

bsp_seg_c *NewSeg()
{
    bsp_seg_c *seg = seg_chunks.Alloc();
    if (tree_listed) bsp_segs.push_back(seg);
    return seg;
}

static void FreeSpokes();

// what was held when memory was last given back to the system, before writing a level's lumps
static size_t trim_mark;

void ListTreeRecords()
{
    if (tree_listed) return;
    tree_listed = true;
    // What only the tree's build needs (the wall spokes, the recycled quad-tree nodes and cut points)
    // goes, and it and what the build let go of (the search's arrays) are given back to the system
    // before the lists are made: the writing passes are the next high mark.
    FreeSpokes();
    FreeQuadCache();
    FreeCutCache();
    // Giving memory back only lowers the high mark when this level holds more than any level built
    // before it did here: a smaller level's pages are within the mark anyway, and giving them back
    // only has the next level take them from the system afresh, page by page. Nor is it worth it for
    // the little a small level frees: the writing passes would take most of those pages again, each
    // at the price of a page fault, and the mark would drop by a few hundred KiB at most.
    const struct mallinfo2 heap = mallinfo2();
    const size_t held = heap.uordblks;
    const size_t trim_worth = 4 << 20;
    if (held >= trim_mark)
    {
        trim_mark = held;
        if (heap.fordblks >= trim_worth) malloc_trim(0);
    }
    bsp_segs.clear();
    seg_chunks.ListInto(bsp_segs);
    split_chunks.ListInto(bsp_vertices);
}

static void FreeTreeRecords()
{
    seg_chunks.Free();
    split_chunks.Free();
    tree_listed = false;
    std::vector<bsp_seg_c *>().swap(bsp_segs);
    bsp_vertices.clear();
}

double AngleOfDelta(double dx, double dy)
{
    if (dx == 0) return (dy > 0) ? 90.0 : 270.0;
    // along the x axis: what the arc tangent gives, without the call (0 keeps the sign of dy's zero)
    if (dy == 0 && dx > 0) return dy;
    if (dy == 0 && dx < 0) return 180.0;
    double angle = atan2(dy, dx) * 180.0 / 3.141592653589793;
    if (angle < 0) angle += 360.0;
    return angle;
}

bool LineTouchesBox(int xmin, int ymin, int xmax, int ymax, int x1, int y1, int x2, int y2)
{
    int inside = 0;
    for (;;)
    {
        if (y1 > ymax)
        {
            if (y2 > ymax) return false;
            x1 += (int)BspTrunc64((x2 - x1) * (double)(ymax - y1) / (y2 - y1));
            y1 = ymax;
            inside = 0;
        }

        if (y1 < ymin)
        {
            if (y2 < ymin) return false;
            x1 += (int)BspTrunc64((x2 - x1) * (double)(ymin - y1) / (y2 - y1));
            y1 = ymin;
            inside = 0;
        }
        else if (x1 > xmax)
        {
            if (x2 > xmax) return false;
            y1 += (int)BspTrunc64((y2 - y1) * (double)(xmax - x1) / (x2 - x1));
            x1 = xmax;
            inside = 0;
        }
        else if (x1 < xmin)
        {
            if (x2 < xmin) return false;
            y1 += (int)BspTrunc64((y2 - y1) * (double)(xmin - x1) / (x2 - x1));
            x1 = xmin;
            inside = 0;
        }
        else
        {
            inside += 1;
            if (inside == 2) return true;
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
    }
}

// ---- overlaps ----

// Both overlap passes want, for each item in number order, the lowest-numbered earlier item with the
// same coordinates. A hash table of item numbers gives it in one pass. Coordinates made to collide
// could make the probing quadratic, so past a bound on the probes the table gives up and the caller
// sorts instead.
static inline uint64_t MixBits(uint64_t z)
{
    z = (z ^ (z >> 30)) * UINT64_C(0xbf58476d1ce4e5b9);
    z = (z ^ (z >> 27)) * UINT64_C(0x94d049bb133111eb);
    return z ^ (z >> 31);
}

static inline uint64_t PairBits(int a, int b)
{
    return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b;
}

bool bsp_overlaps_by_sort = false;

// first[i] = the first item equal to item i (i itself when none comes before it); false when the
// probes passed their bound
template <typename KEY> static bool FirstOfEqualKeys(const std::vector<KEY> &keys, std::vector<int> *first)
{
    const size_t n = keys.size();
    size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    const size_t mask = size - 1;
    std::vector<int> table(size, -1);
    first->resize(n);
    size_t probes = 0;
    const size_t limit = 8 * n + 64;
    for (size_t i = 0; i < n; i++)
    {
        const KEY &key = keys[i];
        size_t h = (size_t)key.Hash() & mask;
        for (;;)
        {
            int t = table[h];
            if (t < 0)
            {
                table[h] = (int)i;
                (*first)[i] = (int)i;
                break;
            }
            if (keys[(size_t)t].SamePlace(key))
            {
                (*first)[i] = t;
                break;
            }
            h = (h + 1) & mask;
            if (++probes > limit) return false;
        }
    }
    return true;
}

// The sorts compare copies of the coordinates kept next to the numbers, rather than reaching each
// vertex through its pointer.
struct vertex_key_t
{
    int x, y, index;

    uint64_t Hash() const { return MixBits(PairBits(x, y)); }
    bool SamePlace(const vertex_key_t &o) const { return x == o.x && y == o.y; }
};

void DetectOverlappingVertices()
{
    SYS_ASSERT((int)bsp_vertices.size() == NumVertices);

    std::vector<vertex_key_t> order((size_t)NumVertices);
    for (int i = 0; i < NumVertices; i++)
        order[(size_t)i] = vertex_key_t{Vertices[(size_t)i]->x, Vertices[(size_t)i]->y, i};

    // every vertex at the place of a lower-numbered one is the same as the lowest-numbered of them
    std::vector<int> first;
    if (!bsp_overlaps_by_sort && FirstOfEqualKeys(order, &first))
    {
        for (size_t i = 0; i < first.size(); i++)
            if (first[i] != (int)i) bsp_vertices[i]->same_as = bsp_vertices[(size_t)first[i]];
        return;
    }

    // with the vertex number breaking ties the order is total, so the survivor of a run never depends
    // on the sort
    std::sort(order.begin(), order.end(),
              [](const vertex_key_t &a, const vertex_key_t &b)
              {
                  if (a.x != b.x) return a.x < b.x;
                  if (a.y != b.y) return a.y < b.y;
                  return a.index < b.index;
              });

    for (size_t k = 1; k < order.size(); k++)
    {
        const vertex_key_t &A = order[k - 1];
        const vertex_key_t &B = order[k];
        if (A.x == B.x && A.y == B.y)
        {
            bsp_vertex_c *a = bsp_vertices[(size_t)A.index];
            bsp_vertex_c *b = bsp_vertices[(size_t)B.index];
            b->same_as = a->same_as ? a->same_as : a;
        }
    }
}

static inline bool LineZeroLength(const LineDef *L)
{
    const Vertex *s = Vertices[(size_t)L->start];
    const Vertex *e = Vertices[(size_t)L->end];
    return s->x == e->x && s->y == e->y;
}

// each linedef by its lower end (in x, then y), its higher end and its number
struct line_key_t
{
    int lo_x, lo_y, hi_x, hi_y, index;

    uint64_t Hash() const { return MixBits(PairBits(lo_x, lo_y) ^ MixBits(PairBits(hi_x, hi_y))); }
    bool SamePlace(const line_key_t &o) const
    {
        return lo_x == o.lo_x && lo_y == o.lo_y && hi_x == o.hi_x && hi_y == o.hi_y;
    }
};

void FindOverlappingLines()
{
    int n = NumLineDefs;

    std::vector<line_key_t> order((size_t)n);
    for (int i = 0; i < n; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        bool start_low = (s->x < e->x) || (s->x == e->x && s->y < e->y);
        const Vertex *lo = start_low ? s : e, *hi = start_low ? e : s;
        order[(size_t)i] = line_key_t{lo->x, lo->y, hi->x, hi->y, i};
    }

    // Of each group of linedefs joining the same two points all but the lowest-numbered one are
    // marked. (Scanning every pair with the same low end would mark the same ones, but takes quadratic
    // time on a pile of lines.)
    std::vector<int> first;
    if (!bsp_overlaps_by_sort && FirstOfEqualKeys(order, &first))
    {
        for (int i = 0; i < n; i++)
            if (first[(size_t)i] != i) LineDefs[(size_t)i]->flags |= BSP_LF_OVERLAP;
        return;
    }

    // sorted by low end, then high end, then number, such linedefs are neighbours
    std::sort(order.begin(), order.end(),
              [](const line_key_t &a, const line_key_t &b)
              {
                  if (a.lo_x != b.lo_x) return a.lo_x < b.lo_x;
                  if (a.lo_y != b.lo_y) return a.lo_y < b.lo_y;
                  if (a.hi_x != b.hi_x) return a.hi_x < b.hi_x;
                  if (a.hi_y != b.hi_y) return a.hi_y < b.hi_y;
                  return a.index < b.index;
              });

    for (int i = 1; i < n; i++)
    {
        const line_key_t &prev = order[(size_t)i - 1], &cur = order[(size_t)i];
        if (prev.lo_x == cur.lo_x && prev.lo_y == cur.lo_y && prev.hi_x == cur.hi_x && prev.hi_y == cur.hi_y)
            LineDefs[(size_t)cur.index]->flags |= BSP_LF_OVERLAP;
    }
}

// ---- wall spokes ----
//
// A spoke is the direction of a wall leaving a vertex (0 <= angle < 360) with whether the vertex is open
// (inside a sector) on its left and on its right; a vertex's spokes go round it by angle. A level
// vertex's spokes lie together in one array, in the order they are added to it, by its number; a vertex
// made by splitting a seg holds the two walls of that seg itself. Every vertex of a big level has some,
// so they are kept as bare arrays, not as records with links.

static std::vector<uint32_t> level_spoke_start; // per level vertex, then the end of the last one
static std::vector<double> level_spoke_angle;
static std::vector<uint8_t> level_spoke_open;

static inline uint8_t SpokeBits(bool left_open, bool right_open)
{
    return (uint8_t)((left_open ? BSP_SPOKE_LEFT_OPEN : 0) | (right_open ? BSP_SPOKE_RIGHT_OPEN : 0));
}

// Adds a spoke to the `count` already in angle[] and open[]: after the last one that is at most the new
// angle (plus a little), else first. The order of equal angles is the order they came in.
static inline void InsertSpoke(double *angle, uint8_t *open, uint32_t count, double new_angle, uint8_t bits)
{
    uint32_t at = 0;
    for (uint32_t k = 0; k < count; k++)
        if (angle[k] <= new_angle + BSP_ANG_EPSILON) at = k + 1;
    for (uint32_t k = count; k > at; k--)
    {
        angle[k] = angle[k - 1];
        open[k] = open[k - 1];
    }
    angle[at] = new_angle;
    open[at] = bits;
}

// Works out the two walls of a split vertex from its seg's direction.
static void LayOutSplitSpokes(bsp_vertex_c *v)
{
    double *angle = static_cast<bsp_split_vertex_c *>(v)->wall_angle;
    const double dx = angle[0], dy = angle[1];
    const bool left_open = (v->split_open & BSP_SPOKE_LEFT_OPEN) != 0;
    const bool right_open = (v->split_open & BSP_SPOKE_RIGHT_OPEN) != 0;
    // the wall back along the seg, then the one ahead, as they would be added one by one
    uint8_t open[2];
    InsertSpoke(angle, open, 0, AngleOfDelta(-dx, -dy), SpokeBits(left_open, right_open));
    InsertSpoke(angle, open, 1, AngleOfDelta(dx, dy), SpokeBits(right_open, left_open));
    v->split_open = (uint8_t)(open[0] | open[1] << 2);
}

void AddSplitSpokes(bsp_vertex_c *v, bool left_open, bool right_open, double dx, double dy)
{
    SYS_ASSERT(v->split);
    double *wall = static_cast<bsp_split_vertex_c *>(v)->wall_angle;
    wall[0] = dx;
    wall[1] = dy;
    v->split_open = (uint8_t)(BSP_SPLIT_UNLAID | SpokeBits(left_open, right_open));
    // along an axis the angles cost next to nothing, and such a vertex is mostly asked about later on
    if (dx == 0 || dy == 0) LayOutSplitSpokes(v);
}

// The walls of the split vertices where linedefs cross, by vertex: few, so kept apart from the
// vertices. A crossing of more walls than there is room for keeps the first ones.
struct crossing_spokes_t
{
    double angle[8];
    uint8_t open[8];
    uint32_t count;
};
static std::unordered_map<const bsp_vertex_c *, crossing_spokes_t> crossing_spokes;

void AddCrossingSpokes(bsp_vertex_c *v, bool left_open, bool right_open, double dx, double dy)
{
    SYS_ASSERT(v->split);
    auto it = crossing_spokes.find(v);
    if (it == crossing_spokes.end())
    {
        // the vertex's own two walls come first, as laid out
        if (v->split_open & BSP_SPLIT_UNLAID) LayOutSplitSpokes(v);
        crossing_spokes_t c{};
        const double *wall = static_cast<bsp_split_vertex_c *>(v)->wall_angle;
        for (uint32_t k = 0; k < 2; k++)
        {
            c.angle[k] = wall[k];
            c.open[k] = (uint8_t)((v->split_open >> (2 * k)) & 3);
        }
        c.count = 2;
        it = crossing_spokes.emplace(v, c).first;
        v->crossing = true;
    }
    crossing_spokes_t &c = it->second;
    if (c.count + 2 > 8) return;
    InsertSpoke(c.angle, c.open, c.count, AngleOfDelta(-dx, -dy), SpokeBits(left_open, right_open));
    c.count++;
    InsertSpoke(c.angle, c.open, c.count, AngleOfDelta(dx, dy), SpokeBits(right_open, left_open));
    c.count++;
}

// One pass over a vertex's spokes: a wall in the very direction closes it (-1), else the first spoke
// past the direction tells by its right side (2 * its place + 1), else the last one by its left side.
static inline int SpokeThatTells(const double *angle, uint32_t count, double dir)
{
    uint32_t past = count;
    for (uint32_t k = 0; k < count; k++)
    {
        double diff = fabs(angle[k] - dir);
        if (diff < BSP_ANG_EPSILON || diff > 360.0 - BSP_ANG_EPSILON) return -1;
        if (past == count && angle[k] > dir + BSP_ANG_EPSILON) past = k;
    }
    return past < count ? (int)(2 * past + 1) : (int)(2 * (count - 1));
}

static inline bool OpenBit(uint8_t bits, int tells)
{
    return (bits & ((tells & 1) ? BSP_SPOKE_RIGHT_OPEN : BSP_SPOKE_LEFT_OPEN)) != 0;
}

bool VertexOpenToward(bsp_vertex_c *v, double angle)
{
    if (v->same_as) v = v->same_as;

    if (v->crossing)
    {
        const crossing_spokes_t &c = crossing_spokes.find(v)->second;
        int tells = SpokeThatTells(c.angle, c.count, angle);
        return tells >= 0 && OpenBit(c.open[tells >> 1], tells);
    }
    if (v->split)
    {
        if (v->split_open & BSP_SPLIT_UNLAID) LayOutSplitSpokes(v);
        int tells = SpokeThatTells(static_cast<const bsp_split_vertex_c *>(v)->wall_angle, 2, angle);
        return tells >= 0 && OpenBit((uint8_t)(v->split_open >> (2 * (tells >> 1))), tells);
    }

    // (a vertex made after the tree, by the rounding passes, has none)
    if ((size_t)v->index + 1 >= level_spoke_start.size()) return true;
    uint32_t first = level_spoke_start[(size_t)v->index];
    uint32_t count = level_spoke_start[(size_t)v->index + 1] - first;
    if (count == 0) return true;
    int tells = SpokeThatTells(&level_spoke_angle[first], count, angle);
    return tells >= 0 && OpenBit(level_spoke_open[first + (uint32_t)(tells >> 1)], tells);
}

static inline bool LineHasSpokes(const LineDef *L)
{
    return !(L->flags & BSP_LF_OVERLAP) && !LineZeroLength(L);
}

static inline int SpokeVertex(int vert)
{
    const bsp_vertex_c *v = bsp_vertices[(size_t)vert];
    return v->same_as ? v->same_as->index : vert;
}

// The angles of the wall directions met last, by the delta in stored units: the walls of a level run in
// few directions (every wall of a grid or of a room of pillars turned alike in a handful), and each
// costs an arc tangent.
struct spoke_angle_memo_t
{
    uint64_t key; // the two deltas, 32 bits each; a wall of no length has no spokes
    double angle;
};

static double SpokeAngle(spoke_angle_memo_t *memo, const Vertex *from, const Vertex *to)
{
    const double dx = to->x / 4096.0 - from->x / 4096.0, dy = to->y / 4096.0 - from->y / 4096.0;
    const int64_t sx = (int64_t)to->x - from->x, sy = (int64_t)to->y - from->y;
    if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) return AngleOfDelta(dx, dy);
    // dx and dy are these deltas over 4096 exactly, so one key is one delta
    const uint64_t key = (uint64_t)(uint32_t)sx << 32 | (uint32_t)sy;
    spoke_angle_memo_t &m = memo[(key * UINT64_C(0x9E3779B97F4A7C15)) >> 55];
    if (m.key != key || key == 0)
    {
        m.key = key;
        m.angle = AngleOfDelta(dx, dy);
    }
    return m.angle;
}

void ComputeWallSpokes()
{
    // counted first, so that every vertex's spokes have their place from the start
    level_spoke_start.assign((size_t)NumVertices + 1, 0);
    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        if (!LineHasSpokes(L)) continue;
        level_spoke_start[(size_t)SpokeVertex(L->start) + 1]++;
        level_spoke_start[(size_t)SpokeVertex(L->end) + 1]++;
    }
    for (size_t k = 1; k < level_spoke_start.size(); k++)
        level_spoke_start[k] += level_spoke_start[k - 1];
    level_spoke_angle.assign(level_spoke_start.back(), 0.0);
    level_spoke_open.assign(level_spoke_start.back(), 0);
    std::vector<uint32_t> filled((size_t)NumVertices, 0);

    static spoke_angle_memo_t memo[512];
    auto add = [&filled](int vert, bool left_open, bool right_open, const Vertex *from, const Vertex *to)
    {
        uint32_t first = level_spoke_start[(size_t)vert];
        InsertSpoke(&level_spoke_angle[first], &level_spoke_open[first], filled[(size_t)vert]++,
                    SpokeAngle(memo, from, to), SpokeBits(left_open, right_open));
    };

    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        if (!LineHasSpokes(L)) continue;

        bool left_ok = is_sidedef(L->left) && is_sector(SideDefs[(size_t)L->left]->sector);
        bool right_ok = is_sidedef(L->right) && is_sector(SideDefs[(size_t)L->right]->sector);

        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        add(SpokeVertex(L->start), left_ok, right_ok, s, e);
        add(SpokeVertex(L->end), right_ok, left_ok, e, s);
    }
}

static void FreeSpokes()
{
    crossing_spokes.clear();
    std::vector<uint32_t>().swap(level_spoke_start);
    std::vector<double>().swap(level_spoke_angle);
    std::vector<uint8_t>().swap(level_spoke_open);
}

// ---- protected linedefs and polyobjects ----

void MarkSectorProtected(int sector)
{
    if (!is_sector(sector)) return;
    for (LineDef *L : LineDefs)
    {
        bool touches = (is_sidedef(L->right) && SideDefs[(size_t)L->right]->sector == sector) ||
                       (is_sidedef(L->left) && SideDefs[(size_t)L->left]->sector == sector);
        if (touches) L->flags |= BSP_LF_PROTECT;
    }
}

static void MarkPolyobjSpot(double x, double y)
{
    int bx1 = (int)BspTrunc64(x - 10), by1 = (int)BspTrunc64(y - 10);
    int bx2 = (int)BspTrunc64(x + 10), by2 = (int)BspTrunc64(y + 10);
    bool touched = false;

    for (const LineDef *L : LineDefs)
    {
        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        int x1 = (int)BspTrunc64(s->x / 4096.0), y1 = (int)BspTrunc64(s->y / 4096.0);
        int x2 = (int)BspTrunc64(e->x / 4096.0), y2 = (int)BspTrunc64(e->y / 4096.0);
        if (LineTouchesBox(bx1, by1, bx2, by2, x1, y1, x2, y2))
        {
            touched = true;
            if (is_sidedef(L->left)) MarkSectorProtected(SideDefs[(size_t)L->left]->sector);
            if (is_sidedef(L->right)) MarkSectorProtected(SideDefs[(size_t)L->right]->sector);
        }
    }
    if (touched) return;

    // nearest linedef crossed by the horizontal line through the spot
    const LineDef *best = nullptr;
    double best_dist = 999999;
    double best_d = 0, best_y1 = 0, best_y2 = 0;

    for (const LineDef *L : LineDefs)
    {
        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        double x1 = s->x / 4096.0, y1 = s->y / 4096.0;
        double x2 = e->x / 4096.0, y2 = e->y / 4096.0;
        if (fabs(y2 - y1) < 0.01) continue;
        if (y > y1 + 0.01 && y > y2 + 0.01) continue;
        if (y < y1 - 0.01 && y < y2 - 0.01) continue;
        double d = x1 + (x2 - x1) * (y - y1) / (y2 - y1) - x;
        if (fabs(d) < best_dist)
        {
            best_dist = fabs(d);
            best = L;
            best_d = d;
            best_y1 = y1;
            best_y2 = y2;
        }
    }

    if (!best)
    {
        Nodes_Warning("Bad polyobj thing at (%1.0f,%1.0f).\n", x, y);
        return;
    }

    bool right_side = ((best_y1 > best_y2) == (best_d > 0));
    int sd = right_side ? best->right : best->left;
    if (!is_sidedef(sd) || SideDefs[(size_t)sd]->sector < 0)
    {
        Nodes_Warning("Invalid Polyobj thing at (%1.0f,%1.0f).\n", x, y);
        return;
    }
    MarkSectorProtected(SideDefs[(size_t)sd]->sector);
}

void MarkPolyobjectSectors()
{
    bool any_poly_line = false;
    for (const LineDef *L : LineDefs)
        if (L->type == 1 || L->type == 5)
        {
            any_poly_line = true;
            break;
        }
    if (!any_poly_line) return;

    bool zdoom_spots = false;
    for (const Thing *T : Things)
        if (T->type == 9301 || T->type == 9302)
        {
            zdoom_spots = true;
            break;
        }
    int type_a = zdoom_spots ? 9301 : 3001;
    int type_b = zdoom_spots ? 9302 : 3002;

    for (const Thing *T : Things)
        if (T->type == type_a || T->type == type_b) MarkPolyobjSpot(T->x / 4096.0, T->y / 4096.0);
}

// ---- loading and freeing ----

// Polyobjects exist in the Hexen format and in the UDMF namespaces that take Hexen's line specials;
// elsewhere things 3001 and 3002 are monsters and line types 1 and 5 doors.
static bool LevelHasPolyobjects()
{
    if (Level_format == MAPF_Hexen) return true;
    if (Level_format != MAPF_UDMF) return false;
    for (const char *ns : {"hexen", "zdoom", "vavoom", "eternity"})
        if (strcasecmp(Level_namespace.c_str(), ns) == 0) return true;
    return false;
}

void BSP_LoadLevel()
{
    Lump_c *header = edit_wad->GetLump(build_header);
    build_name_buf = header->Name();
    build_name = build_name_buf.c_str();
    overflow_count = 0;
    no_usable_lines = false;

    Nodes_Printf("Building nodes on %s\n", build_name);

    // the level's vertices are cut from the arena in one piece
    bsp_vertices.reserve((size_t)NumVertices);
    bsp_vertex_c *level_verts =
        NumVertices > 0 ? (bsp_vertex_c *)BspArenaAlloc(sizeof(bsp_vertex_c) * (size_t)NumVertices) : nullptr;
    for (int i = 0; i < NumVertices; i++)
    {
        bsp_vertex_c *v = &level_verts[i];
        bsp_vertices.push_back(v);
        v->x = Vertices[(size_t)i]->x / 4096.0;
        v->y = Vertices[(size_t)i]->y / 4096.0;
        v->index = i;
    }
    num_split_verts = 0;
    num_level_verts = NumVertices;
    num_sided_lines = 0;

    for (LineDef *L : LineDefs)
    {
        if (L->right >= 0 || L->left >= 0) num_sided_lines += 1;
        L->flags &= ~(BSP_LF_OVERLAP | BSP_LF_PROTECT);
        if (L->tag >= 900 && L->tag <= 999) L->flags |= BSP_LF_PROTECT;
    }

    DetectOverlappingVertices();
    FindOverlappingLines();
    ComputeWallSpokes();

    if (LevelHasPolyobjects()) MarkPolyobjectSectors();
}

void FreeLevel()
{
    FreeTreeRecords();
    bsp_subsecs.clear();
    bsp_nodes.clear();
    FreeSpokes();
    FreeArena();
    FreeLineEnds();
}
