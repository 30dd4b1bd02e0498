// Writers of the extended node formats: XNOD and its zlib-compressed form ZNOD in the NODES lump of a
// Doom- or Hexen-format level, and XGL3 in the ZNODES lump of a UDMF level. Four sections (vertices,
// subsectors, segs, nodes) follow the magic; when compressing only the sections go through deflate.
#include "bsp/bsp_local.h"
#include "bsp/bsp_out.h"

#include <zlib.h>

#include "document/w_wad.h"

// Streams four sections of node data into one lump, plain or through deflate. A Save function
// writes the magic, calls ZStreamBegin, runs the section writers in format order and closes with
// ZStreamFinish. Each section writer fills its own bsp_out_c, whose sink is ZStreamWrite, and ends
// with ZWrite to pass on the remainder. The target lump and the zlib state are shared statics, so
// one lump must be finished before the next is begun.
static Lump_c *z_lump;
static bool z_compress;
static z_stream z_state;
static uint8_t z_buffer[1024];

// Sets the target for ZStreamWrite. For plain output the zlib state is left untouched, and the
// finish skips it too.
static void ZStreamBegin(Lump_c *lump, bool compress)
{
    z_lump = lump;
    z_compress = compress;
    if (!compress) return;
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_state = z_stream{};
    if (deflateInit_(&z_state, Z_DEFAULT_COMPRESSION, "1.2.8", (int)sizeof(z_stream)) != Z_OK)
        FatalError("Trouble setting up zlib compression\n");
    z_state.next_out = z_buffer;
    z_state.avail_out = sizeof(z_buffer);
}

static void ZStreamWrite(const void *data, int length)
{
    // Empty writes are dropped before they reach either the lump or zlib.
    if (length <= 0) return;
    if (!z_compress)
    {
        z_lump->Write(data, length);
        return;
    }
    z_state.next_in = (Bytef *)data;
    z_state.avail_in = (uInt)length;
    // Runs until zlib has taken all the input. Compressed bytes may still wait inside zlib or in
    // z_buffer afterwards; ZStreamFinish brings them out.
    while (z_state.avail_in > 0)
    {
        if (deflate(&z_state, Z_NO_FLUSH) != Z_OK)
            FatalError("Trouble compressing %d bytes (zlib)\n", length);
        // A full buffer is emptied at once, since deflate called without output room returns an
        // error, which is treated as fatal above.
        if (z_state.avail_out == 0)
        {
            z_lump->Write(z_buffer, sizeof(z_buffer));
            z_state.next_out = z_buffer;
            z_state.avail_out = sizeof(z_buffer);
        }
    }
}

static void ZStreamFinish()
{
    if (z_compress)
    {
        for (;;)
        {
            // Z_OK means zlib still has output to deliver and needs more room; only Z_STREAM_END
            // ends the stream.
            int r = deflate(&z_state, Z_FINISH);
            if (r == Z_STREAM_END) break;
            if (r != Z_OK) FatalError("Trouble finishing compression (zlib)\n");
            if (z_state.avail_out == 0)
            {
                z_lump->Write(z_buffer, sizeof(z_buffer));
                z_state.next_out = z_buffer;
                z_state.avail_out = sizeof(z_buffer);
            }
        }
        // The last block is usually partial: with 1000 of the 1024 bytes still free, 24 are
        // written.
        int left = (int)(sizeof(z_buffer) - z_state.avail_out);
        if (left > 0) z_lump->Write(z_buffer, left);
        deflateEnd(&z_state);
    }
    z_lump = nullptr;
    z_compress = false;
}

// Without this flush the tail of a section would stay in its local buffer, and the next section
// would follow too early.
static void ZWrite(bsp_out_c &out)
{
    out.Flush();
}

// Created vertices continue the level's numbering instead of carrying a mark bit: with 100 level
// vertices, created vertex 3 is 103.
static inline uint32_t ZVertexNumber(const bsp_vertex_c *v)
{
    return v->created ? (uint32_t)(num_level_verts + v->index) : (uint32_t)v->index;
}

// Coordinates of the lump being written that 16.16 fixed point cannot hold (a UDMF map reaching
// beyond +-32768 units); each is stored as the nearest value it can hold and the loss is warned.
static int fixed_overflows;

// Rounds to the nearest 1/65536, halves away from zero. 1.5 gives 98304; 40000 would need
// 2621440000, which exceeds INT32_MAX, so it is clamped and counted.
static int32_t Fixed1616(double v)
{
    // Kept in 64 bits so that the range test sees the real value before it is narrowed.
    int64_t r = BspTrunc64(v < 0 ? v * 65536.0 - 0.5 : v * 65536.0 + 0.5);
    if (r > INT32_MAX || r < INT32_MIN)
    {
        fixed_overflows++;
        return r > 0 ? INT32_MAX : INT32_MIN;
    }
    return (int32_t)r;
}

// The header gives both vertex counts, but coordinates follow only for created vertices; a reader
// takes the others from the level itself.
static void PutZVertices()
{
    bsp_out_c out(ZStreamWrite);
    out.U32((uint32_t)num_level_verts);
    out.U32((uint32_t)num_split_verts);
    int count = 0;
    for (const bsp_vertex_c *v : bsp_vertices)
    {
        if (!v->created) continue;
        out.I32(Fixed1616(v->x));
        out.I32(Fixed1616(v->y));
        count++;
    }
    if (count != num_split_verts) FatalError("PutZVertices miscounted (%d != %d)\n", count, num_split_verts);
    ZWrite(out);
}

// Stores just a seg count per subsector. A reader finds the first seg by adding up: counts 3, 4, 5
// start at 0, 3 and 7.
static void PutZSubsecs()
{
    bsp_out_c out(ZStreamWrite);
    out.U32((uint32_t)bsp_subsecs.size());
    // A subsector's segs are numbered on from the last one's as its list is walked, and PutZSegs checks
    // the numbers seg by seg in the lump's order: the counts need only add up to all the segs here,
    // without another walk of every list through the build's scattered memory.
    size_t cur_seg = 0;
    for (const bsp_subsec_c *sub : bsp_subsecs)
    {
        out.U32((uint32_t)sub->seg_total);
        cur_seg += (size_t)sub->seg_total;
    }
    if (cur_seg != bsp_segs.size())
        FatalError("PutZSubsecs miscounted segs (%d != %d)\n", (int)cur_seg, (int)bsp_segs.size());
    ZWrite(out);
}

// Each record takes 11 bytes: two 32-bit vertex numbers, a 16-bit linedef and a side byte.
static void PutZSegs()
{
    bsp_out_c out(ZStreamWrite);
    out.Reserve(4 + 11 * bsp_segs.size());
    out.U32((uint32_t)bsp_segs.size());
    int count = 0;
    for (size_t i = 0; i < bsp_segs.size(); i++)
    {
        PrefetchSegsAhead(i);
        const bsp_seg_c *seg = bsp_segs[i];
        // Subsectors locate their segs by running count alone, so a seg out of its numbered place
        // would shift into the wrong subsector.
        if (count != seg->index) FatalError("PutZSegs: seg index mismatch (%d != %d)\n", count, seg->index);
        out.U32(ZVertexNumber(seg->start));
        out.U32(ZVertexNumber(seg->end));
        out.U16(seg->linedef);
        out.U8(seg->side);
        count++;
    }
    if (count != (int)bsp_segs.size())
        FatalError("PutZSegs miscounted (%d != %d)\n", count, (int)bsp_segs.size());
    ZWrite(out);
}

// Records of 13 bytes: start vertex, partner, linedef and side. No end vertex is stored; it is
// taken from the start of the next seg in the subsector, so the order of the segs carries the
// shape.
static void PutXGL3Segs()
{
    bsp_out_c out(ZStreamWrite);
    out.Reserve(4 + 13 * bsp_segs.size());
    out.U32((uint32_t)bsp_segs.size());
    int count = 0;
    for (size_t i = 0; i < bsp_segs.size(); i++)
    {
        PrefetchSegsAhead(i);
        const bsp_seg_c *seg = bsp_segs[i];
        if (count != seg->index)
            FatalError("PutXGL3Segs: seg index mismatch (%d != %d)\n", count, seg->index);
        out.U32(ZVertexNumber(seg->start));
        out.U32(seg->partner ? (uint32_t)seg->partner->index : 0xFFFFFFFFu);
        out.U32(seg->linedef < 0 ? 0xFFFFFFFFu : (uint32_t)seg->linedef);
        out.U8(seg->side);
        count++;
    }
    if (count != (int)bsp_segs.size())
        FatalError("PutXGL3Segs miscounted (%d != %d)\n", count, (int)bsp_segs.size());
    ZWrite(out);
}

static int znode_cur_index;

static void PutZBox(bsp_out_c &out, const bsp_bbox_c &box)
{
    out.I16(BspBoxEdge(box.maxy));
    out.I16(BspBoxEdge(box.miny));
    out.I16(BspBoxEdge(box.minx));
    out.I16(BspBoxEdge(box.maxx));
}

// Numbers and writes nodes children first, right before left, so child indices are ready for the
// parent and the root is last.
static void PutZNodeTree(bsp_out_c &out, bsp_node_c *node, bool xgl3)
{
    // the left child is asked for now, to be in by the time the right subtree is written
    if (node->left.to_node) __builtin_prefetch(node->left.to_node);
    if (node->right.to_node) PutZNodeTree(out, node->right.to_node, xgl3);
    if (node->left.to_node) PutZNodeTree(out, node->left.to_node, xgl3);

    node->index = znode_cur_index++;

    // XGL3 keeps the partition line in 16.16 fixed point, 16 bytes instead of 8, making a node 40
    // bytes rather than 32. The boxes are whole units in both forms.
    if (xgl3)
    {
        out.I32(Fixed1616(node->x));
        out.I32(Fixed1616(node->y));
        out.I32(Fixed1616(node->delta_x));
        out.I32(Fixed1616(node->delta_y));
    }
    else
    {
        out.I16(BspRound(node->x));
        out.I16(BspRound(node->y));
        out.I16(BspRound(node->delta_x));
        out.I16(BspRound(node->delta_y));
    }
    PutZBox(out, node->right.box);
    PutZBox(out, node->left.box);

    // Child references are 32 bits in both forms, with the top bit marking a subsector: 5 becomes
    // 0x80000005.
    const bsp_child_c *kids[2] = {&node->right, &node->left};
    for (int k = 0; k < 2; k++)
    {
        const bsp_child_c *c = kids[k];
        if (c->to_node)
            out.U32((uint32_t)c->to_node->index);
        else if (c->to_subsec)
            out.U32((uint32_t)c->to_subsec->index | 0x80000000u);
        else
            FatalError(k == 0 ? "Bad right child in V5 node %d\n" : "Bad left child in V5 node %d\n",
                       node->index);
    }
}

static void PutZNodes(bsp_node_c *root, bool xgl3)
{
    bsp_out_c out(ZStreamWrite);
    // Sized for the larger 40-byte XGL3 record.
    out.Reserve(4 + 40 * bsp_nodes.size());
    out.U32((uint32_t)bsp_nodes.size());
    // Numbering restarts for each lump; the comparison after the walk catches nodes not reachable
    // from the root.
    znode_cur_index = 0;
    if (root) PutZNodeTree(out, root, xgl3);
    if (znode_cur_index != (int)bsp_nodes.size())
        FatalError("PutZNodes miscounted (%d != %d)\n", znode_cur_index, (int)bsp_nodes.size());
    ZWrite(out);
}

void SaveExtendedNodes(bsp_node_c *root)
{
    // SEGS and SSECTORS are left empty, as their contents go into the NODES lump.
    Lump_c *segs = PlaceLevelLump("SEGS", -1);
    segs->Finish();
    Lump_c *subs = PlaceLevelLump("SSECTORS", -1);
    subs->Finish();

    // An upper estimate of the plain size: it counts 8 bytes for every vertex although only
    // created ones are written, and the 52 covers the magic and the section counts, which take 24.
    int64_t r = 11 * (int64_t)bsp_segs.size() + 8 * (int64_t)bsp_vertices.size() +
                4 * (int64_t)bsp_subsecs.size() + 32 * (int64_t)bsp_nodes.size() + 52;
    bool compress = build_opts->force_compress;
    // Adds about 1/32 for data that deflate cannot shrink: 3200 becomes 3307.
    if (compress) r += (r + 255) / 32;
    // A size beyond the int range is passed as -1, the value also used for ZNODES, where no size
    // is worked out.
    int reserve = (r > 0x7FFFFFFF) ? -1 : (int)r;

    Lump_c *lump = PlaceLevelLump("NODES", reserve);
    // Written straight to the lump before the stream begins, so the magic stays uncompressed.
    lump->Write(compress ? "ZNOD" : "XNOD", 4);

    ZStreamBegin(lump, compress);
    PutZVertices();
    PutZSubsecs();
    PutZSegs();
    PutZNodes(root, false);
    ZStreamFinish();
    lump->Finish();
}

void SaveXGL3Nodes(bsp_node_c *root)
{
    Lump_c *lump = PlaceLevelLump("ZNODES", -1);
    lump->Write("XGL3", 4);

    // Cleared before the sections because both the vertices and the partition lines add to it, and
    // the warning below reports their sum.
    fixed_overflows = 0;
    ZStreamBegin(lump, false);
    PutZVertices();
    PutZSubsecs();
    PutXGL3Segs();
    PutZNodes(root, true);
    ZStreamFinish();
    lump->Finish();
    if (fixed_overflows > 0)
        Nodes_Warning("Loss of accuracy: %d coordinates of the XGL3 nodes lie beyond +-32768\n",
                      fixed_overflows);
}
