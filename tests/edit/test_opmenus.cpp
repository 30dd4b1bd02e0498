// Operation menus: reading "operations.cfg", the OpMenu command, and the shipped data files.
#include "edit/m_events.h"

#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "support/fake_input.h"
#include "support/option_state.h"
#include "support/test_commands.h"
#include "support/test_support.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"

#include <FL/Fl_Menu_Button.H>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

// Written by ScriptedPopup and reset by SetUp, so a null here after a command means that no popup
// was opened.
const op_menu_t *shown_menu;
int choose_entry; // index of the entry the scripted user picks, -1 to dismiss

// Installed as op_menu_popup, so it runs in the middle of the OpMenu command; that is why
// op_menu_active must be true here and false again once the command returns. The returned item is
// what the command then runs, and null counts as dismissing the menu. An index past the last entry
// throws through at().
const op_menu_item_t *ScriptedPopup(const op_menu_t *menu)
{
    shown_menu = menu;
    EXPECT_TRUE(op_menu_active);
    if (choose_entry < 0) return nullptr;
    return menu->entries.at(choose_entry).item;
}

// Points install_dir and home_dir at temporary directories, so a test reads just the files it
// writes itself unless it changes those paths. Popups are answered from choose_entry instead of by
// a user.
class OpMenus : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The commands must be registered before any menu file is loaded, because the loader drops
        // entries whose command name it does not know.
        RegisterTestCommands();
        old_install = install_dir;
        old_home = home_dir;
        install_dir = install.path();
        home_dir = home.path();
        op_menu_popup = &ScriptedPopup;
        shown_menu = nullptr;
        choose_entry = -1;
    }
    void TearDown() override
    {
        install_dir = old_install;
        home_dir = old_home;
        // These two globals outlive the fixture: the missing-file test leaves the first set, and a
        // leftover 3D view would make OpMenu choose "render" whatever the edit mode.
        op_menus_missing = false;
        edit.render3d = false;
    }

    FakeInputGuard input;
    OptionState options;
    // Members are destroyed only after TearDown has run, so both directories outlast the globals
    // that point to them.
    TempDir install, home;
    std::string old_install, old_home;
};

TEST_F(OpMenus, EntriesShortcutsAndParameters)
{
    WriteFile(install.file("operations.cfg"), "T_Record \"ignored before any menu\" T_Other\n"
                                              "menu line \"Line ops\"\n"
                                              "UNBOUND \"No key\" T_Record\n"
                                              "CTRL-f \"With key\" T_Record one\n"
                                              "NOKEY \"Bad key\" T_Other\n"
                                              "divider\n"
                                              "z \"Six\" T_Record 1 /flag 3 4 5 6\n"
                                              "z \"Gone\" NoSuchCommand\n"
                                              "\"unclosed\n"
                                              "menu bad\n"
                                              "menu render \"3D\"\n"
                                              "divider\n");
    // Taken just before loading, so that the exact comparison below also proves what is silent:
    // the line ahead of the first menu and the unreadable key name NOKEY log nothing.
    int before = LogKeptCount();
    M_LoadOperationMenus();
    EXPECT_EQ(LogLinesSince(before), "Loading Operation menus...\n"
                                     "operations.cfg: unknown function: NoSuchCommand\n"
                                     "operations.cfg: failed parsing a line\n"
                                     "operations.cfg: bad menu line\n");

    const op_menu_t *line = M_FindOperationMenu("line");
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->title, "Line ops");
    // The three T_ lines with UNBOUND, CTRL-f and NOKEY, then the divider, then "Six". "Gone" is
    // dropped for its unknown command, and the lines that fail to parse add nothing.
    ASSERT_EQ(line->entries.size(), 5u);
    // UNBOUND and a key name that cannot be read both give shortcut 0, and the entry is kept.
    EXPECT_EQ(line->entries[0].shortcut, 0);
    EXPECT_EQ(line->entries[1].shortcut, (int)(MOD_CTRL | 'f'));
    EXPECT_EQ(line->entries[2].shortcut, 0);
    EXPECT_TRUE(line->entries[3].divider);
    EXPECT_STREQ(line->entries[4].label, "Six");
    EXPECT_EQ(line->widget->size(), 6); // five entries and the end mark
    // the widget's items are the entries one for one
    const Fl_Menu_Item *items = line->widget->menu();
    EXPECT_STREQ(items[1].label(), "With key");
    EXPECT_EQ(items[1].shortcut(), (int)(MOD_CTRL | 'f'));
    // The widget item carries the entry's own item pointer, so a pick leads back to its command
    // without comparing labels, which may repeat.
    EXPECT_EQ(items[1].user_data(), line->entries[1].item);
    EXPECT_TRUE(items[3].flags & FL_MENU_DIVIDER);
    // A divider takes up an item of its own, inactive so that it cannot be picked.
    EXPECT_FALSE(items[3].active());
    EXPECT_EQ(M_FindOperationMenu("LINE"), nullptr); // names are exact

    // a menu of one divider is accepted
    ASSERT_NE(M_FindOperationMenu("render"), nullptr);

    // in linedef mode OpMenu alone pops up "line"; only four parameters reach the command
    edit.mode = OBJ_LINEDEFS;
    choose_entry = 4;
    ExecuteCommandByName("OpMenu");
    EXPECT_EQ(shown_menu, line);
    EXPECT_FALSE(op_menu_active);
    ASSERT_EQ(recorded_calls.size(), 1u);
    // Of "1 /flag 3 4 5 6" the first four words are kept; /flag goes to the flags, which leaves 1,
    // 3 and 4 here, while 5 and 6 are lost.
    EXPECT_EQ(recorded_calls[0].params, std::vector<std::string>({"1", "3", "4"}));
    EXPECT_EQ(recorded_calls[0].flags, std::vector<std::string>({"/flag"}));

    // with the 3D view shown: "render"; dismissing runs nothing
    edit.render3d = true;
    // The mode is still OBJ_LINEDEFS, so this shows that the 3D view takes precedence over the
    // mode.
    choose_entry = -1;
    ExecuteCommandByName("OpMenu");
    EXPECT_STREQ(shown_menu->name, "render");
    EXPECT_EQ(recorded_calls.size(), 1u);

    // Command lookup ignores case and knows both names, unlike the menu lookup above.
    EXPECT_EQ(FindEditorCommand("operationmenu"), FindEditorCommand("OpMenu"));
    // A menu named as parameter is looked up even though the 3D view is still on; an unknown name
    // gives a status message and no popup.
    ExecuteCommandByName("OperationMenu", "nowhere");
    EXPECT_STREQ(Rec_StatusText(), "no such menu: nowhere");
}

// Labels are kept as written: several dividers, repeated descriptions, "_", "/" and "&" all stay.
TEST_F(OpMenus, WidgetHoldsExactlyTheEntries)
{
    // Fl_Menu_::add would read "/" as a submenu path and a leading "_" as a divider mark, and
    // would replace an item whose label is repeated. Each of these labels would come out wrong if
    // it were passed there unchanged.
    WriteFile(install.file("operations.cfg"), "menu sector S\n"
                                              "a \"Same\" T_Record 1\n"
                                              "divider\n"
                                              "b \"Same\" T_Record 2\n"
                                              "divider\n"
                                              "c \"_under\" T_Record\n"
                                              "divider\n"
                                              "d \"Tom & Jerry / friends\" T_Record\n");
    M_LoadOperationMenus();
    const op_menu_t *menu = M_FindOperationMenu("sector");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries.size(), 7u);
    const Fl_Menu_Item *items = menu->widget->menu();
    ASSERT_EQ(menu->widget->size(), 8);
    // Dividers have empty labels. The "&" is doubled because FLTK takes a single one as the mark
    // of an underlined shortcut letter.
    const char *labels[] = {"Same", "", "Same", "", "_under", "", "Tom && Jerry / friends"};
    for (int i = 0; i < 7; i++)
    {
        EXPECT_STREQ(items[i].label(), labels[i]) << i;
        EXPECT_EQ((items[i].flags & FL_MENU_DIVIDER) != 0, menu->entries[i].divider) << i;
        EXPECT_EQ(items[i].user_data(), menu->entries[i].item) << i;
    }
    // FLTK ends a menu array with an item whose label is null, which is also why the size is 8 for
    // seven entries.
    EXPECT_EQ(items[7].label(), nullptr);

    // choosing the second "Same" runs its own parameters
    choose_entry = 2;
    edit.mode = OBJ_SECTORS;
    ExecuteCommandByName("OpMenu");
    ASSERT_EQ(recorded_calls.size(), 1u);
    EXPECT_EQ(recorded_calls[0].params, std::vector<std::string>({"2"}));
}

// The home file replaces the install file as a whole; the two are not merged, so the same menu has
// one entry and not two.
TEST_F(OpMenus, HomeFileHidesInstallFile)
{
    WriteFile(install.file("operations.cfg"), "menu vertex V\nz \"from install\" T_Record\n");
    WriteFile(home.file("operations.cfg"), "menu vertex V\nz \"from home\" T_Other\n");
    M_LoadOperationMenus();
    const op_menu_t *menu = M_FindOperationMenu("vertex");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries.size(), 1u);
    EXPECT_STREQ(menu->entries[0].label, "from home");
}

TEST_F(OpMenus, MissingFileDisablesOpMenu)
{
    M_LoadOperationMenus();
    EXPECT_TRUE(op_menus_missing);
    // Cleared first, so that the empty text below shows OpMenu itself staying silent, even for a
    // named menu, where a loaded file would give "no such menu".
    StatusBar_Clear();
    ExecuteCommandByName("OpMenu", "line");
    EXPECT_EQ(shown_menu, nullptr);
    EXPECT_STREQ(Rec_StatusText(), "");
}

// EXPECT_EXIT runs each load in a child process, so the exit with code 2 does not end the test
// program. A menu without items is caught both when the next menu line begins, as with "first",
// and at the end of the file, as with "m".
TEST_F(OpMenus, FatalMistakes)
{
    struct
    {
        const char *text;
        const char *message;
    } cases[] = {
        {"menu first A\nmenu second B\nz \"x\" T_Record\n", "operations.cfg: no first items."},
        {"menu m M\nz\n", "operations.cfg: entry missing description."},
        {"menu m M\nz \"label\"\n", "operations.cfg: entry missing command name."},
        {"menu m M\n", "operations.cfg: no m items."},
    };
    for (const auto &c : cases)
    {
        WriteFile(install.file("operations.cfg"), c.text);
        EXPECT_EXIT(M_LoadOperationMenus(), testing::ExitedWithCode(2), c.message) << c.text;
    }
}

// The shipped files: every line reads, the default menus exist, and the commands that are registered
// have default keys.
TEST_F(OpMenus, ShippedFilesRead)
{
    install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";
    M_LoadOperationMenus();
    for (const char *name : {"line", "thing", "vertex", "sector", "render"})
    {
        const op_menu_t *menu = M_FindOperationMenu(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_FALSE(menu->entries.empty()) << name;
    }

    // Counted after the menus are loaded, so only messages from the bindings are searched.
    // Complaints about unknown commands are not in the list, since few commands are registered
    // here.
    int before = LogKeptCount();
    M_LoadBindings();
    std::string log = LogLinesSince(before);
    for (const char *bad : {"Syntax error", "cannot parse key name", "unknown context", "wrong context"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;

    for (const char *name : {"MetaKey", "OpMenu", "LastSelection"})
    {
        bool bound = false;
        // One binding in any context is enough.
        for (const binding_rec_t &b : all_bindings)
            bound |= (b.cmd == FindEditorCommand(name));
        EXPECT_TRUE(bound) << name;
    }
    // a binding of Escape would keep it from cancelling actions (read from the text, since the commands
    // of most lines are not all registered here)
    std::istringstream lines(ReadFile(install_dir + "/bindings.cfg"));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string context, key;
        // Blank lines fail the extraction, and lines whose first word starts with "#" are
        // comments; on the rest the second word is the key.
        if (words >> context >> key && context[0] != '#')
        {
            // KeyBase removes the modifiers, so Escape combined with Control or Shift is refused
            // too. A name that cannot be parsed gives 0 and passes here, but the log check above
            // catches it.
            EXPECT_NE(KeyBase(M_ParseKeyString(key.c_str())), 0xFF1B) << line;
        }
    }

    // The binding lists are global, so they are emptied to keep the shipped keys out of later
    // tests.
    all_bindings.clear();
    install_binds.clear();
}

} // namespace
