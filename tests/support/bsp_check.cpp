// Reading and writing binary map lumps for the node-builder tests, and the structural checks of a built
// level, each recomputed from the level arrays without using the builder's own code.
#include "support/bsp_check.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include <zlib.h>

#include "bsp/bsp_out.h"
#include "document/e_basis.h"
#include "document/w_wad.h"

// Moves maps between lump bytes and the global level arrays, makes small maps in those arrays, and
// checks the lumps of a built level against them. The arrays are the reference, so they must hold
// the level that was built when CheckBuiltLevel runs. It picks a checker by format, and each
// checker decodes its lumps into the same seg_t and tree_t forms, so the range, seg, shape and
// point checks are shared. Findings gather as text in one problems_t, and a checker stops early
// once the list is not empty, because its later steps index with the numbers the earlier ones have
// checked.
int check_points_tested;
// Counts distinct sectors in which at least one sample landed correctly. Both counters are
// overwritten by each CheckPoints call, so a level checked with ordinary and GL nodes reports the
// GL tree.
int check_sectors_covered;

// Get returns a reference, so a missing lump needs an object that outlives the call.
static const bytes_t empty_bytes;

// A missing lump and an empty one look the same here. Code that must tell them apart asks Has, as
// CheckBuiltLevel does for GL_VERT.
const bytes_t &level_lumps_t::Get(const std::string &name) const
{
    auto it = lumps.find(name);
    return it == lumps.end() ? empty_bytes : it->second;
}

// Collects a level's lumps twice over: order keeps every name in file order, which CheckGL needs
// for the GL sequence, while lumps maps a name to its bytes.
level_lumps_t ReadLevelLumps(Wad_file *wad, int16_t level)
{
    level_lumps_t out;
    int16_t header = wad->LevelHeader(level);
    out.header = wad->GetLump(header)->Name();
    int last = wad->LevelLastLump(level);
    // a UDMF level may have its ZNODES before ENDMAP, a binary one its GL lumps after the run
    for (int i = header + 1; i <= last + 8 && i < wad->NumLumps(); i++)
    {
        Lump_c *lump = wad->GetLump((int16_t)i);
        std::string name = lump->Name();
        // Past the level's own last lump only names beginning with GL_ still belong to it. The
        // first other name ends the scan, so the next level's lumps are not taken in.
        if (i > last && name.compare(0, 3, "GL_") != 0) break;
        bytes_t data((size_t)lump->Length());
        if (!data.empty())
        {
            lump->Seek(0);
            lump->Read(data.data(), (int)data.size());
        }
        out.order.push_back(name);
        // When a name occurs twice, the first one's bytes are kept, though both names stand in
        // order.
        if (!out.lumps.count(name)) out.lumps[name] = data;
    }
    return out;
}

// ---- little-endian reading ----

static inline int U16(const bytes_t &b, size_t off)
{
    // Low byte first: the bytes 0x34 0x12 give 0x1234. There is no bounds check in these readers,
    // so the caller must know that the whole value lies inside the lump.
    return b[off] | (b[off + 1] << 8);
}
static inline int S16(const bytes_t &b, size_t off)
{
    // The cast brings the sign back: 0xFFF0 becomes -16 instead of 65520.
    return (int16_t)U16(b, off);
}
static inline uint32_t U32(const bytes_t &b, size_t off)
{
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // reach the sign bit of an int.
    return (uint32_t)b[off] | ((uint32_t)b[off + 1] << 8) | ((uint32_t)b[off + 2] << 16) |
           ((uint32_t)b[off + 3] << 24);
}
static inline int32_t S32(const bytes_t &b, size_t off)
{
    return (int32_t)U32(b, off);
}

// ---- loading and writing the arrays ----

template <typename T> static void ClearArray(std::vector<T *> &vec)
{
    // The arrays own their objects. These refer to each other by index and not by pointer, so the
    // order in which the arrays are cleared does not matter.
    for (T *p : vec)
        delete p;
    vec.clear();
}

// Replaces the level arrays with the decoded lumps. Vertices and sidedefs are read before linedefs
// because the linedef loop compares its references with their counts. In each lump an incomplete
// last record is ignored: a VERTEXES lump of 10 bytes gives two vertices.
void LoadArraysFromLumps(const level_lumps_t &lumps, map_format_e format)
{
    ClearLevelArrays();
    Level_format = format;
    bool hexen = (format == MAPF_Hexen);

    const bytes_t &V = lumps.Get("VERTEXES");
    for (size_t off = 0; off + 4 <= V.size(); off += 4)
    {
        Vertex *v = new Vertex();
        // The arrays hold coordinates in fixed point with 4096 steps to a map unit, so 64 becomes
        // 262144. The whole 16-bit range still fits an int after the multiplication.
        v->x = S16(V, off) * 4096;
        v->y = S16(V, off + 2) * 4096;
        Vertices.push_back(v);
    }
    const bytes_t &S = lumps.Get("SECTORS");
    for (size_t off = 0; off + 26 <= S.size(); off += 26)
    {
        Sector *s = new Sector();
        s->floor_h = S16(S, off);
        s->ceil_h = S16(S, off + 2);
        // Bytes 4 to 19 of the record hold the two flat names, which are skipped.
        s->light = S16(S, off + 20);
        s->type = S16(S, off + 22);
        s->tag = S16(S, off + 24);
        Sectors.push_back(s);
    }
    const bytes_t &SD = lumps.Get("SIDEDEFS");
    for (size_t off = 0; off + 30 <= SD.size(); off += 30)
    {
        SideDef *sd = new SideDef();
        sd->x_offset = S16(SD, off);
        sd->y_offset = S16(SD, off + 2);
        // Read as unsigned so that sector numbers above 32767 stay positive; 0xFFFF alone means no
        // sector. The 24 bytes before it are the three texture names.
        sd->sector = U16(SD, off + 28);
        if (sd->sector == 0xFFFF) sd->sector = -1;
        SideDefs.push_back(sd);
    }
    const bytes_t &LD = lumps.Get("LINEDEFS");
    size_t lsize = hexen ? 16 : 14;
    for (size_t off = 0; off + lsize <= LD.size(); off += lsize)
    {
        LineDef *L = new LineDef();
        L->start = U16(LD, off);
        L->end = U16(LD, off + 2);
        L->flags = U16(LD, off + 4);
        if (hexen)
        {
            // A Hexen linedef has a one-byte type and five argument bytes. The first argument goes
            // into tag and the other four into args; WriteArraysAsLevel puts them back in the same
            // places.
            L->type = LD[off + 6];
            L->tag = LD[off + 7];
            for (int k = 0; k < 4; k++)
                L->args[k] = LD[off + 8 + k];
        }
        else
        {
            L->type = U16(LD, off + 6);
            L->tag = S16(LD, off + 8);
        }
        // The two sidedef numbers end the record in both formats, so counting back from its size
        // finds them: bytes 12 and 14 in a Hexen record, 10 and 12 in the shorter one.
        int r = U16(LD, off + lsize - 4), l = U16(LD, off + lsize - 2);
        L->right = (r == 0xFFFF) ? -1 : r;
        L->left = (l == 0xFFFF) ? -1 : l;
        // out-of-range references become "none" so the arrays are always consistent
        if (L->start >= (int)Vertices.size() || L->end >= (int)Vertices.size()) L->start = L->end = 0;
        if (L->right >= (int)SideDefs.size()) L->right = -1;
        if (L->left >= (int)SideDefs.size()) L->left = -1;
        LineDefs.push_back(L);
    }
    const bytes_t &T = lumps.Get("THINGS");
    size_t tsize = hexen ? 20 : 10;
    for (size_t off = 0; off + tsize <= T.size(); off += tsize)
    {
        Thing *t = new Thing();
        if (hexen)
        {
            t->tid = S16(T, off);
            t->x = S16(T, off + 2) * 4096;
            t->y = S16(T, off + 4) * 4096;
            t->height = S16(T, off + 6) * 4096;
            t->angle = S16(T, off + 8);
            t->type = S16(T, off + 10);
            t->options = S16(T, off + 12);
        }
        else
        {
            t->x = S16(T, off) * 4096;
            t->y = S16(T, off + 2) * 4096;
            t->angle = S16(T, off + 4);
            t->type = S16(T, off + 6);
            t->options = S16(T, off + 8);
        }
        Things.push_back(t);
    }
}

// Frees the objects and leaves the arrays empty, so a loader or Make function can be called again
// and again. Level_format is not touched.
void ClearLevelArrays()
{
    ClearArray(Things);
    ClearArray(Vertices);
    ClearArray(Sectors);
    ClearArray(SideDefs);
    ClearArray(LineDefs);
}

// Takes map units and returns the new vertex's index, which is what AddTestLine expects.
int AddTestVertex(int x, int y)
{
    Vertex *v = new Vertex();
    v->x = x * 4096;
    v->y = y * 4096;
    Vertices.push_back(v);
    return NumVertices - 1;
}

int AddTestSector()
{
    Sector *s = new Sector();
    s->ceil_h = 128;
    s->light = 160;
    Sectors.push_back(s);
    return NumSectors - 1;
}

// Every call makes a sidedef of its own, so no two linedefs share one. A negative sector means no
// side and gives -1 without adding anything.
static int AddTestSide(int sector)
{
    if (sector < 0) return -1;
    SideDef *sd = new SideDef();
    sd->sector = sector;
    SideDefs.push_back(sd);
    return NumSideDefs - 1;
}

// The right sector is the one on the right hand when walking from v1 to v2, so the order of the
// vertices decides which way a one-sided wall faces. Pass -1 for a side that has no sector.
int AddTestLine(int v1, int v2, int right_sector, int left_sector)
{
    LineDef *L = new LineDef();
    L->start = v1;
    L->end = v2;
    L->right = AddTestSide(right_sector);
    L->left = AddTestSide(left_sector);
    // Flag 4 marks a two-sided line and flag 1 one that blocks movement.
    L->flags = (L->right >= 0 && L->left >= 0) ? 4 : 1;
    LineDefs.push_back(L);
    return NumLineDefs - 1;
}

// The walls run clockwise, which puts the room on the right of each: the first goes up from (0,0)
// to (0,256), and its right hand is towards +x, the inside.
void MakeOneRoom()
{
    ClearLevelArrays();
    int s = AddTestSector();
    int v0 = AddTestVertex(0, 0), v1 = AddTestVertex(0, 256), v2 = AddTestVertex(256, 256),
        v3 = AddTestVertex(256, 0);
    AddTestLine(v0, v1, s, -1);
    AddTestLine(v1, v2, s, -1);
    AddTestLine(v2, v3, s, -1);
    AddTestLine(v3, v0, s, -1);
}

// Room a is a square of the given size with its lower left corner at (x0, y0), and room b adjoins
// it on the right with the same height. With (0, 0, 256, 128) a spans x from 0 to 256 and b from
// 256 to 384.
void MakeTwoRooms(int x0, int y0, int size, int width_b)
{
    ClearLevelArrays();
    int a = AddTestSector(), b = AddTestSector();
    int v0 = AddTestVertex(x0, y0), v1 = AddTestVertex(x0, y0 + size),
        v2 = AddTestVertex(x0 + size, y0 + size);
    int v3 = AddTestVertex(x0 + size, y0), v4 = AddTestVertex(x0 + size + width_b, y0 + size);
    int v5 = AddTestVertex(x0 + size + width_b, y0);
    AddTestLine(v0, v1, a, -1);
    AddTestLine(v1, v2, a, -1);
    AddTestLine(v3, v0, a, -1);
    // The shared wall runs downwards, so its right hand points to -x, into a, and its left into b.
    AddTestLine(v2, v3, a, b);
    AddTestLine(v2, v4, b, -1);
    AddTestLine(v4, v5, b, -1);
    AddTestLine(v5, v3, b, -1);
}

// Makes n * n cells of 64 units, each a sector of its own, with one linedef for every cell edge.
// For n = 2 that is 4 sectors, 9 vertices and 12 linedefs.
void MakeSquareGrid(int n)
{
    ClearLevelArrays();
    for (int i = 0; i < n * n; i++)
        AddTestSector();
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            AddTestVertex(x * 64, y * 64);
    // Vertices and cells are both numbered row by row, but a row of vertices is one longer: for n
    // = 2, V(1, 2) is 2 * 3 + 1 = 7. This must match the order in which the loops above add them.
    auto V = [n](int x, int y) { return y * (n + 1) + x; };
    // A cell beyond the grid gives -1, which the loops below read as the outside of the map.
    auto S = [n](int x, int y) { return (x < 0 || y < 0 || x >= n || y >= n) ? -1 : y * n + x; };
    for (int y = 0; y <= n; y++)
        for (int x = 0; x < n; x++)
        {
            // horizontal wall going +x: its right side faces the cell below
            int below = S(x, y - 1), above = S(x, y);
            // On the bottom border there is no cell below, so the line is turned round and the
            // cell above becomes its right side. That way an outer wall has its one side on the
            // right. The top border needs no turn, since there only above is -1.
            if (below >= 0)
                AddTestLine(V(x, y), V(x + 1, y), below, above);
            else
                AddTestLine(V(x + 1, y), V(x, y), above, -1);
        }
    for (int x = 0; x <= n; x++)
        for (int y = 0; y < n; y++)
        {
            // vertical wall going +y: its right side faces the cell to the right
            int right = S(x, y), left = S(x - 1, y);
            // The same rule for the right border, where the only cell lies to the left.
            if (right >= 0)
                AddTestLine(V(x, y), V(x, y + 1), right, left);
            else
                AddTestLine(V(x, y + 1), V(x, y), left, -1);
        }
}

// One sector holding n * n four-sided pillars, which gives 4 + 4 * n * n one-sided linedefs. The
// pillars are slightly turned, so none of their walls is parallel to an axis.
void MakePillarRoom(int n)
{
    ClearLevelArrays();
    int s = AddTestSector();
    int w = n * 64;
    int c0 = AddTestVertex(0, 0), c1 = AddTestVertex(0, w), c2 = AddTestVertex(w, w),
        c3 = AddTestVertex(w, 0);
    AddTestLine(c0, c1, s, -1);
    AddTestLine(c1, c2, s, -1);
    AddTestLine(c2, c3, s, -1);
    AddTestLine(c3, c0, s, -1);
    const int a = 16, b = 8;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
        {
            // Each pillar sits in the middle of a 64-unit cell and reaches 16 units from its
            // centre along each axis, so neighbours never touch. The first one has its corners at
            // (48,40), (24,48), (16,24) and (40,16).
            int cx = x * 64 + 32, cy = y * 64 + 32;
            // counter-clockwise, so that the walls face out into the room
            int p0 = AddTestVertex(cx + a, cy + b), p1 = AddTestVertex(cx - b, cy + a);
            int p2 = AddTestVertex(cx - a, cy - b), p3 = AddTestVertex(cx + b, cy - a);
            AddTestLine(p0, p1, s, -1);
            AddTestLine(p1, p2, s, -1);
            AddTestLine(p2, p3, s, -1);
            AddTestLine(p3, p0, s, -1);
        }
}

// Used between BeginWrite and EndWrite. The lump is announced with its final size, filled, and
// then closed by Finish.
static void WriteLump(Wad_file *wad, const char *name, const bsp_out_c &data)
{
    Lump_c *lump = wad->AddLump(name, (int)data.Size());
    data.WriteTo(lump);
    lump->Finish();
}

// Encodes the arrays into buffers first and only then opens the wad for writing. The layout
// follows the format argument and not Level_format. Returns the level number that AddLevel
// reports, which ReadLevelLumps accepts.
int16_t WriteArraysAsLevel(Wad_file *wad, const char *name, map_format_e format)
{
    bool hexen = (format == MAPF_Hexen);
    // the node builder's lump buffer: the benchmark writes every map through here
    bsp_out_c things, lines, sides, verts, secs;
    // Number of records times record size is the exact length of each lump, so the buffers need
    // not grow while they are filled.
    things.Reserve(Things.size() * (hexen ? 20 : 10));
    lines.Reserve(LineDefs.size() * (hexen ? 16 : 14));
    sides.Reserve(SideDefs.size() * 30);
    verts.Reserve(Vertices.size() * 4);
    secs.Reserve(Sectors.size() * 26);
    for (const Thing *t : Things)
    {
        if (hexen)
        {
            things.U16(t->tid);
            things.U16(t->x / 4096);
            things.U16(t->y / 4096);
            things.U16(t->height / 4096);
            things.U16(t->angle);
            things.U16(t->type);
            things.U16(t->options);
            things.U8((uint8_t)t->special);
            for (int k = 0; k < 5; k++)
                things.U8((uint8_t)t->args[k]);
        }
        else
        {
            // Division drops the fraction towards zero, so 1.5 units is written as 1. Maps made of
            // whole units survive the trip unchanged.
            things.U16(t->x / 4096);
            things.U16(t->y / 4096);
            things.U16(t->angle);
            things.U16(t->type);
            things.U16(t->options);
        }
    }
    for (const LineDef *L : LineDefs)
    {
        lines.U16(L->start);
        lines.U16(L->end);
        lines.U16(L->flags);
        if (hexen)
        {
            lines.U8((uint8_t)L->type);
            lines.U8((uint8_t)L->tag);
            for (int k = 0; k < 4; k++)
                lines.U8((uint8_t)L->args[k]);
        }
        else
        {
            lines.U16(L->type);
            lines.U16(L->tag);
        }
        // The reverse of the loader's rule: a missing side is -1 in the arrays and 0xFFFF in the
        // lump.
        lines.U16(L->right < 0 ? 0xFFFF : L->right);
        lines.U16(L->left < 0 ? 0xFFFF : L->left);
    }
    for (const SideDef *sd : SideDefs)
    {
        sides.U16(sd->x_offset);
        sides.U16(sd->y_offset);
        // the three texture names, each "-"
        static const char no_textures[24] = {'-', 0, 0, 0, 0,   0, 0, 0, '-', 0, 0, 0,
                                             0,   0, 0, 0, '-', 0, 0, 0, 0,   0, 0, 0};
        sides.Raw(no_textures, 24);
        sides.U16(sd->sector);
    }
    for (const Vertex *v : Vertices)
    {
        verts.U16(v->x / 4096);
        verts.U16(v->y / 4096);
    }
    for (const Sector *s : Sectors)
    {
        secs.U16(s->floor_h);
        secs.U16(s->ceil_h);
        const char *flat = "FLAT1\0\0\0FLAT1\0\0\0";
        // Two names of eight bytes, each padded with zeros. The length has to be given, because
        // the text holds zero bytes and would seem to end after five characters.
        secs.Raw(flat, 16);
        secs.U16(s->light);
        secs.U16(s->type);
        secs.U16(s->tag);
    }

    wad->BeginWrite();
    int16_t level = -1;
    Lump_c *header = wad->AddLevel(name, 0, &level);
    header->Finish();
    WriteLump(wad, "THINGS", things);
    WriteLump(wad, "LINEDEFS", lines);
    WriteLump(wad, "SIDEDEFS", sides);
    WriteLump(wad, "VERTEXES", verts);
    WriteLump(wad, "SECTORS", secs);
    // The mere presence of BEHAVIOR marks a binary level as Hexen format, so an empty lump will
    // do.
    if (hexen) WriteLump(wad, "BEHAVIOR", bsp_out_c());
    wad->EndWrite();
    return level;
}

// ---- the checks ----

namespace
{

// Gathers the messages of one CheckBuiltLevel run. Checkers also read list.empty() as the sign
// that it is still sound to go on.
struct problems_t
{
    std::vector<std::string> list;
    // The hidden this pointer counts as the first argument of a member function, hence 2 for the
    // format and 3 for its values.
    void Add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        // One broken index can upset thousands of records, so only the first 50 messages are kept.
        // Each is cut to fit the buffer below.
        if (list.size() >= 50) return;
        char buf[512];
        va_list args;
        va_start(args, fmt);
        vsnprintf(buf, sizeof(buf), fmt, args);
        va_end(args);
        list.push_back(buf);
    }
};

struct pt_t
{
    double x, y;
};

// A BSP tree in a format-independent form.
struct tree_t
{
    // The partition line passes through (x, y) in the direction (dx, dy). The root is the last
    // node of the list and children come before their parents.
    struct node_t
    {
        double x, y, dx, dy;
        uint32_t child[2]; // right, left
        int box[2][4];     // right, left: top, bottom, left, right as stored
    };
    std::vector<node_t> nodes;
    // The bit that makes a child number a subsector: with 0x8000, child 0x8003 is subsector 3 and
    // child 3 is node 3. Readers of wider formats set it to 0x80000000.
    uint32_t sub_flag = 0x8000;
    int num_subs = 0;
    std::vector<int> sub_sector; // sector of each subsector, -1 when none found
};

// The vertex numbers index the list that the checker has put together, which may hold the
// builder's added vertices after the level's own.
struct seg_t
{
    uint32_t v1, v2;
    int linedef; // -1 for a miniseg
    int side;
    // Wide enough for every unsigned 32-bit seg number as well as -1.
    int64_t partner; // -1 for none
};

struct geometry_t
{
    std::vector<pt_t> verts; // editor vertices in map units
    int num_sectors = 0;
};

// Gives -1 for any index out of range, so it may be called with numbers straight from a lump,
// including the -1 of a miniseg.
int SectorOfSide(int linedef, int side)
{
    if (linedef < 0 || linedef >= NumLineDefs) return -1;
    const LineDef *L = LineDefs[(size_t)linedef];
    int sd = side ? L->left : L->right;
    if (sd < 0 || sd >= NumSideDefs) return -1;
    int s = SideDefs[(size_t)sd]->sector;
    return (s >= 0 && s < NumSectors) ? s : -1;
}

// Every node and subsector reached exactly once from the root, every index in range.
void CheckTreeShape(const tree_t &tree, const char *what, problems_t &P)
{
    // A level that needs no partition has a single subsector and no nodes; any other count without
    // nodes is wrong.
    if (tree.nodes.empty())
    {
        if (tree.num_subs != 1) P.Add("%s: no nodes but %d subsectors", what, tree.num_subs);
        return;
    }
    std::vector<int> node_seen(tree.nodes.size(), 0), sub_seen((size_t)tree.num_subs, 0);
    std::vector<uint32_t> stack;
    stack.push_back((uint32_t)tree.nodes.size() - 1);
    while (!stack.empty())
    {
        uint32_t n = stack.back();
        stack.pop_back();
        // The walk stops here, since everything below a node reached twice would be reported
        // again. Node numbers are in range because a child is pushed only when it is smaller than
        // its parent, which also rules out cycles.
        if (node_seen[n]++)
        {
            P.Add("%s: node %u reached twice", what, n);
            return;
        }
        // Boxes are stored as top, bottom, left, right, so a top below the bottom or a right edge
        // left of the left one is inside out.
        for (const int *b : tree.nodes[n].box)
            if (b[0] < b[1] || b[3] < b[2])
                P.Add("%s: node %u has a box from (%d,%d) to (%d,%d)", what, n, b[2], b[1], b[3], b[0]);
        for (int k = 0; k < 2; k++)
        {
            uint32_t c = tree.nodes[n].child[k];
            if (c & tree.sub_flag)
            {
                uint32_t s = c & ~tree.sub_flag;
                if (s >= (uint32_t)tree.num_subs)
                    P.Add("%s: node %u names subsector %u of %d", what, n, s, tree.num_subs);
                else if (sub_seen[s]++)
                    P.Add("%s: subsector %u reached twice", what, s);
            }
            else if (c >= n)
                P.Add("%s: node %u names node %u (children come first)", what, n, c);
            else
            {
                // a child node's boxes lie inside the box of the side it stands on
                const int *outer = tree.nodes[n].box[k];
                // Compared with the box of side k only, since the child covers just that half of
                // its parent. Equal edges are allowed.
                for (const int *inner : tree.nodes[c].box)
                    if (inner[0] > outer[0] || inner[1] < outer[1] || inner[2] < outer[2] ||
                        inner[3] > outer[3])
                        P.Add("%s: a box of node %u lies outside side %d of node %u", what, c, k, n);
                stack.push_back(c);
            }
        }
    }
    // Only the first unreached node is named, because a lost subtree would otherwise fill the
    // list. The loop over subsectors below does the same.
    for (size_t i = 0; i < node_seen.size(); i++)
        if (!node_seen[i])
        {
            P.Add("%s: node %zu never reached", what, i);
            break;
        }
    for (size_t i = 0; i < sub_seen.size(); i++)
        if (!sub_seen[i])
        {
            P.Add("%s: subsector %zu never reached", what, i);
            break;
        }
}

// Walks from the root to the subsector that holds a point and returns its number, or -1 when the
// walk fails. A tree without nodes has just subsector 0.
int LocatePoint(const tree_t &tree, double x, double y)
{
    if (tree.nodes.empty()) return 0;
    uint32_t n = (uint32_t)tree.nodes.size() - 1;
    // The limit ends the walk even if child numbers should form a cycle.
    for (int guard = 0; guard < 100000; guard++)
    {
        const tree_t::node_t &N = tree.nodes[n];
        // The sign of the cross product tells the side. For a line through (0,0) going up,
        // direction (0,1), the point (5,0) gives 5 * 1 - 0 = 5, so it lies on the right. A point
        // exactly on the line goes left.
        bool right = ((x - N.x) * N.dy - (y - N.y) * N.dx) > 0;
        uint32_t c = N.child[right ? 0 : 1];
        if (c & tree.sub_flag) return (int)(c & ~tree.sub_flag);
        if (c >= tree.nodes.size()) return -1;
        n = c;
    }
    return -1;
}

// Subsector ranges: consecutive, non-empty, covering every seg.
void CheckRanges(const std::vector<std::pair<uint32_t, uint32_t>> &subs, size_t num_segs, const char *what,
                 problems_t &P)
{
    // Each pair is (number of segs, first seg). The pairs (3,0) and (4,3) carry next from 0 to 3
    // to 7, which must equal the number of segs. It has 64 bits so that a sum of large 32-bit
    // counts cannot wrap round to a right-looking total.
    uint64_t next = 0;
    for (size_t i = 0; i < subs.size(); i++)
    {
        if (subs[i].first == 0) P.Add("%s: subsector %zu has no segs", what, i);
        if (subs[i].second != next)
        {
            P.Add("%s: subsector %zu starts at seg %u, expected %llu", what, i, subs[i].second,
                  (unsigned long long)next);
            // After one wrong start the following ones would be off as well, so one message is
            // enough.
            return;
        }
        next += subs[i].first;
    }
    if (next != num_segs)
        P.Add("%s: subsectors cover %llu of %zu segs", what, (unsigned long long)next, num_segs);
}

// Sector of each subsector from its first real seg.
void SubsectorSectors(tree_t &tree, const std::vector<std::pair<uint32_t, uint32_t>> &subs,
                      const std::vector<seg_t> &segs)
{
    // Minisegs have no linedef and are passed over. A subsector made only of them keeps -1, and a
    // sample landing there is counted as wrong.
    tree.sub_sector.assign(subs.size(), -1);
    for (size_t i = 0; i < subs.size(); i++)
        for (uint32_t k = 0; k < subs[i].first; k++)
        {
            size_t s = subs[i].second + k;
            if (s < segs.size() && segs[s].linedef >= 0)
            {
                tree.sub_sector[i] = SectorOfSide(segs[s].linedef, segs[s].side);
                break;
            }
        }
}

// Checks each seg's references. With partner_geometry false, partners must still name each other,
// but their end points are not compared.
void CheckSegRefs(const std::vector<seg_t> &segs, const std::vector<pt_t> &verts, bool minisegs_ok,
                  const char *what, problems_t &P, bool partner_geometry = true)
{
    for (size_t i = 0; i < segs.size(); i++)
    {
        const seg_t &s = segs[i];
        if (s.v1 >= verts.size() || s.v2 >= verts.size())
        {
            P.Add("%s: seg %zu names vertex %u/%u of %zu", what, i, s.v1, s.v2, verts.size());
            // The partner comparison further down looks up this seg's vertices, so a seg with bad
            // numbers goes no further.
            continue;
        }
        if (s.linedef < 0 && !minisegs_ok) P.Add("%s: seg %zu is a miniseg", what, i);
        if (s.linedef >= NumLineDefs)
            P.Add("%s: seg %zu names linedef %d of %d", what, i, s.linedef, NumLineDefs);
        if (s.side != 0 && s.side != 1) P.Add("%s: seg %zu has side %d", what, i, s.side);
        if (s.linedef >= 0 && s.linedef < NumLineDefs)
        {
            const LineDef *L = LineDefs[(size_t)s.linedef];
            if ((s.side ? L->left : L->right) < 0)
                P.Add("%s: seg %zu lies on a missing side of linedef %d", what, i, s.linedef);
        }
        if (s.partner >= 0)
        {
            if ((size_t)s.partner >= segs.size())
                P.Add("%s: seg %zu has partner %lld of %zu", what, i, (long long)s.partner, segs.size());
            else
            {
                const seg_t &o = segs[(size_t)s.partner];
                // Pairing must hold both ways: if seg 4 names 9, seg 9 must name 4. The ends are
                // then compared by coordinates, so two vertex numbers at the same place count as
                // equal.
                if (o.partner != (int64_t)i)
                    P.Add("%s: seg %zu and its partner %lld are not paired", what, i, (long long)s.partner);
                else if (partner_geometry && o.v1 < verts.size() && o.v2 < verts.size() &&
                         (verts[o.v1].x != verts[s.v2].x || verts[o.v1].y != verts[s.v2].y ||
                          verts[o.v2].x != verts[s.v1].x || verts[o.v2].y != verts[s.v1].y))
                    P.Add("%s: seg %zu and its partner do not run opposite ways", what, i);
            }
        }
    }
}

// GL subsectors: each a closed ring of segs, clockwise and convex.
void CheckClosedConvex(const std::vector<std::pair<uint32_t, uint32_t>> &subs, const std::vector<seg_t> &segs,
                       const std::vector<pt_t> &verts, const char *what, problems_t &P)
{
    for (size_t i = 0; i < subs.size(); i++)
    {
        uint32_t n = subs[i].first, first = subs[i].second;
        if ((uint64_t)first + n > segs.size()) return;
        // The remainder joins the last seg to the first, so the ring is tested all the way round.
        // Only positions are compared here; CheckClosedByNumber is the stricter test.
        for (uint32_t k = 0; k < n; k++)
        {
            const seg_t &a = segs[first + k];
            const seg_t &b = segs[first + (k + 1) % n];
            if (a.v2 >= verts.size() || b.v1 >= verts.size()) return;
            if (verts[a.v2].x != verts[b.v1].x || verts[a.v2].y != verts[b.v1].y)
            {
                P.Add("%s: subsector %zu is not closed after seg %u: (%.3f,%.3f) then (%.3f,%.3f)", what, i,
                      first + k, verts[a.v2].x, verts[a.v2].y, verts[b.v1].x, verts[b.v1].y);
                break;
            }
        }
        for (uint32_t k = 0; k < n; k++)
        {
            const seg_t &a = segs[first + k];
            pt_t p1 = verts[a.v1], p2 = verts[a.v2];
            double dx = p2.x - p1.x, dy = p2.y - p1.y, len = hypot(dx, dy);
            // A seg without length has no direction, and the division by len below would fail.
            if (len <= 0)
            {
                P.Add("%s: seg %u has zero length", what, first + k);
                continue;
            }
            for (uint32_t m = 0; m < n; m++)
            {
                pt_t q = verts[segs[first + m].v1];
                // Distance of q from the seg's line, positive on the right. For a seg from (0,0)
                // to (0,10), the point (3,5) gives 3 and (-1,5) gives -1. In a clockwise convex
                // ring no corner lies on the left.
                double d = ((q.x - p1.x) * dy - (q.y - p1.y) * dx) / len;
                // A hundredth of a unit is allowed, since added vertices are rounded to their
                // stored precision and may lie slightly off the line they split.
                if (d < -0.01)
                {
                    P.Add("%s: subsector %zu is not convex (seg %u, %.3f left of it)", what, i, first + k,
                          -d);
                    // Running both counters to their end leaves both loops, so a subsector is
                    // reported once and not for every pair of seg and corner.
                    m = n;
                    k = n;
                }
            }
        }
    }
}

// ---- blockmap ----

// Whether the segment touches the closed box, exactly (integer coordinates).
bool SegTouchesBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t bx1, int64_t by1, int64_t bx2,
                   int64_t by2)
{
    // t0 = n0/d0, t1 = n1/d1, with positive denominators
    __int128 n0 = 0, d0 = 1, n1 = 1, d1 = 1;
    // Liang-Barsky clipping: a point of the segment is start + t * (dx, dy), and each box edge
    // gives a condition p * t <= q. The range of t begins as 0 to 1 and each edge may narrow it.
    // For (0,0) to (10,0) and a box with x from 4 to 6, the range becomes 4/10 to 6/10, so they
    // touch.
    int64_t dx = x2 - x1, dy = y2 - y1;
    int64_t p[4] = {-dx, dx, -dy, dy};
    int64_t q[4] = {x1 - bx1, bx2 - x1, y1 - by1, by2 - y1};
    for (int i = 0; i < 4; i++)
    {
        // The segment is parallel to this edge, so t cannot help: it is either outside all along
        // or not limited by this edge.
        if (p[i] == 0)
        {
            if (q[i] < 0) return false;
            continue;
        }
        // Fractions are kept as numerator and denominator in 128 bits, so nothing is rounded. The
        // denominators must be positive, or multiplying crosswise would turn the comparison round.
        __int128 num = q[i], den = p[i];
        if (den < 0)
        {
            num = -num;
            den = -den;
        }
        // A negative p means that the segment enters across this edge, which can raise the lower
        // end of the range. A positive p means that it leaves, which can lower the upper end.
        if (p[i] < 0)
        {
            if (num * d0 > n0 * den)
            {
                n0 = num;
                d0 = den;
            }
        }
        else if (num * d1 < n1 * den)
        {
            n1 = num;
            d1 = den;
        }
    }
    // Equality counts, so a segment that only meets a corner of the box still touches it.
    return n0 * d1 <= n1 * d0;
}

// Works out from the arrays which linedefs touch each block, then compares this with the lists in
// the lump. It stops at the first fault, because later reads follow offsets that the earlier tests
// have checked.
void CheckBlockmap(const bytes_t &B, problems_t &P)
{
    // bounds, as the game expects them: the ends of every linedef of non-zero length
    double min_x = 32767, min_y = 32767, max_x = -32768, max_y = -32768;
    std::vector<int> lines;
    for (int i = 0; i < NumLineDefs; i++)
    {
        const Vertex *s = Vertices[(size_t)LineDefs[(size_t)i]->start];
        const Vertex *e = Vertices[(size_t)LineDefs[(size_t)i]->end];
        if (s->x == e->x && s->y == e->y) continue;
        lines.push_back(i);
        min_x = std::min(min_x, floor(std::min(s->x, e->x) / 4096.0));
        min_y = std::min(min_y, floor(std::min(s->y, e->y) / 4096.0));
        max_x = std::max(max_x, ceil(std::max(s->x, e->x) / 4096.0));
        max_y = std::max(max_y, ceil(std::max(s->y, e->y) / 4096.0));
    }
    if (NumLineDefs == 0)
    {
        if (!B.empty()) P.Add("BLOCKMAP: not empty for a level without linedefs");
        return;
    }
    // Clearing the low three bits rounds down to a multiple of 8, for negative numbers too: 13
    // becomes 8 and -5 becomes -8.
    int x0 = (int)min_x & ~7, y0 = (int)min_y & ~7;
    // A line lying exactly on a multiple of 128 from the origin needs the next block: with x0 = 0,
    // a max_x of 127 gives one column and 128 gives two. When every linedef has zero length the
    // bounds stay reversed and the counts come out negative, which is handled below.
    int cols = ((int)max_x - x0) / 128 + 1, rows = ((int)max_y - y0) / 128 + 1;

    std::vector<std::vector<int>> expect;
    // A grid of 70000 blocks or more can never fit 16-bit offsets, so its lists are not computed.
    // The empty expect then leads to the branch that demands an empty lump.
    if (cols > 0 && rows > 0 && (int64_t)cols * rows < 70000)
    {
        expect.resize((size_t)cols * rows);
        for (int i : lines)
        {
            const LineDef *L = LineDefs[(size_t)i];
            int64_t x1 = (int64_t)(Vertices[(size_t)L->start]->x / 4096.0);
            int64_t y1 = (int64_t)(Vertices[(size_t)L->start]->y / 4096.0);
            int64_t x2 = (int64_t)(Vertices[(size_t)L->end]->x / 4096.0);
            int64_t y2 = (int64_t)(Vertices[(size_t)L->end]->y / 4096.0);
            for (int r = 0; r < rows; r++)
            {
                // A block covers 128 whole coordinates, by to by + 127, so a line on the border
                // between two blocks belongs to the upper or right one only. Rows that the line
                // cannot reach are skipped before the exact test.
                int64_t by = y0 + 128 * r;
                if (std::max(y1, y2) < by || std::min(y1, y2) > by + 127) continue;
                for (int c = 0; c < cols; c++)
                {
                    int64_t bx = x0 + 128 * c;
                    if (SegTouchesBox(x1, y1, x2, y2, bx, by, bx + 127, by + 127))
                        expect[(size_t)r * cols + c].push_back(i);
                }
            }
        }
    }

    // the size a shared-list lump needs; an empty lump is right only when that passes 16-bit offsets
    std::set<std::vector<int>> distinct;
    for (auto &e : expect)
        if (!e.empty()) distinct.insert(e);
    // One offset for each block, four header words and two words for a shared empty list. Each
    // distinct list then adds its entries, a leading 0 and an end mark. One block with 4 linedefs
    // takes 1 + 6 + 4 + 2 = 13 words.
    int64_t words = (int64_t)cols * rows + 6;
    for (auto &e : distinct)
        words += (int64_t)e.size() + 2;
    if (cols <= 0 || rows <= 0 || expect.empty() || words > 65535)
    {
        if (!B.empty()) P.Add("BLOCKMAP: not empty although it cannot fit (%lld words)", (long long)words);
        return;
    }
    if (B.empty())
    {
        P.Add("BLOCKMAP: empty although it fits (%lld words)", (long long)words);
        return;
    }
    if (B.size() < 8 || S16(B, 0) != x0 || S16(B, 2) != y0 || S16(B, 4) != cols || S16(B, 6) != rows)
    {
        P.Add("BLOCKMAP: header (%d,%d %dx%d) expected (%d,%d %dx%d)", S16(B, 0), S16(B, 2), S16(B, 4),
              S16(B, 6), x0, y0, cols, rows);
        return;
    }
    // The offsets in the lump count 16-bit words from its start, so the bounds are kept in words.
    // The four header words and the whole offset table must be there before the table is read.
    size_t nwords = B.size() / 2;
    if (B.size() % 2 || nwords < (size_t)cols * rows + 4)
    {
        P.Add("BLOCKMAP: bad size %zu", B.size());
        return;
    }
    std::map<std::vector<int>, size_t> shared;
    for (size_t b = 0; b < expect.size(); b++)
    {
        // The table begins after the 8 header bytes. What it yields is a word number, hence the
        // doubling wherever a list is read.
        size_t off = (size_t)U16(B, 8 + 2 * b);
        if (off >= nwords || U16(B, off * 2) != 0)
        {
            P.Add("BLOCKMAP: block %zu list at %zu does not start with 0", b, off);
            return;
        }
        std::vector<int> got;
        size_t w = off + 1;
        // A list runs from after its leading 0 to the mark 0xFFFF. Reaching the end of the lump
        // first is reported below.
        for (; w < nwords && U16(B, w * 2) != 0xFFFF; w++)
            got.push_back(U16(B, w * 2));
        if (w >= nwords)
        {
            P.Add("BLOCKMAP: block %zu list runs off the end", b);
            return;
        }
        // every linedef touching the block is listed, in ascending order; the builder's clipping works
        // in whole units, so a listed line may miss the block itself by less than a unit
        if (!std::is_sorted(got.begin(), got.end()) ||
            std::adjacent_find(got.begin(), got.end()) != got.end())
        {
            P.Add("BLOCKMAP: block %zu list not ascending", b);
            return;
        }
        // Both ranges must be sorted for this. The lump's list has just been tested, and expect is
        // sorted because linedefs were added to it in index order.
        if (!std::includes(got.begin(), got.end(), expect[b].begin(), expect[b].end()))
        {
            P.Add("BLOCKMAP: block %zu (col %zu row %zu) misses a linedef touching it", b, b % cols,
                  b / cols);
            return;
        }
        // Turns a block number back into its corner: with 3 columns, block 7 is column 1 of row 2.
        int64_t bx = x0 + 128 * (int64_t)(b % cols), by = y0 + 128 * (int64_t)(b / cols);
        for (int ld : got)
        {
            // Lines that are expected need no further test. Each extra one must at least touch the
            // block widened by one unit on every side.
            if (std::binary_search(expect[b].begin(), expect[b].end(), ld)) continue;
            const LineDef *L = ld < NumLineDefs ? LineDefs[(size_t)ld] : nullptr;
            if (!L || !SegTouchesBox((int64_t)(Vertices[(size_t)L->start]->x / 4096.0),
                                     (int64_t)(Vertices[(size_t)L->start]->y / 4096.0),
                                     (int64_t)(Vertices[(size_t)L->end]->x / 4096.0),
                                     (int64_t)(Vertices[(size_t)L->end]->y / 4096.0), bx - 1, by - 1,
                                     bx + 128, by + 128))
            {
                P.Add("BLOCKMAP: block %zu lists linedef %d, which does not come near it", b, ld);
                return;
            }
        }
        // identical lists are stored once
        auto seen = shared.find(got);
        // Remembers the offset at which each list was first seen. Equal contents at another offset
        // mean that a list was stored twice, which would also upset the size worked out above.
        if (seen != shared.end() && seen->second != off)
        {
            P.Add("BLOCKMAP: blocks with the same list at offsets %zu and %zu", seen->second, off);
            return;
        }
        shared[got] = off;
    }
}

// ---- reject ----

void CheckReject(const bytes_t &R, problems_t &P)
{
    // Two sectors may be rejected exactly when no chain of two-sided linedefs joins them. Sectors
    // are merged into connected groups, and every bit of the table is compared with the groups.
    int n = NumSectors;
    if (n == 0)
    {
        if (!R.empty()) P.Add("REJECT: not empty without sectors");
        return;
    }
    std::vector<int> parent((size_t)n);
    for (int i = 0; i < n; i++)
        parent[(size_t)i] = i;
    auto find = [&](int a)
    {
        // Each step also points the sector at its grandparent, which keeps the chains short for
        // the many lookups below.
        while (parent[(size_t)a] != a)
            a = parent[(size_t)a] = parent[(size_t)parent[(size_t)a]];
        return a;
    };
    for (const LineDef *L : LineDefs)
    {
        // A linedef with only one side joins nothing.
        if (L->right < 0 || L->left < 0 || L->right >= NumSideDefs || L->left >= NumSideDefs) continue;
        int s1 = SideDefs[(size_t)L->right]->sector, s2 = SideDefs[(size_t)L->left]->sector;
        if (s1 < 0 || s2 < 0 || s1 >= n || s2 >= n) continue;
        parent[(size_t)find(s1)] = find(s2);
    }
    // One bit for each ordered pair, rounded up to whole bytes: 3 sectors need 9 bits and so 2
    // bytes.
    size_t size = ((size_t)n * n + 7) / 8;
    if (R.size() != size)
    {
        P.Add("REJECT: %zu bytes, expected %zu", R.size(), size);
        return;
    }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
        {
            // Row i, column j, with the lowest bit of a byte first. With 3 sectors the pair (1,2)
            // is bit 5 of byte 0.
            size_t p = (size_t)i * n + j;
            bool set = (R[p / 8] >> (p % 8)) & 1;
            bool expect = find(i) != find(j);
            if (set != expect)
            {
                P.Add("REJECT: pair (%d,%d) is %s", i, j, set ? "rejected" : "not rejected");
                return;
            }
        }
    // The bits after the last pair, 9 to 15 in the example of 3 sectors, must be zero.
    for (size_t p = (size_t)n * n; p < size * 8; p++)
        if ((R[p / 8] >> (p % 8)) & 1) P.Add("REJECT: padding bit %zu set", p);
}

// ---- point location ----

struct sample_t
{
    double x, y;
    int sector;
};

// A linedef as the sample search reads it: ends in map units and its bounding box.
struct ray_line_t
{
    double x1, y1, x2, y2;
    double minx, miny, maxx, maxy;
    int linedef;
};

std::vector<ray_line_t> RayLines()
{
    std::vector<ray_line_t> lines;
    lines.reserve((size_t)NumLineDefs);
    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        ray_line_t l;
        l.x1 = Vertices[(size_t)L->start]->x / 4096.0, l.y1 = Vertices[(size_t)L->start]->y / 4096.0;
        l.x2 = Vertices[(size_t)L->end]->x / 4096.0, l.y2 = Vertices[(size_t)L->end]->y / 4096.0;
        // A line without length has no side to offer, and the distance test would divide by its
        // squared length.
        if (l.x1 == l.x2 && l.y1 == l.y2) continue;
        l.minx = std::min(l.x1, l.x2), l.maxx = std::max(l.x1, l.x2);
        l.miny = std::min(l.y1, l.y2), l.maxy = std::max(l.y1, l.y2);
        l.linedef = i;
        lines.push_back(l);
    }
    return lines;
}

const double NEAR_LINE = 0.75; // a sample this close to a line is ambiguous

// The sector at a point, found by casting a ray in direction dir (0 +x, 1 -x, 2 +y, 3 -y); -1 when
// outside or too close to a line. A line whose box keeps it both away from the point and off the ray
// is passed over before any arithmetic.
int SectorByRayDir(const std::vector<ray_line_t> &lines, double px0, double py0, int dir)
{
    // the ray runs towards +x in a turned picture (a reflection swaps the sides)
    double px = px0, py = py0;
    // Turning the picture lets one piece of code serve all four directions. Direction 1 mirrors x
    // and direction 2 swaps the axes, and both exchange left and right. Direction 3 is a quarter
    // turn, which does not.
    if (dir == 1)
        px = -px0;
    else if (dir == 2)
        px = py0, py = px0;
    else if (dir == 3)
        px = -py0, py = px0;

    double best = 1e30;
    // -2 means that no line was hit, as against -1 for a hit on a side without a sector.
    int best_sector = -2;
    double second = 1e30;
    for (const ray_line_t &l : lines)
    {
        bool near = px0 >= l.minx - NEAR_LINE && px0 <= l.maxx + NEAR_LINE && py0 >= l.miny - NEAR_LINE &&
                    py0 <= l.maxy + NEAR_LINE;
        bool on_ray;
        if (dir < 2)
            on_ray = py0 >= l.miny && py0 <= l.maxy && (dir == 0 ? l.maxx > px0 : l.minx < px0);
        else
            on_ray = px0 >= l.minx && px0 <= l.maxx && (dir == 2 ? l.maxy > py0 : l.miny < py0);
        if (!near && !on_ray) continue;

        double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
        bool flipped = false;
        if (dir == 1)
        {
            x1 = -x1, x2 = -x2;
            flipped = true;
        }
        else if (dir >= 2)
        {
            std::swap(x1, y1);
            std::swap(x2, y2);
            flipped = true;
            if (dir == 3)
            {
                x1 = -x1, x2 = -x2;
                flipped = false;
            }
        }
        double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
        if (near)
        {
            // The place on the line nearest to the point, held between the two ends, so that
            // beyond an end the distance to that vertex is measured.
            double t = ((px - x1) * dx + (py - y1) * dy) / len2;
            t = std::max(0.0, std::min(1.0, t));
            double ex = px - (x1 + t * dx), ey = py - (y1 + t * dy);
            if (ex * ex + ey * ey < NEAR_LINE * NEAR_LINE) return -1;
        }
        // A line parallel to the ray has no single crossing, and dividing by its dy of 0 must be
        // avoided.
        if (!on_ray || y1 == y2) continue;
        // The lower end counts and the upper does not, so a ray through a vertex where one line
        // ends and the next goes on meets only one of them.
        if (!((y1 <= py && py < y2) || (y2 <= py && py < y1))) continue;
        double x = x1 + (py - y1) * dx / dy;
        if (x <= px) continue;
        double d = x - px;
        if (d < best)
        {
            second = best;
            best = d;
            // The side of the line on which the point lies, found by the same cross product as in
            // LocatePoint and reversed when the picture was mirrored. Side 0 is the right one.
            bool right = (((px - x1) * dy - (py - y1) * dx) > 0) != flipped;
            best_sector = SectorOfSide(l.linedef, right ? 0 : 1);
        }
        else if (d < second)
            second = d;
    }
    // When the two nearest lines are hit at almost the same distance, such as 40 and 40.005, which
    // one faces the point is uncertain, so no sector is claimed.
    if (best_sector == -2 || second - best < 0.01) return -1;
    return best_sector;
}

// The sector at a point when rays in all four directions agree on it, else -1.
int SectorByRay(const std::vector<ray_line_t> &lines, double px, double py)
{
    // In a map with gaps or overlapping lines the directions can disagree. Such a point is no fair
    // test of the tree and is dropped.
    int s = SectorByRayDir(lines, px, py, 0);
    for (int dir = 1; dir < 4 && s >= 0; dir++)
        if (SectorByRayDir(lines, px, py, dir) != s) return -1;
    return s;
}

// Proposes points on a grid and beside linedefs, then keeps those whose sector SectorByRay can
// settle. The sector kept with a point is the answer expected of the node tree.
std::vector<sample_t> MakeSamples()
{
    std::vector<sample_t> out;
    if (NumLineDefs == 0 || NumSectors == 0) return out;
    double minx = 1e30, miny = 1e30, maxx = -1e30, maxy = -1e30;
    for (const Vertex *v : Vertices)
    {
        minx = std::min(minx, v->x / 4096.0);
        maxx = std::max(maxx, v->x / 4096.0);
        miny = std::min(miny, v->y / 4096.0);
        maxy = std::max(maxy, v->y / 4096.0);
    }
    std::vector<pt_t> cand;
    // Aims at about 300 grid points but never closer than 8 units. A map of 256 by 256 gives
    // sqrt(65536 / 300), about 14.8, and so 17 by 17 points.
    double step = std::max(8.0, sqrt((maxx - minx) * (maxy - miny) / 300.0));
    for (double y = miny + step * 0.37; y < maxy; y += step)
        for (double x = minx + step * 0.41; x < maxx; x += step)
            cand.push_back({x, y});
    // and points just inside each sector, beside the middle of its first linedefs
    std::vector<int> per_sector((size_t)NumSectors, 0);
    for (int i = 0; i < NumLineDefs; i++)
    {
        const LineDef *L = LineDefs[(size_t)i];
        double x1 = Vertices[(size_t)L->start]->x / 4096.0, y1 = Vertices[(size_t)L->start]->y / 4096.0;
        double x2 = Vertices[(size_t)L->end]->x / 4096.0, y2 = Vertices[(size_t)L->end]->y / 4096.0;
        double len = hypot(x2 - x1, y2 - y1);
        if (len < 4) continue;
        for (int side = 0; side < 2; side++)
        {
            int s = SectorOfSide(i, side);
            // Two points for each sector give small ones, which the grid may miss, a chance of
            // being tested, without a cost that grows with every linedef.
            if (s < 0 || per_sector[(size_t)s] >= 2) continue;
            per_sector[(size_t)s]++;
            double nx = (y2 - y1) / len, ny = -(x2 - x1) / len; // right-hand normal
            // Between 1 and 2 units from the line, since shorter lines than 4 were skipped. That
            // is more than NEAR_LINE, so the line itself does not disqualify the point. The sign
            // leads to the left side.
            double off = std::min(2.0, len / 4) * (side ? -1 : 1);
            // The small uneven shift keeps the rays from running exactly through vertices at whole
            // coordinates.
            cand.push_back({(x1 + x2) / 2 + nx * off + 0.013, (y1 + y2) / 2 + ny * off + 0.017});
        }
    }
    std::vector<ray_line_t> lines = RayLines();
    for (const pt_t &p : cand)
    {
        int s = SectorByRay(lines, p.x, p.y);
        if (s >= 0) out.push_back({p.x, p.y, s});
    }
    return out;
}

// A fingerprint of what the samples depend on: vertices, linedef ends and sides, the sides' sectors.
uint64_t SampleKey()
{
    uint64_t h = 1469598103934665603ull;
    // The multiplication after each step makes the order count, so exchanging a line's two ends
    // changes the key.
    auto mix = [&h](int64_t v)
    {
        h ^= (uint64_t)v;
        h *= 1099511628211ull;
    };
    mix(NumVertices), mix(NumLineDefs), mix(NumSideDefs), mix(NumSectors);
    for (const Vertex *v : Vertices)
        mix(v->x), mix(v->y);
    for (const LineDef *L : LineDefs)
        mix(L->start), mix(L->end), mix(L->right), mix(L->left);
    for (const SideDef *sd : SideDefs)
        mix(sd->sector);
    return h;
}

// The samples of the level in the arrays, made once for the checks of every format of one map.
const std::vector<sample_t> &SamplesOfLevel()
{
    // Only the latest map is remembered. The made flag is needed because 0 could be a real key.
    // The returned reference shows other samples after a call with changed arrays.
    static uint64_t key = 0;
    static bool made = false;
    static std::vector<sample_t> samples;
    uint64_t k = SampleKey();
    if (!made || k != key)
    {
        samples = MakeSamples();
        key = k;
        made = true;
    }
    return samples;
}

void CheckPoints(const tree_t &tree, const std::vector<sample_t> &samples, const char *what, problems_t &P)
{
    std::set<int> covered;
    int bad = 0;
    for (const sample_t &s : samples)
    {
        int sub = LocatePoint(tree, s.x, s.y);
        int got = (sub >= 0 && sub < (int)tree.sub_sector.size()) ? tree.sub_sector[(size_t)sub] : -1;
        if (got != s.sector)
        {
            // Three examples are enough to find a fault, and a badly split tree would otherwise
            // use up the list. The samples are all still tested, so the coverage count stays
            // right.
            if (bad++ < 3)
                P.Add("%s: point (%.2f,%.2f) of sector %d lands in subsector %d of sector %d", what, s.x, s.y,
                      s.sector, sub, got);
        }
        else
            covered.insert(s.sector);
    }
    check_points_tested = (int)samples.size();
    check_sectors_covered = (int)covered.size();
}

// ---- the formats ----

void ReadVanillaTree(const bytes_t &N, bool v5, tree_t &tree, problems_t &P, const char *what)
{
    // Eight bytes of partition line, sixteen of boxes, and two child numbers of 2 or 4 bytes each.
    size_t rec = v5 ? 32 : 28;
    if (N.size() % rec) P.Add("%s: size %zu not a multiple of %zu", what, N.size(), rec);
    tree.sub_flag = v5 ? 0x80000000u : 0x8000u;
    for (size_t off = 0; off + rec <= N.size(); off += rec)
    {
        tree_t::node_t n;
        n.x = S16(N, off);
        n.y = S16(N, off + 2);
        n.dx = S16(N, off + 4);
        n.dy = S16(N, off + 6);
        // Eight values in a row fill two boxes: k = 5 is box[1][1], the bottom of the left side.
        for (int k = 0; k < 8; k++)
            n.box[k / 4][k % 4] = S16(N, off + 8 + 2 * (size_t)k);
        n.child[0] = v5 ? U32(N, off + 24) : (uint32_t)U16(N, off + 24);
        n.child[1] = v5 ? U32(N, off + 28) : (uint32_t)U16(N, off + 26);
        if (n.dx == 0 && n.dy == 0) P.Add("%s: node %zu has no direction", what, off / rec);
        tree.nodes.push_back(n);
    }
}

std::vector<std::pair<uint32_t, uint32_t>> ReadSubsectors(const bytes_t &S, bool v5, problems_t &P,
                                                          const char *what)
{
    // A count followed by the number of the first seg, in the order CheckRanges expects.
    size_t rec = v5 ? 8 : 4;
    if (S.size() % rec) P.Add("%s: size %zu not a multiple of %zu", what, S.size(), rec);
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (size_t off = 0; off + rec <= S.size(); off += rec)
        out.push_back(v5 ? std::make_pair(U32(S, off), U32(S, off + 4))
                         : std::make_pair((uint32_t)U16(S, off), (uint32_t)U16(S, off + 2)));
    return out;
}

void CheckVanilla(const level_lumps_t &lumps, const geometry_t &geo, const std::vector<sample_t> &samples,
                  problems_t &P)
{
    const bytes_t &V = lumps.Get("VERTEXES");
    // More vertices than the level has are allowed, because the ones made by splitting linedefs
    // are added at the end.
    if (V.size() % 4 || V.size() / 4 < geo.verts.size())
        P.Add("VERTEXES: size %zu for %zu level vertices", V.size(), geo.verts.size());
    std::vector<pt_t> verts;
    for (size_t off = 0; off + 4 <= V.size(); off += 4)
        verts.push_back({(double)S16(V, off), (double)S16(V, off + 2)});

    const bytes_t &S = lumps.Get("SEGS");
    if (S.size() % 12) P.Add("SEGS: size %zu not a multiple of 12", S.size());
    std::vector<seg_t> segs;
    // Of the 12 bytes, the angle at 4 and the offset along the linedef at 8 + 2 are not read.
    // These segs have no partner, hence the -1.
    for (size_t off = 0; off + 12 <= S.size(); off += 12)
        segs.push_back(
            {(uint32_t)U16(S, off), (uint32_t)U16(S, off + 2), U16(S, off + 6), U16(S, off + 8), -1});
    CheckSegRefs(segs, verts, false, "SEGS", P);

    auto subs = ReadSubsectors(lumps.Get("SSECTORS"), false, P, "SSECTORS");
    CheckRanges(subs, segs.size(), "SSECTORS", P);

    tree_t tree;
    ReadVanillaTree(lumps.Get("NODES"), false, tree, P, "NODES");
    tree.num_subs = (int)subs.size();
    CheckTreeShape(tree, "NODES", P);
    if (!P.list.empty()) return;
    SubsectorSectors(tree, subs, segs);
    CheckPoints(tree, samples, "NODES", P);
}

// GL subsectors whose ring of segs meets by vertex number, not only by coordinates: a seg's end vertex
// is the next seg's start vertex.
void CheckClosedByNumber(const std::vector<std::pair<uint32_t, uint32_t>> &subs,
                         const std::vector<seg_t> &segs, const char *what, problems_t &P)
{
    // Indexes segs without a bounds check, so it must come after a CheckRanges that found nothing.
    for (size_t i = 0; i < subs.size(); i++)
    {
        uint32_t n = subs[i].first, first = subs[i].second;
        for (uint32_t k = 0; k < n; k++)
            if (segs[first + k].v2 != segs[first + (k + 1) % n].v1)
            {
                P.Add("%s: subsector %zu does not close by vertex number after seg %u (%u then %u)", what, i,
                      first + k, segs[first + k].v2, segs[first + (k + 1) % n].v1);
                break;
            }
    }
}

void CheckGL(const level_lumps_t &lumps, const geometry_t &geo, bool v5, bool closed_convex, bool by_number,
             const std::vector<sample_t> &samples, problems_t &P)
{
    // the marker and its checksum
    std::string marker = lumps.header.size() <= 5 ? "GL_" + lumps.header : "GL_LEVEL";
    // A lump name holds eight characters, so GL_ leaves room for five: MAP01 gives GL_MAP01. A
    // longer level name uses GL_LEVEL, and the real name then has to stand in the marker's text.
    if (!lumps.Has(marker))
        P.Add("GL marker %s missing", marker.c_str());
    else
    {
        const bytes_t &M = lumps.Get(marker);
        std::string text(M.begin(), M.end());
        uLong crc = adler32(1, nullptr, 0);
        const bytes_t &V = lumps.Get("VERTEXES"), &L = lumps.Get("LINEDEFS");
        // The checksum runs over VERTEXES and then LINEDEFS. An empty lump is passed over because
        // adler32 returns its starting value for a null pointer, which would discard what was
        // summed so far.
        if (!V.empty()) crc = adler32(crc, V.data(), (uInt)V.size());
        if (!L.empty()) crc = adler32(crc, L.data(), (uInt)L.size());
        char want[64];
        snprintf(want, sizeof(want), "CHECKSUM=0x%08x\n", (unsigned)crc);
        if (text.find(want) == std::string::npos)
            P.Add("GL marker: no line %s in \"%s\"", want, text.c_str());
        if (text.find("BUILDER=") == std::string::npos || text.find("OPTIONS=--cost ") == std::string::npos)
            P.Add("GL marker: builder or options line missing");
        if (lumps.header.size() > 5 && text.compare(0, 6 + lumps.header.size(), "LEVEL=" + lumps.header) != 0)
            P.Add("GL marker: no LEVEL line first");
    }
    // lump order after the marker
    static const char *gl_order[] = {"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS"};
    auto at = std::find(lumps.order.begin(), lumps.order.end(), marker);
    for (const char *name : gl_order)
    {
        // Each step must find the next name directly after the last, so a lump in between counts
        // as wrong order. A missing marker ends the loop at once.
        if (at == lumps.order.end() || ++at == lumps.order.end() || *at != name)
        {
            P.Add("GL lumps out of order at %s", name);
            break;
        }
    }
    if (!lumps.Get("GL_PVS").empty()) P.Add("GL_PVS not empty");

    const bytes_t &GV = lumps.Get("GL_VERT");
    if (GV.size() < 4 || memcmp(GV.data(), v5 ? "gNd5" : "gNd2", 4) != 0 || (GV.size() - 4) % 8)
    {
        P.Add("GL_VERT: bad magic or size %zu", GV.size());
        return;
    }
    // One list for both kinds of vertex: the level's own first, then those of GL_VERT, whose
    // coordinates are 16.16 fixed point, so 98304 is 1.5.
    std::vector<pt_t> verts = geo.verts;
    size_t num_normal = verts.size();
    for (size_t off = 4; off + 8 <= GV.size(); off += 8)
        verts.push_back({S32(GV, off) / 65536.0, S32(GV, off + 4) / 65536.0});

    uint32_t high = v5 ? 0x80000000u : 0x8000u;
    auto vnum = [&](uint32_t v) -> uint32_t
    {
        // The high bit marks a GL vertex: with 100 level vertices, 0x8005 becomes 105 in the
        // joined list. An ordinary number of 100 or more would silently land on a GL vertex, so it
        // is turned into one that CheckSegRefs rejects.
        if (v & high) return (uint32_t)num_normal + (v & ~high);
        return v < num_normal ? v : 0xFFFFFFFFu;
    };

    const bytes_t &S = lumps.Get("GL_SEGS");
    size_t rec = v5 ? 16 : 10;
    if (S.size() % rec) P.Add("GL_SEGS: size %zu not a multiple of %zu", S.size(), rec);
    std::vector<seg_t> segs;
    for (size_t off = 0; off + rec <= S.size(); off += rec)
    {
        seg_t s;
        if (v5)
        {
            s.v1 = vnum(U32(S, off));
            s.v2 = vnum(U32(S, off + 4));
            // The wider format enlarges vertex and partner numbers only. Linedef and side stay at
            // 16 bits, so one test for 0xFFFF below finds the minisegs of both.
            s.linedef = U16(S, off + 8);
            s.side = U16(S, off + 10);
            uint32_t p = U32(S, off + 12);
            s.partner = (p == 0xFFFFFFFFu) ? -1 : (int64_t)p;
        }
        else
        {
            s.v1 = vnum((uint32_t)U16(S, off));
            s.v2 = vnum((uint32_t)U16(S, off + 2));
            s.linedef = U16(S, off + 4);
            s.side = U16(S, off + 6);
            int p = U16(S, off + 8);
            s.partner = (p == 0xFFFF) ? -1 : p;
        }
        if (s.linedef == 0xFFFF) s.linedef = -1;
        segs.push_back(s);
    }
    CheckSegRefs(segs, verts, true, "GL_SEGS", P);
    auto subs = ReadSubsectors(lumps.Get("GL_SSECT"), v5, P, "GL_SSECT");
    CheckRanges(subs, segs.size(), "GL_SSECT", P);
    // The ring tests use the seg ranges without checking them again.
    if (!P.list.empty()) return;
    if (closed_convex) CheckClosedConvex(subs, segs, verts, "GL_SSECT", P);
    if (by_number) CheckClosedByNumber(subs, segs, "GL_SSECT", P);

    tree_t tree;
    ReadVanillaTree(lumps.Get("GL_NODES"), v5, tree, P, "GL_NODES");
    tree.num_subs = (int)subs.size();
    CheckTreeShape(tree, "GL_NODES", P);
    if (!P.list.empty()) return;
    SubsectorSectors(tree, subs, segs);
    CheckPoints(tree, samples, "GL_NODES", P);
}

// Reads values one after another. A read past the end sets bad, returns 0 and does not move, so
// callers may read a whole record and test bad afterwards. The bytes are held by reference and
// must outlive the reader.
struct reader_t
{
    const bytes_t &b;
    size_t pos;
    bool bad = false;
    uint32_t U32v()
    {
        if (pos + 4 > b.size())
        {
            bad = true;
            return 0;
        }
        uint32_t v = U32(b, pos);
        pos += 4;
        return v;
    }
    int U16v()
    {
        if (pos + 2 > b.size())
        {
            bad = true;
            return 0;
        }
        int v = U16(b, pos);
        pos += 2;
        return v;
    }
    int U8v()
    {
        if (pos + 1 > b.size())
        {
            bad = true;
            return 0;
        }
        return b[pos++];
    }
};

// Decodes a single lump that holds vertices, subsectors, segs and nodes in turn. Each section's
// length is known only from the count in front of it, so they have to be read in this order.
void CheckExtended(const bytes_t &lump, const geometry_t &geo, bool xgl3, bool compressed, bool closed_convex,
                   const std::vector<sample_t> &samples, problems_t &P)
{
    const char *magic = xgl3 ? "XGL3" : (compressed ? "ZNOD" : "XNOD");
    const char *what = xgl3 ? "ZNODES" : "NODES";
    if (lump.size() < 4 || memcmp(lump.data(), magic, 4) != 0)
    {
        P.Add("%s: does not start with %s", what, magic);
        return;
    }
    bytes_t data(lump.begin() + 4, lump.end());
    if (compressed)
    {
        // The stream does not tell its inflated size, so the buffer starts from a guess and is
        // doubled for as long as zlib finds it too small.
        bytes_t out(data.size() * 8 + 1024);
        for (;;)
        {
            uLongf len = out.size();
            int r = uncompress(out.data(), &len, data.data(), data.size());
            if (r == Z_BUF_ERROR)
            {
                out.resize(out.size() * 2);
                continue;
            }
            if (r != Z_OK)
            {
                P.Add("%s: zlib stream does not inflate (%d)", what, r);
                return;
            }
            // Cut to the real length, or the test for bytes left over after the last section would
            // always fail.
            out.resize(len);
            break;
        }
        data = out;
    }

    reader_t R{data, 0};
    uint32_t orig = R.U32v(), extra = R.U32v();
    if (orig != geo.verts.size())
        P.Add("%s: %u ordinary vertices, level has %zu", what, orig, geo.verts.size());
    std::vector<pt_t> verts = geo.verts;
    // The added vertices are numbered from orig on, so the list must have exactly that length
    // before they are appended, even when the count was already reported as wrong.
    verts.resize(orig, pt_t{0, 0});
    // Testing bad as well ends the loop soon after the data does, however large a damaged count
    // may be.
    for (uint32_t i = 0; i < extra && !R.bad; i++)
    {
        double x = (int32_t)R.U32v() / 65536.0;
        double y = (int32_t)R.U32v() / 65536.0;
        verts.push_back({x, y});
    }
    uint32_t nsub = R.U32v();
    std::vector<std::pair<uint32_t, uint32_t>> subs;
    uint32_t first = 0;
    for (uint32_t i = 0; i < nsub && !R.bad; i++)
    {
        uint32_t c = R.U32v();
        // Only the counts are stored. The first seg is their running sum, so counts of 3 and 4
        // give starts of 0 and 3.
        subs.push_back({c, first});
        first += c;
    }
    uint32_t nseg = R.U32v();
    std::vector<seg_t> segs;
    for (uint32_t i = 0; i < nseg && !R.bad; i++)
    {
        seg_t s;
        if (xgl3)
        {
            s.v1 = R.U32v();
            uint32_t p = R.U32v();
            uint32_t l = R.U32v();
            s.side = R.U8v();
            s.partner = (p == 0xFFFFFFFFu) ? -1 : (int64_t)p;
            s.linedef = (l == 0xFFFFFFFFu) ? -1 : (int)l;
            // This format does not store the end vertex. It is filled in from the next seg once
            // the subsector ranges are known to be right.
            s.v2 = 0;
        }
        else
        {
            s.v1 = R.U32v();
            s.v2 = R.U32v();
            s.linedef = R.U16v();
            s.side = R.U8v();
            s.partner = -1;
        }
        segs.push_back(s);
    }
    uint32_t nnode = R.U32v();
    tree_t tree;
    tree.sub_flag = 0x80000000u;
    for (uint32_t i = 0; i < nnode && !R.bad; i++)
    {
        tree_t::node_t n;
        if (xgl3)
        {
            // Here the partition line is 16.16 fixed point, while the other variant stores whole
            // map units in 16 bits.
            n.x = (int32_t)R.U32v() / 65536.0;
            n.y = (int32_t)R.U32v() / 65536.0;
            n.dx = (int32_t)R.U32v() / 65536.0;
            n.dy = (int32_t)R.U32v() / 65536.0;
        }
        else
        {
            n.x = (int16_t)R.U16v();
            n.y = (int16_t)R.U16v();
            n.dx = (int16_t)R.U16v();
            n.dy = (int16_t)R.U16v();
        }
        for (int k = 0; k < 8; k++)
            n.box[k / 4][k % 4] = (int16_t)R.U16v();
        n.child[0] = R.U32v();
        n.child[1] = R.U32v();
        tree.nodes.push_back(n);
    }
    if (R.bad)
    {
        P.Add("%s: sections run past the end", what);
        return;
    }
    if (R.pos != data.size()) P.Add("%s: %zu bytes after the four sections", what, data.size() - R.pos);

    CheckRanges(subs, segs.size(), what, P);
    // Deriving the end vertices below indexes segs by these ranges, so nothing may be wrong up to
    // here.
    if (!P.list.empty()) return;
    if (xgl3)
    {
        // a seg ends where the next seg of its subsector starts
        for (auto &s : subs)
            for (uint32_t k = 0; k < s.first; k++)
                segs[s.second + k].v2 = segs[s.second + (k + 1) % s.first].v1;
    }
    // an XGL3 seg's end is the next seg's start, which an open subsector does not give
    CheckSegRefs(segs, verts, xgl3, what, P, !xgl3 || closed_convex);
    if (xgl3 && closed_convex && P.list.empty()) CheckClosedConvex(subs, segs, verts, what, P);
    tree.num_subs = (int)subs.size();
    CheckTreeShape(tree, what, P);
    if (!P.list.empty()) return;
    SubsectorSectors(tree, subs, segs);
    CheckPoints(tree, samples, what, P);
}

// Whether two linedefs cross away from their vertices: such a map can leave subsectors open.
bool MapHasCrossingLines()
{
    struct line_t
    {
        double x1, y1, x2, y2, lo, hi;
        int v1, v2;
    };
    std::vector<line_t> lines;
    for (const LineDef *L : LineDefs)
    {
        line_t l;
        l.x1 = Vertices[(size_t)L->start]->x / 4096.0, l.y1 = Vertices[(size_t)L->start]->y / 4096.0;
        l.x2 = Vertices[(size_t)L->end]->x / 4096.0, l.y2 = Vertices[(size_t)L->end]->y / 4096.0;
        l.lo = std::min(l.x1, l.x2), l.hi = std::max(l.x1, l.x2);
        l.v1 = L->start, l.v2 = L->end;
        lines.push_back(l);
    }
    // Sorted by left edge, the inner loop can stop at the first line that starts to the right of
    // the current one's right edge, which spares most pairs in a wide map.
    std::sort(lines.begin(), lines.end(), [](const line_t &a, const line_t &b) { return a.lo < b.lo; });
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    for (size_t i = 0; i < lines.size(); i++)
        for (size_t j = i + 1; j < lines.size() && lines[j].lo <= lines[i].hi; j++)
        {
            const line_t &A = lines[i], &B = lines[j];
            // Lines that share a vertex meet there by design.
            if (A.v1 == B.v1 || A.v1 == B.v2 || A.v2 == B.v1 || A.v2 == B.v2) continue;
            double d1 = cross(A.x2 - A.x1, A.y2 - A.y1, B.x1 - A.x1, B.y1 - A.y1);
            double d2 = cross(A.x2 - A.x1, A.y2 - A.y1, B.x2 - A.x1, B.y2 - A.y1);
            double d3 = cross(B.x2 - B.x1, B.y2 - B.y1, A.x1 - B.x1, A.y1 - B.y1);
            double d4 = cross(B.x2 - B.x1, B.y2 - B.y1, A.x2 - B.x1, A.y2 - B.y1);
            // Each line must have the other's ends strictly on opposite sides. For (0,0) to
            // (10,10) and (0,10) to (10,0) the four values are 100, -100, -100 and 100, so they
            // cross. An end lying exactly on the other line gives 0 and does not count.
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                return true;
        }
    return false;
}

} // namespace

// Returns the messages, so an empty list means that nothing was found. Runs against the level
// arrays as they stand, and what must be present in the lumps follows from the expectations passed
// in.
std::vector<std::string> CheckBuiltLevel(const level_lumps_t &lumps, const check_expect_t &asked)
{
    // A copy, because the demand for closed, convex subsectors may be dropped below for this map.
    check_expect_t expect = asked;
    problems_t P;
    geometry_t geo;
    for (const Vertex *v : Vertices)
        geo.verts.push_back({v->x / 4096.0, v->y / 4096.0});
    geo.num_sectors = NumSectors;

    for (const LineDef *L : LineDefs)
        if (L->flags & ((1 << 29) | (1 << 30)))
        {
            P.Add("linedef flags keep the builder's marks");
            break;
        }

    // a map whose linedefs cross can leave subsectors open
    if (expect.closed_convex && MapHasCrossingLines()) expect.closed_convex = false;
    check_points_tested = check_sectors_covered = 0;
    static const std::vector<sample_t> no_samples;
    // The samples are costly to make, so they are fetched only on request. Without them
    // CheckPoints passes and both counters stay at 0.
    const std::vector<sample_t> &samples = expect.point_location ? SamplesOfLevel() : no_samples;

    // a level whose sided linedefs all have zero length has nothing to build a tree from
    bool any_sided = false;
    for (const LineDef *L : LineDefs)
        if ((L->right >= 0 || L->left >= 0) &&
            (Vertices[(size_t)L->start]->x != Vertices[(size_t)L->end]->x ||
             Vertices[(size_t)L->start]->y != Vertices[(size_t)L->end]->y))
            any_sided = true;
    if (!expect.tree)
    {
        // Without a tree these lumps must be empty. Clearing any_sided then skips the node checks,
        // while blockmap and reject are still tested.
        for (const char *name : {"SEGS", "SSECTORS", "NODES", "GL_VERT"})
            if (!lumps.Get(name).empty()) P.Add("%s not empty although there was no tree", name);
        any_sided = false;
    }

    if (expect.udmf)
    {
        CheckExtended(lumps.Get("ZNODES"), geo, true, false, expect.closed_convex, samples, P);
        // For UDMF only ZNODES is checked; the lumps tested below belong to the binary formats.
        return P.list;
    }

    if (expect.xnod && any_sided)
    {
        if (!lumps.Get("SEGS").empty() || !lumps.Get("SSECTORS").empty())
            P.Add("SEGS and SSECTORS must be empty beside extended nodes");
        CheckExtended(lumps.Get("NODES"), geo, false, expect.compress, expect.closed_convex, samples, P);
    }
    else if (any_sided)
        CheckVanilla(lumps, geo, samples, P);

    // GL nodes are checked in addition to the ordinary ones, after them, and against the same
    // samples.
    if (expect.gl && any_sided)
        CheckGL(lumps, geo, expect.gl_v5, expect.closed_convex, expect.closed_by_number, samples, P);
    else if (lumps.Has("GL_VERT"))
        P.Add("GL lumps written although not asked for");

    CheckBlockmap(lumps.Get("BLOCKMAP"), P);
    CheckReject(lumps.Get("REJECT"), P);
    return P.list;
}
