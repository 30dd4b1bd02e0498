// The "TestMap" command: saves when asked, finds or asks for the port's executable, runs it on the
// IWAD, the resources and the edited PWAD at the current map, and shows how it ended.
#include "app/m_mapfiles.h"

#include "document/e_basis.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "game/m_files.h"
#include "game/m_testmap.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>

static void PaintPause()
{
    if (!main_win_ready) return;
    for (int i = 0; i < 2; i++)
        Fl::wait(0.1);
}

void CMD_TestMap()
{
    if (level_modified)
    {
        if (Dialog_Confirm("Cancel|&Save",
                           "You have unsaved changes, do you want to save them now and build the nodes?") ==
            0)
            return;
        if (!M_SaveMap()) return;
    }

    const char *key = QueryName(Port_name.c_str(), Game_name.c_str());
    std::string key_copy = key;
    char *exe = M_PortExePath(key_copy.c_str(), false);
    if (!exe || !M_ExePathUsable(exe))
    {
        if (!FileUI()->AskPortExe(Port_name.c_str(), Game_name.c_str())) return;
        exe = M_PortExePath(key_copy.c_str(), false);
        if (!exe || !M_ExePathUsable(exe))
        {
            Beep("invalid path to executable");
            return;
        }
    }

    std::vector<std::string> args = M_BuildTestCommand(exe, Port_name.c_str(), Level_name.c_str());

    StatusBar_Printf("TESTING MAP");
    PaintPause();

    std::string result;
    M_RunPort(args, &result);
    StatusBar_Printf("%s", result.c_str());
    PaintPause();
}
