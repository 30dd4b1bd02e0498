// The shipped bindings.cfg and operations.cfg against the registered commands: the only complaint on
// reading them is "unknown function" for a command of a window still to come, and every registered
// command has a way in (a default binding, a menu-bar entry or an operation-menu row).
#include "app/m_mapfiles.h"
#include "ui/ui_default.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/def_files.h"
#include "support/fake_input.h"
#include "support/option_state.h"
#include "ui/ui_menu.h"
#include "view/r_commands.h"

#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace
{

// Commands whose window or view is built later; their bindings wait for them.
const std::set<std::string> later = {};

// Every line of the log text that is not an "unknown function" of a later command.
std::string Complaints(const std::string &log, const char *file)
{
    std::istringstream lines(log);
    std::string line, out;
    const std::string unknown = std::string(file) + ": unknown function: ";
    while (std::getline(lines, line))
    {
        if (line.rfind(file, 0) != 0) continue;
        if (line.rfind(unknown, 0) == 0 && later.count(line.substr(unknown.size()))) continue;
        out += line + "\n";
    }
    return out;
}

// The 3D view's single steps, which users bind themselves (the shipped keys hold them down instead).
const std::set<std::string> user_bound = {"3D_Set",   "3D_Forward", "3D_Backward", "3D_Left",
                                          "3D_Right", "3D_Up",      "3D_Down",     "3D_Turn"};

} // namespace

TEST(ShippedCommands, FilesReadCleanlyAndEveryCommandHasAWayIn)
{
    FakeInputGuard input; // the editing tables are registered once, with the edit state
    OptionState options;
    TempInstall inst;
    MapFiles_RegisterCommands();
    Props_RegisterCommands();
    R3D_AddCommands();
    install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";

    int before = LogKeptCount();
    M_LoadBindings();
    M_LoadOperationMenus();
    std::string log = LogLinesSince(before);
    EXPECT_EQ(Complaints(log, "bindings.cfg"), "");
    EXPECT_EQ(Complaints(log, "operations.cfg"), "");

    std::set<const command_entry_t *> reached;
    for (const binding_rec_t &b : all_bindings)
        reached.insert(b.cmd);
    for (const char *name : {"line", "thing", "vertex", "sector", "render"})
        for (const op_menu_entry_t &e : M_FindOperationMenu(name)->entries)
            if (!e.divider) reached.insert(e.item->cmd);
    Fl_Menu_Item *items = Menu_BuildItems(true);
    for (int i = 0, depth = 0;; i++)
    {
        if (!items[i].text)
        {
            if (depth-- == 0) break;
            continue;
        }
        if (items[i].flags & FL_SUBMENU) depth++;
        if (const menu_command_t *mc = Menu_ItemCommand(&items[i]))
            reached.insert(FindEditorCommand(mc->name));
    }
    Menu_FreeItems(items);

    // "Nothing" does nothing; "GivenFile" is reached through the given-files submenu's own callback
    for (int i = 0; const command_entry_t *cmd = LookupEditorCommand(i); i++)
    {
        std::string name = cmd->name;
        if (name == "Nothing" || name == "GivenFile" || name.rfind("T_", 0) == 0 ||
            name.find("_T_") != std::string::npos || user_bound.count(name))
            continue; // the test programs' own commands are left out too
        EXPECT_TRUE(reached.count(cmd)) << name << " has no binding, menu entry or operation-menu row";
    }

    all_bindings.clear();
    install_binds.clear();
}
