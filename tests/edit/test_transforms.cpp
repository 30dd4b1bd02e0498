// Transforms: exactness of mirror, quarter turns, full turns and scaling on a Freedoom map with undo, the
// sector mirror keeping its sides, thing angles, the commands' checks and beeps, sector heights,
// Quantize's candidates and the refusal of transforms that would leave the map.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit_fixture.h"
#include "geometry_util.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

class Transforms : public EditTest
{
  protected:
    void SelectAll(obj_kind_e mode)
    {
        Mode(mode);
        ExecuteCommandByName("SelectAll");
    }
};

int VX(int v)
{
    return Vertices[v]->x / 4096;
}
int VY(int v)
{
    return Vertices[v]->y / 4096;
}

// Signed area of a sector's outline from its right sides (positive when the walls run clockwise).
double SideArea(int sec)
{
    double area = 0;
    for (const LineDef *L : LineDefs)
    {
        double x1 = Vertices[L->start]->x, y1 = Vertices[L->start]->y;
        double x2 = Vertices[L->end]->x, y2 = Vertices[L->end]->y;
        double a = (x1 * y2 - x2 * y1) / 4096.0 / 4096.0 / 2;
        if (L->right >= 0 && SideDefs[L->right]->sector == sec) area -= a;
        if (L->left >= 0 && SideDefs[L->left]->sector == sec) area += a;
    }
    return area;
}

} // namespace

TEST_F(Transforms, RoundTripsOnAFreedoomMapAreExactAndUndoRestores)
{
    if (!LoadFreedoom("freedoom2.wad", "MAP01")) GTEST_SKIP() << "freedoom2.wad is not installed";
    const level_snapshot_t start = TestLevel_Snapshot();

    struct
    {
        const char *what;
        obj_kind_e mode;
        void (*run)(int step);
        int steps;
    } cases[] = {
        {"mirror twice", OBJ_SECTORS, [](int) { ExecuteCommandByName("Mirror", "horiz"); }, 2},
        {"mirror vertically twice", OBJ_LINEDEFS, [](int) { ExecuteCommandByName("Mirror", "vert"); }, 2},
        {"four quarter turns", OBJ_SECTORS, [](int) { ExecuteCommandByName("Rotate90", "acw"); }, 4},
        {"four clockwise turns of things", OBJ_THINGS, [](int) { ExecuteCommandByName("Rotate90", "cw"); },
         4},
        {"a full turn", OBJ_VERTICES, [](int) { Objs_RotateDegrees(360, 0, 0); }, 1},
        {"scale 2 then 0.5 about a corner", OBJ_VERTICES,
         [](int step) { ScaleObjects3(step ? 0.5 : 2, step ? 0.5 : 2, -1, -1); }, 2},
    };

    for (const auto &c : cases)
    {
        SelectAll(c.mode);
        for (int i = 0; i < c.steps; i++)
            c.run(i);
        EXPECT_TRUE(TestLevel_Snapshot() == start) << c.what;
        // undo of every step, then the map is back from the changed states as well
        for (int i = 0; i < c.steps; i++)
            EXPECT_TRUE(BA_Undo()) << c.what;
        EXPECT_TRUE(TestLevel_Snapshot() == start) << c.what << " (undo)";
    }

    // one step alone changes the map and its undo restores every field
    SelectAll(OBJ_SECTORS);
    ExecuteCommandByName("Rotate90", "cw");
    EXPECT_FALSE(TestLevel_Snapshot() == start);
    BA_Undo();
    EXPECT_TRUE(TestLevel_Snapshot() == start);
}

TEST_F(Transforms, MirroredSectorKeepsItsSidesAndItsThingsTurn)
{
    int sec = Geo_AddRoom(0, 0, 128);
    int t = TestLevel_AddThing(32, 64, 1);
    Things[t]->angle = 45;
    double before = SideArea(sec);

    Mode(OBJ_SECTORS);
    edit.Selected->set(sec);
    ExecuteCommandByName("Mirror", "horiz");

    EXPECT_TRUE(Geo_Problems().empty());
    EXPECT_DOUBLE_EQ(SideArea(sec), before); // still clockwise: the sides face the inside
    EXPECT_EQ(Things[t]->x / 4096, 96);
    EXPECT_EQ(Things[t]->angle, 135);

    ExecuteCommandByName("Mirror", "vert");
    EXPECT_DOUBLE_EQ(SideArea(sec), before);
    EXPECT_EQ(Things[t]->y / 4096, 64);
    EXPECT_EQ(Things[t]->angle, 225);
}

TEST_F(Transforms, QuarterTurnsAndThingAngles)
{
    for (int p : {-64, 64, 0})
        TestLevel_AddVertex(p == 0 ? 0 : p, 0);
    Mode(OBJ_VERTICES);
    edit.Selected->set(0);
    edit.Selected->set(1); // middle (0, 0)
    ExecuteCommandByName("Rotate90", "cw");
    EXPECT_EQ(VX(1), 0);
    EXPECT_EQ(VY(1), -64);
    ExecuteCommandByName("Rotate90", "");
    EXPECT_EQ(Rec_StatusText(), std::string("Rotate90: missing keyword"));

    int t = TestLevel_AddThing(0, 0, 1);
    Things[t]->angle = 0;
    Mode(OBJ_THINGS);
    edit.highlight = obj_ref_c(OBJ_THINGS, t);
    ExecuteCommandByName("Rotate90", "cw");
    EXPECT_EQ(Things[t]->angle, 270);
    EXPECT_TRUE(edit.Selected->empty()); // the borrowed highlight is let go

    // a free rotation turns angles in 45-degree steps
    struct
    {
        double degrees;
        int angle;
    } turns[] = {{30, 315}, {20, 315}, {-30, 270}, {90, 0}};
    edit.Selected->set(t);
    for (const auto &c : turns)
    {
        transform_c tr;
        tr.rotate = (int)lround(c.degrees * 65536 / 360);
        TransformObjects(tr);
        EXPECT_EQ(Things[t]->angle, c.angle) << c.degrees;
    }
}

TEST_F(Transforms, EnlargeShrinkFactorsAndRefusals)
{
    TestLevel_AddVertex(0, 0);
    TestLevel_AddVertex(100, 0);
    Mode(OBJ_VERTICES);
    edit.Selected->set(0);
    edit.Selected->set(1);
    const level_snapshot_t start = TestLevel_Snapshot();

    for (const char *bad : {"0.01", "51", "nan", "-2"})
    {
        ExecuteCommandByName("Enlarge", bad);
        EXPECT_EQ(Rec_StatusText(), "bad factor: " + std::string(bad));
        EXPECT_EQ(TestLevel_Snapshot(), start) << bad;
    }

    ExecuteCommandByName("Shrink", "2");
    EXPECT_EQ(VX(0), 25);
    EXPECT_EQ(VX(1), 75);
    ExecuteCommandByName("Enlarge");
    EXPECT_EQ(VX(0), 0);
    EXPECT_EQ(VX(1), 100);

    // a result beyond the map's coordinate range, or a non-finite transform, is refused
    ExecuteCommandByName("Enlarge", "50");
    ExecuteCommandByName("Enlarge", "50");
    EXPECT_EQ(Rec_StatusText(), std::string("Transform would move objects off the map"));
    BA_Undo();
    EXPECT_EQ(TestLevel_Snapshot(), start);
    transform_c t;
    t.scale_x = NAN;
    EXPECT_FALSE(TransformObjects(t));
    EXPECT_FALSE(ScaleObjects3(INFINITY, 1, 0, 0));
    EXPECT_FALSE(Objs_RotateDegrees(NAN, 0, 0));
    EXPECT_EQ(TestLevel_Snapshot(), start);

    Mode(OBJ_VERTICES);
    ExecuteCommandByName("Mirror");
    EXPECT_EQ(Rec_StatusText(), std::string("No objects to mirror"));
}

TEST_F(Transforms, NegativeScaleMirrorsAndSkewMoves)
{
    int sec = Geo_AddRoom(0, 0, 64);
    double before = SideArea(sec);
    Mode(OBJ_SECTORS);
    edit.Selected->set(sec);
    transform_c t;
    t.mid_x = 32, t.mid_y = 32;
    t.scale_x = -2;
    EXPECT_TRUE(TransformObjects(t));
    EXPECT_DOUBLE_EQ(SideArea(sec), before * 2);
    EXPECT_TRUE(Geo_Problems().empty());

    // skew: y moves by x times the factor about the middle
    Mode(OBJ_VERTICES);
    int v = TestLevel_AddVertex(10, 0);
    int w = TestLevel_AddVertex(-10, 0);
    edit.Selected->set(v);
    edit.Selected->set(w);
    transform_c s;
    s.skew_y = 0.5;
    TransformObjects(s);
    EXPECT_EQ(VY(v), 5);
    EXPECT_EQ(VY(w), -5);
}

TEST_F(Transforms, SectorHeightsScaleAboutTheirMiddle)
{
    int a = Geo_AddRoom(0, 0, 64), b = Geo_AddRoom(64, 0, 64);
    Mode(OBJ_SECTORS);
    edit.Selected->set(a);
    edit.Selected->set(b);
    ScaleObjects4(1, 1, 2, 0, 0, 0);
    EXPECT_EQ(Sectors[a]->floor_h, -64);
    EXPECT_EQ(Sectors[a]->ceil_h, 192);
    ScaleObjects4(1, 1, 0.5, 0, 0, -1); // about the lowest floor
    EXPECT_EQ(Sectors[b]->floor_h, -64);
    EXPECT_EQ(Sectors[b]->ceil_h, 64);

    // heights the binary formats cannot hold are refused
    const level_snapshot_t before = TestLevel_Snapshot();
    EXPECT_FALSE(ScaleObjects4(1, 1, 1000, 0, 0, 1));
    EXPECT_EQ(Rec_StatusText(), std::string("Bad scale"));
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST_F(Transforms, QuantizeTriesTheFourCandidates)
{
    grid.step = 16;
    int blocker = TestLevel_AddVertex(16, 16);
    int v = TestLevel_AddVertex(14, 15); // nearest (16, 16) is taken: far x with near y
    Mode(OBJ_VERTICES);
    edit.Selected->set(v);
    ExecuteCommandByName("Quantize");
    EXPECT_EQ(VX(v), 0);
    EXPECT_EQ(VY(v), 16);
    EXPECT_TRUE(edit.Selected->empty());
    EXPECT_TRUE(edit.error_mode);

    // all four taken: the vertex stays and is reported
    TestLevel_Clear();
    for (int x : {16, 32})
        for (int y : {16, 32})
            TestLevel_AddVertex(x, y);
    v = TestLevel_AddVertex(20, 20);
    Mode(OBJ_VERTICES);
    edit.Selected->set(v);
    ExecuteCommandByName("Quantize");
    EXPECT_TRUE(edit.Selected->get(v));
    EXPECT_EQ(Rec_StatusText(), std::string("Quantize: could not move 1 vertices"));
    (void)blocker;

    // a horizontal line between off-grid vertices stays horizontal
    TestLevel_Clear();
    int p = TestLevel_AddVertex(3, 9), q = TestLevel_AddVertex(40, 9);
    TestLevel_AddVertex(0, 16); // takes p's nearest point; p may not take the far y side
    TestLevel_AddLineDef(p, q, -1);
    Mode(OBJ_LINEDEFS);
    edit.Selected->set(0);
    ExecuteCommandByName("Quantize");
    EXPECT_EQ(VY(p), VY(q));
    EXPECT_EQ(VX(p), 16);

    // a thing leaves its own place: it is not in its own way
    TestLevel_Clear();
    int t = TestLevel_AddThing(17, 1, 1);
    Mode(OBJ_THINGS);
    edit.highlight = obj_ref_c(OBJ_THINGS, t);
    ExecuteCommandByName("Quantize");
    EXPECT_EQ(Things[t]->x / 4096, 16);
    EXPECT_EQ(Things[t]->y / 4096, 0);
}

TEST_F(Transforms, MiddleBoxAndLineAgainstBox)
{
    TestLevel_AddThing(0, 0, 99999); // unknown type: radius 16
    TestLevel_AddThing(100, 50, 99999);
    sel_set_c things(OBJ_THINGS);
    things.set(0);
    things.set(1);
    double x, y, x1, y1, x2, y2;
    Objs_CalcMiddle(things, &x, &y);
    EXPECT_DOUBLE_EQ(x, 50);
    EXPECT_DOUBLE_EQ(y, 25);
    Objs_CalcBBox(things, &x1, &y1, &x2, &y2);
    EXPECT_DOUBLE_EQ(x1, -16);
    EXPECT_DOUBLE_EQ(y2, 66);

    TestLevel_AddVertex(-10, 5);
    TestLevel_AddVertex(20, 5);
    TestLevel_AddLineDef(0, 1, -1);
    struct
    {
        double x1, y1, x2, y2;
        bool touches;
    } boxes[] = {
        {0, 0, 10, 10, true},   // crosses both sides
        {-20, 0, -5, 10, true}, // holds an end
        {0, 6, 10, 10, false},  // above
        {0, 5, 10, 10, true},   // the edge counts
        {30, 0, 40, 10, false},
    };
    for (const auto &b : boxes)
        EXPECT_EQ(LD_TouchesBox(0, b.x1, b.y1, b.x2, b.y2), b.touches) << b.x1 << "," << b.y1;
}

TEST_F(Transforms, SectorsThatNoLineFacesHaveNothingToMove)
{
    // a sector left without linedefs (as a hostile or half-edited map has them) is selectable but has
    // no vertices: every transform leaves the level as it was instead of giving up
    Geo_AddRoom(0, 0, 64);
    int lonely = TestLevel_AddSector();
    const level_snapshot_t start = TestLevel_Snapshot();
    Mode(OBJ_SECTORS);

    for (const char *command : {"Mirror", "Rotate90", "Enlarge", "Shrink", "Quantize"})
    {
        edit.Selected->clear_all();
        edit.Selected->set(lonely);
        ExecuteCommandByName(command, "cw");
        EXPECT_EQ(TestLevel_Snapshot(), start) << command;
    }
    edit.Selected->clear_all();
    edit.Selected->set(lonely);
    EXPECT_TRUE(ScaleObjects3(2, 2, 1, 1));
    EXPECT_TRUE(Objs_RotateDegrees(90, -1, 1));
    double x1, y1, x2, y2;
    Objs_CalcBBox(*edit.Selected, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x1 + y1 + x2 + y2, 0);
    EXPECT_EQ(TestLevel_Snapshot(), start);
}

TEST_F(Transforms, NothingIsTakenBeyondTheMapsCoordinates)
{
    struct
    {
        const char *what;
        std::vector<std::pair<int, int>> verts; // all selected
        std::function<void()> run;
        const char *beep;
    } cases[] = {
        {"a quarter turn about a middle near the edge",
         {{32000, 0}, {32000, 30000}},
         [] { ExecuteCommandByName("Rotate90", "cw"); },
         "Transform would move objects off the map"},
        {"a mirror about a middle far from one vertex",
         {{-32000, 0}, {-32000, 100}, {32000, 0}},
         [] { ExecuteCommandByName("Mirror", "horiz"); },
         "Transform would move objects off the map"},
        {"a move past the edge",
         {{32000, 0}},
         [] { Objs_Move(*edit.Selected, 1000, 0, 0); },
         "Move would take objects off the map"},
        {"a move by no finite offset",
         {{0, 0}},
         [] { Objs_Move(*edit.Selected, NAN, 0, 0); },
         "Move would take objects off the map"},
        {"a single vertex dragged past the edge",
         {{0, 32000}},
         [] { DragSingleObject(obj_ref_c(OBJ_VERTICES, 0), 0, 1000, 0); },
         "Move would take objects off the map"},
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        Mode(OBJ_VERTICES);
        for (auto v : c.verts)
            edit.Selected->set(TestLevel_AddVertex(v.first, v.second));
        const level_snapshot_t start = TestLevel_Snapshot();
        c.run();
        EXPECT_EQ(Rec_StatusText(), std::string(c.beep)) << c.what;
        EXPECT_EQ(TestLevel_Snapshot(), start) << c.what;
        EXPECT_FALSE(BA_Undo()) << c.what;
    }

    // within the range the same moves are made
    Objs_Move(*edit.Selected, -1000, 0, 0);
    EXPECT_EQ(VY(0), 32000);
    EXPECT_EQ(VX(0), -1000);
}
