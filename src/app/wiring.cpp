// Wiring the layers: the one file that names a hook of one folder next to the function of another.
// The order of each list here is the order the program needs (see the comment at each).
#include "app/wiring.h"

#include "app/m_mapfiles.h"
#include "app/main.h"

#include "bsp/m_nodes.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_userstate.h"
#include "document/m_view_seam.h"
#include "edit/e_checks_sectors.h"
#include "edit/e_commands.h"
#include "edit/e_commands_general.h"
#include "edit/e_cutpaste.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/e_path.h"
#include "edit/e_recent.h"
#include "edit/m_events.h"
#include "game/m_files.h"
#include "ui/ui_check.h"
#include "ui/ui_menu.h"
#include "ui/ui_browser.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "grid/r_grid.h"
#include "view/view_services.h"

// A newly opened map starts with no action, selection or highlight, and nothing to go back to.
static void ForgetOldLevel()
{
    EditAct_ClearAction();
    LastSel_Forget();
    if (edit.Selected) edit.Selected->clear_all();
    edit.highlight.clear();
}

static void RecentThingUsed(int type)
{
    recent_things.InsertNumber(type);
}
static void RecentFlatUsed(const char *name)
{
    recent_flats.Insert(name);
}
static void RecentTextureUsed(const char *name)
{
    recent_textures.Insert(name);
}

// A file of the "Given Files" menu: later "next" and "previous" continue from it.
static void OpenGivenFile(const char *path)
{
    int index = M_PwadListIndex(path);
    if (index >= 0) given_file_index = index;
    OpenFileMap(path);
}

static void RegisterListeners()
{
    BA_SetListener(BASIS_SLOT_CLIPBOARD,
                   {"clipboard", Clipboard_NotifyBegin, Clipboard_NotifyInsert, Clipboard_NotifyDelete,
                    Clipboard_NotifyChange, Clipboard_NotifyEnd});
    BA_SetListener(BASIS_SLOT_SELECTION, {"selection", EditSel_NotifyBegin, EditSel_NotifyInsert,
                                          EditSel_NotifyDelete, EditSel_NotifyChange, EditSel_NotifyEnd});
    BA_SetListener(BASIS_SLOT_MAP_BOUNDS,
                   {"map bounds", MapBounds_NotifyBegin, MapBounds_NotifyInsert, MapBounds_NotifyDelete,
                    MapBounds_NotifyChange, MapBounds_NotifyEnd});
    BA_SetListener(BASIS_SLOT_VIEW3D, {"3D view", View3D_NotifyBegin, View3D_NotifyInsert,
                                       View3D_NotifyDelete, View3D_NotifyChange, View3D_NotifyEnd});
    BA_SetListener(BASIS_SLOT_OBJ_PANELS, {"object panels", ObjPanel_NotifyBegin, ObjPanel_NotifyInsert,
                                           ObjPanel_NotifyDelete, ObjPanel_NotifyChange, ObjPanel_NotifyEnd});
}

void App_RegisterLayers()
{
    static bool registered = false;
    if (registered) return;
    registered = true;

    RegisterListeners();
    basis_redraw = Edit_Redraw;
    grid_redraw = Edit_Redraw;
    grid_beep = Beep;
    basis_thing_used = RecentThingUsed;
    basis_flat_used = RecentFlatUsed;
    basis_texture_used = RecentTextureUsed;
    menu_open_given = OpenGivenFile;
    menu_open_recent = M_OpenRecentFromMenu;
    main_win_close = Main_Quit;
    edit_quit_request = Main_Quit;

    // what refers to the old level: the clipboard's sector references, then the hover index
    BA_AddClearHook(Clipboard_DropSectorRefs);
    BA_AddClearHook(NearObject_InvalidateIndex);

    // the shared sidedefs are unpacked (and the nodes built after a save) first, as the map-building
    // tools have it, then the bounds are measured
    App_RegisterBuildLayers();
    LoadSave_AddLoadedHook(MapBounds_Recalc);
    LoadSave_AddLoadedHook(Sound_MarkStale);
    LoadSave_AddLoadedHook(View3D_LevelLoaded);
    LoadSave_AddOpenedHook(ForgetOldLevel);
    // the project lump after the nodes, in the save's own group; a finished save: the recent files,
    // then the menu that lists them
    LoadSave_AddSavedHook(M_ProjectWithSave);
    LoadSave_AddWrittenHook(M_RecentAfterSave);
    LoadSave_AddWrittenHook(Menu_RefreshFileLists);

    // the owners of the per-map user-state lines, in the order of the file
    M_AddUserStateOwner(Edit_LoadUserLine, Edit_SaveUserState);     // edit mode and render switches
    M_AddUserStateOwner(Grid_LoadUserLine, Grid_SaveUserState);     // grid and 2D view
    M_AddUserStateOwner(View3D_LoadUserLine, View3D_SaveUserState); // 3D camera and render modes
    M_AddUserStateOwner(Browser_ParseUser, Browser_WriteUser);      // the browser's lists
    M_AddUserStateOwner(Props_ParseUser, Props_WriteUser);          // default properties of new objects
    M_AddUserStateOwner(Recent_LoadUserLine, Recent_SaveUserState); // recent-use lists

    // a map seen for the first time: grid, 2D view, 3D camera, then the rest of the edit state
    M_AddUserStateDefault([] { grid.ResetFromConfig(); });
    M_AddUserStateDefault(Edit_ZoomWholeMap);
    M_AddUserStateDefault(View3D_ResetCamera);
    M_AddUserStateDefault(Edit_ResetLevelState);
}

void App_InstallServices()
{
    UI_SetServices(UI_ProductServices());
    UI_Check_Register();
    View_SetServices(View_ProductServices());
}
