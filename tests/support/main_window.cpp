// Opening and closing the main window for the display tests.
#include "support/main_window.h"

#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "support/child_process.h"
#include "edit/e_main.h"
#include "support/seam_recorder.h"
#include "ui/ui_menu.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/gl.h>

#include <cstdlib>
#include <string>

// When nothing happens this takes about 0.2 seconds; an event ends a wait early.
void TestWindow_Settle()
{
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);
}

void TestWindow_Open(obj_kind_e kind)
{
    // on this process's own X server, whichever suite opens the toolkit's display first: a window test
    // after it must not find the display on the server that parallel tests share
    UseOwnDisplayForToolkit();
    // The product services go in before the window is built, so calls made during its construction
    // already reach them.
    UI_SetServices(UI_ProductServices());
    View_SetServices(View_ProductServices());
    if (!edit.Selected) edit.Selected = new sel_set_c(kind, true);
    main_win = new UI_MainWindow();
    main_win->BrowserMode(0);
    main_win->show();
    main_win_ready = true;
    TestWindow_Settle();
}

bool TestWindow_PointIntoCanvas()
{
    main_win->position(0, 0);
    main_win->show();
    // The move must have been handled before the canvas's screen position is read below.
    TestWindow_Settle();
    UI_Canvas *c = main_win->canvas;
    // Starts at a failing value, so only a status of 0 from the run counts as success.
    int moved = -1;
    RunAndCapture({"xdotool", "mousemove", std::to_string(c->x_root() + c->w() / 2),
                   std::to_string(c->y_root() + c->h() / 2)},
                  &moved);
    if (moved != 0) return false;
    TestWindow_Settle();
    Canvas_TakeFocus();
    TestWindow_Settle();
    return true;
}

void TestWindow_Close()
{
    // Without an open window nothing is done, so a second close has no effect.
    if (!main_win) return;
    main_win_ready = false;
    main_win->hide();
    TestWindow_Settle();
    // the menu's items live as long as the program; this window goes before it ends
    Fl_Menu_Item *menu = const_cast<Fl_Menu_Item *>(main_win->menu_bar->menu());
    // The items' address was fetched above because the menu bar can't be asked once the window is
    // gone; they are freed only after nothing displays them.
    delete main_win;
    main_win = nullptr;
    Menu_FreeItems(menu);
    // From here calls go to the recorders again, not to services that expect a window.
    Rec_Install();
}

uint32_t TestRGB(int r, int g, int b)
{
    return ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8);
}

uint32_t frame_t::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFFFF;
    // Rows are packed without padding: in a frame 100 wide, (5, 2) starts at byte (2 * 100 + 5) *
    // 3 = 615.
    const uint8_t *p = &rgb[((size_t)y * w + x) * 3];
    return TestRGB(p[0], p[1], p[2]);
}

bool frame_t::Same(uint32_t a, uint32_t b)
{
    // The shifts 8, 16 and 24 pick blue, green and red: 100 matches 103 but not 104.
    for (int s = 8; s <= 24; s += 8)
        if (abs((int)((a >> s) & 255) - (int)((b >> s) & 255)) > 3) return false;
    return true;
}

bool frame_t::Near(int x, int y, uint32_t colour, int r) const
{
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++)
            if (Same(At(x + dx, y + dy), colour)) return true;
    return false;
}

frame_t TestWindow_RenderCanvas()
{
    UI_Canvas *c = main_win->canvas;
    // draw() is called directly, not by the toolkit, so the canvas's GL context must be made
    // current first.
    c->make_current();
    c->draw();
    glFinish();
    frame_t f;
    f.w = c->w();
    f.h = c->h();
    f.rgb.resize((size_t)f.w * f.h * 3);
    // No buffer swap follows the draw, so the new frame is still in the back buffer.
    glReadBuffer(GL_BACK);
    // The default alignment of 4 would pad rows: at width 5 a row of 15 bytes would take 16 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, f.w, f.h, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    return f;
}
