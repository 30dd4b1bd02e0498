// The vertex panel: the position of the shown vertex, and the moves of every selected vertex to a
// typed coordinate or by a step with the four arrows, refused with a beep where a vertex would leave
// the map's coordinates.
#ifndef VARNEL_UI_VERTEX_H
#define VARNEL_UI_VERTEX_H

#include <FL/Fl_Group.H>

class Fl_Button;
class Fl_Input;
class UI_Nombre;

class UI_VertexBox : public Fl_Group
{
  public:
    int obj = -1;
    int count = 0;

    UI_Nombre *which;
    Fl_Input *pos_x;
    Fl_Input *pos_y;
    Fl_Button *move_left;
    Fl_Button *move_right;
    Fl_Button *move_up;
    Fl_Button *move_down;

    UI_VertexBox(int X, int Y, int W, int H, const char *label = nullptr);

    int handle(int event) override;

    // Shows vertex index (-1 none) with the selection count; unchanged values do nothing.
    void SetObj(int index, int count);
    // Both inputs re-read the shown vertex.
    void UpdateField();
    void UpdateTotal();

  private:
    static void x_callback(Fl_Widget *w, void *data);
    static void y_callback(Fl_Widget *w, void *data);
    static void button_callback(Fl_Widget *w, void *data);
};

// Moves every selected vertex by (dx, dy) map units as one undo group; false with a beep, and nothing
// moved, when a vertex would leave the map's coordinates.
bool Vertex_MoveSelection(double dx, double dy, const char *verb);
// Puts one coordinate (0 x, 1 y) of every selected vertex at value map units, the same way.
bool Vertex_PlaceSelection(int axis, double value, const char *verb);

#endif
