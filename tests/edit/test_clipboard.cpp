// The object clipboard: a whole Freedoom map's sectors copied into an empty map, cut and undo, sector
// references kept while neighbours go or the map is replaced, re-selection by mode, the paste point, and
// the copy board.
#include "edit/e_cutpaste.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit_fixture.h"
#include "geometry_util.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <string>
#include <vector>

namespace
{

class Clipboard : public EditTest
{
  protected:
    void PointerAt(double x, double y)
    {
        edit.map_x = x;
        edit.map_y = y;
        edit.pointer_in_window = true;
    }
};

} // namespace

TEST_F(Clipboard, FreedoomSectorsPasteIntoAnEmptyMapMovedToThePointer)
{
    if (!LoadFreedoom("freedoom2.wad", "MAP01")) GTEST_SKIP() << "freedoom2.wad is not installed";
    const level_snapshot_t old = TestLevel_Snapshot();
    Mode(OBJ_SECTORS);
    ExecuteCommandByName("SelectAll");
    sel_set_c inside(OBJ_THINGS);
    Sel_ConvertKind(*edit.Selected, inside);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_EQ(Rec_StatusText(), "copied " + std::to_string(NumSectors) + " sectors");

    TestLevel_Clear();
    Mode(OBJ_SECTORS);
    PointerAt(5000, -3000);
    ExecuteCommandByName("Clipboard_Paste");

    const level_snapshot_t now = TestLevel_Snapshot();
    ASSERT_EQ(now[OBJ_SECTORS], old[OBJ_SECTORS]);
    ASSERT_EQ(now[OBJ_VERTICES].size(), old[OBJ_VERTICES].size());
    ASSERT_EQ(now[OBJ_LINEDEFS].size(), old[OBJ_LINEDEFS].size());
    int dx = now[OBJ_VERTICES][0][0] - old[OBJ_VERTICES][0][0];
    int dy = now[OBJ_VERTICES][0][1] - old[OBJ_VERTICES][0][1];
    EXPECT_NE(dx, 0);
    for (size_t v = 0; v < old[OBJ_VERTICES].size(); v++)
    {
        EXPECT_EQ(now[OBJ_VERTICES][v][0], old[OBJ_VERTICES][v][0] + dx) << v;
        EXPECT_EQ(now[OBJ_VERTICES][v][1], old[OBJ_VERTICES][v][1] + dy) << v;
    }
    // each line: the same ends, flags and specials, and sides with the same fields
    for (size_t n = 0; n < old[OBJ_LINEDEFS].size(); n++)
    {
        const std::vector<int> &a = old[OBJ_LINEDEFS][n], &b = now[OBJ_LINEDEFS][n];
        for (int f : {0, 1, 4, 5, 6, 7, 8, 9, 10})
            EXPECT_EQ(a[f], b[f]) << "line " << n << " field " << f;
        for (int side : {2, 3})
        {
            ASSERT_EQ(a[side] < 0, b[side] < 0) << n;
            if (a[side] < 0) continue;
            std::vector<int> want = old[OBJ_SIDEDEFS][a[side]];
            // a one-sided wall with no middle texture is given one, as any line that lost a side
            if (a[3] < 0 && BA_GetString(want[SideDef::F_MID_TEX])[0] == '-')
                want[SideDef::F_MID_TEX] = now[OBJ_SIDEDEFS][b[side]][SideDef::F_MID_TEX];
            EXPECT_EQ(want, now[OBJ_SIDEDEFS][b[side]]) << "line " << n;
        }
    }
    // the things standing in the sectors, moved by the same offset
    ASSERT_EQ((int)now[OBJ_THINGS].size(), inside.count());
    int k = 0;
    for (sel_iter_c it(inside); !it.done(); it.next(), k++)
    {
        std::vector<int> want = old[OBJ_THINGS][*it];
        want[0] += dx, want[1] += dy;
        EXPECT_EQ(now[OBJ_THINGS][k], want);
    }
    EXPECT_EQ(edit.Selected->count(), NumSectors);
    EXPECT_TRUE(Geo_Problems().empty());
}

TEST_F(Clipboard, CutThenUndoRestoresEveryField)
{
    if (!LoadFreedoom("freedoom2.wad", "MAP01")) GTEST_SKIP() << "freedoom2.wad is not installed";
    const level_snapshot_t old = TestLevel_Snapshot();
    Mode(OBJ_SECTORS);
    for (int s = 0; s < NumSectors; s += 3)
        edit.Selected->set(s);
    ExecuteCommandByName("Clipboard_Cut");
    EXPECT_LT(NumSectors, (int)old[OBJ_SECTORS].size());
    BA_Undo();
    EXPECT_TRUE(TestLevel_Snapshot() == old);
}

TEST_F(Clipboard, LineCopyKeepsRealSectorsAndDeletedNeighboursDropSides)
{
    int a = Geo_AddRoom(0, 0, 64), b = Geo_AddRoom(64, 0, 64);
    // the shared wall runs with a on its right and b on its left
    int shared = -1;
    for (int n = 0; n < NumLineDefs; n++)
        if (LineDefs[n]->TwoSided()) shared = n;
    ASSERT_GE(shared, 0);

    // one linedef: new vertices and sidedefs facing the same real sectors
    Mode(OBJ_LINEDEFS);
    edit.Selected->set(shared);
    ExecuteCommandByName("Clipboard_Copy");
    PointerAt(500, 500);
    ExecuteCommandByName("Clipboard_Paste");
    const LineDef *L = LineDefs[NumLineDefs - 1];
    EXPECT_EQ(SideDefs[L->right]->sector, a);
    EXPECT_EQ(SideDefs[L->left]->sector, b);
    EXPECT_TRUE(edit.Selected->get(NumLineDefs - 1));
    BA_Undo();

    // copy room b, delete room a: the side that faced a is not made and the wall is turned round
    Mode(OBJ_SECTORS);
    edit.Selected->set(b);
    ExecuteCommandByName("Clipboard_Copy");
    Mode(OBJ_SECTORS);
    edit.Selected->set(a);
    ExecuteCommandByName("Delete");
    int sides_before = NumSideDefs;
    Mode(OBJ_VERTICES);
    PointerAt(1000, 0);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(NumSideDefs - sides_before, 4);
    EXPECT_TRUE(Geo_Problems().empty());
    EXPECT_EQ(edit.Selected->count(), 4); // vertex mode selects the pasted sector's vertices

    // another map: only the sector's own sides are made
    TestLevel_Clear();
    Geo_AddRoom(0, 0, 32);
    Mode(OBJ_SECTORS);
    edit.pointer_in_window = false; // lands around the view's centre
    grid.orig_x = 256, grid.orig_y = 0;
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(NumSectors, 2);
    EXPECT_TRUE(Geo_Problems().empty());
    EXPECT_EQ(Vertices[NumVertices - 1]->x / 4096 >= 224, true);
}

TEST_F(Clipboard, StaleRealSectorsNeverDangle)
{
    // a line facing sector 3 is copied; the level then goes without any notice reaching the clipboard
    for (int i = 0; i < 4; i++)
        TestLevel_AddSector();
    int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(64, 0);
    TestLevel_AddLineDef(v0, v1, TestLevel_AddSideDef(3));
    Mode(OBJ_LINEDEFS);
    edit.Selected->set(0);
    ASSERT_TRUE(Clipboard_CopyObjects());
    for (int i = 0; i < 3; i++)
    {
        Sector *S = Sectors.back();
        Sectors.pop_back();
        delete S;
    }
    PointerAt(0, 0);
    int sides = NumSideDefs;
    ASSERT_TRUE(PasteGroupOfObjects());
    EXPECT_EQ(NumSideDefs, sides);
    EXPECT_EQ(LineDefs.back()->right, -1);
    Sectors.push_back(new Sector()); // the first line's sidedef is sound again for the clean-up
    Sectors.push_back(new Sector());
    Sectors.push_back(new Sector());
}

TEST_F(Clipboard, EmptyBeepsAndThingCopies)
{
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Rec_StatusText(), std::string("Clipboard is empty"));
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_EQ(Rec_StatusText(), std::string("Nothing to copy"));
    ExecuteCommandByName("CopyAndPaste");
    EXPECT_EQ(Rec_StatusText(), std::string("Nothing to copy and paste"));

    int t = TestLevel_AddThing(10, 10, 2001);
    TestLevel_AddThing(30, 10, 2002);
    Mode(OBJ_THINGS);
    edit.highlight = obj_ref_c(OBJ_THINGS, t);
    PointerAt(100, 100);
    ExecuteCommandByName("CopyAndPaste");
    EXPECT_EQ(NumThings, 3);
    EXPECT_EQ(Things[2]->x / 4096, 100);
    EXPECT_EQ(Things[2]->type, 2001);
    EXPECT_TRUE(edit.Selected->get(2));
    EXPECT_EQ(edit.Selected->count(), 1);

    // far out in the view, beyond what the map's format can hold, nothing is pasted
    PointerAt(40000, 0);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Rec_StatusText(), std::string("Paste would put objects off the map"));
    EXPECT_EQ(NumThings, 3);
}

TEST_F(Clipboard, CopyBoardDefaults)
{
    EXPECT_EQ(CopyBoard_GetThing(), default_thing);
    EXPECT_EQ(std::string(BA_GetString(CopyBoard_GetTex())), default_mid_tex);
    CopyBoard_SetTex("STARTAN3");
    CopyBoard_SetThing(3001);
    EXPECT_EQ(std::string(BA_GetString(CopyBoard_GetTex())), "STARTAN3");
    EXPECT_EQ(CopyBoard_GetThing(), 3001);
}
