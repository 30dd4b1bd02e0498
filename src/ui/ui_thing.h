// The thing panel: type with its sprite, position, angle, option flags and, in Hexen and UDMF maps,
// height, thing id, special and arguments; every edit goes to all selected things as one undo step.
#ifndef VARNEL_UI_THING_H
#define VARNEL_UI_THING_H

#include <FL/Fl_Group.H>

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Input;
class Fl_Output;
class UI_DynInput;
class UI_Nombre;
class UI_Pic;

class UI_ThingBox : public Fl_Group
{
  public:
    int obj = -1;
    int count = 0;

    UI_Nombre *which;
    UI_DynInput *type;
    Fl_Output *desc;
    Fl_Button *choose;
    Fl_Input *angle;
    Fl_Button *ang_buts[8];
    Fl_Input *tid;
    Fl_Input *pos_x;
    Fl_Input *pos_y;
    Fl_Input *pos_z;
    Fl_Check_Button *o_easy, *o_medium, *o_hard;
    Fl_Check_Button *o_sp, *o_coop, *o_dm;
    Fl_Check_Button *o_vanilla_dm;
    Fl_Check_Button *o_fight, *o_cleric, *o_mage;
    Fl_Check_Button *o_sf_shadow, *o_sf_altvis;
    Fl_Check_Button *o_ambush, *o_friend, *o_dormant;
    Fl_Check_Button *o_sf_ambush, *o_sf_friend, *o_sf_stand;
    UI_Pic *sprite;
    UI_DynInput *spec_type;
    Fl_Button *spec_choose;
    Fl_Output *spec_desc;
    Fl_Input *args[5];

    UI_ThingBox(int X, int Y, int W, int H, const char *label = nullptr);

    // Shows thing index (-1 none) with the selection count; unchanged values do nothing.
    void SetObj(int index, int count);
    // Refreshes the widgets of one Thing field, or all for -1.
    void UpdateField(int field);
    void UpdateTotal();
    void UpdateGameInfo();
    void UnselectPics();
    // The thing panel takes no clipboard key.
    bool ClipboardOp(char op);
    void BrowsedItem(char kind, int number, const char *name, int event_state);

    void PickThingType(int type);
    void PickSpecial(int special);
    void ShowOptions(int options);
    int GatherOptions() const;

  private:
    void ShowTypeInfo(int type_num);
    void ShowSpecialText(int special);
    static void type_callback(Fl_Widget *w, void *data);
    static void dyntype_callback(Fl_Widget *w, void *data);
    static void spec_callback(Fl_Widget *w, void *data);
    static void dynspec_callback(Fl_Widget *w, void *data);
    static void button_callback(Fl_Widget *w, void *data);
    static void pos_callback(Fl_Widget *w, void *data);
    static void number_callback(Fl_Widget *w, void *data);
    static void angle_button_callback(Fl_Widget *w, void *data);
    static void args_callback(Fl_Widget *w, void *data);
    static void option_callback(Fl_Widget *w, void *data);
};

#endif
