// The test program's entry: the layers are wired as at start-up, with the recording services in place
// of the windows, before any test runs.
#include "app/wiring.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    App_RegisterLayers();
    Rec_Install();
    return RUN_ALL_TESTS();
}
