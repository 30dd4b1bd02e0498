// Direct level building for tests.
#include "support/level_builder.h"

// A group of changes that a stopped test left open is aborted before the clearing, so BA_ClearAll
// doesn't run with one pending. The two flags are reset last, so nothing the abort or the clear
// does can leave them set.
void TestLevel_Clear()
{
    if (cur_group) BA_Abort(true);
    BA_ClearAll();
    level_modified = 0;
    basis_changed = false;
}

int TestLevel_AddVertex(int x, int y)
{
    Vertex *V = new Vertex();
    // Level coordinates are stored in 4096ths of a map unit: x = 64 becomes 262144.
    V->x = x * 4096;
    V->y = y * 4096;
    Vertices.push_back(V);
    return NumVertices - 1;
}

int TestLevel_AddSector(int floor_h, int ceil_h, int light)
{
    Sector *S = new Sector();
    S->floor_h = floor_h;
    S->ceil_h = ceil_h;
    S->light = light;
    // Texture fields hold the offset of an interned string, not the text.
    S->floor_tex = BA_InternString("FLAT1");
    S->ceil_tex = BA_InternString("CEIL1_1");
    Sectors.push_back(S);
    return NumSectors - 1;
}

int TestLevel_AddSideDef(int sector)
{
    SideDef *SD = new SideDef();
    SD->sector = sector;
    SD->SetDefaults(false);
    SideDefs.push_back(SD);
    return NumSideDefs - 1;
}

int TestLevel_AddLineDef(int start, int end, int right, int left)
{
    LineDef *L = new LineDef();
    L->start = start;
    L->end = end;
    L->right = right;
    L->left = left;
    LineDefs.push_back(L);
    return NumLineDefs - 1;
}

int TestLevel_AddThing(int x, int y, int type)
{
    Thing *T = new Thing();
    T->x = x * 4096;
    T->y = y * 4096;
    T->type = type;
    Things.push_back(T);
    return NumThings - 1;
}

int TestLevel_AddRoom(int x1, int y1, int x2, int y2, int sector)
{
    // The corners run clockwise with y pointing up, so the right side of each line faces into the
    // room: the first goes up along x1 with the inside at larger x.
    int v[4] = {TestLevel_AddVertex(x1, y1), TestLevel_AddVertex(x1, y2), TestLevel_AddVertex(x2, y2),
                TestLevel_AddVertex(x2, y1)};
    int first = NumLineDefs;
    // At i = 3 the modulo leads back to v[0] and closes the loop.
    for (int i = 0; i < 4; i++)
        TestLevel_AddLineDef(v[i], v[(i + 1) % 4], TestLevel_AddSideDef(sector));
    return first;
}

template <typename T> static std::vector<std::vector<int>> Fields(const std::vector<T *> &arr)
{
    std::vector<std::vector<int>> out;
    for (const T *rec : arr)
    {
        // Reads the record as a plain run of ints, so a field of another kind would be compared by
        // its raw bits.
        const int *f = reinterpret_cast<const int *>(rec);
        out.emplace_back(f, f + sizeof(T) / sizeof(int));
    }
    return out;
}

level_snapshot_t TestLevel_Snapshot()
{
    level_snapshot_t snap(5);
    snap[OBJ_THINGS] = Fields(Things);
    snap[OBJ_LINEDEFS] = Fields(LineDefs);
    snap[OBJ_SIDEDEFS] = Fields(SideDefs);
    snap[OBJ_VERTICES] = Fields(Vertices);
    snap[OBJ_SECTORS] = Fields(Sectors);
    return snap;
}
