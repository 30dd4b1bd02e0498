// The move, scale, rotate and jump-to dialogs. Every dialog closes on Cancel, the close box, Escape
// and its action button; typed values that cannot be read safely change nothing and beep.
#include "ui/ui_editor.h"

#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Asks for numbers in small modal windows and passes them on to the editing operations. The move,
// scale and rotate dialogs do their work in the action button's callback, which sets want_close
// before it reads the fields, so a refused value closes the dialog too. The jump dialog changes
// nothing itself: it stays open until a valid number is accepted or it is cancelled, and Run
// returns the result to the caller. Callbacks never hide a window; they set want_close, and the
// waiting loop does the rest.
bool ParseWholeNumber(const char *text, int *value)
{
    const char *p = text;
    while (isspace((unsigned char)*p))
        p++;
    if (!*p) return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    long long v = strtoll(p, &end, 10);
    // Read as long long, "3000000000" is still exact here and is refused by the comparison with
    // INT_MAX instead of being cut down.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    while (isspace((unsigned char)*end))
        end++;
    // Spaces may follow the number but nothing else, so "12 " is 12 and "12a" is refused. On each
    // failure the caller's value is left untouched.
    if (*end) return false;
    *value = (int)v;
    return true;
}

// Reads a scale factor: "25%" gives 0.25, "3 / 4" gives 0.75 and "1.5" stays as it is. A failed
// percentage or fraction gives -1, and plain text without a number gives 0 from atof;
// scale_callback refuses both because it wants values above 0.
double ScaleDialog_ParseValue(const char *text)
{
    if (strchr(text, '%'))
    {
        double v;
        if (sscanf(text, " %lf %% ", &v) == 1) return v / 100.0;
        return -1;
    }
    if (strchr(text, '/'))
    {
        double num, den;
        if (sscanf(text, " %lf / %lf ", &num, &den) == 2 && den > 0) return num / den;
        return -1;
    }
    return atof(text);
}

// The prompt at the top of each dialog.
static void AddPrompt(int win_w, const char *text)
{
    // The box keeps the pointer to the text, so the caller's string must live as long as the
    // dialog.
    Fl_Box *box = new Fl_Box(10, 11, win_w - 20, 32, text);
    box->labelsize(16);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

// The bottom row with Cancel and the bold action button.
static void AddButtonRow(int win_w, int win_h, const char *action, Fl_Button **cancel, Fl_Button **ok)
{
    int top = win_h - 70;
    Fl_Group *row = new Fl_Group(0, top, win_w, 70);
    row->box(FL_FLAT_BOX);
    row->color(FL_DARK3);
    *cancel = new Fl_Button(30, top + 20, 95, 30, "Cancel");
    *ok = new Fl_Button(245, top + 20, 95, 30, action);
    (*ok)->labelfont(FL_HELVETICA_BOLD);
    // Ends the row, so that widgets made afterwards go into the window again.
    row->end();
}

// D must be the very type whose pointer was registered as the data, since the cast from void *
// checks nothing.
template <class D> static void close_callback(Fl_Widget *, void *data)
{
    ((D *)data)->want_close = true;
}

// Shows a dialog modally and waits until its close flag is set.
template <class D> static void RunModal(D *dlg)
{
    dlg->set_modal();
    dlg->show();
    // The flag is looked at between waits of at most 0.2 seconds. It is not cleared here, so a
    // dialog object is meant for one run.
    while (!dlg->want_close)
        Fl::wait(0.2);
    dlg->hide();
}

// ---- Move ----

UI_MoveDialog::UI_MoveDialog(bool want_dz) : UI_Escapable_Window(360, 205, "Move Objects")
{
    callback(close_callback<UI_MoveDialog>, this);
    AddPrompt(w(), "Enter the offset to move objects:");

    delta_x = new Fl_Int_Input(95, 55, 65, 25, "delta x:");
    delta_y = new Fl_Int_Input(95, 85, 65, 25, "delta y:");
    delta_z = new Fl_Int_Input(240, 85, 65, 25, "delta z:");
    delta_x->value("0");
    delta_y->value("0");
    delta_z->value("0");
    // The hidden field keeps its "0", so move_callback can read all three fields in every case and
    // the height offset is then 0.
    if (!want_dz) delta_z->hide();

    AddButtonRow(w(), h(), "Move", &cancel_but, &ok_but);
    ok_but->callback(move_callback, this);
    cancel_but->callback(close_callback<UI_MoveDialog>, this);
    end();
}

void UI_MoveDialog::Run()
{
    RunModal(this);
}

// An offset text: no number is 0, but a number too large to read is refused.
static bool ReadOffset(Fl_Int_Input *input, int *value)
{
    const char *text = input->value();
    *value = 0;
    if (ParseWholeNumber(text, value)) return true;
    // text of no number at all counts as 0; only digits that overflow are refused
    char *end = nullptr;
    // An empty field or a lone "-" leaves end at the start, and the offset is 0. With "3000000000"
    // strtoll moves end past the digits, so the text is refused.
    strtoll(text, &end, 10);
    return end == text;
}

void UI_MoveDialog::move_callback(Fl_Widget *, void *data)
{
    UI_MoveDialog *dlg = (UI_MoveDialog *)data;
    dlg->want_close = true;

    int dx, dy, dz;
    // All three offsets are read before anything moves, so one bad field stops the whole move.
    if (!ReadOffset(dlg->delta_x, &dx) || !ReadOffset(dlg->delta_y, &dy) || !ReadOffset(dlg->delta_z, &dz))
    {
        Beep("Bad move offset");
        return;
    }
    Objs_Move(*edit.Selected, dx, dy, dz);
}

// ---- Scale ----

UI_ScaleDialog::UI_ScaleDialog() : UI_Escapable_Window(360, 270, "Scale Objects")
{
    callback(close_callback<UI_ScaleDialog>, this);
    AddPrompt(w(), "Enter the scale amount:");

    scale_x = new Fl_Input(95, 55, 85, 25, "scale x:");
    scale_y = new Fl_Input(95, 85, 85, 25, "scale y:");
    scale_z = new Fl_Input(95, 115, 85, 25, "scale z:");
    scale_x->value("1");
    scale_y->value("1");
    scale_z->value("1");

    origin_x = new Fl_Choice(234, 55, 100, 25, "from:");
    origin_x->add("Left|Centre|Right");
    origin_x->value(1);
    origin_y = new Fl_Choice(234, 85, 100, 25, "from:");
    origin_y->add("Bottom|Centre|Top");
    origin_y->value(1);
    origin_z = new Fl_Choice(234, 115, 100, 25, "from:");
    origin_z->add("Bottom|Middle|Top");
    // Heights scale from the bottom unless changed, while x and y start at the centre.
    origin_z->value(0);

    Fl_Group *bottom = new Fl_Group(0, 160, w(), h() - 160);
    bottom->box(FL_FLAT_BOX);
    bottom->color(FL_DARK3);
    Fl_Box *help = new Fl_Box(10, 175, w() - 20, 40,
                              "Scale Values:\n    can be real: 0.25 or 3.7\n    or percentages: 25%\n    or "
                              "fractions: 3 / 4");
    help->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE);
    cancel_but = new Fl_Button(245, 180, 95, 30, "Cancel");
    cancel_but->callback(close_callback<UI_ScaleDialog>, this);
    ok_but = new Fl_Button(245, 225, 95, 30, "Scale");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(scale_callback, this);
    bottom->end();
    end();
}

void UI_ScaleDialog::Run()
{
    // The hidden z fields keep their starting values; the "1" in scale_z lets the check in
    // scale_callback pass although z is not used outside sector mode.
    if (edit.mode != OBJ_SECTORS)
    {
        scale_z->hide();
        origin_z->hide();
    }
    RunModal(this);
}

void UI_ScaleDialog::scale_callback(Fl_Widget *, void *data)
{
    UI_ScaleDialog *dlg = (UI_ScaleDialog *)data;
    dlg->want_close = true;

    double sx = ScaleDialog_ParseValue(dlg->scale_x->value());
    double sy = ScaleDialog_ParseValue(dlg->scale_y->value());
    double sz = ScaleDialog_ParseValue(dlg->scale_z->value());
    // Catches the -1 of an unreadable text as well as a typed zero or negative factor.
    if (sx <= 0 || sy <= 0 || sz <= 0)
    {
        Beep("bad scaling value");
        return;
    }

    // Turns the list position into a side: 0, 1 and 2 become -1, 0 and 1, so Left is -1, Centre 0
    // and Right 1. The entries of the three lists must keep this order.
    int px = dlg->origin_x->value() - 1;
    int py = dlg->origin_y->value() - 1;
    int pz = dlg->origin_z->value() - 1;

    // the operations refuse what is not finite or would leave the map, with a beep of their own
    if (edit.mode == OBJ_SECTORS)
        ScaleObjects4(sx, sy, sz, px, py, pz);
    else
        ScaleObjects3(sx, sy, px, py);
}

// ---- Rotate ----

UI_RotateDialog::UI_RotateDialog() : UI_Escapable_Window(360, 200, "Rotate Objects")
{
    callback(close_callback<UI_RotateDialog>, this);
    AddPrompt(w(), "Enter # of degrees to rotate objects:");

    angle = new Fl_Float_Input(95, 55, 65, 25, "angle:");
    angle->value("0");
    dir = new Fl_Choice(170, 55, 140, 25);
    dir->add("Clockwise|Anti-clockwise");
    dir->value(0);
    origin = new Fl_Choice(95, 90, 140, 25, "origin:");
    // The order matters: rotate_callback works out column and row from the position, with three
    // entries to a row and the bottom row first.
    origin->add("Bottom Left|Bottom|Bottom Right|Left|Centre|Right|Top Left|Top|Top Right");
    origin->value(4);

    AddButtonRow(w(), h(), "Rotate", &cancel_but, &ok_but);
    ok_but->callback(rotate_callback, this);
    cancel_but->callback(close_callback<UI_RotateDialog>, this);
    end();
}

void UI_RotateDialog::Run()
{
    RunModal(this);
}

void UI_RotateDialog::rotate_callback(Fl_Widget *, void *data)
{
    UI_RotateDialog *dlg = (UI_RotateDialog *)data;
    dlg->want_close = true;

    // Text without a number reads as 0 degrees.
    float degrees = (float)atof(dlg->angle->value());
    // the operation turns anticlockwise for positive angles
    if (dlg->dir->value() == 0) degrees = -degrees;

    int i = dlg->origin->value();
    // The remainder gives the column and the quotient the row, each moved to -1 to 1. Bottom Right
    // is entry 2 and gives 1, -1; Centre is entry 4 and gives 0, 0; Top Left is entry 6 and gives
    // -1, 1.
    int px = i % 3 - 1;
    int py = i / 3 - 1;
    Objs_RotateDegrees(degrees, px, py);
}

// ---- Jump to object ----

UI_JumpToDialog::UI_JumpToDialog(const char *kind_name, int limit_)
    : UI_Escapable_Window(360, 175, "Jump To Object"), limit(limit_)
{
    // The limit is the highest number allowed, not a count: 0 still leaves one object to jump to,
    // so a caller with no objects must not open the dialog.
    SYS_ASSERT(limit >= 0);
    callback(close_callback<UI_JumpToDialog>, this);

    // Written to a member and not a local buffer, because the prompt box goes on using the text
    // after the constructor returns.
    snprintf(prompt, sizeof(prompt), "Enter the %s number (0 - %d)\n", kind_name, limit);
    AddPrompt(w(), prompt);

    input = new Fl_Int_Input(145, 55, 90, 25, "index: ");
    // Calls back on every change, to keep colour and button up to date, and also on Enter when the
    // text has not changed since the last call.
    input->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY | FL_WHEN_NOT_CHANGED);
    input->callback(input_callback, this);

    AddButtonRow(w(), h(), "Jump", &cancel_but, &jump_but);
    jump_but->callback(jump_callback, this);
    // The field starts empty, which is no valid number; input_callback turns the button on.
    jump_but->deactivate();
    cancel_but->callback(close_callback<UI_JumpToDialog>, this);
    end();
}

// The range is tested only after the text was read. An out-of-range number is still written to
// value, so callers may use it only when the result is true.
bool UI_JumpToDialog::ValidText(int *value) const
{
    return ParseWholeNumber(input->value(), value) && *value >= 0 && *value <= limit;
}

void UI_JumpToDialog::input_callback(Fl_Widget *, void *data)
{
    UI_JumpToDialog *dlg = (UI_JumpToDialog *)data;
    // Typing and Enter arrive through the same callback, and only Enter may accept the number. On
    // invalid text it just leaves the field red and the dialog open.
    bool enter =
        Fl::event() == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);

    int v = 0;
    if (dlg->ValidText(&v))
    {
        dlg->input->textcolor(FL_FOREGROUND_COLOR);
        dlg->jump_but->activate();
        if (enter)
        {
            dlg->result = v;
            dlg->want_close = true;
        }
    }
    else
    {
        dlg->input->textcolor(FL_RED);
        dlg->jump_but->deactivate();
    }
    // Changing the text colour does not repaint the field by itself.
    dlg->input->redraw();
}

void UI_JumpToDialog::jump_callback(Fl_Widget *, void *data)
{
    UI_JumpToDialog *dlg = (UI_JumpToDialog *)data;
    int v = 0;
    // the button is only active on a valid text
    if (!dlg->ValidText(&v)) return;
    dlg->result = v;
    dlg->want_close = true;
}

// Has its own loop because the field takes the focus between showing the window and waiting. The
// result is set only when a number is accepted, so after Cancel the caller gets the value it
// started with.
int UI_JumpToDialog::Run()
{
    set_modal();
    show();
    input->take_focus();
    while (!want_close)
        Fl::wait(0.2);
    hide();
    return result;
}
