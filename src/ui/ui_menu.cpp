// The menu table and the building of the bar. Entries hold no logic: each runs its command by name.
// The table lists every entry; an entry whose command no module has registered yet is left out of the
// bar, so the bar grows as the commands arrive.
#include "ui/ui_menu.h"

#include "document/m_log.h"
#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/m_keys.h"
#include "game/m_files.h"
#include "ui/ui_label.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Turns a constant table of menu rows into heap arrays that the FLTK menu bar reads directly, and
// sends picks out through replaceable function pointers. Menu_BuildItems makes a filtered copy of
// the table with the given and recent files inserted; the bar gets such an array when it is
// created and again at each rebuild. The callback stored in an item tells what its user data is (a
// command record, a path or a recent pick), and the code that runs or frees items relies on that
// pairing. A refresh waits for the event loop, and the old array is freed only once the bar holds
// the new one.
static bool ExecByName(const char *name, const char *p1, const char *p2)
{
    return ExecuteCommandByName(name, p1, p2);
}

// Read at each pick, so a replacement takes effect at once without rebuilding the menu.
bool (*menu_exec)(const char *name, const char *param1, const char *param2) = ExecByName;

static void Menu_Command(Fl_Widget *, void *data)
{
    const menu_command_t *cmd = (const menu_command_t *)data;
    menu_exec(cmd->name, cmd->param1, cmd->param2);
}

// clang-format off
#define DEF(var, name, p1, p2) static menu_command_t var = {name, p1, p2};

// These records have static storage because the built items keep bare pointers to them;
// Menu_FreeItems leaves them alone. One command may have several records that differ only in
// parameters, as "BrowserMode" with "T" does with and without "/recent".
DEF(c_NewProject, "NewProject", "", "")
DEF(c_ManageProject, "ManageProject", "", "")
DEF(c_OpenMap, "OpenMap", "", "")
DEF(c_SaveMap, "SaveMap", "", "")
DEF(c_ExportMap, "ExportMap", "", "")
DEF(c_FreshMap, "FreshMap", "", "")
DEF(c_CopyMap, "CopyMap", "", "")
DEF(c_RenameMap, "RenameMap", "", "")
DEF(c_DeleteMap, "DeleteMap", "", "")
DEF(c_Quit, "Quit", "", "")
DEF(c_Undo, "Undo", "", "")
DEF(c_Redo, "Redo", "", "")
DEF(c_Cut, "Clipboard_Cut", "", "")
DEF(c_Copy, "Clipboard_Copy", "", "")
DEF(c_Paste, "Clipboard_Paste", "", "")
DEF(c_Delete, "Delete", "", "")
DEF(c_SelectAll, "SelectAll", "", "")
DEF(c_UnselectAll, "UnselectAll", "", "")
DEF(c_InvertSelection, "InvertSelection", "", "")
DEF(c_LastSelection, "LastSelection", "", "")
DEF(c_OpMenu, "OpMenu", "", "")
DEF(c_MoveDialog, "MoveObjectsDialog", "", "")
DEF(c_ScaleDialog, "ScaleObjectsDialog", "", "")
DEF(c_RotateDialog, "RotateObjectsDialog", "", "")
DEF(c_MirrorH, "Mirror", "horiz", "")
DEF(c_MirrorV, "Mirror", "vert", "")
DEF(c_Sprites, "Toggle", "sprites", "")
DEF(c_Gamma, "Toggle", "gamma", "")
DEF(c_ObjNums, "Toggle", "obj_nums", "")
DEF(c_ZoomIn, "Zoom", "+1", "/center")
DEF(c_ZoomOut, "Zoom", "-1", "/center")
DEF(c_WholeMap, "ZoomWholeMap", "", "")
DEF(c_WholeSel, "ZoomSelection", "", "")
DEF(c_DefaultProps, "DefaultProps", "", "")
DEF(c_3D, "Toggle", "3d", "")
DEF(c_Find, "FindDialog", "", "")
DEF(c_FindNext, "FindNext", "", "")
DEF(c_GoToCamera, "GoToCamera", "", "")
DEF(c_JumpTo, "JumpToObject", "", "")
DEF(c_BrT, "BrowserMode", "T", "")
DEF(c_BrF, "BrowserMode", "F", "")
DEF(c_BrO, "BrowserMode", "O", "")
DEF(c_BrL, "BrowserMode", "L", "")
DEF(c_BrS, "BrowserMode", "S", "")
DEF(c_BrG, "BrowserMode", "G", "")
DEF(c_RecT, "BrowserMode", "T", "/recent")
DEF(c_RecF, "BrowserMode", "F", "/recent")
DEF(c_RecO, "BrowserMode", "O", "/recent")
DEF(c_BrHide, "Set", "browser", "0")
DEF(c_CheckAll, "MapCheck", "all", "")
DEF(c_CheckMajor, "MapCheck", "major", "")
DEF(c_CheckVert, "MapCheck", "vertices", "")
DEF(c_CheckSec, "MapCheck", "sectors", "")
DEF(c_CheckLines, "MapCheck", "linedefs", "")
DEF(c_CheckThings, "MapCheck", "things", "")
DEF(c_CheckTex, "MapCheck", "textures", "")
DEF(c_CheckTags, "MapCheck", "tags", "")
DEF(c_Prefs, "PreferenceDialog", "", "")
DEF(c_Logs, "LogViewer", "", "")
DEF(c_Recalc, "RecalcSectors", "", "")
DEF(c_TestMap, "TestMap", "", "")
DEF(c_BuildNodes, "BuildAllNodes", "", "")
DEF(c_EditLump, "EditLump", "", "")
DEF(c_AddBehavior, "AddBehavior", "", "")
DEF(c_Docs, "OnlineDocs", "", "")
DEF(c_About, "AboutDialog", "", "")

#define E(label, key, cmd) {label, key, Menu_Command, (void *)&cmd, 0, 0, 0, 0, 0}
#define SEP {"", 0, nullptr, nullptr, FL_MENU_INACTIVE | FL_MENU_DIVIDER, 0, 0, 0, 0}
#define MENU(label) {label, 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0}
#define END {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}

static const Fl_Menu_Item menu_table[] = {
    MENU("&File"),
        E("&New Project   ", FL_CTRL + 'n', c_NewProject),
        E("&Manage Project  ", FL_CTRL + 'm', c_ManageProject),
        SEP,
        E("&Open Map", FL_CTRL + 'o', c_OpenMap),
        {"&Given Files", 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_INACTIVE, 0, 0, 0, 0},
        END,
        {"&Recent Files", 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_INACTIVE, 0, 0, 0, 0},
        END,
        E("&Save Map", FL_CTRL + 's', c_SaveMap),
        E("&Export Map", FL_CTRL + 'e', c_ExportMap),
        SEP,
        E("&Fresh Map", 0, c_FreshMap),
        E("&Copy Map", 0, c_CopyMap),
        E("Rename Map", 0, c_RenameMap),
        E("Delete Map", 0, c_DeleteMap),
        SEP,
        E("&Quit", FL_CTRL + 'q', c_Quit),
        END,
    MENU("&Edit"),
        E("&Undo", FL_CTRL + 'z', c_Undo),
        E("&Redo", FL_CTRL + 'y', c_Redo),
        SEP,
        E("Cu&t", FL_CTRL + 'x', c_Cut),
        E("&Copy", FL_CTRL + 'c', c_Copy),
        E("&Paste", FL_CTRL + 'v', c_Paste),
        E("&Delete", FL_Delete, c_Delete),
        SEP,
        E("Select &All", FL_CTRL + 'a', c_SelectAll),
        E("Unselect All", FL_CTRL + 'u', c_UnselectAll),
        E("&Invert Selection", FL_CTRL + 'i', c_InvertSelection),
        E("&Last Selection", FL_CTRL + 'l', c_LastSelection),
        SEP,
        E("&Operation Menu", FL_F + 1, c_OpMenu),
        E("&Move Objects...", FL_F + 2, c_MoveDialog),
        E("&Scale Objects...", FL_F + 3, c_ScaleDialog),
        E("Rotate Objects...", FL_F + 4, c_RotateDialog),
        SEP,
        E("Mirror &Horizontally", 0, c_MirrorH),
        E("Mirror &Vertically", 0, c_MirrorV),
        END,
    MENU("&View"),
        E("Toggle S&prites", FL_F + 10, c_Sprites),
        E("Toggle &Gamma", FL_F + 11, c_Gamma),
        E("Toggle Object Nums", FL_F + 12, c_ObjNums),
        SEP,
        E("Zoom &In", 0, c_ZoomIn),
        E("Zoom &Out", 0, c_ZoomOut),
        E("&Whole Map", 0, c_WholeMap),
        E("Whole &Selection", 0, c_WholeSel),
        SEP,
        E("&Default Props  ", FL_CTRL + 'd', c_DefaultProps),
        E("Toggle &3D View", 0, c_3D),
        SEP,
        E("&Find / Replace", FL_CTRL + 'f', c_Find),
        E("Find &Next", FL_CTRL + 'g', c_FindNext),
        E("Go to &Camera", 0, c_GoToCamera),
        E("&Jump to Object", 0, c_JumpTo),
        END,
    MENU("&Browser"),
        E("&Textures", FL_F + 5, c_BrT),
        E("&Flats", FL_F + 6, c_BrF),
        E("Thin&gs", FL_F + 7, c_BrO),
        SEP,
        E("&Line Specials", 0, c_BrL),
        E("&Sector Types", 0, c_BrS),
        E("&Generalized Types", 0, c_BrG),
        SEP,
        E("&Recent Textures", 0, c_RecT),
        E("Recent Flats", 0, c_RecF),
        E("Recent Things", 0, c_RecO),
        SEP,
        E("&Hide", 0, c_BrHide),
        END,
    MENU("&Check"),
        E("&ALL", FL_F + 9, c_CheckAll),
        E("&Major stuff  ", 0, c_CheckMajor),
        SEP,
        E("&Vertices", 0, c_CheckVert),
        E("&Sectors", 0, c_CheckSec),
        E("&LineDefs", 0, c_CheckLines),
        E("&Things", 0, c_CheckThings),
        SEP,
        E("Te&xtures", 0, c_CheckTex),
        E("Ta&gs", 0, c_CheckTags),
        END,
    MENU("&Tools"),
        E("&Preferences", FL_CTRL + 'p', c_Prefs),
        E("&View Logs", 0, c_Logs),
        E("&Recalc Sectors", 0, c_Recalc),
        SEP,
        E("&Test in Game", FL_CTRL + 't', c_TestMap),
        E("&Build All Nodes  ", FL_CTRL + 'b', c_BuildNodes),
        E("&Edit Text Lump  ", 0, c_EditLump),
        E("&Add BEHAVIOR Lump  ", 0, c_AddBehavior),
        END,
    MENU("&Help"),
        E("&Online Docs...", 0, c_Docs),
        E("&About Varnel...", 0, c_About),
        END,
    END,
};
// clang-format on

static bool IsSeparator(const Fl_Menu_Item &it)
{
    // The empty but non-null text matters: a null text would be read as a terminator and close the
    // menu early.
    return it.text && it.text[0] == 0 && (it.flags & FL_MENU_DIVIDER) && !it.callback_;
}

const menu_command_t *Menu_ItemCommand(const Fl_Menu_Item *item)
{
    // Only items with this callback carry a menu_command_t. Headers, separators and terminators
    // have no callback, and file entries point at other types, so the cast must not be reached for
    // them.
    if (!item || item->callback_ != Menu_Command) return nullptr;
    return (const menu_command_t *)item->user_data_;
}

// Gives an index into the flat array, or -1. The label has to be spelled as in the table, '&'
// included, and the first match wins.
int Menu_FindItem(const Fl_Menu_Item *items, const char *label)
{
    // the item array holds headers, entries and terminators; its end is two terminators in a row
    // at the outer level, so the walk counts depth
    int depth = 0;
    for (int i = 0;; i++)
    {
        const Fl_Menu_Item &it = items[i];
        if (!it.text)
        {
            // A terminator at depth 0 closes the whole array. For example "&File" raises the depth
            // to 1 and "&Given Files" to 2, whose own terminator brings it back to 1, so the
            // search goes on to "&Recent Files".
            if (depth == 0) return -1;
            depth--;
            continue;
        }
        // Compared before the depth is raised, so a submenu's header can itself be found.
        if (y_stricmp(it.text, label) == 0) return i;
        if (it.flags & FL_SUBMENU) depth++;
    }
}

// The file-name part of a path.
static const char *FileNamePart(const char *path)
{
    const char *p = path;
    // Both kinds of slash count on every platform. "maps/a.wad" gives "a.wad", a path without a
    // slash comes back whole, and one ending in a slash gives an empty name.
    for (const char *s = path; *s; s++)
        if (*s == '/' || *s == '\\') p = s + 1;
    return p;
}

static void LogGiven(const char *path)
{
    LogPrintf("Given file chosen: %s\n", path);
}
static void LogRecent(recent_pick_c *pick)
{
    LogPrintf("Recent file chosen: %s\n", pick->file.c_str());
}

// Until something else is assigned, picking a file only writes a log line. The pointer passed to
// either handler belongs to the menu item and dies with it in Menu_FreeItems, so a handler must
// not free it or keep it past a rebuild.
void (*menu_open_given)(const char *path) = LogGiven;
void (*menu_open_recent)(recent_pick_c *pick) = LogRecent;

void Menu_GivenFileCallback(Fl_Widget *, void *data)
{
    menu_open_given((const char *)data);
}
void Menu_RecentFileCallback(Fl_Widget *, void *data)
{
    menu_open_recent((recent_pick_c *)data);
}

// Works on a vector copy, so the table stays unchanged and each rebuild judges commands and key
// bindings afresh. The caller owns the result and releases it with Menu_FreeItems.
Fl_Menu_Item *Menu_BuildItems(bool only_registered)
{
    std::vector<Fl_Menu_Item> items;

    // copy the table, leaving out entries of unregistered commands
    for (const Fl_Menu_Item &it : menu_table)
    {
        const menu_command_t *cmd = Menu_ItemCommand(&it);
        // Headers, separators and terminators have no command and are always kept, which keeps the
        // nesting balanced even when a submenu loses its entries.
        if (only_registered && cmd && !FindEditorCommand(cmd->name)) continue;
        items.push_back(it);
    }

    // no separator first in a menu, last in it, or after another separator
    for (size_t i = 0; i < items.size(); i++)
    {
        if (!IsSeparator(items[i])) continue;
        bool prev_ok =
            i > 0 && items[i - 1].text && !(items[i - 1].flags & FL_SUBMENU) && !IsSeparator(items[i - 1]);
        // the end of a run of entries: the next item closes the menu
        bool next_ok = i + 1 < items.size() && items[i + 1].text;
        if (!prev_ok || !next_ok)
        {
            items.erase(items.begin() + (long)i);
            // The erase moved the next item into this place; without the step back the loop would
            // pass over it.
            i--;
        }
    }

    // shortcut rule: a key bound in the general context keeps no menu shortcut
    for (Fl_Menu_Item &it : items)
    {
        if (!it.text || !it.shortcut_) continue;
        int sc = it.shortcut_;
        // FLTK keeps the key in the low 16 bits and the modifiers above them. FL_CTRL + 'n' splits
        // into 'n' and MOD_CTRL, while FL_F + 5 passes through with no modifier. One modifier at
        // most is carried over, control first, which suffices for the table's shortcuts.
        keyval_t key = (keyval_t)(sc & 0xFFFF);
        if (sc & FL_CTRL)
            key |= MOD_CTRL;
        else if (sc & FL_META)
            key |= MOD_META;
        else if (sc & FL_ALT)
            key |= MOD_ALT;
        // Only the shortcut goes; the entry can still be picked with the mouse.
        if (M_IsKeyBound(key, KCTX_General)) it.shortcut_ = 0;
    }

    // the files given on the command line
    int given = Menu_FindItem(items.data(), "&Given Files");
    // With a single file there is nothing to choose between, so the submenu stays empty and
    // inactive.
    if (Pwad_list.size() >= 2 && given >= 0)
    {
        int count = std::min((int)Pwad_list.size(), 20);
        std::vector<Fl_Menu_Item> entries;
        for (int i = 0; i < count; i++)
        {
            std::string name;
            // A name that yields no label is left out, but the numbers follow the list position,
            // so the entries after it keep theirs.
            if (!UI_LabelText(FileNamePart(Pwad_list[(size_t)i].c_str()), LABEL_DRAWN, &name)) continue;
            char buf[512];
            // The first nine get an '&' before the digit as a keyboard pick and two spaces of
            // padding: i = 0 gives "  &1:  name", i = 9 gives "10:  name". Text beyond the buffer
            // is cut off.
            snprintf(buf, sizeof(buf), "%s%s%d:  %s", i < 9 ? "  " : "", i < 9 ? "&" : "", i + 1,
                     name.c_str());
            // Label and path are both private copies, so the entry does not depend on Pwad_list
            // afterwards. Menu_FreeItems releases the two together.
            Fl_Menu_Item e = {StringDup(buf),
                              0,
                              Menu_GivenFileCallback,
                              (void *)StringDup(Pwad_list[(size_t)i].c_str()),
                              0,
                              0,
                              0,
                              0,
                              0};
            entries.push_back(e);
        }
        items[(size_t)given].flags &= ~FL_MENU_INACTIVE;
        // Goes between the header and its terminator. This shifts everything behind it, which is
        // why the recent files' header is looked up only afterwards.
        items.insert(items.begin() + given + 1, entries.begin(), entries.end());
    }

    // the recently edited files, newest first
    int recent = Menu_FindItem(items.data(), "&Recent Files");
    if (recent_files.getSize() > 0 && recent >= 0)
    {
        std::vector<Fl_Menu_Item> entries;
        for (int i = 0; i < recent_files.getSize(); i++)
        {
            // the label ends with the file's name (cut at 42 characters), shown as written
            std::string label = recent_files.Format(i);
            // Measures the tail of the label that is the file name, so that only this part is
            // converted and the text before it is kept. A 50-character name gives 42, a
            // 7-character one gives 7. The label must be at least this long, or the substr below
            // would throw.
            size_t shown = std::min(strlen(FindBaseName(recent_files.file(i).c_str())), (size_t)42);
            std::string name;
            if (!UI_LabelText(label.substr(label.size() - shown), LABEL_DRAWN, &name)) continue;
            label = label.substr(0, label.size() - shown) + name;
            // The item takes over the pick object from getData, and Menu_FreeItems deletes it.
            // Skipped names never reach this call, so no pick is left without an owner.
            Fl_Menu_Item e = {StringDup(label.c_str()),
                              0,
                              Menu_RecentFileCallback,
                              (void *)recent_files.getData(i),
                              0,
                              0,
                              0,
                              0,
                              0};
            entries.push_back(e);
        }
        items[(size_t)recent].flags &= ~FL_MENU_INACTIVE;
        items.insert(items.begin() + recent + 1, entries.begin(), entries.end());
    }

    // the arrays and labels live as long as the program
    Fl_Menu_Item *out = new Fl_Menu_Item[items.size()];
    // Copies the pointers, not what they point to; ownership of the labels, paths and picks passes
    // to the new array when the vector goes away.
    for (size_t i = 0; i < items.size(); i++)
        out[i] = items[i];
    return out;
}

// Accepts null, otherwise only an array from Menu_BuildItems. The items of the table hold string
// literals and static records, so only the two kinds of file entry have anything of their own to
// free.
void Menu_FreeItems(Fl_Menu_Item *items)
{
    if (!items) return;
    for (int i = 0, depth = 0;; i++)
    {
        Fl_Menu_Item &it = items[i];
        if (!it.text)
        {
            // Inner terminators lower the depth and the walk goes on; the one met at depth 0 is
            // the last item, and reading further would leave the array.
            if (depth-- == 0) break;
            continue;
        }
        if (it.flags & FL_SUBMENU) depth++;
        if (it.callback_ == Menu_GivenFileCallback)
        {
            StringFree(it.text);
            StringFree((const char *)it.user_data_);
        }
        else if (it.callback_ == Menu_RecentFileCallback)
        {
            StringFree(it.text);
            // The cast back to the real type is needed, since deleting through a void pointer
            // would not run the destructor.
            delete (recent_pick_c *)it.user_data_;
        }
    }
    delete[] items;
}

static void RebuildMainBar(void *)
{
    // The timeout may fire when there is no main window or bar, and then nothing is rebuilt.
    if (!main_win || !main_win->menu_bar) return;
    Fl_Menu_Bar *bar = main_win->menu_bar;
    // Fetched before the bar is given its new array, because FLTK uses the array in place and
    // neither copies nor frees it. Freeing comes after the switch so that the bar never points at
    // released memory.
    Fl_Menu_Item *old = (Fl_Menu_Item *)bar->menu();
    bar->menu(Menu_BuildItems(true));
    Menu_FreeItems(old);
    bar->redraw();
}

void Menu_RefreshFileLists()
{
    // Dropping a pending request first turns several refreshes in a row into one rebuild. The zero
    // delay still runs from the event loop, so a menu callback that asks for a refresh can finish
    // before its own item and data are freed.
    Fl::remove_timeout(RebuildMainBar);
    Fl::add_timeout(0.0, RebuildMainBar);
}

Fl_Menu_Bar *Menu_Create(int x, int y, int w, int h)
{
    Fl_Menu_Bar *bar = new Fl_Menu_Bar(x, y, w, h);
    bar->textsize(16);
    // Commands should be registered before this point; one that arrives later shows up only after
    // Menu_RefreshFileLists has caused a rebuild.
    bar->menu(Menu_BuildItems(true));
    return bar;
}
