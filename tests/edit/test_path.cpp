// Paths, sector groups, sound propagation and pruning on rows of rooms: forks and loops of paths, the
// same-texture rule, the walking limits of groups, toggling off a selected path or group, the combined
// sound levels and their cache, and PruneUnused with undo.
#include "edit/e_path.h"

#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_checks.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class Paths : public testing::Test
{
  protected:
    void TearDown() override { Geo_SetMode(OBJ_THINGS); }
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
};

// A row of n rooms 64 units wide from x = 0; the shared walls are two-sided.
void Row(int n)
{
    for (int k = 0; k < n; k++)
        Geo_AddRoom(k * 64, 0, 64);
}

// The wall between sectors a and b.
int Between(int a, int b)
{
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (L->TwoSided() && ((L->Right()->sector == a && L->Left()->sector == b) ||
                              (L->Right()->sector == b && L->Left()->sector == a)))
            return n;
    }
    return -1;
}

void RunOn(obj_kind_e mode, int highlighted, const char *cmd, const char *f1 = "", const char *f2 = "")
{
    if (edit.mode != mode) Geo_SetMode(mode);
    edit.highlight = obj_ref_c(mode, highlighted);
    ExecuteCommandByName(cmd, f1, f2);
}

std::vector<int> Members(const sel_set_c &sel)
{
    std::vector<int> out;
    for (sel_iter_c it(sel); !it.done(); it.next())
        out.push_back(*it);
    return out;
}

TEST_F(Paths, SoundLevelsCombineTheClosedAndOpenPasses)
{
    struct
    {
        const char *what;
        std::vector<std::pair<int, int>> blocking; // walls marked sound-blocking
        int closed_room;                           // a room with its floor at its ceiling, or -1
        std::vector<int> want;                     // result of rooms 0 .. 3, the source being 0
    } cases[] = {
        {"open row", {}, -1, {3, 3, 3, 3}},
        {"one blocking wall", {{1, 2}}, -1, {3, 3, 2, 2}},
        {"two blocking walls in a row", {{1, 2}, {2, 3}}, -1, {3, 3, 2, 0}},
        {"a closed room between", {}, 1, {3, 1, 1, 1}},
        {"a blocking wall, then a closed room", {{0, 1}}, 2, {3, 2, 1, 1}},
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        Row(4);
        for (auto w : c.blocking)
            LineDefs[Between(w.first, w.second)]->flags |= 0x40;
        if (c.closed_room >= 0) Sectors[c.closed_room]->ceil_h = Sectors[c.closed_room]->floor_h;
        sound_cache_stale = true;
        const std::vector<uint8_t> &got = SoundProp_Get(0);
        EXPECT_EQ(c.want, std::vector<int>(got.begin(), got.end())) << c.what;
    }
}

TEST_F(Paths, SoundResultIsCachedUntilStaleOrAnotherSource)
{
    Row(3);
    LineDefs[Between(0, 1)]->flags |= 0x40;
    sound_cache_stale = true;
    EXPECT_EQ(2, SoundProp_Get(0)[2]);

    // a change that did not mark the cache stale is not seen
    LineDefs[Between(1, 2)]->flags |= 0x40;
    EXPECT_EQ(2, SoundProp_Get(0)[2]);
    sound_cache_stale = true;
    EXPECT_EQ(0, SoundProp_Get(0)[2]);

    // another source, or another sector count, recomputes
    EXPECT_EQ(3, SoundProp_Get(2)[2]);
    EXPECT_EQ(0, SoundProp_Get(2)[0]);
    Geo_AddRoom(0, 64, 64);
    EXPECT_EQ(4u, SoundProp_Get(2).size());
}

TEST_F(Paths, APathRunsRoundALoopAndStopsAtAFork)
{
    Geo_AddRoom(0, 0, 64);
    RunOn(OBJ_LINEDEFS, 0, "LIN_SelectPath", "/fresh");
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), Members(*edit.Selected));

    // a second room on the right gives the shared wall's ends three lines each
    Geo_AddRoom(64, 0, 64);
    RunOn(OBJ_LINEDEFS, 0, "LIN_SelectPath", "/fresh");
    EXPECT_EQ(std::vector<int>({0, 1, 3}), Members(*edit.Selected));
    RunOn(OBJ_LINEDEFS, 2, "LIN_SelectPath", "/fresh");
    EXPECT_EQ(std::vector<int>({2}), Members(*edit.Selected));
}

TEST_F(Paths, SelectingASelectedPathOrGroupAgainUnselectsIt)
{
    Row(3);
    RunOn(OBJ_SECTORS, 0, "SEC_SelectGroup", "/floor_h");
    EXPECT_EQ(3, edit.Selected->count());
    RunOn(OBJ_SECTORS, 1, "SEC_SelectGroup", "/floor_h");
    EXPECT_TRUE(edit.Selected->empty());

    Geo_SetMode(OBJ_LINEDEFS);
    edit.Selected->set(7); // kept: not on the path
    RunOn(OBJ_LINEDEFS, 0, "LIN_SelectPath");
    int with_path = edit.Selected->count();
    EXPECT_GT(with_path, 1);
    RunOn(OBJ_LINEDEFS, 0, "LIN_SelectPath");
    EXPECT_EQ(with_path - 3, edit.Selected->count()); // lines 0, 1, 3 left the selection
    EXPECT_FALSE(edit.Selected->get(0));
}

TEST_F(Paths, OneSidedAndSameTextureLimitThePath)
{
    Row(2);
    // the shared wall (line 2) is two-sided: /onesided on it does nothing, silently
    RunOn(OBJ_LINEDEFS, 2, "LIN_SelectPath", "/fresh", "/onesided");
    EXPECT_TRUE(edit.Selected->empty());
    EXPECT_STREQ("", Rec_StatusText());

    // from the top wall of room 0, one-sided lines only: the fork at the shared wall is gone
    RunOn(OBJ_LINEDEFS, 1, "LIN_SelectPath", "/fresh", "/onesided");
    EXPECT_EQ(6, edit.Selected->count());

    // another middle texture on room 1's top wall stops a same-texture path there
    int top1 = -1;
    for (int n = 0; n < NumLineDefs; n++)
        if (LineDefs[n]->Start()->y == 64 * 4096 && LineDefs[n]->Start()->x == 64 * 4096) top1 = n;
    ASSERT_GE(top1, 0);
    LineDefs[top1]->Right()->mid_tex = BA_InternString("BRICK");
    RunOn(OBJ_LINEDEFS, 1, "LIN_SelectPath", "/fresh", "/sametex");
    EXPECT_FALSE(edit.Selected->get(top1));
    EXPECT_TRUE(edit.Selected->get(1));
}

TEST_F(Paths, SameTextureNeverFollowsAFlatTwoSidedLine)
{
    // three rooms of equal heights: the start line is two-sided, so is every candidate at its ends
    Row(3);
    int wall = Between(0, 1);
    int next = Between(1, 2);
    LineDefs[next]->start = LineDefs[wall]->end; // joins the start line's end
    int step = BA_InternString("STEP1");
    LineDefs[wall]->Right()->lower_tex = step;
    LineDefs[next]->Right()->lower_tex = LineDefs[next]->Left()->lower_tex = step;
    RunOn(OBJ_LINEDEFS, wall, "LIN_SelectPath", "/fresh", "/sametex");
    EXPECT_FALSE(edit.Selected->get(next));

    // a height change lets the candidate's lower texture match
    Sectors[2]->floor_h = 16;
    RunOn(OBJ_LINEDEFS, wall, "LIN_SelectPath", "/fresh", "/sametex");
    EXPECT_TRUE(edit.Selected->get(next));
}

TEST_F(Paths, WalkingGroupsTakeStepsAndGapsUpToTheLimits)
{
    struct
    {
        int floor, ceil;
        bool joins;
    } cases[] = {
        {24, 128, true}, {25, 128, false}, {-24, 128, true}, {0, 56, true}, {0, 55, false}, {8, 63, false},
    };
    ASSERT_EQ(56, game_misc.player_height);
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        Row(2);
        Sectors[1]->floor_h = c.floor;
        Sectors[1]->ceil_h = c.ceil;
        RunOn(OBJ_SECTORS, 0, "SEC_SelectGroup", "/fresh", "/can_walk");
        EXPECT_EQ(c.joins, edit.Selected->get(1)) << c.floor << ".." << c.ceil;
    }

    // a closed door joins only with "/doors"
    Sectors[1]->floor_h = Sectors[1]->ceil_h = 0;
    RunOn(OBJ_SECTORS, 0, "SEC_SelectGroup", "/fresh", "/can_walk");
    EXPECT_FALSE(edit.Selected->get(1));
    edit.Selected->clear_all();
    RunOn(OBJ_SECTORS, 0, "SEC_SelectGroup", "/can_walk", "/doors");
    EXPECT_TRUE(edit.Selected->get(1));

    // an impassable line is never walked
    Sectors[1]->ceil_h = 128;
    LineDefs[Between(0, 1)]->flags |= 0x1;
    RunOn(OBJ_SECTORS, 0, "SEC_SelectGroup", "/fresh", "/can_walk");
    EXPECT_FALSE(edit.Selected->get(1));
}

TEST_F(Paths, WithoutAHighlightBothCommandsBeep)
{
    Row(2);
    RunOn(OBJ_LINEDEFS, -1, "LIN_SelectPath");
    EXPECT_STREQ("No highlighted line", Rec_StatusText());
    RunOn(OBJ_SECTORS, -1, "SEC_SelectGroup");
    EXPECT_STREQ("No highlighted sector", Rec_StatusText());
    EXPECT_TRUE(edit.Selected->empty());
}

TEST_F(Paths, PruneDeletesWhatNoLinedefUses)
{
    Row(2);
    EXPECT_TRUE(undo_history.empty());
    ExecuteCommandByName("PruneUnused");
    EXPECT_STREQ("Nothing to prune", Rec_StatusText());
    EXPECT_TRUE(undo_history.empty());

    // a sector faced only by a sidedef that no linedef uses, a stray vertex, and a thing in the sector
    int lone = TestLevel_AddSector();
    TestLevel_AddSideDef(lone);
    TestLevel_AddVertex(500, 500);
    TestLevel_AddThing(600, 600, 1);
    level_snapshot_t before = TestLevel_Snapshot();
    int lines = NumLineDefs, sectors = NumSectors, sides = NumSideDefs, verts = NumVertices;

    ExecuteCommandByName("PruneUnused");
    EXPECT_STREQ("pruned 3 objects", undo_history.back()->message);
    EXPECT_EQ(lines, NumLineDefs);
    EXPECT_EQ(sectors - 1, NumSectors);
    EXPECT_EQ(sides - 1, NumSideDefs);
    EXPECT_EQ(verts - 1, NumVertices);
    EXPECT_EQ(1, NumThings);
    EXPECT_TRUE(Geo_Problems().empty());

    BA_Undo();
    EXPECT_EQ(before, TestLevel_Snapshot());
}

TEST_F(Paths, ShowingAnObjectSelectsOnlyIt)
{
    Row(3);
    Geo_SetMode(OBJ_SECTORS);
    edit.Selected->set(0);
    ShowObjectInView(obj_ref_c(OBJ_SECTORS, 2));
    EXPECT_EQ(std::vector<int>({2}), Members(*edit.Selected));
    ASSERT_NE(nullptr, last_Sel);
    EXPECT_TRUE(last_Sel->get(0));

    // from the 3D view, the 2D view is brought back first
    edit.render3d = true;
    ShowObjectInView(obj_ref_c(OBJ_SECTORS, 1));
    EXPECT_EQ(1, Rec_View3DOffs());
    edit.render3d = false;
    ShowSelectionInView();
    EXPECT_EQ(1, Rec_View3DOffs());
}

TEST_F(Paths, ShowingTheSelectionCentresAndZoomsToFit)
{
    struct
    {
        const char *what;
        std::vector<std::pair<int, int>> things; // all selected
        double start_scale;
        double want_x, want_y, want_scale;
    } cases[] = {
        {"nothing selected: the origin, zoomed in to 1", {}, 1.0 / 16, 0, 0, 1},
        {"a tiny selection above scale 1 is not zoomed in", {{100, 50}}, 4, 100, 50, 4},
        {"a tiny selection below 1 is zoomed in to 1 only", {{100, 50}}, 0.25, 100, 50, 1},
        {"too wide for the canvas: zoomed out until it fits", {{0, 0}, {1000, 0}}, 1, 500, 0, 2.0 / 3},
        {"a thing's radius counts in the box", {{0, 0}, {760, 0}}, 1, 380, 0, 2.0 / 3},
        {"wider than every scale: the smallest", {{-30000, -30000}, {30000, 30000}}, 1, 0, 0, 1.0 / 64},
    };
    Rec_SetCanvasSize(800, 600);
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        Geo_SetMode(OBJ_THINGS);
        for (auto t : c.things)
            edit.Selected->set(TestLevel_AddThing(t.first, t.second, 1));
        grid.SetNearestScale(c.start_scale);
        ShowSelectionInView();
        EXPECT_DOUBLE_EQ(c.want_x, grid.orig_x) << c.what;
        EXPECT_DOUBLE_EQ(c.want_y, grid.orig_y) << c.what;
        EXPECT_DOUBLE_EQ(c.want_scale, grid.Scale) << c.what;
    }
}

TEST_F(Paths, FindingsShownInTheViewAreClearedByTheNextSelectingCommand)
{
    Geo_AddRoom(0, 0, 64);
    Geo_AddRoom(200, 0, 64);
    Geo_SetMode(OBJ_LINEDEFS);
    edit.Selected->set(6);
    ShowErrorsInView();
    EXPECT_TRUE(edit.error_mode);
    RunOn(OBJ_LINEDEFS, 0, "LIN_SelectPath");
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), Members(*edit.Selected));
    EXPECT_FALSE(edit.error_mode);
}

TEST_F(Paths, TheSoundCacheGoesStaleAtEveryChangeAndEveryLoad)
{
    std::unique_ptr<Wad_file> iwad(Wad_file::Open("/usr/share/games/doom/freedoom2.wad", 'r'));
    if (!iwad) GTEST_SKIP() << "freedoom2.wad not installed";
    LoadLevel(iwad.get(), iwad->LevelFind("MAP01"));
    ASSERT_GT(NumSectors, 10);
    const std::vector<uint8_t> &first = SoundProp_Get(0);
    ASSERT_EQ((size_t)NumSectors, first.size());
    EXPECT_EQ(3, first[0]);
    std::vector<uint8_t> open_map = first;
    EXPECT_FALSE(sound_cache_stale);

    // closing every sector but the source keeps the sound in it: the group marks the cache stale
    BA_Begin();
    for (int s = 1; s < NumSectors; s++)
        BA_ChangeSEC(s, Sector::F_CEIL_H, Sectors[s]->floor_h);
    BA_End();
    EXPECT_TRUE(sound_cache_stale);
    const std::vector<uint8_t> &closed = SoundProp_Get(0);
    for (int s = 1; s < NumSectors; s++)
        EXPECT_LE(closed[s], 1) << s;

    // loading the map again, with the same sector count and source, is not answered from the cache
    SoundProp_Get(0);
    LoadLevel(iwad.get(), iwad->LevelFind("MAP01"));
    EXPECT_TRUE(sound_cache_stale);
    EXPECT_EQ(open_map, SoundProp_Get(0));
}

} // namespace
