// The info bar's controls mirror the grid and the edit state and change them through their own
// operations; the status bar draws fixed-width pieces left to right.
#include "ui/ui_infobar.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "game/m_game.h"
#include "grid/r_grid.h"
#include "view/r_render.h"
#include "view/ui_canvas.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Shows editor state as button labels and turns menu choices back into changes of that state, then
// draws a line of live text for the map view. In the info bar a callback maps the chosen entry's
// index through the tables below, or uses it directly, and acts on the grid, the edit state or a
// named command; the Set and Update methods write the labels, which do not follow the menus by
// themselves. The status bar keeps a running x position that draw() resets and the pieces push to
// the right, so the order of the calls is the layout. Its text builders serve both the drawing and
// the public text methods, which keeps the two alike.
static const char mode_letters[4] = {'t', 'l', 's', 'v'};
// Indexed by the entry number of the Scale menu, so both must keep the same order and length:
// entry 3, " 33%", gives 0.33333.
static const double zoom_values[9] = {0.0625, 0.125, 0.25, 0.33333, 0.5, 1.0, 2.0, 4.0, 8.0};
// Parallel to the Grid menu's twelve entries. The last, "OFF", is -1, which grid_callback takes as
// hiding the grid and not as a step.
static const int grid_values[12] = {1024, 512, 256, 192, 128, 64, 32, 16, 8, 4, 2, -1};
// In the order of the Mode menu: things, linedefs, sectors, vertices.
static const Fl_Color mode_colours[4] = {fl_rgb_color(255, 64, 255), fl_rgb_color(0, 160, 255),
                                         fl_rgb_color(255, 255, 0), fl_rgb_color(0, 255, 128)};

// The box keeps the pointer it is given, so the text must outlive it, as a string literal does.
static Fl_Box *Label(int x, int y, int w, int h, const char *text)
{
    Fl_Box *b = new Fl_Box(x, y, w, h, text);
    b->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    b->labelsize(16);
    return b;
}

// add() splits the entries at "|", and an entry's position in that string is the index its
// callback reads from value(). Reordering a string therefore means reordering the table or the
// cases that go with it.
static Fl_Menu_Button *Menu(int x, int y, int w, int h, const char *label, const char *entries,
                            Fl_Callback *cb, void *data)
{
    Fl_Menu_Button *m = new Fl_Menu_Button(x, y, w, h, label);
    m->align(FL_ALIGN_INSIDE);
    m->add(entries);
    m->labelsize(16);
    m->textsize(16);
    m->callback(cb, data);
    return m;
}

// Gives a menu button's label the bar's size (16), or a smaller one when that would run into the
// button's arrow (a zoom of 3200%, a grid step from a file).
static void FitLabel(Fl_Menu_Button *m)
{
    int dx = Fl::box_dx(m->box()), dw = Fl::box_dw(m->box());
    int size = 16;
    // Tries sizes downward until the text fits. At 8 the loop ends without measuring, so 8 is used
    // even for a text that is still too wide.
    for (; size > 8; size--)
    {
        // the toolkit draws the arrow (labelsize - 3) & -2 wide from arrow_x, inside the box's
        // edges, and centres the label on the part before it; a few pixels keep the two apart
        int arrow = (size - 3) & -2;
        // For a button 78 wide with dx 2 and dw 4, size 16 gives an arrow of 12, arrow_x 59 and
        // room for 49 pixels of text.
        int arrow_x = m->w() - arrow - dx - dw - 1;
        int room = arrow_x - 2 * dx - 6;
        // fl_width measures in the current font, so the font has to be set for each size tried.
        fl_font(m->labelfont(), size);
        if ((int)fl_width(m->label()) <= room) break;
    }
    m->labelsize(size);
}

UI_InfoBar::UI_InfoBar(int X, int Y, int W, int H) : Fl_Group(X, Y, W, H)
{
    box(FL_FLAT_BOX);
    const int cy = Y + 4, ch = H - 4;

    Label(X, cy, 56, ch, "Mode:");
    mode = Menu(X + 58, cy, 96, ch, "Things", "Things|Linedefs|Sectors|Vertices", mode_callback, this);
    // Each part is placed from the right edge of the one before it, so widening a button moves
    // what follows. With X at 0 the mode button ends at 154, the "+" button at 354 and the grid
    // button at 482.
    int p = mode->x() + mode->w();

    Label(p + 10, cy, 58, ch, "Scale:");
    Fl_Button *out = new Fl_Button(p + 70, Y + 5, 24, H - 6, "-");
    out->labelfont(FL_HELVETICA_BOLD);
    out->labelsize(16);
    out->callback(zoom_out_callback, this);
    scale = Menu(p + 96, cy, 78, ch, "100%", "  6%| 12%| 25%| 33%| 50%|100%|200%|400%|800%", scale_callback,
                 this);
    Fl_Button *in = new Fl_Button(p + 176, Y + 5, 24, H - 6, "+");
    in->labelfont(FL_HELVETICA_BOLD);
    in->labelsize(16);
    in->callback(zoom_in_callback, this);
    int q = in->x() + in->w();

    Label(q + 12, cy, 42, ch, "Grid:");
    grid_size = Menu(q + 56, cy, 72, ch, "OFF", "1024|512|256|192|128| 64| 32| 16|  8|  4|  2|OFF",
                     grid_callback, this);
    int r = grid_size->x() + grid_size->w();

    grid_snap = new Fl_Toggle_Button(r + 16, cy, 72, ch);
    // The plain colour shows while snapping is off, and the selection colour while the button is
    // down.
    grid_snap->color(gui_theme == 2 ? fl_rgb_color(0, 192, 0) : fl_rgb_color(128, 255, 128));
    grid_snap->selection_color(fl_rgb_color(255, 96, 0));
    grid_snap->labelsize(16);
    grid_snap->value(grid.snap ? 1 : 0);
    grid_snap->callback(snap_callback, this);
    int s = grid_snap->x() + grid_snap->w();

    Label(s + 12, cy, 52, ch, "Ratio:");
    ratio_lock = Menu(s + 66, cy, 106, ch, "UNLOCK", "UNLOCK|1:1|2:1|4:1|8:1|5:4|7:4|User Value",
                      ratio_callback, this);
    int t = ratio_lock->x() + ratio_lock->w();

    Fl_Box *rend = Label(t + 12, cy, 56, ch, "Rend:");
    rend->box(FL_FLAT_BOX);
    sec_rend =
        Menu(t + 70, cy, 96, ch, "PLAIN",
             "PLAIN|Floor|Ceiling|Lighting|Floor Bright|Ceil Bright|Sound|3D VIEW", rend_callback, this);

    end();
    // With no resizable child the controls keep their size and place when the bar is stretched.
    resizable(nullptr);
}

int UI_InfoBar::handle(int event)
{
    return Fl_Group::handle(event);
}

// Maps an object kind to its menu entry; the kinds are translated by name because sectors and
// vertices take entries 2 and 3. An unknown kind leaves the chosen entry alone and just repaints
// it.
void UI_InfoBar::SetMode(int m)
{
    int idx;
    switch (m)
    {
    case OBJ_THINGS:
        idx = 0;
        break;
    case OBJ_LINEDEFS:
        idx = 1;
        break;
    case OBJ_VERTICES:
        idx = 3;
        break;
    case OBJ_SECTORS:
        idx = 2;
        break;
    default:
        return UpdateModeColor();
    }
    mode->value(idx);
    UpdateModeColor();
}

void UI_InfoBar::UpdateModeColor()
{
    int idx = mode->value();
    // value() is -1 until an entry has been chosen, and text() and the colour table need a real
    // index.
    if (idx < 0 || idx > 3) return;
    mode->copy_label(mode->text(idx));
    mode->color(mode_colours[idx]);
    mode->redraw();
}

void UI_InfoBar::SetScale(double s)
{
    char buf[64];
    double pct = s * 100;
    if (pct < 10)
        snprintf(buf, sizeof(buf), "%1.1f%%", pct);
    else
        snprintf(buf, sizeof(buf), "%3d%%", (int)pct);
    scale->copy_label(buf);
    FitLabel(scale);
    scale->redraw();
}

void UI_InfoBar::SetGrid(int step)
{
    char buf[64];
    if (step < 0)
        strcpy(buf, "OFF");
    else
        snprintf(buf, sizeof(buf), "%d", step);
    grid_size->copy_label(buf);
    FitLabel(grid_size);
    grid_size->redraw();
}

void UI_InfoBar::UpdateSnap()
{
    // The button's state goes first because UpdateSnapText picks its word from the button, not
    // from the grid.
    grid_snap->value(grid.snap ? 1 : 0);
    UpdateSnapText();
}

void UI_InfoBar::UpdateSnapText()
{
    grid_snap->label(grid_snap->value() ? "SNAP" : "Free");
    grid_snap->redraw();
}

void UI_InfoBar::UpdateRatio()
{
    // Ratio 0 means unlocked, 1 to 6 take their text from the menu entry of that number, and 7 is
    // the user's own pair. Other numbers show as unlocked.
    if (grid.ratio <= 0 || grid.ratio > 7)
    {
        ratio_lock->color((Fl_Color)49);
        ratio_lock->copy_label("UNLOCK");
    }
    else
    {
        ratio_lock->color((Fl_Color)95);
        if (grid.ratio == 7)
        {
            char buf[64];
            snprintf(buf, sizeof(buf), "Usr %d:%d", grid_ratio_high, grid_ratio_low);
            // More than 9 characters lose the "Usr " in front: "Usr 16:10" stays, while "Usr
            // 100:10" becomes "100:10".
            ratio_lock->copy_label(strlen(buf) > 9 ? buf + 4 : buf);
        }
        else
            ratio_lock->copy_label(ratio_lock->text(grid.ratio));
    }
    ratio_lock->redraw();
}

void UI_InfoBar::UpdateRenderMode()
{
    const char *text;
    // The 3D view hides the sector mode without clearing it, so it is tested first.
    if (edit.render3d)
        text = "3D VIEW";
    else
        switch (edit.sector_render_mode)
        {
        case 1:
            text = "Floor";
            break;
        case 2:
            text = "Ceiling";
            break;
        case 3:
            text = "Lighting";
            break;
        case 4:
            text = "Floor Brt";
            break;
        case 5:
            text = "Ceil Brt";
            break;
        case 6:
            text = "Sound";
            break;
        default:
            text = "PLAIN";
            break;
        }
    // An unchanged label is not drawn again. The null test comes first because strcmp needs a
    // string.
    if (!sec_rend->label() || strcmp(sec_rend->label(), text) != 0)
    {
        sec_rend->copy_label(text);
        sec_rend->redraw();
    }
}

void UI_InfoBar::mode_callback(Fl_Widget *w, void *)
{
    int idx = ((Fl_Menu_Button *)w)->value();
    if (idx >= 0 && idx < 4) Edit_SwitchMode(mode_letters[idx]);
}

void UI_InfoBar::scale_callback(Fl_Widget *w, void *)
{
    int idx = ((Fl_Menu_Button *)w)->value();
    if (idx >= 0 && idx < 9) grid.SetNearestScale(zoom_values[idx]);
}

void UI_InfoBar::zoom_out_callback(Fl_Widget *, void *)
{
    ExecuteCommandByName("Zoom", "-1", "/center");
}
void UI_InfoBar::zoom_in_callback(Fl_Widget *, void *)
{
    ExecuteCommandByName("Zoom", "+1", "/center");
}

void UI_InfoBar::grid_callback(Fl_Widget *w, void *)
{
    int idx = ((Fl_Menu_Button *)w)->value();
    if (idx < 0 || idx >= 12) return;
    // "OFF" switches the display of the grid off; -1 must not reach ChangeStep.
    if (grid_values[idx] < 0)
        grid.ChangeShown(false);
    else
        grid.ChangeStep(grid_values[idx]);
}

void UI_InfoBar::snap_callback(Fl_Widget *w, void *)
{
    // The toolkit flips a toggle button before running its callback, so value() is already the new
    // state.
    grid.ChangeSnap(((Fl_Toggle_Button *)w)->value() != 0);
}

void UI_InfoBar::ratio_callback(Fl_Widget *w, void *data)
{
    int idx = ((Fl_Menu_Button *)w)->value();
    if (idx < 0 || idx > 7) return;
    // The ratio is written straight into the grid, so the label has to be refreshed here as well.
    grid.ratio = idx;
    ((UI_InfoBar *)data)->UpdateRatio();
}

void UI_InfoBar::rend_callback(Fl_Widget *w, void *)
{
    int idx = ((Fl_Menu_Button *)w)->value();
    if (idx < 0 || idx > 7) return;
    // Entry 7 is a view and not a sector mode. Returning here leaves sector_render_mode as it was,
    // so it is still there on leaving 3D.
    if (idx == 7)
    {
        View3D_SetActive(true);
        return;
    }
    edit.sector_render_mode = idx;
    // Picking a sector mode also leaves the 3D view, whose label would otherwise hide the choice.
    if (edit.render3d) View3D_SetActive(false);
    // The sound display goes with sector mode, so entry 6 switches to it.
    if (idx == 6 && edit.mode != OBJ_SECTORS) Edit_SwitchMode('s');
    Edit_Redraw();
}

// ---- Status bar ----------------------------------------------------------------------------------

UI_StatusBar::UI_StatusBar(int X, int Y, int W, int H) : Fl_Widget(X, Y, W, H)
{
    box(FL_NO_BOX);
}

int UI_StatusBar::handle(int)
{
    // Returning 0 tells the toolkit that the event was not used here.
    return 0;
}

void UI_StatusBar::SetStatus(const char *text)
{
    // Compares contents, so the text must not be null. The stored message is drawn when no action
    // with live numbers is running.
    if (status == text) return;
    status = text;
    redraw();
}

static const Fl_Color COL_TEXT = fl_rgb_color(192, 192, 192);
static const Fl_Color COL_OFF = fl_rgb_color(128, 128, 128);

// Draws at the running position and moves it by the text's width. Font and colour are whatever was
// set last, so draw() must have chosen the font before the first piece.
void UI_StatusBar::Piece(const char *text)
{
    fl_draw(text, cx, y() + 20);
    cx += (int)fl_width(text);
}

// A number piece: the label, a colon, the value padded on the right to width, a space.
static std::string NumberText(const char *label, int width, int value)
{
    char buf[128];
    // The width is a minimum: ("x", 5, 42) gives "x:42" and four spaces, while a longer number
    // pushes the following pieces to the right instead of being cut.
    snprintf(buf, sizeof(buf), "%s:%-*d ", label, width, value);
    return buf;
}

// A coordinate piece, with two decimals.
static std::string CoordText(const char *label, double value)
{
    char buf[128];
    snprintf(buf, sizeof(buf), "%s:%-8.2f ", label, value);
    return buf;
}

void UI_StatusBar::Number(const char *label, int width, int value)
{
    fl_color(COL_TEXT);
    Piece(NumberText(label, width, value).c_str());
}

void UI_StatusBar::Coord(const char *label, double value)
{
    fl_color(COL_TEXT);
    Piece(CoordText(label, value).c_str());
}

void UI_StatusBar::Flag(const char *text, bool on)
{
    // The grey of a flag that is off stays the current colour, so code that draws with Piece
    // afterwards sets its own.
    fl_color(on ? COL_TEXT : COL_OFF);
    Piece(text);
    cx += 20;
}

std::string UI_StatusBar::PositionText() const
{
    double mx = grid.SnapXIfOn(edit.map_x), my = grid.SnapYIfOn(edit.map_y);
    // The limit is applied after snapping, so a grid point beyond the range is held too.
    mx = std::fmax(-32767.0, std::fmin(32767.0, mx));
    my = std::fmax(-32767.0, std::fmin(32767.0, my));
    char buf[128];
    snprintf(buf, sizeof(buf), "x:%-8.2f y:%-8.2f ", mx, my);
    return buf;
}

static int RoundHalfAway(double v);

std::string UI_StatusBar::CameraText() const
{
    // The height shown is the camera's less the view height: a camera at 97 with a view height of
    // 41 shows 56.
    return NumberText("x", 5, RoundHalfAway(view3d.x)) + NumberText("y", 5, RoundHalfAway(view3d.y)) +
           NumberText("z", 4, RoundHalfAway(view3d.z) - game_misc.view_height);
}

std::string UI_StatusBar::HeadingText() const
{
    // Radians become whole degrees before the sign is tested, so -90 shows as 270 while -0.4
    // rounds to 0 and stays 0.
    int deg = RoundHalfAway(view3d.angle * 180.0 / M_PI);
    if (deg < 0) deg += 360;
    return NumberText("ang", 3, deg);
}

static int RoundHalfAway(double v)
{
    // 2.5 gives 3 and -2.5 gives -3; a plain cast would cut both toward zero.
    return (int)((v < 0) ? -floor(-v + 0.5) : floor(v + 0.5));
}

void UI_StatusBar::draw()
{
    fl_color(fl_rgb_color(64, 64, 64));
    fl_rectf(x(), y(), w(), h());
    fl_color(fl_rgb_color(96, 96, 96));
    fl_xyline(x(), y() + h() - 1, x() + w() - 1);
    // Text longer than the bar is cut at its edge. The matching fl_pop_clip at the end must be
    // reached on every path, so the drawing code must not return early.
    fl_push_clip(x(), y(), w(), h());
    fl_font(FL_COURIER, 16);
    cx = x() + 10;

    if (edit.render3d)
    {
        fl_color(COL_TEXT);
        Piece(CameraText().c_str());
        // Heading and gravity are left out while an action runs, which leaves more room for its
        // numbers.
        if (edit.action == ACTION_NOTHING)
        {
            Piece(HeadingText().c_str());
            cx += 2;
            Flag(view3d.gravity ? "GRAV" : "grav", view3d.gravity);
        }
        cx += 4;
    }
    else
    {
        fl_color(COL_TEXT);
        Piece(PositionText().c_str());
        cx += 10;
    }

    Flag("|", true);

    fl_color(COL_TEXT);
    switch (edit.action)
    {
    case ACTION_DRAG:
        DrawDragInfo();
        break;
    case ACTION_TRANSFORM:
        DrawTransformInfo();
        break;
    case ACTION_ADJUST_OFS:
        DrawOffsetInfo();
        break;
    case ACTION_DRAW_LINE:
        DrawLineInfo();
        break;
    default:
        Piece(status.c_str());
        break;
    }
    fl_pop_clip();
}

// In 3D a sector or a vertical thing drag shows one height difference, and other drags the plain
// pointer difference. In 2D the offset comes from the canvas.
void UI_StatusBar::DrawDragInfo()
{
    if (edit.render3d)
    {
        if (edit.mode == OBJ_SECTORS)
            Number("raise delta", 4, RoundHalfAway(edit.drag_sector_dz));
        else if (edit.mode == OBJ_THINGS && edit.drag_thing_up_down)
            Number("raise delta", 4, RoundHalfAway(edit.drag_cur_z - edit.drag_start_z));
        else
        {
            Coord("dragging delta x", edit.drag_cur_x - edit.drag_start_x);
            Coord("y", edit.drag_cur_y - edit.drag_start_y);
        }
        return;
    }
    double dx, dy;
    Canvas_DragOffset(&dx, &dy);
    Coord("dragging delta x", dx);
    Coord("y", dy);
}

// The pieces of the transform's figures, by the transform's mode.
static std::vector<std::string> TransformPieces()
{
    const transform_c &t = edit.trans_param;
    // a binary angle in whole degrees, toward zero
    int degrees = (int)((long long)t.rotate * 90 / 16384);

    switch (edit.trans_mode)
    {
    case 0:
        return {CoordText("scale by", t.scale_x)};
    case 1:
        return {CoordText("stretch x", t.scale_x), CoordText("y", t.scale_y)};
    case 2:
        return {NumberText("rotate by", 3, degrees)};
    case 3:
        return {NumberText("rotate by", 3, degrees), CoordText("scale", t.scale_x)};
    case 4:
        return {CoordText("skew x", t.skew_x), CoordText("y", t.skew_y)};
    default:
        return {};
    }
}

std::string UI_StatusBar::TransformText() const
{
    std::string text;
    for (const std::string &p : TransformPieces())
        text += p;
    return text;
}

void UI_StatusBar::DrawTransformInfo()
{
    fl_color(COL_TEXT);
    for (const std::string &p : TransformPieces())
        Piece(p.c_str());
}

// Takes the highlighted line when nothing is selected, or the one selected line. With several
// selected, line stays -1 and just the deltas are drawn, since there is no single offset to show.
void UI_StatusBar::DrawOffsetInfo()
{
    int dx = RoundHalfAway(edit.adjust_dx), dy = RoundHalfAway(edit.adjust_dy);
    int line = -1, parts = 0;
    if (!edit.Selected || edit.Selected->empty())
    {
        line = edit.highlight.num;
        parts = edit.highlight.parts;
    }
    else if (edit.Selected->count() == 1)
    {
        line = edit.Selected->find_first();
        parts = edit.Selected->get_ext(line);
    }
    if (is_linedef(line) && parts > 1)
    {
        const LineDef *L = LineDefs[line];
        // The three high bits are parts of the left side, the lower ones of the right. Left() or
        // Right() may give null, and then the "new ofs" pieces are skipped.
        const SideDef *SD = (parts & 0xE0) ? L->Left() : L->Right();
        if (SD)
        {
            // The total is a preview, the stored offset plus the running delta: 16 and 8 show 24.
            Number("new ofs x", 4, SD->x_offset + dx);
            Number("y", 4, SD->y_offset + dy);
        }
    }
    Number("delta x", 4, dx);
    Number("y", 4, dy);
}

void UI_StatusBar::DrawLineInfo()
{
    if (!is_vertex(edit.draw_from.num)) return;
    const Vertex *V = Vertices[edit.draw_from.num];
    // Vertex coordinates are fixed point with 4096 to the map unit, while draw_to is in map units
    // already. The differences go back to fixed point for LD_RatioText.
    double dx = edit.draw_to_x - V->x / 4096.0;
    double dy = edit.draw_to_y - V->y / 4096.0;
    // Kept so that the numbers start at least 170 pixels after this point: words 100 wide leave
    // them at 170, words 200 wide push them to 212.
    int before = cx;
    std::string dir = LD_RatioText(RoundHalfAway(dx * 4096), RoundHalfAway(dy * 4096), false);
    fl_color(COL_TEXT);
    Piece(dir.c_str());
    // the numbers line up whatever the length of the words
    cx = std::max(cx + 12, before + 170);
    Coord("delta x", dx);
    Coord("y", dy);
}
