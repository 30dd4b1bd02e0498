// The log viewer: a window listing the log's lines (at most 1000) that copies selected lines to the
// clipboard, saves the whole log to a text file and clears its list. Built once at start-up, hidden
// rather than closed.
#ifndef VARNEL_UI_LOGVIEW_H
#define VARNEL_UI_LOGVIEW_H

#include "ui/ui_window.h"

#include <string>

class Fl_Multi_Browser;
class Fl_Button;

class UI_LogViewer : public UI_Escapable_Window
{
  public:
    UI_LogViewer();

    // Appends a line, dropping the oldest past 1000; a shown list scrolls to the newest.
    void Add(const char *line);
    // Shows (or raises) the window with nothing selected, scrolled to the newest line.
    void Open();
    // The selected lines in order, each ending in a newline.
    std::string GetSelectedText() const;
    int CountSelectedLines() const;
    // Writes the whole log to path (".txt" added to a name without an extension); false with the
    // reason in *error. The live log file itself is refused.
    bool SaveTo(std::string path, std::string *error);

    Fl_Multi_Browser *browser;
    Fl_Button *copy_but;

    enum
    {
        MAX_LINES = 1000
    };

  private:
    void ScrollToEnd();
    static void select_callback(Fl_Widget *, void *);
    static void copy_callback(Fl_Widget *, void *);
    static void clear_callback(Fl_Widget *, void *);
    static void save_callback(Fl_Widget *, void *);
};

// The one viewer, null until LogViewer_Create.
extern UI_LogViewer *log_viewer;
// Builds the viewer (once); the start-up code then replays the earlier lines into it.
void LogViewer_Create();
// Deletes the viewer (tests).
void LogViewer_Destroy();

#endif
