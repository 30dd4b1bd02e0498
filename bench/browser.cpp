// browser [IWAD]: the side browser in a shown window (run under X, e.g. xvfb-run) on the resources the
// editor's own loader reads (freedoom2.wad by default): the population of the textures, flats,
// combined and things boxes, the time per key of a six-letter search typed into the textures box
// (re-filter and redraw), each sort rule, and in the same run the same names filled into a plain
// Fl_Browser and the pictures decoded alone, with the ratio of the population to those two. Medians.
#include "app/main.h"
#include "document/m_config.h"
#include "document/main.h"
#include "edit/e_recent.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "ui/ui_browser.h"
#include "ui/ui_pic.h"
#include "ui/ui_scroll.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

static double Now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The median time of runs of f.
static double Time(int runs, const std::function<void()> &f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; i++)
    {
        double t0 = Now();
        f();
        t.push_back(Now() - t0);
    }
    return Median(t);
}

// The folder above the one holding the program: the build folder, where the definitions are copied.
static std::string InstallDirOf(const char *argv0)
{
    std::string p = argv0;
    for (int up = 0; up < 2; up++)
    {
        size_t slash = p.find_last_of('/');
        p = (slash == std::string::npos) ? "." : p.substr(0, slash);
    }
    return p.empty() ? "." : p;
}

// The names a box shows, for the plain list.
static std::vector<std::string> ItemNames(const UI_Browser_Box *box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->NumItems(); i++)
        out.push_back(box->Item(i)->desc);
    return out;
}

static double PlainFill(const std::vector<std::string> &names)
{
    return Time(5,
                [&]
                {
                    Fl_Browser plain(0, 0, 300, 600);
                    for (const std::string &n : names)
                        plain.add(n.c_str());
                });
}

// The pictures of a box converted alone, each into a picture widget of its item's size.
static double DecodeOnly(const UI_Browser_Box *box)
{
    std::vector<const Browser_Item *> items;
    for (int i = 0; i < box->NumItems(); i++)
        items.push_back(box->Item(i));
    return Time(5,
                [&]
                {
                    for (const Browser_Item *item : items)
                    {
                        UI_Pic pic(0, 0, item->pic->w(), item->pic->h(), "");
                        if (item->kind == 'O')
                            pic.GetSprite(item->number, FL_BLACK);
                        else if (item->kind == 'F')
                            pic.GetFlat(item->real_name.c_str());
                        else
                            pic.GetTex(item->real_name.c_str());
                    }
                });
}

static void Report(const char *what, UI_Browser_Box *box)
{
    double fill = Time(5, [&] { box->Populate(); });
    int n = box->NumItems();
    double plain = PlainFill(ItemNames(box));
    double decode = DecodeOnly(box);
    printf(
        "populate %s: %d pictures, %.1f ms; plain Fl_Browser fill %.2f ms, pictures decoded alone %.1f ms; "
        "ratio %.2f (target 2)\n",
        what, n, fill, plain, decode, fill / (plain + decode));
}

int main(int argc, char **argv)
{
    const char *iwad = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    install_dir = InstallDirOf(argv[0]);
    Iwad_name = iwad;
    Port_name = "vanilla";
    opt_quiet = true;
    Main_LoadResources();
    if (texture_cache.empty())
    {
        fprintf(stderr, "browser: no textures in %s\n", iwad);
        return 1;
    }

    Fl::visual(FL_RGB);
    Fl_Double_Window win(316, 700, "browser bench");
    UI_Browser *browser = new UI_Browser(0, 0, 316, 700);
    win.end();
    win.show();
    browser->Populate(); // the caches warm up once, as they are when the user opens the browser
    Fl::check();

    UI_Browser_Box *tex = browser->boxes[0];
    UI_Browser_Box *flats = browser->boxes[1];
    UI_Browser_Box *things = browser->boxes[2];
    browser->ChangeMode('T');

    Report("textures", tex);
    Report("flats", flats);
    browser_combine_tex = true;
    Report("combined textures and flats", tex);
    browser_combine_tex = false;
    tex->Populate();
    Report("things (sprites)", things);
    Fl::check();

    // a six-letter search typed key by key into the shown textures box, each key re-filtering and
    // redrawing
    const char *word = "starta";
    std::vector<double> keys;
    for (int run = 0; run < 10; run++)
    {
        tex->ClearSearch();
        Fl::flush();
        for (const char *c = word; *c; c++)
        {
            double t0 = Now();
            int pos = tex->search->size();
            tex->search->replace(pos, pos, c, 1);
            tex->search->do_callback();
            Fl::flush();
            keys.push_back(Now() - t0);
        }
    }
    int shown = 0;
    for (int i = 0; i < tex->NumItems(); i++)
        if (tex->Item(i)->visible()) shown++;
    printf("key: %.2f ms median per key of the search \"%s\" in %d textures (%d shown at the end), target 16 "
           "ms\n",
           Median(keys), word, tex->NumItems(), shown);
    tex->ClearSearch();

    printf("sort textures by name: %.2f ms\n", Time(9, [&] { tex->Sort(); }));
    printf("sort things by sprite name: %.2f ms\n", Time(9, [&] { things->Sort(); }));
    things->alpha->value(0);
    printf("sort things by number: %.2f ms\n", Time(9, [&] { things->Sort(); }));
    things->alpha->value(1);
    UI_Browser_Box *lines = browser->boxes[3];
    lines->alpha->value(1);
    printf("sort line types past their triggers (%d): %.2f ms\n", lines->NumItems(),
           Time(9, [&] { lines->Sort(); }));
    for (const auto &pair : texture_cache)
    {
        recent_textures.Insert(pair.first.c_str());
        if (recent_textures.size >= recent_textures.limit) break;
    }
    tex->RecentUpdate();
    tex->ToggleRecent(false);
    printf("sort textures by recent use: %.2f ms\n", Time(9, [&] { tex->Sort(); }));
    return 0;
}
