// Times GetNearObject for each searchable kind on MAP12 of freedoom2.wad (the largest Freedoom map),
// from 10,000 random points inside the map's bounds. The map's lumps are read straight from the WAD.
#include "document/e_basis.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "view/view_services.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

int16_t S16(const uint8_t *p) { return (int16_t)(p[0] | (p[1] << 8)); }
int U16Ref(const uint8_t *p)
{
    int v = p[0] | (p[1] << 8);
    return v == 0xFFFF ? -1 : v;
}
int32_t S32(const uint8_t *p) { return (int32_t)(p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24)); }

bool LoadMap(const char *path, const char *map_name)
{
    FILE *fp = fopen(path, "rb");
    if (!fp)
        return false;
    std::vector<uint8_t> wad;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        wad.insert(wad.end(), buf, buf + n);
    fclose(fp);

    if (wad.size() < 12)
        return false;
    int num_lumps = S32(&wad[4]);
    int dir = S32(&wad[8]);
    if (num_lumps < 0 || dir < 0 || (size_t)dir + (size_t)num_lumps * 16 > wad.size())
        return false;

    int marker = -1;
    for (int i = 0; i < num_lumps; i++)
        if (strncmp((const char *)&wad[dir + i * 16 + 8], map_name, 8) == 0)
            marker = i;
    if (marker < 0 || marker + 5 >= num_lumps)
        return false;

    auto lump = [&](int i, int *len) -> const uint8_t * {
        const uint8_t *e = &wad[dir + i * 16];
        *len = S32(e + 4);
        return &wad[S32(e)];
    };

    int len;
    const uint8_t *p = lump(marker + 1, &len); // THINGS
    for (int i = 0; i + 10 <= len; i += 10)
    {
        Thing *T = new Thing{};
        T->x = S16(p + i) * 4096;
        T->y = S16(p + i + 2) * 4096;
        T->angle = S16(p + i + 4);
        T->type = S16(p + i + 6);
        T->options = S16(p + i + 8);
        Things.push_back(T);
    }
    p = lump(marker + 2, &len); // LINEDEFS
    for (int i = 0; i + 14 <= len; i += 14)
    {
        LineDef *L = new LineDef{};
        L->start = U16Ref(p + i);
        L->end = U16Ref(p + i + 2);
        L->flags = S16(p + i + 4);
        L->type = S16(p + i + 6);
        L->tag = S16(p + i + 8);
        L->right = U16Ref(p + i + 10);
        L->left = U16Ref(p + i + 12);
        LineDefs.push_back(L);
    }
    p = lump(marker + 3, &len); // SIDEDEFS
    for (int i = 0; i + 30 <= len; i += 30)
    {
        SideDef *S = new SideDef{};
        S->sector = S16(p + i + 28);
        SideDefs.push_back(S);
    }
    p = lump(marker + 4, &len); // VERTEXES
    for (int i = 0; i + 4 <= len; i += 4)
    {
        Vertex *V = new Vertex{};
        V->x = S16(p + i) * 4096;
        V->y = S16(p + i + 2) * 4096;
        Vertices.push_back(V);
    }
    p = lump(marker + 5, &len); // SECTORS
    for (int i = 0; i + 26 <= len; i += 26)
        Sectors.push_back(new Sector{});
    return true;
}

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    const char *path = "/usr/share/games/doom/freedoom2.wad";
    if (!LoadMap(path, "MAP12"))
    {
        fprintf(stderr, "cannot read MAP12 of %s\n", path);
        exit(1);
    }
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
