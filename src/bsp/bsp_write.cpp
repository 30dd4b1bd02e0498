// Writers of the vanilla node lumps (VERTEXES, SEGS, SSECTORS, NODES) and of the GL node lumps in
// versions 2 and 5 (GL_VERT, GL_SEGS, GL_SSECT, GL_NODES, GL_PVS) with the GL marker and its checksum.
// Every lump is assembled little-endian and streamed into its place, a stretch at a time.
#include "bsp/bsp_local.h"
#include "bsp/bsp_out.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/w_wad.h"

// Turns the finished vertices, segs, subsectors and node tree into lump bytes. Each writer places
// its lump, fills a bsp_out_c with fixed-size records, and ends in FinishLump, which flushes the
// buffer before closing the lump. The records refer to each other by the index fields of the
// build's objects, so vertices, segs and subsectors must be numbered beforehand, while nodes get
// their numbers here as the tree is written. Too many records for a 16-bit field is reported and
// counted in overflow_count or is fatal; a count that disagrees with the build's totals is fatal.
void bsp_out_c::WriteTo(Lump_c *lump) const
{
    if (used > 0) lump->Write(buf.data(), (int)used);
}

// Hands the pending bytes to the lump if there is one, otherwise to the sink, and empties the
// buffer while keeping its capacity.
void bsp_out_c::Flush()
{
    if (used == 0) return;
    if (lump)
        lump->Write(buf.data(), (int)used);
    else if (sink)
        sink(buf.data(), (int)used);
    used = 0;
}

// Makes space for len more bytes. Any pointer into the buffer obtained earlier is stale
// afterwards, because the contents may have been flushed or moved.
void bsp_out_c::MakeRoom(size_t len)
{
    if (Streams())
    {
        Flush();
        // After the flush the whole buffer is free, so it grows only when it is smaller than this
        // single request, and then to at least STRETCH.
        if (buf.size() < len) buf.resize(std::max(len, STRETCH));
        return;
    }
    // Without a destination all bytes must stay in memory, so the buffer more than doubles to keep
    // regrowth rare: 1000 bytes with a request for 12 become 2268.
    buf.resize(2 * buf.size() + len + 256);
}

static void FinishLump(Lump_c *lump, bsp_out_c &out)
{
    // The tail still held in the buffer has to reach the lump before Finish closes it.
    out.Flush();
    lump->Finish();
}

// ---- VERTEXES, SEGS, SSECTORS, NODES ----

void PutVertices(const char *name)
{
    Lump_c *lump = PlaceLevelLump(name, num_level_verts * 4);
    bsp_out_c out(lump);
    out.Reserve(4 * (size_t)num_level_verts);
    int count = 0;
    for (const bsp_vertex_c *v : bsp_vertices)
    {
        // Vertices created by splitting are left out here; PutGLVertices writes exactly the ones
        // skipped.
        if (v->created) continue;
        uint8_t *p = out.Take(4);
        PutLE16(p, BspRound(v->x));
        PutLE16(p + 2, BspRound(v->y));
        count++;
    }
    FinishLump(lump, out);

    // num_level_verts set the size the lump was placed with, so a differing count means the vertex
    // list and its totals have diverged.
    if (count != num_level_verts) FatalError("PutVertices miscounted (%d != %d)\n", count, num_level_verts);
    if (count > 65534)
    {
        Nodes_Failure("Number of vertices has overflowed.\n");
        overflow_count++;
    }
}

// Created vertices are numbered separately from the level's own, and the high bit tells the two
// ranges apart: created vertex 3 becomes 0x8003 with the 16-bit mark. With the 32-bit mark the int
// result is negative, and the caller's cast back to uint32_t restores the bits.
static inline int GLVertexNumber(const bsp_vertex_c *v, uint32_t high_bit)
{
    return v->created ? (int)((uint32_t)v->index | high_bit) : v->index;
}

static int AngleOfWholeDelta(double dx, double dy)
{
    double a = AngleOfDelta(dx, dy);
    // Scales degrees to 65536 steps a turn, rounded to the nearest: 90 gives 16384. The mask wraps
    // a full turn to 0 and brings negative angles into range, so -90 gives 49152.
    return (int)(BspTrunc64(floor(a * 65536.0 / 360.0 + 0.5)) & 0xFFFF);
}

// The angles of the whole-unit deltas met last, by the delta: the segs of a level run in few directions
// (the pieces of one linedef, its other side, walls built alike), and each costs an arc tangent.
struct seg_angle_memo_t
{
    uint64_t key; // the two deltas, 32 bits each; 0 (no delta) is never asked for
    int angle;
};
static seg_angle_memo_t seg_angle_memo[1024];

// Looks the angle up by the rounded delta in a table with one slot per hash value; a colliding
// delta simply overwrites the slot, which costs a recomputation but never gives a wrong angle, as
// the full key is compared.
static int SegAngle(const bsp_seg_c *seg)
{
    const int sx = BspRound(seg->start->x), sy = BspRound(seg->start->y);
    const int ex = BspRound(seg->end->x), ey = BspRound(seg->end->y);
    const int64_t dx = (int64_t)ex - sx, dy = (int64_t)ey - sy;
    // Deltas that do not fit 32 bits would be cut in the key and could match another delta, and a
    // zero delta would match an untouched slot, whose key is 0. Both bypass the table.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX || (dx == 0 && dy == 0))
        return AngleOfWholeDelta((double)dx, (double)dy);
    // Going through uint32_t stops a negative dy from spreading its sign into the half that holds
    // dx: (-1, 2) gives 0xFFFFFFFF00000002.
    const uint64_t key = (uint64_t)(uint32_t)dx << 32 | (uint32_t)dy;
    // The shift leaves the top 10 bits of the product, 0 to 1023, which matches the table's 1024
    // slots.
    seg_angle_memo_t &m = seg_angle_memo[(key * UINT64_C(0x9E3779B97F4A7C15)) >> 54];
    if (m.key != key)
    {
        m.key = key;
        m.angle = AngleOfWholeDelta((double)dx, (double)dy);
    }
    return m.angle;
}

// Distance along the linedef from the vertex where the seg's side begins to the seg's start, in
// whole units. The seg must have a linedef, since its number is used directly as an index.
static int SegOffset(const bsp_seg_c *seg)
{
    const LineDef *L = LineDefs[(size_t)seg->linedef];
    // Side 1 runs against the linedef, so its offsets count from the end vertex.
    const Vertex *from = Vertices[(size_t)(seg->side ? L->end : L->start)];
    // Document vertices are held in 1/4096 units and are divided down to the builder's map units
    // before subtracting.
    double dx = BspRound(seg->start->x) - from->x / 4096.0;
    double dy = BspRound(seg->start->y) - from->y / 4096.0;
    return (int)BspTrunc64(floor(BspLength(dx, dy) + 0.5));
}

// Writes 12-byte seg records. Vertex indices go out without a mark for created vertices, so they
// must already be positions in the VERTEXES lump.
void PutSegs()
{
    int total = (int)bsp_segs.size();
    Lump_c *lump = PlaceLevelLump("SEGS", total * 12);
    bsp_out_c out(lump);
    out.Reserve(12 * (size_t)total);
    int count = 0;
    for (size_t i = 0; i < bsp_segs.size(); i++)
    {
        PrefetchSegsAhead(i);
        const bsp_seg_c *seg = bsp_segs[i];
        uint8_t *p = out.Take(12);
        PutLE16(p, seg->start->index);
        PutLE16(p + 2, seg->end->index);
        PutLE16(p + 4, SegAngle(seg));
        PutLE16(p + 6, seg->linedef);
        PutLE16(p + 8, seg->side);
        PutLE16(p + 10, SegOffset(seg));
        count++;
    }
    FinishLump(lump, out);

    // Checked after writing: the overflow is reported and counted, but the lump remains in place.
    if (count > 65534)
    {
        Nodes_Failure("Number of segs has overflowed.\n");
        overflow_count++;
    }
    if (count != total) FatalError("PutSegs miscounted (%d != %d)\n", count, total);
}

// The segs of a subsector are numbered consecutively, so the first index and the count describe
// them all; an empty list yields 0.
static int FirstSegIndex(const bsp_subsec_c *sub)
{
    return sub->segs ? sub->segs->index : 0;
}

// The same 4-byte record serves the vanilla and the GL lump; gl changes only the wording of the
// failure message.
void PutSubsectors(const char *name, bool gl)
{
    Lump_c *lump = PlaceLevelLump(name, (int)bsp_subsecs.size() * 4);
    bsp_out_c out(lump);
    out.Reserve(4 * bsp_subsecs.size());
    for (const bsp_subsec_c *sub : bsp_subsecs)
    {
        out.U16(sub->seg_total);
        out.U16(FirstSegIndex(sub));
    }
    FinishLump(lump, out);

    // Node records keep bit 15 of a 16-bit child reference as the subsector mark, which leaves 15
    // bits for the index.
    if (bsp_subsecs.size() > 32767)
    {
        Nodes_Failure("Number of %s has overflowed.\n", gl ? "GL subsectors" : "subsectors");
        overflow_count++;
    }
}

static int node_cur_index;

static void PutBox(uint8_t *p, const bsp_bbox_c &box)
{
    PutLE16(p, BspBoxEdge(box.maxy));
    PutLE16(p + 2, BspBoxEdge(box.miny));
    PutLE16(p + 4, BspBoxEdge(box.minx));
    PutLE16(p + 6, BspBoxEdge(box.maxx));
}

// Writes the tree children first, so both child indices are known when the parent's record is
// filled and the root comes out last. A root with two child nodes gives right 0, left 1, root 2.
static void WriteNodeTree(bsp_out_c &out, bsp_node_c *node, bool version5)
{
    node->index = -1;
    // the left child is asked for now, to be in by the time the right subtree is written
    if (node->left.to_node) __builtin_prefetch(node->left.to_node);
    if (node->right.to_node) WriteNodeTree(out, node->right.to_node, version5);
    if (node->left.to_node) WriteNodeTree(out, node->left.to_node, version5);

    node->index = node_cur_index++;

    // Taken only after both subtrees are written, because their own records may flush or resize
    // the buffer and leave an earlier pointer stale.
    uint8_t *p = out.Take(version5 ? 32 : 28);
    PutLE16(p, BspRound(node->x));
    PutLE16(p + 2, BspRound(node->y));
    PutLE16(p + 4, BspRound(node->delta_x));
    PutLE16(p + 6, BspRound(node->delta_y));
    PutBox(p + 8, node->right.box);
    PutBox(p + 16, node->left.box);
    // The partition line and two boxes fill 24 bytes in both versions; the two child references
    // add 4 or 8 more.
    p += 24;

    const bsp_child_c *kids[2] = {&node->right, &node->left};
    for (int k = 0; k < 2; k++)
    {
        const bsp_child_c *c = kids[k];
        // A subsector reference carries the top bit of its field: subsector 5 is 0x8005, or
        // 0x80000005 in version 5. A child that is neither node nor subsector stops the build.
        uint32_t ref;
        if (c->to_node)
            ref = (uint32_t)c->to_node->index;
        else if (c->to_subsec)
            ref = (uint32_t)c->to_subsec->index | (version5 ? 0x80000000u : 0x8000u);
        else if (version5)
            FatalError(k == 0 ? "Bad right child in V5 node %d\n" : "Bad left child in V5 node %d\n",
                       node->index);
        else
            FatalError(k == 0 ? "Bad right child in node %d\n" : "Bad left child in node %d\n", node->index);

        if (version5)
            PutLE32(p + 4 * k, ref);
        else
            PutLE16(p + 2 * k, (int)ref);
    }
}

void PutNodes(const char *name, bool version5, bsp_node_c *root)
{
    int record = version5 ? 32 : 28;
    Lump_c *lump = PlaceLevelLump(name, ((int)bsp_nodes.size() + 1) * record);
    bsp_out_c out(lump);
    out.Reserve((size_t)record * bsp_nodes.size());
    node_cur_index = 0;
    if (root) WriteNodeTree(out, root, version5);
    FinishLump(lump, out);

    // The counter advances once per node reached from the root, so a node in bsp_nodes that is not
    // attached to the tree is caught here.
    if (node_cur_index != (int)bsp_nodes.size())
        FatalError("PutNodes miscounted (%d != %d)\n", node_cur_index, (int)bsp_nodes.size());
    if (!version5 && node_cur_index > 32767)
    {
        Nodes_Failure("Number of nodes has overflowed.\n");
        overflow_count++;
    }
}

// ---- GL lumps ----

void PutGLVertices(bool version5)
{
    // Space is asked for as if every vertex were a created one; the records written are
    // num_split_verts.
    Lump_c *lump = PlaceLevelLump("GL_VERT", 4 + 8 * (int)bsp_vertices.size());
    bsp_out_c out(lump);
    out.Reserve(4 + 8 * (size_t)num_split_verts);
    out.Raw(version5 ? "gNd5" : "gNd2", 4);
    int count = 0;
    for (const bsp_vertex_c *v : bsp_vertices)
    {
        if (!v->created) continue;
        // Stored as 16.16 fixed point, so split points keep their fraction: 1.5 becomes 98304.
        out.U32((uint32_t)(int32_t)BspTrunc64(v->x * 65536.0));
        out.U32((uint32_t)(int32_t)BspTrunc64(v->y * 65536.0));
        count++;
    }
    FinishLump(lump, out);

    if (count != num_split_verts) FatalError("PutGLVertices miscounted (%d != %d)\n", count, num_split_verts);
}

void PutGLSegs()
{
    int total = (int)bsp_segs.size();
    // Fatal here, unlike in PutSegs: partner fields hold 16-bit seg numbers, and 0xFFFF is
    // reserved for no partner.
    if (total > 65534) FatalError("PutGLSegs with %d (> 65534) segs\n", total);

    Lump_c *lump = PlaceLevelLump("GL_SEGS", total * 10);
    bsp_out_c out(lump);
    out.Reserve(10 * (size_t)total);
    int count = 0;
    for (size_t i = 0; i < bsp_segs.size(); i++)
    {
        PrefetchSegsAhead(i);
        const bsp_seg_c *seg = bsp_segs[i];
        out.U16(GLVertexNumber(seg->start, 0x8000));
        out.U16(GLVertexNumber(seg->end, 0x8000));
        out.U16(seg->linedef < 0 ? 0xFFFF : seg->linedef);
        out.U16(seg->side);
        out.U16(seg->partner ? seg->partner->index : 0xFFFF);
        count++;
    }
    FinishLump(lump, out);

    if (count != total) FatalError("PutGLSegs miscounted (%d != %d)\n", count, total);
}

// Vertex and partner fields are 32 bits wide, so there is no seg limit to test; the linedef stays
// 16 bits, with 0xFFFF for none.
void PutGLSegsV5()
{
    int total = (int)bsp_segs.size();
    Lump_c *lump = PlaceLevelLump("GL_SEGS", total * 16);
    bsp_out_c out(lump);
    out.Reserve(16 * (size_t)total);
    int count = 0;
    for (size_t i = 0; i < bsp_segs.size(); i++)
    {
        PrefetchSegsAhead(i);
        const bsp_seg_c *seg = bsp_segs[i];
        out.U32((uint32_t)GLVertexNumber(seg->start, 0x80000000u));
        out.U32((uint32_t)GLVertexNumber(seg->end, 0x80000000u));
        out.U16(seg->linedef < 0 ? 0xFFFF : seg->linedef);
        out.U16(seg->side);
        out.U32(seg->partner ? (uint32_t)seg->partner->index : 0xFFFFFFFFu);
        count++;
    }
    FinishLump(lump, out);

    if (count != total) FatalError("PutGLSegs miscounted (%d != %d)\n", count, total);
}

// Count and first seg take 32 bits each, so the 32767 check of PutSubsectors has no counterpart
// here.
void PutGLSubsectorsV5()
{
    Lump_c *lump = PlaceLevelLump("GL_SSECT", (int)bsp_subsecs.size() * 8);
    bsp_out_c out(lump);
    out.Reserve(8 * bsp_subsecs.size());
    for (const bsp_subsec_c *sub : bsp_subsecs)
    {
        out.U32((uint32_t)sub->seg_total);
        out.U32((uint32_t)FirstSegIndex(sub));
    }
    FinishLump(lump, out);
}

// ---- GL marker ----

void Adler32Start(uint32_t *crc)
{
    *crc = 1;
}

// Continues a checksum begun by Adler32Start; all state is in *crc, so data may be fed in pieces.
// From the start value 1, the single byte 97 makes both sums 98, giving 0x00620062.
void Adler32Add(uint32_t *crc, const uint8_t *data, int length)
{
    uint32_t s1 = *crc & 0xFFFF;
    uint32_t s2 = (*crc >> 16) & 0xFFFF;
    for (int i = 0; i < length; i++)
    {
        s1 = (s1 + data[i]) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    *crc = (s2 << 16) | s1;
}

// The caller frees the string with StringFree. Milliseconds are multiplied by ten to fill four
// digits, so 57 ms prints as 0570.
char *BuildTimeString()
{
    pl_utc_time_t utc = PL_UtcNow();
    return StringPrintf("%04d-%02d-%02d %02d:%02d:%02d.%04d", utc.year, utc.month, utc.day, utc.hour,
                        utc.minute, utc.second, utc.millisecond * 10);
}

// Lump names hold eight characters, so with the prefix only five remain: MAP01 gives GL_MAP01.
// Longer names share GL_LEVEL, and FillGLMarker records the real name in a LEVEL line.
static std::string GLMarkerName()
{
    if (strlen(build_name) <= 5) return std::string("GL_") + build_name;
    return "GL_LEVEL";
}

// Adds an empty marker directly behind the level's last lump; FillGLMarker supplies its text
// later.
Lump_c *AddGLMarker()
{
    edit_wad->InsertPoint(edit_wad->LevelLastLump(build_level) + 1);
    Lump_c *marker = edit_wad->AddLump(GLMarkerName().c_str(), -1);
    marker->Finish();
    return marker;
}

// The Adler-32 value of a level lump: from its bytes as they were written, when this program wrote them,
// else read back from the file. A lump that cannot be read back fails the build.
static uint32_t LumpChecksum(const char *name, int *length)
{
    *length = 0;
    uint32_t crc;
    Adler32Start(&crc);
    Lump_c *lump = LevelLumpByName(name);
    // A missing or empty lump gives 1 with length 0, which leaves the other checksum unchanged
    // when the two are combined.
    if (!lump || lump->Length() <= 0) return crc;
    *length = lump->Length();
    if (lump->WrittenChecksum(&crc)) return crc;
    std::vector<uint8_t> data((size_t)lump->Length());
    if (!lump->Seek(0) || !lump->Read(data.data(), lump->Length()))
        FatalError("Error reading %s lump for the GL checksum.\n", name);
    crc = (uint32_t)adler32(1, data.data(), (uInt)data.size());
    return crc;
}

// Must run once VERTEXES and LINEDEFS have their final contents, because the marker records their
// checksum.
void FillGLMarker(Lump_c *marker)
{
    // once a write of the batch has failed the batch is undone: its marker would only cost a read
    if (edit_wad->WriteFailed()) return;

    int vert_len, line_len;
    uint32_t vert_crc = LumpChecksum("VERTEXES", &vert_len);
    uint32_t line_crc = LumpChecksum("LINEDEFS", &line_len);
    // Gives the checksum of VERTEXES followed directly by LINEDEFS without joining the bytes; the
    // method needs only the second length.
    uint32_t crc = (uint32_t)adler32_combine(vert_crc, line_crc, (z_off_t)line_len);
    (void)vert_len;

    edit_wad->RecreateLump(marker, 512);

    if (strlen(build_name) > 5) marker->Printf("LEVEL=%s\n", build_name);
    marker->Printf("BUILDER=%s\n", VARNEL_TITLE " " VARNEL_VERSION);
    marker->Printf("OPTIONS=--cost %d%s\n", build_opts->factor, build_opts->fast ? " --fast" : "");
    char *when = BuildTimeString();
    if (when)
    {
        marker->Printf("TIME=%s\n", when);
        StringFree(when);
    }
    marker->Printf("CHECKSUM=0x%08x\n", crc);
    marker->Finish();
}
