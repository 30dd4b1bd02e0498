// The modal message box: circular icon, the message wrapped at 480 pixels, an optional link line and a
// row of buttons placed right to left; it waits in its own loop until a button or Escape answers.
#include "ui/ui_dialog.h"

#include "document/m_log.h"
#include "platform/pl_window.h"
#include "ui/ui_about.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Shows a message in a modal window and returns the index of the button that answered it; the
// notice, question and fatal-error functions choose the icon, title and labels for
// DialogShowAndRun. The answer travels through dialog_result, which is reset to -1 before the
// window is built and ends the waiting loop once a callback sets it to 0 or more. The box keeps a
// pointer to its message and does not copy it, so the shared dialog_text must not change while a
// box is open.
std::vector<std::string> ParseButtons(const char *buttons)
{
    std::vector<std::string> out;
    const char *p = buttons;
    for (;;)
    {
        const char *bar = strchr(p, '|');
        if (!bar) break;
        int len = (int)(bar - p);
        SYS_ASSERT(len > 0);
        out.emplace_back(p, len);
        p = bar + 1;
    }
    // The piece after the last bar is added without a check, so there is always at least one
    // label; an empty text gives one empty label.
    out.emplace_back(p);
    return out;
}

static int dialog_result;
static int last_w, last_h;

// Closing gives the same answer as the first button, so with "Cancel|Delete" it means Cancel.
static void dialog_close_callback(Fl_Widget *, void *)
{
    dialog_result = 0;
}

static void dialog_button_callback(Fl_Widget *w, void *data)
{
    (void)w;
    dialog_result = (int)(long)data;
}

void UI_LastDialogSize(int *w, int *h)
{
    *w = last_w;
    *h = last_h;
}

int DialogShowAndRun(char icon, const char *title, const char *text, const char *link_title,
                     const char *link_url, const std::vector<std::string> *labels)
{
    if (link_title) SYS_ASSERT(link_url);
    dialog_result = -1;

    // The text must be measured in the font and size that the message label gets below, or its
    // lines would wrap differently from the space reserved.
    fl_font(FL_HELVETICA, 16);
    int mw = 480, mh = 0;
    fl_measure(text, mw, mh, 1);
    // A text measured as 120 x 18 is raised to 200 x 60. Without a link that gives top_h 88 and a
    // window of 286 x 138.
    if (mw < 200) mw = 200;
    if (mh < 60) mh = 60;

    int top_h = mh + (link_title ? 52 : 28);
    int win_w = mw + 86;
    int win_h = top_h + 50;
    last_w = win_w;
    last_h = win_h;

    UI_Escapable_Window *win = new UI_Escapable_Window(win_w, win_h, title);
    // Equal smallest and largest sizes keep the user from resizing the window.
    win->size_range(win_w, win_h, win_w, win_h);
    win->callback(dialog_close_callback);

    Fl_Box *ic = new Fl_Box(FL_OVAL_BOX, 10, 10 + (mh + 8 - 30) / 2, 40, 40, nullptr);
    ic->labelfont(FL_HELVETICA_BOLD);
    ic->labelsize(26);
    if (icon == '!')
    {
        ic->label("!");
        ic->color(FL_RED);
        ic->labelcolor(FL_WHITE);
    }
    else if (icon == '?')
    {
        ic->label("?");
        ic->color(FL_GREEN);
        ic->labelcolor(FL_BLACK);
    }
    else
    {
        ic->label("i");
        ic->color(FL_BLUE);
        ic->labelcolor(FL_WHITE);
    }

    Fl_Box *msg = new Fl_Box(FL_NO_BOX, 60, 10, mw + 16, mh + 8, text);
    msg->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    msg->labelfont(FL_HELVETICA);
    msg->labelsize(16);

    if (link_title)
    {
        UI_HyperLink *link = new UI_HyperLink(60, mh + 18, mw + 16, 24, link_title, link_url);
        link->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        link->labelfont(FL_HELVETICA);
        link->labelsize(16);
    }

    // Declared outside the if, because labels may point to it until the buttons are built.
    std::vector<std::string> defaults;
    if (!labels)
    {
        defaults.push_back(icon == '?' ? "OK" : "Close");
        labels = &defaults;
    }

    Fl_Group *row = new Fl_Group(0, top_h, win_w, 50);
    row->box(FL_FLAT_BOX);
    row->color(FL_DARK3);
    Fl_Button *leftmost = nullptr;
    int right = win_w - 40;
    fl_font(FL_HELVETICA, 16);
    // Runs from the last label to the first, as the row is filled from its right end with 40
    // pixels between buttons. An empty list makes no button, and only closing the window can
    // answer then.
    for (int i = (int)labels->size() - 1; i >= 0; i--)
    {
        const char *label = (*labels)[i].c_str();
        int bw = (int)fl_width(label) + 20;
        Fl_Button *b = new Fl_Button(right - bw, top_h + 12, bw, 26);
        b->copy_label(label);
        b->align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        b->labelsize(16);
        b->callback(dialog_button_callback, (void *)(long)i);
        // A new button joins the row as its last child. Moving each one to the front leaves the
        // children in label order, left to right, which is the order keyboard navigation follows.
        row->remove(b);
        row->insert(*b, 0);
        leftmost = b;
        right = right - bw - 40;
    }
    row->end();
    win->end();

    if (leftmost)
    {
        int px, py;
        Fl::get_mouse(px, py);
        int bx = leftmost->x() + leftmost->w() / 2, by = leftmost->y() + leftmost->h() / 2;
        // Puts the middle of the first button under the mouse: with the pointer at 900, 500 and
        // the button's centre at 200, 113 in the window, the window goes to 700, 387.
        win->position(px - bx, py - by);
    }
    win->set_modal();
    win->show();
    if (icon == '!') fl_beep();
    if (leftmost) leftmost->take_focus();

    while (dialog_result < 0)
        Fl::wait();

    int result = dialog_result;
    delete win;
    return result;
}

// One message text at a time, cut at 1023 characters.
static char dialog_text[1024];

static const char *CutText(const char *text)
{
    // The "%s" keeps percent signs in the message from being read as conversions.
    snprintf(dialog_text, sizeof(dialog_text), "%s", text);
    return dialog_text;
}

void UI_ShowNotify(const char *text)
{
    DialogShowAndRun('i', "Varnel - Notification", CutText(text), nullptr, nullptr, nullptr);
}

int UI_ShowConfirm(const char *buttons, const char *text)
{
    std::vector<std::string> labels = ParseButtons(buttons);
    return DialogShowAndRun('?', "Varnel - Confirmation", CutText(text), nullptr, nullptr, &labels);
}

void UI_ShowFatalError(const char *text)
{
    DialogShowAndRun('!', "Varnel - Fatal Error", CutText(text), nullptr, nullptr, nullptr);
}

void UI_EarlyMessageBox(const char *caption, const char *text)
{
    // Written and flushed before the display is tried, so the text is out even when no box can be
    // shown.
    fprintf(stderr, "\n[%s] %s\n", caption, text);
    fflush(stderr);
    if (!PL_DisplayReachable()) return;
    fl_message_title(caption);
    fl_alert("%s", text);
}

void UI_FatalErrorWithLink(const char *fmt, ...)
{
    // Searched in the format and not in the finished text, so an argument that contains the same
    // characters cannot start a link.
    const char *mark = strstr(fmt, "<a ");
    std::string head = mark ? std::string(fmt, mark - fmt) : std::string(fmt);

    va_list ap;
    va_start(ap, fmt);
    // Only the part before the link is formatted, so every conversion that uses an argument must
    // stand there.
    vsnprintf(dialog_text, sizeof(dialog_text), head.c_str(), ap);
    va_end(ap);

    std::string url, link;
    bool have_link = false;
    if (mark)
    {
        size_t len = strlen(dialog_text);
        // The newline needs one spare character: a text of 1022 still gets it and fills the
        // buffer, a text of 1023 does not.
        if (len + 1 < sizeof(dialog_text)) strcat(dialog_text, "\n");
        const char *addr = mark + 3;
        const char *close = strchr(addr, '>');
        // Without the closing bracket there is no link, and the box shows just the text before it.
        // If no further bracket follows, the link text runs to the end of the format.
        if (close)
        {
            url.assign(addr, close - addr);
            const char *end = strchr(close + 1, '<');
            link = end ? std::string(close + 1, end - close - 1) : std::string(close + 1);
            have_link = true;
        }
    }
    DialogShowAndRun('!', "Varnel - Fatal Error", dialog_text, have_link ? link.c_str() : nullptr,
                     have_link ? url.c_str() : nullptr, nullptr);
}
