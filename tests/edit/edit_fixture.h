// Shared by the editing-command tests: a test base with the fake input, saved options and an empty level,
// the shipped bindings loaded on demand, pointer and button events through the input seam on a view of
// one pixel per map unit, a Freedoom map loaded through the editor's loader, and commands run by name.
#ifndef VARNEL_TEST_EDIT_FIXTURE_H
#define VARNEL_TEST_EDIT_FIXTURE_H

#include "document/m_types.h"
#include "support/def_files.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/pic_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class EditTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Mode with an empty selection and no action.
    void Mode(obj_kind_e mode);
    // Reads the shipped bindings.cfg (with a fresh home folder).
    void LoadShippedBindings();
    // The pointer moves to window pixel (x, y), which is the same map point (scale 1, origin such that
    // window pixel 0, 0 is map 0, 0; y grows downwards on the window and upwards in the map: map y = -y).
    void MoveTo(int x, int y);
    // Mouse button n goes down or up at the pointer.
    void Press(int button, int state = 0);
    void Release(int button);
    // Loads a map of a Freedoom IWAD; false when the IWAD is not installed.
    bool LoadFreedoom(const char *iwad, const char *map);
    // Runs the command by name with its parameters; the status text it left ("" when none).
    std::string Run(const char *name, const char *p1 = "", const char *p2 = "");

    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
    std::unique_ptr<TempInstall> inst_;
    std::unique_ptr<TestWads> wads_;
};

#endif
