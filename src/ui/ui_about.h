// The About window (logo or large title, version, description, credits, "OK!") and the hyperlink
// button used by it and by the message box: blue underlined text that opens an address when clicked.
#ifndef VARNEL_UI_ABOUT_H
#define VARNEL_UI_ABOUT_H

#include "ui/ui_dialog.h"

#include <FL/Fl_Button.H>

class UI_HyperLink : public Fl_Button
{
  public:
    UI_HyperLink(int x, int y, int w, int h, const char *label, const char *url);
    virtual ~UI_HyperLink();

    void draw() override;
    int handle(int event) override;

    // The pointer is over the text (for tests).
    bool Hovering() const { return hover; }
    const char *URL() const { return url; }

  private:
    void checkLink();
    static void callback_OpenURL(Fl_Widget *w, void *data);

    bool hover = false;
    int label_x = 0, label_y = 0, label_w = 0, label_h = 0;
    char *url;
};

class UI_About : public UI_Escapable_Window
{
  public:
    UI_About(int w, int h, const char *title);
};

// Opens the About window unless one is open.
void About_Open();
// Closes and forgets the open About window.
void About_CloseCallback(Fl_Widget *w = nullptr, void *data = nullptr);
// The open About window, or null (for tests).
UI_About *About_Window();

#endif
