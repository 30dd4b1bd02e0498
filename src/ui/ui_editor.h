// The small modal dialogs of the transform and jump commands: move the selection by an offset, scale
// it about an edge or its centre, rotate it about one of nine points, and ask for an object number.
// The first three apply their change themselves, as one undo group; the jump dialog returns the index.
#ifndef VARNEL_UI_EDITOR_H
#define VARNEL_UI_EDITOR_H

#include "ui/ui_window.h"

class Fl_Int_Input;
class Fl_Float_Input;
class Fl_Input;
class Fl_Choice;
class Fl_Button;

// A whole number of int range with nothing but blanks around it; false for anything else, also for
// digits that do not fit (where atoi would wrap).
bool ParseWholeNumber(const char *text, int *value);
// A scale factor: "50%" is 0.5, "3/4" is 0.75, else the number; -1 for a malformed percentage or
// fraction (which the caller refuses with any value not above 0).
double ScaleDialog_ParseValue(const char *text);

class UI_MoveDialog : public UI_Escapable_Window
{
  public:
    explicit UI_MoveDialog(bool want_dz);
    void Run();

    Fl_Int_Input *delta_x;
    Fl_Int_Input *delta_y;
    Fl_Int_Input *delta_z;
    Fl_Button *ok_but;
    Fl_Button *cancel_but;
    bool want_close = false;

  private:
    static void move_callback(Fl_Widget *, void *);
};

class UI_ScaleDialog : public UI_Escapable_Window
{
  public:
    UI_ScaleDialog();
    void Run();

    Fl_Input *scale_x;
    Fl_Input *scale_y;
    Fl_Input *scale_z;
    Fl_Choice *origin_x;
    Fl_Choice *origin_y;
    Fl_Choice *origin_z;
    Fl_Button *ok_but;
    Fl_Button *cancel_but;
    bool want_close = false;

  private:
    static void scale_callback(Fl_Widget *, void *);
};

class UI_RotateDialog : public UI_Escapable_Window
{
  public:
    UI_RotateDialog();
    void Run();

    Fl_Float_Input *angle;
    Fl_Choice *dir;
    Fl_Choice *origin;
    Fl_Button *ok_but;
    Fl_Button *cancel_but;
    bool want_close = false;

  private:
    static void rotate_callback(Fl_Widget *, void *);
};

class UI_JumpToDialog : public UI_Escapable_Window
{
  public:
    // limit: the highest index (the count minus one), never negative.
    UI_JumpToDialog(const char *kind_name, int limit);
    // The chosen index, or -1 after Cancel, the close box or Escape.
    int Run();

    Fl_Int_Input *input;
    Fl_Button *jump_but;
    Fl_Button *cancel_but;
    bool want_close = false;
    int limit;
    int result = -1;

  private:
    char prompt[300];
    // The text is a number within 0..limit.
    bool ValidText(int *value) const;
    static void input_callback(Fl_Widget *, void *);
    static void jump_callback(Fl_Widget *, void *);
};

#endif
