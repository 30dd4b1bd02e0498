// Segs: making the level's segs from its linedefs (one per sided side, partners paired), their
// geometry, and the bounds of a seg list.
#include "bsp/bsp_local.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "document/e_basis.h"

void bsp_seg_c::Recompute()
{
    p_length = BspLength(DeltaX(), DeltaY());
    if (!(p_length > 0)) FatalError("Seg %p has zero p_length.\n", (void *)this);
}

bsp_seg_c *CreateOneSideSeg(int linedef, bsp_vertex_c *from, bsp_vertex_c *to, int sidedef, int side)
{
    if (sidedef >= 0 && is_sidedef(sidedef) && !is_sector(SideDefs[(size_t)sidedef]->sector))
        Nodes_Warning("Bad sidedef on linedef #%d (Z_CheckHeap error)\n", linedef);

    const LineDef *L = LineDefs[(size_t)linedef];
    bsp_seg_c *seg = NewSeg();
    seg->wall_open = BSP_SPOKE_LEFT_OPEN | BSP_SPOKE_RIGHT_OPEN;
    if (!(L->right >= 0 && L->left >= 0))
    {
        // one-sided: open only towards the side that has a sector
        int c = (side == 1) ? L->left : L->right;
        seg->wall_open = (c >= 0 ? BSP_SPOKE_LEFT_OPEN : 0) | (c < 0 ? BSP_SPOKE_RIGHT_OPEN : 0);
    }
    seg->start = from->same_as ? from->same_as : from;
    seg->end = to->same_as ? to->same_as : to;
    seg->linedef = linedef;
    seg->origin_line = linedef;
    seg->protect = (L->flags & BSP_LF_PROTECT) != 0;
    seg->side = side;
    seg->partner = nullptr;
    seg->index = -1;
    seg->Recompute();
    return seg;
}

std::vector<int> bsp_line_ends;

void FreeLineEnds()
{
    bsp_line_ends.clear();
    bsp_line_ends.shrink_to_fit();
}

bsp_seg_c *CreateSegs()
{
    bsp_seg_c *list = nullptr;
    bsp_line_ends.resize(4 * (size_t)NumLineDefs);

    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        const Vertex *s = Vertices[(size_t)L->start];
        const Vertex *e = Vertices[(size_t)L->end];
        int *ends = &bsp_line_ends[4 * (size_t)i];
        ends[0] = s->x, ends[1] = s->y, ends[2] = e->x, ends[3] = e->y;
        if (s->x == e->x && s->y == e->y) continue;
        if (L->flags & BSP_LF_OVERLAP) continue;

        // (a line whose deltas sum to less is shorter, and most are: the length is not worked out)
        const int64_t span = std::abs((int64_t)e->x - s->x) + std::abs((int64_t)e->y - s->y);
        if (span >= INT64_C(30000) * 4096 && L->Length() >= 30000)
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
            bsp_seg_c *left = CreateOneSideSeg(i, ve, vs, L->left, 1);
            left->next = list;
            list = left;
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

void GetSegListBounds(bsp_seg_c *list, bsp_bbox_c *box)
{
    if (!list)
    {
        box->minx = box->miny = 0;
        box->maxx = box->maxy = 2;
        return;
    }
    // the ends are read from the seg's own copies (refreshed whenever an end changes) rather than
    // through the vertices
    bsp_extent_c ext;
    for (const bsp_seg_c *seg = list; seg; seg = seg->next)
        ext.Widen(seg);
    BoxOfExtent(ext, box);
}

void BoxOfExtent(const bsp_extent_c &ext, bsp_bbox_c *box)
{
    // floor and ceil keep the order, so they are taken once, of the extremes
    double minx = std::min(32767.0, floor(ext.lx - 0.2));
    double miny = std::min(32767.0, floor(ext.ly - 0.2));
    double maxx = std::max(-32768.0, ceil(ext.hx + 0.2));
    double maxy = std::max(-32768.0, ceil(ext.hy + 0.2));
    box->minx = (int)minx;
    box->miny = (int)miny;
    box->maxx = (int)maxx;
    box->maxy = (int)maxy;
}
