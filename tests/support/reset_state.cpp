// One reset of every module's state, in the order that lets each reset rely on the ones before it.
#include "support/reset_state.h"

#include "app/m_mapfiles.h"
#include "app/main.h"
#include "bsp/bsp_local.h"
#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_features.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "edit/e_path.h"
#include "edit/e_recent.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "game/m_files.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/child_process.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"
#include "ui/ui_prefs.h"
#include "view/r_render.h"

#include <FL/Fl_Group.H>

bool test_leak_check_unsafe_alone = false;

void Test_ResetAll()
{
    // every option variable (the command-line globals among them: Iwad_name, Port_name, Level_name,
    // Pwad_list, Resource_list, home_dir, bsp_on_save, ...) as the process began
    static const OptionState *start_options = new OptionState;
    start_options->Restore();
    // the other globals of the run; the files are the tests' own to close
    Game_name.clear();
    Pwad_name.clear();
    edit_wad = nullptr;
    game_wad = nullptr;
    master_dir.clear();
    Nodes_ResetState();
    BspPoolEnd(); // a death test's fork then copies no helper threads

    Rec_Install();
    // a test that built widgets without closing its group must not hand that group to the next
    Fl_Group::current(nullptr);
    ResetOwnDisplayInput();

    BA_ClearAll();
    BA_ResetDefaults();
    level_modified = 0;
    basis_changed = false;
    LoadSave_Reset();

    M_ResetDefinitions();
    W_ClearCaches();
    PAL_Reset();

    LastSel_Forget();
    if (edit.Selected) edit.Selected->clear_all();
    {
        // every field back to its start value (the pointer's last place and the pending click too, or
        // the next window test highlights what an earlier test pointed at); the owned sets are kept
        sel_set_c *selected = edit.Selected, *trans_lines = edit.trans_lines, *drag_lines = edit.drag_lines;
        edit = edit_state_c();
        edit.Selected = selected;
        edit.trans_lines = trans_lines;
        edit.drag_lines = drag_lines;
        if (selected) selected->change_type(OBJ_THINGS);
    }
    Edit_ResetLevelState();
    Listeners_Reset();
    Events_Reset();
    // no bindings loaded, as at the start (the menus then keep every shortcut)
    all_bindings.clear();
    install_binds.clear();
    pref_binds.clear();
    M_FreeOperationMenus();
    Recent_Reset();
    Clipboard_Reset();
    sound_cache_stale = false;
    Grid_Reset();
    View3D_DestroyGlobals();

    M_ResetFilesState();
    FileUI_Set(nullptr);
    given_file_index = 0;
    want_quit = false;
    UI_Preferences::last_active_tab = 0;
    early_message_box = nullptr;
}
