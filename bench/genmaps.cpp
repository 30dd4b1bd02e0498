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
#include "support/bsp_check.h"

static int wall_tex, floor_tex, ceil_tex;

// The shapes come bare from the node-builder tests' builders; the maps get their textures and light
// here: every sector lit 160 with a floor and a ceiling flat, the walls of one-sided lines textured,
// the rest "-".
static void Dress()
{
    for (Sector *s : Sectors)
    {
        s->floor_h = 0;
        s->ceil_h = 128;
        s->floor_tex = floor_tex;
        s->ceil_tex = ceil_tex;
        s->light = 160;
    }
    int none = BA_InternString("-");
    for (SideDef *sd : SideDefs)
        sd->upper_tex = sd->lower_tex = sd->mid_tex = none;
    for (LineDef *L : LineDefs)
        if (L->left < 0) SideDefs[L->right]->mid_tex = wall_tex;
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
    MakeSquareGrid(n);
    Dress();
    AddPlayerStart(32, 32);
}

static void MakePillars(int n)
{
    MakePillarRoom(n);
    Dress();
    AddPlayerStart(4, 4);
}

static bool Write(const std::string &path, bool udmf)
{
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    if (!wad) return false;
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
    } maps[] = {{"grid", 50},    {"grid", 100},    {"grid", 127},   {"pillars", 25},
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
