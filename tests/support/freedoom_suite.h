// The base of the suites that run over every map of a Freedoom IWAD, one IWAD (its file name) a
// parameter: quiet while the maps load, the level cleared at the end, the IWAD opened or the test
// skipped when it is not installed.
#ifndef VARNEL_TEST_FREEDOOM_SUITE_H
#define VARNEL_TEST_FREEDOOM_SUITE_H

#include "document/main.h"
#include "document/w_wad.h"
#include "support/level_builder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class FreedoomMapsTest : public testing::TestWithParam<const char *>
{
  protected:
    void SetUp() override
    {
        quiet_ = opt_quiet;
        opt_quiet = true;
    }
    void TearDown() override
    {
        opt_quiet = quiet_;
        TestLevel_Clear();
    }

    // The parameter's IWAD, read-only; null when it is not installed (the test is then skipped) or
    // does not open (a failure).
    std::unique_ptr<Wad_file> OpenIwad()
    {
        const std::string path = FreedoomPath(GetParam());
        if (path.empty())
        {
            // the skip macro returns from the function it stands in
            [this] { GTEST_SKIP() << GetParam() << " is not installed"; }();
            return nullptr;
        }
        std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
        if (!wad) ADD_FAILURE() << path << " does not open";
        return wad;
    }

  private:
    bool quiet_ = false;
};

#endif
