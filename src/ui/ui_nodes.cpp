// The "Building Nodes" window: a list of the builder's lines, the progress bar and Cancel / Close.
#include "ui/ui_nodes.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>

#include <cstring>
#include <string>

// Shows the progress of a node build and records what the user asks for meanwhile. Escape, the
// button and the close box end nothing themselves: they set cancel_wanted or close_wanted, which
// stay set for the code that runs the build to read. SetProgress and AddMessage both call
// Fl::check, so events are handled while a build keeps the thread busy. ShowSuccess or
// ShowCancelled sets is_finished, after which the same button and key ask to close instead of to
// cancel.
UI_NodeDialog *node_dialog = nullptr;

UI_NodeDialog::UI_NodeDialog() : Fl_Double_Window(400, 400, "Building Nodes")
{
    color(FL_DARK3, FL_DARK3);
    callback(close_cb, this);

    messages = new Fl_Browser(0, 0, w(), h() - 100);
    resizable(messages);

    Fl_Box *label = new Fl_Box(FL_NO_BOX, 10, h() - 80, 80, 20, "Progress:");
    (void)label;

    bar = new Fl_Progress(100, h() - 80, w() - 120, 20);
    bar->box(FL_FLAT_BOX);
    bar->align(FL_ALIGN_INSIDE);
    bar->color(FL_LIGHT2, (Fl_Color)158);
    bar->minimum(0);
    bar->maximum(100);
    bar->value(0);

    action_button = new Fl_Button(w() - 100, h() - 46, 80, 30, "Cancel");
    action_button->callback(button_cb, this);
    end();
}

UI_NodeDialog::~UI_NodeDialog() {}

int UI_NodeDialog::handle(int event)
{
    if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape)
    {
        if (is_finished)
            close_wanted = true;
        else
            cancel_wanted = true;
        return 1;
    }
    return Fl_Double_Window::handle(event);
}

void UI_NodeDialog::SetProgress(int percent)
{
    shown_percent = percent;
    // The label keeps only a pointer to its text, so the text is written to a member and not to a
    // local buffer.
    snprintf(percent_text, sizeof(percent_text), "%d%%", percent);
    bar->value((float)percent);
    bar->label(percent_text);
    bar->redraw();
    Fl::check();
}

void UI_NodeDialog::AddMessage(const char *text)
{
    std::string s(text, strnlen(text, 255));
    size_t start = 0;
    for (;;)
    {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos)
        {
            // A trailing line break adds no empty line, though one inside the text does:
            // "a\n\nb\n" gives "a", "" and "b".
            if (start < s.size()) messages->add(s.substr(start).c_str());
            break;
        }
        messages->add(s.substr(start, nl - start).c_str());
        start = nl + 1;
    }
    messages->bottomline(messages->size());
    Fl::check();
}

void UI_NodeDialog::ShowSuccess()
{
    is_finished = true;
    action_button->label("Close");
    bar->value(100);
    bar->label("Success");
    bar->color(FL_BLUE, FL_BLUE);
    redraw();
}

void UI_NodeDialog::ShowCancelled()
{
    is_finished = true;
    action_button->label("Close");
    bar->value(0);
    bar->label("Cancelled");
    bar->color(FL_RED, FL_RED);
    redraw();
}

void UI_NodeDialog::close_cb(Fl_Widget *, void *data)
{
    UI_NodeDialog *dlg = (UI_NodeDialog *)data;
    dlg->close_wanted = true;
    // Closing during a build asks for the cancel too, so the build does not run on without its
    // window.
    if (!dlg->is_finished) dlg->cancel_wanted = true;
}

void UI_NodeDialog::button_cb(Fl_Widget *, void *data)
{
    UI_NodeDialog *dlg = (UI_NodeDialog *)data;
    if (dlg->is_finished)
        dlg->close_wanted = true;
    else
        dlg->cancel_wanted = true;
}
