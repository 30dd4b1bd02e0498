// The base of the suites that test the one main window on the test process's own display: the window
// opened once for the suite and closed at its end, every test skipped without a display (or without
// xdotool, for the suites that drive the X server with it), the product's services before each test.
#ifndef VARNEL_TEST_WINDOW_SUITE_H
#define VARNEL_TEST_WINDOW_SUITE_H

#include "document/m_types.h"
#include "support/child_process.h"
#include "support/main_window.h"
#include "support/reset_state.h"
#include "ui/ui_services.h"
#include "view/view_services.h"

#include <gtest/gtest.h>

// KIND: the edit mode the window opens in; XDO: the suite needs xdotool too. A derived SetUp calls
// this SetUp first and returns when IsSkipped().
template <obj_kind_e KIND, bool XDO = false> class MainWindowSuite : public ::testing::Test
{
  protected:
    // The window is there (and xdotool, when the suite needs it).
    static bool WindowReady() { return ready; }

    static void SetUpTestSuite()
    {
        ready = UseOwnDisplayForToolkit() && (!XDO || !FindProgram("xdotool").empty());
        if (ready) TestWindow_Open(KIND);
    }
    static void TearDownTestSuite()
    {
        TestWindow_Close();
        if (XDO) test_leak_check_unsafe_alone = true;
    }

    void SetUp() override
    {
        if (!ready) GTEST_SKIP() << (XDO ? "no display or no xdotool" : "no X display");
        UI_SetServices(UI_ProductServices());
        View_SetServices(View_ProductServices());
    }

  private:
    static inline bool ready = false;
};

#endif
