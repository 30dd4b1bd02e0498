// What the map-editing benchmarks share: a millisecond clock and the generated grid of square sectors
// they time the editor on, built straight into the level arrays and saved with the editor's saver into
// a PWAD of its own (MAP01), so that each benchmark then reads it back through the loader.
// Header only: every .cpp file in this folder is a program of its own.
#ifndef VARNEL_BENCH_GRID_H
#define VARNEL_BENCH_GRID_H

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

inline double Bench_NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clears the level and builds cells x cells square sectors of 64 units (sector i * cells + j is the
// cell at x = i, y = j), the inner walls two-sided, the outer ones one-sided facing in.
inline void Bench_BuildGrid(int cells)
{
    BA_ClearAll();
    const int size = 64;
    auto vert = [&](int i, int j) { return i * (cells + 1) + j; };
    for (int i = 0; i <= cells; i++)
        for (int j = 0; j <= cells; j++)
        {
            Vertex *V = new Vertex();
            V->x = i * size * 4096;
            V->y = j * size * 4096;
            Vertices.push_back(V);
        }
    for (int i = 0; i < cells * cells; i++)
    {
        Sector *S = new Sector();
        S->SetDefaults();
        Sectors.push_back(S);
    }
    auto sector_of = [&](int i, int j)
    { return (i < 0 || j < 0 || i >= cells || j >= cells) ? -1 : i * cells + j; };
    auto side = [&](int sec)
    {
        if (sec < 0) return -1;
        SideDef *SD = new SideDef();
        SD->sector = sec;
        SD->SetDefaults(false);
        SideDefs.push_back(SD);
        return NumSideDefs - 1;
    };
    auto line = [&](int a, int b, int right_sec, int left_sec)
    {
        LineDef *L = new LineDef();
        L->start = a;
        L->end = b;
        L->right = side(right_sec);
        L->left = side(left_sec);
        if (L->right < 0)
        {
            std::swap(L->start, L->end);
            std::swap(L->right, L->left);
        }
        L->flags = (L->left >= 0) ? 0x4 : 0x1;
        if (L->left >= 0)
        {
            SideDefs[L->right]->SetDefaults(true);
            SideDefs[L->left]->SetDefaults(true);
        }
        LineDefs.push_back(L);
    };
    // vertical lines at x = i: right side (looking up) is +x, the cell (i, j)
    for (int i = 0; i <= cells; i++)
        for (int j = 0; j < cells; j++)
            line(vert(i, j), vert(i, j + 1), sector_of(i, j), sector_of(i - 1, j));
    // horizontal lines at y = j, running towards +x: right side is -y, the cell (i, j - 1)
    for (int j = 0; j <= cells; j++)
        for (int i = 0; i < cells; i++)
            line(vert(i, j), vert(i + 1, j), sector_of(i, j - 1), sector_of(i, j));
}

// Saves the level arrays as MAP01 of a new PWAD at `path` (no node building); exits on failure.
inline void Bench_SaveGrid(const std::string &path)
{
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    edit_wad = wad;
    bsp_on_save = false;
    if (!SaveLevel("MAP01"))
    {
        fprintf(stderr, "cannot save the generated map\n");
        exit(1);
    }
    edit_wad = nullptr;
    delete wad;
}

// A map a benchmark times the editor on: a level of an open WAD.
struct bench_map_t
{
    std::string label;
    Wad_file *wad;
    int16_t level;
    std::string made; // the generated file, removed by Bench_CloseMaps
};

// The two maps the editing benchmarks time: MAP12 of the IWAD at iwad_path and a grid of cells x cells
// sectors, which write_grid (Bench_BuildGrid and Bench_SaveGrid when null) writes into a new PWAD in a
// temporary folder named after the benchmark, read back by the loader. Exits when either cannot be read.
inline std::vector<bench_map_t> Bench_OpenMaps(const char *iwad_path, const char *bench, int cells,
                                               void (*write_grid)(const std::string &path,
                                                                  int cells) = nullptr)
{
    Wad_file *iwad = Wad_file::Open(iwad_path, 'r');
    int16_t map12 = iwad ? iwad->LevelFind("MAP12") : -1;
    if (map12 < 0)
    {
        fprintf(stderr, "cannot read MAP12 of %s\n", iwad_path);
        exit(1);
    }

    std::string tmpl = std::string("/tmp/") + bench + "-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
    {
        fprintf(stderr, "cannot make a folder for the generated map\n");
        exit(1);
    }
    std::string gen_path = tmpl + "/grid.wad";
    if (write_grid)
        write_grid(gen_path, cells);
    else
    {
        Bench_BuildGrid(cells);
        Bench_SaveGrid(gen_path);
    }
    Wad_file *gen = Wad_file::Open(gen_path.c_str(), 'r');
    int16_t level = gen ? gen->LevelFind("MAP01") : -1;
    if (level < 0)
    {
        fprintf(stderr, "cannot read back the generated map\n");
        exit(1);
    }
    return {{"MAP12", iwad, map12, ""},
            {"grid " + std::to_string(cells) + "x" + std::to_string(cells), gen, level, gen_path}};
}

// Closes the maps of Bench_OpenMaps and removes the generated one with its folder.
inline void Bench_CloseMaps(std::vector<bench_map_t> &maps)
{
    for (bench_map_t &m : maps)
    {
        delete m.wad;
        if (m.made.empty()) continue;
        unlink(m.made.c_str());
        rmdir(m.made.substr(0, m.made.rfind('/')).c_str());
    }
    maps.clear();
}

#endif
