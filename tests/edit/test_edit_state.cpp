// The edit state's listeners and lists: selection keeper, map bounds, recent-use lists, mode changes.
#include "edit/e_main.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_recent.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "ui/ui_services.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class EditState : public testing::Test
{
  protected:
    void SetUp() override
    {
        edit.Selected->change_type(OBJ_THINGS);
        LastSel_Forget();
    }
    void TearDown() override
    {
        edit.Selected->change_type(OBJ_THINGS);
        edit.mode = OBJ_THINGS;
        LastSel_Forget();
    }

    FakeInputGuard input; // starts the edit state once
    OptionState options;
    TestLevelGuard level;
};

TEST_F(EditState, SelectionKeeperEmptiesWhenNumbersMayMove)
{
    for (int i = 0; i < 5; i++)
        TestLevel_AddThing(i * 10, 0, 1);
    edit.Selected->set(3);

    // an insert above the highest member keeps it (the new thing is appended)
    BA_Begin();
    BA_New(OBJ_THINGS);
    BA_End();
    EXPECT_TRUE(edit.Selected->get(3));

    // a delete at or below it empties it
    BA_Begin();
    BA_Delete(OBJ_THINGS, 1);
    BA_End();
    EXPECT_TRUE(edit.Selected->empty());
}

TEST_F(EditState, BoundsFromTheFirstVertexAndRecalcAfterManyChanges)
{
    // a map lying wholly beyond +32767
    for (int i = 0; i < 6; i++)
        TestLevel_AddVertex(40000 + i * 100, 50000);
    MapBounds_Recalc();
    EXPECT_DOUBLE_EQ(bounds_min_x, 40000);
    EXPECT_DOUBLE_EQ(bounds_max_x, 40500);
    EXPECT_DOUBLE_EQ(bounds_min_y, 50000);

    // five vertices moved inwards (ten changes) only widen
    BA_Begin();
    for (int i = 1; i < 6; i++)
        BA_ChangeVT(i, Vertex::F_X, 40000 * 4096);
    BA_End();
    EXPECT_DOUBLE_EQ(bounds_max_x, 40500);

    // eleven changes recalculate
    BA_Begin();
    for (int i = 1; i < 6; i++)
    {
        BA_ChangeVT(i, Vertex::F_X, 40001 * 4096);
        BA_ChangeVT(i, Vertex::F_Y, 50000 * 4096);
    }
    BA_ChangeVT(0, Vertex::F_Y, 50000 * 4096);
    BA_End();
    EXPECT_DOUBLE_EQ(bounds_max_x, 40001);

    TestLevel_Clear();
    MapBounds_Recalc();
    EXPECT_DOUBLE_EQ(bounds_max_x, 0);
    EXPECT_DOUBLE_EQ(bounds_min_y, 0);
}

TEST_F(EditState, PanelHooksRefreshOncePerChange)
{
    UI_HeadlessClearCalls();
    BA_Begin();
    for (int i = 0; i < 3; i++)
        BA_New(OBJ_THINGS);
    BA_ChangeTH(0, Thing::F_TYPE, 3004);
    BA_End();
    std::string calls = UI_HeadlessCalls();
    EXPECT_EQ(calls.find("UpdateTotals;"), calls.rfind("UpdateTotals;"));
    EXPECT_NE(calls.find("UpdateTotals;"), std::string::npos);
}

TEST_F(EditState, ModeSwitchConvertsTheSelection)
{
    // two rooms side by side sharing the line at x = 64
    int v[6];
    int pts[6][2] = {{0, 0}, {0, 64}, {64, 64}, {64, 0}, {128, 64}, {128, 0}};
    for (int i = 0; i < 6; i++)
        v[i] = TestLevel_AddVertex(pts[i][0], pts[i][1]);
    int s0 = TestLevel_AddSector(), s1 = TestLevel_AddSector();
    TestLevel_AddLineDef(v[0], v[1], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[1], v[2], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[2], v[3], TestLevel_AddSideDef(s0), TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[3], v[0], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[2], v[4], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[4], v[5], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[5], v[3], TestLevel_AddSideDef(s1));

    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);
    edit.Selected->set(s0);
    Edit_SwitchMode('l');
    EXPECT_EQ(edit.Selected->count(), 4); // every line facing sector 0
    ASSERT_NE(last_Sel, nullptr);
    EXPECT_EQ(last_Sel->what_type(), OBJ_SECTORS);

    // back to sectors: sector 1 has lines outside the selection
    Edit_SwitchMode('s');
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_TRUE(edit.Selected->get(s0));

    // a box around half of sector 1's lines toggles nothing, around all of it toggles it
    sel_set_c box(OBJ_SECTORS);
    Sel_ToggleObjectsInBox(box, OBJ_SECTORS, 60, -1, 100, 70);
    EXPECT_TRUE(box.empty());
    Sel_ToggleObjectsInBox(box, OBJ_SECTORS, 129, 65, 63, -1);
    EXPECT_TRUE(box.get(s1));
    EXPECT_EQ(box.count(), 1);

    Edit_SwitchMode('x');
    EXPECT_STREQ(StatusBar_Text(), "Unknown mode: x\n");
    EXPECT_EQ(edit.mode, OBJ_SECTORS);

    // LastSelection swaps the two
    ExecuteCommandByName("LastSelection");
    EXPECT_EQ(edit.mode, OBJ_LINEDEFS);
    EXPECT_EQ(edit.Selected->count(), 4);
}

TEST_F(EditState, SelectHighlightForOneCommand)
{
    TestLevel_AddThing(0, 0, 1);
    EXPECT_EQ(Edit_SelectHighlight(), 2);
    edit.highlight = obj_ref_c(OBJ_THINGS, 0);
    EXPECT_EQ(Edit_SelectHighlight(), 1);
    EXPECT_EQ(Edit_SelectHighlight(), 0);
    Edit_ClearSelection(true);
    EXPECT_TRUE(edit.Selected->empty());
    EXPECT_EQ(last_Sel, nullptr); // not remembered
    edit.highlight.clear();

    ExecuteCommandByName("LastSelection");
    EXPECT_STREQ(StatusBar_Text(), "No last selection (or was invalidated)");
}

TEST(RecentLists, OrderLimitAndCase)
{
    RecentList list;
    for (int i = 0; i < 6; i++)
        list.Insert(("TEX" + std::to_string(i)).c_str()); // TEX5 newest
    list.Insert("tex4"); // second newest: no change
    EXPECT_STREQ(list.names[1], "TEX4");
    list.Insert("TEX1"); // fifth newest: to the front
    EXPECT_STREQ(list.names[0], "TEX1");
    EXPECT_EQ(list.size, 6);

    list.Insert("-");
    list.Insert("-NONE");
    list.Insert("");
    EXPECT_EQ(list.size, 6);

    for (int i = 0; i < 40; i++)
        list.InsertNumber(i);
    EXPECT_EQ(list.size, 30);
    EXPECT_EQ(list.FindNumber(39), 0);
    EXPECT_EQ(list.FindNumber(10), 29);
    EXPECT_EQ(list.FindNumber(9), -1);
}

TEST(RecentLists, UserStateRoundTrip)
{
    Recent_ClearAll();
    recent_textures.Insert("STARTAN3");
    recent_textures.Insert("BRICK1");
    recent_flats.Insert("FLOOR4_8");
    recent_things.InsertNumber(3004);

    TempDir tmp;
    std::string path = tmp.file("state.dat");
    FILE *fp = fopen(path.c_str(), "w");
    Recent_SaveUserState(fp);
    fclose(fp);
    EXPECT_EQ(ReadFile(path), "\nrecent_used clear\n"
                              "recent_used T \"STARTAN3\"\n"
                              "recent_used T \"BRICK1\"\n"
                              "recent_used F \"FLOOR4_8\"\n"
                              "recent_used O \"3004\"\n");

    Recent_ClearAll();
    const char *clear[] = {"recent_used", "clear"};
    const char *t1[] = {"recent_used", "T", "STARTAN3"};
    const char *t2[] = {"recent_used", "T", "BRICK1"};
    const char *bare[] = {"recent_used", "T"};
    EXPECT_TRUE(Recent_LoadUserLine(clear, 2));
    EXPECT_TRUE(Recent_LoadUserLine(t1, 3));
    EXPECT_TRUE(Recent_LoadUserLine(t2, 3));
    EXPECT_FALSE(Recent_LoadUserLine(bare, 2));
    EXPECT_STREQ(recent_textures.names[0], "BRICK1");
    EXPECT_STREQ(recent_textures.names[1], "STARTAN3");
    Recent_ClearAll();
}

} // namespace
