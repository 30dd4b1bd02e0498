// The test program's entry: the layers are wired as at start-up, with the recording services in place
// of the windows, and every module's state is reset before and after each test. Under the address
// sanitizer the leak check runs once all tests are done, in this process only: a death test's child
// gives up through FatalError with its work in flight, which is not a leak.
#include "app/m_mapfiles.h"
#include "app/wiring.h"
#include "edit/e_commands.h"
#include "support/child_process.h"
#include "support/reset_state.h"
#include "ui/ui_default.h"
#include "view/r_commands.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// the toolkit's display (after gtest: Xlib's macros clash with its names)
#include <FL/x.H>

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_LEAK_CHECK 1
#endif
#endif

#ifdef VARNEL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

extern "C" const char *__lsan_default_options()
{
    return "leak_check_at_exit=0";
}
#endif

namespace
{
bool display_unchosen = false;

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { Test_ResetAll(); }
    // and after it, so that the level the last test of a process leaves is freed before the leak check
    void OnTestEnd(const ::testing::TestInfo &) override { Test_ResetAll(); }
    void OnTestSuiteStart(const ::testing::TestSuite &) override { display_before = fl_display != nullptr; }
    // a suite's windows (kept from test to test) are hidden once it is done, so that the next suite
    // finds none of them in front
    void OnTestSuiteEnd(const ::testing::TestSuite &suite) override
    {
        // a suite that opened the toolkit's display without choosing the server put every later window
        // test of the process on the server that parallel tests share
        if (fl_display && !display_before && !ToolkitDisplayChosen())
        {
            fprintf(stderr, "%s opened the X display without UseOwnDisplayForToolkit()\n", suite.name());
            display_unchosen = true;
        }
        while (Fl_Window *w = Fl::first_window())
            w->hide();
    }
    bool display_before = false;
};
} // namespace

int main(int argc, char **argv)
{
    // the software OpenGL of the test displays draws on the calling thread alone: with no helper
    // threads of its own, a death test's fork copies only the thread that runs it
    setenv("LP_NUM_THREADS", "0", 0);
    // nor a thread that writes its compiled shaders to a disk cache
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ::testing::InitGoogleTest(&argc, argv);
    App_RegisterLayers();
    // the command tables, as the program registers them at start-up: no test depends on an earlier
    // one having started the edit state
    Commands_Register();
    R3D_AddCommands();
    MapFiles_RegisterCommands();
    Props_RegisterCommands();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    int result = RUN_ALL_TESTS();
    if (display_unchosen) result = 1;
#ifdef VARNEL_LEAK_CHECK
    bool alone = ::testing::UnitTest::GetInstance()->test_to_run_count() == 1;
    if (!(test_leak_check_unsafe_alone && alone) && __lsan_do_recoverable_leak_check() != 0) result = 1;
#endif
    return result;
}
