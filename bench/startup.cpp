// Start-up time: from starting the program ("varnel -warp 1 2", fresh per-user folders, Freedoom found
// by the IWAD search) to the first frame of MAP12 of freedoom2.wad drawn on its canvas, watched from
// outside through the X server; and, in this process, the time of the resource loader that start-up
// runs, so its share of the start-up is known. Run under an X server (xvfb-run). Prints medians.
#include "app/main.h"
#include "app/wiring.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

static double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The top-level window whose name is exactly title, or 0.
static Window FindWindow(Display *dpy, Window w, const char *title)
{
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name)
    {
        bool hit = strcmp(name, title) == 0;
        XFree(name);
        if (hit) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; i++)
        found = FindWindow(dpy, kids[i], title);
    if (kids) XFree(kids);
    return found;
}

// The map has been drawn when the middle of the window shows more than two colours (grid, lines).
static bool MapDrawn(Display *dpy, Window w)
{
    XWindowAttributes at;
    if (!XGetWindowAttributes(dpy, w, &at) || at.map_state != IsViewable) return false;
    int cw = at.width / 3, ch = at.height / 3;
    XImage *img = XGetImage(dpy, w, at.width / 3, at.height / 3, cw, ch, AllPlanes, ZPixmap);
    if (!img) return false;
    std::vector<unsigned long> colours;
    for (int y = 0; y < ch && colours.size() < 3; y += 3)
        for (int x = 0; x < cw && colours.size() < 3; x += 3)
        {
            unsigned long p = XGetPixel(img, x, y);
            if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
        }
    XDestroyImage(img);
    return colours.size() >= 3;
}

static double OneStart(const char *program, const std::string &tmp)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return -1;
    double t0 = Now();
    pid_t pid = fork();
    if (pid == 0)
    {
        setenv("HOME", tmp.c_str(), 1);
        setenv("XDG_DATA_HOME", (tmp + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (tmp + "/cache").c_str(), 1);
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(program, program, "-warp", "1", "2", "-q", (char *)nullptr);
        _exit(127);
    }
    double result = -1;
    Window w = 0;
    while (Now() - t0 < 60000)
    {
        if (!w) w = FindWindow(dpy, DefaultRootWindow(dpy), "freedoom2.wad (MAP12) [Read-Only]");
        if (w && MapDrawn(dpy, w))
        {
            result = Now() - t0;
            break;
        }
        usleep(2000);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(dpy);
    return result;
}

// The resource loader as start-up runs it, on freedoom2.wad with MAP12 loaded.
static double OneResourceLoad(const char *install)
{
    install_dir = install;
    Iwad_name = "/usr/share/games/doom/freedoom2.wad";
    Port_name = "vanilla";
    opt_quiet = true;
    game_wad = Wad_file::Open(Iwad_name.c_str(), 'r');
    MasterDir_Add(game_wad);
    LoadLevelByName(game_wad, "MAP12");
    double t0 = Now();
    Main_LoadResources();
    double ms = Now() - t0;
    MasterDir_CloseAll();
    game_wad = nullptr;
    return ms;
}

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int main(int argc, char **argv)
{
    std::string dir = argv[0];
    dir = dir.substr(0, dir.rfind('/'));
    std::string program = argc > 1 ? argv[1] : dir + "/../varnel";
    std::string install = program.substr(0, program.rfind('/'));
    int runs = argc > 2 ? atoi(argv[2]) : 7;

    char templ[] = "/tmp/varnel-bench-XXXXXX";
    if (!mkdtemp(templ)) return 1;

    std::vector<double> starts, loads;
    for (int i = 0; i < runs; i++)
    {
        double ms = OneStart(program.c_str(), templ);
        if (ms < 0)
        {
            fprintf(stderr, "no frame seen (is an X server running?)\n");
            return 1;
        }
        starts.push_back(ms);
    }
    App_RegisterLayers();
    for (int i = 0; i < runs; i++)
        loads.push_back(OneResourceLoad(install.c_str()));

    double s = Median(starts), l = Median(loads);
    printf("start-up to first drawn frame of MAP12: %.1f ms (median of %d)\n", s, runs);
    printf("resource loading (Main_LoadResources): %.1f ms, %.0f%% of start-up\n", l, 100.0 * l / s);
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
    return 0;
}
