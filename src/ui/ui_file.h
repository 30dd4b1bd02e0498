// The file and map dialogs: the native file chooser, choosing a map slot name, opening a map of a WAD,
// and the project setup (game, port, map format and resource files).
#ifndef VARNEL_UI_FILE_H
#define VARNEL_UI_FILE_H

#include "document/m_types.h"
#include "ui/ui_dialog.h"

#include <string>

class Fl_Input;
class Fl_Output;
class Fl_Choice;
class Fl_Group;
class Fl_Return_Button;
class Fl_Button;
class Fl_Scroll;
class Wad_file;

// The filter of WAD choosers; ".wad" in any letter case.
extern const char *const WAD_FILTER;

enum file_chooser_kind_e
{
    CHOOSE_OPEN = 0,         // one existing file
    CHOOSE_SAVE = 1,         // a file to write, no question when it exists
    CHOOSE_SAVE_CONFIRM = 2, // a file to write, the chooser asks before an existing one is taken
};
// The native file chooser: 0 with the chosen path, 1 when cancelled, -1 with an error text.
int UI_ChooseFile(int kind, const char *title, const char *filter, const char *start_dir, std::string *path,
                  std::string *error);

// The folder of the edited PWAD, where every file chooser starts; "" when no PWAD is edited.
std::string UI_PwadFolder();

// 1 to 8 characters, the first a letter, all letters, digits or underscores.
bool ValidMapName(const char *name);

class UI_ChooseMap : public UI_Escapable_Window
{
  public:
    UI_ChooseMap(const char *initial_name, Wad_file *rename_wad = nullptr);
    // Adds the slot buttons: 'E' episodic, else MAPxx; slots of test_wad's levels are marked.
    void PopulateButtons(char format, Wad_file *test_wad);
    // The chosen name upper-cased, or "" when cancelled.
    std::string Run();

    Fl_Input *map_name;
    Fl_Group *button_grid;
    Fl_Return_Button *ok_but;
    Wad_file *rename_wad;
    int action = 0;

    void CheckMapName();
};

class UI_OpenMap : public UI_Escapable_Window
{
  public:
    UI_OpenMap();
    virtual ~UI_OpenMap();
    // The WAD to load from (null when cancelled), the chosen name, and whether the WAD was opened here.
    Wad_file *Run(std::string *map_name, bool *did_load);

    Fl_Output *pwad_name;
    Fl_Choice *look_where;
    Fl_Input *map_name;
    Fl_Scroll *button_grid;
    Fl_Return_Button *ok_but;
    int action = 0;
    Wad_file *loaded_wad = nullptr;
    Wad_file *using_wad = nullptr;

    void Populate();
    void PopulateButtons();
    void CheckMapName();
    void LoadFile();
};

constexpr int RES_NUM = 4;

class UI_ProjectSetup : public UI_Escapable_Window
{
  public:
    UI_ProjectSetup(bool new_project, bool missing_iwad);
    virtual ~UI_ProjectSetup();
    // True when the user accepted.
    bool Run();

    Fl_Choice *iwad_choice;
    Fl_Choice *port_choice;
    Fl_Choice *format_choice;
    Fl_Output *res_name[RES_NUM] = {};
    Fl_Button *ok_but;
    Fl_Button *cancel_but;
    int usable_formats = 0;
    int action = 0;

    // Results.
    std::string game; // "" when none is usable
    std::string port = "vanilla";
    map_format_e map_format = MAPF_INVALID;
    std::string name_space;
    std::string res[RES_NUM];
    // Resources of the project beyond the four slots, kept as they were.
    std::vector<std::string> extra_res;
    // The names behind the entries of the game and port choices, in entry order.
    std::vector<std::string> iwad_names, port_names;

    void PopulateIWADs();
    void PopulatePort();
    void PopulateMapFormat();
    void PopulateResources();

    static UI_ProjectSetup *that;
};

// The "Port Settings" dialog for a port's executable; true when a path was confirmed and stored.
bool M_AskPortExe(const char *port, const char *game);

#endif
