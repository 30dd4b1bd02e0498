// The vertex panel. A step is converted to the stored fixed point once and added to each vertex, so
// every vertex moves by the very same amount; a typed coordinate goes through the same map limit as
// the move commands, since the binary formats keep only 16 bits of it.
#include "ui/ui_vertex.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "ui/ui_fields.h"
#include "ui/ui_pic.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <cmath>

// Lays out two coordinate inputs and four arrow buttons, and turns both into edits of the whole
// selection. SetObj picks the vertex whose position is displayed, while Vertex_PlaceSelection and
// Vertex_MoveSelection act on edit.Selected, so the displayed vertex and the edited ones are
// separate state. Both edit functions test the whole selection against the map limit before
// changing anything. The callbacks then call UpdateField, which reads the stored coordinates back
// into the inputs whether the edit went through or not.
UI_VertexBox::UI_VertexBox(int X, int Y, int W, int H, const char *label) : Fl_Group(X, Y, W, H, label)
{
    box(FL_FLAT_BOX);
    const int N = 6 + 2 * (W - 12) / 3;

    which = new UI_Nombre(X + 12, Y + 6, W - 24, 28, "Vertex");

    pos_x = new Fl_Input(X + 70, Y + 42, 75, 24, "x: ");
    Panel_NumberInput(pos_x);
    pos_x->callback(x_callback, this);
    pos_y = new Fl_Input(X + 70, Y + 70, 75, 24, "y: ");
    Panel_NumberInput(pos_y);
    pos_y->callback(y_callback, this);

    move_left = new Fl_Button(X + N - 30, Y + 56, 24, 24);
    move_right = new Fl_Button(X + N + 30, Y + 56, 24, 24);
    move_up = new Fl_Button(X + N, Y + 42, 24, 24);
    move_down = new Fl_Button(X + N, Y + 70, 24, 24);
    // Directions pair with the buttons below by index: 0 is right, 2 up, 4 left and 6 down, so the
    // two arrays must keep the same order.
    const int dirs[4] = {4, 0, 2, 6};
    Fl_Button *buttons[4] = {move_left, move_right, move_up, move_down};
    for (int i = 0; i < 4; i++)
    {
        buttons[i]->image(Panel_Arrow(dirs[i]));
        // Without visible focus a click on an arrow leaves the keyboard focus where it was.
        buttons[i]->clear_visible_focus();
        buttons[i]->callback(button_callback, this);
    }
    end();
}

int UI_VertexBox::handle(int event)
{
    return Fl_Group::handle(event);
}

void UI_VertexBox::SetObj(int index, int new_count)
{
    if (index == obj && new_count == count) return;
    obj = index;
    count = new_count;
    which->SetIndex(index);
    which->SetSelected(new_count);
    UpdateField();
    redraw();
}

void UI_VertexBox::UpdateTotal()
{
    which->SetTotal(NumVertices);
}

void UI_VertexBox::UpdateField()
{
    // An index of -1, or one that no longer names a vertex, empties both inputs instead of reading
    // past the list.
    if (is_vertex(obj))
    {
        // truncated toward zero: -1.5 shows as -1
        Panel_ShowInt(pos_x, Vertices[obj]->x / 4096);
        Panel_ShowInt(pos_y, Vertices[obj]->y / 4096);
    }
    else
    {
        pos_x->value("");
        pos_y->value("");
    }
}

// The selected vertices stay within the map's coordinates where to takes them.
static bool SelectionStaysOnMap(const std::function<void(double &, double &)> &to)
{
    if (Objs_StayOnMap(*edit.Selected, to)) return true;
    Beep("vertex would leave the map");
    return false;
}

bool Vertex_MoveSelection(double dx, double dy, const char *verb)
{
    if (!edit.Selected || edit.Selected->empty()) return false;
    if (!SelectionStaysOnMap(
            [&](double &x, double &y)
            {
                x += dx;
                y += dy;
            }))
        return false;
    // The stored unit is 1/4096 of a map unit, so a step of 4 adds 16384, and a vertex at 1.5
    // (6144) lands on 5.5 (22528) with its fraction kept.
    const int fx = CoordFromDouble(dx), fy = CoordFromDouble(dy);
    return Panel_EditSelection(verb,
                               [&](int v)
                               {
                                   // An axis with no movement gets no change recorded, so an arrow
                                   // press touches one field per vertex.
                                   if (fx) BA_ChangeVT(v, Vertex::F_X, Vertices[v]->x + fx);
                                   if (fy) BA_ChangeVT(v, Vertex::F_Y, Vertices[v]->y + fy);
                               });
}

bool Vertex_PlaceSelection(int axis, double value, const char *verb)
{
    if (!edit.Selected || edit.Selected->empty()) return false;
    // Only the chosen axis is replaced for the test; the other keeps each vertex's own value.
    if (!SelectionStaysOnMap([&](double &x, double &y) { (axis == 0 ? x : y) = value; })) return false;
    const int coord = CoordFromDouble(value);
    return Panel_EditSelection(verb,
                               [&](int v) { BA_ChangeVT(v, axis == 0 ? Vertex::F_X : Vertex::F_Y, coord); });
}

// The typed whole number, or NaN for one beyond any map, which the map limit then refuses.
static double TypedCoord(const Fl_Input *in)
{
    int64_t v = Field_ParseWhole(in->value());
    // Within these bounds the conversion to double is exact, since 1e12 is far below 2^53.
    if (v > 1e12 || v < -1e12) return NAN;
    return (double)v;
}

void UI_VertexBox::x_callback(Fl_Widget *, void *data)
{
    UI_VertexBox *box = (UI_VertexBox *)data;
    Vertex_PlaceSelection(0, TypedCoord(box->pos_x), "edited X of");
    // Runs after a refusal too, which puts the stored coordinate back in place of the rejected
    // text.
    box->UpdateField();
}

void UI_VertexBox::y_callback(Fl_Widget *, void *data)
{
    UI_VertexBox *box = (UI_VertexBox *)data;
    Vertex_PlaceSelection(1, TypedCoord(box->pos_y), "edited Y of");
    box->UpdateField();
}

void UI_VertexBox::button_callback(Fl_Widget *w, void *data)
{
    UI_VertexBox *box = (UI_VertexBox *)data;
    int dx = 0, dy = 0;
    if (w == box->move_left)
        dx = -1;
    else if (w == box->move_right)
        dx = 1;
    else if (w == box->move_up)
        dy = 1;
    else
        dy = -1;
    // One of dx and dy is 1 or -1 and the other 0, so with a step of 16 the left arrow moves by
    // (-16, 0). Up is positive y, as in the map.
    const int step = Panel_Step(1, 4, 16);
    Vertex_MoveSelection(dx * step, dy * step, "adjusted");
    box->UpdateField();
}
