// The project setup dialog (game, port, map format, resource slots; a short form when no IWAD can be
// found) and the "Port Settings" dialog for a port's executable.
#include "ui/ui_file.h"
#include "ui/ui_label.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "game/m_files.h"
#include "game/m_game.h"
#include "game/m_testmap.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>

// Runs two modal dialogs, each of which shows its window and pumps Fl::wait until a widget
// callback sets a flag. In the project dialog the choices depend on one another from top to
// bottom: the game decides the ports offered, and game and port together decide the map formats. A
// change therefore refills what lies below it, in the order PopulateIWADs, PopulatePort,
// PopulateMapFormat. The callbacks of that dialog find it through this static, set by the
// constructor and cleared by the destructor, so one can be open at a time. M_AskPortExe stores its
// result in the configuration itself.
UI_ProjectSetup *UI_ProjectSetup::that = nullptr;

static std::string PwadFolder()
{
    return UI_PwadFolder();
}

// The name behind a choice's entry: the entries show escaped names, the dialog keeps the names.
static const char *ChoiceText(Fl_Choice *ch)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    const std::vector<std::string> *names = nullptr;
    if (dlg && ch == dlg->iwad_choice) names = &dlg->iwad_names;
    if (dlg && ch == dlg->port_choice) names = &dlg->port_names;
    // The map format choice has no name list. Its entries are fixed texts that need no escaping,
    // so the label itself serves.
    if (!names)
    {
        const Fl_Menu_Item *item = ch->mvalue();
        return item ? item->label() : nullptr;
    }
    // The value is -1 while nothing is selected, which gives null. The returned pointer belongs to
    // the name list and dies when FillChoice refills that list, so callers copy it first.
    int v = ch->value();
    return v >= 0 && v < (int)names->size() ? (*names)[(size_t)v].c_str() : nullptr;
}

// Fills a choice with names, each shown as written; a name no label can show is left out. index is
// the position among names to select, and becomes the position of that entry (0 when it was left out).
static void FillChoice(Fl_Choice *ch, const std::vector<std::string> &names, int *index,
                       std::vector<std::string> *kept)
{
    kept->clear();
    int select = 0;
    for (size_t i = 0; i < names.size(); i++)
    {
        std::string label;
        if (!UI_LabelText(names[i], LABEL_MENU_ADD, &label)) continue;
        // The size of kept is the position this entry is about to take, as the push comes after.
        // With three names, the first left out and *index 2, the third finds one name in kept, so
        // select becomes 1.
        if ((int)i == *index) select = (int)kept->size();
        ch->add(label.c_str(), 0, nullptr);
        kept->push_back(names[i]);
    }
    *index = select;
}

static void project_cancel_cb(Fl_Widget *, void *)
{
    // Any non-zero action ends the loop in Run: 1 makes it return false, 2 true. The window itself
    // uses this callback too, so closing it counts as Cancel.
    UI_ProjectSetup::that->action = 1;
}
static void project_ok_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup::that->action = 2;
}

static void game_changed_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    const char *name = ChoiceText(dlg->iwad_choice);
    // A name without a known IWAD path counts as no game: game becomes empty, OK is disabled, and
    // the two refills below leave their choices empty.
    if (name && M_IwadPathFor(name))
    {
        dlg->game = name;
        dlg->ok_but->activate();
    }
    else
    {
        dlg->game.clear();
        dlg->ok_but->deactivate();
    }
    // The port goes first because PopulateMapFormat reads the port selected at that moment.
    dlg->PopulatePort();
    dlg->PopulateMapFormat();
}

static map_format_e FormatFromText(const char *text)
{
    // Matches words in the labels that PopulateMapFormat adds, so those labels must go on
    // containing "UDMF" and "Hexen". No selection and "Doom Format" both end as Doom.
    if (!text) return MAPF_Doom;
    if (strstr(text, "UDMF")) return MAPF_UDMF;
    if (strstr(text, "Hexen")) return MAPF_Hexen;
    return MAPF_Doom;
}

static void port_changed_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    if (const char *p = ChoiceText(dlg->port_choice)) dlg->port = p;
    // The current map_format is taken as the wish, so it survives the change if the new port
    // offers it too.
    dlg->PopulateMapFormat();
}

static void format_changed_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    dlg->map_format = FormatFromText(ChoiceText(dlg->format_choice));
}

static void find_iwad_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    std::string path, error;
    int r = UI_ChooseFile(CHOOSE_OPEN, "Pick file to open", WAD_FILTER, PwadFolder().c_str(), &path, &error);
    // A negative result is a failure with its text in error, 1 means nothing was picked, and
    // otherwise path holds the file.
    if (r < 0)
    {
        Dialog_Notify("Unable to open that wad:\n\n%s", error.c_str());
        return;
    }
    if (r == 1) return;

    // The game name comes from the file name: a file DOOM2.WAD gives "doom2", which must have a
    // definition under "games". The lowered string is owned here and has to be freed on both ways
    // out.
    char *game = StringLower(FindBaseName(path.c_str()));
    if (char *dot = strrchr(game, '.')) *dot = 0;
    if (!M_DefFileExists("games", game))
    {
        Dialog_Notify("That game is not supported (no definition file).\n\nPlease try again.");
        StringFree(game);
        return;
    }
    M_RememberIwad(path.c_str());
    // Saved at once and not on OK, so a later Cancel does not forget the IWAD.
    M_SaveMiscConfig();
    // Must be set before the refill, since PopulateIWADs takes game as the entry to select.
    dlg->game = game;
    StringFree(game);
    dlg->PopulateIWADs();
    dlg->PopulatePort();
    dlg->PopulateMapFormat();
}

static void setup_port_cb(Fl_Widget *, void *)
{
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    const char *game = ChoiceText(dlg->iwad_choice);
    const char *port = ChoiceText(dlg->port_choice);
    if (!game || !port)
    {
        fl_beep();
        return;
    }
    M_AskPortExe(port, game);
}

static void load_res_cb(Fl_Widget *, void *data)
{
    // The slot number itself travels in the user data pointer; it is no address. It counts from 0,
    // while the label beside the slot counts from 1.
    int r = (int)(long)data;
    SYS_ASSERT(UI_ProjectSetup::that);
    SYS_ASSERT(0 <= r && r < RES_NUM);
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    std::string path, error;
    // Each line of the filter is one description, a tab and a pattern, so the newline starts a
    // second file type.
    std::string filter = std::string(WAD_FILTER) + "\nVarnel defs\t*.ugh";
    int res =
        UI_ChooseFile(CHOOSE_OPEN, "Pick file to open", filter.c_str(), PwadFolder().c_str(), &path, &error);
    if (res < 0)
    {
        Dialog_Notify("Unable to open that wad:\n\n%s", error.c_str());
        return;
    }
    if (res == 1) return;
    // The full path is kept in res; the output shows just the file name.
    dlg->res[r] = path;
    dlg->res_name[r]->value(FindBaseName(path.c_str()));
}

static void kill_res_cb(Fl_Widget *, void *data)
{
    int r = (int)(long)data;
    SYS_ASSERT(UI_ProjectSetup::that);
    SYS_ASSERT(0 <= r && r < RES_NUM);
    UI_ProjectSetup *dlg = UI_ProjectSetup::that;
    if (dlg->res[r].empty()) return;
    dlg->res[r].clear();
    dlg->res_name[r]->value("");
}

UI_ProjectSetup::UI_ProjectSetup(bool new_project, bool missing_iwad)
    : UI_Escapable_Window(400, missing_iwad ? 200 : 440, new_project ? "New Project" : "Manage Project")
{
    that = this;
    callback(project_cancel_cb);
    // Moves the rows down to make room for the red banner: the IWAD row sits at 85 in the short
    // form and at 25 otherwise.
    int y0 = missing_iwad ? 60 : 0;

    if (missing_iwad)
    {
        Fl_Box *box = new Fl_Box(FL_FLAT_BOX, 15, 15, 370, 46, "No IWADs could be found.");
        box->color(FL_RED);
        box->labelcolor(FL_YELLOW);
        box->labelsize(18);
    }

    iwad_choice = new Fl_Choice(140, y0 + 25, 150, 29, "Game IWAD: ");
    iwad_choice->labelfont(FL_HELVETICA_BOLD);
    iwad_choice->callback(game_changed_cb);
    Fl_Button *find = new Fl_Button(305, y0 + 27, 75, 25, "Find");
    find->callback(find_iwad_cb);

    port_choice = new Fl_Choice(140, y0 + 62, 150, 29, "Source Port: ");
    port_choice->labelfont(FL_HELVETICA_BOLD);
    port_choice->callback(port_changed_cb);
    Fl_Button *setup = new Fl_Button(305, y0 + 64, 75, 25, "Setup");
    setup->callback(setup_port_cb);

    format_choice = new Fl_Choice(140, y0 + 99, 150, 29, "Map Type: ");
    format_choice->labelfont(FL_HELVETICA_BOLD);
    format_choice->callback(format_changed_cb);

    if (missing_iwad)
    {
        // These are hidden but still built, because the Populate methods fill them in the short
        // form as well and take port and map format from them.
        setup->hide();
        port_choice->hide();
        format_choice->hide();
    }
    else
    {
        Fl_Box *title = new Fl_Box(FL_NO_BOX, 15, y0 + 190, 185, 30, "Resource Files:");
        title->labelfont(FL_HELVETICA_BOLD);
        title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
        for (int r = 0; r < RES_NUM; r++)
        {
            int y = y0 + 220 + 35 * r;
            char label[16];
            snprintf(label, sizeof(label), "%d. ", r + 1);
            res_name[r] = new Fl_Output(55, y, 205, 25);
            // The label must be copied, as the buffer is a local of this loop and the widget would
            // otherwise keep a pointer to it.
            res_name[r]->copy_label(label);
            Fl_Button *kill = new Fl_Button(270, y, 30, 25, "x");
            kill->labelsize(20);
            kill->callback(kill_res_cb, (void *)(long)r);
            Fl_Button *load = new Fl_Button(315, y, 75, 25, "Load");
            load->callback(load_res_cb, (void *)(long)r);
        }
    }

    int by = missing_iwad ? 140 : 375;
    Fl_Group *bar = new Fl_Group(0, by, w(), h() - by);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    cancel_but = new Fl_Button(90, by + 14, 80, 35, missing_iwad ? "Quit" : "Cancel");
    cancel_but->callback(project_cancel_cb);
    ok_but = new Fl_Return_Button(240, by + 14, 80, 35, (!new_project && !missing_iwad) ? "Use" : "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(project_ok_cb);
    bar->end();
    end();
}

UI_ProjectSetup::~UI_ProjectSetup()
{
    // A dialog that is no longer the current one must not clear the pointer of its successor.
    if (that == this) that = nullptr;
}

void UI_ProjectSetup::PopulateIWADs()
{
    // The wish is the game already chosen here, then the one of the open project, then "doom2". It
    // is saved before game is cleared, and game stays empty if no IWAD can be listed.
    std::string keep = !game.empty() ? game : (!Game_name.empty() ? Game_name : "doom2");
    game.clear();
    iwad_choice->clear();

    int index = 0;
    // M_IwadChoices receives the address of index to fill in while the arguments are evaluated.
    // FillChoice gets the same address and reads it afterwards, so it sees the new position.
    FillChoice(iwad_choice, M_IwadChoices(&index, keep.c_str()), &index, &iwad_names);
    if (!iwad_names.empty())
    {
        iwad_choice->value(index);
        game = ChoiceText(iwad_choice);
    }
    if (game.empty())
        ok_but->deactivate();
    else
        ok_but->activate();
}

void UI_ProjectSetup::PopulatePort()
{
    std::string keep;
    // The selection has to be read before clear() below drops it.
    if (const char *sel = ChoiceText(port_choice))
        keep = sel;
    else if (!Port_name.empty())
        keep = Port_name;
    else
        keep = "vanilla";

    // This remains the result when there is no game or no port can be listed.
    port = "vanilla";
    port_choice->clear();
    if (game.empty()) return;

    const char *sel_game = ChoiceText(iwad_choice);
    if (!sel_game) sel_game = Game_name.c_str();
    std::string base = "doom2";
    // Ports are looked up by base game, not by the game itself; a game without a definition is
    // treated as "doom2".
    if (sel_game[0] && M_LookupGameDef(sel_game)) base = M_GetBaseGame(sel_game);

    int index = 0;
    FillChoice(port_choice, M_PortChoices(base.c_str(), &index, keep.c_str()), &index, &port_names);
    if (!port_names.empty())
    {
        port_choice->value(index);
        port = ChoiceText(port_choice);
    }
}

void UI_ProjectSetup::PopulateMapFormat()
{
    // MAPF_INVALID means nothing was chosen in this dialog yet, so the format of the current level
    // is the wish.
    map_format_e keep = map_format != MAPF_INVALID ? map_format : Level_format;
    format_choice->clear();

    if (game.empty())
    {
        map_format = MAPF_Doom;
        name_space.clear();
        return;
    }

    const char *sel_game = ChoiceText(iwad_choice);
    const char *sel_port = ChoiceText(port_choice);
    std::string base = "doom2";
    if (sel_game && M_LookupGameDef(sel_game)) base = M_GetBaseGame(sel_game);
    // A bit mask in which bit 1 << format is set for each format the port can use.
    usable_formats = M_PortMapFormats(base.c_str(), sel_port ? sel_port : "vanilla");
    SYS_ASSERT(usable_formats != 0);

    // Item positions depend on which formats are offered: with all three, Hexen is 1 and UDMF 2;
    // without Doom they are 0 and 1. A position of -1 means not offered.
    int hexen_item = -1, udmf_item = -1, count = 0;
    if (usable_formats & (1 << MAPF_Doom))
    {
        format_choice->add("Doom Format");
        count++;
    }
    if (usable_formats & (1 << MAPF_Hexen))
    {
        format_choice->add("Hexen Format");
        hexen_item = count++;
    }
    // A port that offers only UDMF gets it even with "udmftest" off, so the format is never invalid.
    if ((usable_formats & (1 << MAPF_UDMF)) && (opt_udmftest || count == 0))
    {
        format_choice->add("UDMF");
        udmf_item = count++;
    }

    // A wish that is not offered falls back to the first item.
    int pick = 0;
    if (keep == MAPF_Hexen && hexen_item >= 0) pick = hexen_item;
    if (keep == MAPF_UDMF && udmf_item >= 0) pick = udmf_item;
    if (count > 0) format_choice->value(pick);
    // Read back from the selected entry, so that map_format agrees with what the user sees and not
    // with the wish.
    map_format = FormatFromText(ChoiceText(format_choice));

    name_space.clear();
    port_def_c *pdef = M_LookupPortDef(sel_port ? sel_port : "vanilla");
    if (pdef) name_space = pdef->udmf_namespace;
    // A UDMF map needs a namespace, so one is supplied when the port names none.
    if (name_space.empty() && map_format == MAPF_UDMF) name_space = "Hexen";
}

void UI_ProjectSetup::PopulateResources()
{
    extra_res.clear();
    for (size_t r = 0; r < Resource_list.size(); r++)
    {
        if (r >= (size_t)RES_NUM)
        {
            // Resources beyond the slots cannot be shown, so they are set aside here instead of
            // being dropped.
            extra_res.push_back(Resource_list[r]);
            continue;
        }
        // The short form builds no resource outputs, so there may be nothing to fill.
        if (!res_name[r]) continue;
        res[r] = Resource_list[r];
        res_name[r]->value(FindBaseName(res[r].c_str()));
    }
}

bool UI_ProjectSetup::Run()
{
    PopulateIWADs();
    PopulatePort();
    PopulateMapFormat();
    PopulateResources();

    // FLTK wants the modal state set before the window is shown.
    set_modal();
    show();
    while (action == 0)
        Fl::wait(0.2);
    return action == 2;
}

// ---- Port Settings ----

class UI_PortPathDialog : public UI_Escapable_Window
{
  public:
    UI_PortPathDialog(const char *port, const char *game);

    Fl_Output *exe_display;
    Fl_Return_Button *ok_but;
    Fl_Button *cancel_but;
    // Empty means that nothing was chosen; M_AskPortExe decides by this whether to store a path.
    std::string exe_name;
    bool want_close = false;
    // A member because the box keeps a pointer to the label text, which must live as long as the
    // window.
    std::string label_text;

    // Takes both the stored path and a newly picked one. A path whose file is gone is still
    // displayed, but OK stays disabled until an existing file is picked.
    void SetPath(const std::string &path)
    {
        exe_name = path;
        exe_display->value(path.c_str());
        if (FileExists(path.c_str()))
            ok_but->activate();
        else
            ok_but->deactivate();
    }

    static void browse_callback(Fl_Widget *, void *data);
    static void cancel_callback(Fl_Widget *, void *data);
    static void accept_callback(Fl_Widget *, void *data);
};

UI_PortPathDialog::UI_PortPathDialog(const char *port, const char *game)
    : UI_Escapable_Window(560, 250, "Port Settings")
{
    callback(cancel_callback, this);
    label_text = "Setting up location of the executable (EXE) for " + M_PortDisplayName(port, game) + ".";

    Fl_Box *head = new Fl_Box(FL_NO_BOX, 20, 20, w() - 40, 30, label_text.c_str());
    head->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    Fl_Box *note =
        new Fl_Box(FL_NO_BOX, 20, 55, w() - 40, 30, "This is only needed for the Test Map command.");
    note->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

    exe_display = new Fl_Output(98, 100, w() - 200, 26, "Exe path: ");
    Fl_Button *find = new Fl_Button(w() - 80, 100, 60, 26, "Find");
    find->callback(browse_callback, this);

    Fl_Group *bar = new Fl_Group(0, h() - 60, w(), 70);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    cancel_but = new Fl_Button(w() - 260, h() - 45, 95, 30, "Cancel");
    cancel_but->callback(cancel_callback, this);
    ok_but = new Fl_Return_Button(w() - 120, h() - 45, 95, 30, "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(accept_callback, this);
    ok_but->deactivate();
    bar->end();
    end();
    // Equal minimum and maximum sizes keep the window from being resized.
    size_range(w(), h(), w(), h());
}

void UI_PortPathDialog::browse_callback(Fl_Widget *, void *data)
{
    UI_PortPathDialog *dlg = (UI_PortPathDialog *)data;
    std::string path, error;
    // Linux executables have no extension of their own: every file is offered.
    int r = UI_ChooseFile(CHOOSE_OPEN, "Pick the executable file", "Executables\t*", PwadFolder().c_str(),
                          &path, &error);
    if (r < 0)
    {
        Dialog_Notify("Unable to use that exe:\n\n%s", error.c_str());
        return;
    }
    if (r == 1) return;
    dlg->SetPath(path);
}

void UI_PortPathDialog::cancel_callback(Fl_Widget *, void *data)
{
    UI_PortPathDialog *dlg = (UI_PortPathDialog *)data;
    // Clearing the path is what marks the cancel, since want_close is set by OK as well. A path
    // stored earlier is left as it was.
    dlg->exe_name.clear();
    dlg->exe_display->value("");
    dlg->ok_but->deactivate();
    dlg->want_close = true;
}

void UI_PortPathDialog::accept_callback(Fl_Widget *, void *data)
{
    ((UI_PortPathDialog *)data)->want_close = true;
}

bool M_AskPortExe(const char *port, const char *game)
{
    UI_PortPathDialog *dlg = new UI_PortPathDialog(port, game);
    const char *key = QueryName(port, game);
    // Copied because the key is needed again after the modal loop, when other code has run in
    // between.
    std::string key_copy = key;
    if (char *old = M_PortExePath(key_copy.c_str(), false))
        if (old[0]) dlg->SetPath(old);

    dlg->set_modal();
    dlg->show();
    while (!dlg->want_close)
        Fl::wait(0.2);

    bool chosen = !dlg->exe_name.empty();
    if (chosen)
    {
        char *dest = M_PortExePath(key_copy.c_str(), true);
        // The path is stored absolute so that it does not depend on the current folder. The buffer
        // must hold 2048 bytes; a longer path is cut to 2047 characters and its terminator.
        snprintf(dest, 2048, "%s", M_AbsolutePath(dlg->exe_name.c_str()).c_str());
        M_SaveMiscConfig();
    }
    delete dlg;
    return chosen;
}
