// render3d [IN.wad MAP]: the 3D view on a map loaded by the editor's own loader with its resources, on
// a 1280 x 1024 canvas (run it under X, e.g. xvfb-run -s "-screen 0 1280x1024x24"), from the player
// start and four fixed views: the pick that runs on every pointer motion over the 3D view (the
// editor's own View3D_PickObject: frame preparation, the software renderer's query, the hover), timed
// over a 32 x 32 grid of pointer positions in each view (each the fastest of three runs, so that the
// other load of the machine stays out), median and worst.
// Defaults: /usr/share/games/doom/freedoom2.wad MAP12.
#include "app/main.h"
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_view_seam.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "view/r_render.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const int CANVAS_W = 1280, CANVAS_H = 1024;

double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct view_t
{
    const char *name;
    double x, y, z, deg;
};

// The player start and four fixed views around it and across the map.
std::vector<view_t> Views()
{
    View3D_ResetCamera();
    float deg = 0;
    double x, y;
    R3D_GetCamera(&x, &y, &deg);
    double z = view3d.z;
    double mx = (bounds_min_x + bounds_max_x) / 2, my = (bounds_min_y + bounds_max_y) / 2;
    return {
        {"player start", x, y, z, deg},
        {"start, turned left", x, y, z, deg + 90},
        {"start, turned round", x, y, z, deg + 180},
        {"map centre, north-east", mx, my, z, 45},
        {"map centre, south-west", mx, my, z, 225},
    };
}

void Place(const view_t &v)
{
    view3d.gravity = true;
    View3D_SetPosition(v.x, v.y, v.z);
    view3d.TurnTo(v.deg * M_PI / 180);
}

// One pick at each point of a 32 x 32 grid over the canvas; the times in milliseconds.
std::vector<double> PickGrid(int *found)
{
    std::vector<double> t;
    *found = 0;
    for (int j = 0; j < 32; j++)
        for (int i = 0; i < 32; i++)
        {
            int mx = (2 * i + 1) * CANVAS_W / 64, my = (2 * j + 1) * CANVAS_H / 64;
            // the fastest of three runs: the cost of this position, without the other load of the
            // machine
            double best = 1e9;
            bool hit = false;
            for (int run = 0; run < 3; run++)
            {
                obj_ref_c hover;
                double a = Now();
                hit = View3D_PickObject(&hover, mx, my);
                best = std::min(best, Now() - a);
            }
            t.push_back(best);
            if (hit) (*found)++;
        }
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    const char *in = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    const char *map = argc > 2 ? argv[2] : "MAP12";
    std::string dir = argv[0];
    dir = dir.substr(0, dir.rfind('/'));

    opt_quiet = true;
    App_RegisterLayers();
    View_SetServices(View_ProductServices());
    install_dir = dir + "/..";
    Iwad_name = in;
    Port_name = "vanilla";

    game_wad = Wad_file::Open(in, 'r');
    if (!game_wad || game_wad->LevelFind(map) < 0)
    {
        fprintf(stderr, "cannot read %s of %s\n", map, in);
        return 1;
    }
    MasterDir_Add(game_wad);

    Fl_Window *win = new Fl_Window(CANVAS_W, CANVAS_H, "render3d");
    UI_Canvas *canvas = new UI_Canvas(0, 0, CANVAS_W, CANVAS_H);
    win->end();
    win->show();
    for (int i = 0; i < 20; i++)
        Fl::wait(0.01);

    LoadLevelByName(game_wad, map);
    Main_LoadResources();
    MapBounds_Recalc();
    edit.pointer_in_window = true;
    printf("%s: %d linedefs, %d things, %d sectors, canvas %dx%d\n", map, NumLineDefs, NumThings, NumSectors,
           canvas->w(), canvas->h());

    // the pick of each mode: thing mode also meets sprites, linedef mode middle textures
    std::vector<double> all;
    for (const view_t &v : Views())
    {
        std::vector<double> view_times;
        int found_total = 0;
        for (int mode : {OBJ_LINEDEFS, OBJ_THINGS})
        {
            edit.mode = mode;
            Place(v);
            int found;
            PickGrid(&found); // the first round pays for the caches
            std::vector<double> t = PickGrid(&found);
            found_total += found;
            view_times.insert(view_times.end(), t.begin(), t.end());
        }
        std::sort(view_times.begin(), view_times.end());
        printf("  pick, %-24s median %6.3f ms, worst %6.3f ms (%d of 2048 pointer positions hit)\n", v.name,
               view_times[view_times.size() / 2], view_times.back(), found_total);
        all.insert(all.end(), view_times.begin(), view_times.end());
    }
    std::sort(all.begin(), all.end());
    printf("one pick over %zu pointer positions: median %.3f ms, worst %.3f ms (target: worst under 1 ms)\n",
           all.size(), all[all.size() / 2], all.back());

    win->hide();
    return 0;
}
