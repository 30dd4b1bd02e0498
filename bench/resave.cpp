// resave IN.wad OUT.wad: loads every map of IN (binary or UDMF) and saves each into the new PWAD OUT
// through the editor's own loader and saver, node building off, printing the time and MB/s per map and
// in total. As the yardstick it also reads and writes the same lump bytes with plain stdio. Each figure
// is the best of a few runs; the first run writes OUT, the others replace the map in place.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

static const int RUNS = 5;

static double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The lumps the loader reads for a level.
static std::vector<Lump_c *> MapLumps(Wad_file *w, int16_t lev)
{
    std::vector<Lump_c *> lumps;
    lumps.push_back(w->GetLump(w->LevelHeader(lev)));
    for (const char *name :
         {"TEXTMAP", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "BEHAVIOR", "SCRIPTS"})
    {
        int16_t k = w->LevelLookupLump(lev, name);
        if (k >= 0) lumps.push_back(w->GetLump(k));
    }
    return lumps;
}

// Reads the lumps with fseek/fread from in and writes them with fwrite at the start of out, then
// flushes; milliseconds. Both files stay open, as the editor's own files do.
static double StdioCopy(FILE *in, FILE *out, const std::vector<Lump_c *> &lumps)
{
    double start = NowMs();
    static std::vector<char> buf;
    if (fseek(out, 0, SEEK_SET) != 0) exit(1);
    for (Lump_c *lump : lumps)
    {
        buf.resize((size_t)lump->Length());
        if (buf.empty()) continue;
        if (fseek(in, lump->Position(), SEEK_SET) != 0 || fread(buf.data(), buf.size(), 1, in) != 1 ||
            fwrite(buf.data(), buf.size(), 1, out) != 1)
        {
            fprintf(stderr, "resave: stdio copy failed\n");
            exit(1);
        }
    }
    fflush(out);
    return NowMs() - start;
}

int main(int argc, char **argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: resave IN.wad OUT.wad\n");
        return 2;
    }
    const char *in_path = argv[1];
    const char *out_path = argv[2];
    std::string stdio_path = std::string(out_path) + ".stdio";

    opt_quiet = true;
    log_window_ready = true; // log lines are not kept in memory
    opt_udmftest = true;     // UDMF maps are maps too
    bsp_on_save = false;

    Wad_file *in = Wad_file::Open(in_path, 'r');
    if (!in)
    {
        fprintf(stderr, "resave: cannot open %s\n", in_path);
        return 1;
    }
    edit_wad = Wad_file::Open(out_path, 'w');
    if (!edit_wad)
    {
        fprintf(stderr, "resave: cannot create %s\n", out_path);
        return 1;
    }

    FILE *stdio_in = fopen(in_path, "rb");
    FILE *stdio_out = fopen(stdio_path.c_str(), "w+b");
    if (!stdio_in || !stdio_out)
    {
        fprintf(stderr, "resave: cannot open the stdio files\n");
        return 1;
    }

    printf("%-8s %9s %9s %10s %10s %9s %7s\n", "map", "lines", "KB", "editor ms", "editor MB/s", "stdio ms",
           "ratio");

    double total_ms = 0, total_stdio = 0, total_bytes = 0;
    for (int16_t lev = 0; lev < in->LevelCount(); lev++)
    {
        std::string name = in->GetLump(in->LevelHeader(lev))->Name();
        std::vector<Lump_c *> lumps = MapLumps(in, lev);
        double bytes = 0;
        for (Lump_c *lump : lumps)
            bytes += lump->Length();

        double best = 1e30, best_stdio = 1e30;
        for (int run = 0; run < RUNS; run++)
        {
            double start = NowMs();
            LoadLevel(in, lev);
            if (!SaveLevel(name.c_str()))
            {
                fprintf(stderr, "resave: saving %s failed\n", name.c_str());
                return 1;
            }
            best = std::min(best, NowMs() - start);
            best_stdio = std::min(best_stdio, StdioCopy(stdio_in, stdio_out, lumps));
        }

        printf("%-8s %9d %9.1f %10.3f %10.1f %9.3f %7.2f\n", name.c_str(), NumLineDefs, bytes / 1024, best,
               bytes / 1048576.0 / (best / 1000), best_stdio, best / best_stdio);
        total_ms += best;
        total_stdio += best_stdio;
        total_bytes += bytes;
    }

    printf("%-8s %9s %9.1f %10.3f %10.1f %9.3f %7.2f\n", "total", "", total_bytes / 1024, total_ms,
           total_bytes / 1048576.0 / (total_ms / 1000), total_stdio, total_ms / total_stdio);

    fclose(stdio_in);
    fclose(stdio_out);
    remove(stdio_path.c_str());
    delete edit_wad;
    edit_wad = nullptr;
    delete in;
    return 0;
}
