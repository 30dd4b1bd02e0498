// Picking and offset adjusting in the 3D view of the real main window, driven by the X server
// (xdotool moves, clicks and keys, as a mapper's hand would): a click on a known wall in linedef mode
// selects it with the right-lower part, below the horizon in sector mode the room's sector with the
// floor part, on the thing in thing mode the thing; holding o while the pointer moves 100 pixels right
// lowers the wall's x offset by the adjust scale in one undo group, and Ctrl-Z during the hold leaves
// the level and its history as they were.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/child_process.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/reset_state.h"
#include "support/test_commands.h"
#include "support/test_support.h"
#include "support/window_suite.h"
#include "ui/ui_window.h"
#include "view/r_commands.h"
#include "view/r_render.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// the X display, for the round trips of Settle (after gtest: Xlib's macros clash with its names)
#include <FL/x.H>

namespace
{

class Pick3DWindow : public MainWindowSuite<OBJ_LINEDEFS, true>
{
  protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        UseShippedBindings();

        // a wide room: floor 0, ceiling 256; the east wall (line 2) 896 ahead of the camera, 512 to
        // each side of it; a thing 472 ahead
        TestLevel_Clear();
        east = TestLevel_AddRoom(0, -384, 1024, 640, TestLevel_AddSector(0, 256)) + 2;
        SideDefs[LineDefs[east]->right]->x_offset = 10;
        thing = TestLevel_AddThing(600, 128, 3004);
        Level_format = MAPF_Doom;
        SectorCache_Invalidate();

        Edit_SetMode(OBJ_LINEDEFS);
        edit.Selected->clear_all();
        View3D_SetActive(true);
        view3d.gravity = false;
        view3d.sprites = view3d.texturing = true;
        view3d.TurnTo(0);
        View3D_SetPosition(128, 128, 41);
        View3D_RefreshThingSectors();
        Settle();
    }
    void TearDown() override
    {
        if (!WindowReady()) return;
        RunXdo({"keyup", "o"});
        Settle();
        View3D_SetActive(false);
        Settle();
        TestLevel_Clear();
    }

    // Lets the events that xdotool made reach the window: a round trip to the X server, then the
    // toolkit handles what came, over and over (a loaded machine delivers late).
    static void Settle(int passes = 10)
    {
        for (int i = 0; i < passes; i++)
        {
            if (fl_display) XSync(fl_display, False);
            Fl::wait(0.01);
            Fl::check();
        }
    }
    // Settles until the condition holds, for up to two seconds.
    template <typename F> static bool SettleUntil(F cond)
    {
        for (int i = 0; i < 100 && !cond(); i++)
            Settle(2);
        return cond();
    }
    static void RunXdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        int code = -1;
        RunAndCapture(args, &code);
        EXPECT_EQ(code, 0) << args[1];
    }
    // The pointer to canvas pixel (x, y), origin at the top left.
    static void PointAt(int x, int y)
    {
        // the first motion over the window may come as its enter event alone: move twice
        UI_Canvas *cv = main_win->canvas;
        for (int dx : {-1, 0})
        {
            RunXdo({"mousemove", std::to_string(cv->x_root() + x + dx), std::to_string(cv->y_root() + y)});
            Settle();
        }
    }
    static void ClickAt(int x, int y)
    {
        PointAt(x, y);
        SettleUntil([] { return edit.highlight.valid(); });
        RunXdo({"click", "1"});
        SettleUntil([] { return edit.Selected->notempty(); });
        Settle();
    }
    // The canvas row of height h at forward distance depth, as the 3D view projects it.
    static int RowOf(double h, double depth)
    {
        int H = main_win->canvas->h(), W = main_win->canvas->w();
        double ash = W * 100.0 / render_pix_aspect;
        return (int)((H - (h - 41) * ash / depth) / 2);
    }
    static void Mode(obj_kind_e mode)
    {
        Edit_SetMode(mode);
        edit.Selected->clear_all();
        Settle();
    }

    int east = 0, thing = 0;
};

TEST_F(Pick3DWindow, ClicksSelectWhatIsUnderThePointer)
{
    int W = main_win->canvas->w(), H = main_win->canvas->h();
    ASSERT_GT(W, 100);

    // straight ahead, above the thing: the east wall, with its right-lower part
    ClickAt(W / 2, RowOf(150, 896));
    EXPECT_TRUE(edit.Selected->get(east));
    EXPECT_EQ(edit.Selected->get_ext(east), 1 | LINEPART_RIGHT_LOWER);
    EXPECT_EQ(edit.Selected->count(), 1);

    // below the horizon in sector mode: the room's floor
    Mode(OBJ_SECTORS);
    ClickAt(W / 2, H - 10);
    EXPECT_TRUE(edit.Selected->get(0));
    EXPECT_EQ(edit.Selected->get_ext(0), 1 | SECPART_FLOOR);
    // the pointer's map position is the floor point under it
    EXPECT_NEAR(edit.map_z, 0, 0.5);
    EXPECT_GT(edit.map_x, 128);

    // the thing in thing mode, where the floor is in the other modes
    Mode(OBJ_THINGS);
    int thing_row = (RowOf(0, 472) + RowOf(21, 472)) / 2;
    ClickAt(W / 2, thing_row);
    EXPECT_TRUE(edit.Selected->get(thing));
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_EQ(view3d.hover, obj_ref_c(OBJ_THINGS, thing, 0));

    Mode(OBJ_LINEDEFS);
    PointAt(W / 2, thing_row);
    // in linedef mode the floor is hovered there, which is no linedef highlight
    EXPECT_EQ(view3d.hover, obj_ref_c(OBJ_SECTORS, 0, SECPART_FLOOR));
    EXPECT_FALSE(edit.highlight.valid());
}

TEST_F(Pick3DWindow, HoldingOSlidesTheOffsetInOneUndoGroup)
{
    int W = main_win->canvas->w();
    int side = LineDefs[east]->right;
    int y = RowOf(200, 896);

    PointAt(W / 2 - 50, y);
    SettleUntil([&] { return edit.highlight == obj_ref_c(OBJ_LINEDEFS, east, LINEPART_RIGHT_LOWER); });
    ASSERT_EQ(edit.highlight, obj_ref_c(OBJ_LINEDEFS, east, LINEPART_RIGHT_LOWER));

    RunXdo({"keydown", "o"});
    ASSERT_TRUE(SettleUntil([] { return edit.action == ACTION_ADJUST_OFS; }));
    PointAt(W / 2 + 50, y);
    RunXdo({"keyup", "o"});
    SettleUntil([] { return edit.action == ACTION_NOTHING; });

    // 100 pixels at the camera's distance 896 from the wall: -100 * 2 * 896 / W
    int drop = (int)std::lround(100 * 2 * 896.0 / W);
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(SideDefs[side]->x_offset, 10 - drop);
    EXPECT_EQ(SideDefs[side]->y_offset, 0);
    EXPECT_TRUE(BA_Undo());
    EXPECT_EQ(SideDefs[side]->x_offset, 10);
    EXPECT_FALSE(BA_Undo());
    EXPECT_TRUE(BA_Redo());
    EXPECT_EQ(SideDefs[side]->x_offset, 10 - drop);

    // Ctrl-Z with o held undoes that commit; the hold commits nothing
    PointAt(W / 2 - 50, y);
    RunXdo({"keydown", "o"});
    ASSERT_TRUE(SettleUntil([] { return edit.action == ACTION_ADJUST_OFS; }));
    PointAt(W / 2 + 50, y);
    RunXdo({"key", "ctrl+z"});
    SettleUntil([&] { return SideDefs[side]->x_offset == 10; });
    EXPECT_EQ(SideDefs[side]->x_offset, 10);
    main_win->canvas->redraw(); // a frame during the hold writes nothing over the undone level
    Settle();
    EXPECT_EQ(SideDefs[side]->x_offset, 10);
    PointAt(W / 2 + 90, y);
    RunXdo({"keyup", "o"});
    SettleUntil([] { return edit.action == ACTION_NOTHING; });
    EXPECT_EQ(edit.action, ACTION_NOTHING);
    EXPECT_EQ(SideDefs[side]->x_offset, 10);
    EXPECT_FALSE(BA_Undo());
    EXPECT_TRUE(BA_Redo()); // the undone commit can be made again, once
    EXPECT_EQ(SideDefs[side]->x_offset, 10 - drop);
    EXPECT_FALSE(BA_Redo());
}

} // namespace
