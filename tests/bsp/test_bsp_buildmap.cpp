// The per-map step of building every map of a PWAD: the map is found by name, loaded with the editor's
// loader and built into the PWAD; the other maps and a missing name leave the file as it was.
#include <gtest/gtest.h>

#include "bsp/bsp.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"

namespace
{

// A PWAD holding MAP01 (one room) and MAP02 (one room with a pillar), saved by the editor, no nodes.
struct two_maps_t
{
    TempDir dir;
    std::string path = dir.file("maps.wad");
    Wad_file *wad = nullptr;

    two_maps_t()
    {
        wad = Wad_file::Open(path.c_str(), 'w');
        edit_wad = wad;
        Level_format = MAPF_Doom;
        bool on_save = bsp_on_save;
        bsp_on_save = false;
        MakeOneRoom();
        EXPECT_TRUE(SaveLevel("MAP01"));
        MakeOneRoom();
        int s = 0;
        int p0 = AddTestVertex(100, 100), p1 = AddTestVertex(140, 100), p2 = AddTestVertex(140, 140);
        AddTestLine(p0, p1, s, -1);
        AddTestLine(p1, p2, s, -1);
        AddTestLine(p2, p0, s, -1);
        EXPECT_TRUE(SaveLevel("MAP02"));
        bsp_on_save = on_save;
        ClearLevelArrays();
    }
    ~two_maps_t()
    {
        edit_wad = nullptr;
        delete wad;
    }
};

} // namespace

TEST(BspBuildMap, LoadsTheNamedMapAndBuildsItIntoThePwad)
{
    two_maps_t pwad;
    level_lumps_t map01 = ReadLevelLumps(pwad.wad, pwad.wad->LevelFind("MAP01"));
    bsp_options_c opts;
    EXPECT_EQ(BSP_LoadAndBuildMap(&opts, "MAP02"), BUILD_OK);
    EXPECT_EQ(NumLineDefs, 7);

    level_lumps_t built = ReadLevelLumps(pwad.wad, pwad.wad->LevelFind("MAP02"));
    EXPECT_TRUE(built.Has("GL_MAP02"));
    check_expect_t expect;
    expect.gl = true;
    std::vector<std::string> problems = CheckBuiltLevel(built, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];

    level_lumps_t after01 = ReadLevelLumps(pwad.wad, pwad.wad->LevelFind("MAP01"));
    EXPECT_EQ(after01.order, map01.order);
    EXPECT_TRUE(after01.lumps == map01.lumps);
}

TEST(BspBuildMap, MissingMapOrCancelLeavesTheFileAlone)
{
    two_maps_t pwad;
    std::string bytes = ReadFile(pwad.path);

    bsp_options_c opts;
    EXPECT_EQ(BSP_LoadAndBuildMap(&opts, "MAP09"), BUILD_LumpOverflow);
    EXPECT_EQ(opts.total_failed_maps, 1);

    opts.cancelled = true;
    EXPECT_EQ(BSP_LoadAndBuildMap(&opts, "MAP01"), BUILD_Cancelled);
    EXPECT_EQ(NumLineDefs, 0) << "a cancelled build loads nothing";
    EXPECT_EQ(ReadFile(pwad.path), bytes);
}
