// Times GetNearObject for each searchable kind on MAP12 of freedoom2.wad (the largest Freedoom map),
// from 10,000 random points inside the map's bounds. The map comes in through the map loader, as in
// the editor.
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "view/view_services.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

struct point_t
{
    double x, y;
};

std::vector<point_t> points;

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    const char *path = "/usr/share/games/doom/freedoom2.wad";
    opt_quiet = true;
    // kept open for the whole run, as the editor keeps its IWAD
    Wad_file *wad = Wad_file::Open(path, 'r');
    int16_t level = wad ? wad->LevelFind("MAP12") : -1;
    if (level < 0)
    {
        fprintf(stderr, "cannot read MAP12 of %s\n", path);
        exit(1);
    }
    LoadLevel(wad, level);
    fprintf(stderr, "MAP12: %d linedefs, %d vertices, %d things, %d sectors\n", NumLineDefs, NumVertices,
            NumThings, NumSectors);

    MapBounds_Recalc();
    std::mt19937 rng(20240601);
    std::uniform_real_distribution<double> rx(bounds_min_x, bounds_max_x);
    std::uniform_real_distribution<double> ry(bounds_min_y, bounds_max_y);
    for (int i = 0; i < 10000; i++)
        points.push_back({rx(rng), ry(rng)});

    grid.Scale = 1.0;
}

void BM_GetNearObject(benchmark::State &state)
{
    Setup();
    obj_kind_e kind = (obj_kind_e)state.range(0);
    size_t i = 0;
    obj_ref_c ref;
    for (auto _ : state)
    {
        const point_t &p = points[i];
        GetNearObject(ref, kind, p.x, p.y);
        benchmark::DoNotOptimize(ref);
        if (++i == points.size())
            i = 0;
    }
    state.SetLabel(kind == OBJ_THINGS     ? "things"
                   : kind == OBJ_LINEDEFS ? "linedefs"
                   : kind == OBJ_VERTICES ? "vertices"
                                          : "sectors");
}

BENCHMARK(BM_GetNearObject)
    ->Arg(OBJ_THINGS)
    ->Arg(OBJ_LINEDEFS)
    ->Arg(OBJ_VERTICES)
    ->Arg(OBJ_SECTORS)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10000);

} // namespace

BENCHMARK_MAIN();
