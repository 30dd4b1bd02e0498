// Times GetNearObject for each searchable kind on MAP12 of freedoom2.wad (the largest Freedoom map),
// from 10,000 random points inside the map's bounds, at the usual scale and zoomed out as far as the
// view goes (where the pick tolerances are widest); beside it the plain full scan that the index must
// agree with, and the rebuild of the index that the first search after a change pays. The map comes
// in through the map loader, as in the editor.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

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
    if (done) return;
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
    App_RegisterLayers();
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

const char *KindName(obj_kind_e kind)
{
    return kind == OBJ_THINGS     ? "things"
           : kind == OBJ_LINEDEFS ? "linedefs"
           : kind == OBJ_VERTICES ? "vertices"
                                  : "sectors";
}

// range(0): the kind; range(1): the scale as 1 / range(1) pixels per map unit.
template <bool full_scan> void Query(benchmark::State &state)
{
    Setup();
    obj_kind_e kind = (obj_kind_e)state.range(0);
    grid.Scale = 1.0 / (double)state.range(1);
    // the index is built before the clock starts; BM_RebuildIndex times that
    obj_ref_c ref;
    GetNearObject(ref, kind, points[0].x, points[0].y);

    size_t i = 0;
    for (auto _ : state)
    {
        const point_t &p = points[i];
        if (full_scan)
            GetNearObjectFullScan(ref, kind, p.x, p.y);
        else
            GetNearObject(ref, kind, p.x, p.y);
        benchmark::DoNotOptimize(ref);
        if (++i == points.size()) i = 0;
    }
    state.SetLabel(std::string(KindName(kind)) + (state.range(1) == 1 ? "" : ", zoomed out"));
    grid.Scale = 1.0;
}

void BM_GetNearObject(benchmark::State &state)
{
    Query<false>(state);
}
void BM_FullScan(benchmark::State &state)
{
    Query<true>(state);
}

void KindsAndScales(benchmark::internal::Benchmark *b)
{
    for (int scale : {1, 64})
        for (int kind : {OBJ_THINGS, OBJ_LINEDEFS, OBJ_VERTICES, OBJ_SECTORS})
            b->Args({kind, scale});
}

BENCHMARK(BM_GetNearObject)->Apply(KindsAndScales)->Unit(benchmark::kMicrosecond)->Iterations(10000);
BENCHMARK(BM_FullScan)->Apply(KindsAndScales)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// A change of the level drops the index; the next search of each grid builds it again.
void BM_RebuildIndex(benchmark::State &state)
{
    Setup();
    obj_ref_c ref;
    size_t i = 0;
    for (auto _ : state)
    {
        NearObject_InvalidateIndex();
        GetNearObject(ref, OBJ_LINEDEFS, points[i].x, points[i].y);
        GetNearObject(ref, OBJ_VERTICES, points[i].x, points[i].y);
        benchmark::DoNotOptimize(ref);
        if (++i == points.size()) i = 0;
    }
    state.SetLabel("linedef and vertex grids");
}

BENCHMARK(BM_RebuildIndex)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
