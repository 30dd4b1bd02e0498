// The text-lump command and its lump chooser, and the command that adds a compiled script as the
// map's BEHAVIOR lump. The map's header and SCRIPTS text go into the level held in memory (written
// with the map); other text lumps are replaced in the PWAD at once.
#ifndef VARNEL_UI_LUMPS_H
#define VARNEL_UI_LUMPS_H

#include "ui/ui_window.h"

#include <string>

class Fl_Input;
class Fl_Group;
class Fl_Return_Button;

// A name that may be edited as a plain text lump: 1 to 8 letters, digits or '_', not a reserved or
// namespace-marker name, nor a level's or GL node lump's name.
bool ValidLumpName(const char *name);

class UI_ChooseTextLump : public UI_Escapable_Window
{
  public:
    UI_ChooseTextLump();
    // The chosen name as typed, or "" when cancelled or empty.
    std::string Run();

    Fl_Input *lump_name;
    Fl_Group *button_grid;
    Fl_Return_Button *ok_but;
    int action = 0; // 0 running, 1 cancelled, 2 accepted

    // OK is active for an acceptable name (and the current map's, which edits its header).
    void CheckName();
    static bool Acceptable(const char *name);

  private:
    void PopulateButtons();
};

// The command "EditLump": flags "/header", "/scripts", or a lump name as the first parameter, else
// the chooser.
void EditLump_Command();
// The command "AddBehavior".
void AddBehavior_Command();
// Loads a compiled script's bytes as the map's BEHAVIOR lump; false with the notice shown.
bool AddBehavior_FromFile(const char *path);

#endif
