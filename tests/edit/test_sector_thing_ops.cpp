// Sector and thing commands and CopyProperties: heights never crossing, light steps, swapping flats,
// merging and disconnecting sectors, spinning, merging and spreading things, the copied fields of
// things, sectors and linedefs, and the drag's reference point.
#include "edit/e_sector_ops.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/e_things.h"
#include "edit_fixture.h"
#include "geometry_util.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <functional>
#include <string>

namespace
{

// Drives sector and thing editing commands by name on tiny hand-built levels, then checks the
// level arrays or the text that Run returns. A test switches mode first, then sets the selection
// or the highlight the command will act on, and only then runs it. Commands that succeed are
// judged by heights, textures, positions and object counts, refusals by their message. The level,
// selection, highlight and grid are shared global state, so a step within a test starts from what
// earlier steps left behind.
class SectorThingOps : public EditTest
{
};

// Texture fields hold string-table numbers, not text. Interning the same name again yields the
// same number, so the result serves both for setting a field and as the expected value.
int Tex(const char *name)
{
    return BA_InternString(name);
}

} // namespace

TEST_F(SectorThingOps, HeightsAndLight)
{
    // Floor 0, ceiling 16, light 160: the gap is small enough for the next steps to overrun it.
    int s = TestLevel_AddSector(0, 16, 160);
    Mode(OBJ_SECTORS);
    edit.highlight = obj_ref_c(OBJ_SECTORS, s);
    // Text that is not a number and a step of zero are both refused by name, before any height
    // changes.
    EXPECT_EQ(Run("SEC_Floor", "abc"), "SEC_Floor: bad parameter 'abc'");
    EXPECT_EQ(Run("SEC_Ceil", "0"), "SEC_Ceil: bad parameter '0'");
    Run("SEC_Floor", "32");
    EXPECT_EQ(Sectors[s]->floor_h, 16); // capped at the ceiling
    // The command worked on the highlighted sector alone, and that sector must not stay selected
    // afterwards.
    EXPECT_TRUE(edit.Selected->empty());
    Run("SEC_Ceil", "-100");
    EXPECT_EQ(Sectors[s]->ceil_h, 16);
    // 16 + 40000 overflows the 16-bit height field, so the result stops at 32767. The floor stops
    // at -32767, one short of the type's lowest value.
    Run("SEC_Ceil", "40000");
    EXPECT_EQ(Sectors[s]->ceil_h, 32767);
    Run("SEC_Floor", "-40000");
    EXPECT_EQ(Sectors[s]->floor_h, -32767);

    // Steps are plain additions held to 0..255: 160 + 16 gives 176, while 250 + 16 would be 266
    // and stops at 255.
    struct
    {
        int from;
        const char *delta;
        int to;
    } lights[] = {{160, "16", 176}, {176, "16", 192}, {160, "-16", 144},
                  {255, "1", 255},  {0, "-1", 0},     {250, "16", 255}};
    for (const auto &c : lights)
    {
        Sectors[s]->light = c.from;
        Run("SEC_Light", c.delta);
        EXPECT_EQ(Sectors[s]->light, c.to) << c.from << " " << c.delta;
    }

    Sectors[s]->floor_tex = Tex("FLOOR1");
    Sectors[s]->ceil_tex = Tex("CEIL1");
    Run("SEC_SwapFlats");
    EXPECT_EQ(Sectors[s]->floor_tex, Tex("CEIL1"));
    EXPECT_EQ(Sectors[s]->ceil_tex, Tex("FLOOR1"));

    // With the selection already empty, dropping the highlight leaves the commands no sector, and
    // each has its own message for that.
    edit.highlight.clear();
    EXPECT_EQ(Run("SEC_Floor", "8"), "No sectors to move");
    EXPECT_EQ(Run("SEC_Light", "8"), "No sectors to adjust light");
    EXPECT_EQ(Run("SEC_SwapFlats"), "No sectors to swap");

    // Called directly rather than as a command, the height change needs its own undo group around
    // it.
    BA_Begin();
    SEC_ChangeHeights(s, SECPART_CEILING, -99999); // never below the floor
    BA_End();
    EXPECT_EQ(Sectors[s]->ceil_h, Sectors[s]->floor_h);
}

TEST_F(SectorThingOps, MergeSectorsTakesTheFirstSelectedAsModel)
{
    int a = Geo_AddRoom(0, 0, 64), b = Geo_AddRoom(64, 0, 64), c = Geo_AddRoom(128, 0, 64);
    Sectors[c]->light = 99;
    Sectors[c]->tag = 7;
    int lines = NumLineDefs;
    Mode(OBJ_SECTORS);
    // c has the highest number of the three, so its light and tag surviving proves that selection
    // order decides, not sector number.
    edit.Selected->set(c); // selected first
    edit.Selected->set(a);
    edit.Selected->set(b);
    Run("Merge");
    EXPECT_EQ(NumSectors, 1);
    EXPECT_EQ(Sectors[0]->light, 99);
    EXPECT_EQ(Sectors[0]->tag, 7);
    EXPECT_EQ(NumLineDefs, lines - 2); // the two walls between them went
    EXPECT_TRUE(edit.Selected->get(0));
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_TRUE(Geo_Problems().empty());
    (void)a, (void)b;

    // Undo brings back the three rooms, so the second merge starts from the same line count; with
    // /keep the wall between the merged sectors stays.
    BA_Undo();
    Mode(OBJ_SECTORS);
    edit.Selected->set(0);
    edit.Selected->set(1);
    ExecuteCommandByName("Merge", "/keep");
    EXPECT_EQ(NumLineDefs, lines);
}

TEST_F(SectorThingOps, DisconnectSplitsTheSharedWall)
{
    int a = Geo_AddRoom(0, 0, 64), b = Geo_AddRoom(64, 0, 64);
    int lines = NumLineDefs, verts = NumVertices;
    Mode(OBJ_SECTORS);
    edit.Selected->set(b);
    Run("Disconnect");
    // The shared wall becomes one line per room, and each copy needs its own two end vertices.
    EXPECT_EQ(NumLineDefs, lines + 1);
    EXPECT_EQ(NumVertices, verts + 2);
    for (const LineDef *L : LineDefs)
        EXPECT_FALSE(L->TwoSided());
    EXPECT_TRUE(Geo_Problems().empty());
    // b moved right by 9 and up by 5 at zoom 1 (its middle lies right of the shared vertices)
    int max_x = 0;
    for (const Vertex *V : Vertices)
        max_x = std::max(max_x, V->x / 4096);
    EXPECT_EQ(max_x, 128 + 9);

    Mode(OBJ_SECTORS);
    edit.Selected->set(b);
    EXPECT_EQ(Run("Disconnect"), "Already disconnected");
    (void)a;
}

TEST_F(SectorThingOps, ThingsSpinMergeAndSpread)
{
    int t = TestLevel_AddThing(0, 0, 1);
    Things[t]->angle = 45;
    Mode(OBJ_THINGS);
    edit.Selected->set(t);
    Run("TH_Spin", "-90");
    // 45 - 90 is -45, which wraps to 315. The next spin, given no parameter, adds 45 and wraps 360
    // to 0.
    EXPECT_EQ(Things[t]->angle, 315);
    Run("TH_Spin");
    EXPECT_EQ(Things[t]->angle, 0);
    // More than a full turn must wrap too: 10 - 370 is -360, hence 0.
    EXPECT_EQ(TH_AddAngle(10, -370), 0);

    // two selected things 6 apart and an unselected one on the same spot all spread
    TestLevel_AddThing(6, 0, 1);
    int other = TestLevel_AddThing(3, 3, 1);
    int lone = TestLevel_AddThing(100, 0, 1);
    edit.Selected->set(1);
    edit.Selected->set(lone);
    Run("Disconnect");
    EXPECT_EQ(Things[0]->x / 4096, 26);
    // Being selected is not enough to be moved: this thing has no close neighbour, so it stays.
    EXPECT_EQ(Things[lone]->x / 4096, 100);
    EXPECT_NE(Things[other]->x, 3 * 4096);

    Mode(OBJ_THINGS);
    edit.Selected->set(0);
    EXPECT_EQ(Run("Merge"), "Need 2 or more things to merge");
}

TEST_F(SectorThingOps, CopyPropertiesByKind)
{
    int a = TestLevel_AddThing(0, 0, 3001), b = TestLevel_AddThing(50, 0, 1);
    Things[a]->options = 7;
    Things[a]->angle = 90;
    Mode(OBJ_THINGS);
    EXPECT_EQ(Run("CopyProperties"), "No target for CopyProperties");
    // The highlight is the target and the selection the source, so each is missing in turn before
    // the copy can work.
    edit.highlight = obj_ref_c(OBJ_THINGS, b);
    EXPECT_EQ(Run("CopyProperties"), "No source for CopyProperties");
    edit.Selected->set(a);
    Run("CopyProperties");
    EXPECT_EQ(Things[b]->type, 3001);
    EXPECT_EQ(Things[b]->options, 7);
    EXPECT_EQ(Things[b]->angle, 0); // the position and angle stay
    EXPECT_EQ(Things[b]->x / 4096, 50);
    edit.Selected->clear_all();
    edit.Selected->set(b);
    // /reverse copies from the highlight onto the selection. Here b is both, which leaves nothing
    // to copy onto.
    EXPECT_EQ(Run("CopyProperties", "/reverse"), "No selection for CopyProperties");

    // a one-sided wall onto a two-sided line: its texture above and below on both sides, unpegged
    TestLevel_Clear();
    int s1 = Geo_AddRoom(0, 0, 64), s2 = Geo_AddRoom(64, 0, 64);
    (void)s1, (void)s2;
    int wall = 0, shared = -1;
    for (int n = 0; n < NumLineDefs; n++)
        if (LineDefs[n]->TwoSided()) shared = n;
    SideDefs[LineDefs[wall]->right]->mid_tex = Tex("STARTAN3");
    Mode(OBJ_LINEDEFS);
    edit.Selected->set(wall);
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, shared);
    Run("CopyProperties");
    const LineDef *L = LineDefs[shared];
    for (int sd : {L->right, L->left})
    {
        EXPECT_EQ(SideDefs[sd]->upper_tex, Tex("STARTAN3"));
        EXPECT_EQ(SideDefs[sd]->lower_tex, Tex("STARTAN3"));
    }
    // 0x18 joins the upper and lower unpegged bits; both must be set.
    EXPECT_EQ(L->flags & 0x18, 0x18);
    EXPECT_EQ(L->flags & 0x4, 0x4); // the target keeps its two-sided bit

    Mode(OBJ_VERTICES);
    edit.Selected->set(0);
    edit.highlight = obj_ref_c(OBJ_VERTICES, 1);
    EXPECT_EQ(Run("CopyProperties"), "No properties to copy");
}

TEST_F(SectorThingOps, DragReferencePointPrefersTheGrid)
{
    grid.snap = true;
    grid.step = 16;
    TestLevel_AddVertex(32, 32);
    TestLevel_AddVertex(64, 64);
    int off = TestLevel_AddVertex(5, 5);
    Mode(OBJ_VERTICES);
    for (int v = 0; v < 3; v++)
        edit.Selected->set(v);
    double fx, fy;
    Objs_DragFocusPoint(&fx, &fy, 0, 0);
    EXPECT_DOUBLE_EQ(fx, 32); // two of three on the grid: the off-grid one is skipped
    grid.snap = false;
    // Without snapping, the vertex nearest to the given point (0, 0) wins, which is the off-grid
    // one at 5.
    Objs_DragFocusPoint(&fx, &fy, 0, 0);
    EXPECT_DOUBLE_EQ(fx, 5);
    (void)off;
}

TEST_F(SectorThingOps, DisconnectingAtTheEdgeOfTheMapChangesNothing)
{
    struct
    {
        const char *what;
        obj_kind_e mode;
        std::function<int()> build; // returns the object to select
    } cases[] = {
        {"things on one spot spread past the edge", OBJ_THINGS,
         []
         {
             TestLevel_AddThing(32760, 0, 1);
             TestLevel_AddThing(32760, 2, 1);
             return TestLevel_AddThing(32758, 0, 1);
         }},
        {"a sector nudged past the edge", OBJ_SECTORS,
         []
         {
             // The right-hand room ends at 32703 + 64 = 32767, the largest 16-bit coordinate, so
             // any nudge to the right leaves the map.
             Geo_AddRoom(32639, 0, 64);
             return Geo_AddRoom(32703, 0, 64);
         }},
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        int obj = c.build();
        const level_snapshot_t start = TestLevel_Snapshot();
        Mode(c.mode);
        edit.Selected->set(obj);
        EXPECT_EQ(Run("Disconnect"), "Disconnect would move objects off the map") << c.what;
        EXPECT_EQ(TestLevel_Snapshot(), start) << c.what;
        EXPECT_TRUE(edit.Selected->get(obj)) << c.what;
        // A refused command must leave no undo step either, or the user's next undo would appear
        // to do nothing.
        EXPECT_FALSE(BA_Undo()) << c.what;
    }
}
