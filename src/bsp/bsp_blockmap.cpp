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

// Block lists: word 0 the count, word 1 the capacity, word 2 the check value, then the linedef numbers.
static std::vector<uint16_t *> bmap_lists;

static inline bool ZeroLength(const LineDef *L)
{
    const Vertex *s = Vertices[(size_t)L->start];
    const Vertex *e = Vertices[(size_t)L->end];
    return s->x == e->x && s->y == e->y;
}

void ComputeBlockmapBounds()
{
    double min_x = 32767, min_y = 32767, max_x = -32768, max_y = -32768;
    bool any = false;

    for (const LineDef *L : LineDefs)
    {
        if (ZeroLength(L)) continue;
        any = true;
        double x1 = Vertices[(size_t)L->start]->x / 4096.0, y1 = Vertices[(size_t)L->start]->y / 4096.0;
        double x2 = Vertices[(size_t)L->end]->x / 4096.0, y2 = Vertices[(size_t)L->end]->y / 4096.0;
        min_x = std::min(min_x, floor(std::min(x1, x2)));
        min_y = std::min(min_y, floor(std::min(y1, y2)));
        max_x = std::max(max_x, ceil(std::max(x1, x2)));
        max_y = std::max(max_y, ceil(std::max(y1, y2)));
    }
    (void)any;

    int lx = (int)min_x, ly = (int)min_y, hx = (int)max_x, hy = (int)max_y;
    bmap_x0 = lx - (lx & 7);
    bmap_y0 = ly - (ly & 7);
    bmap_columns = (hx - bmap_x0) / 128 + 1;
    bmap_rows = (hy - bmap_y0) / 128 + 1;
}

static int64_t BlockCount()
{
    return (int64_t)bmap_columns * (int64_t)bmap_rows;
}

static void BlockAdd(int64_t block, int linedef)
{
    if (block < 0 || block >= BlockCount()) FatalError("BlockAdd: bad block number %d\n", (int)block);

    uint16_t *cur = bmap_lists[(size_t)block];
    if (!cur)
    {
        cur = (uint16_t *)BspCalloc(32 * sizeof(uint16_t));
        cur[0] = 0;
        cur[1] = 32;
        cur[2] = 0x1234;
        bmap_lists[(size_t)block] = cur;
    }
    if (cur[0] + 3 >= cur[1])
    {
        int cap = cur[1] + 32;
        cur = (uint16_t *)BspRealloc(cur, cap * (int)sizeof(uint16_t));
        cur[1] = (uint16_t)cap;
        bmap_lists[(size_t)block] = cur;
    }

    uint16_t check = cur[2];
    check = (uint16_t)(((check << 4) | (check >> 12)) & 0xFFFF);
    cur[2] = (uint16_t)(check ^ (uint16_t)linedef);
    cur[3 + cur[0]] = (uint16_t)linedef;
    cur[0] += 1;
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
    const uint16_t *A = bmap_lists[(size_t)block_a];
    const uint16_t *B = bmap_lists[(size_t)block_b];
    if (A == B) return 0;
    if (!A) return -1;
    if (!B) return 1;
    if (A[0] != B[0]) return A[0] - B[0];
    if (A[2] != B[2]) return A[2] - B[2];
    // the stored little-endian bytes, compared in order
    for (int i = 0; i < A[0]; i++)
    {
        uint16_t a = A[3 + i], b = B[3 + i];
        if ((a & 0xFF) != (b & 0xFF)) return (a & 0xFF) - (b & 0xFF);
        if ((a >> 8) != (b >> 8)) return (a >> 8) - (b >> 8);
    }
    return 0;
}

static void FreeBlockLists()
{
    for (uint16_t *list : bmap_lists)
        if (list) BspFree(list);
    bmap_lists.clear();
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

    bmap_lists.assign((size_t)count, nullptr);
    for (int i = 0; i < NumLineDefs; i++)
        if (!ZeroLength(LineDefs[(size_t)i])) BlockAddLine(i);

    // The blocks sorted by their lists: most comparisons are settled by the empty mark, the count and
    // the check value, kept in one key per block in the order CompareBlockLists gives them; only lists
    // agreeing on all three have their numbers compared.
    std::vector<int> order((size_t)count);
    std::vector<uint64_t> key((size_t)count);
    for (int i = 0; i < (int)count; i++)
    {
        order[(size_t)i] = i;
        const uint16_t *list = bmap_lists[(size_t)i];
        key[(size_t)i] = list ? (UINT64_C(1) << 32) | ((uint64_t)list[0] << 16) | list[2] : 0;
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
        uint16_t *list = bmap_lists[(size_t)b];
        if (!list)
        {
            offsets[(size_t)b] = count + 4;
            continue;
        }
        if (i + 1 < order.size() && CompareBlockLists(b, order[i + 1]) == 0)
        {
            offsets[(size_t)b] = cur;
            BspFree(list);
            bmap_lists[(size_t)b] = nullptr;
            continue;
        }
        offsets[(size_t)b] = cur;
        written[(size_t)b] = true;
        cur += list[0] + 2;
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
        const uint16_t *list = bmap_lists[(size_t)b];
        out.U16(0x0000);
        for (int k = 0; k < list[0]; k++)
            out.U16(list[3 + k]);
        out.U16(0xFFFF);
        size += 2 * list[0] + 4;
    }

    Lump_c *lump = PlaceLevelLump("BLOCKMAP", (int)size);
    out.WriteTo(lump);
    lump->Finish();
    FreeBlockLists();
}
