// Wiring the hooks that change what the loader reads and the saver writes: the whole of what a program
// needs that loads, saves and builds maps without the windows, and the first part of the program's own
// wiring (App_RegisterLayers), so both load and build a map the same way.
#include "app/wiring.h"

#include "bsp/m_nodes.h"
#include "document/m_loadsave.h"
#include "edit/e_sidedefs.h"

static void UnpackSidedefsAtLoad()
{
    SideDefs_Unpack(true);
}

void App_RegisterBuildLayers()
{
    static bool registered = false;
    if (registered) return;
    registered = true;

    // the shared sidedefs are unpacked before any later hook measures the level
    LoadSave_AddLoadedHook(UnpackSidedefsAtLoad);
    LoadSave_AddSavedHook(Nodes_AfterSave);
}
