// The native file chooser and the two map dialogs: the slot grid of "Choose Map" and the list of the
// levels of a WAD in "Open Map".
#include "ui/ui_file.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/m_config.h"
#include "document/w_wad.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/fl_ask.H>

#include <set>

// Runs the native chooser and two modal map dialogs. In both dialogs the callbacks only set action
// (1 cancel, 2 accept), while Run pumps events until it is non-zero and then reads the upper-cased
// name from map_name. CheckMapName keeps the OK button and the name's colour in step with the
// typed text. In the open dialog Populate first settles using_wad, on which the level buttons and
// the name check depend, so it has to run before CheckMapName. A WAD loaded there belongs to the
// dialog until Run hands it to the caller.
const char *const WAD_FILTER = "Wads\t*.[Ww][Aa][Dd]";

// path is written only when 0 is returned and error only on -1, so after a cancel both keep what
// the caller had in them. error may be null, path may not.
int UI_ChooseFile(int kind, const char *title, const char *filter, const char *start_dir, std::string *path,
                  std::string *error)
{
    Fl_Native_File_Chooser chooser;
    chooser.title(title);
    chooser.filter(filter);
    if (kind == CHOOSE_OPEN)
        chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
    else
    {
        chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
        if (kind == CHOOSE_SAVE_CONFIRM) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    }
    if (start_dir && start_dir[0]) chooser.directory(start_dir);

    switch (chooser.show())
    {
    case -1:
        // errmsg() can be null, and a std::string must not be assigned from a null pointer.
        if (error) *error = chooser.errmsg() ? chooser.errmsg() : "";
        return -1;
    case 1:
        return 1;
    default:
        *path = chooser.filename();
        return 0;
    }
}

std::string UI_PwadFolder()
{
    if (Pwad_name.empty()) return "";
    char dir[2048];
    GetDirectoryPart(dir, sizeof(dir), Pwad_name.c_str());
    return dir;
}

// name must not be null. "E1M1" and "MAP01_B" pass; "", "1MAP" and a name of nine characters do
// not. Lower case passes too, as the dialogs upper-case the result.
bool ValidMapName(const char *name)
{
    size_t len = strlen(name);
    if (len < 1 || len > 8) return false;
    // The cast keeps bytes above 127 from reaching isalpha as negative values, and the test
    // against 128 refuses accented letters that some locales count as alphabetic.
    if (!isalpha((unsigned char)name[0]) || (unsigned char)name[0] >= 128) return false;
    for (const char *p = name; *p; p++)
        if (!(isalnum((unsigned char)*p) || *p == '_') || (unsigned char)*p >= 128) return false;
    return true;
}

static const Fl_Color FREE_SLOT = fl_rgb_color(0x33, 0xFF, 0xAA);

static void choose_cancel_cb(Fl_Widget *, void *data)
{
    ((UI_ChooseMap *)data)->action = 1;
}

// Tests only the form of the name. A clash with a level of rename_wad is held off by CheckMapName,
// which leaves the button inactive.
static void choose_ok_cb(Fl_Widget *, void *data)
{
    UI_ChooseMap *dlg = (UI_ChooseMap *)data;
    if (ValidMapName(dlg->map_name->value()))
        dlg->action = 2;
    else
        fl_beep();
}

static void choose_input_cb(Fl_Widget *, void *data)
{
    ((UI_ChooseMap *)data)->CheckMapName();
}

// A slot button's label is the map name itself, so one click both fills the field and ends Run,
// without a press of OK.
static void choose_slot_cb(Fl_Widget *w, void *data)
{
    UI_ChooseMap *dlg = (UI_ChooseMap *)data;
    dlg->map_name->value(w->label());
    dlg->action = 2;
}

UI_ChooseMap::UI_ChooseMap(const char *initial_name, Wad_file *rename_wad_)
    : UI_Escapable_Window(420, 385, "Choose Map"), rename_wad(rename_wad_)
{
    callback(choose_cancel_cb, this);

    map_name = new Fl_Input(120, 35, 120, 25, "Map slot: ");
    map_name->labelfont(FL_HELVETICA_BOLD);
    map_name->when(FL_WHEN_CHANGED);
    map_name->callback(choose_input_cb, this);

    // Left empty here and ended at once, so that the widgets made next go into the window and not
    // into the grid; PopulateButtons fills it later.
    button_grid = new Fl_Group(0, 60, w(), 320);
    button_grid->end();

    Fl_Group *bar = new Fl_Group(0, 320, 420, 65);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    Fl_Button *cancel = new Fl_Button(75, 337, 100, 35, "Cancel");
    cancel->callback(choose_cancel_cb, this);
    ok_but = new Fl_Return_Button(260, 337, 100, 35, "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(choose_ok_cb, this);
    bar->end();
    end();

    map_name->value(initial_name ? initial_name : "");
    map_name->take_focus();
    // Has to come after ok_but exists and the initial name is set. An empty initial name turns the
    // new button, active by default, off.
    CheckMapName();
}

// Adds to the grid without clearing it, so it is meant to be called once per dialog. test_wad may
// be null, in which case each slot counts as free.
void UI_ChooseMap::PopulateButtons(char format, Wad_file *test_wad)
{
    Fl_Color used = (gui_theme == 2) ? fl_rgb_color(0xFF, 0x11, 0x11) : fl_rgb_color(0xFF, 0x88, 0x88);
    // begin and end of an inner group leave the window itself current, which would take in (and,
    // once the dialog is gone, crash) the next widget made anywhere
    Fl_Group *outer = Fl_Group::current();
    button_grid->begin();
    for (int col = 0; col < 5; col++)
    {
        for (int row = 0; row < 8; row++)
        {
            char name[16];
            if (format == 'E')
            {
                // Two rows make an episode: maps 1 to 5, then 6 to 9. Row 3, column 2 gives
                // episode 2, map 8, so "E2M8"; column 4 of the second row would be map 10 and is
                // left out.
                int ep = row / 2 + 1;
                int map = (row & 1) ? 6 + col : 1 + col;
                if (map > 9) continue;
                snprintf(name, sizeof(name), "E%dM%d", ep, map);
            }
            else
            {
                // The rows hold 1-5, 6-9, 10-14, 15-19 and so on up to 30-32, so from the third
                // row on each starts at a multiple of five.
                int num;
                if (row == 0)
                    num = 1 + col;
                else if (row == 1)
                    num = 6 + col;
                else
                    num = 10 + (row - 2) * 5 + col;
                // Row 1, column 4 would be a second MAP10, since row 2 starts with it; row 6 stops
                // after MAP32 and row 7 stays empty.
                if ((row == 1 && col == 4) || row == 7 || num > 32) continue;
                snprintf(name, sizeof(name), "MAP%02d", num);
            }
            // Every second row adds a gap of 10 pixels, which sets the episodes apart: row 5 lies
            // at 80 + 120 + 20 = 220.
            Fl_Button *b = new Fl_Button(30 + 72 * col, 80 + 24 * row + 10 * (row / 2), 60, 20);
            // name is a buffer of this loop pass, so the button needs its own copy; label() would
            // keep only the pointer.
            b->copy_label(name);
            b->callback(choose_slot_cb, this);
            if (test_wad && test_wad->LevelFind(name) >= 0)
            {
                // When renaming, a taken slot cannot be clicked at all; otherwise it is only
                // coloured and may still be chosen.
                if (rename_wad)
                    b->deactivate();
                else
                    b->color(used);
            }
            else
                b->color(FREE_SLOT);
        }
    }
    button_grid->end();
    Fl_Group::current(outer);
}

void UI_ChooseMap::CheckMapName()
{
    const char *name = map_name->value();
    bool ok = ValidMapName(name) && !(rename_wad && rename_wad->LevelFind(name) >= 0);
    // The button's state and the text colour change together, so the button alone tells whether
    // anything has to be updated.
    if (ok == (bool)ok_but->active()) return;
    if (ok)
    {
        ok_but->activate();
        map_name->textcolor(FL_FOREGROUND_COLOR);
    }
    else
    {
        ok_but->deactivate();
        map_name->textcolor(FL_RED);
    }
    map_name->redraw();
}

// Nothing here sets action back to 0, so a dialog object serves for one Run.
std::string UI_ChooseMap::Run()
{
    set_modal();
    show();
    while (action == 0)
        Fl::wait(0.2);
    if (action == 1) return "";
    char *up = StringUpper(map_name->value());
    // The upper-cased text is a separate buffer: it is copied into result before StringFree
    // releases it.
    std::string result = up;
    StringFree(up);
    return result;
}

// ---- Open Map ----

static void open_cancel_cb(Fl_Widget *, void *data)
{
    ((UI_OpenMap *)data)->action = 1;
}

static void open_ok_cb(Fl_Widget *, void *data)
{
    UI_OpenMap *dlg = (UI_OpenMap *)data;
    if (dlg->using_wad && ValidMapName(dlg->map_name->value()))
        dlg->action = 2;
    else
        fl_beep();
}

static void open_level_cb(Fl_Widget *w, void *data)
{
    UI_OpenMap *dlg = (UI_OpenMap *)data;
    if (!dlg->using_wad) return;
    dlg->map_name->value(w->label());
    dlg->action = 2;
}

static void open_input_cb(Fl_Widget *, void *data)
{
    ((UI_OpenMap *)data)->CheckMapName();
}

// Populate may switch using_wad to another WAD, so the typed name has to be checked again
// afterwards.
static void open_look_cb(Fl_Widget *, void *data)
{
    UI_OpenMap *dlg = (UI_OpenMap *)data;
    dlg->Populate();
    dlg->CheckMapName();
}

static void open_load_cb(Fl_Widget *, void *data)
{
    UI_OpenMap *dlg = (UI_OpenMap *)data;
    dlg->LoadFile();
    dlg->CheckMapName();
}

UI_OpenMap::UI_OpenMap() : UI_Escapable_Window(420, 475, "Open Map")
{
    callback(open_cancel_cb, this);

    Fl_Box *b = new Fl_Box(FL_NO_BOX, 15, 15, 270, 20, "PWAD file:");
    b->labelfont(FL_HELVETICA_BOLD);
    b->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    pwad_name = new Fl_Output(20, 40, 295, 26);
    Fl_Button *load = new Fl_Button(330, 39, 65, 28, "Load");
    load->callback(open_load_cb, this);

    look_where = new Fl_Choice(130, 80, 190, 25, "Find map in:  ");
    look_where->labelfont(FL_HELVETICA_BOLD);
    look_where->add("the PWAD above|the Game IWAD|the Resource wads");
    // Without an edited PWAD the first entry would have nothing to list, so the dialog starts on
    // the game IWAD.
    look_where->value(edit_wad ? 0 : 1);
    look_where->callback(open_look_cb, this);

    map_name = new Fl_Input(99, 125, 100, 26, "Map slot: ");
    map_name->labelfont(FL_HELVETICA_BOLD);
    map_name->when(FL_WHEN_CHANGED);
    map_name->callback(open_input_cb, this);

    Fl_Box *avail = new Fl_Box(FL_NO_BOX, 230, 125, 180, 26, "Available maps:");
    avail->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

    button_grid = new Fl_Scroll(5, 165, w() - 10, 230);
    button_grid->type(Fl_Scroll::VERTICAL);
    button_grid->box(FL_FLAT_BOX);
    button_grid->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    button_grid->end();

    Fl_Group *bar = new Fl_Group(0, h() - 70, w(), 70);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    Fl_Button *cancel = new Fl_Button(75, h() - 50, 100, 35, "Cancel");
    cancel->callback(open_cancel_cb, this);
    ok_but = new Fl_Return_Button(260, h() - 50, 100, 34, "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(open_ok_cb, this);
    bar->end();
    end();

    // using_wad is still null, so this turns OK off; Run checks again once Populate has chosen a
    // WAD.
    CheckMapName();
}

UI_OpenMap::~UI_OpenMap()
{
    delete loaded_wad;
}

void UI_OpenMap::Populate()
{
    // The grid starts out with the "no maps" text, and PopulateButtons removes it only when the
    // WAD has levels.
    button_grid->label("\n\n\n\n\nNO   MAPS   FOUND");
    button_grid->clear();
    using_wad = nullptr;

    switch (look_where->value())
    {
    case 1:
        using_wad = game_wad;
        break;
    case 2:
        // Searches from the end of master_dir down to index 1 and takes the first WAD with levels,
        // so only that one is listed. While a PWAD is edited, the last entry is passed over. If
        // none has levels, using_wad stays null and OK stays off.
        for (int i = (int)master_dir.size() - 1; i >= 1; i--)
        {
            Wad_file *wad = master_dir[i];
            if (edit_wad && i == (int)master_dir.size() - 1) continue;
            if (wad->LevelCount() > 0)
            {
                using_wad = wad;
                break;
            }
        }
        break;
    default:
        // A WAD loaded in this dialog goes before the edited one; both may be null.
        using_wad = loaded_wad ? loaded_wad : edit_wad;
        break;
    }
    if (using_wad) PopulateButtons();
    button_grid->init_sizes();
    button_grid->redraw();
}

void UI_OpenMap::PopulateButtons()
{
    SYS_ASSERT_MSG(using_wad, ("Assertion (wad) failed\n"));
    if (using_wad->LevelCount() == 0) return;
    button_grid->label("");

    // The set sorts the names and drops duplicates; the row breaks below rely on related names
    // being neighbours.
    std::set<std::string> names;
    for (int i = 0; i < using_wad->LevelCount(); i++)
    {
        Lump_c *lump = using_wad->GetLump(using_wad->LevelHeader((int16_t)i));
        if (lump) names.insert(lump->Name());
    }

    // begin and end of an inner group leave the window itself current, which would take in (and,
    // once the dialog is gone, crash) the next widget made anywhere
    Fl_Group *outer = Fl_Group::current();
    button_grid->begin();
    int col = 0, row = 0;
    std::string prev;
    for (const std::string &name : names)
    {
        if (!prev.empty())
        {
            // A row ends after five buttons or where the group changes: another first letter,
            // another episode digit (E1M9 to E2M1), or else another fourth character, as from
            // MAP09 to MAP10. Thus MAP01-05, MAP06-09 and MAP10-14 get rows of their own. Names of
            // up to three characters with the same first letter simply run on.
            bool new_row = (col >= 5);
            if (!new_row)
            {
                if (toupper((unsigned char)name[0]) != toupper((unsigned char)prev[0]))
                    new_row = true;
                else if (toupper((unsigned char)name[0]) == 'E')
                    new_row = name.size() > 1 && prev.size() > 1 && name[1] != prev[1];
                else if (!(name.size() <= 3 && prev.size() <= 3))
                    new_row = (name.size() > 3 ? name[3] : 0) != (prev.size() > 3 ? prev[3] : 0);
            }
            if (new_row)
            {
                row++;
                col = 0;
            }
        }
        // Children are placed in window coordinates, hence the grid's own x and y are added.
        Fl_Button *b = new Fl_Button(button_grid->x() + 25 + 72 * col,
                                     button_grid->y() + 5 + 24 * row + 8 * (row / 2), 60, 20);
        b->copy_label(name.c_str());
        b->color(FREE_SLOT);
        b->callback(open_level_cb, this);
        col++;
        prev = name;
    }
    button_grid->end();
    Fl_Group::current(outer);
}

// Unlike in the slot dialog, the name must belong to an existing level of using_wad.
void UI_OpenMap::CheckMapName()
{
    const char *name = map_name->value();
    bool ok = using_wad && ValidMapName(name) && using_wad->LevelFind(name) >= 0;
    if (ok == (bool)ok_but->active()) return;
    if (ok)
    {
        ok_but->activate();
        map_name->textcolor(FL_FOREGROUND_COLOR);
    }
    else
    {
        ok_but->deactivate();
        map_name->textcolor(FL_RED);
    }
    map_name->redraw();
}

// The WAD loaded before is replaced only once the new one has opened and has levels, so a failure
// or cancel leaves the dialog as it was.
void UI_OpenMap::LoadFile()
{
    std::string path, error;
    int r =
        UI_ChooseFile(CHOOSE_OPEN, "Pick file to open", WAD_FILTER, UI_PwadFolder().c_str(), &path, &error);
    if (r < 0)
    {
        LogPrintf("Open Map: error choosing file:\n");
        LogPrintf("   %s\n", error.c_str());
        Dialog_Notify("Unable to open the map:\n\n%s", error.c_str());
        return;
    }
    if (r == 1)
    {
        LogPrintf("Open Map: cancelled by user\n");
        return;
    }
    // A file already open (the IWAD, a resource, the PWAD itself) must not be opened a second time
    // for writing.
    if (MasterDir_HaveFilename(path.c_str()))
    {
        Dialog_Notify("Unable to open the map:\n\nFile already in use");
        return;
    }
    Wad_file *wad = Wad_file::Open(path.c_str(), 'a');
    if (!wad)
    {
        Dialog_Notify("Unable to open the chosen WAD file.\n\nPlease try again.");
        return;
    }
    if (wad->LevelCount() == 0)
    {
        Dialog_Notify("The chosen WAD contains no levels.\n\nPlease try again.");
        // The dialog has not taken this WAD over yet, so it is released here.
        delete wad;
        return;
    }
    // using_wad may still point to the deleted WAD until Populate below sets it anew, so nothing
    // in between may use it.
    delete loaded_wad;
    loaded_wad = wad;
    pwad_name->value(FindBaseName(wad->PathName()));
    // Setting the value does not run the choice's callback, so Populate is called directly.
    look_where->value(0);
    Populate();
}

Wad_file *UI_OpenMap::Run(std::string *map_v, bool *did_load)
{
    map_v->clear();
    *did_load = false;
    if (edit_wad) pwad_name->value(FindBaseName(edit_wad->PathName()));
    Populate();
    CheckMapName();

    set_modal();
    show();
    while (action == 0)
        Fl::wait(0.2);

    if (action == 2 && using_wad)
    {
        char *up = StringUpper(map_name->value());
        *map_v = up;
        StringFree(up);
        if (using_wad == loaded_wad)
        {
            *did_load = true;
            // The caller now owns the WAD; clearing the pointer keeps the delete below and the
            // destructor from freeing it.
            loaded_wad = nullptr;
        }
    }
    else
        using_wad = nullptr;

    // Frees a WAD that was loaded but not used, after a cancel or when the map was picked from
    // another source, such as the game IWAD.
    delete loaded_wad;
    loaded_wad = nullptr;
    return using_wad;
}
