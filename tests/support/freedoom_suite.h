// The bases of the suites over the Freedoom IWADs: over every map of an IWAD (its file name the
// parameter), and over a game's resources (the game's name the parameter) with the shipped definitions
// and the picture caches; each opens its IWAD or skips the test when it is not installed.
#ifndef VARNEL_TEST_FREEDOOM_SUITE_H
#define VARNEL_TEST_FREEDOOM_SUITE_H

#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "support/def_files.h"
#include "support/level_builder.h"
#include "support/pic_builder.h"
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

// Quiet, only the shipped definition files seen (an empty home), and the picture caches filled from no
// IWAD again at the end.
class FreedoomGameTest : public testing::TestWithParam<const char *>
{
  protected:
    void SetUp() override
    {
        quiet_ = opt_quiet;
        opt_quiet = true;
        install_dir = VARNEL_BINARY_DIR;
    }
    void TearDown() override
    {
        wads_.reset();
        W_LoadFlats();
        W_ReloadTextures();
        W_FlushSprites();
        M_ResetDefinitions();
        opt_quiet = quiet_;
    }

    // The game's IWAD at the newest end of the open-WAD list; null when it is not installed (the test
    // is then skipped) or does not open (a failure).
    Wad_file *AddIwad()
    {
        std::string path = FreedoomPath((std::string(GetParam()) + ".wad").c_str());
        if (path.empty())
        {
            [this] { GTEST_SKIP() << GetParam() << ".wad is not installed"; }();
            return nullptr;
        }
        Wad_file *wad = wads_->AddFile(path);
        if (!wad) ADD_FAILURE() << path << " does not open";
        return wad;
    }

    TempInstall inst_; // an empty home, so only the shipped files are seen
    std::unique_ptr<TestWads> wads_ = std::make_unique<TestWads>();

  private:
    bool quiet_ = false;
};

#endif
