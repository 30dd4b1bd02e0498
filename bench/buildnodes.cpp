// buildnodes [--gl] [--v5] [--xnod] [--compress] [--fast] IN.wad OUT.wad
// Copies every map of IN.wad into the new PWAD OUT.wad, builds its nodes, blockmap and reject with the
// chosen options, and prints the build time of each map and the total (the node builder's benchmark).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bsp/bsp.h"
#include "document/e_basis.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/bsp_check.h"

static double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char **argv)
{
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
        fprintf(stderr, "usage: buildnodes [--gl] [--v5] [--xnod] [--compress] [--fast] IN.wad OUT.wad\n");
        return 1;
    }

    opt_quiet = true;
    double t_start = Now();

    Wad_file *in = Wad_file::Open(in_path, 'r');
    if (!in)
    {
        fprintf(stderr, "buildnodes: cannot open %s\n", in_path);
        return 1;
    }
    Wad_file *out = Wad_file::Open(out_path, 'w');
    if (!out)
    {
        fprintf(stderr, "buildnodes: cannot create %s\n", out_path);
        return 1;
    }

    // Each map is copied into the output and built there at once: the arrays its lumps were read into
    // are those the build takes, so the copy is not read back.
    edit_wad = out;
    double build_total = 0;
    int failed = 0;
    for (int i = 0; i < in->LevelCount(); i++)
    {
        level_lumps_t lumps = ReadLevelLumps(in, (int16_t)i);
        map_format_e fmt = in->LevelFormat((int16_t)i);
        LoadArraysFromLumps(lumps, fmt);
        int16_t level = WriteArraysAsLevel(out, lumps.header.c_str(), fmt);

        double t0 = Now();
        bsp_result_e r = BSP_BuildLevel(&opts, level);
        double t1 = Now();
        build_total += t1 - t0;
        if (r != BUILD_OK)
            failed++;
        printf("%-8s %8.3f s%s\n", lumps.header.c_str(), t1 - t0, r == BUILD_OK ? "" : "  FAILED");
    }

    int maps = out->LevelCount();
    edit_wad = nullptr;
    delete out;
    delete in;
    printf("total build %.3f s, whole run %.3f s, %d maps, %d failed, %d warnings\n", build_total,
           Now() - t_start, maps, failed, opts.total_warnings);
    return failed ? 2 : 0;
}
