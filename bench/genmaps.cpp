// genmaps OUT_DIR
// Writes the maps the node builder is timed on beside Freedoom's, each as MAP01 of its own PWAD, saved by
// the editor's own saver in Doom and in UDMF form ("NAME-doom.wad", "NAME-udmf.wad"):
//   gridN     N x N square sectors of 64 units, the inner walls two-sided (many sectors, a big REJECT);
//   pillarsN  one square sector holding N x N square pillars turned by atan(1/2), one in each 64-unit
//             cell (long runs of minisegs, many diagonal splits).
// Prints the names of the files written, one a line.
#include <cstdio>
#include <string>

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"

static int wall_tex, floor_tex, ceil_tex;

static int AddVertex(int x, int y)
{
    Vertex *v = new Vertex();
    v->x = x * 4096;
    v->y = y * 4096;
    Vertices.push_back(v);
    return NumVertices - 1;
}

static int AddSector()
{
    Sector *s = new Sector();
    s->floor_h = 0;
    s->ceil_h = 128;
    s->floor_tex = floor_tex;
    s->ceil_tex = ceil_tex;
    s->light = 160;
    Sectors.push_back(s);
    return NumSectors - 1;
}

static int AddSide(int sector, bool two_sided)
{
    if (sector < 0)
        return -1;
    SideDef *sd = new SideDef();
    sd->upper_tex = sd->lower_tex = sd->mid_tex = BA_InternString("-");
    if (!two_sided)
        sd->mid_tex = wall_tex;
    sd->sector = sector;
    SideDefs.push_back(sd);
    return NumSideDefs - 1;
}

// A wall from v1 to v2 whose right side faces right_sector and left side left_sector (-1: none).
static void AddLine(int v1, int v2, int right_sector, int left_sector)
{
    bool two = right_sector >= 0 && left_sector >= 0;
    LineDef *L = new LineDef();
    L->start = v1;
    L->end = v2;
    L->right = AddSide(right_sector, two);
    L->left = AddSide(left_sector, two);
    L->flags = two ? 4 : 1;
    LineDefs.push_back(L);
}

static void AddPlayerStart(int x, int y)
{
    Thing *t = new Thing();
    t->x = x * 4096;
    t->y = y * 4096;
    t->angle = 90;
    t->type = 1;
    t->options = 7;
    Things.push_back(t);
}

static void MakeGrid(int n)
{
    for (int i = 0; i < n * n; i++)
        AddSector();
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            AddVertex(x * 64, y * 64);
    auto V = [n](int x, int y) { return y * (n + 1) + x; };
    auto S = [n](int x, int y) { return (x < 0 || y < 0 || x >= n || y >= n) ? -1 : y * n + x; };
    for (int y = 0; y <= n; y++)
        for (int x = 0; x < n; x++)
        {
            int below = S(x, y - 1), above = S(x, y);
            if (below >= 0)
                AddLine(V(x, y), V(x + 1, y), below, above);
            else
                AddLine(V(x + 1, y), V(x, y), above, -1);
        }
    for (int x = 0; x <= n; x++)
        for (int y = 0; y < n; y++)
        {
            int right = S(x, y), left = S(x - 1, y);
            if (right >= 0)
                AddLine(V(x, y), V(x, y + 1), right, left);
            else
                AddLine(V(x, y + 1), V(x, y), left, -1);
        }
    AddPlayerStart(32, 32);
}

static void MakePillars(int n)
{
    int s = AddSector();
    int w = n * 64;
    int c0 = AddVertex(0, 0), c1 = AddVertex(0, w), c2 = AddVertex(w, w), c3 = AddVertex(w, 0);
    AddLine(c0, c1, s, -1);
    AddLine(c1, c2, s, -1);
    AddLine(c2, c3, s, -1);
    AddLine(c3, c0, s, -1);
    const int a = 16, b = 8;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
        {
            int cx = x * 64 + 32, cy = y * 64 + 32;
            // counter-clockwise, so that the walls face out into the room
            int p0 = AddVertex(cx + a, cy + b), p1 = AddVertex(cx - b, cy + a);
            int p2 = AddVertex(cx - a, cy - b), p3 = AddVertex(cx + b, cy - a);
            AddLine(p0, p1, s, -1);
            AddLine(p1, p2, s, -1);
            AddLine(p2, p3, s, -1);
            AddLine(p3, p0, s, -1);
        }
    AddPlayerStart(4, 4);
}

static bool Write(const std::string &path, bool udmf)
{
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    if (!wad)
        return false;
    edit_wad = wad;
    Level_format = udmf ? MAPF_UDMF : MAPF_Doom;
    Level_namespace = udmf ? "doom" : "";
    bool ok = SaveLevel("MAP01");
    edit_wad = nullptr;
    delete wad;
    return ok;
}

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: genmaps OUT_DIR\n");
        return 1;
    }
    opt_quiet = true;
    bsp_on_save = false;
    wall_tex = BA_InternString("STARTAN3");
    floor_tex = BA_InternString("FLOOR4_8");
    ceil_tex = BA_InternString("CEIL3_5");

    struct
    {
        const char *shape;
        int n;
    } maps[] = {{"grid", 50}, {"grid", 100}, {"grid", 127}, {"pillars", 25},
                {"pillars", 50}, {"pillars", 100}, {"pillars", 127}};
    for (auto &m : maps)
    {
        BA_ClearAll();
        if (m.shape[0] == 'g')
            MakeGrid(m.n);
        else
            MakePillars(m.n);
        for (bool udmf : {false, true})
        {
            char name[64];
            snprintf(name, sizeof(name), "%s%d-%s.wad", m.shape, m.n, udmf ? "udmf" : "doom");
            std::string path = std::string(argv[1]) + "/" + name;
            if (!Write(path, udmf))
            {
                fprintf(stderr, "genmaps: writing %s failed\n", path.c_str());
                return 1;
            }
            printf("%s\n", path.c_str());
        }
    }
    return 0;
}
