// The move, scale, rotate and jump-to dialogs and the log viewer as real windows under X, opened by
// their commands and driven by toolkit events: each change checked in the level and undone to the
// same bytes; values that cannot be read safely refused with a beep and no undo step.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "support/child_process.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/window_script.h"
#include "ui/ui_editor.h"
#include "ui/ui_logview.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

// Commands and viewer calls act on live windows, and the results are read back from the level
// arrays, the selection or the widgets. For the dialogs, a square room is built and a snapshot
// taken; Run queues the steps and starts the command, and Fill types the values and clicks the
// button. The snapshot and BA_Undo together then tell whether the command left one undo step or
// none. The log viewer cases need no level: they make the window themselves and call its methods,
// with a real log file for the save case.
static const std::string artifacts = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";

TEST(TransformDialogValues, WholeNumbersAndScaleTexts)
{
    int v = 0;
    EXPECT_TRUE(ParseWholeNumber(" 42 ", &v));
    EXPECT_EQ(v, 42);
    // The lowest int is taken, while 2147483648, one above the highest, is refused below.
    EXPECT_TRUE(ParseWholeNumber("-2147483648", &v));
    EXPECT_EQ(v, INT_MIN);
    // 4294967301 is 2^32 + 5, which would turn into a harmless-looking 5 if it were cut to 32
    // bits.
    for (const char *bad : {"", "  ", "4294967301", "2147483648", "99999999999999999999999", "1x", "x1"})
        EXPECT_FALSE(ParseWholeNumber(bad, &v)) << bad;

    // A fraction with a zero divisor or a missing number gives -1, and text without a number gives
    // 0. Neither is a usable factor, so a caller can refuse both by asking for a value above zero.
    const struct
    {
        const char *text;
        double value;
    } scales[] = {{"50%", 0.5}, {" 25 % ", 0.25}, {"3/4", 0.75}, {" 3 / 4 ", 0.75}, {"2", 2},
                  {"3/0", -1},  {"%", -1},        {"/4", -1},    {"abc", 0}};
    for (const auto &c : scales)
        EXPECT_DOUBLE_EQ(ScaleDialog_ParseValue(c.text), c.value) << c.text;
}

namespace
{
class DialogTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display";
        // Vertices 0, 1 and 2 are at (0, 0), (0, 64) and (64, 64), with the floor at 0 and the
        // ceiling at 128. The expected numbers in the cases below are worked out from these.
        room = BuildSquareRoom(0, 0, 64, 0, 128);
        edit.mode = OBJ_VERTICES;
        // The mode and the type of the selection are separate state and must agree, so a case that
        // changes one changes the other too.
        edit.Selected->change_type(OBJ_VERTICES);
        // Taken last, once the room is complete, because the undo checks compare against it.
        before = TestLevel_Snapshot();
    }
    void TearDown() override
    {
        EXPECT_EQ(WinScript_Stop(), 0u) << "steps left";
        CheckTest_ResetEditor();
    }

    // Runs the command with the steps answering its dialog.
    void Run(const char *command, std::vector<win_step_t> steps)
    {
        // Queued first, since the command's dialog is answered by these steps before the checks
        // that follow Run.
        WinScript(std::move(steps));
        ExecuteCommandByName(command);
    }
    // Coordinates are stored as fixed point with 4096 to the map unit. The integer division drops
    // any fraction, so these helpers suit whole-unit results.
    int Vx(int v) { return Vertices[v]->x / 4096; }
    int Vy(int v) { return Vertices[v]->y / 4096; }
    // Undo gives back the level as it was, and there was exactly one step.
    void ExpectOneUndoStep()
    {
        // The second BA_Undo must find nothing. That also shows that building the room in SetUp
        // left no step of its own.
        EXPECT_TRUE(BA_Undo());
        EXPECT_EQ(TestLevel_Snapshot(), before);
        EXPECT_FALSE(BA_Undo());
    }
    void ExpectNoStep()
    {
        // Compared before the undo is tried, as an undo could take back an unwanted change and
        // hide it.
        EXPECT_EQ(TestLevel_Snapshot(), before);
        EXPECT_FALSE(BA_Undo());
    }

    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
    WinRecordingUI ui;
    int room = 0;
    level_snapshot_t before;
};

// Types the texts into the named inputs of the dialog of that title, then clicks the button.
win_step_t Fill(const char *title, std::vector<std::pair<const char *, const char *>> fields,
                const char *button, const char *shot = nullptr)
{
    // The vector is copied into the step, but its texts are plain pointers, so callers must pass
    // strings that outlive the step, such as literals.
    return [=]
    {
        Fl_Window *win = WinFind(title);
        if (!win) return false;
        for (const auto &f : fields)
        {
            // Fl_Input_ is the common base of the toolkit's input fields, so plain and integer
            // inputs are both found this way.
            Fl_Input_ *in = dynamic_cast<Fl_Input_ *>(WinChild(win, f.first));
            EXPECT_NE(in, nullptr) << f.first;
            // A missing field is recorded as a failure but the button is still clicked, so the
            // dialog gets its answer and the test can go on.
            if (in) WinType(in, f.second);
        }
        if (shot)
        {
            // After the typing and before the click, while the window is still open with its
            // values in it.
            EXPECT_TRUE(WinScreenshot(win, artifacts + "/" + shot));
        }
        WinClick(WinChild(win, button));
        return true;
    };
}
} // namespace

TEST_F(DialogTest, MoveByTypedOffsetsAndUndo)
{
    edit.Selected->set(0);
    edit.Selected->set(1);
    // The first step just looks and returns true without closing anything, so Fill finds the same
    // dialog still open.
    Run("MoveObjectsDialog",
        {[]
         {
             Fl_Window *win = WinFind("Move Objects");
             if (!win) return false;
             // vertices have no height: the z row is hidden and keeps its 0
             EXPECT_FALSE(WinChild(win, "delta z:")->visible());
             return true;
         },
         Fill("Move Objects", {{"delta x:", "16"}, {"delta y:", "-8"}}, "Move", "move_dialog.png")});
    // (0, 0) goes to (16, -8) and (0, 64) to (16, 56). Vertex 2 was not selected and keeps x = 64.
    EXPECT_EQ(Vx(0), 16);
    EXPECT_EQ(Vy(0), -8);
    EXPECT_EQ(Vx(1), 16);
    EXPECT_EQ(Vy(1), 56);
    EXPECT_EQ(Vx(2), 64);
    ExpectOneUndoStep();
}

TEST_F(DialogTest, TheHighlightIsMovedWhenNothingIsSelectedAndNothingBeeps)
{
    // Highlighted but not selected, so the command has to borrow it as its object: x goes from 64
    // to 72.
    edit.highlight = obj_ref_c(OBJ_VERTICES, 2);
    Run("MoveObjectsDialog", {Fill("Move Objects", {{"delta x:", "8"}}, "Move")});
    EXPECT_EQ(Vx(2), 72);
    EXPECT_TRUE(edit.Selected->empty()); // the borrowed selection is given back
    ExpectOneUndoStep();

    edit.highlight.clear();
    // One mark serves the three commands because their messages differ. With neither a selection
    // nor a highlight they stop before a dialog, so no steps are queued.
    int logged = LogKeptCount();
    ExecuteCommandByName("MoveObjectsDialog");
    EXPECT_NE(LogLinesSince(logged).find("BEEP: Nothing to move"), std::string::npos);
    ExecuteCommandByName("ScaleObjectsDialog");
    EXPECT_NE(LogLinesSince(logged).find("BEEP: Nothing to scale"), std::string::npos);
    ExecuteCommandByName("RotateObjectsDialog");
    EXPECT_NE(LogLinesSince(logged).find("BEEP: Nothing to rotate"), std::string::npos);
}

TEST_F(DialogTest, UnreadableOrOutOfRangeValuesAreRefusedWithABeep)
{
    edit.Selected->set(0);
    // Each row spoils one field and leaves the others at their defaults. C number parsing accepts
    // "nan" and "inf", and 1e999 overflows a double, so such texts would get past a check that
    // merely asks whether a number was read.
    struct
    {
        const char *command, *title;
        std::vector<std::pair<const char *, const char *>> fields;
        const char *button;
    } cases[] = {
        {"MoveObjectsDialog", "Move Objects", {{"delta x:", "4294967301"}}, "Move"},
        {"MoveObjectsDialog", "Move Objects", {{"delta y:", "99999999999999999999"}}, "Move"},
        {"MoveObjectsDialog", "Move Objects", {{"delta x:", "2000000000"}}, "Move"}, // off the map
        {"ScaleObjectsDialog", "Scale Objects", {{"scale x:", "1e999"}}, "Scale"},
        {"ScaleObjectsDialog", "Scale Objects", {{"scale x:", "nan"}}, "Scale"},
        {"ScaleObjectsDialog", "Scale Objects", {{"scale y:", "inf"}}, "Scale"},
        {"ScaleObjectsDialog", "Scale Objects", {{"scale x:", "0"}}, "Scale"},
        {"ScaleObjectsDialog", "Scale Objects", {{"scale x:", "3/0"}}, "Scale"},
        {"RotateObjectsDialog", "Rotate Objects", {{"angle:", "1e999"}}, "Rotate"},
    };
    edit.Selected->set(1);
    for (const auto &c : cases)
    {
        // The count adds up over the loop, so each row is compared with the value just before it.
        int beeps = ui.beeps;
        // Fill is the sole step, so nothing else is there to close the dialog after a refusal.
        Run(c.command, {Fill(c.title, c.fields, c.button)});
        EXPECT_EQ(ui.beeps, beeps + 1) << c.command << " " << c.fields[0].second;
        // Run for each row, so that a leftover step is blamed on the row that made it.
        ExpectNoStep();
    }
}

TEST_F(DialogTest, SectorHeightsAndThingHeightsStayInRange)
{
    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);
    edit.Selected->set(room);
    Run("MoveObjectsDialog", {[]
                              {
                                  Fl_Window *win = WinFind("Move Objects");
                                  if (!win) return false;
                                  EXPECT_TRUE(WinChild(win, "delta z:")->visible());
                                  return true;
                              },
                              Fill("Move Objects", {{"delta z:", "40000"}}, "Move")});
    // A delta of 40000 would lift the floor from 0 past 32767, the most that a signed 16-bit
    // height in a Doom map can hold.
    EXPECT_EQ(ui.beeps, 1);
    ExpectNoStep();

    Run("MoveObjectsDialog", {Fill("Move Objects", {{"delta z:", "24"}}, "Move")});
    // Floor and ceiling move together: 0 + 24 and 128 + 24 = 152. The refused move before this one
    // left no step, so a single undo is enough.
    EXPECT_EQ(Sectors[room]->floor_h, 24);
    EXPECT_EQ(Sectors[room]->ceil_h, 152);
    ExpectOneUndoStep();
}

TEST_F(DialogTest, ScaleAboutAnEdgeAndSectorHeights)
{
    for (int v = 0; v < 4; v++)
        edit.Selected->set(v);
    Run("ScaleObjectsDialog",
        {[]
         {
             Fl_Window *win = WinFind("Scale Objects");
             if (!win) return false;
             EXPECT_FALSE(WinChild(win, "scale z:")->visible());
             // from the left and the bottom
             Fl_Choice *from_x = dynamic_cast<Fl_Choice *>(WinChild(win, "from:"));
             // Entry 0 is the left edge. Setting value() on an Fl_Choice does not run its
             // callback, so the dialog has to read the choice when the button is clicked.
             from_x->value(0);
             return true;
         },
         Fill("Scale Objects", {{"scale x:", "50%"}, {"scale y:", "3/4"}}, "Scale", "scale_dialog.png")});
    // x about the left edge (0), y about the centre (32)
    EXPECT_EQ(Vx(2), 32);
    // In y, 64 lies 32 above the centre; 32 * 3/4 = 24 gives 32 + 24 = 56, and the lower edge
    // becomes 32 - 24 = 8. In x, 64 * 50% = 32 from the left edge.
    EXPECT_EQ(Vy(2), 56);
    EXPECT_EQ(Vy(0), 8);
    // Undone before the mode changes, so the sector half starts from the same level.
    ExpectOneUndoStep();

    edit.mode = OBJ_SECTORS;
    edit.Selected->change_type(OBJ_SECTORS);
    edit.Selected->set(room);
    Run("ScaleObjectsDialog", {[]
                               {
                                   Fl_Window *win = WinFind("Scale Objects");
                                   if (!win) return false;
                                   EXPECT_TRUE(WinChild(win, "scale z:")->visible());
                                   return true;
                               },
                               Fill("Scale Objects", {{"scale z:", "2"}}, "Scale")});
    // The floor is at 0, so the ceiling at 128 doubles to 256 and the floor stays where it was.
    EXPECT_EQ(Sectors[room]->ceil_h, 256); // about the lowest floor
    ExpectOneUndoStep();
}

TEST_F(DialogTest, RotateClockwiseAboutACorner)
{
    for (int v = 0; v < 4; v++)
        edit.Selected->set(v);
    Run("RotateObjectsDialog", {[]
                                {
                                    Fl_Window *win = WinFind("Rotate Objects");
                                    if (!win) return false;
                                    Fl_Choice *origin = dynamic_cast<Fl_Choice *>(WinChild(win, "origin:"));
                                    // Makes sure the dialog starts on the centre, so the result
                                    // below depends on the choice made in the next line.
                                    EXPECT_STREQ(origin->text(), "Centre");
                                    origin->value(0); // bottom left: (-1, -1)
                                    return true;
                                },
                                Fill("Rotate Objects", {{"angle:", "90"}}, "Rotate", "rotate_dialog.png")});
    // a quarter turn clockwise about (0, 0): (0, 64) goes to (64, 0)
    EXPECT_EQ(Vx(1), 64);
    EXPECT_EQ(Vy(1), 0);
    EXPECT_EQ(Vx(2), 64);
    // Clockwise by 90 degrees about the origin takes (x, y) to (y, -x), so (64, 64) ends at (64,
    // -64). An anticlockwise turn would give (-64, 64).
    EXPECT_EQ(Vy(2), -64);
    ExpectOneUndoStep();
}

TEST_F(DialogTest, JumpToAnObjectByNumber)
{
    Run("JumpToObject", {[]
                         {
                             Fl_Window *win = WinFind("Jump To Object");
                             if (!win) return false;
                             Fl_Int_Input *in = dynamic_cast<Fl_Int_Input *>(WinChild(win, "index: "));
                             Fl_Widget *jump = WinChild(win, "Jump");
                             // The field starts empty, and an empty field is no index.
                             EXPECT_FALSE(jump->active());
                             // outside 0..3, or wrapping past the int range: red and no Jump
                             for (const char *bad : {"4", "4294967301", "-1", ""})
                             {
                                 // Colour and button are read right after typing, so the dialog
                                 // must check on each change and not when it is confirmed. With
                                 // four vertices, 4 is the first index too high.
                                 WinType(in, bad);
                                 EXPECT_EQ(in->textcolor(), FL_RED) << bad;
                                 EXPECT_FALSE(jump->active()) << bad;
                             }
                             WinType(in, "2");
                             EXPECT_NE(in->textcolor(), FL_RED);
                             EXPECT_TRUE(jump->active());
                             EXPECT_TRUE(WinScreenshot(win, artifacts + "/jump_dialog.png"));
                             // The toolkit gives keys to the widget with the focus, so the input
                             // is focused before Enter is sent in place of a click on Jump.
                             in->take_focus();
                             WinKey(win, FL_Enter, 0, "\r");
                             return true;
                         }});
    EXPECT_TRUE(edit.Selected->get(2));
    // The jump replaces the selection, so vertex 2 is the single object in it.
    EXPECT_EQ(edit.Selected->count(), 1);

    // Escape cancels and changes nothing
    Run("JumpToObject", {[]
                         {
                             Fl_Window *win = WinFind("Jump To Object");
                             if (!win) return false;
                             WinKey(win, FL_Escape);
                             return true;
                         }});
    EXPECT_TRUE(edit.Selected->get(2));

    // The room has vertices and a sector but no things, so the command beeps before it opens a
    // dialog and needs no steps.
    edit.mode = OBJ_THINGS;
    edit.Selected->change_type(OBJ_THINGS);
    int logged = LogKeptCount();
    ExecuteCommandByName("JumpToObject");
    EXPECT_NE(LogLinesSince(logged).find("BEEP: No objects!"), std::string::npos);
}

// ---- the log viewer ----

namespace
{
class LogViewerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display";
        viewer = new UI_LogViewer();
    }
    // After a skipped SetUp the pointer is still null, and deleting null does nothing.
    void TearDown() override { delete viewer; }
    UI_LogViewer *viewer = nullptr;
};

// Receives what the toolkit pastes.
class PasteTarget : public Fl_Multiline_Input
{
  public:
    // A multi-line input keeps the newlines between pasted lines. It is never shown, so its size
    // does not matter.
    PasteTarget() : Fl_Multiline_Input(0, 0, 10, 10) {}
};
} // namespace

TEST_F(LogViewerTest, KeepsTheNewestThousandLinesAndShowsThemLiterally)
{
    for (int i = 0; i < 1001; i++)
    {
        char line[32];
        snprintf(line, sizeof(line), "line %d\n", i);
        viewer->Add(line);
    }
    EXPECT_EQ(viewer->browser->size(), 1000);
    EXPECT_STREQ(viewer->browser->text(1), "line 1");
    EXPECT_STREQ(viewer->browser->text(1000), "line 1000");

    viewer->Add("@C1@b not a format\n");
    // Row 1000 again: with the list full, another old line went to make room for this one.
    EXPECT_STREQ(viewer->browser->text(1000), "@C1@b not a format");
    // Fl_Browser normally reads '@' as the start of a format code. With the format character at 0,
    // log text holding one is shown as it is.
    EXPECT_EQ(viewer->browser->format_char(), 0);

    WinClick(WinChild(viewer, "Clear"));
    // One empty row stays after clearing, so the browser is not left with zero rows.
    EXPECT_EQ(viewer->browser->size(), 1);
    EXPECT_STREQ(viewer->browser->text(1), "");
}

TEST_F(LogViewerTest, CopyNeedsTwoLinesAndGoesToTheClipboard)
{
    for (const char *l : {"first\n", "second\n", "third\n"})
        viewer->Add(l);
    viewer->Open();
    // Gives the window up to 20 * 10 ms to be mapped and drawn, since the clicks below need its
    // rows laid out.
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);

    // a click on the first line, then a shift-click on the second
    auto click_line = [&](int line, bool shift)
    {
        int row = viewer->browser->textsize() + 2;
        Fl::e_x = 40;
        Fl::e_y = 2 + (line - 1) * row + row / 2;
        // The screen position is kept in step with the window position, as the toolkit's code may
        // use either one.
        Fl::e_x_root = viewer->x_root() + Fl::e_x;
        Fl::e_y_root = viewer->y_root() + Fl::e_y;
        Fl::e_state = FL_BUTTON1 | (shift ? FL_SHIFT : 0);
        Fl::e_keysym = FL_Button + 1;
        Fl::handle(FL_PUSH, viewer);
        Fl::e_state = shift ? FL_SHIFT : 0;
        Fl::handle(FL_RELEASE, viewer);
        // The event state is global, so a Shift left in it would colour the events sent later.
        Fl::e_state = 0;
    };
    click_line(1, false);
    EXPECT_EQ(viewer->CountSelectedLines(), 1);
    EXPECT_FALSE(viewer->copy_but->active());
    // Shift extends the selection from the line clicked before, so the order of these two clicks
    // matters.
    click_line(2, true);
    EXPECT_EQ(viewer->CountSelectedLines(), 2);
    EXPECT_TRUE(viewer->copy_but->active());
    EXPECT_TRUE(WinScreenshot(viewer, artifacts + "/log_viewer.png"));

    WinKey(viewer, 'c', FL_CTRL, "c");
    PasteTarget target;
    // 1 names the clipboard, 0 would be the X primary selection. The text arrives later as an
    // event, so the loop waits up to 50 * 20 ms, one second, and stops once something is there.
    Fl::paste(target, 1);
    for (int i = 0; i < 50 && !target.size(); i++)
        Fl::wait(0.02);
    EXPECT_STREQ(target.value(), "first\nsecond\n");

    // opening again forgets the selection
    viewer->Open();
    EXPECT_EQ(viewer->CountSelectedLines(), 0);
    EXPECT_FALSE(viewer->copy_but->active());
}

TEST_F(LogViewerTest, SavesACopyButNeverOntoTheLiveLog)
{
    TempDir dir;
    std::string live = dir.path() + "/logs.txt";
    // Makes this file the live log, so that SaveTo has something to copy and a path it must
    // refuse.
    LogOpenFile(live.c_str());
    LogPrintf("a line to keep\n");

    std::string error;
    // A name without an extension gets ".txt", while named.log below keeps its own.
    EXPECT_TRUE(viewer->SaveTo(dir.path() + "/out", &error)) << error;
    std::string copy = ReadFile(dir.path() + "/out.txt");
    // The copy is compared with the whole live file, so it must already hold the line printed just
    // above.
    EXPECT_EQ(copy, ReadFile(live));
    EXPECT_NE(copy.find("a line to keep"), std::string::npos);
    EXPECT_TRUE(viewer->SaveTo(dir.path() + "/named.log", &error));
    EXPECT_EQ(ReadFile(dir.path() + "/named.log"), copy);

    EXPECT_FALSE(viewer->SaveTo(live, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(viewer->SaveTo(dir.path() + "/logs", &error)); // becomes logs.txt
    // Just the first copy.size() bytes are compared, because the live log may have grown since the
    // copy was made.
    EXPECT_EQ(ReadFile(live).substr(0, copy.size()), copy) << "the live log is intact";
    EXPECT_FALSE(viewer->SaveTo(dir.path() + "/missing/dir/x.txt", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos);
    // Closed before dir leaves scope, so the log is not still open when its folder goes.
    LogClose();
}
