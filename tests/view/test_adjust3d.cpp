// Offset adjusting in the 3D view through a held key: which sidedefs are saved, the scale of the
// pointer's motion, the trial offsets around a frame, the commit as one undo group, the refusals, and
// what an undo (or any other change) during the hold does: it cancels the adjust, committing nothing.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/edit_fixture.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/fake_input.h"
#include "support/seam_recorder.h"
#include "view/r_adjust.h"
#include "view/r_commands.h"
#include "view/r_render.h"
#include "view/view_services.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

class Adjust3D : public EditTest
{
  protected:
    void SetUp() override
    {
        EditTest::SetUp();
        if (!FindEditorCommand("3D_ACT_AdjustOfs")) R3D_AddCommands();
        LoadShippedBindings();
        View_SetServices(View_ProductServices());
        Bind("o", "3D_ACT_AdjustOfs", "/LAX");
        edit.render3d = true;
        render_high_detail = true;
        Mode(OBJ_LINEDEFS);

        // a wall 500 units north of the camera, on a 1000-pixel-wide frame
        int s = TestLevel_AddSector(0, 128);
        int a = TestLevel_AddVertex(-64, 500), b = TestLevel_AddVertex(64, 500);
        wall = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(s));
        int right = TestLevel_AddSideDef(s), left = TestLevel_AddSideDef(s); // sidedefs 1 and 2
        other = TestLevel_AddLineDef(b, a, right, left);
        SideDefs[0]->x_offset = 7;
        SideDefs[0]->y_offset = 3;
        view3d.TurnTo(M_PI / 2);
        View3D_SetPosition(0, 0, 41);
        view3d.screen_w = 1000;
        view3d.screen_h = 800;
        view3d.aspect_sw = 1000;
        view3d.aspect_sh = 1000 / 0.83f;
        edit.highlight = obj_ref_c(OBJ_LINEDEFS, wall, LINEPART_RIGHT_LOWER);
    }
    void TearDown() override
    {
        ReleaseKey('o');
        edit.render3d = false;
        EditTest::TearDown();
        Rec_Install();
    }

    void Bind(const char *key, const char *cmd, const char *param)
    {
        binding_rec_t b{};
        b.key = M_ParseKeyString(key);
        b.context = KCTX_Render;
        b.cmd = FindEditorCommand(cmd);
        ASSERT_NE(b.cmd, nullptr);
        snprintf(b.param[0], MAX_BIND_LENGTH, "%s", param);
        all_bindings.insert(all_bindings.begin(), b);
    }

    // The offsets a frame drawn now would show, and what the level holds outside it.
    void ExpectFrameShows(int side, int x, int y)
    {
        View3D_ApplyTrialOffsets();
        EXPECT_EQ(SideDefs[side]->x_offset, x);
        EXPECT_EQ(SideDefs[side]->y_offset, y);
        View3D_RestoreOffsets();
    }

    int wall = 0, other = 0;
};

TEST_F(Adjust3D, DragRightLowersTheXOffsetInOneGroup)
{
    PressKey('o');
    ASSERT_EQ(edit.action, ACTION_ADJUST_OFS);
    ASSERT_NE(View3D_AdjustBucket(), nullptr);
    EXPECT_EQ(View3D_AdjustBucket()->entries.size(), 2u);

    // 10 pixels right at box distance 500 on a 1000-pixel view: -10 * 2 * 500 / 1000
    View3D_AdjustPointerMotion(10, 3); // only the larger component counts
    EXPECT_FLOAT_EQ(edit.adjust_dx, -10);
    EXPECT_FLOAT_EQ(edit.adjust_dy, 0);
    ExpectFrameShows(0, -3, 3);
    EXPECT_EQ(SideDefs[0]->x_offset, 7); // between frames the level holds the saved values

    View3D_AdjustPointerMotion(0, -5); // up raises the y offset
    ExpectFrameShows(0, -3, 3 + (int)std::lround(5 * 2 * 500 / view3d.aspect_sh));

    ReleaseKey('o');
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(View3D_AdjustBucket(), nullptr);
    EXPECT_EQ(SideDefs[0]->x_offset, -3);
    EXPECT_STREQ(Rec_StatusText(), "adjusted offsets");
    EXPECT_TRUE(BA_Undo());
    EXPECT_EQ(SideDefs[0]->x_offset, 7);
    EXPECT_EQ(SideDefs[0]->y_offset, 3);
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Adjust3D, SpeedsAndScale)
{
    struct
    {
        const char *what;
        bool high_detail;
        int shift;
        double cam_y;
        float want_dx;
    } cases[] = {
        {"plain", true, 0, 0, -10},
        {"fine steps with Shift", true, MOD_SHIFT, 0, -2.5f},
        {"half-size frames move half as fast", false, 0, 0, -5},
        {"near walls slowly: the distance is at least 20", true, 0, 495, -0.4f},
        {"far walls fast: at most 1000", true, 0, -3000, -20},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        render_high_detail = c.high_detail;
        View3D_SetPosition(0, c.cam_y, 41);
        PressKey('o');
        fake_input.state = c.shift;
        View3D_AdjustPointerMotion(10, 0);
        EXPECT_FLOAT_EQ(edit.adjust_dx, c.want_dx);
        fake_input.state = 0;
        edit.adjust_dx = 0; // nothing to commit
        ReleaseKey('o');
    }
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Adjust3D, SmallNetChangeCommitsNothing)
{
    PressKey('o');
    edit.adjust_dx = 0.4f;
    edit.adjust_dy = -0.4f;
    ExpectFrameShows(0, 7, 3);
    ReleaseKey('o');
    EXPECT_EQ(SideDefs[0]->x_offset, 7);
    EXPECT_EQ(View3D_AdjustBucket(), nullptr);
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Adjust3D, WhatIsSaved)
{
    // a whole selected two-sided line: both sidedefs; the shared sidedef of a second line once
    LineDefs[other]->right = 0; // shares the wall's sidedef
    edit.Selected->set(other);
    edit.Selected->set(wall);
    PressKey('o');
    ASSERT_NE(View3D_AdjustBucket(), nullptr);
    EXPECT_EQ(View3D_AdjustBucket()->entries.size(), 4u); // sidedefs 0 and 2, x and y each
    EXPECT_TRUE(View3D_AdjustBucket()->Has(0, 0));
    EXPECT_TRUE(View3D_AdjustBucket()->Has(2, 1));
    EXPECT_FLOAT_EQ(edit.adjust_x1, -64);
    EXPECT_FLOAT_EQ(edit.adjust_x2, 64);
    edit.adjust_dx = 5;
    ReleaseKey('o');
    EXPECT_EQ(SideDefs[0]->x_offset, 12); // changed once
    EXPECT_EQ(SideDefs[2]->x_offset, 5);
    EXPECT_EQ(SideDefs[1]->x_offset, 0);
    EXPECT_TRUE(BA_Undo());

    // a left part picked: the left sidedef only
    edit.Selected->clear_all();
    edit.Selected->set_ext(other, 1 | LINEPART_LEFT_UPPER);
    PressKey('o');
    EXPECT_EQ(View3D_AdjustBucket()->entries.size(), 2u);
    EXPECT_TRUE(View3D_AdjustBucket()->Has(2, 0));
    edit.adjust_dx = 0;
    ReleaseKey('o');
}

TEST_F(Adjust3D, OffsetsStayInSixteenBits)
{
    SideDefs[0]->x_offset = 32760;
    SideDefs[0]->y_offset = -32760;
    PressKey('o');
    edit.adjust_dx = 100;
    edit.adjust_dy = -100;
    ExpectFrameShows(0, 32767, -32768);
    ReleaseKey('o');
    EXPECT_EQ(SideDefs[0]->x_offset, 32767);
    EXPECT_EQ(SideDefs[0]->y_offset, -32768);
}

TEST_F(Adjust3D, Refusals)
{
    Mode(OBJ_SECTORS);
    PressKey('o');
    EXPECT_STREQ(Rec_StatusText(), "not in linedef mode");
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    ReleaseKey('o');

    Mode(OBJ_LINEDEFS);
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, wall, 1);
    PressKey('o');
    EXPECT_STREQ(Rec_StatusText(), "nothing to adjust");
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    ReleaseKey('o');
    EXPECT_FALSE(BA_Undo());

    // no key: a menu or a name runs nothing
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, wall, LINEPART_RIGHT_LOWER);
    ExecuteCommandByName("3D_ACT_AdjustOfs");
    EXPECT_EQ(edit.action, ACTION_NOTHING);
}

// Ctrl-Z with the key down undoes the change before; the adjust is cancelled, so no frame writes old
// offsets over the undone level and the release commits nothing.
TEST_F(Adjust3D, UndoDuringTheHoldCancels)
{
    BA_Begin();
    BA_ChangeSD(0, SideDef::F_X_OFFSET, 40);
    BA_End();

    PressKey('o');
    View3D_AdjustPointerMotion(10, 0);
    ExpectFrameShows(0, 30, 3);

    PressKey('z', MOD_CTRL);
    ReleaseKey('z');
    EXPECT_EQ(SideDefs[0]->x_offset, 7); // undone
    EXPECT_EQ(View3D_AdjustBucket(), nullptr);
    ExpectFrameShows(0, 7, 3);
    View3D_AdjustPointerMotion(50, 0);
    ExpectFrameShows(0, 7, 3);

    ReleaseKey('o');
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(SideDefs[0]->x_offset, 7);
    EXPECT_FALSE(BA_Undo()); // the history holds only the undone change, to be redone
    EXPECT_TRUE(BA_Redo());
    EXPECT_EQ(SideDefs[0]->x_offset, 40);
    EXPECT_FALSE(BA_Redo());
}

TEST_F(Adjust3D, OtherChangesAndMapLoadsCancel)
{
    PressKey('o');
    edit.adjust_dx = -20;
    // a change made during the hold by anything else (a panel, a command)
    BA_Begin();
    BA_ChangeSD(0, SideDef::F_Y_OFFSET, 9);
    BA_End();
    EXPECT_EQ(View3D_AdjustBucket(), nullptr);
    ReleaseKey('o');
    EXPECT_EQ(SideDefs[0]->x_offset, 7);
    EXPECT_EQ(SideDefs[0]->y_offset, 9);

    PressKey('o');
    ASSERT_NE(View3D_AdjustBucket(), nullptr);
    View3D_LevelLoaded();
    EXPECT_EQ(View3D_AdjustBucket(), nullptr);
    ReleaseKey('o');
}

} // namespace

namespace
{
// Through the input seam as a mapper does it: the pointer moves 100 pixels right while o is held.
TEST_F(Adjust3D, PointerMotionThroughTheEditingInput)
{
    MoveTo(400, 300);
    // the pick on that motion prepared a frame for the canvas, which has no size here
    view3d.aspect_sw = 1000;
    view3d.aspect_sh = 1000 / 0.83f;
    PressKey('o');
    for (int x = 410; x <= 500; x += 10)
        MoveTo(x, 300);
    EXPECT_FLOAT_EQ(edit.adjust_dx, -100 * 2 * 500 / 1000.0f);
    ReleaseKey('o');
    EXPECT_EQ(SideDefs[0]->x_offset, 7 - 100);
    EXPECT_EQ(SideDefs[0]->y_offset, 3);
    EXPECT_TRUE(BA_Undo());
    EXPECT_EQ(SideDefs[0]->x_offset, 7);
    EXPECT_FALSE(BA_Undo());
}
} // namespace
