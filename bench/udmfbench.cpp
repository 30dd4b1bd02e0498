// Speed of the text map reader and writer on a generated map: a grid of square sectors with 100,000
// linedefs (or the count given as the first argument), a thing in every sector. Prints the text size,
// the writer's and the reader's time and rate in memory, then the time of saving the map into a PWAD and
// loading it back through the editor's own save and load; best of several runs. With a second argument
// the PWAD is kept there (as MAP01), for other tools to read. Nodes are not built.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_udmf.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A grid of cells wide enough for the wanted count of linedefs; lines are made row by row until there
// are that many.
static void MakeGridLevel(int want_lines)
{
    BA_ClearAll();
    Level_format = MAPF_UDMF;
    Level_namespace = "zdoom";

    int cells = 1;
    while (2 * cells * (cells + 1) < want_lines)
        cells++;
    const int size = 64 * 4096;
    const char *walls[] = {"STARTAN3", "BROWN1", "GRAY1", "COMPBLUE", "SUPPORT2", "METAL"};
    const char *flats[] = {"FLAT1", "FLOOR4_8", "CEIL3_5", "NUKAGE1"};

    for (int y = 0; y <= cells; y++)
        for (int x = 0; x <= cells; x++)
            Vertices.push_back(new Vertex{x * size, y * size + (x % 7) * 512});
    for (int y = 0; y < cells; y++)
        for (int x = 0; x < cells; x++)
        {
            int n = y * cells + x;
            Sector *sec = new Sector{(n % 5) * 8,
                                     128 + (n % 3) * 16,
                                     BA_InternString(flats[n % 4]),
                                     BA_InternString(flats[(n + 1) % 4]),
                                     160 + (n % 6) * 16,
                                     n % 9 ? 0 : 9,
                                     n % 11 ? 0 : n};
            Sectors.push_back(sec);
            Thing *th = new Thing{};
            th->x = x * size + size / 2;
            th->y = y * size + size / 2;
            th->angle = (n % 8) * 45;
            th->type = 2001 + n % 30;
            th->options = 0x7 | (n % 2 ? 0x8 : 0);
            Things.push_back(th);
        }

    auto vertex = [&](int x, int y) { return y * (cells + 1) + x; };
    auto side = [&](int sector)
    {
        SideDef *sd = new SideDef{};
        sd->sector = sector;
        sd->x_offset = (sector * 13) % 64;
        sd->upper_tex = BA_InternString("-");
        sd->mid_tex = BA_InternString(walls[sector % 6]);
        sd->lower_tex = BA_InternString("-");
        SideDefs.push_back(sd);
        return NumSideDefs - 1;
    };
    // a line between cells a (right) and b (left); -1 is outside the grid
    auto line = [&](int v1, int v2, int a, int b)
    {
        if (NumLineDefs >= want_lines) return;
        LineDef *ld = new LineDef{v1, v2, -1, -1, 0, 0, 0, {0, 0, 0, 0}};
        if (a < 0)
        {
            std::swap(ld->start, ld->end);
            std::swap(a, b);
        }
        ld->right = side(a);
        if (b >= 0)
        {
            ld->left = side(b);
            ld->flags = 0x4;
            SideDefs[ld->right]->mid_tex = BA_InternString("-");
            SideDefs[ld->right]->upper_tex = BA_InternString(walls[a % 6]);
            SideDefs[ld->right]->lower_tex = BA_InternString(walls[(a + 1) % 6]);
        }
        else
        {
            ld->flags = 0x1;
        }
        if (a % 17 == 0)
        {
            ld->type = 1;
            ld->tag = a;
        }
        LineDefs.push_back(ld);
    };
    for (int y = 0; y <= cells; y++)
        for (int x = 0; x < cells; x++)
        {
            int below = y > 0 ? (y - 1) * cells + x : -1;
            int above = y < cells ? y * cells + x : -1;
            line(vertex(x, y), vertex(x + 1, y), below, above);
            if (y < cells)
            {
                int left = x > 0 ? y * cells + x - 1 : -1;
                line(vertex(x, y), vertex(x, y + 1), y * cells + x, left);
            }
        }
    for (int y = 0; y < cells; y++)
        line(vertex(cells, y), vertex(cells, y + 1), -1, y * cells + cells - 1);
}

static bool AppendText(void *ctx, const void *data, int len)
{
    ((std::string *)ctx)->append((const char *)data, len);
    return true;
}

int main(int argc, char **argv)
{
    App_RegisterLayers();
    opt_quiet = true;
    int want = argc > 1 ? atoi(argv[1]) : 100000;
    int runs = 5;

    MakeGridLevel(want);
    printf("level: %d linedefs, %d sidedefs, %d vertices, %d sectors, %d things\n", NumLineDefs, NumSideDefs,
           NumVertices, NumSectors, NumThings);

    std::string text;
    double best_write = 1e9;
    for (int r = 0; r < runs; r++)
    {
        text.clear();
        double t0 = Now();
        UDMF_WriteText(AppendText, &text);
        double t = Now() - t0;
        if (t < best_write) best_write = t;
    }
    double mb = text.size() / 1e6;
    printf("TEXTMAP: %.2f MB\n", mb);
    printf("write: %.1f ms  %.0f MB/s\n", best_write * 1e3, mb / best_write);

    double best_read = 1e9;
    for (int r = 0; r < runs; r++)
    {
        BA_ClearAll();
        Level_format = MAPF_UDMF;
        udmf_memory_t mem{(const unsigned char *)text.data(), text.size(), 0};
        udmf_lexer_c lex((long long)text.size(), UDMF_ReadMemory, &mem);
        double t0 = Now();
        UDMF_ReadFrom(lex);
        double t = Now() - t0;
        if (t < best_read) best_read = t;
    }
    printf("read:  %.1f ms  %.0f MB/s (target at least 50 MB/s)\n", best_read * 1e3, mb / best_read);
    printf("read back: %d linedefs, %d sidedefs, %d vertices, %d sectors, %d things\n", NumLineDefs,
           NumSideDefs, NumVertices, NumSectors, NumThings);

    // save and load through a PWAD on disk
    std::string path = argc > 2 ? argv[2] : "/tmp/udmfbench-" + std::to_string((long)getpid()) + ".wad";
    opt_udmftest = true;
    bsp_on_save = false;
    double best_save = 1e9, best_load = 1e9;
    for (int r = 0; r < runs; r++)
    {
        MakeGridLevel(want);
        remove(path.c_str());
        edit_wad = Wad_file::Open(path.c_str(), 'w');
        if (!edit_wad)
        {
            fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        double t0 = Now();
        bool ok = SaveLevel("MAP01");
        double t = Now() - t0;
        delete edit_wad;
        edit_wad = nullptr;
        if (!ok)
        {
            fprintf(stderr, "saving into %s failed\n", path.c_str());
            return 1;
        }
        if (t < best_save) best_save = t;

        Wad_file *wad = Wad_file::Open(path.c_str(), 'r');
        t0 = Now();
        LoadLevel(wad, wad->LevelFind("MAP01"));
        t = Now() - t0;
        delete wad;
        if (t < best_load) best_load = t;
    }
    printf("save into PWAD: %.1f ms   load from PWAD: %.1f ms (%.0f MB/s)   load + save: %.1f ms\n",
           best_save * 1e3, best_load * 1e3, mb / best_load, (best_save + best_load) * 1e3);
    printf("loaded: %d linedefs, %d sidedefs, %d vertices, %d sectors, %d things\n", NumLineDefs, NumSideDefs,
           NumVertices, NumSectors, NumThings);
    if (argc <= 2) remove(path.c_str());
    return 0;
}
