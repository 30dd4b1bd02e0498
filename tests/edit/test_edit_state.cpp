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
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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

// Two rooms side by side sharing the line at x = 64: sector 0 is (0,0)-(64,64) with vertices 0-3,
// lines 0-3 and sidedefs 0, 1, 2, 4; sector 1 is (64,0)-(128,64) with vertices 2-5, lines 2, 4-6 and
// sidedefs 3, 5, 6, 7 (line 2 has sidedef 2 on the right, 3 on the left).
static void BuildTwoRooms()
{
    int v[6];
    int pts[6][2] = {{0, 0}, {0, 64}, {64, 64}, {64, 0}, {128, 64}, {128, 0}};
    for (int i = 0; i < 6; i++)
        v[i] = TestLevel_AddVertex(pts[i][0], pts[i][1]);
    int s0 = TestLevel_AddSector(), s1 = TestLevel_AddSector();
    TestLevel_AddLineDef(v[0], v[1], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[1], v[2], TestLevel_AddSideDef(s0));
    int shared_right = TestLevel_AddSideDef(s0);
    TestLevel_AddLineDef(v[2], v[3], shared_right, TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[3], v[0], TestLevel_AddSideDef(s0));
    TestLevel_AddLineDef(v[2], v[4], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[4], v[5], TestLevel_AddSideDef(s1));
    TestLevel_AddLineDef(v[5], v[3], TestLevel_AddSideDef(s1));
}

// The members in ascending order, separated by blanks.
static std::string Members(const sel_set_c &set)
{
    std::vector<int> members;
    for (sel_iter_c it(set); !it.done(); it.next())
        members.push_back(*it);
    std::sort(members.begin(), members.end());
    std::string out;
    for (int n : members)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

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

TEST_F(EditState, SectorCacheDroppedOnlyForGeometry)
{
    BuildTwoRooms();
    struct field_case_t
    {
        obj_kind_e kind;
        int num;
        int field;
        int value;
        bool drops;
    } cases[] = {
        {OBJ_SECTORS, 0, Sector::F_LIGHT, 200, false},     {OBJ_SECTORS, 0, Sector::F_TAG, 7, false},
        {OBJ_SECTORS, 0, Sector::F_FLOOR_H, 8, true},      {OBJ_SECTORS, 1, Sector::F_CEIL_H, 100, true},
        {OBJ_SIDEDEFS, 0, SideDef::F_X_OFFSET, 16, false}, {OBJ_SIDEDEFS, 1, SideDef::F_SECTOR, 1, true},
        {OBJ_LINEDEFS, 0, LineDef::F_FLAGS, 1, false},     {OBJ_LINEDEFS, 0, LineDef::F_TYPE, 1, false},
        {OBJ_LINEDEFS, 0, LineDef::F_LEFT, 5, true},       {OBJ_LINEDEFS, 1, LineDef::F_RIGHT, 6, true},
        {OBJ_LINEDEFS, 0, LineDef::F_START, 2, true},      {OBJ_LINEDEFS, 0, LineDef::F_END, 3, true},
        {OBJ_VERTICES, 5, Vertex::F_Y, -4096, true},       {OBJ_THINGS, 0, Thing::F_X, 4096, false},
    };
    TestLevel_AddThing(32, 32, 1);
    for (const auto &c : cases)
    {
        int before = Rec_SectorCacheDrops();
        BA_Begin();
        BA_Change(c.kind, c.num, (uint8_t)c.field, c.value);
        BA_End();
        EXPECT_EQ(Rec_SectorCacheDrops() > before, c.drops)
            << NameForObjectType(c.kind) << " field " << c.field;
    }
}

TEST_F(EditState, UndoRemovingTheDrawStartEndsTheLine)
{
    TestLevel_AddVertex(0, 0);
    BA_Begin();
    int v = BA_New(OBJ_VERTICES);
    BA_End();

    edit.action = ACTION_DRAW_LINE;
    edit.draw_from = obj_ref_c(OBJ_VERTICES, 0);
    BA_Undo(); // removes another vertex: the line goes on
    EXPECT_EQ(edit.action, ACTION_DRAW_LINE);

    BA_Redo();
    edit.draw_from = obj_ref_c(OBJ_VERTICES, v);
    BA_Undo();
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    edit.draw_from.clear();
}

TEST_F(EditState, PanelHooksRefreshOncePerChange)
{
    Rec_ClearUICalls();
    BA_Begin();
    for (int i = 0; i < 3; i++)
        BA_New(OBJ_THINGS);
    BA_ChangeTH(0, Thing::F_TYPE, 3004);
    BA_End();
    std::string calls = Rec_UICalls();
    EXPECT_EQ(calls.find("UpdateTotals;"), calls.rfind("UpdateTotals;"));
    EXPECT_NE(calls.find("UpdateTotals;"), std::string::npos);
}

TEST_F(EditState, ModeSwitchConvertsTheSelection)
{
    BuildTwoRooms();
    const int s0 = 0, s1 = 1;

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
    EXPECT_STREQ(Rec_StatusText(), "Unknown mode: x");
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
    EXPECT_STREQ(Rec_StatusText(), "No last selection (or was invalidated)");
}

TEST_F(EditState, AddAndToggleObjectParts)
{
    TestLevel_AddSector();
    TestLevel_AddSector();
    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);

    struct ref_step_t
    {
        bool toggle;
        obj_ref_c ref;
        int byte0, byte1; // part bytes of sectors 0 and 1 afterwards
    } steps[] = {
        {false, {OBJ_SECTORS, 0, SECPART_FLOOR}, 1 | SECPART_FLOOR, 0},
        {false, {OBJ_SECTORS, 0, 0}, 1 | SECPART_FLOOR, 0}, // the whole object keeps its parts
        {false, {OBJ_SECTORS, 0, SECPART_CEILING}, 1 | SECPART_FLOOR | SECPART_CEILING, 0},
        {true, {OBJ_SECTORS, 0, SECPART_FLOOR}, 1 | SECPART_CEILING, 0},
        {true, {OBJ_SECTORS, 0, SECPART_CEILING}, 0, 0}, // no part left
        {false, {OBJ_SECTORS, 1, 0}, 0, 1},
        {true, {OBJ_SECTORS, 1, SECPART_FLOOR}, 0, 0}, // selected whole: a part toggle removes it
        {true, {OBJ_SECTORS, 1, 0}, 0, 1},
        {true, {OBJ_SECTORS, 1, 0}, 0, 0},
        {false, {OBJ_THINGS, 1, 0}, 0, 0}, // not the mode's kind
        {true, {OBJ_LINEDEFS, 0, 0}, 0, 0},
    };
    int i = 0;
    for (const auto &st : steps)
    {
        if (st.toggle)
            Sel_ToggleRef(st.ref);
        else
            Sel_AddRef(st.ref);
        EXPECT_EQ(edit.Selected->get_ext(0), st.byte0) << "step " << i;
        EXPECT_EQ(edit.Selected->get_ext(1), st.byte1) << "step " << i;
        i++;
    }
}

// What the mode's panel is told to show: mode, object and count, from the noted window calls.
static std::string PanelShows()
{
    Rec_ClearUICalls();
    Edit_UpdatePanel();
    std::string calls = Rec_UICalls();
    return calls.empty() ? "nothing" : calls.substr(0, calls.size() - 1);
}

TEST_F(EditState, PanelShowsHighlightDraggedOrSelected)
{
    BuildTwoRooms();
    edit.mode = OBJ_LINEDEFS;
    edit.Selected->change_type(OBJ_LINEDEFS);

    EXPECT_EQ(PanelShows(), "SetPanelObj 1 -1 0");

    // of several lines the first two-sided one, else the first
    edit.Selected->set(0);
    edit.Selected->set(2);
    edit.Selected->set(1);
    EXPECT_EQ(PanelShows(), "SetPanelObj 1 2 3");
    edit.Selected->clear(2);
    EXPECT_EQ(PanelShows(), "SetPanelObj 1 0 2");

    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 5);
    EXPECT_EQ(PanelShows(), "SetPanelObj 1 5 0");
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, 1);
    EXPECT_EQ(PanelShows(), "SetPanelObj 1 1 2");
    edit.highlight = obj_ref_c(OBJ_SECTORS, 1); // not the mode's kind
    EXPECT_EQ(PanelShows(), "nothing");
    edit.highlight.clear();

    edit.action = ACTION_DRAG;
    edit.dragged = obj_ref_c(OBJ_LINEDEFS, 4);
    EXPECT_EQ(PanelShows(), "SetPanelObj 1 4 0");
    edit.action = ACTION_NOTHING;
    edit.dragged.clear();
}

TEST_F(EditState, ConvertKindBetweenEveryPair)
{
    BuildTwoRooms();
    TestLevel_AddThing(32, 32, 1); // in sector 0
    TestLevel_AddThing(96, 32, 1); // in sector 1

    struct convert_case_t
    {
        obj_kind_e from;
        std::vector<int> members;
        obj_kind_e to;
        const char *expected;
    } cases[] = {
        {OBJ_SECTORS, {1}, OBJ_THINGS, "1"},
        {OBJ_SECTORS, {1}, OBJ_LINEDEFS, "2 4 5 6"},
        {OBJ_SECTORS, {1}, OBJ_VERTICES, "2 3 4 5"},
        {OBJ_SECTORS, {0}, OBJ_SIDEDEFS, "0 1 2 4"},
        {OBJ_LINEDEFS, {2, 5}, OBJ_SIDEDEFS, "2 3 6"},
        {OBJ_LINEDEFS, {0, 1}, OBJ_VERTICES, "0 1 2"},
        {OBJ_LINEDEFS, {0, 1, 2, 3, 4}, OBJ_SECTORS, "0"},
        {OBJ_VERTICES, {0, 1, 2, 3}, OBJ_LINEDEFS, "0 1 2 3"},
        {OBJ_VERTICES, {0, 1, 2, 3}, OBJ_SECTORS, "0"},
        {OBJ_VERTICES, {0, 1, 2, 3, 4, 5}, OBJ_SECTORS, "0 1"},
        {OBJ_THINGS, {0, 1}, OBJ_LINEDEFS, ""},
        {OBJ_LINEDEFS, {0}, OBJ_THINGS, ""},
        {OBJ_SIDEDEFS, {0}, OBJ_SECTORS, ""},
    };
    for (const auto &c : cases)
    {
        sel_set_c src(c.from), dest(c.to);
        for (int n : c.members)
            src.set(n);
        Sel_ConvertKind(src, dest);
        EXPECT_EQ(Members(dest), c.expected)
            << NameForObjectType(c.from) << " -> " << NameForObjectType(c.to);
    }

    // what dest holds stays; part bytes of the same kind are merged
    sel_set_c lines(OBJ_LINEDEFS), verts(OBJ_VERTICES);
    lines.set(6);
    verts.set(5);
    Sel_ConvertKind(lines, verts);
    EXPECT_EQ(Members(verts), "3 5");

    sel_set_c a(OBJ_SECTORS, true), b(OBJ_SECTORS, true);
    a.set_ext(0, 1 | SECPART_FLOOR);
    b.set_ext(0, 1 | SECPART_CEILING);
    b.set_ext(1, 1);
    Sel_ConvertKind(a, b);
    EXPECT_EQ(b.get_ext(0), 1 | SECPART_FLOOR | SECPART_CEILING);
    EXPECT_EQ(b.get_ext(1), 1);
}

// A map check's selection is emptied by the mode change that LastSelection makes; emptying it
// remembers it, and that must not cost the selection being brought back.
TEST_F(EditState, LastSelectionAcrossModesAfterAnErrorSelection)
{
    BuildTwoRooms();
    TestLevel_AddThing(32, 32, 1);

    edit.mode = OBJ_LINEDEFS;
    edit.Selected->change_type(OBJ_LINEDEFS);
    edit.Selected->set(4);
    edit.Selected->set(5);
    Edit_SwitchMode('t'); // the lines become the last selection
    ASSERT_NE(last_Sel, nullptr);
    EXPECT_EQ(last_Sel->what_type(), OBJ_LINEDEFS);

    edit.Selected->set(0);
    edit.error_mode = true; // as a check's Show button leaves it

    ExecuteCommandByName("LastSelection");
    EXPECT_EQ(edit.mode, OBJ_LINEDEFS);
    EXPECT_EQ(edit.Selected->what_type(), OBJ_LINEDEFS);
    EXPECT_EQ(Members(*edit.Selected), "4 5");
    EXPECT_FALSE(edit.error_mode);
    ASSERT_NE(last_Sel, nullptr);
    EXPECT_EQ(last_Sel->what_type(), OBJ_THINGS);
    EXPECT_EQ(Members(*last_Sel), "0");
    EXPECT_STRNE(Rec_StatusText(), "BUG: invalid selection");

    // and back again
    ExecuteCommandByName("LastSelection");
    EXPECT_EQ(edit.mode, OBJ_THINGS);
    EXPECT_EQ(Members(*edit.Selected), "0");
    EXPECT_EQ(Members(*last_Sel), "4 5");
}

TEST_F(EditState, LastSelectionDropsMembersBeyondTheLevel)
{
    for (int i = 0; i < 3; i++)
        TestLevel_AddThing(i * 10, 0, 1);
    edit.Selected->set(1);
    edit.Selected->set(7);
    LastSel_Remember();
    Edit_ClearSelection(true);

    ExecuteCommandByName("LastSelection");
    EXPECT_EQ(Members(*edit.Selected), "1");
    EXPECT_STREQ(Rec_StatusText(), "BUG: invalid selection");
}

// In vertex mode, with vertex 0 at the origin as the start of a line being drawn.
class DrawLine : public EditState
{
  protected:
    void SetUp() override
    {
        EditState::SetUp();
        saved_grid = grid;
        grid.Scale = 1.0;
        grid.snap = false;
        grid.ratio = 1; // 45 degrees or along an axis

        TestLevel_AddVertex(0, 0);
        TestLevel_AddVertex(64, 64); // on the locked direction
        TestLevel_AddVertex(64, 40); // off it

        edit.mode = OBJ_VERTICES;
        edit.Selected->change_type(OBJ_VERTICES);
        edit.pointer_in_window = true;
        edit.action = ACTION_DRAW_LINE;
        edit.draw_from = obj_ref_c(OBJ_VERTICES, 0);
    }
    void TearDown() override
    {
        edit.action = ACTION_NOTHING;
        edit.draw_from.clear();
        edit.dragged.clear();
        edit.highlight.clear();
        edit.pointer_in_window = false;
        grid = saved_grid;
        EditState::TearDown();
    }

    void PointerAt(double x, double y)
    {
        edit.map_x = x;
        edit.map_y = y;
        Edit_RefreshHighlight();
    }

    Grid_State_c saved_grid;
};

TEST_F(DrawLine, RatioLockHighlightsOnlyVerticesOnTheLockedDirection)
{
    PointerAt(63, 41);
    EXPECT_FALSE(edit.highlight.valid());
    EXPECT_DOUBLE_EQ(edit.draw_to_x, 63); // the end follows the locked direction
    EXPECT_DOUBLE_EQ(edit.draw_to_y, 63);

    PointerAt(63, 63);
    EXPECT_EQ(edit.highlight, obj_ref_c(OBJ_VERTICES, 1));

    // without the lock the near vertex counts, and the line ends on it
    grid.ratio = 0;
    PointerAt(63, 41);
    EXPECT_EQ(edit.highlight, obj_ref_c(OBJ_VERTICES, 2));
    EXPECT_DOUBLE_EQ(edit.draw_to_x, 64);
    EXPECT_DOUBLE_EQ(edit.draw_to_y, 40);

    // the start vertex never highlights as the end
    PointerAt(1, 1);
    EXPECT_FALSE(edit.highlight.valid());

    // with snapping the end snaps, and a vertex standing exactly there (too far from the pointer to
    // be found near it) becomes the highlight
    int far = TestLevel_AddVertex(96, 96);
    grid.snap = true;
    grid.step = 32;
    PointerAt(85, 106);
    EXPECT_EQ(edit.highlight, obj_ref_c(OBJ_VERTICES, far));
    EXPECT_DOUBLE_EQ(edit.draw_to_x, 96);
    EXPECT_DOUBLE_EQ(edit.draw_to_y, 96);
}

TEST_F(DrawLine, DraggedVertexNeverHighlightsItself)
{
    edit.action = ACTION_DRAG;
    edit.draw_from.clear();
    edit.dragged = obj_ref_c(OBJ_VERTICES, 1);

    PointerAt(64, 41);
    EXPECT_EQ(edit.highlight, obj_ref_c(OBJ_VERTICES, 2));
    PointerAt(64, 64);
    EXPECT_FALSE(edit.highlight.valid());

    // dragging the whole selection highlights nothing
    edit.dragged.clear();
    PointerAt(64, 41);
    EXPECT_FALSE(edit.highlight.valid());
}

TEST_F(EditState, ZoomWholeMapFitsTheBounds)
{
    Grid_State_c saved_grid = grid;
    Rec_SetCanvasSize(800, 600);

    struct fit_case_t
    {
        std::vector<std::pair<int, int>> vertices;
        double scale, centre_x, centre_y;
    } cases[] = {
        {{{0, 0}, {1000, 500}}, 2.0 / 3, 500, 250}, // min(0.8, 1.2), then the table entry below 0.88
        {{{100, 0}, {100, 1000}}, 0.5, 100, 500},   // one vertical line: min(h / dy, 1) = 0.6
        {{{100, 0}, {100, 300}}, 1, 100, 150},      // min(2, 1)
        {{{-200, 40}, {200, 40}}, 1, 0, 40},        // one horizontal line: min(w / dx, 1) = 1
        {{{70, -30}}, 1, 70, -30},                  // one vertex
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        for (const auto &v : c.vertices)
            TestLevel_AddVertex(v.first, v.second);
        MapBounds_Recalc();
        grid.Scale = 8;
        Edit_ZoomWholeMap();
        EXPECT_DOUBLE_EQ(grid.Scale, c.scale)
            << c.vertices.size() << " vertices from " << c.vertices[0].first;
        EXPECT_DOUBLE_EQ(grid.orig_x, c.centre_x);
        EXPECT_DOUBLE_EQ(grid.orig_y, c.centre_y);
    }

    // the largest listed scale at which the whole map fits, never one a little above the fit
    // (a map 7,680 units wide in a 946-pixel canvas fits at 0.123: 1/16, not 1/8)
    struct canvas_case_t
    {
        int w, h, map_w, map_h;
        double scale;
    } canvas_cases[] = {
        {946, 600, 7680, 100, 1.0 / 16},
        {1920, 1080, 8128, 8128, 1.0 / 8},
        {800, 600, 1600, 100, 0.5},
        {800, 600, 100, 1300, 1.0 / 3},
    };
    for (const auto &c : canvas_cases)
    {
        Rec_SetCanvasSize(c.w, c.h);
        TestLevel_Clear();
        TestLevel_AddVertex(0, 0);
        TestLevel_AddVertex(c.map_w, c.map_h);
        MapBounds_Recalc();
        Edit_ZoomWholeMap();
        EXPECT_DOUBLE_EQ(grid.Scale, c.scale) << c.map_w << "x" << c.map_h << " in " << c.w << "x" << c.h;
        EXPECT_LE(c.map_w * grid.Scale, c.w);
        EXPECT_LE(c.map_h * grid.Scale, c.h);
    }
    Rec_SetCanvasSize(800, 600);

    // a modified level has its bounds found again first
    TestLevel_Clear();
    TestLevel_AddVertex(0, 0);
    MapBounds_Recalc();
    Vertices[0]->x = 4000 * 4096;
    level_modified = 1;
    Edit_ZoomWholeMap();
    EXPECT_DOUBLE_EQ(grid.orig_x, 4000);
    level_modified = 0;

    // no vertices: the view stays
    TestLevel_Clear();
    grid.Scale = 8;
    Edit_ZoomWholeMap();
    EXPECT_DOUBLE_EQ(grid.Scale, 8);

    Rec_SetCanvasSize(0, 0);
    grid = saved_grid;
}

TEST_F(EditState, UserStateLines)
{
    edit.mode = OBJ_VERTICES;
    edit.Selected->change_type(OBJ_VERTICES);
    edit.render3d = true;
    edit.sector_render_mode = 3;
    edit.thing_render_mode = 1;
    edit.show_object_numbers = true;

    EXPECT_EQ(TextWrittenBy(Edit_SaveUserState),
              "edit_mode v\nrender_mode 1\nsector_render_mode 3\nthing_render_mode 1\n"
              "show_object_numbers 1\n");

    edit.render3d = false;
    edit.sector_render_mode = 0;
    edit.thing_render_mode = 0;
    edit.show_object_numbers = false;

    struct line_case_t
    {
        std::vector<const char *> tokens;
        bool taken;
    } cases[] = {
        {{"edit_mode", "sector"}, true},
        {{"render_mode", "7"}, true},
        {{"sector_render_mode", "5"}, true},
        {{"thing_render_mode", "2"}, true},
        {{"show_object_numbers", "1"}, true},
        {{"edit_mode", "q"}, true}, // beeps, still ours
        {{"edit_mode"}, false},
        {{"Edit_Mode", "l"}, false},
        {{"camera", "1", "2", "3", "0"}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Edit_LoadUserLine(const_cast<const char **>(c.tokens.data()), (int)c.tokens.size()),
                  c.taken)
            << c.tokens[0];

    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_TRUE(edit.render3d);
    EXPECT_EQ(edit.sector_render_mode, 5);
    EXPECT_EQ(edit.thing_render_mode, 2);
    EXPECT_TRUE(edit.show_object_numbers);
    EXPECT_STREQ(Rec_StatusText(), "Unknown mode: q");
    edit.render3d = false;
    edit.show_object_numbers = false;
}

TEST(RecentLists, OrderLimitAndCase)
{
    RecentList list;
    for (int i = 0; i < 6; i++)
        list.Insert(("TEX" + std::to_string(i)).c_str()); // TEX5 newest
    list.Insert("tex4");                                  // second newest: no change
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

    EXPECT_EQ(TextWrittenBy(Recent_SaveUserState), "\nrecent_used clear\n"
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
