// Opening and closing the main window for the display tests.
#include "support/main_window.h"

#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_main.h"
#include "support/seam_recorder.h"
#include "ui/ui_menu.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>

static void Settle()
{
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);
}

void TestWindow_Open(obj_kind_e kind)
{
    UI_SetServices(UI_ProductServices());
    View_SetServices(View_ProductServices());
    if (!edit.Selected) edit.Selected = new sel_set_c(kind, true);
    main_win = new UI_MainWindow();
    main_win->BrowserMode(0);
    main_win->show();
    main_win_ready = true;
    Settle();
}

void TestWindow_Close()
{
    if (!main_win) return;
    main_win_ready = false;
    main_win->hide();
    Settle();
    // the menu's items live as long as the program; this window goes before it ends
    Fl_Menu_Item *menu = const_cast<Fl_Menu_Item *>(main_win->menu_bar->menu());
    delete main_win;
    main_win = nullptr;
    Menu_FreeItems(menu);
    Rec_Install();
}
