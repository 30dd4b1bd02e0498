// The user interface's product services. No main window exists yet: dialogs answer with their first
// button and nothing is shown, the browser keeps only whether it is shown, and the beep sounds once the
// main window is up. Also the browser's and default-properties panel's lines of the user-state file.
#include "ui/ui_services.h"

#include "document/e_basis.h"
#include "document/lib_util.h"

#include <FL/fl_ask.H>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
class UI_Product_c : public UI_Services_c
{
  public:
    bool browser_shown = false;

    void Beep() override
    {
        if (main_win_ready) fl_beep();
    }

    void MainWin_BrowserMode(char kind) override
    {
        if (kind == 0 || kind == '-')
            browser_shown = false;
        else if (kind == '/')
            browser_shown = !browser_shown;
        else
            browser_shown = true;
    }

    bool MainWin_BrowserShown() override { return browser_shown; }
};
} // namespace

UI_Services_c *UI_ProductServices()
{
    static UI_Product_c product;
    return &product;
}

bool Browser_ParseUser(const char **tokens, int count)
{
    (void)count;
    return strcmp(tokens[0], "br_width") == 0 || strcmp(tokens[0], "open_browser") == 0 ||
           strcmp(tokens[0], "browser") == 0;
}

void Browser_WriteUser(FILE *fp) { (void)fp; }

bool Props_ParseUser(const char **tokens, int count)
{
    if (count < 3 || strcmp(tokens[0], "default") != 0) return false;

    const char *key = tokens[1];
    const char *value = tokens[2];
    if (strcmp(key, "floor_h") == 0)
        default_floor_h = atoi(value);
    else if (strcmp(key, "ceil_h") == 0)
        default_ceil_h = atoi(value);
    else if (strcmp(key, "light_level") == 0)
        default_light_level = atoi(value);
    else if (strcmp(key, "thing") == 0)
        default_thing = atoi(value);
    else if (strcmp(key, "floor_tex") == 0)
        default_floor_tex = value;
    else if (strcmp(key, "ceil_tex") == 0)
        default_ceil_tex = value;
    else if (strcmp(key, "mid_tex") == 0)
        default_mid_tex = value;
    else
        return false;
    return true;
}

// A default name in double quotes, with any double quote of its own removed.
static void WriteDefaultName(FILE *fp, const char *key, const std::string &name)
{
    char *tidy = StringTidy(name.c_str(), "\"");
    fprintf(fp, "default %s \"%s\"\n", key, tidy);
    StringFree(tidy);
}

void Props_WriteUser(FILE *fp)
{
    fprintf(fp, "\n");
    fprintf(fp, "default floor_h %d\n", default_floor_h);
    fprintf(fp, "default ceil_h %d\n", default_ceil_h);
    fprintf(fp, "default light_level %d\n", default_light_level);
    fprintf(fp, "default thing %d\n", default_thing);
    WriteDefaultName(fp, "mid_tex", default_mid_tex);
    WriteDefaultName(fp, "floor_tex", default_floor_tex);
    WriteDefaultName(fp, "ceil_tex", default_ceil_tex);
}
