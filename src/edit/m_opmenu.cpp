// Operation menus: the pop-up menus of commands read from "operations.cfg" (one per edit mode and one
// for the 3D view) and the OpMenu command that pops one up at the pointer.
#include "edit/m_events.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "document/m_ui_seam.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Button.H>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

bool op_menus_missing = false;

static std::map<std::string, op_menu_t *> op_menus;

static const op_menu_item_t *PopupWithToolkit(const op_menu_t *menu)
{
    menu->widget->value((const Fl_Menu_Item *)nullptr);
    const Fl_Menu_Item *chosen = menu->widget->popup();
    if (!chosen) return nullptr;
    const op_menu_item_t *info = (const op_menu_item_t *)chosen->user_data();
    SYS_ASSERT(info);
    return info;
}

const op_menu_item_t *(*op_menu_popup)(const op_menu_t *menu) = &PopupWithToolkit;

const op_menu_t *M_FindOperationMenu(const char *name)
{
    auto it = op_menus.find(name);
    return it == op_menus.end() ? nullptr : it->second;
}

// The toolkit draws "&" as the mark of the underlined letter; a description shows it as written.
static char *MenuLabel(const char *label)
{
    std::string out;
    for (const char *p = label; *p; p++)
    {
        if (*p == '&') out += '&';
        out += *p;
    }
    return StringDup(out.c_str());
}

// Frees a menu with its widget, labels and entry records (the widget first: it shows the title).
static void FreeMenu(op_menu_t *menu)
{
    delete menu->widget;
    if (menu->items)
    {
        for (size_t i = 0; i < menu->entries.size(); i++)
            StringFree(menu->items[i].text);
        delete[] menu->items;
    }
    for (op_menu_entry_t &e : menu->entries)
    {
        StringFree(e.label);
        delete e.item;
    }
    StringFree(menu->name);
    StringFree(menu->title);
    delete menu;
}

void M_FreeOperationMenus()
{
    for (auto &it : op_menus)
        FreeMenu(it.second);
    op_menus.clear();
}

static void FinishMenu(op_menu_t *menu)
{
    if (menu->entries.empty()) FatalError("operations.cfg: no %s items.\n", menu->name);

    // The pop-up belongs to no group being built: it is adopted by the main window below, and a
    // group left current by whoever ran last must not take it as a child.
    Fl_Group *building = Fl_Group::current();
    Fl_Group::current(nullptr);
    Fl_Menu_Button *w = new Fl_Menu_Button(0, 0, 100, 20, menu->title);
    Fl_Group::current(building);
    w->type(0);
    w->box(FL_NO_BOX);
    w->textsize(16);
    w->hide();

    // The items are made here, one for each entry, rather than through the toolkit's add(), which
    // reads a label as a path and replaces an item of the same label.
    size_t count = menu->entries.size();
    Fl_Menu_Item *items = new Fl_Menu_Item[count + 1];
    memset((void *)items, 0, sizeof(Fl_Menu_Item) * (count + 1));
    for (size_t i = 0; i < count; i++)
    {
        const op_menu_entry_t &e = menu->entries[i];
        Fl_Menu_Item &it = items[i];
        if (e.divider)
        {
            it.text = StringDup("");
            it.flags = FL_MENU_INACTIVE | FL_MENU_DIVIDER;
        }
        else
        {
            it.text = MenuLabel(e.label);
            it.shortcut_ = e.shortcut;
            it.user_data_ = e.item;
        }
    }
    w->menu(items);

    menu->widget = w;
    menu->items = items;

    // a later menu of the same name replaces the earlier one
    op_menu_t *&slot = op_menus[menu->name];
    if (slot) FreeMenu(slot);
    slot = menu;
    MainWin_AdoptWidget(w);
}

static void ParseEntry(op_menu_t *menu, char **words, int count)
{
    int shortcut = 0;
    if (y_stricmp(words[0], "UNBOUND") != 0)
    {
        keyval_t key = M_ParseKeyString(words[0]);
        if (key) shortcut = M_KeyToShortcut(key);
    }

    if (count == 1) FatalError("operations.cfg: entry missing description.\n");
    if (count == 2) FatalError("operations.cfg: entry missing command name.\n");

    const command_entry_t *cmd = FindEditorCommand(words[2]);
    if (!cmd)
    {
        LogPrintf("operations.cfg: unknown function: %s\n", words[2]);
        return;
    }

    op_menu_item_t *item = new op_menu_item_t{};
    item->cmd = cmd;
    for (int i = 3; i < count && i - 3 < MAX_BIND_PARAMS; i++)
        snprintf(item->param[i - 3], MAX_BIND_LENGTH, "%s", words[i]);

    menu->entries.push_back(op_menu_entry_t{false, StringDup(words[1]), shortcut, item});
}

enum
{
    MAX_MENU_WORDS = 30,
};

// What a read has half made: a fatal error that leaves by throwing (a fuzz harness's trap) frees it on
// the way out.
struct menu_parse_t
{
    op_menu_t *menu = nullptr;
    char *words[MAX_MENU_WORDS] = {};
    int count = 0;

    ~menu_parse_t()
    {
        if (count > 0) M_FreeLine(words, count);
        if (menu) FreeMenu(menu);
    }
    // the menu goes to the list (FinishMenu takes it unless it ends the program first)
    void Finish()
    {
        op_menu_t *m = menu;
        FinishMenu(m);
        menu = nullptr;
    }
};

static void ParseMenuFile(FILE *fp)
{
    menu_parse_t p;
    static char line[2048];

    while (M_ReadTextLine(line, sizeof(line), fp))
    {
        p.count = M_ParseLine(line, p.words, MAX_MENU_WORDS, 1 /* strip quotes */);
        char **words = p.words;
        int count = p.count;

        if (count < 0)
        {
            LogPrintf("operations.cfg: failed parsing a line\n");
            p.count = 0;
            continue;
        }
        if (count == 0) continue;

        if (y_stricmp(words[0], "menu") == 0)
        {
            if (count < 3)
                LogPrintf("operations.cfg: bad menu line\n");
            else
            {
                if (p.menu) p.Finish();
                p.menu = new op_menu_t{StringDup(words[1]), StringDup(words[2]), {}, nullptr, nullptr};
            }
        }
        else if (p.menu && y_stricmp(words[0], "divider") == 0)
        {
            p.menu->entries.push_back(op_menu_entry_t{true, nullptr, 0, nullptr});
        }
        else if (p.menu)
        {
            ParseEntry(p.menu, words, count);
        }

        M_FreeLine(words, count);
        p.count = 0;
    }

    if (p.menu) p.Finish();
}

void M_LoadOperationMenus()
{
    LogPrintf("Loading Operation menus...\n");

    std::string path = home_dir + "/operations.cfg";
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp)
    {
        path = install_dir + "/operations.cfg";
        fp = fopen(path.c_str(), "r");
    }

    if (!fp)
    {
        op_menus_missing = true;
        Dialog_Notify("Installation problem: cannot find \"operaitons.cfg\" file!");
        return;
    }

    op_menus_missing = false;
    // closed also when a fatal error leaves the reader by throwing
    std::unique_ptr<FILE, int (*)(FILE *)> file(fp, fclose);
    ParseMenuFile(fp);
}

void CMD_OperationMenu()
{
    if (op_menus_missing) return;

    const char *name = CmdArg_Param[0];
    if (!name[0])
    {
        if (edit.render3d)
            name = "render";
        else
        {
            switch (edit.mode)
            {
            case OBJ_LINEDEFS:
                name = "line";
                break;
            case OBJ_VERTICES:
                name = "vertex";
                break;
            case OBJ_SECTORS:
                name = "sector";
                break;
            default:
                name = "thing";
                break;
            }
        }
    }

    const op_menu_t *menu = M_FindOperationMenu(name);
    if (!menu)
    {
        Beep("no such menu: %s", name);
        return;
    }

    op_menu_active = true;
    const op_menu_item_t *item = op_menu_popup(menu);
    op_menu_active = false;

    if (!item) return;

    ExecuteCommand(item->cmd, item->param[0], item->param[1], item->param[2], item->param[3]);
}
