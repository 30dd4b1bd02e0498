// The general command handlers: Set and Toggle with their variables, EditMode, the grid commands, Zoom
// and Scroll, selecting, undo and redo, Merge and Disconnect by mode, the camera commands and their
// beeps.
#include "edit/e_commands_general.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit_fixture.h"
#include "geometry_util.h"
#include "support/seam_recorder.h"
#include "support/test_support.h"
#include "grid/r_grid.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{

// Adds nothing to EditTest but the suite name. The tests compare the text that Run returns, which
// is the message left by the command, or empty when there was none.
class General : public EditTest
{
};

} // namespace

TEST_F(General, SetAndToggleVariables)
{
    grid.shown = true;
    // Variable names are matched without regard to case, as the lower-case spelling in the next
    // call reaches the same variable.
    Run("Set", "GRID", "0");
    EXPECT_FALSE(grid.shown);
    EXPECT_EQ(Run("Set", "grid"), "Set: missing value");
    EXPECT_EQ(Run("Set"), "Set: missing var name");
    EXPECT_EQ(Run("Set", "recent", "1"), "Set: unknown var: recent");
    EXPECT_EQ(Run("Toggle"), "Toggle: missing var name");
    EXPECT_EQ(Run("Toggle", "bogus"), "Toggle: unknown var: bogus");

    // Toggle steps upwards and wraps, so 4 becomes 0, while Set clamps, so 9 becomes 4.
    default_gamma = 4;
    EXPECT_EQ(Run("Toggle", "gamma"), "gamma level 0");
    EXPECT_EQ(Run("Set", "gamma", "9"), "gamma level 4");

    // The recorder's count is compared with its value at this point, not with a fixed number.
    int offs = Rec_View3DOffs();
    // 9 is clamped to 6, the highest mode, and Set also switches the editor to sectors.
    Run("Set", "sec_render", "9");
    EXPECT_EQ(edit.sector_render_mode, 6);
    EXPECT_EQ(edit.mode, OBJ_SECTORS);
    EXPECT_EQ(Rec_View3DOffs(), offs + 1); // Set leaves the 3D view, Toggle does not
    Mode(OBJ_THINGS);
    edit.sector_render_mode = 5;
    Run("Toggle", "sec_render");
    EXPECT_EQ(edit.sector_render_mode, 6);
    EXPECT_EQ(edit.mode, OBJ_THINGS);
    EXPECT_EQ(Rec_View3DOffs(), offs + 1);
    // From the highest mode 6 Toggle wraps to 0.
    Run("Toggle", "sec_render");
    EXPECT_EQ(edit.sector_render_mode, 0);

    grid.ratio = 7;
    Run("Toggle", "ratio");
    EXPECT_EQ(grid.ratio, 0);
    Run("Set", "ratio", "-3");
    EXPECT_EQ(grid.ratio, 0);
    Run("Set", "sprites", "5");
    EXPECT_EQ(edit.thing_render_mode, 5);
    // Toggle does not step on from 5 here: a nonzero sprite mode goes straight to 0.
    Run("Toggle", "sprites");
    EXPECT_EQ(edit.thing_render_mode, 0);
    Run("Toggle", "obj_nums");
    EXPECT_TRUE(edit.show_object_numbers);
}

TEST_F(General, EditModeWordsAndGridSteps)
{
    // The rows build on each other: a refused word leaves the mode alone, so its row repeats the
    // mode of the last accepted one. Case does not matter and a short form such as Sec is enough.
    struct
    {
        const char *word;
        int mode;
        const char *beep;
    } words[] = {
        {"VERTEX", OBJ_VERTICES, ""},
        {"line", OBJ_LINEDEFS, ""},
        {"Sec", OBJ_SECTORS, ""},
        {"render", OBJ_SECTORS, "Unknown mode: r"},
        {"xyz", OBJ_SECTORS, "Bad parameter for EditMode: 'xyz'"},
        {"", OBJ_SECTORS, "Bad parameter for EditMode: ''"},
        {"thing", OBJ_THINGS, ""},
    };
    for (const auto &w : words)
    {
        EXPECT_EQ(Run("EditMode", w.word), w.beep) << w.word;
        EXPECT_EQ(edit.mode, w.mode) << w.word;
    }

    // Steps from 2 to 4096 are accepted. A refused one beeps and keeps the previous step, so 4097
    // and 1 both leave 4096.
    struct
    {
        const char *step;
        int want;
        bool beeps;
    } steps[] = {
        {"4096", 4096, false}, {"4097", 4096, true}, {"1", 4096, true}, {"2", 2, false}, {"x", 2, true}};
    for (const auto &s : steps)
    {
        EXPECT_EQ(Run("GRID_Set", s.step) == "Bad grid step", s.beeps) << s.step;
        EXPECT_EQ(grid.step, s.want) << s.step;
    }

    grid.Scale = 1;
    Run("GRID_Zoom", "-4");
    // A negative value is a divisor, so -4 asks for about 1/4. The bounds accept a scale near that
    // instead of exactly 0.25.
    EXPECT_LE(grid.Scale, 0.25 * 1.1);
    EXPECT_GT(grid.Scale, 0.1);
    EXPECT_EQ(Run("GRID_Zoom", "0"), "Bad scale");

    // the zoom keys keep the map point under the pointer where it is
    Rec_SetCanvasSize(800, 600);
    for (const char *zoom : {"1", "2", "-4", "8", "-2"})
    {
        grid.Scale = 0.5;
        grid.orig_x = 1000, grid.orig_y = -300;
        // The pointer is well off the canvas centre at (400, 300), so a zoom about the centre
        // would visibly move the map point under it.
        Rec_SetPointer(700, 100);
        double mx = edit.map_x, my = edit.map_y;
        Run("GRID_Zoom", zoom);
        // Setting the pointer again works out its map position from the new scale and origin. One
        // screen pixel, 1 / Scale map units, is the allowed error.
        Rec_SetPointer(700, 100);
        EXPECT_NEAR(edit.map_x, mx, 1.0 / grid.Scale) << zoom;
        EXPECT_NEAR(edit.map_y, my, 1.0 / grid.Scale) << zoom;
    }
    // The recorder's pointer and canvas size outlive the test, so both are put back.
    Rec_SetPointer(-1, -1);
    Rec_SetCanvasSize(0, 0);
}

TEST_F(General, ZoomAndScroll)
{
    EXPECT_EQ(Run("Zoom", "0"), "Zoom: bad or missing value");
    EXPECT_EQ(Run("Zoom", "abc"), "Zoom: bad or missing value");
    EXPECT_EQ(Run("Scroll", "0", "0"), "Bad parameter to Scroll: '0' 0'");
    // Values that are not finite are refused like a pair of zeros; adding one to the origin would
    // leave the origin without a usable position.
    EXPECT_EQ(Run("Scroll", "nan", "10"), "Bad parameter to Scroll: 'nan' 10'");
    EXPECT_EQ(Run("Scroll", "0", "-inf"), "Bad parameter to Scroll: '0' -inf'");

    Rec_SetCanvasSize(600, 400);
    grid.Scale = 2;
    grid.orig_x = grid.orig_y = 0;
    Run("Scroll", "0", "50"); // half the mean side (250 pixels) upwards: 125 map units at scale 2
    EXPECT_DOUBLE_EQ(grid.orig_y, 125);
    EXPECT_DOUBLE_EQ(grid.orig_x, 0);

    double before = grid.Scale;
    Run("Zoom", "+1", "/center");
    EXPECT_GT(grid.Scale, before);
    Rec_SetCanvasSize(0, 0);
}

TEST_F(General, SelectingAndUndo)
{
    for (int i = 0; i < 3; i++)
        TestLevel_AddThing(i * 100, 0, 1);
    Run("SelectAll");
    EXPECT_EQ(edit.Selected->count(), 3);
    // With things 0 and 2 left selected, inverting must select thing 1 alone.
    edit.Selected->clear(1);
    Run("InvertSelection");
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_TRUE(edit.Selected->get(1));
    Run("UnselectAll");
    EXPECT_TRUE(edit.Selected->empty());
    EXPECT_EQ(Run("Select"), "Nothing under cursor");
    edit.highlight = obj_ref_c(OBJ_THINGS, 2);
    Run("Select");
    EXPECT_TRUE(edit.Selected->get(2));

    // the selection converts when its kind is not the mode's
    int sec = Geo_AddRoom(0, 0, 64);
    Mode(OBJ_SECTORS);
    edit.Selected->set(sec);
    // The mode is assigned directly, so the selection still holds a sector when the command runs,
    // which forces the conversion.
    edit.mode = OBJ_VERTICES;
    Run("InvertSelection");
    EXPECT_EQ(edit.Selected->what_type(), OBJ_VERTICES);
    // The sector converts to the room's 4 corners, and inverting those leaves every other vertex.
    EXPECT_EQ(edit.Selected->count(), NumVertices - 4);

    // Building the map through the test helpers leaves no step on the undo list.
    EXPECT_EQ(Run("Undo"), "No operation to undo");
    EXPECT_EQ(Run("Redo"), "No operation to redo");
    Mode(OBJ_THINGS);
    edit.Selected->set(0);
    Run("Rotate90", "cw");
    // Cleared after the rotation, so that a panel update found below can only come from Undo.
    Rec_ClearUICalls();
    Run("Undo");
    EXPECT_NE(std::string(Rec_UICalls()).find("UpdatePanelObj"), std::string::npos);
    Run("Redo");
    EXPECT_EQ(Run("Redo"), "No operation to redo");
}

TEST_F(General, MergeAndDisconnectByModeAndCameraBeeps)
{
    TestLevel_AddThing(0, 0, 1);
    TestLevel_AddThing(4, 0, 1);
    TestLevel_AddThing(3, 2, 1);
    Mode(OBJ_THINGS);
    edit.Selected->set(0);
    Run("Disconnect");
    // Coordinates are stored as fixed point with 4096 to the map unit. Thing 0 gets angle 0, so it
    // lands at (26, 0).
    EXPECT_EQ(Things[0]->x / 4096, 26); // three on one spot: radius 26, angles 0, 120, 240
    EXPECT_EQ(Things[0]->y / 4096, 0);
    EXPECT_TRUE(edit.Selected->empty());
    edit.Selected->set(1);
    edit.highlight = obj_ref_c(OBJ_THINGS, 2);
    Run("Merge");
    // The two things are compared with each other, so the test does not fix which spot they meet
    // on.
    EXPECT_EQ(Things[1]->x, Things[2]->x);
    EXPECT_EQ(Things[1]->y, Things[2]->y);

    // Sidedefs have neither operation, so both commands must refuse with their own message.
    edit.mode = OBJ_SIDEDEFS;
    EXPECT_EQ(Run("Merge"), "Cannot merge that");
    EXPECT_EQ(Run("Disconnect"), "Cannot disconnect that");
    edit.mode = OBJ_THINGS;

    edit.pointer_in_window = false;
    EXPECT_EQ(Run("PlaceCamera", "/open3d"), "Mouse is not over map");
    // Without a pointer position the command stops before it acts on /open3d.
    EXPECT_FALSE(edit.render3d);
    Mode(OBJ_THINGS);
    EXPECT_EQ(Run("ZoomSelection"), "No selection to zoom");
}

TEST_F(General, OnlineDocsRunsTheOpenerWithTheAddressAsOneArgumentAndReportsAFailedStart)
{
    // a stand-in opener on the search path writes down what it was given
    TempDir dir;
    // The script records its argument count and first argument next to itself. Writing to a
    // temporary name and then renaming means a reader finds either no file or a complete one.
    WriteFile(dir.file("xdg-open"), "#!/bin/sh\necho \"$#:$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    chmod(dir.file("xdg-open").c_str(), 0755);
    const char *old = getenv("PATH");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    std::string saved = old ? old : "";

    struct
    {
        std::string path;
        const char *status;
    } cases[] = {
        {dir.path() + ":" + saved, "Opened web browser"},
        {dir.path() + "/none", "Failed to open web browser"},
    };
    for (const auto &c : cases)
    {
        setenv("PATH", c.path.c_str(), 1);
        EXPECT_EQ(Run("OnlineDocs"), c.status);
    }
    setenv("PATH", saved.c_str(), 1);

    std::string args;
    // The command may return before the opener has written its file, so the result is polled: 1000
    // tries of 10 ms each.
    for (int i = 0; i < 1000 && args.empty(); i++) // up to 10 s on a busy machine
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        args = ReadFile(dir.file("xdg-open.args"));
    }
    // The leading 1 proves that the address arrived as a single argument; the newline comes from
    // echo.
    EXPECT_EQ(args, std::string("1:") + online_docs_address + "\n");
}
