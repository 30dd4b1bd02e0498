// The four press-and-hold actions through the input seam with the shipped mouse bindings: click to
// select, the drag thresholds, dragging the selection or one object, splitting and merging vertices by
// dragging, the selection box, and the transform drag's modes.
#include "edit/e_actions.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit_fixture.h"
#include "geometry_util.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <string>

namespace
{

class Actions : public EditTest
{
  protected:
    void SetUp() override
    {
        EditTest::SetUp();
        LoadShippedBindings();
    }
    // Button 1 down at (x, y), through the moves, up at the last.
    void Click(int x, int y, std::initializer_list<std::pair<int, int>> moves = {}, int state = 0)
    {
        MoveTo(x, y);
        Press(1, state);
        for (auto m : moves)
            MoveTo(m.first, m.second);
        Release(1);
    }
};

int TX(int t)
{
    return Things[t]->x / 4096;
}

} // namespace

TEST_F(Actions, ClickTogglesAndSmallMovesStayClicks)
{
    int t = TestLevel_AddThing(100, -100, 99999);
    Click(100, 100);
    EXPECT_TRUE(edit.Selected->get(t));
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    Click(101, 100, {{104, 100}}); // four pixels: still a click, which toggles
    EXPECT_FALSE(edit.Selected->get(t));
    EXPECT_EQ(TX(t), 100);
}

TEST_F(Actions, DragThresholdsAndWhatMoves)
{
    int a = TestLevel_AddThing(100, -100, 99999), b = TestLevel_AddThing(200, -100, 99999);

    struct
    {
        int dx;        // pointer move in pixels
        bool select_a; // a selected before the drag
        int a_moves, b_moves;
    } cases[] = {
        {9, true, 0, 0},   // past the drag start, but short of twice the minimum: no move
        {10, true, 10, 0}, // a alone is selected: the selection moves
        {20, false, 20, 0},
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        a = TestLevel_AddThing(100, -100, 99999);
        b = TestLevel_AddThing(200, -100, 99999);
        Mode(OBJ_THINGS);
        if (c.select_a) edit.Selected->set(a);
        Click(100, 100, {{100 + c.dx / 2, 100}, {100 + c.dx, 100}});
        EXPECT_EQ(TX(a), 100 + c.a_moves) << c.dx;
        EXPECT_EQ(TX(b), 200 + c.b_moves) << c.dx;
        // a drag never toggles the selection
        EXPECT_EQ(edit.Selected->get(a), c.select_a) << c.dx;
    }

    // the whole selection moves when a selected object is dragged, the object alone when it is not
    Mode(OBJ_THINGS);
    edit.Selected->set(a);
    edit.Selected->set(b);
    int a_start = TX(a);
    Click(200, 100, {{205, 100}, {230, 100}});
    EXPECT_EQ(TX(a), a_start + 30); // a moved with the selection
    EXPECT_EQ(TX(b), 230);
    int c2 = TestLevel_AddThing(400, -100, 99999);
    int a_before = TX(a);
    Click(400, 100, {{410, 100}, {450, 100}});
    EXPECT_EQ(TX(c2), 450);
    EXPECT_EQ(TX(a), a_before);

    // one undo step per drag
    BA_Undo();
    EXPECT_EQ(TX(c2), 400);
}

TEST_F(Actions, SelectionBoxTogglesAndATinyBoxUnselects)
{
    int a = TestLevel_AddThing(100, -100, 99999), b = TestLevel_AddThing(150, -150, 99999),
        far = TestLevel_AddThing(400, -400, 99999);
    Click(20, 20, {{100, 100}, {200, 200}}); // from empty space
    EXPECT_TRUE(edit.Selected->get(a));
    EXPECT_TRUE(edit.Selected->get(b));
    EXPECT_FALSE(edit.Selected->get(far));

    Click(20, 20, {{120, 120}}); // again over a only: it toggles off, b stays
    EXPECT_FALSE(edit.Selected->get(a));
    EXPECT_TRUE(edit.Selected->get(b));

    Click(300, 300, {{304, 304}});
    EXPECT_TRUE(edit.Selected->empty());

    // SHIFT-MOUSE3 is the box alone, which starts even over an object
    MoveTo(100, 100);
    Press(3, MOD_SHIFT);
    MoveTo(200, 200);
    Release(3);
    EXPECT_EQ(edit.Selected->count(), 2);
}

TEST_F(Actions, VertexSplitAndMergeByDragging)
{
    // a line from (0,0) to (200,0) and a lone vertex at (300, 100)
    int v0 = TestLevel_AddVertex(0, 0), v1 = TestLevel_AddVertex(200, 0);
    int lone = TestLevel_AddVertex(300, 100);
    TestLevel_AddLineDef(v0, v1, -1);
    Mode(OBJ_VERTICES);

    // click on the line: a new vertex splits it at once (one undo step), and dragging moves only it
    Click(100, 0, {{106, -20}, {100, -40}});
    ASSERT_EQ(NumVertices, 4);
    ASSERT_EQ(NumLineDefs, 2);
    EXPECT_EQ(Vertices[3]->x / 4096, 100);
    EXPECT_EQ(Vertices[3]->y / 4096, 40);
    EXPECT_EQ(Vertices[v1]->x / 4096, 200);
    BA_Undo(); // the drag
    BA_Undo(); // the split
    EXPECT_EQ(NumVertices, 3);
    EXPECT_EQ(NumLineDefs, 1);

    // a vertex dropped onto another merges into it at the other's place
    Click(300, -100, {{280, -80}, {200, 0}});
    EXPECT_EQ(NumVertices, 2);
    EXPECT_EQ(Vertices[v1]->x / 4096, 200);
    EXPECT_EQ(Vertices[v1]->y / 4096, 0);
    (void)lone;
}

TEST_F(Actions, TransformModesFromThePointer)
{
    int v = TestLevel_AddVertex(100, 0), w = TestLevel_AddVertex(-100, 0);
    Mode(OBJ_VERTICES);
    edit.Selected->set(v);
    edit.Selected->set(w); // middle (0, 0)

    // rotate: a quarter turn of the pointer about the middle
    ExecuteCommandByName("ACT_Transform", "rotate"); // from a menu: no key, nothing
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    MoveTo(50, 0);
    fake_input.keys_down.insert('e');
    PressKey('e', MOD_ALT); // ALT-e: rotscale
    EXPECT_EQ(edit.action, ACTION_TRANSFORM);
    EXPECT_EQ(edit.trans_mode, 3);
    MoveTo(0, -100); // map (0, 100): a quarter turn and twice as far
    EXPECT_EQ(edit.trans_param.rotate, 16384);
    EXPECT_DOUBLE_EQ(edit.trans_param.scale_x, 2);
    ReleaseKey('e');
    MoveTo(0, -101); // the release is seen at the next event
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(Vertices[v]->x / 4096, 0);
    EXPECT_EQ(Vertices[v]->y / 4096, 200);

    // scale with ALT-MOUSE1, stretch on one axis with ALT-s
    BA_Undo();
    MoveTo(50, 0);
    Press(1, MOD_ALT);
    EXPECT_EQ(edit.trans_mode, 0);
    MoveTo(25, 0);
    Release(1);
    EXPECT_EQ(Vertices[v]->x / 4096, 50);
    BA_Undo();
    MoveTo(50, -50);
    PressKey('s', MOD_ALT);
    MoveTo(100, -50);
    ReleaseKey('s');
    MoveTo(100, -50);
    EXPECT_EQ(Vertices[v]->x / 4096, 200);
    EXPECT_EQ(Vertices[v]->y / 4096, 0);

    // an empty selection has nothing to scale
    Mode(OBJ_VERTICES);
    PressKey('s', MOD_ALT);
    EXPECT_EQ(Rec_StatusText(), std::string("Nothing to scale"));
    ReleaseKey('s');
}

TEST_F(Actions, AnUndoWhileHoldingLeavesNothingStaleToApply)
{
    // the undo takes away the newest vertex, emptying the selection that held it: the release has nothing
    // left to transform
    TestLevel_AddVertex(100, 0);
    BA_Begin();
    int v = BA_New(OBJ_VERTICES);
    Vertices[v]->x = 50 * 4096;
    BA_End();
    Mode(OBJ_VERTICES);
    edit.Selected->set(0);
    edit.Selected->set(v);
    MoveTo(50, 0);
    PressKey('s', MOD_ALT);
    ASSERT_EQ(edit.action, ACTION_TRANSFORM);
    ExecuteCommandByName("Undo");
    ASSERT_TRUE(edit.Selected->empty());
    MoveTo(100, 0);
    ReleaseKey('s');
    MoveTo(100, 0);
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(Vertices[0]->x / 4096, 100);

    // the undo takes away the thing being dragged: the release moves nothing
    TestLevel_Clear();
    TestLevel_AddThing(100, -100, 99999);
    BA_Begin();
    int t = BA_New(OBJ_THINGS);
    Things[t]->x = 300 * 4096;
    Things[t]->y = -100 * 4096;
    BA_End();
    Mode(OBJ_THINGS);
    MoveTo(300, 100);
    Press(1);
    MoveTo(330, 100);
    ASSERT_EQ(edit.action, ACTION_DRAG);
    ASSERT_EQ(edit.dragged.num, t);
    ExecuteCommandByName("Undo");
    ASSERT_EQ(NumThings, 1);
    MoveTo(350, 100);
    Release(1);
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(TX(0), 100);
}
