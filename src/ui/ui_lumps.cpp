// The text-lump command: which lump a name stands for, the lump chooser, the editor loop that stores
// each save, and adding a BEHAVIOR lump from a compiled script file.
#include "ui/ui_lumps.h"

#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/m_ui_seam.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "ui/ui_file.h"
#include "ui/ui_tedit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>

#include <cctype>
#include <cstring>

// Edits lumps as text and loads compiled scripts into the level. EditLump_Command gets a name from
// a flag, a parameter or the chooser, then runs the editor until it returns something other than a
// save. The names MapHeader and MapScripts stand for HeaderData and ScriptsData in memory; other
// names are lumps read from and written to a WAD. ValidLumpName is applied by both the chooser and
// the command. Changes to the header, scripts or behavior data set level_modified.
static const char *const reserved_lump_names[] = {
    "__VARNEL", "THINGS",   "VERTEXES", "LINEDEFS", "SECTORS", "SIDEDEFS", "SEGS",     "SSECTORS", "NODES",
    "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS",  "TEXTMAP", "ENDMAP",   "ZNODES",   "PLAYPAL",  "COLORMAP",
    "TINTTAB",  "PNAMES",   "TEXTURE1", "TEXTURE2", "GENMIDI", "DMXGUS",   "DMXGUSC",  "DEMO1",    "DEMO2",
    "DEMO3",    "DEMO4",    "ENDOOM",   "ENDBOOM",  "HELP",    "HELP1",    "CREDIT",   "CONBACK",  "VICTORY",
    "VICTORY2", "BOSSBACK", "TITLEPIC", "INTERPIC", "ENDPIC",  "STBAR",    "M_DOOM",   "M_EPI1",   "M_EPI2",
    "M_EPI3",   "M_EPI4",   "TRANMAP",  "WATERMAP", "FOGMAP",  "ANIMATED", "SWITCHES", "DIALOGUE", "SNDCURVE",
    "TITLEMAP", "AUTOPAGE", "STARTUP",
};

// The order is the layout of the chooser: three names to a row.
static const char *const known_text_lumps[] = {
    "MAPINFO",  "ZMAPINFO", "EMAPINFO", "DEHACKED",  "OPTIONS",  "MUSINFO",
    "RSCRIPT",  "S_SKIN",   "",         "DECORATE",  "LANGUAGE", "SNDINFO",
    "ANIMDEFS", "GLDEFS",   "SBARINFO", "DECALDEFS", "FONTDEFS", "MODELDEF",
};

// MAPxx and ExMy in any letter case: the names of map slots.
static bool LooksLikeMapName(const char *name)
{
    auto digits = [](const char *p)
    {
        // With no digits left the name does not match, so "MAP" alone is not a map name; "MAPINFO"
        // fails at its "I".
        if (!*p) return false;
        for (; *p; p++)
            if (!isdigit((unsigned char)*p)) return false;
        return true;
    };
    if (y_strnicmp(name, "MAP", 3) == 0 && digits(name + 3)) return true;
    // One episode digit, then one or more map digits: E1M1 and E1M10 both match. The tests run
    // left to right and stop at the first mismatch, so a short name is not read past its end.
    return toupper((unsigned char)name[0]) == 'E' && isdigit((unsigned char)name[1]) &&
           toupper((unsigned char)name[2]) == 'M' && digits(name + 3);
}

bool ValidLumpName(const char *name)
{
    size_t len = strlen(name);
    if (len < 1 || len > 8) return false;

    for (const char *r : reserved_lump_names)
        if (y_stricmp(name, r) == 0) return false;

    // Refuses marker names with one or two characters in front: "S_START" matches from 1,
    // "SS_START" from 2.
    if (len > 3)
        for (int from = 1; from <= 2; from++)
            if (y_stricmp(name + from, "_START") == 0 || y_stricmp(name + from, "_END") == 0) return false;

    // The limit of 128 also keeps out accented letters that isalnum may accept in some locales.
    for (const char *p = name; *p; p++)
        if (!(isalnum((unsigned char)*p) || *p == '_') || (unsigned char)*p >= 128) return false;

    // a level's header or GL lump replaced as text would leave its level broken
    if (LooksLikeMapName(name) || y_strnicmp(name, "GL_", 3) == 0) return false;
    return true;
}

// ---- the chooser ----

static void chooser_cancel_cb(Fl_Widget *, void *data)
{
    ((UI_ChooseTextLump *)data)->action = 1;
}

static void chooser_ok_cb(Fl_Widget *, void *data)
{
    // Enter reaches this too, through the return button. For a bad name action stays 0, so the
    // dialog remains open.
    UI_ChooseTextLump *dlg = (UI_ChooseTextLump *)data;
    if (UI_ChooseTextLump::Acceptable(dlg->lump_name->value()))
        dlg->action = 2;
    else
        fl_beep();
}

static void chooser_input_cb(Fl_Widget *, void *data)
{
    ((UI_ChooseTextLump *)data)->CheckName();
}

static void chooser_button_cb(Fl_Widget *w, void *data)
{
    UI_ChooseTextLump *dlg = (UI_ChooseTextLump *)data;
    dlg->lump_name->value(w->label());
    dlg->action = 2;
}

static void chooser_special_cb(Fl_Widget *w, void *data)
{
    UI_ChooseTextLump *dlg = (UI_ChooseTextLump *)data;
    // At 9 and 10 characters these names are too long for a lump, so they cannot clash with a name
    // accepted from the input.
    dlg->lump_name->value(strcmp(w->label(), "Map Header") == 0 ? "MapHeader" : "MapScripts");
    dlg->action = 2;
}

UI_ChooseTextLump::UI_ChooseTextLump() : UI_Escapable_Window(420, 385, "Choose Text Lump")
{
    // Closing the window must count as Cancel: merely hiding it would leave Run waiting with
    // action still 0.
    callback(chooser_cancel_cb, this);

    lump_name = new Fl_Input(170, 20, 120, 25, "Enter lump name: ");
    lump_name->labelfont(FL_HELVETICA_BOLD);
    lump_name->when(FL_WHEN_CHANGED);
    lump_name->callback(chooser_input_cb, this);

    Fl_Box *heading = new Fl_Box(FL_NO_BOX, 15, 55, 270, 25, "Or select one of these lumps:");
    heading->labelfont(FL_HELVETICA_BOLD);
    heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    button_grid = new Fl_Group(0, 90, w(), 205);
    // Must run before end(), while button_grid is the current group, so that the new buttons
    // become its children.
    PopulateButtons();
    button_grid->end();

    Fl_Group *bar = new Fl_Group(0, 320, 420, 65);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    Fl_Button *cancel = new Fl_Button(75, 337, 100, 35, "Cancel");
    cancel->callback(chooser_cancel_cb, this);
    ok_but = new Fl_Return_Button(260, 337, 100, 35, "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(chooser_ok_cb, this);
    ok_but->deactivate();
    bar->end();
    end();

    lump_name->take_focus();
}

void UI_ChooseTextLump::PopulateButtons()
{
    int count = (int)(sizeof(known_text_lumps) / sizeof(known_text_lumps[0]));
    for (int i = 0; i < count; i++)
    {
        // An empty entry gets no button but still uses up its cell, since row and column come from
        // the index.
        if (!known_text_lumps[i][0]) continue;
        int row = i / 3, col = i % 3;
        // Rows from the fourth on sit 15 pixels lower. Index 9 is row 3, column 0, so its button
        // is at x 40, y 90 + 75 + 15 = 180.
        int y = 90 + 25 * row + (row >= 3 ? 15 : 0);
        Fl_Button *b = new Fl_Button(40 + 120 * col, y, 100, 20, known_text_lumps[i]);
        b->color(FL_YELLOW);
        b->callback(chooser_button_cb, this);
    }

    Fl_Button *header = new Fl_Button(60, 270, 120, 25, "Map Header");
    header->color(FL_YELLOW);
    header->callback(chooser_special_cb, this);

    Fl_Button *scripts = new Fl_Button(230, 270, 120, 25, "Map Scripts");
    scripts->callback(chooser_special_cb, this);
    if (Level_format == MAPF_Hexen)
        scripts->color(FL_YELLOW);
    else
        scripts->deactivate();
}

bool UI_ChooseTextLump::Acceptable(const char *name)
{
    // The current level's name fails ValidLumpName when it looks like a map slot, but is accepted
    // here because the command turns it into MapHeader. The test of name[0] keeps an empty input
    // from matching an empty level name.
    return ValidLumpName(name) || (name[0] && y_stricmp(name, Level_name.c_str()) == 0);
}

void UI_ChooseTextLump::CheckName()
{
    bool ok = Acceptable(lump_name->value());
    // Does nothing until the name changes between acceptable and not, which saves a redraw on each
    // key.
    if (ok == (ok_but->active() != 0)) return;
    if (ok)
    {
        ok_but->activate();
        lump_name->textcolor(FL_BLACK);
    }
    else
    {
        ok_but->deactivate();
        lump_name->textcolor(FL_RED);
    }
    lump_name->redraw();
}

std::string UI_ChooseTextLump::Run()
{
    // Has to be set before show() to take effect.
    set_modal();
    show();
    lump_name->take_focus();
    // The button and window callbacks set action; 1 is cancel and gives an empty string, 2 returns
    // the name.
    while (action == 0)
        Fl::wait(0.2);
    hide();
    if (action == 1) return "";
    return lump_name->value();
}

// ---- the command ----

void EditLump_Command()
{
    // Flags win over the parameter, and the chooser opens only when neither gives a name. A first
    // parameter starting with '/' is not taken as a name.
    std::string name;
    if (Exec_HasFlag("/header"))
        name = "MapHeader";
    else if (Exec_HasFlag("/scripts"))
        name = "MapScripts";
    else if (CmdArg_Param[0][0] && CmdArg_Param[0][0] != '/')
    {
        name = CmdArg_Param[0];
        // the current map's own name stands for its header
        if (y_stricmp(name.c_str(), Level_name.c_str()) == 0) name = "MapHeader";
    }
    else
    {
        UI_ChooseTextLump chooser;
        name = chooser.Run();
        if (name.empty()) return;
        if (y_stricmp(name.c_str(), Level_name.c_str()) == 0) name = "MapHeader";
    }

    // An exact match, made before other names are upper-cased below.
    bool header = name == "MapHeader";
    bool scripts = name == "MapScripts";

    // Needed although the chooser disables its button, because the flag or a parameter can also
    // ask for the scripts.
    if (scripts && Level_format != MAPF_Hexen)
    {
        Dialog_Notify("A per-level SCRIPTS lump can only be created on a Hexen format map.");
        return;
    }

    // Without an edit WAD the game WAD's lumps can still be viewed, but the editor is then
    // read-only.
    Wad_file *wad = edit_wad ? edit_wad : game_wad;

    if (!header && !scripts)
    {
        for (char &c : name)
            c = (char)toupper((unsigned char)c);
        // a level's header in this WAD, under any name, stays with its level
        if (!ValidLumpName(name.c_str()) || (wad && wad->LevelFind(name.c_str()) >= 0))
        {
            Beep("Invalid lump: '%s'", name.c_str());
            return;
        }
        // Only ordinary lumps need a WAD here; the header and scripts come from memory.
        if (!wad) return;
    }

    UI_TextEditor *editor = new UI_TextEditor();
    editor->read_only = !edit_wad || edit_wad->IsReadOnly();

    if (header)
    {
        editor->LoadMemory(HeaderData);
        editor->SetTitle(Level_name.c_str());
    }
    else if (scripts)
    {
        editor->LoadMemory(ScriptsData);
        editor->SetTitle("SCRIPTS");
    }
    else
    {
        if (!editor->LoadLump(wad, name.c_str()))
        {
            delete editor;
            return;
        }
        editor->SetTitle(name.c_str());
    }

    // A result of 1 is a request to save. The text is stored and the same editor runs again, until
    // another result ends the loop.
    while (editor->Run() == 1)
    {
        // The pointer was taken before the editor ran; a save must go to the WAD that is still
        // being edited.
        SYS_ASSERT(wad == edit_wad);
        if (header || scripts)
        {
            editor->SaveMemory(header ? HeaderData : ScriptsData);
            level_modified = 1;
            editor->has_changes = false;
        }
        else if (editor->SaveLump(wad, name.c_str()))
        {
            // Cleared only when SaveLump succeeds; after a failure the text still counts as
            // unsaved when the editor runs again.
            editor->has_changes = false;
        }
    }
    delete editor;
}

bool AddBehavior_FromFile(const char *path)
{
    int length = 0;
    uint8_t *data = FileLoad(path, &length);
    if (!data)
    {
        Dialog_Notify("Read error while loading file.");
        return false;
    }

    const char *problem = nullptr;
    // The length tests come first, so the marker is compared only when its three bytes exist. A
    // 10-byte file is reported as too short, whatever it holds.
    if (length == 0)
        problem = "file is empty";
    else if (length < 24)
        problem = "file is too short / truncated";
    else if (memcmp(data, "ACS", 3) != 0)
        problem = "bad header marker";
    if (problem)
    {
        FileFree(data);
        Dialog_Notify("This file is not valid ACS bytecode.\n(%s)", problem);
        return false;
    }

    // Replaces any earlier behavior data with a copy, so the loaded buffer can be freed. A
    // rejected file leaves the old data and level_modified as they were.
    BehaviorData.assign(data, data + length);
    FileFree(data);
    level_modified = 1;
    return true;
}

void AddBehavior_Command()
{
    if (Level_format != MAPF_Hexen)
    {
        Dialog_Notify("A BEHAVIOR lump can only be added to a Hexen format map.");
        return;
    }

    std::string path, error;
    int r = UI_ChooseFile(CHOOSE_OPEN, "Pick bytecode file to insert", "", UI_PwadFolder().c_str(), &path,
                          &error);
    // A negative result is an error and is reported; a positive one ends the command silently.
    if (r < 0) Dialog_Notify("Unable to open the file:\n\n%s", error.c_str());
    if (r != 0) return;
    AddBehavior_FromFile(path.c_str());
}
