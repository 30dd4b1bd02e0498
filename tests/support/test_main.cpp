// The test program's entry: the layers are wired as at start-up, with the recording services in place
// of the windows, and every module's state is reset before each test.
#include "app/wiring.h"
#include "support/reset_state.h"

#include <gtest/gtest.h>

namespace
{
class ResetBeforeEachTest : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override { Test_ResetAll(); }
};
} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    App_RegisterLayers();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return RUN_ALL_TESTS();
}
