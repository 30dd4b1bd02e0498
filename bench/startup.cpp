// Start-up time: from starting the program ("varnel -warp 1 2", per-user folders made fresh for the
// benchmark and shared by its runs, so the first run fills the software GL's shader cache as a user's
// first start does, Freedoom found by the IWAD search) to the first frame of MAP12 of freedoom2.wad
// drawn on its canvas, watched from outside through the X server (only the windows the started process
// itself owns, by their _NET_WM_PID), with the parts seen from there: the main window created and shown
// (the toolkit up), named after the map (the map loaded), the map drawn (the resources loaded and the
// first frame), and the CPU time the process had used by then; and, in this process, the time of the
// resource loader that start-up runs, so its share of the start-up is known. Run under an X server
// (xvfb-run). Prints medians.
#include "app/main.h"
#include "app/wiring.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"

#include <X11/Xatom.h>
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

// Windows of other clients come and go while the tree is walked (a window of the previous run being
// torn down, another program's): a request on a window that is gone must not end the benchmark.
static int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The process that owns window w by its _NET_WM_PID, or 0.
static pid_t WindowPid(Display *dpy, Window w)
{
    static Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = (pid_t) * (unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

// A window of process pid whose name is exactly title (any name when title is null), or 0.
static Window FindWindow(Display *dpy, Window w, const char *title, pid_t pid)
{
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name)
    {
        bool hit = !title || strcmp(name, title) == 0;
        XFree(name);
        if (hit && WindowPid(dpy, w) == pid) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; i++)
        found = FindWindow(dpy, kids[i], title, pid);
    if (kids) XFree(kids);
    return found;
}

// The CPU time (user + system, all threads) process pid has used so far, in ms, or -1.
static double ProcessCpu(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/stat", (int)pid);
    FILE *fp = fopen(path, "r");
    if (!fp) return -1;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof(buf) - 1, fp);
    fclose(fp);
    buf[n] = 0;
    // The fields after the command name, which is in parentheses and may hold spaces.
    const char *p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return 1000.0 * (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// The map has been drawn when the middle of the window shows more than two colours (grid, lines). Only
// a few rows of the middle are read: reading the whole middle every 2 ms sent the X server 350 MB a
// second, which slowed the very frame being waited for.
static bool MapDrawn(Display *dpy, Window w)
{
    XWindowAttributes at;
    if (!XGetWindowAttributes(dpy, w, &at) || at.map_state != IsViewable) return false;
    int cw = at.width / 3, ch = at.height / 3;
    std::vector<unsigned long> colours;
    for (int row = 0; row < 16 && colours.size() < 3; row++)
    {
        XImage *img = XGetImage(dpy, w, cw, ch + row * ch / 16, cw, 1, AllPlanes, ZPixmap);
        if (!img) return false;
        for (int x = 0; x < cw && colours.size() < 3; x += 3)
        {
            unsigned long p = XGetPixel(img, x, 0);
            if (std::find(colours.begin(), colours.end(), p) == colours.end()) colours.push_back(p);
        }
        XDestroyImage(img);
    }
    return colours.size() >= 3;
}

// What one start showed: wall times from the fork and the CPU time used by then, in ms (-1: not seen).
struct Start
{
    double created = -1, first_shown = -1, titled = -1, shown = -1, drawn = -1;
    double cpu_titled = -1, cpu_drawn = -1;
    std::string failure;
};

static Start OneStart(Display *dpy, const char *program, const std::string &tmp)
{
    Start st;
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
    if (pid < 0)
    {
        st.failure = "cannot start the program";
        return st;
    }
    Window first = 0, w = 0;
    bool exited = false;
    int status = 0;
    while (Now() - t0 < 120000)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
        {
            exited = true;
            break;
        }
        if (!first)
        {
            first = FindWindow(dpy, DefaultRootWindow(dpy), nullptr, pid);
            if (first) st.created = Now() - t0;
        }
        if (first && st.first_shown < 0)
        {
            XWindowAttributes at;
            if (XGetWindowAttributes(dpy, first, &at) && at.map_state == IsViewable)
                st.first_shown = Now() - t0;
        }
        if (!w && st.created >= 0)
        {
            w = FindWindow(dpy, DefaultRootWindow(dpy), "freedoom2.wad (MAP12) [Read-Only]", pid);
            if (w)
            {
                st.titled = Now() - t0;
                st.cpu_titled = ProcessCpu(pid);
            }
        }
        if (w)
        {
            XWindowAttributes at;
            if (st.shown < 0 && XGetWindowAttributes(dpy, w, &at) && at.map_state == IsViewable)
                st.shown = Now() - t0;
            if (st.shown >= 0 && MapDrawn(dpy, w))
            {
                st.drawn = Now() - t0;
                st.cpu_drawn = ProcessCpu(pid);
                break;
            }
        }
        usleep(2000);
    }
    if (exited)
    {
        char text[96];
        snprintf(text, sizeof(text), "the program ended (status %d) before drawing the map",
                 WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        st.failure = text;
    }
    else
    {
        if (st.drawn < 0) st.failure = "no frame seen within 120 s";
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return st;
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

    // One connection for all the runs: an X server without -noreset (Xvfb as xvfb-run starts it) resets
    // when its last client leaves, and refuses connections meanwhile, so a connection opened per run
    // failed at random once the previous run's program had ended.
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
    {
        fprintf(stderr, "cannot open the X display (is an X server running?)\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    std::vector<double> starts, loads, created, first_shown, titled, cpu_titled, cpu_drawn;
    for (int i = 0; i < runs; i++)
    {
        Start st = OneStart(dpy, program.c_str(), templ);
        if (st.drawn < 0)
        {
            fprintf(stderr, "run %d: %s\n", i + 1, st.failure.c_str());
            return 1;
        }
        starts.push_back(st.drawn);
        created.push_back(st.created);
        first_shown.push_back(st.first_shown);
        titled.push_back(st.titled);
        cpu_titled.push_back(st.cpu_titled);
        cpu_drawn.push_back(st.cpu_drawn);
    }
    XCloseDisplay(dpy);
    App_RegisterLayers();
    for (int i = 0; i < runs; i++)
        loads.push_back(OneResourceLoad(install.c_str()));

    double s = Median(starts), l = Median(loads);
    printf("a window of the program named: %.1f ms\n", Median(created));
    printf("that window shown (the toolkit and the main window up): %.1f ms\n", Median(first_shown));
    printf("that window named after MAP12 (the map loaded): %.1f ms (CPU used by then %.0f ms)\n",
           Median(titled), Median(cpu_titled));
    printf("CPU time of the program to first drawn frame: %.0f ms\n", Median(cpu_drawn));
    printf("start-up to first drawn frame of MAP12: %.1f ms (median of %d)\n", s, runs);
    printf("resource loading (Main_LoadResources): %.1f ms, %.0f%% of start-up\n", l, 100.0 * l / s);
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
    return 0;
}
