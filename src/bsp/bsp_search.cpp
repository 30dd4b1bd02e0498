// The partition choice: fast mode's two candidates, else the full search, which finds exactly the
// candidate the plain search would (first of the lowest cost) with its work cut by provable bounds:
// segs laid out per quad-tree node, candidates grouped by direction, several weighed at once.
#include "bsp/bsp_local.h"

#include <cmath>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// the small searches' scan and the sortings along a direction four segs at a time where the processor
// can (chosen when the program runs)
#define SEARCH_WIDE_SCAN 1
#define SEARCH_WIDE __attribute__((target("avx2,popcnt")))
#endif

#include "document/e_basis.h"

#if defined(SEARCH_WIDE_SCAN)
static bool WideScanAvailable()
{
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    }();
    return available;
}
#endif

// The weighing of one seg runs a few million times a build from several places; a call to it costs
// about as much as the weighing itself, so it is always inlined.
#if defined(__GNUC__)
#define SEARCH_INLINE inline __attribute__((always_inline))
#else
#define SEARCH_INLINE inline
#endif

// ---- the full search ----
//
// The full search only needs to know whether a candidate beats the best so far, so it gives up on a
// candidate as soon as a lower bound of its final cost reaches the best: every term of the cost is
// non-negative, and a final balance can differ from the running one by at most the segs still unseen.
// The choice is therefore exactly that of evaluating every candidate in full.
//
// The cost of a candidate is a sum over the segs: a seg whose two ends both lie at least the near-miss
// length away on one side only counts on that side, every other seg is weighed on its own. The quad
// tree's areas give exactly these counts (an area wholly on one side of the line once widened by the
// near-miss length lies farther than that from it), and so does any other way of finding such segs. The
// search uses two: the bounds of the segs under each quad-tree node, which count a whole subtree at
// once when its nearest corner lies past the near-miss length with room to spare for rounding; and for
// vertical and horizontal candidates, buckets of the segs along each axis (below).

// A quad-tree node as the search reads it, laid out flat in traversal order.
struct search_node_t
{
    double b[4];            // bounds of the segs of the subtree: minx, miny, maxx, maxy
    double own[4];          // bounds of the node's own segs
    int real, mini;         // counts of the subtree
    int own_real, own_mini; // counts of the node's own segs
    int first, count;       // the node's own segs in packed_segs
    int skip;               // the first node after the subtree
};

// A candidate partition line as the search reads it.
struct search_line_t
{
    double pdx, pdy, pc, len;
    double eps_len, near_len; // epsilon and the near-miss length times the length
    int origin;
};

struct search_tally_t
{
    int left_real, right_real, left_mini, right_mini;
    int unseen_real, unseen_mini;
};

// gives a vector's memory back
template <typename T> static void Release(std::vector<T> &v)
{
    std::vector<T>().swap(v);
}

// A scratch array of plain records that grows without clearing what it takes (every user fills what it
// reads) and keeps nothing when it grows.
template <typename T> struct scratch_t
{
    T *p = nullptr;
    size_t n = 0;

    scratch_t() = default;
    scratch_t(const scratch_t &) = delete;
    scratch_t &operator=(const scratch_t &) = delete;
    ~scratch_t() { delete[] p; }
    T *data() { return p; }
    const T *data() const { return p; }
    size_t size() const { return n; }
    T &operator[](size_t i) { return p[i]; }
    const T &operator[](size_t i) const { return p[i]; }
    void resize(size_t m)
    {
        if (m <= n) return;
        delete[] p;
        p = nullptr;
        p = new T[m];
        n = m;
    }
};

template <typename T> static void Release(scratch_t<T> &v)
{
    delete[] v.p;
    v.p = nullptr;
    v.n = 0;
}

static std::vector<search_node_t> search_nodes;
static scratch_t<bsp_packed_seg_c> packed_segs;
// the coordinates of packed_segs again, one array each, with their linedefs and kinds, for the scan
static scratch_t<double> scan_sx, scan_sy, scan_ex, scan_ey;
static scratch_t<int> scan_origin;
static scratch_t<uint8_t> scan_real;
static scratch_t<bsp_seg_c *> search_candidates; // the real segs in traversal order
static scratch_t<int> candidate_packed;          // where each is in packed_segs
static std::vector<uint8_t> search_done;         // which have been costed
static int packed_count, candidate_count;        // filled so far while laying out: then the totals
// scratch of one costing, one set per thread
static thread_local scratch_t<int> straddling; // nodes whose own segs the line passes near
static thread_local scratch_t<int> near_segs;  // segs of one node the line passes near
static int search_widest;                      // the most segs one quad-tree node holds itself
static double search_scale;                    // the largest coordinate magnitude of the segs
static int packed_real, packed_mini;
static bool packed_protect; // whether any seg is of a protected linedef

static inline void Widen(double *b, double x1, double y1, double x2, double y2)
{
    b[0] = std::min(b[0], std::min(x1, x2));
    b[1] = std::min(b[1], std::min(y1, y2));
    b[2] = std::max(b[2], std::max(x1, x2));
    b[3] = std::max(b[3], std::max(y1, y2));
}

static void PackNode(bsp_quad_c *node)
{
    // a node holding no segs of its own above a single non-empty child is that child, as the search
    // sees it
    for (;;)
    {
        if (node->segs) break;
        bsp_quad_c *c0 = node->children[0], *c1 = node->children[1];
        bool has0 = c0 && !c0->Empty(), has1 = c1 && !c1->Empty();
        if (has0 == has1) break;
        node = has0 ? c0 : c1;
    }
    int at = (int)search_nodes.size();
    search_nodes.push_back(search_node_t{});
    search_node_t sn = {};
    sn.own[0] = sn.own[1] = HUGE_VAL;
    sn.own[2] = sn.own[3] = -HUGE_VAL;
    sn.real = node->real_count;
    sn.mini = node->mini_count;
    sn.first = packed_count;
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        const int k = packed_count++;
        bsp_packed_seg_c &p = packed_segs[(size_t)k];
        p.sx = scan_sx[(size_t)k] = seg->StartX();
        p.sy = scan_sy[(size_t)k] = seg->StartY();
        p.ex = scan_ex[(size_t)k] = seg->EndX();
        p.ey = scan_ey[(size_t)k] = seg->EndY();
        p.dx = seg->DeltaX();
        p.dy = seg->DeltaY();
        p.origin_line = scan_origin[(size_t)k] = seg->origin_line;
        p.real = seg->linedef >= 0;
        scan_real[(size_t)k] = p.real;
        p.protect = seg->protect;
        Widen(sn.own, p.sx, p.sy, p.ex, p.ey);
        packed_protect |= p.protect;
        if (p.real)
        {
            sn.own_real++;
            seg->search_pos = candidate_count;
            search_candidates[(size_t)candidate_count] = seg;
            candidate_packed[(size_t)candidate_count++] = k;
        }
        else
            sn.own_mini++;
    }
    sn.count = packed_count - sn.first;
    if (sn.count > 0)
        search_scale = std::max(search_scale,
                                std::max(std::max(-sn.own[0], sn.own[2]), std::max(-sn.own[1], sn.own[3])));

    for (int k = 0; k < 4; k++)
        sn.b[k] = sn.own[k];
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty())
        {
            int child = (int)search_nodes.size();
            PackNode(node->children[c]);
            const double *cb = search_nodes[(size_t)child].b;
            Widen(sn.b, cb[0], cb[1], cb[2], cb[3]);
        }
    sn.skip = (int)search_nodes.size();
    search_nodes[(size_t)at] = sn;
}

static inline int64_t BalanceBound(const search_tally_t &t)
{
    int64_t real = std::abs(t.left_real - t.right_real) - t.unseen_real;
    int64_t mini = std::abs(t.left_mini - t.right_mini) - t.unseen_mini;
    return 100 * std::max<int64_t>(real, 0) + 50 * std::max<int64_t>(mini, 0);
}

static inline void MakeLine(const bsp_seg_c *part, search_line_t *L)
{
    L->pdx = part->DeltaX();
    L->pdy = part->DeltaY();
    L->pc = part->PerpConst();
    L->len = part->p_length;
    L->eps_len = BSP_EPSILON * L->len;
    L->near_len = BSP_NEAR_MISS * L->len;
    L->origin = part->origin_line;
}

// A seg touching the line at one end and leaving it by the near-miss length or more costs nothing (but
// for a protected linedef): decided without dividing while the touching end is clearly within epsilon,
// which its rounded distance then is as well. Returns 0 when that is not the case, else +1 or -1 for
// the side the seg lies on.
static inline int TouchingSide(double na, double nb, const search_line_t &L)
{
    const double touch = L.eps_len * (1 - 1e-9);
    if (fabs(na) <= touch || fabs(nb) <= touch)
    {
        double other = fabs(na) <= touch ? nb : na;
        if (other >= L.near_len) return 1;
        if (other <= -L.near_len) return -1;
    }
    return 0;
}

static inline void CountTouching(const bsp_packed_seg_c *p, int side, search_tally_t *t, bsp_cost_c *info)
{
    if (p->protect) AddCost(info, 4000.0 * build_opts->factor);
    if (side > 0)
        (p->real ? t->right_real : t->right_mini)++;
    else
        (p->real ? t->left_real : t->left_mini)++;
}

// Weighs a seg that lies near the candidate line from its distances a and b: counts it on its side, or
// adds the cost of splitting it. The arithmetic is that of the cost itself, step for step.
static SEARCH_INLINE void WeighDistances(const bsp_packed_seg_c *p, double a, double b, search_tally_t *t,
                                         bsp_cost_c *info)
{
    const double f = build_opts->factor;
    double fa = fabs(a), fb = fabs(b);
    if ((fa <= BSP_EPSILON || fb <= BSP_EPSILON) && p->protect) AddCost(info, 4000.0 * f);

    if (a > -BSP_EPSILON && b > -BSP_EPSILON)
    {
        (p->real ? t->right_real : t->right_mini)++;
        if (!((a >= BSP_NEAR_MISS && b >= BSP_NEAR_MISS) || (a <= BSP_EPSILON && b >= BSP_NEAR_MISS) ||
              (b <= BSP_EPSILON && a >= BSP_NEAR_MISS)))
        {
            double q = (a <= BSP_EPSILON || b <= BSP_EPSILON) ? BSP_NEAR_MISS / std::max(a, b)
                                                              : BSP_NEAR_MISS / std::min(a, b);
            AddCost(info, 100.0 * f * (q * q - 1));
        }
        return;
    }
    if (a < BSP_EPSILON && b < BSP_EPSILON)
    {
        (p->real ? t->left_real : t->left_mini)++;
        if (!((a <= -BSP_NEAR_MISS && b <= -BSP_NEAR_MISS) || (a >= -BSP_EPSILON && b <= -BSP_NEAR_MISS) ||
              (b >= -BSP_EPSILON && a <= -BSP_NEAR_MISS)))
        {
            double q = (a >= -BSP_EPSILON || b >= -BSP_EPSILON) ? -BSP_NEAR_MISS / std::min(a, b)
                                                                : -BSP_NEAR_MISS / std::max(a, b);
            AddCost(info, 70.0 * f * (q * q - 1));
        }
        return;
    }

    // the partition splits this seg
    AddCost(info, p->protect ? 10000.0 * f : 100.0 * f);
    if (fa < BSP_NEAR_MISS || fb < BSP_NEAR_MISS)
    {
        double q = BSP_NEAR_MISS / std::min(fa, fb);
        AddCost(info, 140.0 * f * (q * q - 1));
    }
}

// Weighs a seg that lies near the candidate line, from its numerators na and nb.
static inline void WeighNear(const bsp_packed_seg_c *p, double na, double nb, const search_line_t &L,
                             search_tally_t *t, bsp_cost_c *info)
{
    int side = TouchingSide(na, nb, L);
    if (side)
        CountTouching(p, side, t, info);
    else
        WeighDistances(p, na / L.len, nb / L.len, t, info);
}

static inline void CountOnLine(const bsp_packed_seg_c *p, double pdx, double pdy, search_tally_t *t)
{
    bool right = p->dx * pdx + p->dy * pdy >= 0;
    if (p->real)
        (right ? t->right_real : t->left_real)++;
    else
        (right ? t->right_mini : t->left_mini)++;
}

// The distances of a seg's ends from the candidate line times its length; zero for a seg of the
// candidate's own linedef.
static inline void Numerators(const bsp_packed_seg_c *p, const search_line_t &L, double *na, double *nb)
{
    if (p->origin_line == L.origin)
        *na = *nb = 0;
    else
    {
        *na = p->sx * L.pdy - p->sy * L.pdx + L.pc;
        *nb = p->ex * L.pdy - p->ey * L.pdx + L.pc;
    }
}

// Weighs one seg against the candidate line: counts it on its side, or adds the cost of splitting it.
static SEARCH_INLINE void WeighSeg(const bsp_packed_seg_c *p, const search_line_t &L, search_tally_t *t,
                                   bsp_cost_c *info)
{
    double na, nb;
    Numerators(p, L, &na, &nb);

    if (fabs(na) <= L.eps_len && fabs(nb) <= L.eps_len)
    {
        CountOnLine(p, L.pdx, L.pdy, t);
        return;
    }

    // Most segs lie well away from the line on one side: decided on the numerators alone (epsilon and
    // the near-miss length are powers of two, so their products with the length are exact); the
    // distances themselves are only needed for a cost.
    if (na >= L.near_len && nb >= L.near_len)
    {
        (p->real ? t->right_real : t->right_mini)++;
        return;
    }
    if (na <= -L.near_len && nb <= -L.near_len)
    {
        (p->real ? t->left_real : t->left_mini)++;
        return;
    }
    WeighNear(p, na, nb, L, t, info);
}

// The running state of one candidate: its tally, its cost so far and the limit it must stay below.
struct search_eval_t
{
    search_tally_t t;
    bsp_cost_c info;
    int64_t limit;
    bool alive;
};

// Whether the candidate can still end below its limit (the cost so far and the balance still to come
// only grow); marks it dead when not.
static inline bool StillBelow(search_eval_t *e, int64_t extra)
{
    if (e->alive && e->info.cost + extra + BalanceBound(e->t) >= e->limit) e->alive = false;
    return e->alive;
}

// The tally of the same line run the other way: every side is swapped.
static inline search_tally_t Swapped(const search_tally_t &t)
{
    search_tally_t s = t;
    std::swap(s.left_real, s.right_real);
    std::swap(s.left_mini, s.right_mini);
    return s;
}

// Weighs one seg for the N candidates being costed together (N = 2: the line and its partner run the
// other way, L[1]; every numerator of the partner is exactly the negated one, the same roundings of the
// same products, so one pair of products serves both). Returns false when no candidate is left alive.
// The counts of segs still unseen are kept up seg by seg.
template <int N>
static SEARCH_INLINE bool WeighForAll(const bsp_packed_seg_c *p, const search_line_t *L, search_eval_t *ev,
                                      int64_t extra)
{
    auto still_below = [extra](search_eval_t *e) { return StillBelow(e, extra); };
    for (int k = 0; k < N; k++)
        (p->real ? ev[k].t.unseen_real : ev[k].t.unseen_mini)--;

    if (N == 1 || !ev[0].alive || !ev[1].alive)
    {
        int k = ev[0].alive ? 0 : 1;
        int64_t before = ev[k].info.cost;
        WeighSeg(p, L[k], &ev[k].t, &ev[k].info);
        return ev[k].info.cost == before || still_below(&ev[k]);
    }

    double na, nb;
    Numerators(p, L[0], &na, &nb);
    if (fabs(na) <= L[0].eps_len && fabs(nb) <= L[0].eps_len)
    {
        CountOnLine(p, L[0].pdx, L[0].pdy, &ev[0].t);
        CountOnLine(p, L[1].pdx, L[1].pdy, &ev[1].t);
        return true;
    }
    if (na >= L[0].near_len && nb >= L[0].near_len)
    {
        (p->real ? ev[0].t.right_real : ev[0].t.right_mini)++;
        (p->real ? ev[1].t.left_real : ev[1].t.left_mini)++;
        return true;
    }
    if (na <= -L[0].near_len && nb <= -L[0].near_len)
    {
        (p->real ? ev[0].t.left_real : ev[0].t.left_mini)++;
        (p->real ? ev[1].t.right_real : ev[1].t.right_mini)++;
        return true;
    }
    int64_t before0 = ev[0].info.cost, before1 = ev[1].info.cost;
    int side = TouchingSide(na, nb, L[0]);
    if (side)
    {
        CountTouching(p, side, &ev[0].t, &ev[0].info);
        CountTouching(p, -side, &ev[1].t, &ev[1].info);
    }
    else
    {
        // the partner's distances are the negated ones, as its numerators are
        double a = na / L[0].len, b = nb / L[0].len;
        WeighDistances(p, a, b, &ev[0].t, &ev[0].info);
        WeighDistances(p, -a, -b, &ev[1].t, &ev[1].info);
    }
    bool alive0 = ev[0].info.cost == before0 || still_below(&ev[0]);
    bool alive1 = ev[1].info.cost == before1 || still_below(&ev[1]);
    return alive0 || alive1;
}

// The final cost from a complete tally, or -1 when a side has no real seg or it does not beat best_cost.
static inline int64_t FinalCost(const search_tally_t &t, const bsp_cost_c &info, int64_t extra,
                                int64_t best_cost)
{
    if (t.left_real == 0 || t.right_real == 0) return -1;
    int64_t cost = info.cost + extra + 100 * (int64_t)std::abs(t.left_real - t.right_real) +
                   50 * (int64_t)std::abs(t.left_mini - t.right_mini);
    return cost < best_cost ? cost : -1;
}

// For two segs, indexed by their right bits, left bits (2 each) and real bits: the counts of right real,
// right mini, left real and left mini segs among them, 16 bits each from the low end.
struct side_count_table_t
{
    uint64_t v[64];
    side_count_table_t()
    {
        for (int k = 0; k < 64; k++)
        {
            uint64_t c = 0;
            for (int s = 0; s < 2; s++)
            {
                bool right = (k >> s) & 1, left = (k >> (2 + s)) & 1, real = (k >> (4 + s)) & 1;
                if (right) c += (uint64_t)1 << (real ? 0 : 16);
                if (left) c += (uint64_t)1 << (real ? 32 : 48);
            }
            v[k] = c;
        }
    }
    uint64_t operator[](int k) const { return v[k]; }
};
static const side_count_table_t side_counts;

// The segs a scan decided on: right real, right mini, left real and left mini.
struct scan_counts_t
{
    int rr, rm, lr, lm;
};

// Scans segs [0, n) of per-coordinate arrays (with their linedefs so and kinds sr) against line L:
// counts without a branch those lying wholly the near-miss length or more on one side (the near-miss
// length being a power of two, its product with the length is exact) and, with Touch, those touching the
// line at one end and leaving it by that length, which only count on their side where no seg is
// protected; lists the others, and those of the line's own linedef, in near in their order. Returns how
// many it listed.
template <bool Touch>
static SEARCH_INLINE int ScanSegs(const double *sx, const double *sy, const double *ex, const double *ey,
                                  const int *so, const uint8_t *sr, int n, const search_line_t &L, int *near,
                                  scan_counts_t *out)
{
    const double pdx = L.pdx, pdy = L.pdy, pc = L.pc, near_len = L.near_len;
    const double touch = L.eps_len * (1 - 1e-9); // as TouchingSide takes it
    const int origin = L.origin;
    int n_near = 0;
    int rr = 0, rm = 0, lr = 0, lm = 0;
    int i = 0;
#if defined(__SSE2__)
    // two segs at a time, with the very operations of the scalar form below; a table turns the side
    // bits of the two into the four counts, 16 bits each
    const __m128d v_pdx = _mm_set1_pd(pdx), v_pdy = _mm_set1_pd(pdy), v_pc = _mm_set1_pd(pc);
    const __m128d v_near = _mm_set1_pd(near_len), v_far_left = _mm_set1_pd(-near_len);
    const __m128d v_touch = _mm_set1_pd(touch), v_sign = _mm_set1_pd(-0.0);
    const __m128i v_origin = _mm_set1_epi32(origin);
    while (i + 1 < n)
    {
        uint64_t acc = 0;
        const int stop = std::min(n - 1, i + 2 * 16384);
        for (; i < stop; i += 2)
        {
            __m128d na = _mm_add_pd(
                _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(sx + i), v_pdy), _mm_mul_pd(_mm_loadu_pd(sy + i), v_pdx)),
                v_pc);
            __m128d nb = _mm_add_pd(
                _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(ex + i), v_pdy), _mm_mul_pd(_mm_loadu_pd(ey + i), v_pdx)),
                v_pc);
            __m128d ra = _mm_cmpge_pd(na, v_near), rb = _mm_cmpge_pd(nb, v_near);
            __m128d la = _mm_cmple_pd(na, v_far_left), lb = _mm_cmple_pd(nb, v_far_left);
            __m128d r, l;
            if (Touch)
            {
                __m128d ta = _mm_cmple_pd(_mm_andnot_pd(v_sign, na), v_touch);
                __m128d tb = _mm_cmple_pd(_mm_andnot_pd(v_sign, nb), v_touch);
                r = _mm_and_pd(_mm_and_pd(_mm_or_pd(ra, ta), _mm_or_pd(rb, tb)), _mm_or_pd(ra, rb));
                l = _mm_and_pd(_mm_and_pd(_mm_or_pd(la, ta), _mm_or_pd(lb, tb)), _mm_or_pd(la, lb));
            }
            else
            {
                r = _mm_and_pd(ra, rb);
                l = _mm_and_pd(la, lb);
            }
            int keep = ~_mm_movemask_ps(
                _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_loadl_epi64((const __m128i *)(so + i)), v_origin)));
            int right = _mm_movemask_pd(r) & keep;
            int left = _mm_movemask_pd(l) & keep;
            acc += side_counts[right | (left << 2) | (sr[i] << 4) | (sr[i + 1] << 5)];
            int decided = right | left;
            near[n_near] = i;
            n_near += !(decided & 1);
            near[n_near] = i + 1;
            n_near += !(decided & 2);
        }
        rr += (int)(acc & 0xFFFF);
        rm += (int)((acc >> 16) & 0xFFFF);
        lr += (int)((acc >> 32) & 0xFFFF);
        lm += (int)(acc >> 48);
    }
#endif
    for (; i < n; i++)
    {
        double na = sx[i] * pdy - sy[i] * pdx + pc;
        double nb = ex[i] * pdy - ey[i] * pdx + pc;
        int ra = na >= near_len, rb = nb >= near_len;
        int la = na <= -near_len, lb = nb <= -near_len;
        int right, left;
        if (Touch)
        {
            int ta = fabs(na) <= touch, tb = fabs(nb) <= touch;
            right = (ra | ta) & (rb | tb) & (ra | rb);
            left = (la | ta) & (lb | tb) & (la | lb);
        }
        else
        {
            right = ra & rb;
            left = la & lb;
        }
        int same = so[i] == origin;
        right &= !same;
        left &= !same;
        int real = sr[i];
        rr += right & real;
        rm += right & !real;
        lr += left & real;
        lm += left & !real;
        near[n_near] = i;
        n_near += !(right | left);
    }
    *out = scan_counts_t{rr, rm, lr, lm};
    return n_near;
}

// Fills out[k] with the cost of candidate k when it is below ev[k].limit, else -1. The candidates are
// part and, for N = 2, its mirrored partner.
template <int N> static void CostBelow(const bsp_seg_c *const *part, search_eval_t *ev, int64_t *out)
{
    search_line_t L[N];
    for (int k = 0; k < N; k++)
    {
        MakeLine(part[k], &L[k]);
        out[k] = -1;
    }
    const double pdx = L[0].pdx, pdy = L[0].pdy, pc = L[0].pc, near_len = L[0].near_len;
    if (straddling.size() < search_nodes.size()) straddling.resize(search_nodes.size());
    if (near_segs.size() < (size_t)search_widest) near_segs.resize((size_t)search_widest);
    int *const strad = straddling.data();

    // A seg end's numerator (the distance times the length) and a box corner's are each computed within
    // a few units in the last place of the sum of the magnitudes of their terms; a box counts at once
    // only when its nearest corner is past the near-miss length by far more than both errors together.
    // (The partner's numerators are the negated ones, so it sees the same boxes on the other sides.)
    const double room = 1e-12 * (search_scale * (fabs(pdx) + fabs(pdy)) + fabs(pc));
    const double far_len = near_len + room;
    // the corners where the numerator is least and greatest
    const int x_lo = pdy >= 0 ? 0 : 2, x_hi = 2 - x_lo;
    const int y_lo = pdx >= 0 ? 3 : 1, y_hi = 4 - y_lo;

    // first the subtrees and nodes wholly on one side, so that the balance bound is tight before any
    // seg is weighed
    search_tally_t t = {};
    const search_node_t *nodes = search_nodes.data();
    const int total = (int)search_nodes.size();
    int n_straddling = 0;
    for (int i = 0; i < total;)
    {
        const search_node_t &node = nodes[i];
        if (node.b[x_lo] * pdy - node.b[y_lo] * pdx + pc >= far_len)
        {
            t.right_real += node.real;
            t.right_mini += node.mini;
            i = node.skip;
            continue;
        }
        if (node.b[x_hi] * pdy - node.b[y_hi] * pdx + pc <= -far_len)
        {
            t.left_real += node.real;
            t.left_mini += node.mini;
            i = node.skip;
            continue;
        }
        if (node.count > 0)
        {
            // a node without children has its own bounds for those of its subtree, just found to
            // straddle the line
            if (node.skip == i + 1)
            {
                strad[n_straddling++] = i;
                t.unseen_real += node.own_real;
                t.unseen_mini += node.own_mini;
            }
            else if (node.own[x_lo] * pdy - node.own[y_lo] * pdx + pc >= far_len)
            {
                t.right_real += node.own_real;
                t.right_mini += node.own_mini;
            }
            else if (node.own[x_hi] * pdy - node.own[y_hi] * pdx + pc <= -far_len)
            {
                t.left_real += node.own_real;
                t.left_mini += node.own_mini;
            }
            else
            {
                strad[n_straddling++] = i;
                t.unseen_real += node.own_real;
                t.unseen_mini += node.own_mini;
            }
        }
        i++;
    }

    const int64_t extra = (pdx != 0 && pdy != 0) ? 25 : 0;
    bool any = false;
    for (int k = 0; k < N; k++)
    {
        ev[k].t = k ? Swapped(t) : t;
        ev[k].info = bsp_cost_c{};
        ev[k].alive = true;
        any |= StillBelow(&ev[k], extra);
    }
    if (!any) return;

    int *near = near_segs.data();
    for (int k = 0; k < n_straddling; k++)
    {
        const search_node_t &node = nodes[strad[k]];
        const bsp_packed_seg_c *segs = &packed_segs[(size_t)node.first];
        const size_t f = (size_t)node.first;
        scan_counts_t c;
        const int n_near = ScanSegs<false>(&scan_sx[f], &scan_sy[f], &scan_ex[f], &scan_ey[f],
                                           &scan_origin[f], &scan_real[f], node.count, L[0], near, &c);
        const int rr = c.rr, rm = c.rm, lr = c.lr, lm = c.lm;
        for (int e = 0; e < N; e++)
        {
            search_tally_t &te = ev[e].t;
            (e ? te.left_real : te.right_real) += rr;
            (e ? te.left_mini : te.right_mini) += rm;
            (e ? te.right_real : te.left_real) += lr;
            (e ? te.right_mini : te.left_mini) += lm;
            te.unseen_real -= rr + lr;
            te.unseen_mini -= rm + lm;
        }

        for (int j = 0; j < n_near; j++)
            if (!WeighForAll<N>(&segs[near[j]], L, ev, extra)) return;
        any = false;
        for (int e = 0; e < N; e++)
            any |= StillBelow(&ev[e], extra);
        if (!any) return;
    }
    for (int k = 0; k < N; k++)
        if (ev[k].alive) out[k] = FinalCost(ev[k].t, ev[k].info, extra, ev[k].limit);
}

// ---- candidates by direction ----
//
// Candidates running the same way (or nearly: their normals stray by a known amount) share one sorting
// of the segs by their distance along the common normal. For such a candidate, a seg whose distance
// range lies wholly beyond the near-miss length on one side (with room for the straying and for
// rounding) only counts on that side, and one reaching beyond it on both sides is split at the plain
// split cost. So the segs are put into buckets by both ends of their distance range, with running
// counts; a candidate then finds those counts in a few look-ups and weighs only the segs with an end in
// the buckets near its line. The bucket of a distance never decreases as the distance grows, which is
// all that this relies on. Vertical and horizontal candidates use the plain coordinates, exactly.

struct dir_bucket_t
{
    // the segs whose low (high) end lies in a bucket below this one; this bucket's segs follow them in
    // by_low (by_high)
    int low_real, low_mini, high_real, high_mini;
};

// One direction class of candidates: its normal and the segs sorted along it.
struct search_dir_t
{
    double nx, ny; // unit normal; a seg end's key is its distance along it, x * nx + y * ny
    double origin, scale;
    int count;
    scratch_t<dir_bucket_t> buckets; // count + 1
    scratch_t<int> by_low, by_high;  // seg numbers by the bucket of their low (high) end
    scratch_t<int> low_bucket;       // of each seg
};

static search_dir_t search_dir;
// scratch of one sorting, one set per thread (the direction classes of a big search are sorted for on
// several)
static thread_local scratch_t<double> key_low, key_high;
static thread_local scratch_t<int> high_bucket_tmp;
static thread_local scratch_t<int> dir_fill_low, dir_fill_high;
static double dir_room;

// lists smaller than this are searched plainly
static const int DIR_MIN_SEGS = 16;
// and an axis is only sorted along for at least this many of its candidates
static const int DIR_PASS_MIN = 3;

// Makes v hold at least n elements; it never shrinks, so that what a bigger search left is not cleared
// again by the next one (every user fills the first n itself).
template <typename V> static inline void GrowTo(V &v, size_t n)
{
    if (v.size() < n) v.resize(n);
}

// floor() without a library call for the magnitudes met here
static inline double FastFloor(double v)
{
    if (!(fabs(v) < 1.0e15)) return floor(v);
    double t = (double)(int64_t)v;
    return (t > v) ? t - 1 : t;
}

static inline int DirBucket(const search_dir_t &d, double v)
{
    double b = FastFloor((v - d.origin) * d.scale);
    if (!(b > 0)) return 0;
    if (b >= d.count - 1) return d.count - 1;
    return (int)b;
}

// DirBucket of a seg's own key, which is never below the origin (the least key) nor so far above it
// that the product leaves the range of an int: the floor is then the truncation, and gives the very
// same bucket.
static inline int SegBucket(const search_dir_t &d, double v)
{
    return std::min((int)((v - d.origin) * d.scale), d.count - 1);
}

// Sorts the packed segs into buckets along the normal (nx, ny).
#if defined(SEARCH_WIDE_SCAN)
// FillDirection's keys of the segs four at a time, with the very operations (std::min(a, b) is b < a ?
// b : a, as _mm256_min_pd(b, a)), and their extremes; returns how many segs it did, a multiple of four.
SEARCH_WIDE static int DirKeysWide(int n, const double *sx, const double *sy, const double *ex,
                                   const double *ey, double nx, double ny, double *kl, double *kh, double *lo,
                                   double *hi)
{
    const __m256d v_nx = _mm256_set1_pd(nx), v_ny = _mm256_set1_pd(ny);
    __m256d v_lo = _mm256_set1_pd(*lo), v_hi = _mm256_set1_pd(*hi);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m256d a = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(sx + i), v_nx),
                                  _mm256_mul_pd(_mm256_loadu_pd(sy + i), v_ny));
        __m256d b = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(ex + i), v_nx),
                                  _mm256_mul_pd(_mm256_loadu_pd(ey + i), v_ny));
        __m256d l = _mm256_min_pd(b, a), h = _mm256_max_pd(b, a);
        _mm256_storeu_pd(kl + i, l);
        _mm256_storeu_pd(kh + i, h);
        v_lo = _mm256_min_pd(l, v_lo);
        v_hi = _mm256_max_pd(h, v_hi);
    }
    // (which of two zeros of opposite signs is kept makes no bucket differ)
    double l4[4], h4[4];
    _mm256_storeu_pd(l4, v_lo);
    _mm256_storeu_pd(h4, v_hi);
    for (int k = 0; k < 4; k++)
    {
        *lo = std::min(*lo, l4[k]);
        *hi = std::max(*hi, h4[k]);
    }
    return i;
}

// SegBucket of the low and the high key of the segs four at a time (of the coordinates a and b along an
// axis, or of the keys); returns how many segs it did, a multiple of four.
template <bool Axis>
SEARCH_WIDE static int DirBucketsWide(int n, const double *a, const double *b, const search_dir_t &d, int *lb,
                                      int *hb)
{
    const __m256d v_origin = _mm256_set1_pd(d.origin), v_scale = _mm256_set1_pd(d.scale);
    const __m128i v_last = _mm_set1_epi32(d.count - 1);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m256d va = _mm256_loadu_pd(a + i), vb = _mm256_loadu_pd(b + i);
        __m256d l = Axis ? _mm256_min_pd(vb, va) : va, h = Axis ? _mm256_max_pd(vb, va) : vb;
        __m128i bl = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(l, v_origin), v_scale));
        __m128i bh = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(h, v_origin), v_scale));
        _mm_storeu_si128((__m128i *)(lb + i), _mm_min_epi32(bl, v_last));
        _mm_storeu_si128((__m128i *)(hb + i), _mm_min_epi32(bh, v_last));
    }
    return i;
}
#endif

static void FillDirection(search_dir_t &d, double nx, double ny)
{
#if defined(SEARCH_WIDE_SCAN)
    const bool wide = WideScanAvailable();
#endif
    const int n = packed_count;
    d.nx = nx;
    d.ny = ny;
    GrowTo(key_low, (size_t)n);
    GrowTo(key_high, (size_t)n);
    double *kl = key_low.data(), *kh = key_high.data();
    const double *sx = scan_sx.data(), *sy = scan_sy.data(), *ex = scan_ex.data(), *ey = scan_ey.data();
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    // along an axis a key is the plain coordinate (the product with the zero part adds nothing)
    const double *axis_s = (nx == 1 && ny == 0) ? sx : (nx == 0 && ny == 1) ? sy : nullptr;
    const double *axis_e = (nx == 1 && ny == 0) ? ex : (nx == 0 && ny == 1) ? ey : nullptr;
    if (axis_s)
    {
        // the extremes along an axis are those of the whole tree, and the keys are read in place below
        const int at = (nx == 1) ? 0 : 1;
        lo = search_nodes[0].b[at];
        hi = search_nodes[0].b[at + 2];
    }
    int i = 0;
#if defined(SEARCH_WIDE_SCAN)
    if (!axis_s && wide) i = DirKeysWide(n, sx, sy, ex, ey, nx, ny, kl, kh, &lo, &hi);
#endif
    for (; !axis_s && i < n; i++)
    {
        double a = sx[i] * nx + sy[i] * ny;
        double b = ex[i] * nx + ey[i] * ny;
        double l = std::min(a, b), h = std::max(a, b);
        kl[i] = l;
        kh[i] = h;
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    // buckets a unit wide, or wider so that there is at most one per seg
    double range = hi - lo + 1;
    double width = std::max(1.0, range / n);
    d.origin = lo;
    d.scale = 1.0 / width;
    d.count = std::max(1, std::min(n, (int)(range / width) + 1));

    const int K = d.count;
    GrowTo(d.buckets, (size_t)K + 1);
    dir_bucket_t *B = d.buckets.data();
    std::fill(B, B + K + 1, dir_bucket_t{});
    GrowTo(d.low_bucket, (size_t)n);
    GrowTo(high_bucket_tmp, (size_t)n);
    int *lb = d.low_bucket.data(), *hb = high_bucket_tmp.data();
    const uint8_t *real = scan_real.data();
    i = 0;
#if defined(SEARCH_WIDE_SCAN)
    if (wide)
        i = axis_s ? DirBucketsWide<true>(n, axis_s, axis_e, d, lb, hb)
                   : DirBucketsWide<false>(n, kl, kh, d, lb, hb);
#endif
    for (; i < n; i++)
    {
        if (axis_s)
        {
            double a = axis_s[i], b = axis_e[i];
            lb[i] = SegBucket(d, std::min(a, b));
            hb[i] = SegBucket(d, std::max(a, b));
        }
        else
        {
            lb[i] = SegBucket(d, kl[i]);
            hb[i] = SegBucket(d, kh[i]);
        }
    }
    for (i = 0; i < n; i++)
    {
        const int bl = lb[i], bh = hb[i];
        if (real[i])
            B[bl + 1].low_real++, B[bh + 1].high_real++;
        else
            B[bl + 1].low_mini++, B[bh + 1].high_mini++;
    }
    // running counts; a bucket's segs then start in by_low (by_high) where the counts below it end
    GrowTo(dir_fill_low, (size_t)K);
    GrowTo(dir_fill_high, (size_t)K);
    int *fl = dir_fill_low.data(), *fh = dir_fill_high.data();
    for (int b = 0; b < K; b++)
    {
        B[b + 1].low_real += B[b].low_real;
        B[b + 1].low_mini += B[b].low_mini;
        B[b + 1].high_real += B[b].high_real;
        B[b + 1].high_mini += B[b].high_mini;
        fl[b] = B[b].low_real + B[b].low_mini;
        fh[b] = B[b].high_real + B[b].high_mini;
    }
    GrowTo(d.by_low, (size_t)n);
    GrowTo(d.by_high, (size_t)n);
    int *by_low = d.by_low.data(), *by_high = d.by_high.data();
    for (int i = 0; i < n; i++)
    {
        by_low[fl[lb[i]]++] = i;
        by_high[fh[hb[i]]++] = i;
    }
}

// Where a candidate's line falls among the buckets of a direction class, and what the buckets tell of
// its cost before any seg is weighed.
struct dir_window_t
{
    int b_low, b_high;
    search_tally_t t; // the sides of the segs that lie wholly above or below the window; its segs unseen
    int64_t bound;    // a lower bound of the cost, the same for the line run the other way
};

static SEARCH_INLINE void DirWindow(const search_line_t &L, const search_dir_t &d, dir_window_t *w)
{
    const dir_bucket_t *B = d.buckets.data();

    // The candidate's distance of a point is n . p + c with its unit normal n; against the class
    // normal m (n = s m + e, s = +1 or -1): s (m . p) + c, off by at most |e| times the coordinates.
    // The partner has the normal -n and the constant -c: the same key and window, the sides swapped.
    double nx = L.pdy / L.len, ny = -L.pdx / L.len;
    double s = (nx * d.nx + ny * d.ny >= 0) ? 1.0 : -1.0;
    double stray = (fabs(nx - s * d.nx) + fabs(ny - s * d.ny)) * search_scale;
    double c = L.pc / L.len;
    double at = -s * c;                              // the key of the line
    double reach = BSP_NEAR_MISS + stray + dir_room; // the window around it
    bool high_is_right = s > 0;

    w->b_low = DirBucket(d, at - reach);
    w->b_high = DirBucket(d, at + reach);
    const dir_bucket_t &lo = B[w->b_low], &hi = B[w->b_high + 1];

    // segs with their low end in a bucket above the window, or their high end below it, lie wholly on
    // one side; the rest have an end in the window or reach across it
    int above_real = packed_real - hi.low_real, above_mini = packed_mini - hi.low_mini;
    int below_real = lo.high_real, below_mini = lo.high_mini;
    int window_real = hi.low_real - lo.low_real + hi.high_real - lo.high_real;
    int window_mini = hi.low_mini - lo.low_mini + hi.high_mini - lo.high_mini;

    search_tally_t &t = w->t;
    t = search_tally_t{};
    if (high_is_right)
    {
        t.right_real = above_real, t.right_mini = above_mini;
        t.left_real = below_real, t.left_mini = below_mini;
    }
    else
    {
        t.left_real = above_real, t.left_mini = above_mini;
        t.right_real = below_real, t.right_mini = below_mini;
    }
    // a seg may be in the window counts twice, so the segs reaching across are at least these
    const int64_t extra = (L.pdx != 0 && L.pdy != 0) ? 25 : 0;
    const int64_t split_cost = 100 * (int64_t)build_opts->factor;
    int across = std::max(0, packed_real - above_real - below_real - window_real) +
                 std::max(0, packed_mini - above_mini - below_mini - window_mini);
    t.unseen_real = window_real;
    t.unseen_mini = window_mini;
    w->bound = extra + split_cost * across + BalanceBound(t);
}

// Fills out[k] with the cost of candidate k of the direction class when it is below ev[k].limit, else
// -1. The candidates are part and, for N = 2, its mirrored partner.
template <int N>
static void DirCostBelow(const bsp_seg_c *const *part, const search_dir_t &d, search_eval_t *ev, int64_t *out)
{
    search_line_t L[N];
    for (int k = 0; k < N; k++)
    {
        MakeLine(part[k], &L[k]);
        out[k] = -1;
    }
    const dir_bucket_t *B = d.buckets.data();
    dir_window_t w;
    DirWindow(L[0], d, &w);
    const int b_low = w.b_low;
    const dir_bucket_t &lo = B[w.b_low], &hi = B[w.b_high + 1];
    const int64_t extra = (L[0].pdx != 0 && L[0].pdy != 0) ? 25 : 0;
    const int64_t split_cost = 100 * (int64_t)build_opts->factor;
    bool any = false;
    for (int k = 0; k < N; k++)
    {
        ev[k].t = k ? Swapped(w.t) : w.t;
        ev[k].info = bsp_cost_c{};
        ev[k].alive = w.bound < ev[k].limit;
        any |= ev[k].alive;
    }
    if (!any) return;

    // weigh the segs with an end in the window, each once; unseen are now the window's segs and those
    // reaching across it
    for (int k = 0; k < N; k++)
    {
        ev[k].t.unseen_real = packed_real - w.t.left_real - w.t.right_real;
        ev[k].t.unseen_mini = packed_mini - w.t.left_mini - w.t.right_mini;
    }
    for (int pass = 0; pass < 2; pass++)
    {
        const int *list = pass ? d.by_high.data() : d.by_low.data();
        int from = pass ? lo.high_real + lo.high_mini : lo.low_real + lo.low_mini;
        int to = pass ? hi.high_real + hi.high_mini : hi.low_real + hi.low_mini;
        for (int k = from; k < to; k++)
        {
            int i = list[k];
            if (pass && d.low_bucket[(size_t)i] >= b_low) continue; // met in the first pass
            if (!WeighForAll<N>(&packed_segs[(size_t)i], L, ev, extra)) return;
        }
    }

    // the rest reach across the window: split, at the plain split cost
    for (int k = 0; k < N; k++)
    {
        if (!ev[k].alive) continue;
        search_eval_t &e = ev[k];
        if (e.t.unseen_real + e.t.unseen_mini > 0)
            AddCost(&e.info, (double)split_cost * (e.t.unseen_real + e.t.unseen_mini));
        out[k] = FinalCost(e.t, e.info, extra, e.limit);
    }
}

// ---- the choice ----

bool bsp_verify_search;
int bsp_search_mismatches;
int bsp_searches_verified;

// The best candidate so far: its cost and its position in traversal order. A candidate wins with a lower
// cost, or with the same cost when it comes earlier, so the order of evaluation does not matter.
struct search_best_t
{
    bsp_seg_c *seg;
    int64_t cost;
    int pos;
};

// The cost limit a candidate at pos must stay below to win.
static inline int64_t LimitFor(int pos, const search_best_t &best)
{
    if (pos < best.pos && best.cost < INT64_MAX) return best.cost + 1;
    return best.cost;
}

// For tests: counts a choice that differs from the plain search's, in the seg or its cost.
static void VerifyChoice(bsp_quad_c *tree, const search_best_t &best)
{
    if (!bsp_verify_search) return;
    bsp_seg_c *plain = nullptr;
    int64_t plain_cost = INT64_MAX;
    PlainSearch(tree, tree, &plain, &plain_cost);
    if (plain != best.seg || (plain && plain_cost != best.cost)) bsp_search_mismatches++;
    bsp_searches_verified++;
}

static inline void Take(bsp_seg_c *seg, int pos, int64_t c, int64_t limit, search_best_t *best)
{
    if (c >= 0 && c < limit)
    {
        best->seg = seg;
        best->cost = c;
        best->pos = pos;
    }
}

// Lays the tree out for the search; the candidates are its real segs in traversal order.
static void PrepareSearch(bsp_quad_c *tree)
{
    const size_t total = (size_t)(tree->real_count + tree->mini_count);
    search_nodes.clear();
    // the arrays only grow (what is beyond the counts is left over from a bigger search), so that a
    // search after a smaller one does not clear what it is about to fill; but the first search is
    // the biggest, and deep in the tree its arrays would be held idle beside the segs made since
    if (packed_segs.size() >= total * 4 && packed_segs.size() > 4096)
    {
        Release(packed_segs);
        Release(scan_sx), Release(scan_sy), Release(scan_ex), Release(scan_ey);
        Release(scan_origin);
        Release(scan_real);
    }
    if (packed_segs.size() < total)
    {
        packed_segs.resize(total);
        scan_sx.resize(total);
        scan_sy.resize(total);
        scan_ex.resize(total);
        scan_ey.resize(total);
        scan_origin.resize(total);
        scan_real.resize(total);
    }
    if (search_candidates.size() >= (size_t)tree->real_count * 4 && search_candidates.size() > 4096)
    {
        Release(search_candidates);
        Release(candidate_packed);
    }
    if (search_candidates.size() < (size_t)tree->real_count)
    {
        search_candidates.resize((size_t)tree->real_count);
        candidate_packed.resize((size_t)tree->real_count);
    }
    packed_count = candidate_count = 0;
    search_scale = 0;
    packed_protect = false;
    PackNode(tree);
    packed_real = tree->real_count;
    packed_mini = tree->mini_count;
    SYS_ASSERT(packed_count == (int)total && candidate_count == tree->real_count);

    search_widest = 0;
    for (const search_node_t &n : search_nodes)
        search_widest = std::max(search_widest, n.count);
}

// The position of candidate i's partner when it is a later candidate whose line is exactly this one run
// the other way (so that each of its numerators is the negated one), else -1.
static int MirroredPartnerIn(bsp_seg_c *const *candidates, int count, int i)
{
    const bsp_seg_c *seg = candidates[i], *p = seg->partner;
    if (!p || p->linedef < 0) return -1;
    int j = p->search_pos;
    if (j <= i || j >= count || candidates[j] != p) return -1;
    if (p->DeltaX() != -seg->DeltaX() || p->DeltaY() != -seg->DeltaY() ||
        p->PerpConst() != -seg->PerpConst() || p->p_length != seg->p_length ||
        p->origin_line != seg->origin_line)
        return -1;
    return j;
}

static int MirroredPartner(int i)
{
    return MirroredPartnerIn(search_candidates.data(), candidate_count, i);
}

// ---- small searches ----
//
// Up to a few dozen segs the laying out of the tree for the search (its bounds, the scan arrays, the
// tallies of whole areas) costs more than it saves: every candidate is weighed against a copy of the
// list kept on the stack, in the same traversal order, with the same weighing and the same limits, so
// that the choice is the same. The segs far from the line (and, where none is protected, those touching
// it at one end only) are sorted out first, two at a time and without a branch, into one bit per seg
// and side: the balance bound is then tight before the others are weighed, one by one in their order.
static const int SMALL_SEARCH_SEGS = 64; // at most 64, the bits of a mask

// the scan reads the segs four at a time
static const int SMALL_SCAN_PAD = 3;

struct small_search_t
{
    // the segs in traversal order, one array per coordinate
    double sx[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD], sy[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD];
    double ex[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD], ey[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD];
    double dx[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD], dy[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD];
    int origin[SMALL_SEARCH_SEGS + SMALL_SCAN_PAD];
    bool protect[SMALL_SEARCH_SEGS];
    bsp_seg_c *candidates[SMALL_SEARCH_SEGS];
    uint64_t real, all; // one bit per seg: the real ones, all
    int count, candidate_count, real_count, mini_count;
    bool any_protect;
};

static void GatherSmall(const bsp_quad_c *node, small_search_t *s)
{
    for (bsp_seg_c *seg = node->segs; seg; seg = seg->next)
    {
        const int k = s->count++;
        s->sx[k] = seg->StartX();
        s->sy[k] = seg->StartY();
        s->ex[k] = seg->EndX();
        s->ey[k] = seg->EndY();
        s->dx[k] = seg->DeltaX();
        s->dy[k] = seg->DeltaY();
        s->origin[k] = seg->origin_line;
        s->protect[k] = seg->protect;
        s->any_protect |= seg->protect;
        if (seg->linedef >= 0)
        {
            s->real |= (uint64_t)1 << k;
            seg->search_pos = s->candidate_count;
            s->candidates[s->candidate_count++] = seg;
        }
    }
    for (int c = 0; c < 2; c++)
        if (node->children[c] && !node->children[c]->Empty()) GatherSmall(node->children[c], s);
}

// What one scan of the list found for a line: the bits of the segs counted on its right (left) without
// a cost, and how many of them are real and mini on each side. Those are the segs lying wholly the
// near-miss length or more on one side (the near-miss length being a power of two, its product with the
// length is exact); with Touch, those touching the line at one end and leaving it by that length, which
// cost nothing where no seg is protected; and those lying on the line (both ends within epsilon, or of
// the line's own linedef), on the side their direction gives, unless they run square to it: the line run
// the other way then counts them on the same side, not the other one, and they are left to the weighing.
struct small_scan_t
{
    uint64_t right, left;
    int rr, rm, lr, lm;
};

static inline int CountBits(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((v * 0x0101010101010101ull) >> 56);
}

template <bool Touch>
static SEARCH_INLINE void ScanSmall(const small_search_t &s, const search_line_t &L, small_scan_t *out)
{
    const double pdx = L.pdx, pdy = L.pdy, pc = L.pc, near_len = L.near_len, eps_len = L.eps_len;
    const double touch = L.eps_len * (1 - 1e-9); // as TouchingSide takes it
    uint64_t right = 0, left = 0;
#if defined(__SSE2__)
    // two at a time, with the very operations of the scalar form below
    const __m128d v_pdx = _mm_set1_pd(pdx), v_pdy = _mm_set1_pd(pdy), v_pc = _mm_set1_pd(pc);
    const __m128d v_near = _mm_set1_pd(near_len), v_far_left = _mm_set1_pd(-near_len);
    const __m128d v_eps = _mm_set1_pd(eps_len), v_touch = _mm_set1_pd(touch);
    const __m128d v_sign = _mm_set1_pd(-0.0), v_zero = _mm_setzero_pd();
    const __m128i v_origin = _mm_set1_epi32(L.origin);
    for (int i = 0; i < s.count; i += 2)
    {
        __m128d na = _mm_add_pd(
            _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(s.sx + i), v_pdy), _mm_mul_pd(_mm_loadu_pd(s.sy + i), v_pdx)),
            v_pc);
        __m128d nb = _mm_add_pd(
            _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(s.ex + i), v_pdy), _mm_mul_pd(_mm_loadu_pd(s.ey + i), v_pdx)),
            v_pc);
        __m128d dot =
            _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(s.dx + i), v_pdx), _mm_mul_pd(_mm_loadu_pd(s.dy + i), v_pdy));
        __m128d abs_a = _mm_andnot_pd(v_sign, na), abs_b = _mm_andnot_pd(v_sign, nb);
        __m128d ra = _mm_cmpge_pd(na, v_near), rb = _mm_cmpge_pd(nb, v_near);
        __m128d la = _mm_cmple_pd(na, v_far_left), lb = _mm_cmple_pd(nb, v_far_left);
        __m128d r, l;
        if (Touch)
        {
            __m128d ta = _mm_cmple_pd(abs_a, v_touch), tb = _mm_cmple_pd(abs_b, v_touch);
            r = _mm_and_pd(_mm_and_pd(_mm_or_pd(ra, ta), _mm_or_pd(rb, tb)), _mm_or_pd(ra, rb));
            l = _mm_and_pd(_mm_and_pd(_mm_or_pd(la, ta), _mm_or_pd(lb, tb)), _mm_or_pd(la, lb));
        }
        else
        {
            r = _mm_and_pd(ra, rb);
            l = _mm_and_pd(la, lb);
        }
        __m128i own32 = _mm_cmpeq_epi32(_mm_loadl_epi64((const __m128i *)(s.origin + i)), v_origin);
        __m128d own = _mm_castsi128_pd(_mm_unpacklo_epi32(own32, own32));
        __m128d on = _mm_or_pd(own, _mm_and_pd(_mm_cmple_pd(abs_a, v_eps), _mm_cmple_pd(abs_b, v_eps)));
        r = _mm_or_pd(_mm_andnot_pd(own, r), _mm_and_pd(on, _mm_cmpgt_pd(dot, v_zero)));
        l = _mm_or_pd(_mm_andnot_pd(own, l), _mm_and_pd(on, _mm_cmplt_pd(dot, v_zero)));
        right |= (uint64_t)_mm_movemask_pd(r) << i;
        left |= (uint64_t)_mm_movemask_pd(l) << i;
    }
#else
    for (int i = 0; i < s.count; i++)
    {
        double na = s.sx[i] * pdy - s.sy[i] * pdx + pc;
        double nb = s.ex[i] * pdy - s.ey[i] * pdx + pc;
        double dot = s.dx[i] * pdx + s.dy[i] * pdy;
        bool ra = na >= near_len, rb = nb >= near_len;
        bool la = na <= -near_len, lb = nb <= -near_len;
        bool r = ra && rb, l = la && lb;
        if (Touch)
        {
            bool ta = fabs(na) <= touch, tb = fabs(nb) <= touch;
            r = (ra || ta) && (rb || tb) && (ra || rb);
            l = (la || ta) && (lb || tb) && (la || lb);
        }
        const bool own = s.origin[i] == L.origin;
        if (own || (fabs(na) <= eps_len && fabs(nb) <= eps_len)) r = dot > 0, l = dot < 0;
        right |= (uint64_t)r << i;
        left |= (uint64_t)l << i;
    }
#endif
    out->right = right & s.all;
    out->left = left & s.all;
    out->rr = CountBits(out->right & s.real);
    out->rm = CountBits(out->right) - out->rr;
    out->lr = CountBits(out->left & s.real);
    out->lm = CountBits(out->left) - out->lr;
}

#if defined(SEARCH_WIDE_SCAN)
// ScanSmall four at a time, with the very operations (no fused multiply-add: the products are rounded
// as in the scalar form).
template <bool Touch>
SEARCH_WIDE static void ScanSmallWide(const small_search_t &s, const search_line_t &L, small_scan_t *out)
{
    const double touch = L.eps_len * (1 - 1e-9);
    const __m256d v_pdx = _mm256_set1_pd(L.pdx), v_pdy = _mm256_set1_pd(L.pdy), v_pc = _mm256_set1_pd(L.pc);
    const __m256d v_near = _mm256_set1_pd(L.near_len), v_far_left = _mm256_set1_pd(-L.near_len);
    const __m256d v_eps = _mm256_set1_pd(L.eps_len), v_touch = _mm256_set1_pd(touch);
    const __m256d v_sign = _mm256_set1_pd(-0.0), v_zero = _mm256_setzero_pd();
    const __m128i v_origin = _mm_set1_epi32(L.origin);
    uint64_t right = 0, left = 0;
    for (int i = 0; i < s.count; i += 4)
    {
        __m256d na = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(s.sx + i), v_pdy),
                                                 _mm256_mul_pd(_mm256_loadu_pd(s.sy + i), v_pdx)),
                                   v_pc);
        __m256d nb = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(s.ex + i), v_pdy),
                                                 _mm256_mul_pd(_mm256_loadu_pd(s.ey + i), v_pdx)),
                                   v_pc);
        __m256d dot = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(s.dx + i), v_pdx),
                                    _mm256_mul_pd(_mm256_loadu_pd(s.dy + i), v_pdy));
        // with the lesser and the greater numerator and magnitude: the far ends are those past the
        // near-miss length, a touching end the one of the lesser magnitude
        const __m256d lo = _mm256_min_pd(na, nb), hi = _mm256_max_pd(na, nb);
        const __m256d abs_a = _mm256_andnot_pd(v_sign, na), abs_b = _mm256_andnot_pd(v_sign, nb);
        const __m256d abs_lo = _mm256_min_pd(abs_a, abs_b), abs_hi = _mm256_max_pd(abs_a, abs_b);
        __m256d r = _mm256_cmp_pd(lo, v_near, _CMP_GE_OQ), l = _mm256_cmp_pd(hi, v_far_left, _CMP_LE_OQ);
        if (Touch)
        {
            const __m256d t = _mm256_cmp_pd(abs_lo, v_touch, _CMP_LE_OQ);
            r = _mm256_or_pd(r, _mm256_and_pd(t, _mm256_cmp_pd(hi, v_near, _CMP_GE_OQ)));
            l = _mm256_or_pd(l, _mm256_and_pd(t, _mm256_cmp_pd(lo, v_far_left, _CMP_LE_OQ)));
        }
        __m128i own32 = _mm_cmpeq_epi32(_mm_loadu_si128((const __m128i *)(s.origin + i)), v_origin);
        __m256d own = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(own32));
        __m256d on = _mm256_or_pd(own, _mm256_cmp_pd(abs_hi, v_eps, _CMP_LE_OQ));
        r = _mm256_blendv_pd(r, _mm256_cmp_pd(dot, v_zero, _CMP_GT_OQ), on);
        l = _mm256_blendv_pd(l, _mm256_cmp_pd(dot, v_zero, _CMP_LT_OQ), on);
        right |= (uint64_t)_mm256_movemask_pd(r) << i;
        left |= (uint64_t)_mm256_movemask_pd(l) << i;
    }
    out->right = right & s.all;
    out->left = left & s.all;
    out->rr = (int)_mm_popcnt_u64(out->right & s.real);
    out->rm = (int)_mm_popcnt_u64(out->right) - out->rr;
    out->lr = (int)_mm_popcnt_u64(out->left & s.real);
    out->lm = (int)_mm_popcnt_u64(out->left) - out->lr;
}

#endif

// Costs part (and, for N = 2, its mirrored partner) against every seg of the list; out[k] as CostBelow.
template <int N, bool Touch, bool Wide>
static SEARCH_INLINE void SmallCostBelow(const small_search_t &s, bsp_seg_c *const *part, search_eval_t *ev,
                                         int64_t *out)
{
    search_line_t L[N];
    for (int k = 0; k < N; k++)
    {
        MakeLine(part[k], &L[k]);
        out[k] = -1;
    }
    small_scan_t c;
#if defined(SEARCH_WIDE_SCAN)
    if (Wide)
        ScanSmallWide<Touch>(s, L[0], &c);
    else
#endif
        ScanSmall<Touch>(s, L[0], &c);
    const int64_t extra = (L[0].pdx != 0 && L[0].pdy != 0) ? 25 : 0;
    bool any = false;
    for (int k = 0; k < N; k++)
    {
        search_tally_t &t = ev[k].t;
        // the partner sees every side swapped
        t.right_real = k ? c.lr : c.rr;
        t.right_mini = k ? c.lm : c.rm;
        t.left_real = k ? c.rr : c.lr;
        t.left_mini = k ? c.rm : c.lm;
        t.unseen_real = s.real_count - c.rr - c.lr;
        t.unseen_mini = s.mini_count - c.rm - c.lm;
        ev[k].info = bsp_cost_c{};
        ev[k].alive = true;
        any |= StillBelow(&ev[k], extra);
    }
    if (!any) return;
    for (uint64_t near = s.all & ~(c.right | c.left); near; near &= near - 1)
    {
        const int i = __builtin_ctzll(near);
        bsp_packed_seg_c p;
        p.sx = s.sx[i], p.sy = s.sy[i], p.ex = s.ex[i], p.ey = s.ey[i];
        p.dx = s.dx[i], p.dy = s.dy[i];
        p.origin_line = s.origin[i];
        p.real = (s.real >> i) & 1;
        p.protect = s.protect[i];
        if (!WeighForAll<N>(&p, L, ev, extra)) return;
    }
    for (int k = 0; k < N; k++)
        if (ev[k].alive) out[k] = FinalCost(ev[k].t, ev[k].info, extra, ev[k].limit);
}

template <bool Touch, bool Wide> static void SmallCandidates(const small_search_t &s, search_best_t *best)
{
    uint64_t done = 0; // the partners costed with an earlier candidate
    for (int i = 0; i < s.candidate_count; i++)
    {
        if ((done >> i) & 1) continue;
        const int j = MirroredPartnerIn(s.candidates, s.candidate_count, i);
        search_eval_t ev[2];
        int64_t out[2];
        ev[0].limit = LimitFor(i, *best);
        if (j >= 0 && !((done >> j) & 1))
        {
            done |= (uint64_t)1 << j;
            bsp_seg_c *part[2] = {s.candidates[i], s.candidates[j]};
            ev[1].limit = LimitFor(j, *best);
            SmallCostBelow<2, Touch, Wide>(s, part, ev, out);
            Take(part[0], i, out[0], ev[0].limit, best);
            Take(part[1], j, out[1], LimitFor(j, *best), best);
        }
        else
        {
            SmallCostBelow<1, Touch, Wide>(s, &s.candidates[i], ev, out);
            Take(s.candidates[i], i, out[0], ev[0].limit, best);
        }
    }
}

template <bool Wide> static void SmallCandidatesOf(const small_search_t &s, search_best_t *best)
{
    if (s.any_protect)
        SmallCandidates<false, Wide>(s, best);
    else
        SmallCandidates<true, Wide>(s, best);
}

static bsp_seg_c *SmallSearch(bsp_quad_c *tree)
{
    small_search_t s;
    s.count = s.candidate_count = 0;
    s.real_count = tree->real_count;
    s.mini_count = tree->mini_count;
    s.real = 0;
    s.any_protect = false;
    GatherSmall(tree, &s);
    s.all = s.count == 64 ? ~(uint64_t)0 : ((uint64_t)1 << s.count) - 1;
    // the segs the scan reads past the count, which it leaves out
    static_assert(SMALL_SCAN_PAD == 3, "the pad is written out");
    for (double *a : {s.sx, s.sy, s.ex, s.ey, s.dx, s.dy})
        a[s.count] = a[s.count + 1] = a[s.count + 2] = 0;
    s.origin[s.count] = s.origin[s.count + 1] = s.origin[s.count + 2] = -1;

    search_best_t best = {nullptr, INT64_MAX, -1};
#if defined(SEARCH_WIDE_SCAN)
    const bool wide = WideScanAvailable();
#else
    const bool wide = false;
#endif
    if (wide)
        SmallCandidatesOf<true>(s, &best);
    else
        SmallCandidatesOf<false>(s, &best);
    VerifyChoice(tree, best);
    return best.seg;
}

// One costing of the search: candidate i, with its mirrored partner j (-1 for none) sharing every product.
struct search_item_t
{
    int i, j;
};

// Costs one item through the direction class d, or the tree when d is null. Limits come from this
// thread's best and from the lowest cost any thread has found (whose position is not known, so a tie
// with it is still costed in full): either way a candidate given up on could not have won.
static void CostItem(const search_item_t &item, const search_dir_t *d, std::atomic<int64_t> &shared_cost,
                     search_best_t *best, int64_t *result = nullptr, int64_t *used_limit = nullptr)
{
    auto limit_for = [&](int pos)
    {
        int64_t limit = LimitFor(pos, *best);
        int64_t shared = shared_cost.load(std::memory_order_relaxed);
        if (shared < INT64_MAX) limit = std::min(limit, shared + 1);
        return limit;
    };
    bsp_seg_c *part[2] = {search_candidates[(size_t)item.i], nullptr};
    search_eval_t ev[2];
    int64_t out[2];
    ev[0].limit = limit_for(item.i);
    if (item.j >= 0)
    {
        part[1] = search_candidates[(size_t)item.j];
        ev[1].limit = limit_for(item.j);
        if (d)
            DirCostBelow<2>(part, *d, ev, out);
        else
            CostBelow<2>(part, ev, out);
        Take(part[0], item.i, out[0], ev[0].limit, best);
        // the partner's own limit may have tightened meanwhile
        Take(part[1], item.j, out[1], limit_for(item.j), best);
        if (result) result[1] = out[1], used_limit[1] = ev[1].limit;
    }
    else
    {
        if (d)
            DirCostBelow<1>(part, *d, ev, out);
        else
            CostBelow<1>(part, ev, out);
        Take(part[0], item.i, out[0], ev[0].limit, best);
    }
    if (result) result[0] = out[0], used_limit[0] = ev[0].limit;
    int64_t seen = shared_cost.load(std::memory_order_relaxed);
    while (best->cost < seen &&
           !shared_cost.compare_exchange_weak(seen, best->cost, std::memory_order_relaxed))
    {
    }
}

// ---- the search on several threads ----
//
// The costings of one search are independent, and the winner is the first candidate of the lowest cost
// whichever order they run in, so the items of a big pass are shared out among threads in groups as
// they come free; each thread keeps its own best, and the bests are merged by cost and then position.
// The choice, and so every byte of the output, is the same for any number of threads.

int bsp_search_threads = 1;
int bsp_search_parallel_passes;

// The helpers the search uses besides the calling thread.
static int SearchHelpers()
{
    int want = bsp_search_threads;
    if (want <= 0) want = std::min(4, (int)std::max(1u, std::thread::hardware_concurrency()));
    return std::min(want - 1, BSP_POOL_MAX_HELPERS);
}

// ---- candidates on one line ----
//
// Every step of a costing is a function of the candidate's delta and line constant (its length is
// computed from the delta), but for one: the segs of the candidate's own linedef count as lying on the
// line whatever their numerators. So two candidates with the very same delta and constant come to the
// very same cost whenever each one's own segs have numerators of exactly zero on that line, as they then
// count the same either way; in a grid every wall of one line is such a candidate. Once one of them is
// costed, the others take its cost (or, where it was given up on below a limit, give up at once below
// any limit as low) instead of costing it again.

static bool line_memo_on; // for this search, on the calling thread alone
// smaller searches have too few candidates on one line to pay for looking them up
static const int MEMO_MIN_SEGS = 32;

struct line_memo_t
{
    uint64_t dx, dy, c; // the bits of the delta and constant
    int64_t value;      // the cost, or a limit the cost is not below
    int first;          // the candidate costed for it
    uint32_t stamp;     // the search the entry is of: an entry of an earlier one is empty
    uint8_t state;      // 0 empty, 1 the cost, 2 a limit, 3 taken for the line with nothing known yet
};
// (the table is not cleared between searches: its entries are stamped with the search's number)
// A big search's table (the first ones, of a big level) is taken zeroed from the system rather than
// cleared entry by entry: where the search has few lines (a grid) most of its pages are then never
// touched and cost no memory. A small one's is kept in a vector that later searches reuse.
static const size_t MEMO_BIG_TABLE = 1 << 16;
static line_memo_t *line_memo, *memo_big;
static size_t line_memo_cap, memo_big_cap;
static std::vector<line_memo_t> memo_small;
static size_t line_memo_mask;
static int line_memo_shift; // 64 less the bits of a slot number
static uint32_t line_memo_search;
static std::vector<int8_t> line_exact; // per candidate: -1 not known, 0 or 1
// the packed segs of each linedef, made when first needed: the first by linedef (valid where its stamp
// is this search's), the next by seg
static std::vector<int> origin_first, origin_stamp, origin_next;
static int origin_search;
static bool origin_ready;

static inline uint64_t Bits(double v)
{
    uint64_t u;
    memcpy(&u, &v, sizeof(u));
    return u;
}

static void ReleaseLineMemo()
{
    free(memo_big);
    memo_big = nullptr;
    memo_big_cap = 0;
    Release(memo_small);
    line_memo = nullptr;
    line_memo_cap = 0;
}

static void PrepareLineMemo()
{
    const int count = candidate_count;
    size_t cap = 16;
    while (cap < (size_t)count * 2)
        cap *= 2;
    // the first search is the biggest: the later ones do not keep its table
    if (line_memo_cap >= cap * 4) ReleaseLineMemo();
    if (cap >= MEMO_BIG_TABLE)
    {
        Release(memo_small);
        if (memo_big_cap < cap)
        {
            free(memo_big);
            memo_big_cap = std::max(cap, 2 * memo_big_cap);
            memo_big = (line_memo_t *)BspCalloc((int)(memo_big_cap * sizeof(line_memo_t)));
        }
        line_memo = memo_big, line_memo_cap = memo_big_cap;
    }
    else
    {
        if (memo_big)
        {
            free(memo_big);
            memo_big = nullptr;
            memo_big_cap = 0;
        }
        if (memo_small.size() < cap) memo_small.resize(cap, line_memo_t{});
        line_memo = memo_small.data(), line_memo_cap = memo_small.size();
    }
    // a smaller search uses the start of the table
    line_memo_mask = cap - 1;
    line_memo_shift = 64;
    for (size_t c = cap; c > 1; c >>= 1)
        line_memo_shift--;
    if (++line_memo_search == 0)
    {
        std::fill(line_memo, line_memo + line_memo_cap, line_memo_t{});
        line_memo_search = 1;
    }
    line_exact.assign((size_t)count, -1);
    origin_ready = false;
}

// whether PrepareLineMemo was made for this search: it is made when a pass first looks a line up, as
// many searches never do (all their lines turned), and its tables would be taken and cleared for nothing
static bool line_memo_ready;

static inline void EnsureLineMemo()
{
    if (line_memo_ready) return;
    PrepareLineMemo();
    line_memo_ready = true;
}

static void IndexOrigins()
{
    const int n = packed_count;
    if (origin_first.size() < (size_t)NumLineDefs)
    {
        origin_first.resize((size_t)NumLineDefs);
        origin_stamp.resize((size_t)NumLineDefs, 0);
    }
    origin_search++;
    origin_next.resize((size_t)n);
    for (int k = n - 1; k >= 0; k--)
    {
        int o = packed_segs[(size_t)k].origin_line;
        if (o < 0 || o >= (int)origin_first.size()) continue;
        if (origin_stamp[(size_t)o] != origin_search)
        {
            origin_stamp[(size_t)o] = origin_search;
            origin_next[(size_t)k] = -1;
        }
        else
            origin_next[(size_t)k] = origin_first[(size_t)o];
        origin_first[(size_t)o] = k;
    }
    origin_ready = true;
}

// The delta and line constant of candidate i, from its packed ends (the very operations of the seg's own).
static inline void CandidateLine(int i, double *dx, double *dy, double *c)
{
    const size_t k = (size_t)candidate_packed[(size_t)i];
    const double sx = scan_sx[k], sy = scan_sy[k];
    *dx = scan_ex[k] - sx;
    *dy = scan_ey[k] - sy;
    *c = sy * *dx - sx * *dy;
}

static bool WorkOutOwnSegsExact(int i)
{
    int8_t &known = line_exact[(size_t)i];
    if (!origin_ready) IndexOrigins();
    const int o = scan_origin[(size_t)candidate_packed[(size_t)i]];
    known = 0;
    if (o < 0 || o >= (int)origin_stamp.size() || origin_stamp[(size_t)o] != origin_search) return false;
    double pdx, pdy, pc;
    CandidateLine(i, &pdx, &pdy, &pc);
    for (int k = origin_first[(size_t)o]; k >= 0; k = origin_next[(size_t)k])
    {
        const bsp_packed_seg_c &p = packed_segs[(size_t)k];
        double na = p.sx * pdy - p.sy * pdx + pc;
        double nb = p.ex * pdy - p.ey * pdx + pc;
        if (na != 0 || nb != 0) return false;
    }
    known = 1;
    return true;
}

// Whether every seg of candidate i's linedef has numerators of exactly zero on its line.
static inline bool OwnSegsExact(int i)
{
    const int8_t known = line_exact[(size_t)i];
    return known >= 0 ? known != 0 : WorkOutOwnSegsExact(i);
}

// The shift that leaves the slot number of a table of mask + 1 slots (a power of two) in a hash's top bits.
static inline int SlotShift(size_t mask)
{
    int shift = 64;
    for (size_t m = mask; m; m >>= 1)
        shift--;
    return shift;
}

// The entry of candidate i's delta and line in a table of mask + 1 slots (shift from SlotShift) whose
// entries of this search are stamped `stamp` (empty when no candidate of them was costed yet).
static line_memo_t *MemoSlotIn(line_memo_t *table, size_t mask, int shift, uint32_t stamp, int i)
{
    double pdx, pdy, pc;
    CandidateLine(i, &pdx, &pdy, &pc);
    uint64_t dx = Bits(pdx), dy = Bits(pdy), c = Bits(pc);
    // the low bits of whole coordinates are all zero: the slot is taken from the high bits of a product,
    // which every bit reaches
    uint64_t h = (dx ^ (dy * 0x9E3779B97F4A7C15ull) ^ (c * 0xC2B2AE3D27D4EB4Full)) * 0xD6E8FEB86659FD93ull;
    for (size_t at = (size_t)(h >> shift) & mask;; at = (at + 1) & mask)
    {
        line_memo_t &m = table[at];
        if (m.stamp != stamp || m.state == 0)
        {
            // the slot is the line's from now on, so that no other line's look-up takes it meanwhile
            m.dx = dx, m.dy = dy, m.c = c;
            m.stamp = stamp;
            m.state = 3;
            return &m;
        }
        if (m.dx == dx && m.dy == dy && m.c == c) return &m;
    }
}

static line_memo_t *MemoSlot(int i)
{
    return MemoSlotIn(line_memo, line_memo_mask, line_memo_shift, line_memo_search, i);
}

// Settles candidate i from the one costed for its line when that can be done; returns whether it was.
static bool SettleFromMemo(int i, line_memo_t *m, int64_t limit, search_best_t *best)
{
    if ((m->state != 1 && m->state != 2) || !OwnSegsExact(m->first) || !OwnSegsExact(i)) return false;
    if (m->state == 1)
    {
        Take(search_candidates[(size_t)i], i, m->value, limit, best);
        return true;
    }
    return limit <= m->value;
}

// Keeps what costing candidate i found for its line (the first candidate costed of a line stands for it).
static void Remember(int i, line_memo_t *m, int64_t result, int64_t limit)
{
    if (m->state == 3) m->state = 0;
    if (m->state != 0 && m->first != i)
    {
        // another's cost is this one's too only when both are exact; an exact one stands in for one
        // that is not
        if (!OwnSegsExact(i)) return;
        if (!OwnSegsExact(m->first)) m->state = 0;
    }
    if (m->state == 0) m->first = i;
    if (result >= 0)
        m->value = result, m->state = 1;
    else if (m->state == 0 || (m->state == 2 && limit > m->value))
        m->value = limit, m->state = 2;
}

// ---- passes on several threads ----
//
// With the line memo on, the items are grouped by their line (run either way, so that a candidate and
// its mirrored partner fall together): the candidates of one line are costed on one thread, which
// settles the others from the first as the calling thread alone would, in a table of its own made for
// the group. Which items are grouped together does not depend on timing, only which thread takes a group.

// a pass is shared out when its items times the segs reach this (a smaller one is over before the
// helpers would be of use)
static const int64_t PARALLEL_MIN_WORK = 64 * 512;
// groups per thread, so that the threads come out even when some groups take longer
static const int PARALLEL_GROUPS_PER_THREAD = 8;

// searches of fewer segs are made on the calling thread alone
static const int PARALLEL_MIN_SEARCH = 2048;

// The helpers a pass of this many items is shared with: none for a small one.
static int ParallelHelpers(size_t items)
{
    if (packed_count < PARALLEL_MIN_SEARCH || (int64_t)items * packed_count < PARALLEL_MIN_WORK) return 0;
    return std::min(SearchHelpers(), (int)items / 2);
}

// Keeps the helpers awake from the end of a big search's axis passes to its end, so that they are ready
// by the first pass they share (a helper woken from sleep joins a hundred microseconds or more late, as
// long as a whole pass). Not earlier: while helpers run, each first write to a page the calling thread
// has only read so far (the line memo's, taken zeroed from the system) has to be announced to them.
struct search_hold_t
{
    bool on = false;
    // left: the candidates not costed yet, all of which the passes still to come may share out
    void Take(const std::vector<uint8_t> &done)
    {
        if (on || packed_count < PARALLEL_MIN_SEARCH || SearchHelpers() == 0) return;
        const size_t left = (size_t)std::count(done.begin(), done.end(), 0);
        if (ParallelHelpers(left) == 0) return;
        on = true;
        BspPoolHold(SearchHelpers());
    }
    ~search_hold_t()
    {
        if (on) BspPoolLetSleep();
    }
};

struct parallel_pass_t
{
    const search_item_t *items;
    const int *order;      // the items, group by group (null: in their order)
    const int *group_from; // where each group starts in order; one more for the end
    int groups;
    const search_dir_t *d;
    std::atomic<int> next_group;
    std::atomic<int64_t> shared_cost;
    search_best_t *bests; // one per thread
};

static std::vector<int> parallel_order, parallel_group_of, parallel_group_from, parallel_group_fill;
static std::vector<search_best_t> parallel_bests;
// the memo table of the group a helper (or the calling thread) is costing, stamped with the group's
// number on this thread instead of cleared
static thread_local std::vector<line_memo_t> group_memo;
static thread_local uint32_t group_memo_stamp;

// The group of candidate i's line, the same for the line run the other way (read from the packed
// copy of the seg, whose delta and constant are the seg's own).
static uint32_t LineGroupHash(int i)
{
    const bsp_packed_seg_c &p = packed_segs[(size_t)candidate_packed[(size_t)i]];
    double dx = p.dx, dy = p.dy, c = p.sy * p.dx - p.sx * p.dy;
    if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy, c = -c;
    // adding zero turns a negative zero into the positive one
    uint64_t h = Bits(dx + 0.0) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ Bits(dy + 0.0)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 32) ^ Bits(c + 0.0)) * 0x94D049BB133111EBull;
    return (uint32_t)(h >> 32);
}

static inline void Publish(std::atomic<int64_t> &shared_cost, int64_t cost)
{
    int64_t seen = shared_cost.load(std::memory_order_relaxed);
    while (cost < seen && !shared_cost.compare_exchange_weak(seen, cost, std::memory_order_relaxed))
    {
    }
}

static void CostGroups(void *ctx, int k)
{
    parallel_pass_t &pp = *(parallel_pass_t *)ctx;
    search_best_t &mine = pp.bests[k];
    auto limit_for = [&](int pos)
    {
        int64_t limit = LimitFor(pos, mine);
        int64_t shared = pp.shared_cost.load(std::memory_order_relaxed);
        return shared < INT64_MAX ? std::min(limit, shared + 1) : limit;
    };
    for (;;)
    {
        const int g = pp.next_group.fetch_add(1, std::memory_order_relaxed);
        if (g >= pp.groups || build_opts->cancelled) return;
        const int from = pp.group_from[g], to = pp.group_from[g + 1];
        if (!pp.order)
        {
            for (int at = from; at < to; at++)
                CostItem(pp.items[at], pp.d, pp.shared_cost, &mine);
            continue;
        }
        // two candidates an item at most, and a table at least twice as big
        size_t cap = 16;
        while (cap < (size_t)(to - from) * 4)
            cap *= 2;
        if (group_memo.size() < cap) group_memo.resize(cap, line_memo_t{});
        if (++group_memo_stamp == 0)
        {
            std::fill(group_memo.begin(), group_memo.end(), line_memo_t{});
            group_memo_stamp = 1;
        }
        const uint32_t stamp = group_memo_stamp;
        const int shift = SlotShift(cap - 1);
        line_memo_t *table = group_memo.data();
        for (int at = from; at < to; at++)
        {
            const search_item_t &item = pp.items[pp.order[at]];
            line_memo_t *mi = MemoSlotIn(table, cap - 1, shift, stamp, item.i);
            line_memo_t *mj = item.j >= 0 ? MemoSlotIn(table, cap - 1, shift, stamp, item.j) : nullptr;
            bool settled = SettleFromMemo(item.i, mi, limit_for(item.i), &mine);
            if (settled && mj) settled = SettleFromMemo(item.j, mj, limit_for(item.j), &mine);
            if (!settled)
            {
                int64_t result[2], limit[2];
                CostItem(item, pp.d, pp.shared_cost, &mine, result, limit);
                Remember(item.i, mi, result[0], limit[0]);
                if (mj) Remember(item.j, mj, result[1], limit[1]);
            }
            else if (mine.seg)
                Publish(pp.shared_cost, mine.cost);
        }
    }
}

// Costs the items on the calling thread and `helpers` more, merging the best into *best.
static void CostItemsOnThreads(const std::vector<search_item_t> &items, const search_dir_t *d, int helpers,
                               search_best_t *best)
{
    const int n = (int)items.size();
    const int groups = std::min(n, (helpers + 1) * PARALLEL_GROUPS_PER_THREAD);
    parallel_group_from.assign((size_t)groups + 1, 0);
    int *from = parallel_group_from.data();
    parallel_pass_t pp;
    pp.items = items.data();
    pp.order = nullptr;
    pp.groups = groups;
    pp.d = d;
    if (line_memo_on)
    {
        // the candidates' own segs are indexed before any thread looks them up
        if (!origin_ready) IndexOrigins();
        GrowTo(parallel_group_of, (size_t)n);
        GrowTo(parallel_order, (size_t)n);
        int *group_of = parallel_group_of.data(), *order = parallel_order.data();
        for (int at = 0; at < n; at++)
        {
            int g = (int)(((uint64_t)LineGroupHash(items[(size_t)at].i) * groups) >> 32);
            group_of[at] = g;
            from[g + 1]++;
        }
        for (int g = 0; g < groups; g++)
            from[g + 1] += from[g];
        std::vector<int> &fill = parallel_group_fill;
        fill.assign(from, from + groups);
        for (int at = 0; at < n; at++)
            order[fill[(size_t)group_of[at]]++] = at;
        pp.order = order;
    }
    else
        for (int g = 0; g <= groups; g++)
            from[g] = (int)((int64_t)n * g / groups);
    pp.group_from = from;
    pp.next_group.store(0, std::memory_order_relaxed);
    pp.shared_cost.store(best->cost, std::memory_order_relaxed);
    parallel_bests.assign((size_t)helpers + 1, *best);
    pp.bests = parallel_bests.data();
    bsp_search_parallel_passes++;
    BspPoolRun(helpers, CostGroups, &pp);
    for (const search_best_t &b : parallel_bests)
        if (b.seg && (b.cost < best->cost || (b.cost == best->cost && b.pos < best->pos))) *best = b;
}

// The helpers a pass of this many items through d (null: the tree) is shared with. An axis pass is
// mostly settled from the line memo, a look-up a candidate that waits on memory more than it computes:
// on helpers that read the segs cold it takes longer than on the calling thread, and the segs they read
// are slower for it to lay out for the next search.
static int PassHelpers(size_t items, const search_dir_t *d)
{
    return (line_memo_on && d == &search_dir) ? 0 : ParallelHelpers(items);
}

// Costs the items, through d or the tree, merging the best into *best.
// (bounds, where given, are lower bounds of the items' costs: an item whose bound passes the best cost
// cannot win, and is left)
static void CostItems(const std::vector<search_item_t> &items, const search_dir_t *d, search_best_t *best,
                      const int64_t *bounds = nullptr)
{
    if (line_memo_on) EnsureLineMemo();
    const int helpers = PassHelpers(items.size(), d);
    if (helpers == 0)
    {
        std::atomic<int64_t> shared_cost(best->cost);
        for (size_t at = 0; at < items.size(); at++)
        {
            const search_item_t &item = items[at];
            if (build_opts->cancelled) return;
            if (bounds && bounds[at] > best->cost) continue;
            if (!line_memo_on)
            {
                CostItem(item, d, shared_cost, best);
                continue;
            }
            line_memo_t *mi = MemoSlot(item.i);
            line_memo_t *mj = item.j >= 0 ? MemoSlot(item.j) : nullptr;
            bool settled = SettleFromMemo(item.i, mi, LimitFor(item.i, *best), best);
            if (settled && mj) settled = SettleFromMemo(item.j, mj, LimitFor(item.j, *best), best);
            if (!settled)
            {
                int64_t result[2], limit[2];
                CostItem(item, d, shared_cost, best, result, limit);
                Remember(item.i, mi, result[0], limit[0]);
                if (mj) Remember(item.j, mj, result[1], limit[1]);
            }
            if (best->cost < shared_cost.load(std::memory_order_relaxed))
                shared_cost.store(best->cost, std::memory_order_relaxed);
        }
        return;
    }

    CostItemsOnThreads(items, d, helpers, best);
}

// the items of a direction class in the order they are costed, with their bounds
static std::vector<search_item_t> dir_items;
static std::vector<int64_t> dir_bounds;

// Costs the items of a direction class through its sorting d, the one of the lowest bound from the
// buckets first: a good candidate is then met early, and the others give up before weighing a seg, or
// are not costed at all when their bounds pass the best cost. Which costing comes first does not change
// the choice. (Sorting them all by their bounds costs more than it saves.)
static void CostDirItems(const std::vector<search_item_t> &items, const search_dir_t &d, search_best_t *best)
{
    if (PassHelpers(items.size(), &d) > 0)
    {
        CostItems(items, &d, best);
        return;
    }
    const int n = (int)items.size();
    if (n == 0) return;
    dir_bounds.resize((size_t)n);
    int first = 0;
    for (int at = 0; at < n; at++)
    {
        search_line_t L;
        MakeLine(search_candidates[(size_t)items[(size_t)at].i], &L);
        dir_window_t w;
        DirWindow(L, d, &w);
        dir_bounds[(size_t)at] = w.bound;
        if (w.bound < dir_bounds[(size_t)first]) first = at;
    }
    dir_items.assign(items.begin(), items.end());
    std::swap(dir_items[0], dir_items[(size_t)first]);
    std::swap(dir_bounds[0], dir_bounds[(size_t)first]);
    CostItems(dir_items, &d, best, dir_bounds.data());
}

// The items of one pass: each candidate not costed yet that the pass takes, paired with its mirrored
// partner when that is not costed yet either.
// (one list serves every pass of every search, so that it is not grown again each time)
static std::vector<search_item_t> pass_items;

template <typename Takes>
static const std::vector<search_item_t> &PassItems(std::vector<uint8_t> &done, Takes takes)
{
    std::vector<search_item_t> &items = pass_items;
    items.clear();
    const int count = candidate_count;
    for (int i = 0; i < count; i++)
    {
        if (done[(size_t)i] || !takes(i)) continue;
        int j = MirroredPartner(i);
        if (j >= 0 && (done[(size_t)j] || !takes(j))) j = -1;
        items.push_back({i, j});
        done[(size_t)i] = 1;
        if (j >= 0) done[(size_t)j] = 1;
    }
    return items;
}

// ---- the other shared directions ----
//
// Candidates of any other direction that many of them share (the walls of rooms turned as a whole, of
// rows of turned pillars) are costed through a direction class of their own as well: the class normal is
// that of the first candidate met of it, and every other one strays from it by so little that its
// window stays narrow. Candidates of directions few share are left to the plain walk of the tree.

// a class takes candidates whose normals stray from its own by at most this many units over the segs
static const double DIR_CLASS_STRAY = 2.0;
// at most this many classes are gathered per search
static const int DIR_CLASS_SLOTS = 6;
// and one is only sorted for when it has at least this many candidates, and one in this many of the segs
static const int DIR_CLASS_MIN = 6;
static const int DIR_CLASS_SHARE = 32;

struct dir_class_t
{
    double nx, ny;
    std::vector<int> members; // candidates, in traversal order
};
static dir_class_t dir_classes[DIR_CLASS_SLOTS];
static std::vector<int> dir_class_of; // per candidate: its class, or -1

// ---- direction classes on several threads ----
//
// Each class has a sorting of the segs of its own, so in a big search the classes are shared out
// whole: a thread sorts the segs along its class in scratch of its own and costs the class's items
// through it, keeping its own best as the passes do.

static std::vector<search_item_t> class_items[DIR_CLASS_SLOTS];
// the sorting of the class a helper (or the calling thread) is costing
static thread_local search_dir_t class_dir;

struct parallel_classes_t
{
    int order[DIR_CLASS_SLOTS]; // the classes, biggest first
    int count;
    std::atomic<int> next;
    std::atomic<int64_t> shared_cost;
    search_best_t *bests; // one per thread
};

static void CostClasses(void *ctx, int k)
{
    parallel_classes_t &pc = *(parallel_classes_t *)ctx;
    search_best_t &mine = pc.bests[k];
    for (;;)
    {
        const int at = pc.next.fetch_add(1, std::memory_order_relaxed);
        if (at >= pc.count || build_opts->cancelled) return;
        const int cls = pc.order[at];
        FillDirection(class_dir, dir_classes[cls].nx, dir_classes[cls].ny);
        for (const search_item_t &item : class_items[cls])
        {
            if (build_opts->cancelled) return;
            CostItem(item, &class_dir, pc.shared_cost, &mine);
        }
    }
}

// The items of direction class cls: each member not costed yet, paired with its mirrored partner when
// that is of the same class and not costed yet either.
static void ClassItems(int cls, std::vector<uint8_t> &done, std::vector<search_item_t> &items)
{
    items.clear();
    for (int i : dir_classes[cls].members)
    {
        if (done[(size_t)i]) continue;
        int j = MirroredPartner(i);
        if (j >= 0 && (done[(size_t)j] || dir_class_of[(size_t)j] != cls)) j = -1;
        items.push_back({i, j});
        done[(size_t)i] = 1;
        if (j >= 0) done[(size_t)j] = 1;
    }
}

// Costs the classes of at least `need` members on several threads when the search is big and has
// two such classes or more, merging the best into *best; returns whether it did.
static bool CostClassesOnThreads(int used, int need, std::vector<uint8_t> &done, search_best_t *best)
{
    const int helpers = packed_count >= PARALLEL_MIN_SEARCH ? SearchHelpers() : 0;
    if (helpers == 0) return false;
    parallel_classes_t pc;
    pc.count = 0;
    for (int cls = 0; cls < used; cls++)
        if ((int)dir_classes[cls].members.size() >= need) pc.order[pc.count++] = cls;
    if (pc.count < 2) return false;

    // the items of each class, as the classes one after the other would take them (a candidate's
    // partner is of its own class, so no class takes from another)
    for (int at = 0; at < pc.count; at++)
    {
        const int cls = pc.order[at];
        ClassItems(cls, done, class_items[cls]);
    }
    std::stable_sort(pc.order, pc.order + pc.count,
                     [](int a, int b) { return class_items[a].size() > class_items[b].size(); });
    pc.next.store(0, std::memory_order_relaxed);
    pc.shared_cost.store(best->cost, std::memory_order_relaxed);
    const int threads = std::min(helpers, pc.count - 1) + 1;
    parallel_bests.assign((size_t)threads, *best);
    pc.bests = parallel_bests.data();
    bsp_search_parallel_passes++;
    BspPoolRun(threads - 1, CostClasses, &pc);
    for (const search_best_t &b : parallel_bests)
        if (b.seg && (b.cost < best->cost || (b.cost == best->cost && b.pos < best->pos))) *best = b;
    return true;
}

static void CostByDirections(std::vector<uint8_t> &done, search_best_t *best)
{
    const int count = candidate_count;
    const int need = std::max(DIR_CLASS_MIN, packed_count / DIR_CLASS_SHARE);
    if (count < need) return;
    const double limit = DIR_CLASS_STRAY / (search_scale + 1);
    int used = 0, last = -1;
    dir_class_of.resize((size_t)count);
    for (int i = 0; i < count; i++)
    {
        dir_class_of[(size_t)i] = -1;
        if (done[(size_t)i]) continue;
        const bsp_seg_c *seg = search_candidates[(size_t)i];
        // the normal as the costing takes it, turned into the upper half circle
        double nx = seg->DeltaY() / seg->p_length, ny = -seg->DeltaX() / seg->p_length;
        if (ny < 0 || (ny == 0 && nx < 0)) nx = -nx, ny = -ny;
        int cls = -1;
        if (last >= 0 && fabs(nx - dir_classes[last].nx) + fabs(ny - dir_classes[last].ny) <= limit)
            cls = last;
        else
            for (int k = 0; k < used; k++)
                if (fabs(nx - dir_classes[k].nx) + fabs(ny - dir_classes[k].ny) <= limit)
                {
                    cls = k;
                    break;
                }
        if (cls < 0 && used < DIR_CLASS_SLOTS)
        {
            cls = used++;
            dir_classes[cls].nx = nx;
            dir_classes[cls].ny = ny;
            dir_classes[cls].members.clear();
        }
        if (cls < 0) continue;
        last = cls;
        dir_class_of[(size_t)i] = cls;
        dir_classes[cls].members.push_back(i);
    }

    if (CostClassesOnThreads(used, need, done, best)) return;
    std::vector<search_item_t> &items = pass_items;
    for (int cls = 0; cls < used; cls++)
    {
        const dir_class_t &dc = dir_classes[cls];
        if ((int)dc.members.size() < need) continue;
        ClassItems(cls, done, items);
        FillDirection(search_dir, dc.nx, dc.ny);
        CostDirItems(items, search_dir, best);
        if (build_opts->cancelled) return;
    }
}

bsp_seg_c *ChoosePartition(bsp_quad_c *tree)
{
    if (build_opts->fast && tree->real_count >= 200)
    {
        int mx = (tree->x1 + tree->x2) / 2;
        int my = (tree->y1 + tree->y2) / 2;
        bsp_seg_c *horiz = nullptr, *vert = nullptr;
        int64_t h_dist = 0, v_dist = 0;
        FindFastCandidates(tree, mx, my, &horiz, &h_dist, &vert, &v_dist);

        int64_t h_cost = horiz ? PartitionCost(tree, horiz, 99999999) : -1;
        int64_t v_cost = vert ? PartitionCost(tree, vert, 99999999) : -1;
        if (h_cost >= 0 && v_cost >= 0) return (v_cost < h_cost) ? vert : horiz;
        if (h_cost >= 0) return horiz;
        if (v_cost >= 0) return vert;
    }

    if (tree->real_count + tree->mini_count <= SMALL_SEARCH_SEGS) return SmallSearch(tree);

    search_hold_t hold;
    PrepareSearch(tree);
    const int count = candidate_count;
    search_best_t best = {nullptr, INT64_MAX, -1};
    std::vector<uint8_t> &done = search_done;
    done.assign((size_t)count, 0);
    line_memo_on = packed_count >= MEMO_MIN_SEGS;
    line_memo_ready = false;

    // The vertical and the horizontal candidates go first, each kind sharing one sorting of the segs (lists
    // with protected segs have other split costs, and are searched plainly)
    if (!packed_protect && packed_count >= DIR_MIN_SEGS)
    {
        // a seg end's distance is computed within a few units in the last place of the coordinates;
        // this is far more
        dir_room = 1e-9 * (search_scale + 1);
        for (int axis = 0; axis < 2; axis++)
        {
            const std::vector<search_item_t> &items =
                PassItems(done,
                          [axis](int i)
                          {
                              const bsp_packed_seg_c &p = packed_segs[(size_t)candidate_packed[(size_t)i]];
                              return (axis ? p.dy : p.dx) == 0;
                          });
            if (items.empty()) continue;
            // a sorting of every seg for one or two lines costs more than it saves: they are costed
            // with the rest
            if ((int)items.size() < DIR_PASS_MIN)
            {
                for (const search_item_t &item : items)
                {
                    done[(size_t)item.i] = 0;
                    if (item.j >= 0) done[(size_t)item.j] = 0;
                }
                continue;
            }
            FillDirection(search_dir, axis ? 0 : 1, axis ? 1 : 0);
            CostDirItems(items, search_dir, &best);
            if (build_opts->cancelled) return nullptr;
        }
        // a costing through a class of turned walls is cheap next to looking its line up
        bool memo = line_memo_on;
        line_memo_on = false;
        hold.Take(done);
        CostByDirections(done, &best);
        line_memo_on = memo;
        if (build_opts->cancelled) return nullptr;
    }

    // Once the axes have taken their candidates, those left are of turned lines, which seldom share one:
    // on the calling thread, looking each up costs more than it saves (threads group a pass by line)
    hold.Take(done);
    const std::vector<search_item_t> &rest = PassItems(done, [](int) { return true; });
    if (!packed_protect && packed_count >= DIR_MIN_SEGS && ParallelHelpers(rest.size()) == 0)
        line_memo_on = false;
    CostItems(rest, nullptr, &best);
    if (build_opts->cancelled) return nullptr;

    VerifyChoice(tree, best);
    return best.seg;
}

static void ReleaseThreadScratch(void *, int)
{
    Release(straddling);
    Release(near_segs);
    Release(key_low), Release(key_high);
    Release(high_bucket_tmp);
    Release(dir_fill_low), Release(dir_fill_high);
    Release(group_memo);
    Release(class_dir.buckets);
    Release(class_dir.by_low), Release(class_dir.by_high);
    Release(class_dir.low_bucket);
}

void FreeSearchScratch()
{
    Release(search_nodes);
    Release(packed_segs);
    Release(scan_sx), Release(scan_sy), Release(scan_ex), Release(scan_ey);
    Release(scan_origin);
    Release(scan_real);
    Release(search_candidates);
    Release(candidate_packed);
    Release(search_done);
    ReleaseLineMemo();
    Release(line_exact);
    Release(origin_first), Release(origin_stamp), Release(origin_next);
    Release(pass_items);
    Release(dir_items), Release(dir_bounds);
    Release(dir_class_of);
    Release(parallel_order), Release(parallel_group_of);
    Release(parallel_group_from), Release(parallel_group_fill);
    Release(parallel_bests);
    for (std::vector<search_item_t> &items : class_items)
        Release(items);
    // the scratch each thread keeps of its own
    BspPoolOnEveryHelper(ReleaseThreadScratch, nullptr);
}
