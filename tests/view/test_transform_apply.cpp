// The transform drag headless, through the input seam with the shipped bindings: in each of the five
// modes the transform the last pointer motion computed (the one the canvas previews) is the one the
// release applies to every vertex and thing it moves, the rest stays put, and undo restores the level.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/edit_fixture.h"
#include "edit/m_events.h"
#include "support/level_builder.h"

#include <string>
#include <vector>

namespace
{

class TransformApply : public EditTest
{
  protected:
    // Room A of 101 by 100 units (its vertices' middle is (50.5, 50), not a whole unit) with two
    // things inside, and room B beside it, which no transform here touches.
    int A = -1, B = -1;
    std::vector<int> a_verts;
    int t1 = -1, t2 = -1, t_out = -1;

    void SetUp() override
    {
        EditTest::SetUp();
        LoadShippedBindings();
        A = TestLevel_AddSector();
        B = TestLevel_AddSector();
        a_verts = {TestLevel_AddVertex(0, 0), TestLevel_AddVertex(0, 100), TestLevel_AddVertex(101, 100),
                   TestLevel_AddVertex(101, 0)};
        for (int i = 0; i < 4; i++)
            TestLevel_AddLineDef(a_verts[i], a_verts[(i + 1) % 4], TestLevel_AddSideDef(A));
        int b0 = TestLevel_AddVertex(300, 0), b1 = TestLevel_AddVertex(300, 64);
        int b2 = TestLevel_AddVertex(364, 64), b3 = TestLevel_AddVertex(364, 0);
        TestLevel_AddLineDef(b0, b1, TestLevel_AddSideDef(B));
        TestLevel_AddLineDef(b1, b2, TestLevel_AddSideDef(B));
        TestLevel_AddLineDef(b2, b3, TestLevel_AddSideDef(B));
        TestLevel_AddLineDef(b3, b0, TestLevel_AddSideDef(B));
        t1 = TestLevel_AddThing(30, 40, 2014);
        t2 = TestLevel_AddThing(71, 61, 2014);
        t_out = TestLevel_AddThing(332, 32, 2014);
        Things[t1]->angle = 90;
        Things[t2]->angle = 0;
    }
};

struct point_t
{
    int x, y; // stored value (fixed point)
};

std::vector<point_t> VertexPositions()
{
    std::vector<point_t> p;
    for (const Vertex *V : Vertices)
        p.push_back({V->x, V->y});
    return p;
}
std::vector<point_t> ThingPositions()
{
    std::vector<point_t> p;
    for (const Thing *T : Things)
        p.push_back({T->x, T->y});
    return p;
}

// Where the transform puts a stored position, stored again.
point_t Moved(const transform_c &t, point_t p)
{
    double x = p.x / 4096.0, y = p.y / 4096.0;
    t.Apply(x, y);
    return {CoordFromDouble(x), CoordFromDouble(y)};
}

// Twice the signed area of a sector's outline from its right sides: positive while they face inwards.
double SideArea(int sec)
{
    double area = 0;
    for (const LineDef *L : LineDefs)
    {
        double x1 = Vertices[L->start]->x / 4096.0, y1 = Vertices[L->start]->y / 4096.0;
        double x2 = Vertices[L->end]->x / 4096.0, y2 = Vertices[L->end]->y / 4096.0;
        if (L->right >= 0 && SideDefs[L->right]->sector == sec) area -= x1 * y2 - x2 * y1;
    }
    return area;
}

} // namespace

TEST_F(TransformApply, ReleaseAppliesThePreviewedTransformInEveryMode)
{
    struct
    {
        const char *name;
        obj_kind_e mode;
        int key;    // 0: ALT with mouse button `button`, else ALT with this key
        int button; // for key 0
        int sx, sy; // pointer at the start, map units
        int ex, ey; // and at the end
        int trans_mode;
    } cases[] = {
        {"scale", OBJ_SECTORS, 0, 1, 150, 50, 200, 70, 0},
        // the pointer crosses the middle on x: a mirror about the same centre the preview uses
        {"stretch", OBJ_LINEDEFS, 's', 0, 150, 100, -50, 150, 1},
        {"rotate", OBJ_THINGS, 0, 3, 150, 50, 50, 150, 2},
        {"rotscale", OBJ_VERTICES, 'e', 0, 150, 50, 30, 170, 3},
        {"skew", OBJ_SECTORS, 'k', 0, 150, 60, 150, 110, 4},
    };

    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        Mode(c.mode);
        if (c.mode == OBJ_SECTORS)
            edit.Selected->set(A);
        else if (c.mode == OBJ_LINEDEFS)
            for (int n = 0; n < 4; n++)
                edit.Selected->set(n);
        else if (c.mode == OBJ_VERTICES)
            for (int v : a_verts)
                edit.Selected->set(v);
        else
        {
            edit.Selected->set(t1);
            edit.Selected->set(t2);
        }

        const level_snapshot_t before = TestLevel_Snapshot();
        const std::vector<point_t> verts = VertexPositions(), things = ThingPositions();

        MoveTo(c.sx, -c.sy);
        if (c.key)
            PressKey(c.key, MOD_ALT);
        else
            Press(c.button, MOD_ALT);
        ASSERT_EQ(edit.action, ACTION_TRANSFORM);
        EXPECT_EQ(edit.trans_mode, c.trans_mode);
        MoveTo((c.sx + c.ex) / 2, -(c.sy + c.ey) / 2);
        MoveTo(c.ex, -c.ey);
        const transform_c shown = edit.trans_param;
        if (c.trans_mode == 1)
        {
            EXPECT_LT(shown.scale_x, 0);
            EXPECT_NE(shown.mid_x, (int)shown.mid_x);
        }

        if (c.key)
            ReleaseKey(c.key);
        else
            Release(c.button);
        MoveTo(c.ex, -c.ey); // the release is seen at the next event
        ASSERT_EQ(edit.action, ACTION_NOTHING);

        // vertices of room A move (all but thing mode), things inside A move in thing and sector mode
        const bool moves_verts = c.mode != OBJ_THINGS;
        const bool moves_things = c.mode == OBJ_THINGS || c.mode == OBJ_SECTORS;
        for (int v = 0; v < NumVertices; v++)
        {
            bool in_a = v < 4;
            point_t want = (in_a && moves_verts) ? Moved(shown, verts[v]) : verts[v];
            EXPECT_EQ(Vertices[v]->x, want.x) << "vertex " << v;
            EXPECT_EQ(Vertices[v]->y, want.y) << "vertex " << v;
        }
        for (int t = 0; t < NumThings; t++)
        {
            point_t want = (t != t_out && moves_things) ? Moved(shown, things[t]) : things[t];
            EXPECT_EQ(Things[t]->x, want.x) << "thing " << t;
            EXPECT_EQ(Things[t]->y, want.y) << "thing " << t;
        }
        // a mirror keeps the room's sides facing into it
        EXPECT_GT(SideArea(A), 0);
        // a quarter turn of the pointer turns the things by two eighths
        if (c.trans_mode == 2)
        {
            EXPECT_EQ(shown.rotate, 16384);
            EXPECT_EQ(Things[t1]->angle, 180);
            EXPECT_EQ(Things[t2]->angle, 90);
        }

        BA_Undo();
        EXPECT_EQ(TestLevel_Snapshot(), before);
    }
}
