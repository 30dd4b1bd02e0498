// The result window of the map checks: one line per test with its Show, Log and Fix buttons, and the
// OK (or Continue) button. The checks in edit/ fill it through check_dialog_c; start-up plugs it in
// with UI_Check_Register.
#ifndef VARNEL_UI_CHECK_H
#define VARNEL_UI_CHECK_H

#include "edit/e_checks.h"
#include "ui/ui_window.h"

#include <vector>

class Fl_Group;
class Fl_Widget;

class UI_Check_base : public UI_Escapable_Window, public check_dialog_c
{
  public:
    UI_Check_base(int w, int h, bool all_mode, const char *title, const char *header);
    ~UI_Check_base() override;

    void AddEntry(const char *text, int severity, int width = -1, check_button_t b1 = {},
                  check_button_t b2 = {}, check_button_t b3 = {}) override;
    void ClearLines() override;
    check_result_e RunModal() override;

    // The window's callback and the OK/Continue button's.
    static void close_callback(Fl_Widget *w, void *data);

    Fl_Group *entry_group;
    Fl_Widget *ok_button;
    // the buttons of every line, by line then button, for tests and the button callback
    struct line_button_t
    {
        Fl_Widget *widget;
        int line, button;
    };
    std::vector<line_button_t> line_buttons;
    std::vector<Fl_Widget *> line_labels;

  private:
    static void button_callback(Fl_Widget *w, void *data);
};

// From now on the checks show their results in this window.
void UI_Check_Register();

#endif
