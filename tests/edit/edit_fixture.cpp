// The editing-command test base.
#include "edit_fixture.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/seam_recorder.h"
#include "support/test_support.h"
#include "grid/r_grid.h"

// Fixes the view at scale 1 with its origin at 0 and no snapping, so a pixel handed to MoveTo() is
// a map unit, then enters things mode through Mode(). TearDown() resets the mode the same way and
// also empties the two global binding lists, which would outlast the test object.
void EditTest::SetUp()
{
    grid.Scale = 1.0;
    grid.orig_x = grid.orig_y = 0;
    grid.snap = false;
    grid.ratio = 0;
    grid.step = 64;
    Mode(OBJ_THINGS);
}

void EditTest::TearDown()
{
    Mode(OBJ_THINGS);
    all_bindings.clear();
    install_binds.clear();
}

void EditTest::Mode(obj_kind_e mode)
{
    // Escape is handled first, while edit.mode and the selection still belong to the old mode.
    EV_EscapeKey();
    edit.mode = mode;
    edit.Selected->change_type(mode);
    edit.Selected->clear_all();
    edit.highlight.clear();
    edit.split_line.clear();
    edit.error_mode = false;
}

void EditTest::LoadShippedBindings()
{
    inst_ = std::make_unique<TempInstall>();
    // Set after the TempInstall is made, so this path is the one in force when the bindings are
    // read.
    install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";
    M_LoadBindings();
}

void EditTest::MoveTo(int x, int y)
{
    fake_input.x = x;
    fake_input.y = y;
    edit.map_x = x;
    edit.map_y = -y;
    edit.pointer_in_window = true;
    EV_MouseMotion();
}

void EditTest::Press(int button, int state)
{
    fake_input.key = KEYCODE_MOUSE_BASE + button;
    fake_input.state = state;
    // One bit per button: button 1 is bit 0, button 3 adds 4. Other held buttons keep their bits,
    // and Release() clears just its own.
    fake_input.buttons |= 1 << (button - 1);
    EV_HandleEvent(EV_PUSH);
}

void EditTest::Release(int button)
{
    fake_input.key = KEYCODE_MOUSE_BASE + button;
    fake_input.buttons &= ~(1 << (button - 1));
    EV_HandleEvent(EV_RELEASE);
}

std::string EditTest::Run(const char *name, const char *p1, const char *p2)
{
    // Cleared first, so text left by an earlier command can't pass for this one's.
    StatusBar_Clear();
    ExecuteCommandByName(name, p1, p2);
    return Rec_StatusText();
}

bool EditTest::LoadFreedoom(const char *iwad, const char *map)
{
    std::string path = FreedoomPath(iwad);
    if (path.empty()) return false;
    wads_ = std::make_unique<TestWads>();
    Wad_file *wad = wads_->AddFile(path);
    if (!wad) return false;
    LoadLevelByName(wad, map);
    NearObject_InvalidateIndex();
    return true;
}
