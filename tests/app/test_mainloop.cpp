// The main loop's quit request with unsaved changes, answered Cancel in the real question box by a real
// key event (xdotool), and the wording of the unsaved-changes question.
#include "app/main.h"

#include "document/e_basis.h"
#include "document/main.h"
#include "support/child_process.h"
#include "support/editor_session.h"
#include "support/seam_recorder.h"
#include "ui/ui_dialog.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

TEST(MainLoop, UnsavedChangesQuestionWording)
{
    ScriptedUI_c ui;
    UI_SetServices(&ui);
    level_modified = 0;
    EXPECT_TRUE(Main_ConfirmUnsavedChanges("quit"));
    EXPECT_TRUE(ui.questions.empty());

    level_modified = 1;
    ui.answers = {0, 1};
    EXPECT_FALSE(Main_ConfirmUnsavedChanges("open another map"));
    EXPECT_TRUE(Main_ConfirmUnsavedChanges("quit"));
    EXPECT_EQ(ui.questions[0],
              "Cancel|&Open: You have unsaved changes.  Do you really want to open another map?");
    EXPECT_EQ(ui.questions[1], "Cancel|&Quit: You have unsaved changes.  Do you really want to quit?");
    level_modified = 0;
    Rec_Install();
}

namespace
{
struct quit_script_t
{
    int passes_after_cancel = 0;
    bool cancelled_seen = false;
    std::unique_ptr<ChildProcess> presser;
    TempDir tmp;
};
quit_script_t *script;

void AfterCancel(void *)
{
    // a loaded machine starts xdotool late or it finds the box late: wait for it to have pressed, and
    // for the box to be gone, before judging
    if (script->presser->Running() || Fl::modal())
    {
        Fl::repeat_timeout(0.1, AfterCancel);
        return;
    }
    // the loop kept running after Cancel; with nothing unsaved a quit needs no question
    script->cancelled_seen = !want_quit;
    script->passes_after_cancel = 1;
    level_modified = 0;
    want_quit = true;
}

void GiveUp(void *)
{
    script->passes_after_cancel = -1;
    level_modified = 0;
    want_quit = true;
}
} // namespace

TEST(MainLoop, QuitWithUnsavedChangesAsksAndCancelKeepsRunning)
{
    if (!UseOwnDisplayForToolkit() || FindProgram("xdotool").empty()) GTEST_SKIP() << "no display or xdotool";
    quit_script_t s;
    script = &s;

    UI_SetServices(UI_ProductServices());
    int saved_stage = init_stage;
    init_stage = 2;
    Fl_Window *win = new Fl_Window(200, 100, "quit test");
    win->show();

    level_modified = 1;
    want_quit = true;
    // Escape in the question box is its Cancel
    s.presser.reset(new ChildProcess({"xdotool", "search", "--sync", "--onlyvisible", "--name",
                                      "Varnel - Confirmation", "windowfocus", "--sync", "key", "Escape"},
                                     s.tmp.file("xdotool.txt")));
    Fl::add_timeout(0.5, AfterCancel);
    Fl::add_timeout(30.0, GiveUp);
    Main_Loop();
    Fl::remove_timeout(GiveUp);
    Fl::remove_timeout(AfterCancel);
    // The box closes on Escape's press, and xdotool then dies of the vanished window before the key's
    // release: the server holds Escape down and repeats it into the next test's windows. Let it up.
    s.presser->Wait(5);
    RunAndCapture({"xdotool", "keyup", "Escape"});

    EXPECT_TRUE(s.cancelled_seen);
    EXPECT_EQ(s.passes_after_cancel, 1); // ended by the quit without changes, not by giving up
    level_modified = 0;
    want_quit = false;
    delete win;
    init_stage = saved_stage;
    Rec_Install();
}
