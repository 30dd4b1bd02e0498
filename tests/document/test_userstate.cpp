// The per-map user-state file: its name from the level checksum, the owners' lines written in their
// order and read back, bad and unknown lines, a missing file, and the calls after loading and saving.
#include "document/e_basis.h"
#include "document/m_checksum.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_userstate.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "edit/e_recent.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/map_lumps.h"
#include "support/test_support.h"
#include "support/wad_builder.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace
{

// A temporary cache folder, and every piece of state the file touches put back afterwards.
struct UserStateTest : public testing::Test
{
    FakeInputGuard input; // the edit state is started
    TestLevelGuard guard;
    TempDir tmp;
    std::string saved_cache = cache_dir;
    Grid_State_c saved_grid = grid;
    int saved_mode = edit.mode;
    bool saved_quiet = opt_quiet;
    bool saved_ready = main_win_ready;
    bool saved_on_save = bsp_on_save;
    Wad_file *saved_edit = edit_wad;
    int floor_h = default_floor_h, ceil_h = default_ceil_h, light = default_light_level;
    int thing = default_thing;
    std::string floor_tex = default_floor_tex, ceil_tex = default_ceil_tex, mid_tex = default_mid_tex;

    UserStateTest()
    {
        cache_dir = tmp.path();
        mkdir(tmp.file("cache").c_str(), 0755);
        opt_quiet = true;
        bsp_on_save = false;
        Recent_ClearAll();
        Rec_ClearUICalls();
    }
    ~UserStateTest() override
    {
        if (edit_wad != saved_edit) delete edit_wad;
        edit_wad = saved_edit;
        cache_dir = saved_cache;
        grid = saved_grid;
        edit.mode = saved_mode;
        opt_quiet = saved_quiet;
        main_win_ready = saved_ready;
        bsp_on_save = saved_on_save;
        default_floor_h = floor_h;
        default_ceil_h = ceil_h;
        default_light_level = light;
        default_thing = thing;
        default_floor_tex = floor_tex;
        default_ceil_tex = ceil_tex;
        default_mid_tex = mid_tex;
        Recent_ClearAll();
    }

    // A triangle room with one thing; dx moves the whole room.
    static void BuildRoom(int dx = 0)
    {
        TestLevel_Clear();
        int sec = TestLevel_AddSector();
        for (auto v : {std::pair<int, int>{0, 0}, {0, 256}, {256, 0}})
            TestLevel_AddVertex(v.first + dx, v.second);
        for (int i = 0; i < 3; i++)
            TestLevel_AddLineDef(i, (i + 1) % 3, TestLevel_AddSideDef(sec));
        TestLevel_AddThing(64 + dx, 64, 1);
    }
};

} // namespace

// The file is named by the level checksum, so it follows the geometry: textures do not change the
// name, moving the room does.
TEST_F(UserStateTest, FileNameComesFromTheChecksum)
{
    BuildRoom();
    checksum_c crc;
    BA_LevelChecksum(crc);
    char hex[32];
    snprintf(hex, sizeof(hex), "%08X%08X", crc.extra, crc.value);
    std::string path = M_UserStatePath();
    EXPECT_EQ(path, tmp.path() + "/cache/" + hex + ".dat");

    SideDefs[0]->mid_tex = BA_InternString("BRICK7");
    Sectors[0]->floor_tex = BA_InternString("FLAT5_5");
    EXPECT_EQ(M_UserStatePath(), path);

    BuildRoom(8);
    EXPECT_NE(M_UserStatePath(), path);
}

// Every owner's lines go out in the fixed order and bring the same state back.
TEST_F(UserStateTest, WrittenStateReadsBack)
{
    BuildRoom();
    Edit_SetMode(OBJ_SECTORS);
    edit.sector_render_mode = 2;
    grid.orig_x = 320;
    grid.orig_y = -96;
    grid.Scale = 0.25;
    grid.step = 16;
    grid.shown = false;
    grid.snap = true;
    default_floor_h = -24;
    default_ceil_h = 200;
    default_light_level = 144;
    default_thing = 3004;
    default_floor_tex = "FLOOR7_1";
    default_ceil_tex = "CEIL5_2";
    default_mid_tex = "SW\"1"; // the quote cannot be written and goes
    recent_textures.Insert("STARTAN3");
    recent_textures.Insert("BRICK1");
    recent_things.InsertNumber(2001);

    ASSERT_TRUE(M_SaveUserState());
    std::string text = ReadFile(M_UserStatePath());
    size_t edit_at = text.find("edit_mode s\n"), grid_at = text.find("map_pos 320 -96 0.250000\n");
    size_t props_at = text.find("default floor_h -24\n"), recent_at = text.find("recent_used clear\n");
    ASSERT_NE(edit_at, std::string::npos);
    ASSERT_NE(grid_at, std::string::npos);
    ASSERT_NE(props_at, std::string::npos);
    ASSERT_NE(recent_at, std::string::npos);
    EXPECT_TRUE(edit_at < grid_at && grid_at < props_at && props_at < recent_at);
    EXPECT_NE(text.find("grid 0 1 16\nsnap 1\n"), std::string::npos);
    EXPECT_NE(text.find("default mid_tex \"SW1\"\n"), std::string::npos);

    Edit_SetMode(OBJ_THINGS);
    edit.sector_render_mode = 0;
    grid = Grid_State_c();
    default_floor_h = default_ceil_h = default_light_level = default_thing = 0;
    default_floor_tex = default_ceil_tex = default_mid_tex = "";
    Recent_ClearAll();
    recent_flats.Insert("STALE");

    ASSERT_TRUE(M_LoadUserState());
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_EQ(edit.sector_render_mode, 2);
    EXPECT_EQ(grid.orig_x, 320);
    EXPECT_EQ(grid.orig_y, -96);
    EXPECT_EQ(grid.Scale, 0.25);
    EXPECT_EQ(grid.step, 16);
    EXPECT_FALSE(grid.shown);
    EXPECT_TRUE(grid.snap);
    EXPECT_EQ(default_floor_h, -24);
    EXPECT_EQ(default_ceil_h, 200);
    EXPECT_EQ(default_light_level, 144);
    EXPECT_EQ(default_thing, 3004);
    EXPECT_EQ(default_floor_tex, "FLOOR7_1");
    EXPECT_EQ(default_ceil_tex, "CEIL5_2");
    EXPECT_EQ(default_mid_tex, "SW1");
    ASSERT_EQ(recent_textures.size, 2);
    EXPECT_STREQ(recent_textures.names[0], "BRICK1");
    EXPECT_STREQ(recent_textures.names[1], "STARTAN3");
    EXPECT_EQ(recent_things.FindNumber(2001), 0);
    EXPECT_EQ(recent_flats.size, 0); // the file's "clear" came first
    EXPECT_NE(std::string(Rec_UICalls()).find("PropsLoadValues"), std::string::npos);
}

// Lines that fail to tokenize or that no owner takes are logged and skipped; the rest still applies,
// and a file of only comments and blank lines counts as read.
TEST_F(UserStateTest, BadAndUnknownLinesAreSkipped)
{
    BuildRoom();
    grid.snap = false;
    grid.step = 64;
    WriteFile(M_UserStatePath(), "# comment\n"
                                 "\n"
                                 "frobnicate 1 2\n"
                                 "Default colour red\n"
                                 "default colour red\n"
                                 "snap 1 2 3 4 5 6 7 8 9 10\n"
                                 "browser \"unclosed\n"
                                 "camera 1 2 3 0.5\n"
                                 "grid 1 0 32\n"
                                 "snap 1\n");
    LogWatch log;
    ASSERT_TRUE(M_LoadUserState());
    EXPECT_TRUE(log.Has("Loading user state from: " + M_UserStatePath()));
    EXPECT_TRUE(log.Has("Unknown persistent data: frobnicate 1 2"));
    // a "default" line of a key this version does not know is taken and ignored; case matters
    EXPECT_TRUE(log.Has("Unknown persistent data: Default colour red"));
    EXPECT_FALSE(log.Has("default colour red"));
    EXPECT_TRUE(log.Has("Error in persistent data: snap 1 2 3 4 5 6 7 8 9 10"));
    EXPECT_TRUE(log.Has("Error in persistent data: browser \"unclosed"));
    EXPECT_FALSE(log.Has("camera"));
    EXPECT_EQ(log.Count("persistent data"), 4);
    EXPECT_EQ(grid.step, 32);
    EXPECT_TRUE(grid.snap);

    WriteFile(M_UserStatePath(), "# nothing but a comment\n\n");
    EXPECT_TRUE(M_LoadUserState());
}

TEST_F(UserStateTest, MissingOrUnwritableFile)
{
    BuildRoom();
    LogWatch log;
    EXPECT_FALSE(M_LoadUserState());
    EXPECT_EQ(log.Count(""), 0);

    cache_dir = tmp.file("no-such-folder");
    EXPECT_FALSE(M_SaveUserState());
    EXPECT_TRUE(log.Has("--> FAILED! ("));
}

// Loading a map by name reads its state, or puts the defaults back when it has none; saving writes the
// state under the saved level's checksum and names the file and map in the title.
TEST_F(UserStateTest, LoadAndSaveUseTheFile)
{
    main_win_ready = true;
    int saved_size = grid_default_size;
    grid_default_size = 64;
    std::vector<test_lump_t> lumps = {{"MAP01", ""}};
    std::string things = DoomThing(64, 64, 0, 1, 7);
    std::string vertexes = VertexRec(0, 0) + VertexRec(0, 256) + VertexRec(256, 0);
    std::string sidedefs, linedefs;
    for (int i = 0; i < 3; i++)
    {
        sidedefs += SideDefRec(0, 0, "-", "-", "STARTAN3", 0);
        linedefs += DoomLineDef(i, (i + 1) % 3, 1, 0, 0, i, 0xFFFF);
    }
    lumps.push_back({"THINGS", things});
    lumps.push_back({"LINEDEFS", linedefs});
    lumps.push_back({"SIDEDEFS", sidedefs});
    lumps.push_back({"VERTEXES", vertexes});
    lumps.push_back({"SECTORS", SectorRec(0, 128, "F", "C", 160, 0, 0)});
    WriteFile(tmp.file("src.wad"), BuildWad(lumps));
    std::unique_ptr<Wad_file> src(Wad_file::Open(tmp.file("src.wad").c_str(), 'r'));
    ASSERT_TRUE(src);

    // first sight: the defaults
    grid.step = 8;
    edit.sector_render_mode = 2;
    LoadLevelByName(src.get(), "map01");
    EXPECT_EQ(grid.step, 128); // one table step above the configured 64
    EXPECT_EQ(edit.sector_render_mode, sector_render_default);
    EXPECT_STREQ(Rec_WindowTitle(), "src.wad (map01) [Read-Only]");

    edit_wad = Wad_file::Open(tmp.file("edit.wad").c_str(), 'w');
    ASSERT_TRUE(edit_wad);
    grid.step = 4;
    grid.shown = true;
    ASSERT_TRUE(SaveLevel("map01"));
    EXPECT_STREQ(Rec_WindowTitle(), "edit.wad (MAP01)");
    std::string text = ReadFile(M_UserStatePath());
    EXPECT_NE(text.find("grid 1 1 4\n"), std::string::npos);

    // seen before: its state
    grid.step = 512;
    LoadLevelByName(edit_wad, "MAP01");
    EXPECT_EQ(grid.step, 4);
    EXPECT_STREQ(Rec_WindowTitle(), "edit.wad (MAP01)");
    grid_default_size = saved_size;
}
