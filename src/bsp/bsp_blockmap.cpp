// The BLOCKMAP: a grid of 128-unit blocks over the level, each with the list of linedefs touching it;
// identical lists are stored once and shared, and a grid too big for 16-bit offsets leaves the lump empty.
#include "bsp/bsp_local.h"
#include "bsp/bsp_out.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/e_basis.h"
#include "document/w_wad.h"

int bmap_x0, bmap_y0, bmap_columns, bmap_rows;

// The block lists, laid out one after another in block order: each block's linedef numbers (in the
// order the linedefs come) from block_first[block] to block_first[block + 1], and its check value.
// They are gathered as (block, linedef) pairs in one pass and sorted into place by counting: a list of
// its own for each block, grown line by line, cost an allocation per block and more per growth.
struct block_hit_t
{
    uint32_t block;
    uint16_t linedef;
};
static std::vector<block_hit_t> block_hits;
static std::vector<uint32_t> block_first;
static std::vector<uint16_t> block_lines;
static std::vector<uint16_t> block_check;

static inline bool ZeroLength(const LineDef *L)
{
    const Vertex *s = Vertices[(size_t)L->start];
    const Vertex *e = Vertices[(size_t)L->end];
    return s->x == e->x && s->y == e->y;
}

// floor(v / 4096.0) and ceil(v / 4096.0) of a stored coordinate, in whole numbers
static inline int64_t FloorUnits(int64_t v)
{
    return v >= 0 ? v / 4096 : -((-v + 4095) / 4096);
}
static inline int64_t CeilUnits(int64_t v)
{
    return v >= 0 ? (v + 4095) / 4096 : -((-v) / 4096);
}

void ComputeBlockmapBounds()
{
    // The bounds of the ends in stored units, made whole map units once: the floor of the lowest end
    // is the lowest of the ends' floors, and the same for the ceilings.
    int64_t lo_x = INT64_MAX, lo_y = INT64_MAX, hi_x = INT64_MIN, hi_y = INT64_MIN;
    for (const LineDef *L : LineDefs)
    {
        if (ZeroLength(L)) continue;
        const Vertex *s = Vertices[(size_t)L->start], *e = Vertices[(size_t)L->end];
        lo_x = std::min(lo_x, (int64_t)std::min(s->x, e->x));
        lo_y = std::min(lo_y, (int64_t)std::min(s->y, e->y));
        hi_x = std::max(hi_x, (int64_t)std::max(s->x, e->x));
        hi_y = std::max(hi_y, (int64_t)std::max(s->y, e->y));
    }
    bool any = lo_x != INT64_MAX;

    int lx = any ? (int)std::min<int64_t>(32767, FloorUnits(lo_x)) : 32767;
    int ly = any ? (int)std::min<int64_t>(32767, FloorUnits(lo_y)) : 32767;
    int hx = any ? (int)std::max<int64_t>(-32768, CeilUnits(hi_x)) : -32768;
    int hy = any ? (int)std::max<int64_t>(-32768, CeilUnits(hi_y)) : -32768;
    bmap_x0 = lx - (lx & 7);
    bmap_y0 = ly - (ly & 7);
    bmap_columns = (hx - bmap_x0) / 128 + 1;
    bmap_rows = (hy - bmap_y0) / 128 + 1;
}

static int64_t BlockCount()
{
    return (int64_t)bmap_columns * (int64_t)bmap_rows;
}

static inline void BlockAdd(int64_t block, int linedef)
{
    if (block < 0 || block >= BlockCount()) FatalError("BlockAdd: bad block number %d\n", (int)block);
    block_hits.push_back(block_hit_t{(uint32_t)block, (uint16_t)linedef});
}

// Sorts the gathered pairs into the block lists, each list's linedefs in the order they were added,
// and works out each list's check value.
static void LayOutBlockLists(int64_t count)
{
    block_first.assign((size_t)count + 1, 0);
    for (const block_hit_t &h : block_hits)
        block_first[(size_t)h.block + 1]++;
    for (size_t b = 0; b < (size_t)count; b++)
        block_first[b + 1] += block_first[b];
    block_lines.resize(block_hits.size());
    std::vector<uint32_t> fill(block_first.begin(), block_first.end() - 1);
    for (const block_hit_t &h : block_hits)
        block_lines[fill[h.block]++] = h.linedef;
    std::vector<block_hit_t>().swap(block_hits);

    block_check.assign((size_t)count, 0);
    for (size_t b = 0; b < (size_t)count; b++)
    {
        uint16_t check = 0x1234;
        for (uint32_t k = block_first[b]; k < block_first[b + 1]; k++)
            check = (uint16_t)((((check << 4) | (check >> 12)) & 0xFFFF) ^ block_lines[k]);
        block_check[b] = check;
    }
}

static inline uint32_t BlockSize(int block)
{
    return block_first[(size_t)block + 1] - block_first[(size_t)block];
}

static void BlockAddLine(int linedef)
{
    const LineDef *L = LineDefs[(size_t)linedef];
    int x1 = (int)BspTrunc64(Vertices[(size_t)L->start]->x / 4096.0);
    int y1 = (int)BspTrunc64(Vertices[(size_t)L->start]->y / 4096.0);
    int x2 = (int)BspTrunc64(Vertices[(size_t)L->end]->x / 4096.0);
    int y2 = (int)BspTrunc64(Vertices[(size_t)L->end]->y / 4096.0);

    int c1 = (std::min(x1, x2) - bmap_x0) / 128;
    int r1 = (std::min(y1, y2) - bmap_y0) / 128;
    int c2 = (std::max(x1, x2) - bmap_x0) / 128;
    int r2 = (std::max(y1, y2) - bmap_y0) / 128;
    c1 = std::max(c1, 0);
    r1 = std::max(r1, 0);
    c2 = std::min(c2, bmap_columns - 1);
    r2 = std::min(r2, bmap_rows - 1);
    if (c1 > c2 || r1 > r2) return;

    if (r1 == r2)
    {
        for (int c = c1; c <= c2; c++)
            BlockAdd((int64_t)r1 * bmap_columns + c, linedef);
        return;
    }
    if (c1 == c2)
    {
        for (int r = r1; r <= r2; r++)
            BlockAdd((int64_t)r * bmap_columns + c1, linedef);
        return;
    }
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
        {
            int bx = bmap_x0 + 128 * c;
            int by = bmap_y0 + 128 * r;
            if (LineTouchesBox(bx, by, bx + 127, by + 127, x1, y1, x2, y2))
                BlockAdd((int64_t)r * bmap_columns + c, linedef);
        }
}

// Order of two blocks by their lists; 0 for the same list (or both empty).
static int CompareBlockLists(int block_a, int block_b)
{
    if (block_a == block_b) return 0;
    const uint32_t na = BlockSize(block_a), nb = BlockSize(block_b);
    if (na != nb) return na < nb ? -1 : 1;
    if (na == 0) return 0;
    if (block_check[(size_t)block_a] != block_check[(size_t)block_b])
        return block_check[(size_t)block_a] - block_check[(size_t)block_b];
    // the stored little-endian bytes, compared in order
    const uint16_t *A = &block_lines[block_first[(size_t)block_a]];
    const uint16_t *B = &block_lines[block_first[(size_t)block_b]];
    for (uint32_t i = 0; i < na; i++)
    {
        uint16_t a = A[i], b = B[i];
        if ((a & 0xFF) != (b & 0xFF)) return (a & 0xFF) - (b & 0xFF);
        if ((a >> 8) != (b >> 8)) return (a >> 8) - (b >> 8);
    }
    return 0;
}

static void FreeBlockLists()
{
    std::vector<block_hit_t>().swap(block_hits);
    std::vector<uint32_t>().swap(block_first);
    std::vector<uint16_t>().swap(block_lines);
    std::vector<uint16_t>().swap(block_check);
}

static void WriteEmptyBlockmap()
{
    Lump_c *lump = PlaceLevelLump("BLOCKMAP", 0);
    lump->Finish();
}

void WriteBlockmap()
{
    if (!build_opts->do_blockmap || NumLineDefs == 0)
    {
        WriteEmptyBlockmap();
        return;
    }

    // the offsets start after the header, the offset table and the shared empty list: a grid whose
    // table alone passes 16 bits can never be stored, whatever the lists
    int64_t count = BlockCount();
    if (bmap_columns <= 0 || bmap_rows <= 0 || count + 6 > 65535)
    {
        WriteEmptyBlockmap();
        Nodes_Warning("Blockmap overflowed (lump will be empty)\n");
        return;
    }

    // most linedefs cross one block or two: room for that is taken at once, not grown to by doubling
    block_hits.clear();
    block_hits.reserve(2 * (size_t)NumLineDefs);
    for (int i = 0; i < NumLineDefs; i++)
        if (!ZeroLength(LineDefs[(size_t)i])) BlockAddLine(i);
    LayOutBlockLists(count);

    // The blocks sorted by their lists: most comparisons are settled by the empty mark, the count and
    // the check value, kept in one key per block in the order CompareBlockLists gives them; only lists
    // agreeing on all three have their numbers compared.
    std::vector<int> order((size_t)count);
    std::vector<uint64_t> key((size_t)count);
    for (int i = 0; i < (int)count; i++)
    {
        order[(size_t)i] = i;
        const uint64_t size = BlockSize(i);
        key[(size_t)i] = size ? (UINT64_C(1) << 63) | size << 16 | block_check[(size_t)i] : 0;
    }
    std::sort(order.begin(), order.end(),
              [&key](int a, int b)
              {
                  uint64_t ka = key[(size_t)a], kb = key[(size_t)b];
                  if (ka != kb) return ka < kb;
                  int c = ka ? CompareBlockLists(a, b) : 0;
                  return c != 0 ? c < 0 : a < b;
              });

    std::vector<int64_t> offsets((size_t)count, 0);
    std::vector<bool> written((size_t)count, false);
    int64_t cur = count + 6;
    for (size_t i = 0; i < order.size(); i++)
    {
        int b = order[i];
        if (BlockSize(b) == 0)
        {
            offsets[(size_t)b] = count + 4;
            continue;
        }
        offsets[(size_t)b] = cur;
        // a list the next block has too is written once, there
        if (i + 1 < order.size() && CompareBlockLists(b, order[i + 1]) == 0) continue;
        written[(size_t)b] = true;
        cur += BlockSize(b) + 2;
    }

    if (cur > 65535)
    {
        FreeBlockLists();
        WriteEmptyBlockmap();
        Nodes_Warning("Blockmap overflowed (lump will be empty)\n");
        return;
    }

    bsp_out_c out;
    out.Reserve(2 * (size_t)cur);
    out.I16(bmap_x0);
    out.I16(bmap_y0);
    out.I16(bmap_columns);
    out.I16(bmap_rows);
    for (int b = 0; b < (int)count; b++)
    {
        if (offsets[(size_t)b] == 0) FatalError("WriteBlockmap: offset %d not set.\n", b);
        out.U16((int)offsets[(size_t)b]);
    }
    out.U16(0x0000);
    out.U16(0xFFFF);

    int64_t size = 20 + 2 * count;
    for (size_t i = 0; i < order.size(); i++)
    {
        int b = order[i];
        if (!written[(size_t)b]) continue;
        out.U16(0x0000);
        for (uint32_t k = block_first[(size_t)b]; k < block_first[(size_t)b + 1]; k++)
            out.U16(block_lines[k]);
        out.U16(0xFFFF);
        size += 2 * (int64_t)BlockSize(b) + 4;
    }

    Lump_c *lump = PlaceLevelLump("BLOCKMAP", (int)size);
    out.WriteTo(lump);
    lump->Finish();
    FreeBlockLists();
}
