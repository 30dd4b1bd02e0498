// The result window of the map checks. Its widgets hold no logic: a line button runs the check's own
// action through check_dialog_c::Press.
#include "ui/ui_check.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

// Builds the results window and turns the lines that the checks add into labels and buttons.
// AddEntry lets check_dialog_c store a line first, makes the widgets from the stored entry and
// notes each button with its line and button number. A click looks those two numbers up again and
// hands them to Press. RunModal waits until the close flag is set or user_action is no longer
// CHECK_OK.
UI_Check_base::UI_Check_base(int w, int h, bool all_mode, const char *title, const char *header)
    : UI_Escapable_Window(w, h, nullptr), check_dialog_c(w, h, all_mode, title, header)
{
    copy_label(this->title.c_str());
    callback(&close_callback, this);

    Fl_Box *head = new Fl_Box(FL_NO_BOX, 10, 10, w - 20, 30, nullptr);
    head->copy_label(this->header.c_str());
    head->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    head->labelfont(FL_HELVETICA_BOLD);
    head->labelsize(FL_NORMAL_SIZE + 2);

    entry_group = new Fl_Group(0, 0, w, h - 66);
    // Ended at once, so the bar and its button join the window and not this group, which
    // ClearLines empties.
    entry_group->end();

    Fl_Group *bar = new Fl_Group(0, h - 66, w, 66);
    bar->box(FL_FLAT_BOX);
    bar->color((Fl_Color)39);
    bar->selection_color((Fl_Color)39);
    {
        int bw = all_mode ? 110 : 70;
        Fl_Button *ok = new Fl_Button(w / 2 - bw / 2, h - 48, bw, 34, all_mode ? "Continue" : "OK");
        ok->labelfont(FL_HELVETICA_BOLD);
        ok->callback(&close_callback, this);
        ok_button = ok;
    }
    bar->end();

    end();
}

UI_Check_base::~UI_Check_base() = default;

void UI_Check_base::close_callback(Fl_Widget *, void *data)
{
    // The pointer was stored as a UI_Check_base, so it must be cast back to exactly that type;
    // with two base classes, a base pointer can have another address.
    static_cast<UI_Check_base *>(data)->want_close = true;
}

void UI_Check_base::button_callback(Fl_Widget *w, void *data)
{
    UI_Check_base *dialog = static_cast<UI_Check_base *>(data);
    for (const line_button_t &b : dialog->line_buttons)
    {
        if (b.widget == w)
        {
            dialog->Press(b.line, b.button);
            // Leaves at once, because an action that adds or clears lines changes line_buttons and
            // the loop could not go on over it.
            return;
        }
    }
}

void UI_Check_base::AddEntry(const char *text, int severity, int width, check_button_t b1, check_button_t b2,
                             check_button_t b3)
{
    check_dialog_c::AddEntry(text, severity, width, b1, b2, b3);
    // The base class has just appended this entry; its stored y and width place the widgets, not
    // the width parameter.
    const check_entry_t &entry = lines.back();
    int line = (int)lines.size() - 1;

    Fl_Box *label = new Fl_Box(FL_NO_BOX, 30, entry.y, entry.width, 25, nullptr);
    label->copy_label(entry.text.c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    if (severity >= 2)
    {
        label->labelcolor((Fl_Color)88);
        label->labelfont(FL_HELVETICA_BOLD);
    }
    else if (severity == 1)
    {
        label->labelcolor((Fl_Color)216);
        label->labelfont(FL_HELVETICA_BOLD);
    }
    entry_group->add(label);
    line_labels.push_back(label);

    static const int offsets[3] = {30, 120, 210};
    for (int i = 0; i < 3; i++)
    {
        if (!entry.buttons[i].label) continue;
        // With an entry width of 300 the buttons start at x 330, 420 and 510, 10 pixels apart. A
        // missing button leaves its place empty. The label text is not copied, so it must outlive
        // the button.
        Fl_Button *b = new Fl_Button(entry.width + offsets[i], entry.y, 80, 25, entry.buttons[i].label);
        b->callback(&button_callback, this);
        entry_group->add(b);
        line_buttons.push_back({b, line, i});
    }
    entry_group->redraw();
}

void UI_Check_base::ClearLines()
{
    check_dialog_c::ClearLines();
    line_buttons.clear();
    line_labels.clear();
    // Deletes the widgets, which is why both vectors of pointers to them are emptied too.
    entry_group->clear();
    redraw();
}

check_result_e UI_Check_base::RunModal()
{
    set_modal();
    show();
    while (!want_close)
    {
        if (user_action != CHECK_OK) return user_action;
        Fl::wait(0.2);
    }
    return Outcome();
}

static check_dialog_c *MakeCheckWindow(int w, int h, bool all_mode, const char *title, const char *header)
{
    return new UI_Check_base(w, h, all_mode, title, header);
}

void UI_Check_Register()
{
    Checks_SetDialogMaker(&MakeCheckWindow);
}
