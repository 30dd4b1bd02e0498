// The progress window of the build-all-nodes command: the builder's messages, a progress bar, and a
// button that cancels the build and, once it has ended, closes the window.
#ifndef VARNEL_UI_NODES_H
#define VARNEL_UI_NODES_H

#include <FL/Fl_Double_Window.H>

class Fl_Browser;
class Fl_Progress;
class Fl_Button;

class UI_NodeDialog : public Fl_Double_Window
{
  public:
    UI_NodeDialog();
    virtual ~UI_NodeDialog();

    int handle(int event) override;

    void SetProgress(int percent);
    // Adds the text's lines (cut to 255 characters) and scrolls to the end.
    void AddMessage(const char *text);
    void ShowSuccess();
    void ShowCancelled();

    Fl_Browser *messages;
    Fl_Progress *bar;
    Fl_Button *action_button;
    int shown_percent = -1;
    char percent_text[64] = {};
    bool is_finished = false;
    bool cancel_wanted = false;
    bool close_wanted = false;

    static void close_cb(Fl_Widget *w, void *data);
    static void button_cb(Fl_Widget *w, void *data);
};

// The open progress window, null when none.
extern UI_NodeDialog *node_dialog;

#endif
