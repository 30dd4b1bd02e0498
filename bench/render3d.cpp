// render3d [IN.wad MAP]: the 3D view on a map loaded by the editor's own loader with its resources, on
// a 1280 x 1024 canvas (run it under X, e.g. xvfb-run -s "-screen 0 1280x1024x24"), from the player
// start and four fixed views: the pick that runs on every pointer motion over the 3D view (the
// editor's own View3D_PickObject: frame preparation, the software renderer's query, the hover), timed
// over a 32 x 32 grid of pointer positions in each view (each the fastest of three runs, so that the
// other load of the machine stays out), median and worst; then the OpenGL frame of each view
// (textures, lighting and sprites on) beside a bare batch on the same GL context that draws the very
// polygons the frame drew (captured from it: the same textures, colours and corners), grouped by
// texture, with no work of the view; the two alternate so that both meet the same load. The median
// ratio (frame / bare batch) is printed last. Defaults: /usr/share/games/doom/freedoom2.wad MAP12.
#include "app/main.h"
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_view_seam.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_main.h"
#include "view/r_opengl.h"
#include "view/r_render.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include <algorithm>
#include <climits>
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

UI_Canvas *canvas;

void Frame()
{
    canvas->make_current();
    canvas->draw();
}

// The captured polygons, grouped by texture, each group's texture bound once.
std::vector<gl3d_poly_c> batch;

void BareBatch()
{
    canvas->make_current();
    int W = canvas->w(), H = canvas->h();
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glViewport(0, 0, W, H);

    static const GLfloat axes[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(axes);
    glRotatef((float)(-(view3d.angle * 180.0 / M_PI)), 0, 0, 1);
    glTranslatef(-(float)view3d.x, -(float)view3d.y, -(float)view3d.z);
    float A = 100.0f / R3D_PixAspect(), B = (float)H / W;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-A, A, -B, B, A, R3D_FarClip() - 8);

    unsigned int tex = UINT_MAX;
    int alpha = -1;
    for (const gl3d_poly_c &p : batch)
    {
        if (p.tex != tex)
        {
            tex = p.tex;
            if (tex)
            {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, tex);
            }
            else
                glDisable(GL_TEXTURE_2D);
        }
        if ((int)p.alpha_test != alpha)
        {
            alpha = p.alpha_test;
            if (alpha)
                glEnable(GL_ALPHA_TEST);
            else
                glDisable(GL_ALPHA_TEST);
        }
        glColor3f(p.r, p.g, p.b);
        glBegin(GL_POLYGON);
        for (int i = 0; i < p.count; i++)
        {
            glTexCoord2f(p.v[i][3], p.v[i][4]);
            glVertex3f(p.v[i][0], p.v[i][1], p.v[i][2]);
        }
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

struct figures_t
{
    double frame, bare, frame_min, bare_min;
    size_t polys, textures;
};

figures_t Measure()
{
    // the first frame pays for the uploads and the sector polygons; the second is captured
    Frame();
    glFinish();
    std::vector<gl3d_poly_c> polys;
    gl3d_capture = &polys;
    Frame();
    gl3d_capture = nullptr;
    batch = polys;
    std::stable_sort(batch.begin(), batch.end(),
                     [](const gl3d_poly_c &a, const gl3d_poly_c &b) { return a.tex < b.tex; });
    size_t textures = 0;
    for (size_t i = 0; i < batch.size(); i++)
        if (i == 0 || batch[i].tex != batch[i - 1].tex) textures++;
    BareBatch();
    glFinish();

    std::vector<double> ft, bt;
    for (int i = 0; i < 41; i++)
    {
        double a = Now();
        Frame();
        glFinish();
        double b = Now();
        BareBatch();
        glFinish();
        double c = Now();
        ft.push_back(b - a);
        bt.push_back(c - b);
    }
    std::sort(ft.begin(), ft.end());
    std::sort(bt.begin(), bt.end());
    return {ft[ft.size() / 2], bt[bt.size() / 2], ft[0], bt[0], polys.size(), textures};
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
    canvas = new UI_Canvas(0, 0, CANVAS_W, CANVAS_H);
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

    // the frame beside the bare batch of its own polygons
    edit.mode = OBJ_LINEDEFS;
    edit.render3d = true;
    view3d.texturing = view3d.sprites = view3d.lighting = true;
    std::vector<double> ratios;
    for (const view_t &v : Views())
    {
        Place(v);
        figures_t f = Measure();
        printf("  frame, %-24s median %7.2f ms (fastest %7.2f), bare batch median %7.2f ms (fastest %7.2f), "
               "%zu polygons, %zu textures, ratio %.2f\n",
               v.name, f.frame, f.frame_min, f.bare, f.bare_min, f.polys, f.textures, f.frame / f.bare);
        ratios.push_back(f.frame / f.bare);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("median ratio (frame / bare batch, target 1.5 at most): %.2f\n", ratios[ratios.size() / 2]);

    win->hide();
    return 0;
}
