// The main window's menu bar: seven menus whose entries run registered commands by name with fixed
// parameters, the "Given Files" and "Recent Files" submenus filled when the bar is built, and the rule
// that a key bound in the general context takes the shortcut away from its menu entry.
#ifndef VARNEL_UI_MENU_H
#define VARNEL_UI_MENU_H

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

// The command an ordinary entry runs: its name and up to two parameters ("" when not needed).
struct menu_command_t
{
    const char *name;
    const char *param1;
    const char *param2;
};

// Builds the menu bar at that box: text size 16, the shortcut rule, the file submenus.
Fl_Menu_Bar *Menu_Create(int x, int y, int w, int h);
// The item array of the bar: with only_registered, entries whose command is not registered are left
// out (with the separators they would leave dangling); the shortcut rule and file submenus applied.
Fl_Menu_Item *Menu_BuildItems(bool only_registered);
// Frees an item array of Menu_BuildItems with the labels and data of its file entries (the bar's own
// array lives as long as the program; tests free theirs).
void Menu_FreeItems(Fl_Menu_Item *items);
// Builds the main window's bar anew from the next turn of the toolkit's loop (the file lists changed;
// a menu's own callback may still be using the old items now).
void Menu_RefreshFileLists();
// The index of the first item whose label equals label ignoring case, -1 when none.
int Menu_FindItem(const Fl_Menu_Item *items, const char *label);
// The command of an ordinary entry, null for headers, separators and file entries.
const menu_command_t *Menu_ItemCommand(const Fl_Menu_Item *item);

// Runs a menu entry's command (by name through the command registry); tests put a recorder here.
extern bool (*menu_exec)(const char *name, const char *param1, const char *param2);

// What the two file submenus open: a given file at its first map, and a recent pick (set by start-up
// to the map-file commands; until then a choice is only logged).
struct recent_pick_c;
extern void (*menu_open_given)(const char *path);
extern void (*menu_open_recent)(recent_pick_c *pick);

// The callbacks of the two file submenus.
void Menu_GivenFileCallback(Fl_Widget *w, void *data);
void Menu_RecentFileCallback(Fl_Widget *w, void *data);

#endif
