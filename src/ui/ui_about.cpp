// The About window and the hyperlink button. The logo is "common/about_logo.png" of the installation,
// loaded once; without it the window shows the program's name in large letters.
#include "ui/ui_about.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/filename.H>
#include <FL/fl_draw.H>

// A link button draws its label as underlined text and opens its address when pressed, and a
// fixed-size window shows the logo, description and licence notice. Drawing records where the text
// lies, and the mouse handling uses that rectangle to switch the cursor. At most one About window
// is open at a time, held in a static pointer that opening sets and closing clears. The logo image
// is kept apart from the window and reused at the next opening.
UI_HyperLink::UI_HyperLink(int x, int y, int w, int h, const char *label, const char *address)
    : Fl_Button(x, y, w, h, label), url(StringDup(address))
{
    box(FL_FLAT_BOX);
    color(FL_BACKGROUND_COLOR);
    labelcolor(FL_BLUE);
    callback(callback_OpenURL, nullptr);
}

UI_HyperLink::~UI_HyperLink()
{
    StringFree(url);
}

// Compares the mouse, relative to the button, with the text rectangle left by the last draw. The
// hover flag remembers that the hand cursor is set, so the window's cursor changes only when the
// mouse crosses the text's edge.
void UI_HyperLink::checkLink()
{
    int mx = Fl::event_x() - x(), my = Fl::event_y() - y();
    bool inside = mx >= label_x && mx < label_x + label_w && my >= label_y && my < label_y + label_h;
    if (inside)
    {
        if (!hover) window()->cursor(FL_CURSOR_HAND);
        hover = true;
    }
    else if (hover)
    {
        window()->cursor(FL_CURSOR_DEFAULT);
        hover = false;
    }
}

// Enter, leave and move are handled here only while the button is active; everything else, clicks
// included, goes to Fl_Button.
int UI_HyperLink::handle(int event)
{
    if (active())
    {
        switch (event)
        {
        case FL_ENTER:
        case FL_LEAVE:
            checkLink();
            redraw();
            // FLTK sends the later move and leave events only to a widget that accepted the enter
            // event by returning nonzero.
            return 1;
        case FL_MOVE:
            checkLink();
            return 1;
        default:
            break;
        }
    }
    return Fl_Button::handle(event);
}

void UI_HyperLink::draw()
{
    if (type() == FL_HIDDEN_BUTTON) return;

    // The font must be set before measuring, because fl_measure works with the current font. A
    // starting width of 0 turns line wrapping off.
    fl_font(labelfont(), labelsize());
    int tw = 0, th = 0;
    fl_measure(label(), tw, th, 0);

    // Positions are relative to the button. With a width of 100 and text 60 wide, left alignment
    // gives 2, right gives 38 and centred gives 20.
    if (align() & FL_ALIGN_LEFT)
        label_x = 2;
    else if (align() & FL_ALIGN_RIGHT)
        label_x = w() - tw - 2;
    else
        label_x = (w() - tw) / 2;
    label_y = h() / 2 - labelsize() / 2 - 2;
    label_w = tw;
    label_h = th;

    draw_box(box(), color());
    fl_color(labelcolor());
    fl_draw(label(), x() + label_x, y() + label_y, tw, th, FL_ALIGN_LEFT);

    // The underline vanishes while the button is held down, which serves as the pressed look.
    if (!value())
    {
        fl_line_style(FL_SOLID, 1);
        int uy = y() + label_y + th - 2;
        fl_line(x() + label_x, uy, x() + label_x + tw, uy);
        // Puts the default line style back, since the style is shared drawing state and would
        // carry over to whatever is drawn next.
        fl_line_style(0);
    }
}

void UI_HyperLink::callback_OpenURL(Fl_Widget *w, void *data)
{
    (void)data;
    UI_HyperLink *link = (UI_HyperLink *)w;
    char msg[256];
    // fl_open_uri returns 0 when it could not start a program for the address; the failure is only
    // logged, without a dialog.
    if (!fl_open_uri(link->url, msg, sizeof(msg)))
    {
        LogPrintf("\n");
        LogPrintf("Open URL failed: %s\n", link->url);
        LogPrintf("\n");
    }
}

static UI_About *about_window = nullptr;
// Stays loaded once read, because a box only borrows its image and deleting the window does not
// free it.
static Fl_PNG_Image *about_logo = nullptr;

static const char *about_text = "Varnel is a map editor for DOOM-engine games,\n"
                                "with 2D and 3D views, map checks and a node builder.";

static const char *about_credits = "\n"
                                   "This program is free software: you may use, copy,\n"
                                   "change and share it under the terms of the\n"
                                   "GNU General Public License, version 2 or later.\n"
                                   "\n"
                                   "It comes with ABSOLUTELY NO WARRANTY.\n";

UI_About::UI_About(int w, int h, const char *title) : UI_Escapable_Window(w, h, title)
{
    // Equal minimum and maximum sizes keep the user from resizing the window, so the fixed
    // positions below hold.
    size_range(w, h, w, h);
    callback(About_CloseCallback);

    static const char *version_text = "v" VARNEL_VERSION;
    static const char *big_title = "VARNEL\nDoom Editor\nv" VARNEL_VERSION;

    if (about_logo)
    {
        Fl_Box *logo = new Fl_Box(FL_FLAT_BOX, 0, 0, w, 230, nullptr);
        logo->color(FL_BLACK);
        logo->image(about_logo);
        logo->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
        // This box has no background and covers the same area as the logo. It must be created
        // after it, as children are drawn in order of creation.
        Fl_Box *ver = new Fl_Box(FL_NO_BOX, 0, 0, w - 2, 230, version_text);
        ver->labelsize(20);
        ver->labelcolor(fl_rgb_color(160, 255, 128));
        ver->align(FL_ALIGN_INSIDE | FL_ALIGN_BOTTOM_RIGHT);
    }
    else
    {
        Fl_Box *logo = new Fl_Box(FL_FLAT_BOX, 0, 0, w, 230, big_title);
        logo->color(FL_BLACK);
        logo->labelsize(40);
        logo->labelcolor(fl_rgb_color(255, 200, 100));
    }

    Fl_Box *desc = new Fl_Box(FL_NO_BOX, 26, 240, w - 52, 44, about_text);
    desc->labelfont(FL_HELVETICA_BOLD);
    desc->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);

    Fl_Box *cred = new Fl_Box(FL_NO_BOX, 26, 240 + 44, w - 52, 186, about_credits);
    cred->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);

    // The bottom of the credits, 470. In a window 520 high the button's top is at 470 + 17 / 2 - 6
    // = 472 in whole numbers, and its bottom at 505.
    int c = 240 + 44 + 186;
    Fl_Button *ok = new Fl_Button((w - 80) / 2, c + (h - 33 - c) / 2 - 6, 70, 33, "OK!");
    ok->color(fl_rgb_color(128, 208, 255));
    ok->selection_color(fl_rgb_color(128, 208, 255));
    ok->callback(About_CloseCallback);

    // Ends the adding of children, so that widgets made later do not land in this window.
    end();
}

void About_Open()
{
    // A second request while the window is open does nothing.
    if (about_window) return;

    // When the file is missing the pointer stays null, so the next opening looks for it again.
    // install_dir must be set before the first call.
    if (!about_logo)
    {
        char path[2048];
        snprintf(path, sizeof(path), "%s/common/about_logo.png", install_dir.c_str());
        if (FileExists(path)) about_logo = new Fl_PNG_Image(path);
    }
    static const char *title = "About Varnel v" VARNEL_VERSION;
    about_window = new UI_About(440, 520, title);
    about_window->show();
}

void About_CloseCallback(Fl_Widget *w, void *data)
{
    (void)w;
    (void)data;
    if (!about_window) return;
    about_window->hide();
    // The OK button that calls this is a child of the window, so deleting at once would destroy a
    // widget whose callback is still running. FLTK puts the deletion off until the event loop is
    // reached again.
    Fl::delete_widget(about_window);
    about_window = nullptr;
}

UI_About *About_Window()
{
    return about_window;
}
