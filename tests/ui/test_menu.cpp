// The menu bar's table: every entry runs its command with its parameters, separators are inert, a key
// bound in the general context takes the entry's shortcut, the shipped bindings take none away, and
// the given-files submenu is filled from the command line.
#include "document/lib_util.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/m_keys.h"
#include "support/option_state.h"
#include "support/test_commands.h"
#include "support/test_support.h"
#include "game/m_files.h"
#include "ui/ui_menu.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// One row of the expected bar. A row is matched to a built entry by position, not by label, so an
// entry added to the menus needs its row at the same place here.
struct entry_t
{
    // Compared character by character, so the "&" marks and the trailing blanks that pad some
    // labels count.
    const char *label;
    // The toolkit's own encoding, modifier plus key; 0 stands for no shortcut.
    int shortcut;
    // A parameter that is not used is "" and never null, because the test appends both to a
    // std::string.
    const char *name, *p1, *p2;
};

// The menus as the bar must offer them, in order.
const entry_t expected[] = {
    {"&New Project   ", FL_CTRL + 'n', "NewProject", "", ""},
    {"&Manage Project  ", FL_CTRL + 'm', "ManageProject", "", ""},
    {"&Open Map", FL_CTRL + 'o', "OpenMap", "", ""},
    {"&Save Map", FL_CTRL + 's', "SaveMap", "", ""},
    {"&Export Map", FL_CTRL + 'e', "ExportMap", "", ""},
    {"&Fresh Map", 0, "FreshMap", "", ""},
    {"&Copy Map", 0, "CopyMap", "", ""},
    {"Rename Map", 0, "RenameMap", "", ""},
    {"Delete Map", 0, "DeleteMap", "", ""},
    {"&Quit", FL_CTRL + 'q', "Quit", "", ""},
    {"&Undo", FL_CTRL + 'z', "Undo", "", ""},
    {"&Redo", FL_CTRL + 'y', "Redo", "", ""},
    {"Cu&t", FL_CTRL + 'x', "Clipboard_Cut", "", ""},
    {"&Copy", FL_CTRL + 'c', "Clipboard_Copy", "", ""},
    {"&Paste", FL_CTRL + 'v', "Clipboard_Paste", "", ""},
    {"&Delete", FL_Delete, "Delete", "", ""},
    {"Select &All", FL_CTRL + 'a', "SelectAll", "", ""},
    {"Unselect All", FL_CTRL + 'u', "UnselectAll", "", ""},
    {"&Invert Selection", FL_CTRL + 'i', "InvertSelection", "", ""},
    {"&Last Selection", FL_CTRL + 'l', "LastSelection", "", ""},
    {"&Operation Menu", FL_F + 1, "OpMenu", "", ""},
    {"&Move Objects...", FL_F + 2, "MoveObjectsDialog", "", ""},
    {"&Scale Objects...", FL_F + 3, "ScaleObjectsDialog", "", ""},
    {"Rotate Objects...", FL_F + 4, "RotateObjectsDialog", "", ""},
    {"Mirror &Horizontally", 0, "Mirror", "horiz", ""},
    {"Mirror &Vertically", 0, "Mirror", "vert", ""},
    {"Toggle S&prites", FL_F + 10, "Toggle", "sprites", ""},
    {"Toggle &Gamma", FL_F + 11, "Toggle", "gamma", ""},
    {"Toggle Object Nums", FL_F + 12, "Toggle", "obj_nums", ""},
    {"Zoom &In", 0, "Zoom", "+1", "/center"},
    {"Zoom &Out", 0, "Zoom", "-1", "/center"},
    {"&Whole Map", 0, "ZoomWholeMap", "", ""},
    {"Whole &Selection", 0, "ZoomSelection", "", ""},
    {"&Default Props  ", FL_CTRL + 'd', "DefaultProps", "", ""},
    {"Toggle &3D View", 0, "Toggle", "3d", ""},
    {"&Find / Replace", FL_CTRL + 'f', "FindDialog", "", ""},
    {"Find &Next", FL_CTRL + 'g', "FindNext", "", ""},
    {"Go to &Camera", 0, "GoToCamera", "", ""},
    {"&Jump to Object", 0, "JumpToObject", "", ""},
    {"&Textures", FL_F + 5, "BrowserMode", "T", ""},
    {"&Flats", FL_F + 6, "BrowserMode", "F", ""},
    {"Thin&gs", FL_F + 7, "BrowserMode", "O", ""},
    {"&Line Specials", 0, "BrowserMode", "L", ""},
    {"&Sector Types", 0, "BrowserMode", "S", ""},
    {"&Generalized Types", 0, "BrowserMode", "G", ""},
    {"&Recent Textures", 0, "BrowserMode", "T", "/recent"},
    {"Recent Flats", 0, "BrowserMode", "F", "/recent"},
    {"Recent Things", 0, "BrowserMode", "O", "/recent"},
    {"&Hide", 0, "Set", "browser", "0"},
    {"&ALL", FL_F + 9, "MapCheck", "all", ""},
    {"&Major stuff  ", 0, "MapCheck", "major", ""},
    {"&Vertices", 0, "MapCheck", "vertices", ""},
    {"&Sectors", 0, "MapCheck", "sectors", ""},
    {"&LineDefs", 0, "MapCheck", "linedefs", ""},
    {"&Things", 0, "MapCheck", "things", ""},
    {"Te&xtures", 0, "MapCheck", "textures", ""},
    {"Ta&gs", 0, "MapCheck", "tags", ""},
    {"&Preferences", FL_CTRL + 'p', "PreferenceDialog", "", ""},
    {"&View Logs", 0, "LogViewer", "", ""},
    {"&Recalc Sectors", 0, "RecalcSectors", "", ""},
    {"&Test in Game", FL_CTRL + 't', "TestMap", "", ""},
    {"&Build All Nodes  ", FL_CTRL + 'b', "BuildAllNodes", "", ""},
    {"&Edit Text Lump  ", 0, "EditLump", "", ""},
    {"&Add BEHAVIOR Lump  ", 0, "AddBehavior", "", ""},
    {"&Online Docs...", 0, "OnlineDocs", "", ""},
    {"&About Varnel...", 0, "AboutDialog", "", ""},
};

// Filled by RecordExec and shared by the tests, so it has to be cleared before a callback whose
// calls are to be counted.
std::vector<std::string> ran;
// Stands in for menu_exec, so a callback leaves a trace instead of running the editor's command.
// Zoom In is recorded as "Zoom|+1|/center", and an entry without parameters keeps both bars, as in
// "SaveMap||".
bool RecordExec(const char *name, const char *p1, const char *p2)
{
    ran.push_back(std::string(name) + "|" + p1 + "|" + p2);
    return true;
}

// The ordinary entries of an item array, in order.
std::vector<const Fl_Menu_Item *> Entries(const Fl_Menu_Item *items)
{
    std::vector<const Fl_Menu_Item *> out;
    // The array is flat: a submenu's items follow its title and end with a null text, as the array
    // itself does. The depth tells these two ends apart.
    for (int i = 0, depth = 0;; i++)
    {
        if (!items[i].text)
        {
            // At depth 1 the test fails and the decrement closes the submenu; at depth 0 the null
            // text is the end of the whole array.
            if (depth-- == 0) break;
            continue;
        }
        if (items[i].flags & FL_SUBMENU) depth++;
        // Items without a command are left out, which lets the result line up with the expected
        // rows. The pointers lead into the array and last until Menu_FreeItems.
        if (Menu_ItemCommand(&items[i])) out.push_back(&items[i]);
    }
    return out;
}

// The key a menu shortcut stands for in the bindings (the modifier carried as in the rule).
keyval_t ShortcutKey(int sc)
{
    // The low 16 bits hold the key and the modifiers lie above them, so FL_CTRL + 's' becomes 's'
    // with MOD_CTRL. Ctrl is the one modifier carried over; a shortcut using another would lose it
    // here.
    keyval_t key = (keyval_t)(sc & 0xFFFF);
    if (sc & FL_CTRL) key |= MOD_CTRL;
    return key;
}

// Owns the menus a test builds and puts the replaced hooks back, so a test may swap them freely.
class MenuTest : public ::testing::Test
{
  protected:
    OptionState options;
    // Menus stay allocated until the fixture goes, so items of an earlier build remain valid after
    // a rebuild.
    std::vector<Fl_Menu_Item *> built;
    Fl_Menu_Item *Build(bool only_registered)
    {
        built.push_back(Menu_BuildItems(only_registered));
        return built.back();
    }
    // Runs even when an ASSERT leaves the test body early, which cleanup at the end of the body
    // would not.
    ~MenuTest() override
    {
        for (Fl_Menu_Item *items : built)
            Menu_FreeItems(items);
        menu_exec = saved;
        menu_open_recent = saved_recent;
        SetBindings("");
    }
    // Both hooks are saved by these initializers while the fixture is constructed, before a test
    // body can replace them.
    bool (*saved)(const char *, const char *, const char *) = menu_exec;
    void (*saved_recent)(recent_pick_c *) = menu_open_recent;
};

} // namespace

TEST_F(MenuTest, EveryEntryRunsItsCommand)
{
    // Bindings must be in place before the build, since that is when an entry gets or loses its
    // shortcut.
    SetBindings("");
    Fl_Menu_Item *items = Build(false);
    std::vector<const Fl_Menu_Item *> got = Entries(items);
    // Stops the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(got.size(), sizeof(expected) / sizeof(expected[0]));

    menu_exec = RecordExec;
    for (size_t i = 0; i < got.size(); i++)
    {
        const entry_t &e = expected[i];
        EXPECT_STREQ(got[i]->text, e.label);
        EXPECT_EQ(got[i]->shortcut_, e.shortcut) << e.label;
        ran.clear();
        // The callback is given no widget, so the command must come from the item's own data.
        const_cast<Fl_Menu_Item *>(got[i])->do_callback(nullptr);
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_EQ(ran[0], std::string(e.name) + "|" + e.p1 + "|" + e.p2) << e.label;
    }

    // separators are empty, inactive dividers that run nothing; the menus come in order
    int sep = Menu_FindItem(items, "&Open Map") - 1;
    // The separator is looked up through its neighbour, since its own text is empty.
    EXPECT_STREQ(items[sep].text, "");
    EXPECT_TRUE(items[sep].flags & FL_MENU_INACTIVE);
    EXPECT_TRUE(items[sep].flags & FL_MENU_DIVIDER);
    EXPECT_EQ(items[sep].callback_, nullptr);
    const char *menus[] = {"&File", "&Edit", "&View", "&Browser", "&Check", "&Tools", "&Help"};
    // Starting at -1 lets the first menu sit at index 0; after that, an index must be greater than
    // the one before.
    int last = -1;
    for (const char *m : menus)
    {
        int at = Menu_FindItem(items, m);
        EXPECT_GT(at, last) << m;
        EXPECT_TRUE(items[at].flags & FL_SUBMENU) << m;
        last = at;
    }
    EXPECT_EQ(Menu_FindItem(items, "&given files"), Menu_FindItem(items, "&Given Files")); // ignoring case
    EXPECT_EQ(Menu_FindItem(items, "No Such Entry"), -1);
}

TEST_F(MenuTest, BoundKeysTakeTheShortcut)
{
    RegisterTestCommands();
    // A line holds context, key and command, parted by tabs. Ctrl-S is bound in the general
    // context and Ctrl-O in the line context, to compare the two.
    SetBindings("general\tCTRL-s\tT_Record\nline\tCTRL-o\tT_Record\n");
    Fl_Menu_Item *items = Build(false);
    EXPECT_EQ(items[Menu_FindItem(items, "&Save Map")].shortcut_, 0);
    // a binding of another context leaves the shortcut alone
    EXPECT_EQ(items[Menu_FindItem(items, "&Open Map")].shortcut_, FL_CTRL + 'o');
    // the entry still runs its own command
    menu_exec = RecordExec;
    ran.clear();
    items[Menu_FindItem(items, "&Save Map")].do_callback(nullptr);
    // at() throws if nothing ran, which fails the test rather than reading an empty vector.
    EXPECT_EQ(ran.at(0), "SaveMap||");
}

TEST_F(MenuTest, ShippedBindingsTakeNoShortcutAway)
{
    // every general binding of a menu entry's key runs that entry's command with its parameters
    std::istringstream cfg(ReadFile(std::string(VARNEL_SOURCE_DIR) + "/data/bindings.cfg"));
    std::string line;
    int checked = 0;
    // The shipped file is read as text and not installed, so the entries keep their shortcuts for
    // comparison with its lines.
    Fl_Menu_Item *items = Build(false);
    while (std::getline(cfg, line))
    {
        std::vector<std::string> w;
        std::istringstream ls(line);
        for (std::string t; ls >> t;)
            w.push_back(t);
        // A usable line has at least context, key and command; blank lines and other contexts drop
        // out here.
        if (w.size() < 3 || w[0] != "general") continue;
        keyval_t key = M_ParseKeyString(w[1].c_str());
        for (const Fl_Menu_Item *it : Entries(items))
        {
            if (!it->shortcut_ || ShortcutKey(it->shortcut_) != key) continue;
            const menu_command_t *cmd = Menu_ItemCommand(it);
            // Empty parameters add no blank, so F10 gives "Toggle sprites". The bound words are
            // joined the same way, which makes the file's spacing irrelevant.
            std::string want = std::string(cmd->name) +
                               (cmd->param1[0] ? std::string(" ") + cmd->param1 : "") +
                               (cmd->param2[0] ? std::string(" ") + cmd->param2 : "");
            std::string bound = w[2];
            for (size_t k = 3; k < w.size(); k++)
                bound += " " + w[k];
            EXPECT_EQ(bound, want) << w[1] << " is bound away from \"" << it->text << "\"";
            checked++;
        }
    }
    // Without this the test would pass with nothing compared, for instance if the file could not
    // be read.
    EXPECT_GT(checked, 10);
}

TEST_F(MenuTest, GivenFilesAndRegisteredEntries)
{
    // A single given file leaves the submenu greyed and empty: its title is followed directly by
    // the end mark.
    Pwad_list = {"/maps/only.wad"};
    Fl_Menu_Item *items = Build(false);
    int given = Menu_FindItem(items, "&Given Files");
    EXPECT_TRUE(items[given].flags & FL_MENU_INACTIVE);
    EXPECT_EQ(items[given + 1].text, nullptr);

    Pwad_list.clear();
    // More files than the submenu takes, with mixed slashes in the paths: the label keeps what
    // follows the last separator of either kind.
    for (int i = 1; i <= 25; i++)
        Pwad_list.push_back("C:\\maps\\sub/file" + std::to_string(i) + ".wad");
    items = Build(false);
    given = Menu_FindItem(items, "&Given Files");
    EXPECT_FALSE(items[given].flags & FL_MENU_INACTIVE);
    int n = 0;
    while (items[given + 1 + n].text)
        n++;
    // Files 21 to 25 are left out.
    EXPECT_EQ(n, 20);
    // The first name has two leading blanks and a "&" access key; the tenth has neither.
    EXPECT_STREQ(items[given + 1].text, "  &1:  file1.wad");
    EXPECT_STREQ(items[given + 10].text, "10:  file10.wad");
    // The label has lost the directory, so the item's data carries the full path.
    EXPECT_STREQ((const char *)items[given + 10].user_data_, "C:\\maps\\sub/file10.wad");

    // names shown as written: "&" and "@" are not the toolkit's marks here
    Pwad_list = {"/maps/a_b&c.wad", "/maps/x@y.wad"};
    items = Build(false);
    given = Menu_FindItem(items, "&Given Files");
    // The toolkit draws a doubled mark as one plain character, so "&&" shows as "&" and "@@" as
    // "@".
    EXPECT_STREQ(items[given + 1].text, "  &1:  a_b&&c.wad");
    EXPECT_STREQ(items[given + 2].text, "  &2:  x@@y.wad");
    recent_files.insert("/maps/r&d.wad", "MAP01");
    items = Build(false);
    EXPECT_STREQ(items[Menu_FindItem(items, "&Recent Files") + 1].text, "  &1:  r&&d.wad");
    recent_files.clear();
    items = Build(false);

    // recent files, newest first, each opening its pick
    int recent = Menu_FindItem(items, "&Recent Files");
    EXPECT_TRUE(items[recent].flags & FL_MENU_INACTIVE);
    // Inserted oldest first, so new.wad must come out at recent + 1, old.wad at recent + 2 and the
    // end mark at recent + 3.
    recent_files.insert("/maps/old.wad", "MAP02");
    recent_files.insert("/maps/new.wad", "MAP07");
    items = Build(false);
    recent = Menu_FindItem(items, "&Recent Files");
    EXPECT_FALSE(items[recent].flags & FL_MENU_INACTIVE);
    EXPECT_EQ(std::string(items[recent + 1].text), recent_files.Format(0));
    EXPECT_EQ(items[recent + 3].text, nullptr);
    // Static because a lambda that becomes a plain function pointer cannot capture a local.
    static std::string opened;
    // Copies the strings out, so nothing depends on the pick after the call.
    menu_open_recent = [](recent_pick_c *pick) { opened = pick->file + " " + pick->map; };
    items[recent + 1].do_callback(nullptr);
    EXPECT_EQ(opened, "/maps/new.wad MAP07");
    recent_files.clear();

    // the bar offers only entries whose command is registered, without dangling separators
    if (!FindEditorCommand("LastSelection")) Commands_Register();
    items = Build(true);
    for (const Fl_Menu_Item *it : Entries(items))
        EXPECT_NE(FindEditorCommand(Menu_ItemCommand(it)->name), nullptr) << it->text;
    // An empty bar would pass the loop above, so one registered entry must be present.
    EXPECT_GE(Menu_FindItem(items, "&Last Selection"), 0);
    // Ends at the first two null texts in a row, as where the last menu's end meets the bar's.
    // Starting at 1 keeps items[i - 1] within the array.
    for (int i = 1; items[i].text || items[i - 1].text; i++)
        if (items[i].text && !items[i].text[0])
        {
            // The item before needs a visible label, which rules out two separators in a row and
            // one right after a submenu's end.
            EXPECT_TRUE(items[i - 1].text && items[i - 1].text[0]) << "separator after " << i - 1;
            EXPECT_TRUE(items[i + 1].text) << "separator closing a menu at " << i;
        }
}
