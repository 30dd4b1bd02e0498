// The log viewer window: its line list, the Copy, Save, Clear and Close buttons, and saving the log.
#include "ui/ui_logview.h"

#include "document/lib_file.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_ui_seam.h"
#include "ui/ui_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Multi_Browser.H>

#include <cerrno>
#include <cstring>

// Shows the log's lines in a multi-select browser above a row of buttons. Add splits each message
// into list lines and trims the oldest, while SaveTo takes its text from LogSaveTo rather than
// from the browser. The Copy button's state has to follow the selection, so each place that drops
// the whole selection also switches the button off. The one instance lives in log_viewer between
// LogViewer_Create and LogViewer_Destroy.
UI_LogViewer *log_viewer = nullptr;

// Runs the window's own callback, so the button and the window manager's close request take the
// same path.
static void close_callback(Fl_Widget *, void *data)
{
    ((UI_LogViewer *)data)->do_callback();
}

UI_LogViewer::UI_LogViewer() : UI_Escapable_Window(580, 400, "Varnel Log Viewer")
{
    box(FL_NO_BOX);
    size_range(480, 200);

    browser = new Fl_Multi_Browser(0, 0, w(), h() - 65);
    browser->textsize(16);
    // log lines are shown as they are: a leading '@' is text, not a format code
    browser->format_char(0);
    browser->callback(select_callback, this);
    browser->when(FL_WHEN_CHANGED);
    // Extra height goes to the list, and the button row below keeps its 65 pixels.
    resizable(browser);

    Fl_Group *row = new Fl_Group(0, h() - 65, w(), 65);
    row->box(FL_FLAT_BOX);
    row->color(gui_color_set == 2 ? fl_gray_ramp(4) : FL_DARK3);

    Fl_Button *save = new Fl_Button(30, h() - 50, 80, 35, "Save...");
    save->callback(save_callback, this);
    Fl_Button *clear = new Fl_Button(135, h() - 50, 80, 35, "Clear");
    clear->callback(clear_callback, this);
    copy_but = new Fl_Button(240, h() - 50, 80, 35, "Copy");
    copy_but->shortcut(FL_CTRL + 'c');
    copy_but->callback(copy_callback, this);
    copy_but->deactivate();

    // The spacer takes up changes in width: the three buttons on the left stay put and Close keeps
    // its distance from the right edge.
    Fl_Box *spacer = new Fl_Box(FL_NO_BOX, 330, h() - 63, w() - 450, 61, nullptr);
    row->resizable(spacer);

    Fl_Button *close = new Fl_Button(w() - 110, h() - 50, 80, 35, "Close");
    close->labelfont(FL_HELVETICA_BOLD);
    close->callback(close_callback, this);
    row->end();

    end();
}

void UI_LogViewer::ScrollToEnd()
{
    if (browser->size() > 0) browser->bottomline(browser->size());
}

void UI_LogViewer::Add(const char *line)
{
    // one list line per log line: a message of several lines becomes several list lines
    std::string text(line);
    // Only one trailing newline is dropped: "a\n" gives one list line, "a\n\n" gives "a" and an
    // empty one.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    size_t start = 0;
    for (;;)
    {
        size_t nl = text.find('\n', start);
        browser->add(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start).c_str());
        if (browser->size() > MAX_LINES) browser->remove(1);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (shown()) ScrollToEnd();
}

void UI_LogViewer::Open()
{
    show();
    browser->deselect();
    // Deselecting from code does not run select_callback, so the button is switched off by hand.
    copy_but->deactivate();
    ScrollToEnd();
}

int UI_LogViewer::CountSelectedLines() const
{
    int count = 0;
    // Browser lines are numbered from 1 up to and including size().
    for (int i = 1; i <= browser->size(); i++)
        if (browser->selected(i)) count++;
    return count;
}

std::string UI_LogViewer::GetSelectedText() const
{
    std::string out;
    for (int i = 1; i <= browser->size(); i++)
    {
        if (!browser->selected(i)) continue;
        const char *t = browser->text(i);
        out += t ? t : "";
        if (out.empty() || out.back() != '\n') out += '\n';
    }
    return out;
}

void UI_LogViewer::select_callback(Fl_Widget *, void *data)
{
    UI_LogViewer *win = (UI_LogViewer *)data;
    if (win->CountSelectedLines() >= 2)
        win->copy_but->activate();
    else
        win->copy_but->deactivate();
}

void UI_LogViewer::copy_callback(Fl_Widget *, void *data)
{
    UI_LogViewer *win = (UI_LogViewer *)data;
    std::string text = win->GetSelectedText();
    // The last argument picks the clipboard rather than the selection buffer.
    if (!text.empty()) Fl::copy(text.c_str(), (int)text.size(), 1);
}

void UI_LogViewer::clear_callback(Fl_Widget *, void *data)
{
    UI_LogViewer *win = (UI_LogViewer *)data;
    win->browser->clear();
    win->copy_but->deactivate();
    win->browser->add("");
}

bool UI_LogViewer::SaveTo(std::string path, std::string *error)
{
    // The extension is added first, so that the check below sees the name that will really be
    // opened.
    if (!HasExtension(path.c_str())) path += ".txt";

    // opening the live log for writing would empty it before it is copied
    if (LogIsFile(path.c_str()))
    {
        *error = "That is the log file itself.";
        return false;
    }

    FILE *fp = fopen(path.c_str(), "w");
    if (!fp)
    {
        *error = strerror(errno);
        return false;
    }
    // Cleared so that an old error is not reported; if the save fails without setting errno, the
    // general message is used.
    errno = 0;
    bool ok = LogSaveTo(fp);
    int saved_errno = errno;
    // Closing flushes the buffered text, so a full disk may show up only here. An earlier failure
    // keeps its own errno.
    if (fclose(fp) != 0 && ok)
    {
        ok = false;
        saved_errno = errno;
    }
    if (!ok) *error = saved_errno ? strerror(saved_errno) : "A write error occurred.";
    return ok;
}

void UI_LogViewer::save_callback(Fl_Widget *, void *data)
{
    UI_LogViewer *win = (UI_LogViewer *)data;
    std::string path, error;
    int r = UI_ChooseFile(CHOOSE_SAVE, "Pick file to save to", "Text files\t*.txt", UI_PwadFolder().c_str(),
                          &path, &error);
    // 1 ends without a message. Any other nonzero result falls through to the dialog with the
    // chooser's error, as a failed SaveTo does with its own.
    if (r == 1) return;
    if (r == 0 && win->SaveTo(path, &error)) return;
    Dialog_Notify("Unable to save the log file:\n\n%s", error.c_str());
}

void LogViewer_Create()
{
    if (!log_viewer) log_viewer = new UI_LogViewer();
}

void LogViewer_Destroy()
{
    delete log_viewer;
    // Reset so that LogViewer_Create can build a new viewer.
    log_viewer = nullptr;
}
