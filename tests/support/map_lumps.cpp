// Test builders for binary map lumps and the text snapshot of the level.
#include "support/map_lumps.h"

#include "document/e_basis.h"
#include "support/wad_builder.h"

#include <cstring>

// Shorter names are filled up with zero bytes, "FLAT1" with three; a name of eight letters has no
// terminator, and a longer one is cut.
std::string Name8(const char *name)
{
    std::string s(8, '\0');
    memcpy(&s[0], name, strnlen(name, 8));
    return s;
}

// Five 16-bit fields make 10 bytes. The coordinates go in as given, without the scaling by 4096
// that the loaded level uses.
std::string DoomThing(int x, int y, int angle, int type, int options)
{
    return LE16(x) + LE16(y) + LE16(angle) + LE16(type) + LE16(options);
}

// Seven 16-bit fields, the special and five argument bytes make 20 bytes.
std::string HexenThing(int tid, int x, int y, int height, int angle, int type, int options, int special,
                       const std::vector<int> &args)
{
    std::string s = LE16(tid) + LE16(x) + LE16(y) + LE16(height) + LE16(angle) + LE16(type) + LE16(options);
    // The special has one byte here, so only its low eight bits are kept.
    s += (char)special;
    // Exactly five argument bytes are written whatever the list's length: {10, 20} gives 10, 20,
    // 0, 0, 0, and a sixth value is ignored.
    for (int i = 0; i < 5; i++)
        s += (char)(i < (int)args.size() ? args[i] : 0);
    return s;
}

// Seven 16-bit fields, 14 bytes.
std::string DoomLineDef(int start, int end, int flags, int type, int tag, int right, int left)
{
    return LE16(start) + LE16(end) + LE16(flags) + LE16(type) + LE16(tag) + LE16(right) + LE16(left);
}

// The special byte and its five arguments stand where the DOOM record has type and tag, which
// makes 16 bytes.
std::string HexenLineDef(int start, int end, int flags, int special, const std::vector<int> &args, int right,
                         int left)
{
    std::string s = LE16(start) + LE16(end) + LE16(flags);
    s += (char)special;
    for (int i = 0; i < 5; i++)
        s += (char)(i < (int)args.size() ? args[i] : 0);
    return s + LE16(right) + LE16(left);
}

// The names are stored upper, lower, middle, while LevelSnapshotText lists the middle one second.
// The record has 30 bytes.
std::string SideDefRec(int x_off, int y_off, const char *upper, const char *lower, const char *mid,
                       int sector)
{
    return LE16(x_off) + LE16(y_off) + Name8(upper) + Name8(lower) + Name8(mid) + LE16(sector);
}

std::string VertexRec(int x, int y)
{
    return LE16(x) + LE16(y);
}

// Two heights, two 8-byte names and three more numbers make 26 bytes.
std::string SectorRec(int floor_h, int ceil_h, const char *floor_tex, const char *ceil_tex, int light,
                      int type, int tag)
{
    return LE16(floor_h) + LE16(ceil_h) + Name8(floor_tex) + Name8(ceil_tex) + LE16(light) + LE16(type) +
           LE16(tag);
}

// Texture names are looked up as text because their string offsets may differ between two loads of
// the same map, which would make equal levels look different.
std::vector<std::vector<std::string>> LevelSnapshotText()
{
    std::vector<std::vector<std::string>> snap(5);
    // The trailing space keeps neighbours apart: 1, 23 and 12, 3 would otherwise both read 123.
    auto num = [](int v) { return std::to_string(v) + " "; };
    // The quotes keep an empty name visible as ''.
    auto name = [](int offset) { return std::string("'") + BA_GetString(offset) + "' "; };

    for (const Thing *t : Things)
    {
        std::string s;
        for (int v : {t->x, t->y, t->angle, t->type, t->options, t->height, t->tid, t->special})
            s += num(v);
        for (int a : t->args)
            s += num(a);
        snap[OBJ_THINGS].push_back(s);
    }
    for (const LineDef *L : LineDefs)
    {
        std::string s;
        for (int v : {L->start, L->end, L->right, L->left, L->flags, L->type, L->tag})
            s += num(v);
        for (int a : L->args)
            s += num(a);
        snap[OBJ_LINEDEFS].push_back(s);
    }
    for (const SideDef *S : SideDefs)
        snap[OBJ_SIDEDEFS].push_back(num(S->x_offset) + num(S->y_offset) + name(S->upper_tex) +
                                     name(S->mid_tex) + name(S->lower_tex) + num(S->sector));
    for (const Vertex *V : Vertices)
        snap[OBJ_VERTICES].push_back(num(V->x) + num(V->y));
    for (const Sector *S : Sectors)
        snap[OBJ_SECTORS].push_back(num(S->floor_h) + num(S->ceil_h) + name(S->floor_tex) +
                                    name(S->ceil_tex) + num(S->light) + num(S->type) + num(S->tag));
    return snap;
}
