// The sector panel: type with its generalized bits, tag, light, heights with headroom, and the floor
// and ceiling flats with pictures; every edit goes to all selected sectors as one undo step.
#ifndef VARNEL_UI_SECTOR_H
#define VARNEL_UI_SECTOR_H

#include <FL/Fl_Group.H>

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Choice;
class Fl_Input;
class Fl_Output;
class UI_DynInput;
class UI_Nombre;
class UI_Pic;

class UI_SectorBox : public Fl_Group
{
  public:
    int obj = -1;
    int count = 0;

    UI_Nombre *which;
    UI_DynInput *type;
    Fl_Output *desc;
    Fl_Button *choose;
    Fl_Input *light;
    Fl_Input *tag;
    Fl_Button *fresh_tag;
    Fl_Button *lt_down, *lt_up;
    Fl_Input *ceil_h;
    Fl_Input *floor_h;
    Fl_Button *ce_down, *ce_up;
    Fl_Button *fl_down, *fl_up;
    UI_DynInput *c_tex;
    UI_Pic *c_pic;
    UI_DynInput *f_tex;
    UI_Pic *f_pic;
    Fl_Input *headroom;
    Fl_Button *hd_buttons[6];
    Fl_Box *bm_title;
    Fl_Choice *bm_damage;
    Fl_Check_Button *bm_secret;
    Fl_Check_Button *bm_friction;
    Fl_Check_Button *bm_wind;

    UI_SectorBox(int X, int Y, int W, int H, const char *label = nullptr);

    // Shows sector index (-1 none) with the selection count; unchanged values do nothing.
    void SetObj(int index, int count);
    // Refreshes the widgets of one Sector field, or all for -1.
    void UpdateField(int field);
    void UpdateTotal();
    void UpdateGameInfo();
    void UnselectPics();
    bool ClipboardOp(char op);
    void BrowsedItem(char kind, int number, const char *name, int event_state);

    // One undo group giving the parts (0x02 floor, 0x04 ceiling) of the selected sectors the flat,
    // each masked by its part byte unless that is 1.
    void SetFlat(const char *name, int parts);
    void ShowAndSetFlat(const char *name, int parts);
    // Each selected sector's type becomes (old & ~mask) | (value & mask).
    void ChangeTypeBits(int mask, int value);
    void PickType(int type);
    void FreshTag();
    int SelectedParts() const;
    int HoveredParts() const;
    void CB_Copy(int parts);
    // Flat tex (a pool offset) onto the parts of every selected sector, part bytes aside.
    void PasteFlat(int parts, int tex);
    void CutFlat(int parts);

  private:
    // The mask of the basic type and the shift of the flag bits for the game's generalized sectors.
    static int BasicMask();
    static void type_callback(Fl_Widget *w, void *data);
    static void dyntype_callback(Fl_Widget *w, void *data);
    static void flags_callback(Fl_Widget *w, void *data);
    static void button_callback(Fl_Widget *w, void *data);
    static void tag_callback(Fl_Widget *w, void *data);
    static void light_callback(Fl_Widget *w, void *data);
    static void height_callback(Fl_Widget *w, void *data);
    static void headroom_callback(Fl_Widget *w, void *data);
    static void tex_callback(Fl_Widget *w, void *data);
    static void dyntex_callback(Fl_Widget *w, void *data);
};

#endif
