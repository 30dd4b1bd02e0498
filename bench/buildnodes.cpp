// buildnodes [--gl] [--v5] [--xnod] [--compress] [--fast] [--threads N] [--workers N] IN.wad OUT.wad
// The node builder's benchmark, on the path a mapper takes: the lumps of every map of IN.wad (Doom,
// Hexen or UDMF) are copied into the new PWAD OUT.wad, then each map of OUT.wad is built as the
// build-all command builds it (loaded by name with the editor's loader, nodes, blockmap and reject
// written into the PWAD). Prints the build time of each map, the totals and the peak memory.
// --threads N costs the partition candidates of big searches on N threads (0: one per core, at most 4).
// --workers N builds N maps side by side in worker processes (0, the default: one per hardware thread,
// at most 8; 1: one after another in this process); the file is the same for any N.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "bsp/bsp.h"
#include "bsp/bsp_local.h"
#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"

struct bench_run_t
{
    int failed = 0;
};

static void PrintMap(void *ctx, const bsp_map_done_t *done)
{
    if (!done) return;
    bench_run_t *run = (bench_run_t *)ctx;
    if (done->result != BUILD_OK) run->failed++;
    printf("%-8s %8.3f s%s\n", edit_wad->GetLump(edit_wad->LevelHeader(done->level))->Name(), done->seconds,
           done->result == BUILD_OK ? "" : "  FAILED");
}

static double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char **argv)
{
    // the loader and saver with the steps the program registers that change a map (shared sidedefs
    // unpacked at load, ...); the windows' own steps are left out, and with them the window libraries
    App_RegisterBuildLayers();
    bsp_options_c opts;
    opts.gl_nodes = false;
    const char *in_path = nullptr, *out_path = nullptr;

    for (int i = 1; i < argc; i++)
    {
        const char *a = argv[i];
        if (!strcmp(a, "--gl"))
            opts.gl_nodes = true;
        else if (!strcmp(a, "--v5"))
            opts.force_v5 = true;
        else if (!strcmp(a, "--xnod"))
            opts.force_xnod = true;
        else if (!strcmp(a, "--compress"))
            opts.force_compress = true;
        else if (!strcmp(a, "--fast"))
            opts.fast = true;
        else if (!strcmp(a, "--threads") && i + 1 < argc)
            bsp_search_threads = atoi(argv[++i]);
        else if (!strcmp(a, "--workers") && i + 1 < argc)
            opts.workers = atoi(argv[++i]);
        else if (a[0] == '-')
        {
            fprintf(stderr, "buildnodes: unknown option %s\n", a);
            return 1;
        }
        else if (!in_path)
            in_path = a;
        else if (!out_path)
            out_path = a;
        else
            in_path = nullptr, out_path = nullptr, i = argc;
    }
    if (!in_path || !out_path)
    {
        fprintf(stderr, "usage: buildnodes [--gl] [--v5] [--xnod] [--compress] [--fast] [--threads N] "
                        "[--workers N] IN.wad "
                        "OUT.wad\n");
        return 1;
    }

    opt_quiet = true;
    opt_udmftest = true; // UDMF maps are maps too
    bsp_on_save = false; // the builds below are the ones measured
    double t_start = Now();

    Wad_file *in = Wad_file::Open(in_path, 'r');
    if (!in)
    {
        fprintf(stderr, "buildnodes: cannot open %s\n", in_path);
        return 1;
    }
    edit_wad = Wad_file::Open(out_path, 'w');
    if (!edit_wad)
    {
        fprintf(stderr, "buildnodes: cannot create %s\n", out_path);
        return 1;
    }

    // The maps of IN.wad, lump for lump, become the PWAD a mapper would build: every lump of each level
    // copied in one write batch (the build-all command then builds what the PWAD holds, as it is).
    // The lumps pass through a buffer of 64 KiB a stretch at a time, let go before the build, whose
    // first allocations then take its pages again instead of new ones.
    std::vector<std::string> names;
    const int stretch = 64 * 1024;
    std::unique_ptr<uint8_t[]> data(new uint8_t[stretch]);
    edit_wad->BeginWrite();
    for (int16_t lev = 0; lev < in->LevelCount(); lev++)
    {
        names.push_back(in->GetLump(in->LevelHeader(lev))->Name());
        for (int k = in->LevelHeader(lev); k <= in->LevelLastLump(lev); k++)
        {
            Lump_c *from = in->GetLump((int16_t)k);
            int16_t made;
            Lump_c *to = k == in->LevelHeader(lev) ? edit_wad->AddLevel(from->Name(), from->Length(), &made)
                                                   : edit_wad->AddLump(from->Name(), from->Length());
            bool copied = from->Length() == 0 || from->Seek();
            for (int done = 0; copied && done < from->Length(); done += stretch)
            {
                int len = std::min(stretch, from->Length() - done);
                copied = from->Read(data.get(), len) && to->Write(data.get(), len);
            }
            if (!copied || !to->Finish())
            {
                fprintf(stderr, "buildnodes: copying %s of %s failed\n", from->Name(), names.back().c_str());
                return 1;
            }
        }
    }
    data.reset();
    if (!edit_wad->EndWrite())
    {
        fprintf(stderr, "buildnodes: writing %s failed\n", out_path);
        return 1;
    }
    delete in;
    double t_copied = Now();

    // every map as the build-all command builds them
    std::vector<int16_t> levels;
    for (int16_t lev = 0; lev < edit_wad->LevelCount(); lev++)
        levels.push_back(lev);
    bench_run_t run;
    BSP_BuildMaps(&opts, levels, PrintMap, &run);
    double build_total = Now() - t_copied;
    int failed = run.failed;

    delete edit_wad;
    edit_wad = nullptr;

    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    printf("copy %.3f s, load+build %.3f s, whole run %.3f s, %zu maps, %d failed, %d warnings, peak "
           "%.1f MiB, workers %d, worker peak %.1f MiB, summed %.1f MiB\n",
           t_copied - t_start, build_total, Now() - t_start, names.size(), failed, opts.total_warnings,
           ru.ru_maxrss / 1024.0, BSP_WorkerCount(opts.workers, (int)names.size()),
           opts.worker_peak_kib / 1024.0, opts.worker_peak_sum_kib / 1024.0);
    return failed ? 2 : 0;
}
