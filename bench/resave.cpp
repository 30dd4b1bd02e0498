// resave IN.wad OUT.wad: loads every map of IN (binary or UDMF) and saves each into the new PWAD OUT
// through the editor's own loader and saver, node building off, printing the time and MB/s per map and
// in total. The yardstick does the same work with plain stdio: it opens IN and reads its directory,
// creates a fresh PWAD, copies the lumps the loader reads for every map into it, writes the directory
// and header, and closes both files. Each figure is the best of a few whole runs; every run creates OUT
// anew, and the totals include opening, creating and closing the files. Then the first map is saved
// 100 times in place into OUT, nodes built after each save as a user's save does, and the file's size
// is printed after 1, 2, 10 and 100 of those saves, with the time per save.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const int RUNS = 15;

static double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct plan_lump_t
{
    std::string name;
    int position;
    int length;
};

// One map: the lumps the loader reads (header first), the empty lumps the saver adds, and its size.
struct plan_map_t
{
    std::string name;
    std::vector<plan_lump_t> lumps;
    std::vector<std::string> empty_lumps;
    double bytes = 0;
};

static std::vector<plan_map_t> MakePlan(Wad_file *w)
{
    std::vector<plan_map_t> plan;
    for (int16_t lev = 0; lev < w->LevelCount(); lev++)
    {
        plan_map_t map;
        Lump_c *header = w->GetLump(w->LevelHeader(lev));
        map.name = header->Name();
        map.lumps.push_back({header->Name(), header->Position(), header->Length()});
        for (const char *name :
             {"TEXTMAP", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "BEHAVIOR", "SCRIPTS"})
        {
            int16_t k = w->LevelLookupLump(lev, name);
            if (k < 0) continue;
            Lump_c *lump = w->GetLump(k);
            map.lumps.push_back({lump->Name(), lump->Position(), lump->Length()});
        }
        if (w->LevelFormat(lev) == MAPF_UDMF)
            map.empty_lumps = {"ENDMAP"};
        else
            map.empty_lumps = {"SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP"};
        for (const plan_lump_t &lump : map.lumps)
            map.bytes += lump.length;
        plan.push_back(map);
    }
    return plan;
}

static long FileBytes(const char *path)
{
    FILE *fp = fopen(path, "rb");
    if (!fp) return -1;
    fseek(fp, 0, SEEK_END);
    long size = ftell(fp);
    fclose(fp);
    return size;
}

static void Fail(const char *what)
{
    fprintf(stderr, "resave: %s\n", what);
    exit(1);
}

static void PutLE32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)(v >> (8 * i));
}

// The whole job in plain stdio; per_map receives each map's share. Milliseconds.
static double StdioRun(const char *in_path, const char *out_path, const std::vector<plan_map_t> &plan,
                       std::vector<double> &per_map)
{
    double start = NowMs();

    FILE *in = fopen(in_path, "rb");
    FILE *out = fopen(out_path, "w+b");
    if (!in || !out) Fail("cannot open the stdio files");

    // the directory of IN, as anyone must read it to find the lumps
    uint8_t header[12];
    if (fread(header, 12, 1, in) != 1) Fail("stdio read failed");
    uint32_t count = header[4] | (header[5] << 8) | (header[6] << 16) | ((uint32_t)header[7] << 24);
    uint32_t dir = header[8] | (header[9] << 8) | (header[10] << 16) | ((uint32_t)header[11] << 24);
    std::vector<uint8_t> in_dir((size_t)count * 16);
    if (fseek(in, (long)dir, SEEK_SET) != 0 || (count > 0 && fread(in_dir.data(), in_dir.size(), 1, in) != 1))
        Fail("stdio read failed");

    static const uint8_t zeros[4] = {0, 0, 0, 0};
    if (fwrite(header, 12, 1, out) != 1) Fail("stdio write failed");
    long pos = 12;

    std::vector<uint8_t> out_dir;
    auto AddEntry = [&out_dir](const std::string &name, long position, long length)
    {
        uint8_t entry[16];
        PutLE32(entry, (uint32_t)position);
        PutLE32(entry + 4, (uint32_t)length);
        memset(entry + 8, 0, 8);
        memcpy(entry + 8, name.data(), std::min<size_t>(8, name.size()));
        out_dir.insert(out_dir.end(), entry, entry + 16);
    };

    // one buffer that only grows, as the loader keeps its own
    static std::vector<char> buf;
    for (size_t m = 0; m < plan.size(); m++)
    {
        double map_start = NowMs();
        for (const plan_lump_t &lump : plan[m].lumps)
        {
            if (buf.size() < (size_t)lump.length) buf.resize((size_t)lump.length);
            if (lump.length > 0)
            {
                if (fseek(in, lump.position, SEEK_SET) != 0 ||
                    fread(buf.data(), (size_t)lump.length, 1, in) != 1 ||
                    fwrite(buf.data(), (size_t)lump.length, 1, out) != 1)
                    Fail("stdio copy failed");
            }
            AddEntry(lump.name, lump.length > 0 ? pos : 0, lump.length);
            pos += lump.length;
            if (pos % 4 != 0)
            {
                if (fwrite(zeros, (size_t)(4 - pos % 4), 1, out) != 1) Fail("stdio write failed");
                pos += 4 - pos % 4;
            }
        }
        for (const std::string &name : plan[m].empty_lumps)
            AddEntry(name, 0, 0);
        per_map[m] = NowMs() - map_start;
    }

    memcpy(header, "PWAD", 4);
    PutLE32(header + 4, (uint32_t)(out_dir.size() / 16));
    PutLE32(header + 8, (uint32_t)pos);
    if ((!out_dir.empty() && fwrite(out_dir.data(), out_dir.size(), 1, out) != 1) ||
        fseek(out, 0, SEEK_SET) != 0 || fwrite(header, 12, 1, out) != 1 || fflush(out) != 0)
        Fail("stdio write failed");
    if (fclose(out) != 0) Fail("stdio close failed");
    fclose(in);

    return NowMs() - start;
}

// The whole job through the editor's loader and saver; per_map receives each map's load plus save.
static double EditorRun(const char *in_path, const char *out_path, const std::vector<plan_map_t> &plan,
                        std::vector<double> &per_map)
{
    double start = NowMs();

    Wad_file *in = Wad_file::Open(in_path, 'r');
    if (!in) Fail("cannot open the input");
    edit_wad = Wad_file::Open(out_path, 'w');
    if (!edit_wad) Fail("cannot create the output");

    for (int16_t lev = 0; lev < in->LevelCount(); lev++)
    {
        double map_start = NowMs();
        LoadLevel(in, lev);
        if (!SaveLevel(plan[lev].name.c_str())) Fail("saving a map failed");
        per_map[lev] = NowMs() - map_start;
    }

    delete edit_wad;
    edit_wad = nullptr;
    delete in;
    return NowMs() - start;
}

int main(int argc, char **argv)
{
    App_RegisterLayers();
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
    if (!in) Fail("cannot open the input");
    std::vector<plan_map_t> plan = MakePlan(in);
    delete in;

    size_t n = plan.size();
    std::vector<double> best(n, 1e30), best_stdio(n, 1e30), lines(n, 0);
    std::vector<double> run_ms(n), run_stdio(n);
    double best_total = 1e30, best_total_stdio = 1e30;

    for (int run = 0; run < RUNS; run++)
    {
        best_total = std::min(best_total, EditorRun(in_path, out_path, plan, run_ms));
        best_total_stdio = std::min(best_total_stdio, StdioRun(in_path, stdio_path.c_str(), plan, run_stdio));
        for (size_t m = 0; m < n; m++)
        {
            best[m] = std::min(best[m], run_ms[m]);
            best_stdio[m] = std::min(best_stdio[m], run_stdio[m]);
        }
    }

    // the line counts, from the saved file
    Wad_file *saved = Wad_file::Open(out_path, 'r');
    if (!saved) Fail("cannot read the output back");
    for (int16_t lev = 0; lev < saved->LevelCount() && (size_t)lev < n; lev++)
    {
        LoadLevel(saved, lev);
        lines[lev] = NumLineDefs;
    }
    delete saved;

    printf("%-8s %9s %9s %10s %11s %9s %7s\n", "map", "lines", "KB", "editor ms", "editor MB/s", "stdio ms",
           "ratio");
    double total_bytes = 0;
    for (size_t m = 0; m < n; m++)
    {
        printf("%-8s %9.0f %9.1f %10.3f %11.1f %9.3f %7.2f\n", plan[m].name.c_str(), lines[m],
               plan[m].bytes / 1024, best[m], plan[m].bytes / 1048576.0 / (best[m] / 1000), best_stdio[m],
               best[m] / best_stdio[m]);
        total_bytes += plan[m].bytes;
    }
    printf("%-8s %9s %9.1f %10.3f %11.1f %9.3f %7.2f\n", "total", "", total_bytes / 1024, best_total,
           total_bytes / 1048576.0 / (best_total / 1000), best_total_stdio, best_total / best_total_stdio);

    remove(stdio_path.c_str());

    // the same map saved again and again in place, alternately one thing larger and smaller
    edit_wad = Wad_file::Open(out_path, 'a');
    if (!edit_wad || edit_wad->LevelCount() == 0) Fail("cannot reopen the output");
    std::string first = edit_wad->GetLump(edit_wad->LevelHeader(0))->Name();
    LoadLevel(edit_wad, 0);
    bsp_on_save = true;
    long start_size = FileBytes(out_path);
    std::vector<long> sizes;
    double start = NowMs();
    for (int i = 0; i < 100; i++)
    {
        if (i % 2 == 0)
        {
            Thing *th = new Thing();
            th->type = 2011;
            Things.push_back(th);
        }
        else
        {
            delete Things.back();
            Things.pop_back();
        }
        if (!SaveLevel(first.c_str())) Fail("saving in place failed");
        sizes.push_back(FileBytes(out_path));
    }
    double per_save = (NowMs() - start) / 100;
    delete edit_wad;
    edit_wad = nullptr;
    printf("\n%s saved 100 times in place with nodes (%.2f ms a save): file %ld bytes, after 1 save %ld, "
           "after 2 %ld, after 10 %ld, after 100 %ld\n",
           first.c_str(), per_save, start_size, sizes[0], sizes[1], sizes[9], sizes[99]);
    return 0;
}
