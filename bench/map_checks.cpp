// Times the six groups of map checks (vertices, sectors, linedefs, things, textures, tags) on MAP12 of
// freedoom2.wad and on generated grids of square sectors with a monster in every cell, up to about
// 100,000 linedefs (224 x 224 cells), each written with the editor's saver and read back with its
// loader, with the game's definitions and the IWAD's textures loaded as at start-up. Every group runs
// its finders exactly as its dialog does (the dialog closes at once without a window). The figures per
// line show how each group grows with the map.
// Usage: map_checks [iwad]   (default /usr/share/games/doom/freedoom2.wad); run from anywhere: the
// definitions are read from the build folder above this program.
#include "app/main.h"
#include "app/wiring.h"
#include "bench_grid.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_checks.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The build folder: this program lives in its "bench" folder.
std::string BuildDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return ".";
    std::string path(buf, (size_t)n);
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/'));
}

// A grid of cells x cells square sectors of 64 units, inner walls two-sided, a monster in every cell,
// the four player starts and four deathmatch starts; saved into a PWAD of its own.
void WriteGridMap(const std::string &path, int cells)
{
    Bench_BuildGrid(cells);
    auto thing = [](int x, int y, int type)
    {
        Thing *T = new Thing();
        T->x = x * 4096;
        T->y = y * 4096;
        T->type = type;
        T->options = 7;
        Things.push_back(T);
    };
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++)
            thing(i * 64 + 32, j * 64 + 32, 3004);
    for (int k = 0; k < 4; k++)
    {
        thing(16 + 8 * k, 8, 1 + k);
        thing(16 + 8 * k, 56, 11);
    }

    Bench_SaveGrid(path);
}

struct group_t
{
    const char *name;
    check_result_e (*run)(int);
};

const group_t groups[] = {{"vertices", &Checks_Vertices}, {"sectors", &Checks_Sectors},
                          {"linedefs", &Checks_LineDefs}, {"things", &Checks_Things},
                          {"textures", &Checks_Textures}, {"tags", &Checks_Tags}};

// The median of runs of one group, in ms.
double TimeGroup(const group_t &g, int runs)
{
    std::vector<double> t;
    for (int r = 0; r < runs; r++)
    {
        double start = Bench_NowMs();
        g.run(0);
        t.push_back(Bench_NowMs() - start);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void TimeMap(const char *label, Wad_file *wad, int16_t level, int runs)
{
    LoadLevel(wad, level);
    Level_name = wad->GetLump(wad->LevelHeader(level))->Name();
    MapBounds_Recalc();
    NearObject_InvalidateIndex();

    printf("%-14s %7d lines %6d things", label, NumLineDefs, NumThings);
    double total = 0;
    for (const group_t &g : groups)
    {
        double ms = TimeGroup(g, runs);
        total += ms;
        printf("  %s %8.1f", g.name, ms);
    }
    printf("  | all %8.1f ms  (%.2f us per line)\n", total, 1000.0 * total / NumLineDefs);
    fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Iwad_name = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    opt_quiet = true;
    install_dir = BuildDir();
    char tmpl[] = "/tmp/map_checks-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    home_dir = tmpl;
    Port_name = "vanilla";

    App_RegisterLayers();
    Edit_InitState();
    Main_LoadResources();

    int16_t map12 = game_wad ? game_wad->LevelFind("MAP12") : -1;
    if (map12 < 0)
    {
        fprintf(stderr, "cannot read MAP12 of %s\n", Iwad_name.c_str());
        return 1;
    }
    printf("map checks, median of 5 runs per group, ms\n");
    TimeMap("MAP12", game_wad, map12, 5);

    for (int cells : {28, 56, 112, 224})
    {
        std::string path = std::string(tmpl) + "/grid" + std::to_string(cells) + ".wad";
        WriteGridMap(path, cells);
        Wad_file *gen = Wad_file::Open(path.c_str(), 'r');
        char label[32];
        snprintf(label, sizeof(label), "grid %dx%d", cells, cells);
        TimeMap(label, gen, gen->LevelFind("MAP01"), cells >= 224 ? 3 : 5);
        BA_ClearAll();
        delete gen;
        unlink(path.c_str());
    }
    rmdir(tmpl);
    return 0;
}
