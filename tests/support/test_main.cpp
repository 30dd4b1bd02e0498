// The test program's entry: the layers are wired as at start-up, with the recording services in place
// of the windows, and every module's state is reset before and after each test.
#include "app/wiring.h"
#include "support/reset_state.h"

#include <gtest/gtest.h>

namespace
{
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { Test_ResetAll(); }
    // and after it, so that the level the last test of a process leaves is freed before the leak check
    void OnTestEnd(const ::testing::TestInfo &) override { Test_ResetAll(); }
};
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    App_RegisterLayers();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return RUN_ALL_TESTS();
}
