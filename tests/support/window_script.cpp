// The modal-window script: a timer that runs the steps in order, the toolkit events it sends, the
// offscreen screenshot and the recording services.
#include "support/window_script.h"

#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <sys/stat.h>

// The one script of the process, with the step to run next at the front.
static std::vector<win_step_t> script_steps;

// Runs at most one step per timer call. A step that returns false stays in front and is tried
// again after 0.05 seconds; a finished one is removed and the next waits for a new tick, which
// lets the toolkit handle events in between. The timer is set again only after a step returns, so
// a step that itself waits in a modal loop holds up those behind it.
static void RunSteps(void *)
{
    while (!script_steps.empty())
    {
        if (!script_steps.front()())
        {
            Fl::repeat_timeout(0.05, RunSteps);
            return;
        }
        script_steps.erase(script_steps.begin());
        if (!script_steps.empty())
        {
            Fl::repeat_timeout(0.05, RunSteps);
            return;
        }
    }
}

void WinScript(std::vector<win_step_t> steps)
{
    // Removes a timer left from an earlier script, so that two never run the steps at once.
    Fl::remove_timeout(RunSteps);
    script_steps = std::move(steps);
    Fl::add_timeout(0.05, RunSteps);
}

size_t WinScript_Stop()
{
    Fl::remove_timeout(RunSteps);
    size_t left = script_steps.size();
    script_steps.clear();
    return left;
}

Fl_Window *WinFind(const char *title)
{
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w->label() && strcmp(w->label(), title) == 0) return w;
    return nullptr;
}

// A group's own label is tested before its children are searched, and the first match in child
// order wins.
Fl_Widget *WinChild(Fl_Group *g, const char *label)
{
    for (int i = 0; i < g->children(); i++)
    {
        Fl_Widget *w = g->child(i);
        if (w->label() && strcmp(w->label(), label) == 0) return w;
        if (Fl_Group *sub = w->as_group())
            if (Fl_Widget *found = WinChild(sub, label)) return found;
    }
    return nullptr;
}

void WinClick(Fl_Widget *w, bool shift)
{
    Fl_Window *win = w->as_window() ? w->as_window() : w->window();
    // A widget's position is relative to its window, so the root coordinates add the window's
    // place on the screen.
    Fl::e_x = w->x() + w->w() / 2;
    Fl::e_y = w->y() + w->h() / 2;
    Fl::e_x_root = win->x_root() + Fl::e_x;
    Fl::e_y_root = win->y_root() + Fl::e_y;
    Fl::e_keysym = FL_Button + 1;
    // The left button. The zeroed click fields below keep two quick calls from counting as a
    // double click.
    Fl::e_is_click = 0;
    Fl::e_clicks = 0;
    Fl::e_state = FL_BUTTON1 | (shift ? FL_SHIFT : 0);
    Fl::handle(FL_PUSH, win);
    // The button is no longer in the state when the release arrives; shift is still held and is
    // cleared only afterwards.
    Fl::e_state = shift ? FL_SHIFT : 0;
    Fl::handle(FL_RELEASE, win);
    Fl::e_state = 0;
}

void WinKey(Fl_Window *win, int key, int state, const char *text)
{
    // Static because Fl::e_text still points here after the return. Text is cut to 15 bytes.
    static char buffer[16];
    snprintf(buffer, sizeof(buffer), "%s", text);
    Fl::e_keysym = key;
    Fl::e_state = state;
    Fl::e_text = buffer;
    Fl::e_length = (int)strlen(buffer);
    Fl::handle(FL_KEYDOWN, win);
    Fl::handle(FL_KEYUP, win);
    Fl::e_state = 0;
    Fl::e_length = 0;
}

void WinType(Fl_Input_ *input, const char *text)
{
    // Setting the value does not run the callback, so the changed mark and the call are made by
    // hand.
    input->value(text);
    input->set_changed();
    input->do_callback();
}

std::vector<uint8_t> WinPixels(Fl_Window *win)
{
    Fl_Image_Surface surface(win->w(), win->h());
    surface.set_current();
    surface.draw(win);
    Fl_RGB_Image *img = surface.image();
    // Drawing goes to the surface until the display is made current again; without this, later
    // windows would be drawn offscreen.
    Fl_Display_Device::display_device()->set_current();
    std::vector<uint8_t> rgb((size_t)win->w() * win->h() * 3, 0);
    const uchar *data = (const uchar *)img->data()[0];
    // The image may have more than three channels, so the source advances by d while the result
    // takes three bytes per pixel.
    int d = img->d();
    for (int i = 0; i < win->w() * win->h(); i++)
        for (int c = 0; c < 3; c++)
            rgb[(size_t)i * 3 + c] = data[(size_t)i * d + c];
    delete img;
    return rgb;
}

bool WinScreenshot(Fl_Window *win, const std::string &path)
{
    std::vector<uint8_t> rgb = WinPixels(win);
    // the PNG writer takes the bottom row first
    std::vector<uint8_t> flipped(rgb.size());
    size_t row = (size_t)win->w() * 3;
    // Row y moves to h - 1 - y: in a window three rows high, row 0 becomes row 2.
    for (int y = 0; y < win->h(); y++)
        std::copy(rgb.begin() + y * row, rgb.begin() + (y + 1) * row,
                  flipped.begin() + (win->h() - 1 - y) * row);
    std::string dir = path.substr(0, path.rfind('/'));
    // Makes only the last folder of the path; failure because it already exists is ignored.
    mkdir(dir.c_str(), 0755);
    return WritePNG(path, win->w(), win->h(), flipped);
}

WinRecordingUI::WinRecordingUI() : product(UI_ProductServices())
{
    // The seam now holds a pointer to this object until the destructor installs the recording
    // services in its place.
    UI_SetServices(this);
}

WinRecordingUI::~WinRecordingUI()
{
    Rec_Install();
}

int WinRecordingUI::Dialog_Confirm(const char *buttons, const char *text)
{
    // Recorded as "buttons: text" even when no answer is queued; answers are used up from the
    // front.
    questions.push_back(std::string(buttons) + ": " + text);
    if (answers.empty()) return 0;
    int a = answers.front();
    answers.pop_front();
    return a;
}
