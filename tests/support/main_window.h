// The editor's main window for the tests that drive it on a display: opened with the product's own
// services and closed again, its menu items freed and the recording services put back.
#ifndef VARNEL_TEST_MAIN_WINDOW_H
#define VARNEL_TEST_MAIN_WINDOW_H

#include "document/m_types.h"

#include <cstdint>
#include <vector>

// Shows a new main window (an edit selection of `kind` made first if there is none, since the real
// pointer may already lie where the window appears) and lets the toolkit settle. Needs a display.
void TestWindow_Open(obj_kind_e kind);
// Lets the toolkit handle what is pending for a moment (20 short waits).
void TestWindow_Settle();
// Hides and deletes the main window, if any, and frees its menu items.
void TestWindow_Close();
// Shows the window at the screen's top left, moves the real pointer (xdotool) to the middle of its
// canvas and gives the canvas the keyboard focus, so that the X server's key events reach it. False
// when xdotool failed.
bool TestWindow_PointIntoCanvas();

// A colour as 0xRRGGBB00, the form frame_t::At gives.
uint32_t TestRGB(int r, int g, int b);

// One frame read back from a GL widget: RGB bytes, bottom row first.
struct frame_t
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;

    // The colour at (x, y), 0xFFFFFFFF outside the frame.
    uint32_t At(int x, int y) const;
    // The two colours differ by at most 3 in each channel.
    static bool Same(uint32_t a, uint32_t b);
    // Some pixel within r of (x, y) has the colour (lines may fall on either side of a pixel edge).
    bool Near(int x, int y, uint32_t colour, int r = 1) const;
};

// One frame of the main window's canvas, drawn now and read back from its back buffer.
frame_t TestWindow_RenderCanvas();

#endif
