// Builds the nodes of random small levels (crossing and zero-length lines, coincident vertices, one- and
// two-sided mixes) in every output format and runs the structural checks on what was written; every
// partition search is checked against the plain search.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "bsp/bsp.h"
#include "bsp/bsp_local.h"
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/bsp_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4) return 0;
    opt_quiet = true;
    size_t pos = 0;
    auto next = [&]() -> int { return pos < size ? data[pos++] : 0; };

    int flags = next();
    int nverts = 1 + next() % 24;
    int nsecs = 1 + next() % 6;
    int nlines = next() % 32;

    ClearLevelArrays();
    for (int i = 0; i < nsecs; i++)
        AddTestSector();
    for (int i = 0; i < nverts; i++)
    {
        int b = next();
        // a coarse grid, so that coincident vertices and collinear lines are common
        AddTestVertex((b & 15) * 16 - 128, (b >> 4) * 16 - 128);
    }
    for (int i = 0; i < nlines; i++)
    {
        int v1 = next() % nverts, v2 = next() % nverts, sides = next();
        int right = (sides & 7) < nsecs ? (sides & 7) : -1;
        int left = ((sides >> 3) & 7) < nsecs ? ((sides >> 3) & 7) : -1;
        int ld = AddTestLine(v1, v2, right, left);
        if (sides & 0x40) LineDefs[(size_t)ld]->flags ^= 4;
        if (sides & 0x80) LineDefs[(size_t)ld]->tag = 900;
    }

    bsp_options_c opts;
    opts.gl_nodes = flags & 1;
    opts.force_v5 = flags & 2;
    opts.force_xnod = flags & 4;
    opts.force_compress = flags & 8;
    opts.fast = flags & 16;
    opts.factor = 1 + (flags >> 5) * 4;
    opts.warnings = false;
    map_format_e format = (flags & 0x20) && (flags & 0x40) ? MAPF_Hexen : MAPF_Doom;

    std::string path = "/tmp/fuzz_bsp_" + std::to_string(getpid()) + ".wad";
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    if (!wad) abort();
    Level_format = format;
    WriteArraysAsLevel(wad, "MAP01", format);
    edit_wad = wad;
    bsp_verify_search = true;
    bsp_search_mismatches = 0;
    bsp_result_e r = BSP_BuildLevel(&opts, 0);
    bsp_verify_search = false;
    if (bsp_search_mismatches != 0)
    {
        fprintf(stderr, "%d partition searches differ from the plain search\n", bsp_search_mismatches);
        abort();
    }
    level_lumps_t lumps = ReadLevelLumps(wad, 0);
    edit_wad = nullptr;
    delete wad;
    unlink(path.c_str());

    // the only failure small levels can have: no segs at all (every sided linedef has zero length or
    // is the duplicate of another linedef), which leaves the node lumps empty
    bool any_segs = (r == BUILD_OK);
    if (r == BUILD_Cancelled)
    {
        fprintf(stderr, "unexpected build result %d\n", (int)r);
        for (int i = std::max(0, LogKeptCount() - 6); i < LogKeptCount(); i++)
            fprintf(stderr, "%s", LogKeptLine(i));
        abort();
    }

    check_expect_t expect;
    expect.gl = opts.gl_nodes;
    expect.tree = any_segs;
    expect.gl_v5 = opts.force_v5;
    expect.xnod = opts.force_xnod;
    expect.compress = opts.force_compress;
    expect.point_location = false;
    expect.closed_convex = false;
    std::vector<std::string> problems = CheckBuiltLevel(lumps, expect);
    if (!problems.empty())
    {
        for (const std::string &p : problems)
            fprintf(stderr, "%s\n", p.c_str());
        abort();
    }
    return 0;
}
