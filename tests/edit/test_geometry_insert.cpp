// Inserting: drawing lines in vertex mode (closing rooms, cutting crossed lines, splitting), things,
// sectors outside and inside the map, and a drawn room saved, reloaded and built by the node builder.
#include "edit/e_objects.h"

#include "bsp/bsp.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "geometry_util.h"
#include "support/bsp_check.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"
#include "support/test_support.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

namespace
{

class GeometryInsert : public GeometryTest
{
  protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        grid.step = 64;
        grid.snap = true;
        Geo_SetMode(OBJ_VERTICES);
    }
    void TearDown() override
    {
        GeometryTest::TearDown();
        Grid_Reset();
    }
};

void Insert(double x, double y, const char *flag = "")
{
    Geo_RunAt("Insert", x, y, flag);
}

void DrawSquare(int x0, int y0, int size, const char *flag = "")
{
    Insert(x0, y0, flag);
    Insert(x0, y0 + size, flag);
    Insert(x0 + size, y0 + size, flag);
    Insert(x0 + size, y0, flag);
    Insert(x0, y0, flag);
}

int VertexAtPlace(int x, int y)
{
    for (int n = 0; n < NumVertices; n++)
        if (Vertices[n]->x == x * 4096 && Vertices[n]->y == y * 4096) return n;
    return -1;
}

TEST_F(GeometryInsert, FourVerticesCloseASquareIntoANewSector)
{
    DrawSquare(0, 0, 256);
    EXPECT_EQ(ACTION_NOTHING, edit.action);
    ASSERT_EQ(1, NumSectors);
    EXPECT_EQ(4, NumLineDefs);
    EXPECT_EQ(4, NumVertices);
    EXPECT_EQ(4, edit.Selected->count());
    const Sector *S = Sectors[0];
    EXPECT_EQ(default_floor_h, S->floor_h);
    EXPECT_EQ(default_ceil_h, S->ceil_h);
    EXPECT_EQ(default_floor_tex, S->FloorTex());
    for (const LineDef *L : LineDefs)
    {
        ASSERT_GE(L->right, 0);
        EXPECT_EQ(-1, L->left);
        EXPECT_EQ(default_mid_tex, L->Right()->MidTex());
        EXPECT_EQ(0, L->Right()->sector);
    }
    EXPECT_EQ(std::vector<std::string>(), Geo_Problems());

    // every Insert was one undo step
    while (BA_Undo())
        ;
    EXPECT_EQ(0, NumVertices);
}

TEST_F(GeometryInsert, ContinueKeepsDrawingAndNofillMakesNoSector)
{
    DrawSquare(0, 0, 256, "/continue");
    EXPECT_EQ(ACTION_DRAW_LINE, edit.action);
    EXPECT_EQ(1, NumSectors);

    TestLevel_Clear();
    Geo_SetMode(OBJ_VERTICES);
    DrawSquare(0, 0, 256, "/nofill");
    EXPECT_EQ(0, NumSectors);
    EXPECT_EQ(4, NumLineDefs);
}

TEST_F(GeometryInsert, ALineAcrossTwoLinesSplitsBoth)
{
    int a = TestLevel_AddVertex(64, -100), b = TestLevel_AddVertex(64, 100);
    int c = TestLevel_AddVertex(192, -100), d = TestLevel_AddVertex(192, 100);
    TestLevel_AddLineDef(a, b, -1);
    TestLevel_AddLineDef(c, d, -1);
    Insert(0, 0);
    Insert(256, 0);
    EXPECT_EQ(7, NumLineDefs); // both crossed lines in two, the new one in three
    int drawn = 0;
    for (const LineDef *L : LineDefs)
        drawn += (L->Start()->y == 0 && L->End()->y == 0);
    EXPECT_EQ(3, drawn);
    EXPECT_GE(VertexAtPlace(64, 0), 0);
    EXPECT_GE(VertexAtPlace(192, 0), 0);
    EXPECT_EQ(0, Geo_ZeroLengthLines());
}

TEST_F(GeometryInsert, DrawingAlongAnExistingLineAddsNothing)
{
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(128, 0);
    TestLevel_AddLineDef(a, b, -1);
    Insert(0, 0); // picks the vertex
    ASSERT_EQ(ACTION_DRAW_LINE, edit.action);
    size_t steps = undo_history.size();
    Insert(128, 0);
    EXPECT_EQ(1, NumLineDefs);
    EXPECT_EQ(b, edit.draw_from.num);
    EXPECT_EQ(steps, undo_history.size());
}

TEST_F(GeometryInsert, InsertOverALineSplitsItAndStartsDrawing)
{
    int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(256, 0);
    TestLevel_AddLineDef(a, b, -1);
    Insert(130, 3); // snapped to (128, 0) on the line
    EXPECT_EQ(2, NumLineDefs);
    int v = VertexAtPlace(128, 0);
    ASSERT_GE(v, 0);
    EXPECT_EQ(ACTION_DRAW_LINE, edit.action);
    EXPECT_EQ(v, edit.draw_from.num);

    // drawing from a vertex to a point on a line that starts there only splits that line
    Insert(64, 0);
    EXPECT_EQ(3, NumLineDefs);
    EXPECT_GE(VertexAtPlace(64, 0), 0);
}

TEST_F(GeometryInsert, ThingCopiesTheSelectedThing)
{
    Geo_SetMode(OBJ_THINGS);
    int t = TestLevel_AddThing(0, 0, 3004);
    Things[t]->angle = 90;
    Things[t]->options = 0x17;
    edit.Selected->set(t);
    Insert(70, 130);
    ASSERT_EQ(2, NumThings);
    EXPECT_EQ(3004, Things[1]->type);
    EXPECT_EQ(90, Things[1]->angle);
    EXPECT_EQ(0x17, Things[1]->options);
    EXPECT_EQ(64 * 4096, Things[1]->x);
    EXPECT_EQ(128 * 4096, Things[1]->y);
    EXPECT_TRUE(edit.Selected->get(1));

    Geo_SetMode(OBJ_THINGS);
    Insert(0, 0);
    EXPECT_EQ(default_thing, Things[2]->type);
    EXPECT_EQ(7, Things[2]->options);
}

TEST_F(GeometryInsert, SectorOutsideTheMapIsASquareOnTheGrid)
{
    Geo_SetMode(OBJ_SECTORS);
    Insert(100, 10);
    ASSERT_EQ(1, NumSectors);
    EXPECT_EQ(4, NumLineDefs);
    EXPECT_GE(VertexAtPlace(128, 0), 0);
    EXPECT_GE(VertexAtPlace(256, 128), 0);
    EXPECT_TRUE(edit.Selected->get(0));
    for (const LineDef *L : LineDefs)
    {
        EXPECT_EQ(1, L->flags);
        EXPECT_EQ(0, L->Right()->sector);
    }

    // inside it now: a new sector replaces the old one, which nothing uses afterwards
    Geo_SetMode(OBJ_SECTORS);
    Insert(192, 64);
    EXPECT_EQ(1, NumSectors);
    EXPECT_EQ(std::vector<std::string>(), Geo_Problems());

    // an open area: refused without an undo step, keeping what can be redone
    ASSERT_TRUE(BA_Undo());
    // four lines round (1000, 1000) that do not meet: enclosed on every side, yet open
    const int box[4][4] = {
        {900, 950, 900, 1050}, {1100, 950, 1100, 1050}, {950, 900, 1050, 900}, {950, 1100, 1050, 1100}};
    for (auto &b : box)
        TestLevel_AddLineDef(TestLevel_AddVertex(b[0], b[1]), TestLevel_AddVertex(b[2], b[3]), -1);
    size_t redo = redo_future.size();
    int sectors = NumSectors;
    Geo_SetMode(OBJ_SECTORS);
    Insert(1000, 1000);
    EXPECT_EQ(sectors, NumSectors);
    EXPECT_EQ(redo, redo_future.size());
}

// An insert at a place the map's format cannot hold (zoomed out at the map's edge) is refused with a
// beep before anything changes, in every mode; at the edge itself it goes through.
TEST_F(GeometryInsert, InsertOffTheMapIsRefused)
{
    struct case_t
    {
        obj_kind_e mode;
        double x, y;
        bool fits;
    };
    const case_t cases[] = {
        {OBJ_THINGS, 0, 115776, false},   {OBJ_THINGS, -40000, 0, false}, {OBJ_THINGS, 32704, -32704, true},
        {OBJ_VERTICES, 0, 115776, false}, {OBJ_VERTICES, 32704, 0, true}, {OBJ_SECTORS, 0, 115776, false},
        {OBJ_SECTORS, 32640, 0, false}, // the square's far side passes the edge
        {OBJ_SECTORS, 32512, 0, true},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << ", " << c.y);
        TestLevel_Clear();
        Geo_SetMode(c.mode);
        Insert(c.x, c.y);
        int made = NumThings + NumVertices + NumSectors;
        EXPECT_EQ(made > 0, c.fits);
        if (!c.fits)
        {
            EXPECT_STREQ(Rec_StatusText(), "Insert would put objects off the map");
            EXPECT_TRUE(undo_history.empty());
        }
        EditAct_ClearAction();
    }

    // drawing a line towards a point off the map adds nothing
    TestLevel_Clear();
    Geo_SetMode(OBJ_VERTICES);
    Insert(0, 0);
    ASSERT_EQ(NumVertices, 1);
    edit.draw_to_x = 0;
    edit.draw_to_y = 200000;
    Geo_RunAt("Insert", 0, 200000, "");
    EXPECT_EQ(NumVertices, 1);
    EXPECT_EQ(NumLineDefs, 0);
    EditAct_ClearAction();
}

TEST_F(GeometryInsert, SearchesInsideAnOpenGroupSeeNewObjects)
{
    Geo_AddRoom(0, 0, 64);
    EXPECT_EQ(2, HorizontalRayNearestLine(50, 30)); // the east wall; the index is built now
    BA_Begin();
    int a = Geom_NewVertex(40, 10), b = Geom_NewVertex(40, 50);
    int line = Geom_NewLineDef(a, b, 1);
    EXPECT_EQ(line, HorizontalRayNearestLine(50, 30));
    obj_ref_c near;
    GetNearObject(near, OBJ_VERTICES, 40, 50);
    EXPECT_EQ(b, near.num);
    BA_End();
}

// A room drawn with Insert, divided by a line drawn between two of its walls (a two-sided line), a line
// drawn across that divider, and a square sector inserted beside it: saved, reloaded, built, checked.
TEST_F(GeometryInsert, DrawnRoomSavesReloadsAndBuilds)
{
    DrawSquare(0, 0, 256);
    ASSERT_EQ(1, NumSectors);

    Insert(0, 128);   // splits the west wall, starts drawing
    Insert(256, 128); // splits the east wall: the room is cut in two
    ASSERT_EQ(2, NumSectors);
    int divider = -1;
    for (int n = 0; n < NumLineDefs; n++)
        if (LineDefs[n]->TwoSided()) divider = n;
    ASSERT_GE(divider, 0);

    EditAct_ClearAction();
    Insert(64, 64);
    Insert(64, 192, "/nofill"); // crosses the divider at exactly (64, 128)
    EXPECT_GE(VertexAtPlace(64, 128), 0);
    int twosided = 0;
    for (const LineDef *L : LineDefs)
        twosided += L->TwoSided();
    EXPECT_EQ(2, twosided);

    EditAct_ClearAction();
    Geo_SetMode(OBJ_SECTORS);
    Insert(600, 40);
    ASSERT_EQ(3, NumSectors);
    EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
    level_snapshot_t drawn = TestLevel_Snapshot();

    TempDir dir;
    std::string path = dir.file("drawn.wad");
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    edit_wad = wad;
    bool on_save = bsp_on_save;
    bsp_on_save = false;
    EXPECT_TRUE(SaveLevel("MAP01"));
    bsp_on_save = on_save;

    TestLevel_Clear();
    LoadLevel(wad, wad->LevelFind("MAP01"));
    EXPECT_EQ(drawn, TestLevel_Snapshot());

    bsp_options_c opts;
    EXPECT_EQ(BUILD_OK, BSP_LoadAndBuildMap(&opts, "MAP01"));
    level_lumps_t built = ReadLevelLumps(wad, wad->LevelFind("MAP01"));
    check_expect_t expect;
    expect.gl = true;
    std::vector<std::string> problems = CheckBuiltLevel(built, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];
    EXPECT_GE(check_sectors_covered, 3);

    edit_wad = nullptr;
    delete wad;
}

} // namespace

namespace
{

// Whole-unit rounding must not make a line whose ends lie at one place: a split point rounded onto a
// line's end, a vertex deleted between two far ends that share a place, a merge onto a place where a
// neighbour already lies.
TEST_F(GeometryInsert, RoundingNeverMakesAZeroLengthLine)
{
    {
        SCOPED_TRACE("split point rounded onto the line's start");
        grid.snap = false;
        int a = TestLevel_AddVertex(0, 0), b = TestLevel_AddVertex(100, 0);
        TestLevel_AddLineDef(a, b, -1);
        Insert(0.4, 1); // the foot (0.4, 0) lies 0.4 from the start and rounds onto it
        EXPECT_EQ(0, Geo_ZeroLengthLines());
        EXPECT_EQ(1, NumLineDefs);
        EXPECT_EQ(a, edit.draw_from.num);
    }
    {
        SCOPED_TRACE("deleting a vertex between two far ends at one place");
        TestLevel_Clear();
        Geo_SetMode(OBJ_VERTICES);
        int p = TestLevel_AddVertex(0, 0), q = TestLevel_AddVertex(0, 0), m = TestLevel_AddVertex(50, 0);
        TestLevel_AddLineDef(p, m, -1);
        TestLevel_AddLineDef(m, q, -1);
        edit.Selected->set(m);
        ExecuteCommandByName("Delete");
        EXPECT_EQ(0, Geo_ZeroLengthLines());
    }
    {
        SCOPED_TRACE("merging onto a vertex that shares its place with a neighbour");
        TestLevel_Clear();
        Geo_SetMode(OBJ_VERTICES);
        int t = TestLevel_AddVertex(0, 0), twin = TestLevel_AddVertex(0, 0), m = TestLevel_AddVertex(40, 0);
        TestLevel_AddLineDef(m, twin, -1);
        TestLevel_AddLineDef(m, TestLevel_AddVertex(40, 40), -1);
        edit.Selected->set(t);
        edit.Selected->set(m);
        VT_Merge();
        EXPECT_EQ(0, Geo_ZeroLengthLines());
        EXPECT_EQ(1, NumLineDefs);
    }
}

} // namespace
