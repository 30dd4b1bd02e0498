// Every map of both Freedoom IWADs built in every node format: the structural checks (with point
// location), the map lumps left as they were, and the same bytes from a second build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bsp/bsp.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"

namespace
{

// One row of build options. The first four flags go both into bsp_options_c and into the checker's
// expectations, so a row states its input and its required outcome together. The udmf flag is no
// build option: it changes Level_format before the map is saved.
struct variant_t
{
    const char *name;
    bool gl, v5, xnod, compress, udmf;
};

const variant_t variants[] = {
    {"plain", false, false, false, false, false},  {"plain+GLv2", true, false, false, false, false},
    {"XNOD+GLv5", true, true, true, false, false}, {"ZNOD", false, false, true, true, false},
    {"UDMF", false, false, false, false, true},
};

// The lumps of level 0 of a fresh PWAD holding the loaded level, after a build with these options.
level_lumps_t SaveAndBuild(const std::string &path, const char *map, const variant_t &v,
                           level_lumps_t *before, bsp_result_e *result)
{
    // SaveLevel writes through the global edit_wad, so the caller's wad is put aside here and
    // restored once the new one is deleted.
    Wad_file *saved_edit = edit_wad;
    edit_wad = Wad_file::Open(path.c_str(), 'w');
    map_format_e format = Level_format;
    if (v.udmf) Level_format = MAPF_UDMF;
    // Saving must not build nodes by itself, or the lumps read as "before" would already hold a
    // build.
    bool on_save = bsp_on_save;
    bsp_on_save = false;
    EXPECT_TRUE(SaveLevel(map));
    bsp_on_save = on_save;

    int16_t lev = edit_wad->LevelFind(map);
    *before = ReadLevelLumps(edit_wad, lev);

    bsp_options_c opts;
    opts.gl_nodes = v.gl;
    opts.force_v5 = v.v5;
    opts.force_xnod = v.xnod;
    opts.force_compress = v.compress;
    *result = BSP_BuildLevel(&opts, lev);
    // Read while the wad is still open, since the caller compares these lumps after it has been
    // deleted.
    level_lumps_t after = ReadLevelLumps(edit_wad, lev);

    delete edit_wad;
    edit_wad = saved_edit;
    Level_format = format;
    return after;
}

// Cuts from "TIME=" through the end of that line, so markers written at different moments compare
// equal. In "A=1\nTIME=5\nB=2\n" the match is at 4 and the newline at 10, so 7 characters go and
// "A=1\nB=2\n" stays.
std::string WithoutTime(const bytes_t &marker)
{
    std::string text(marker.begin(), marker.end());
    size_t at = text.find("TIME=");
    if (at != std::string::npos) text.erase(at, text.find('\n', at) - at + 1);
    return text;
}

struct freedoom_map_t
{
    const char *iwad;
    std::string map;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in place of
// raw bytes.
void PrintTo(const freedoom_map_t &m, std::ostream *os)
{
    *os << m.iwad << " " << m.map;
}

class BspFreedoom : public ::testing::TestWithParam<freedoom_map_t>
{
};

// The names are generated without opening the IWAD, so the tests register even where it is not
// installed; a name the IWAD lacks is skipped when its test runs.
std::vector<freedoom_map_t> Freedoom1Maps()
{
    std::vector<freedoom_map_t> maps;
    for (int e = 1; e <= 4; e++)
        for (int m = 1; m <= 9; m++)
            maps.push_back({"freedoom1.wad", "E" + std::to_string(e) + "M" + std::to_string(m)});
    return maps;
}

std::vector<freedoom_map_t> Freedoom2Maps()
{
    std::vector<freedoom_map_t> maps;
    char name[8];
    for (int m = 1; m <= 32; m++)
    {
        snprintf(name, sizeof(name), "MAP%02d", m);
        maps.push_back({"freedoom2.wad", name});
    }
    return maps;
}

// GoogleTest allows only letters, digits and underscores here, so the IWAD name with its dot is
// left out; the instantiation prefix tells the two sets apart.
std::string MapName(const ::testing::TestParamInfo<freedoom_map_t> &info)
{
    return info.param.map;
}

} // namespace

TEST_P(BspFreedoom, EveryFormatChecksOut)
{
    const char *iwad_name = GetParam().iwad;
    std::string path = FreedoomPath(iwad_name);
    if (path.empty()) GTEST_SKIP() << iwad_name << " is not installed";

    bool quiet = opt_quiet, udmftest = opt_udmftest;
    opt_quiet = true;
    opt_udmftest = true;
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);
    const std::string &map = GetParam().map;
    int16_t level = iwad->LevelFind(map.c_str());
    if (level < 0) GTEST_SKIP() << "no map " << map;

    // Loaded once: each variant saves the same level arrays, and NumSectors below counts this
    // map's sectors.
    LoadLevel(iwad.get(), level);
    TempDir tmp;

    for (const variant_t &v : variants)
    {
        SCOPED_TRACE(map + " " + v.name);
        level_lumps_t before, after;
        bsp_result_e result;
        after = SaveAndBuild(tmp.file(std::string(v.name) + ".wad"), map.c_str(), v, &before, &result);
        EXPECT_EQ(result, BUILD_OK);

        check_expect_t expect;
        expect.gl = v.gl;
        expect.gl_v5 = v.v5;
        expect.xnod = v.xnod;
        expect.compress = v.compress;
        expect.udmf = v.udmf;
        // crossing linedefs too (MAP20's 1647 crosses 1575 and 1595 without a vertex) leave every GL
        // subsector closed by vertex number
        expect.closed_by_number = true;
        std::vector<std::string> problems = CheckBuiltLevel(after, expect);
        for (const std::string &p : problems)
            ADD_FAILURE() << p;
        // An empty problem list would mean little if no point had been located.
        EXPECT_GT(check_points_tested, 0);
        // At least nine tenths in whole numbers: of 10 sectors, 9 reached gives 90 >= 90 and
        // passes, 8 gives 80 and fails.
        EXPECT_GE(check_sectors_covered * 10, NumSectors * 9) << "sectors reached by sample points";

        for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "SECTORS", "TEXTMAP"})
            EXPECT_TRUE(before.Get(name) == after.Get(name)) << name << " changed";
        // UDMF keeps its vertices in TEXTMAP, compared above. In the binary format a build may
        // append vertices, so only the leading bytes must match, and the size is asserted first
        // because std::equal would read past a shorter lump.
        if (!v.udmf)
        {
            const bytes_t &vb = before.Get("VERTEXES"), &va = after.Get("VERTEXES");
            ASSERT_GE(va.size(), vb.size());
            EXPECT_TRUE(std::equal(vb.begin(), vb.end(), va.begin())) << "level vertices changed";
        }

        if (v.gl || v.udmf)
        {
            // a second build of the same map gives the same bytes, the marker's time apart
            level_lumps_t before2, again;
            again = SaveAndBuild(tmp.file(std::string(v.name) + "-2.wad"), map.c_str(), v, &before2, &result);
            ASSERT_EQ(again.order, after.order);
            for (const std::string &name : after.order)
            {
                // The GL marker is named after the map, such as GL_MAP02, so it is recognised as a
                // GL_ lump that is none of the five data lumps.
                if (name.compare(0, 3, "GL_") == 0 && name != "GL_VERT" && name != "GL_SEGS" &&
                    name != "GL_SSECT" && name != "GL_NODES" && name != "GL_PVS")
                    EXPECT_EQ(WithoutTime(again.Get(name)), WithoutTime(after.Get(name))) << name;
                else
                    EXPECT_TRUE(again.Get(name) == after.Get(name)) << name << " differs between builds";
            }
        }
    }
    opt_quiet = quiet;
    opt_udmftest = udmftest;
}

INSTANTIATE_TEST_SUITE_P(Freedoom1, BspFreedoom, ::testing::ValuesIn(Freedoom1Maps()), MapName);
INSTANTIATE_TEST_SUITE_P(Freedoom2, BspFreedoom, ::testing::ValuesIn(Freedoom2Maps()), MapName);
