// The linedef panel: the type with its description, tag, length or arguments, the flags and the two
// sidedef boxes of the shown linedef; every edit goes to all selected linedefs as one undo step, and
// texture picks, pastes and the clipboard keys go to the selected pictures or the walls the mouse
// button and Shift choose.
#ifndef VARNEL_UI_LINEDEF_H
#define VARNEL_UI_LINEDEF_H

#include <FL/Fl_Group.H>

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Input;
class Fl_Output;
class UI_DynInput;
class UI_Nombre;
class UI_SideBox;
struct LineDef;

class UI_LineBox : public Fl_Group
{
  public:
    int obj = -1;
    int count = 0;

    UI_Nombre *which;
    UI_DynInput *type;
    Fl_Button *choose;
    Fl_Button *gen;
    Fl_Output *desc;
    Fl_Choice *actkind;
    Fl_Input *length;
    Fl_Input *tag;
    Fl_Input *args[5];
    UI_SideBox *front;
    UI_SideBox *back;
    Fl_Choice *f_automap;
    Fl_Check_Button *f_upper;
    Fl_Check_Button *f_lower;
    Fl_Check_Button *f_passthru;
    Fl_Check_Button *f_jumpover;
    Fl_Check_Button *f_trans1;
    Fl_Check_Button *f_trans2;
    Fl_Check_Button *f_walk;
    Fl_Check_Button *f_mons;
    Fl_Check_Button *f_sound;
    Fl_Check_Button *f_3dmidtex;
    Fl_Check_Button *f_flyers;

    UI_LineBox(int X, int Y, int W, int H, const char *label = nullptr);

    // Shows linedef index (-1 none) with the selection count; unchanged values do nothing.
    void SetObj(int index, int count);
    // Refreshes the widgets of one LineDef field (0..10), or all for -1.
    void UpdateField(int field);
    void UpdateTotal();
    // Shows the widgets of the map format and the game's features.
    void UpdateGameInfo();
    void UnselectPics();
    // Both sidedef boxes re-read their fields.
    void RefreshSides();
    // A clipboard key ('c', 'v', 'x', 'd'); false when the panel did not take it.
    bool ClipboardOp(char op);
    // A pick of the browser: 'T' or 'F' a texture name, 'L' a line type number.
    void BrowsedItem(char kind, int number, const char *name, int event_state);

    // Writes the type into the type input and runs its callback, as if typed.
    void PickLineType(int type);
    // One undo group putting the texture on the selected linedefs (parts, or the walls the event
    // state chooses); the panel is refreshed in every case.
    void ApplyTexture(const char *name, int event_state, int parts);
    // One undo group writing texture tex (a pool offset) into the parts of every selected linedef.
    void PasteTexture(int parts, int tex);
    void CB_Copy(int parts);

    int GatherFlags() const;
    void ShowFlags(int flags);

  private:
    void ShowTypeText(int type_num);
    static void type_callback(Fl_Widget *w, void *data);
    static void dyntype_callback(Fl_Widget *w, void *data);
    static void button_callback(Fl_Widget *w, void *data);
    static void tag_callback(Fl_Widget *w, void *data);
    static void length_callback(Fl_Widget *w, void *data);
    static void args_callback(Fl_Widget *w, void *data);
    static void flags_callback(Fl_Widget *w, void *data);
};

// Which walls of a side (+1 front, -1 back) need a texture: 0x01 lower, 0x02 the middle of a line with
// one side, 0x04 upper (not between two sky ceilings).
int SolidMask(const LineDef *L, int side);
// The description of a generalized line type, or null (a static buffer the next call overwrites).
const char *GenTypeText(int type);

#endif
