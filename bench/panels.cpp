// panels [IN.wad MAP]: the property panels on a whole map (run it under X, e.g. xvfb-run): the linedef
// panel shown for every linedef selected, the sector panel for every sector and the thing panel for
// every thing, each update drawn; a texture name typed into the front sidedef box and applied to every
// selected linedef, and its undo; and the linedef panel's refresh after one selected linedef changes.
// Each figure also for a tenth of the selection, so that growth faster than the selection shows.
// Each figure includes drawing the panel; the map view is hidden. Prints medians of several runs,
// the slowest panel update last. Defaults: freedoom2.wad MAP12.
#include "app/main.h"
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "ui/ui_linedef.h"
#include "ui/ui_sector.h"
#include "ui/ui_services.h"
#include "ui/ui_sidedef.h"
#include "ui/ui_pic.h"
#include "ui/ui_scroll.h"
#include "ui/ui_thing.h"
#include "ui/ui_window.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

const int RUNS = 15;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The median of RUNS timings of step, each after its own unmeasured preparation.
double MedianMs(const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> t;
    for (int i = 0; i < RUNS; i++)
    {
        prepare();
        double a = Now();
        step();
        t.push_back(Now() - a);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The selection holds the first count objects of the mode.
void SelectFirst(obj_kind_e mode, int count)
{
    edit.mode = mode;
    edit.Selected->change_type(mode);
    edit.Selected->clear_all();
    edit.Selected->apply_op_range(0, count - 1, SOP_SET);
}

double slowest_update = 0;

// The panel of the mode showing object 0 with the selection, drawn: from nothing shown each time.
double PanelUpdate(obj_kind_e mode, int count, const char *what)
{
    SelectFirst(mode, count);
    main_win->NewEditMode(mode);
    Fl::flush();
    double ms = MedianMs(
        [&]
        {
            main_win->SetPanelObj(mode, -1, 0);
            Fl::flush();
        },
        [&]
        {
            main_win->SetPanelObj(mode, 0, count);
            Fl::flush();
        });
    printf("  %-9s panel shown for %6d selected: %7.3f ms\n", what, count, ms);
    slowest_update = std::max(slowest_update, ms);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const char *in = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    const char *map = argc > 2 ? argv[2] : "MAP12";
    opt_quiet = true;

    // the definitions and resources come from the files beside the program, as in the editor
    std::string self = argv[0];
    install_dir = self.substr(0, self.rfind('/')) + "/..";
    home_dir = install_dir;
    App_RegisterLayers();
    App_InstallServices();
    Iwad_name = in;
    Port_name = "vanilla";
    Main_LoadResources();

    Wad_file *wad = Wad_file::Open(in, 'r');
    int16_t level = wad ? wad->LevelFind(map) : -1;
    if (level < 0)
    {
        fprintf(stderr, "cannot read %s of %s\n", map, in);
        return 1;
    }
    LoadLevel(wad, level);

    Fl::visual(FL_DOUBLE | FL_INDEX);
    edit.Selected = new sel_set_c(OBJ_LINEDEFS, true);
    main_win = new UI_MainWindow();
    main_win->show();
    main_win_ready = true;
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);
    main_win->UpdateGameInfo();
    main_win->UpdateTotals();
    // the map view is timed by canvas_frame; here it stays hidden, so that each flush draws the panels
    main_win->tile->hide();

    printf("%s of %s: %d linedefs, %d sectors, %d things\n", map, in, NumLineDefs, NumSectors, NumThings);
    for (int tenth = 1; tenth >= 0; tenth--)
    {
        const int d = tenth ? 10 : 1;
        printf(tenth ? "a tenth of each kind selected:\n" : "every object of each kind selected:\n");
        PanelUpdate(OBJ_LINEDEFS, NumLineDefs / d, "linedef");
        PanelUpdate(OBJ_SECTORS, NumSectors / d, "sector");
        PanelUpdate(OBJ_THINGS, NumThings / d, "thing");

        // a texture name typed into the front box's lower input and applied to the selection
        const int lines = NumLineDefs / d;
        SelectFirst(OBJ_LINEDEFS, lines);
        main_win->NewEditMode(OBJ_LINEDEFS);
        main_win->SetPanelObj(OBJ_LINEDEFS, 0, lines);
        Fl::flush();
        UI_SideBox *front = main_win->line_box->front;
        const char *names[2] = {"STARTAN3", "BROWN1"};
        int which = 0;
        double apply = MedianMs([&] { front->l_tex->value(names[which ^= 1]); },
                                [&]
                                {
                                    front->l_tex->do_callback();
                                    Fl::flush();
                                });
        double undo = MedianMs([&] { front->l_tex->do_callback(); },
                               [&]
                               {
                                   BA_Undo();
                                   Fl::flush();
                               });
        printf("  texture applied to %6d linedefs: %7.3f ms, its undo %7.3f ms\n", lines, apply, undo);

        // the shown linedef changes (the editing code shows one of the selection): the panel refreshes
        // through the change notices
        const int shown = main_win->GetPanelObjNum();
        int flags = LineDefs[shown]->flags;
        double refresh = MedianMs([] {},
                                  [&]
                                  {
                                      BA_Begin();
                                      BA_ChangeLD(shown, LineDef::F_FLAGS, flags ^= 0x40);
                                      BA_End();
                                      Fl::flush();
                                  });
        printf("  refresh after one of %6d selected changes: %7.3f ms\n", lines, refresh);
        slowest_update = std::max(slowest_update, refresh);
    }
    printf("slowest panel update: %.3f ms\n", slowest_update);
    return 0;
}
