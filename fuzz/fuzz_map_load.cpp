// Fuzzes the binary map loader: any bytes are opened as a WAD and each of its first levels is loaded,
// saved into a fresh PWAD and loaded back. A level whose required lumps are missing is rejected here,
// before the loader would end the program with its stated fatal error.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

static bool HasLoadableLumps(Wad_file *w, int16_t lev)
{
    map_format_e format = w->LevelFormat(lev);
    if (format == MAPF_UDMF) return true;
    for (const char *name : {"THINGS", "VERTEXES", "SECTORS", "SIDEDEFS", "LINEDEFS"})
        if (w->LevelLookupLump(lev, name) < 0) return false;
    return format != MAPF_Hexen || w->LevelLookupLump(lev, "BEHAVIOR") >= 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    App_RegisterLayers();
    opt_quiet = true;
    log_window_ready = true; // log lines are dropped instead of kept
    bsp_on_save = false;
    opt_udmftest = size > 0 && (data[size - 1] & 1);

    std::string in_path = "/tmp/varnel-fuzz-map-" + std::to_string(getpid()) + ".wad";
    std::string out_path = "/tmp/varnel-fuzz-map-out-" + std::to_string(getpid()) + ".wad";
    FILE *fp = fopen(in_path.c_str(), "wb");
    if (!fp) return 0;
    fwrite(data, 1, size, fp);
    fclose(fp);

    Wad_file *w = Wad_file::Open(in_path.c_str(), 'r');
    if (w)
    {
        for (int16_t lev = 0; lev < w->LevelCount() && lev < 4; lev++)
        {
            if (!HasLoadableLumps(w, lev)) continue;
            LoadLevel(w, lev);

            edit_wad = Wad_file::Open(out_path.c_str(), 'w');
            if (edit_wad && SaveLevel("MAP01"))
            {
                if (edit_wad->LevelCount() != 1) __builtin_trap(); // a saved level must be found again
                LoadLevel(edit_wad, 0);
            }
            delete edit_wad;
            edit_wad = nullptr;
        }
        delete w;
    }
    BA_ClearAll();
    unlink(in_path.c_str());
    unlink(out_path.c_str());
    return 0;
}
