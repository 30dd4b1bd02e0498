// Driving modal windows from inside their own wait loops: steps run one after another from the
// toolkit's timer, each retried until it reports itself done, with clicks, keys and typing delivered
// as toolkit events, the user-interface seam answered and recorded, and screenshots kept beside the
// build.
#ifndef VARNEL_TEST_WINDOW_SCRIPT_H
#define VARNEL_TEST_WINDOW_SCRIPT_H

#include "document/m_ui_seam.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class Fl_Widget;
class Fl_Window;
class Fl_Group;
class Fl_Input_;

// One step: true when done, false to be tried again a moment later (a window not up yet).
typedef std::function<bool()> win_step_t;

// Starts the steps; they run while something waits in the toolkit's loop.
void WinScript(std::vector<win_step_t> steps);
// Steps not run yet (0 when the script finished), after the script is stopped.
size_t WinScript_Stop();

// The shown window of that exact title, or null.
Fl_Window *WinFind(const char *title);
// The first widget of the group (searched in depth) whose label is the text, or null.
Fl_Widget *WinChild(Fl_Group *group, const char *label);
// A left click in the middle of the widget; shift held when asked.
void WinClick(Fl_Widget *w, bool shift = false);
// A key press (and release) to the window, with modifier state and text.
void WinKey(Fl_Window *win, int key, int state = 0, const char *text = "");
// Replaces the input's text as typing would, its callback run.
void WinType(Fl_Input_ *input, const char *text);
// The window's pixels, top row first, drawn offscreen by its own drawing code.
std::vector<uint8_t> WinPixels(Fl_Window *win);
// Writes the window as a PNG file at path (its folder made when missing); true when written.
bool WinScreenshot(Fl_Window *win, const std::string &path);

// Message boxes answered from a queue (0 when empty) and recorded; everything else goes to the
// product's services, so the commands reach the real dialogs.
class WinRecordingUI : public UI_Services_c
{
  public:
    WinRecordingUI();
    ~WinRecordingUI() override;

    std::deque<int> answers;
    std::vector<std::string> notices, questions;
    int beeps = 0;

    void Dialog_Notify(const char *text) override { notices.push_back(text); }
    int Dialog_Confirm(const char *buttons, const char *text) override;
    void Beep() override { beeps++; }

    void MoveDialog_Run(bool want_dz) override { product->MoveDialog_Run(want_dz); }
    void ScaleDialog_Run() override { product->ScaleDialog_Run(); }
    void RotateDialog_Run() override { product->RotateDialog_Run(); }
    int JumpDialog_Run(const char *kind, int limit) override { return product->JumpDialog_Run(kind, limit); }
    void Preferences_Run() override { product->Preferences_Run(); }
    void EditLump_Run() override { product->EditLump_Run(); }
    void AddBehavior_Run() override { product->AddBehavior_Run(); }
    void LogViewer_AddLine(const char *line) override { product->LogViewer_AddLine(line); }
    void LogViewer_Open() override { product->LogViewer_Open(); }

  private:
    UI_Services_c *product;
};

#endif
