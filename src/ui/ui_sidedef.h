// One side of the linedef shown in the linedef panel: its offsets, sector and three textures with
// pictures, each edit applied to that side of every selected linedef, and the buttons that add a
// missing sidedef to the selection or remove this side from it.
#ifndef VARNEL_UI_SIDEDEF_H
#define VARNEL_UI_SIDEDEF_H

#include <FL/Fl_Group.H>

class Fl_Button;
class Fl_Input;
class UI_DynInput;
class UI_Pic;

class UI_SideBox : public Fl_Group
{
  public:
    int obj = -2;     // the shown sidedef, -1 none on this side, -2 no linedef shown
    bool is_front;    // the right side's box
    int on_flags = 0; // SolidMask bits: 0x01 lower wall needed, 0x02 one-sided middle, 0x04 upper wall
    bool two_sided = false;

    Fl_Button *add_button;
    Fl_Button *del_button;
    Fl_Input *x_ofs;
    Fl_Input *y_ofs;
    Fl_Input *sec;
    UI_Pic *l_pic;
    UI_Pic *u_pic;
    UI_Pic *r_pic;
    UI_DynInput *l_tex;
    UI_DynInput *u_tex;
    UI_DynInput *r_tex;

    // side 0 the front box, 1 the back box.
    UI_SideBox(int X, int Y, int W, int H, int side);

    // Shows sidedef sd (-1 none on this side, -2 no linedef) with its wall needs.
    void SetObj(int sd, int solid_mask, bool two_sided);
    // Re-reads the shown sidedef into the widgets.
    void UpdateField();
    // Parts of the selected pictures, and of the selectable ones under the pointer: 0x02 lower,
    // 0x04 upper, 0x08 rail.
    int SelectedParts() const;
    int HoveredParts() const;
    void UnselectPics();

    void RefreshLabel();
    void RefreshAddDel();
    void RefreshVisibility();

  private:
    char label_buf[64];

    // The sidedef of a selected linedef on this box's side, -1 when it has none.
    int SideOf(int line) const;
    static void offset_callback(Fl_Widget *w, void *data);
    static void sector_callback(Fl_Widget *w, void *data);
    static void tex_callback(Fl_Widget *w, void *data);
    static void preview_callback(Fl_Widget *w, void *data);
    static void add_callback(Fl_Widget *w, void *data);
    static void delete_callback(Fl_Widget *w, void *data);
};

#endif
