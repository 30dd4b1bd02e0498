// The randomized model test of the geometry operations: thousands of random inserts, drawn lines across
// existing ones, splits, merges, deletions with their cascade, disconnections and sector assignments on
// small random maps and on a Freedoom map. After every operation the level must be sound; undoing
// everything must give the start back field for field.
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace
{

// Drives random editor commands through RunModel, which checks the level after each one and then
// undoes them all. Both tests write grid.snap and grid.step directly, so the grid is reset after
// the base teardown to keep those settings from reaching later tests.
class GeometryModel : public GeometryTest
{
  protected:
    void TearDown() override
    {
        GeometryTest::TearDown();
        Grid_Reset();
    }
};

// A longer or different run for a search by hand: GEOMETRY_MODEL_SEED and GEOMETRY_MODEL_ROUNDS.
int EnvNumber(const char *name, int fallback)
{
    // An unset or empty variable gives the fallback. Text that is not a number becomes 0 through
    // atoi, which as a round count means no rounds run.
    const char *text = getenv(name);
    return text && text[0] ? atoi(text) : fallback;
}

// A 3x3 block of rooms of random sizes, with a few things and stray lines.
void RandomMap(std::mt19937 &rng)
{
    // Cells are 64, 96 or 128 units wide, so the block ends at 192, 288 or 384. About one cell in
    // four stays empty, which varies which walls have a neighbour.
    int size = 64 + 32 * (int)(rng() % 3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (rng() % 4 != 0) Geo_AddRoom(i * size, j * size, size);
    for (int k = 0; k < 4; k++)
        TestLevel_AddThing((int)(rng() % 300), (int)(rng() % 300), 1);
    for (int k = 0; k < 3; k++)
    {
        int a = TestLevel_AddVertex((int)(rng() % 400) - 50, (int)(rng() % 400) - 50);
        int b = TestLevel_AddVertex((int)(rng() % 400) - 50, (int)(rng() % 400) - 50);
        // Positions are compared, not numbers: two vertices can be drawn at the same spot, and a
        // line between them would have no length. Such vertices stay in the map unconnected.
        if (Vertices[a]->x != Vertices[b]->x || Vertices[a]->y != Vertices[b]->y)
            TestLevel_AddLineDef(a, b, -1);
    }
}

// One random operation of the geometry commands, the way a user runs them.
std::string RandomOperation(std::mt19937 &rng, double lo, double hi)
{
    auto coord = [&]() { return lo + (hi - lo) * (rng() % 10000) / 10000.0; };
    // Gives -1 when there is nothing to pick; the cases that pick then return an empty name
    // without running a command.
    auto pick = [&](int count) { return count > 0 ? (int)(rng() % count) : -1; };

    switch (rng() % 10)
    {
    case 0:
    case 1:
    case 2:
    {
        // a vertex or a drawn line; sometimes continuing or without filling
        if (edit.mode != OBJ_VERTICES) Geo_SetMode(OBJ_VERTICES);
        // One insert in four continues, one in eight (3/4 of 1/6) is without filling, and the rest
        // run plain.
        const char *flag = (rng() % 4 == 0) ? "/continue" : (rng() % 6 == 0) ? "/nofill" : "";
        Geo_RunAt("Insert", coord(), coord(), flag);
        return "insert vertex";
    }
    case 3:
    {
        Geo_SetMode(OBJ_SECTORS);
        Geo_RunAt("Insert", coord(), coord());
        return "insert sector";
    }
    case 4:
    {
        int line = pick(NumLineDefs);
        if (line < 0) return "";
        Geo_SetMode(OBJ_LINEDEFS);
        edit.Selected->set(line);
        ExecuteCommandByName("LIN_SplitHalf");
        Edit_ClearSelection(true);
        return "split";
    }
    case 5:
    {
        int a = pick(NumVertices), b = pick(NumVertices);
        // Merging needs two different vertices. The two picks can agree, and must do so when only
        // one vertex is left.
        if (a < 0 || a == b) return "";
        Geo_SetMode(OBJ_VERTICES);
        edit.Selected->set(a);
        edit.Selected->set(b);
        VT_Merge();
        return "merge";
    }
    case 6:
    case 7:
    {
        static const obj_kind_e kinds[] = {OBJ_THINGS, OBJ_LINEDEFS, OBJ_VERTICES, OBJ_SECTORS};
        obj_kind_e kind = kinds[rng() % 4];
        int n = pick(NumObjects(kind));
        if (n < 0) return "";
        Geo_SetMode(kind);
        edit.Selected->set(n);
        // One time in three the next number is selected too, provided it exists, so deletion also
        // meets several objects whose numbers shift.
        if (rng() % 3 == 0 && NumObjects(kind) > n + 1) edit.Selected->set(n + 1);
        ExecuteCommandByName("Delete", rng() % 4 == 0 ? "/keep" : "");
        return "delete";
    }
    case 8:
    {
        if (rng() % 2)
        {
            int v = pick(NumVertices);
            if (v < 0) return "";
            Geo_SetMode(OBJ_VERTICES);
            edit.Selected->set(v);
            VT_Disconnect();
        }
        else
        {
            int line = pick(NumLineDefs);
            if (line < 0) return "";
            Geo_SetMode(OBJ_LINEDEFS);
            edit.Selected->set(line);
            LD_Disconnect();
            Edit_ClearSelection(true);
        }
        return "disconnect";
    }
    default:
    {
        int v = pick(NumVertices);
        if (v < 0) return "";
        Geo_SetMode(OBJ_VERTICES);
        VT_MergeDangling(v);
        return "dangling";
    }
    }
}

// A failed assertion leaves only this function, so a caller with more work must check
// HasFatalFailure. The undo history must hold nothing older than this run, because undoing goes
// back as far as it can before the comparison with the start.
void RunModel(std::mt19937 &rng, int ops, double lo, double hi)
{
    level_snapshot_t start = TestLevel_Snapshot();
    ASSERT_EQ(std::vector<std::string>(), Geo_Problems());
    int zero = Geo_ZeroLengthLines();

    for (int k = 0; k < ops; k++)
    {
        std::string what = RandomOperation(rng, lo, hi);
        // Each operation must have closed its own undo group; one left open would take in the
        // changes of the next.
        ASSERT_EQ(nullptr, cur_group) << what;
        std::vector<std::string> problems = Geo_Problems();
        ASSERT_EQ(std::vector<std::string>(), problems) << "after op " << k << ": " << what;
        int now = Geo_ZeroLengthLines();
        // The starting map may already have lines of no length, so zero is not demanded. The bound
        // follows the count down: after a drop from 2 to 1, a return to 2 fails.
        ASSERT_LE(now, zero) << "after op " << k << ": " << what;
        zero = now;
    }

    EditAct_ClearAction();
    while (BA_Undo())
        ;
    EXPECT_EQ(start, TestLevel_Snapshot());
}

TEST_F(GeometryModel, RandomOperationsOnSmallMaps)
{
    // One generator runs through all the rounds, so repeating a failure in a late round needs the
    // same seed and at least that many rounds.
    std::mt19937 rng(EnvNumber("GEOMETRY_MODEL_SEED", 12345));
    for (int round = 0; round < EnvNumber("GEOMETRY_MODEL_ROUNDS", 12); round++)
    {
        SCOPED_TRACE(round);
        TestLevel_Clear();
        grid.snap = rng() % 2;
        grid.step = 16;
        RandomMap(rng);
        RunModel(rng, 250, -80, 380);
        // Stops here after a fatal failure in RunModel; otherwise the next round would clear the
        // level and carry on.
        if (HasFatalFailure()) return;
    }
}

TEST_F(GeometryModel, RandomOperationsOnAFreedoomMap)
{
    std::unique_ptr<Wad_file> iwad(Wad_file::Open("/usr/share/games/doom/freedoom2.wad", 'r'));
    if (!iwad) GTEST_SKIP() << "freedoom2.wad not installed";
    LoadLevel(iwad.get(), iwad->LevelFind("MAP01"));
    BA_ClearAll();
    LoadLevel(iwad.get(), iwad->LevelFind("MAP01"));
    ASSERT_GT(NumLineDefs, 100);

    MapBounds_Recalc();
    std::mt19937 rng(EnvNumber("GEOMETRY_MODEL_SEED", 777));
    grid.snap = true;
    grid.step = 8;
    // RandomOperation takes one range for both coordinates, so the map's x bounds also limit y.
    // They are read after MapBounds_Recalc, which has to follow loading.
    RunModel(rng, 300, bounds_min_x, bounds_max_x);
}

} // namespace
