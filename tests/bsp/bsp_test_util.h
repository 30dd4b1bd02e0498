// Helpers of the node-builder tests: a PWAD holding the level arrays, built with given options.
#ifndef VARNEL_BSP_TEST_UTIL_H
#define VARNEL_BSP_TEST_UTIL_H

#include <string>

#include <gtest/gtest.h>

#include "bsp/bsp.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/bsp_check.h"
#include "support/test_support.h"

// Saves the level arrays into a new PWAD as its only level, builds it, and reads the lumps back.
struct built_level_t
{
    TempDir dir;
    Wad_file *wad = nullptr;
    bsp_result_e result = BUILD_OK;
    level_lumps_t before, after;

    ~built_level_t()
    {
        if (edit_wad == wad) edit_wad = nullptr;
        delete wad;
    }

    void Build(bsp_options_c &opts, map_format_e format = MAPF_Doom, const char *name = "MAP01")
    {
        wad = Wad_file::Open(dir.file("test.wad").c_str(), 'w');
        Level_format = format;
        // through the editor's own saver, with the build after saving held back
        edit_wad = wad;
        bool on_save = bsp_on_save;
        bsp_on_save = false;
        bool saved = SaveLevel(name);
        bsp_on_save = on_save;
        if (!saved) ADD_FAILURE() << "the level was not saved";
        before = ReadLevelLumps(wad, 0);
        result = BSP_BuildLevel(&opts, 0);
        after = ReadLevelLumps(wad, 0);
    }
};

inline std::string Hex(const bytes_t &b)
{
    std::string s;
    char buf[4];
    for (uint8_t c : b)
    {
        snprintf(buf, sizeof(buf), "%02X ", c);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

#endif
