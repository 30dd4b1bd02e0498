// Deleting objects with what they leave without purpose: a table of cases on small rooms, each checked
// for the counts left, the level's soundness, and undo giving the start back.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

class GeometryDelete : public GeometryTest
{
};

struct counts_t
{
    int things, lines, sides, verts, sectors;
    bool operator==(const counts_t &o) const
    {
        return things == o.things && lines == o.lines && sides == o.sides && verts == o.verts &&
               sectors == o.sectors;
    }
};

counts_t Counts()
{
    return {NumThings, NumLineDefs, NumSideDefs, NumVertices, NumSectors};
}

std::ostream &operator<<(std::ostream &os, const counts_t &c)
{
    return os << "{things " << c.things << ", lines " << c.lines << ", sides " << c.sides << ", verts "
              << c.verts << ", sectors " << c.sectors << "}";
}

// Two 64-unit rooms side by side: sector 0 west, sector 1 east, sharing the line x = 64 (line 2, right
// side facing sector 0); a thing stands in each room.
void TwoRooms()
{
    Geo_AddRoom(0, 0, 64);
    Geo_AddRoom(64, 0, 64);
    TestLevel_AddThing(32, 32, 1);
    TestLevel_AddThing(96, 32, 2);
}

// One room and a lone line far away.
void RoomAndLoneLine()
{
    Geo_AddRoom(0, 0, 64);
    TestLevel_AddThing(32, 32, 1);
    int a = TestLevel_AddVertex(200, 0), b = TestLevel_AddVertex(300, 0);
    TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(TestLevel_AddSector()));
}

// A straight chain of two lines 0-1-2 along x, and optionally a line from 0 to 2 beside it.
void Chain(bool with_shortcut)
{
    int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(64, 0), v2 = TestLevel_AddVertex(128, 0);
    int sec = TestLevel_AddSector();
    TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(sec));
    TestLevel_AddLineDef(v1, v2, TestLevel_AddSideDef(sec));
    if (with_shortcut)
    {
        int v3 = TestLevel_AddVertex(64, 64);
        TestLevel_AddLineDef(v2, v3, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(v3, v0, TestLevel_AddSideDef(sec));
        TestLevel_AddLineDef(v0, v2, -1);
    }
}

struct delete_case_t
{
    const char *what;
    std::function<void()> build;
    obj_kind_e kind;
    std::vector<int> objs;
    bool keep;
    bool command; // through the Delete command, else DeleteObjects_AndUnused in a group
    counts_t left;
    std::function<void()> check;
};

TEST_F(GeometryDelete, CascadeTable)
{
    const delete_case_t cases[] = {
        {"the lone line takes its vertices and sidedef",
         RoomAndLoneLine,
         OBJ_LINEDEFS,
         {4},
         false,
         true,
         {1, 4, 4, 4, 1},
         nullptr},
        {"one wall of a room: the room stays closed enough",
         [] { Geo_AddRoom(0, 0, 64); },
         OBJ_LINEDEFS,
         {0},
         false,
         true,
         {0, 3, 3, 4, 1},
         nullptr},
        {"a corner vertex of a room: the sector, its sides and its thing go",
         RoomAndLoneLine,
         OBJ_VERTICES,
         {0},
         false,
         false,
         {0, 3, 1, 5, 1},
         []
         {
             // the two walls left have lost their sides; only the lone line keeps one
             EXPECT_EQ(-1, LineDefs[0]->right);
             EXPECT_EQ(-1, LineDefs[1]->right);
         }},
        {"a sector sharing a line: the line stays, turned to keep its right side",
         TwoRooms,
         OBJ_SECTORS,
         {0},
         false,
         true,
         {1, 4, 4, 4, 1},
         []
         {
             int shared = -1;
             for (int n = 0; n < NumLineDefs; n++)
                 if (LineDefs[n]->Start()->x == 64 * 4096 && LineDefs[n]->End()->x == 64 * 4096) shared = n;
             ASSERT_GE(shared, 0);
             const LineDef *L = LineDefs[shared];
             EXPECT_EQ(0, L->Start()->y);
             EXPECT_EQ(64 * 4096, L->End()->y);
             ASSERT_GE(L->right, 0);
             EXPECT_EQ(-1, L->left);
             EXPECT_EQ(0, SideDefs[L->right]->sector);
             EXPECT_EQ(1, L->flags & 1);
             EXPECT_STREQ("GRAY1", SideDefs[L->right]->MidTex());
         }},
        {"/keep on a sector keeps its lines and things",
         TwoRooms,
         OBJ_SECTORS,
         {0},
         true,
         true,
         {2, 7, 4, 6, 1},
         nullptr},
        {"/keep on both sectors leaves bare lines",
         TwoRooms,
         OBJ_SECTORS,
         {0, 1},
         true,
         true,
         {2, 7, 0, 6, 0},
         []
         {
             for (const LineDef *L : LineDefs)
                 EXPECT_TRUE(L->right < 0 && L->left < 0);
         }},
        {"the middle vertex of a chain joins the two lines",
         [] { Chain(false); },
         OBJ_VERTICES,
         {1},
         false,
         true,
         {0, 1, 1, 2, 1},
         []
         {
             EXPECT_EQ(0, LineDefs[0]->Start()->x);
             EXPECT_EQ(128 * 4096, LineDefs[0]->End()->x);
         }},
        // the sector goes too: its two other walls see only the bare shortcut across it
        {"the middle vertex of a chain whose ends are joined: vertex and lines go",
         [] { Chain(true); },
         OBJ_VERTICES,
         {1},
         false,
         true,
         {0, 3, 0, 3, 0},
         nullptr},
        {"things never touch other objects",
         TwoRooms,
         OBJ_THINGS,
         {0, 1},
         false,
         true,
         {0, 7, 8, 6, 2},
         nullptr},

        {"a vertex of a map with no linedefs at all",
         []
         {
             TestLevel_AddVertex(0, 0);
             TestLevel_AddVertex(64, 0);
         },
         OBJ_VERTICES,
         {0},
         false,
         true,
         {0, 0, 0, 1, 0},
         nullptr},
    };

    for (const delete_case_t &c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLevel_Clear();
        c.build();
        level_snapshot_t before = TestLevel_Snapshot();

        Geo_SetMode(c.kind);
        for (int n : c.objs)
            edit.Selected->set(n);
        if (c.command)
            ExecuteCommandByName("Delete", c.keep ? "/keep" : "");
        else
        {
            BA_Begin();
            DeleteObjects_AndUnused(*edit.Selected, c.keep, false, c.keep);
            BA_End();
            Edit_ClearSelection(true);
        }

        EXPECT_EQ(c.left, Counts());
        EXPECT_EQ(std::vector<std::string>(), Geo_Problems());
        EXPECT_EQ(0, Geo_ZeroLengthLines());
        EXPECT_TRUE(edit.Selected->empty());
        if (c.check) c.check();

        ASSERT_TRUE(BA_Undo());
        EXPECT_EQ(before, TestLevel_Snapshot());
    }
}

TEST_F(GeometryDelete, NothingSelectedBeepsWithoutAGroup)
{
    Geo_AddRoom(0, 0, 64);
    Geo_SetMode(OBJ_LINEDEFS);
    Geo_RunAt("Delete", 1000, 1000);
    EXPECT_TRUE(undo_history.empty());
    EXPECT_EQ(4, NumLineDefs);
}

TEST_F(GeometryDelete, HighlightedObjectStandsInForTheSelection)
{
    Geo_AddRoom(0, 0, 64);
    Geo_SetMode(OBJ_LINEDEFS);
    Geo_RunAt("Delete", 0, 30); // over the west wall
    EXPECT_EQ(3, NumLineDefs);
    EXPECT_TRUE(edit.Selected->empty());
}

TEST_F(GeometryDelete, SetHelpersOnTwoRooms)
{
    TwoRooms();
    sel_set_c sectors(OBJ_SECTORS);
    sectors.set(0);

    sel_set_c lines(OBJ_LINEDEFS);
    UnusedLineDefs(sectors, lines);
    EXPECT_EQ(3, lines.count()); // the shared line faces sector 1 too
    EXPECT_FALSE(lines.get(2));

    sel_set_c verts(OBJ_VERTICES);
    UnusedVertices(lines, verts);
    EXPECT_EQ(2, verts.count()); // (0,0) and (0,64)

    sel_set_c sides(OBJ_SIDEDEFS);
    UnusedSideDefs(lines, &sectors, sides);
    EXPECT_EQ(4, sides.count()); // three walls' and the shared line's west side

    // removing the east room's far wall leaves its three other walls seeing each other across the room
    sel_set_c one(OBJ_LINEDEFS), none(OBJ_VERTICES), dudded(OBJ_SECTORS);
    one.set(5);
    DuddedSectors(none, one, dudded);
    EXPECT_TRUE(dudded.empty());
}

} // namespace

namespace
{

// A block of rooms with things, and every fifth object of one kind deleted: in one record, or one by
// one from the highest; the two levels agree field for field, and undo and redo go between them.
TEST_F(GeometryDelete, ManyAtOnceLeavesWhatOneByOneLeaves)
{
    for (obj_kind_e kind : {OBJ_THINGS, OBJ_LINEDEFS, OBJ_SIDEDEFS, OBJ_VERTICES, OBJ_SECTORS})
    {
        SCOPED_TRACE(NameForObjectType(kind));
        TestLevel_Clear();
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++)
                Geo_AddRoom(64 * i, 64 * j, 64);
        for (int k = 0; k < 10; k++)
            TestLevel_AddThing(10 * k, 5, k);
        level_snapshot_t start = TestLevel_Snapshot();

        std::vector<int> objs;
        for (int n = NumObjects(kind) - 1; n >= 0; n -= 5)
            objs.push_back(n);

        BA_Begin();
        for (int n : objs) // highest first
            BA_Delete(kind, n);
        BA_End();
        level_snapshot_t one_by_one = TestLevel_Snapshot();
        ASSERT_TRUE(BA_Undo());
        ASSERT_EQ(start, TestLevel_Snapshot());

        BA_Begin();
        BA_DeleteMany(kind, objs);
        BA_End();
        EXPECT_EQ(one_by_one, TestLevel_Snapshot());
        ASSERT_TRUE(BA_Undo());
        EXPECT_EQ(start, TestLevel_Snapshot());
        ASSERT_TRUE(BA_Redo());
        EXPECT_EQ(one_by_one, TestLevel_Snapshot());
    }
}

} // namespace
