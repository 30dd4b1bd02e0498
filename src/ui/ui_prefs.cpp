// The preferences window and its key-binding page. Nothing takes effect before Apply: the widgets are
// loaded from the options when the window opens and stored back on Apply (or the close box); Discard
// puts back every option as it stood at the opening, the factory reset included.
#include "ui/ui_prefs.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/m_events.h"
#include "ui/ui_browser.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Edits the stored options and the key bindings in one modal window. Preferences_Open creates it
// and calls Run, which loads the widgets, takes a snapshot of the options and waits until a
// callback sets want_quit; then it either restores the snapshot or saves the options and applies
// the bindings. The key page works on a local set of bindings, and line n of key_list always
// stands for binding n - 1, so the two must change together. UI_EditKey is a nested dialog whose
// key, context and function text EditKey passes on. The tab index here is static, so it outlasts
// each window.
int UI_Preferences::last_active_tab = 0;

// ---- options: snapshot, conversions ----

static bool Stored(const config_option_t *opt)
{
    return opt->flags && strchr(opt->flags, 'v');
}

// Values are kept by type in table order, without names. The option type alone decides how var is
// cast, so a table entry whose type does not match its variable would be read wrongly.
option_snapshot_t Options_Snapshot()
{
    option_snapshot_t s;
    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        if (!Stored(opt)) continue;
        switch (opt->type)
        {
        case OPTT_BOOL:
            s.bools.push_back(*(bool *)opt->var);
            break;
        case OPTT_INT:
            s.ints.push_back(*(int *)opt->var);
            break;
        case OPTT_COLOR:
            s.colors.push_back(*(uint32_t *)opt->var);
            break;
        case OPTT_STRING:
            s.strings.push_back(*(std::string *)opt->var);
            break;
        case OPTT_STRING_LIST:
            s.lists.push_back(*(std::vector<std::string> *)opt->var);
            break;
        default:
            break;
        }
    }
    return s;
}

void Options_Restore(const option_snapshot_t &s)
{
    // One read position per type, each moved on only by an option of that type, which mirrors the
    // order of the push_back calls in Options_Snapshot. The at() calls throw rather than read past
    // the end if a list is too short.
    size_t b = 0, i = 0, c = 0, t = 0, l = 0;
    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        if (!Stored(opt)) continue;
        switch (opt->type)
        {
        case OPTT_BOOL:
            *(bool *)opt->var = s.bools.at(b++);
            break;
        case OPTT_INT:
            *(int *)opt->var = s.ints.at(i++);
            break;
        case OPTT_COLOR:
            *(uint32_t *)opt->var = s.colors.at(c++);
            break;
        case OPTT_STRING:
            *(std::string *)opt->var = s.strings.at(t++);
            break;
        case OPTT_STRING_LIST:
            *(std::vector<std::string> *)opt->var = s.lists.at(l++);
            break;
        default:
            break;
        }
    }
}

// Both results are always set, positive and with high not below low. "1:2" gives 2 and 1, "8"
// gives 8 and 1, and an empty text gives 3 and 1. The defaults go in before the swap, so "0:5"
// first becomes 3:5 and then 5 and 3.
void Prefs_ParseRatio(const char *text, int *high, int *low)
{
    // read as "%d:%d" would, but through strtoll, which saturates where sscanf's result is undefined
    auto number = [](const char *&p, long long *out)
    {
        char *end = nullptr;
        long long v = strtoll(p, &end, 10);
        // Nothing was read, so the output keeps the -1 it started with and the range checks below
        // replace it by a default.
        if (end == p) return false;
        *out = v;
        p = end;
        return true;
    };
    long long h = -1, l = -1;
    const char *p = text;
    if (number(p, &h))
    {
        // Blanks before the colon are skipped here, and those after it by strtoll, so "3 : 1" is
        // read like "3:1".
        while (isspace((unsigned char)*p))
            p++;
        if (*p == ':')
        {
            p++;
            number(p, &l);
        }
    }
    if (h <= 0 || h > INT_MAX) h = 3;
    if (l <= 0 || l > INT_MAX) l = 1;
    if (l > h) std::swap(h, l);
    *high = (int)h;
    *low = (int)l;
}

// Turns a ratio into hundredths, limited to 25 to 400. The added 0.2 makes up for products just
// below a whole number: 0.29 * 100 comes out slightly under 29 and would be cut to 28. "0.83"
// gives 83.2 and so 83. The lower test is written negated so that a value that is not a number
// also becomes 25.
int Prefs_ParseAspect(const char *text)
{
    double v = atof(text) * 100.0 + 0.2;
    // clamped while still floating point: a huge or non-finite value has no int to become
    if (!(v >= 25)) v = 25;
    if (v > 400) v = 400;
    return (int)v;
}

static const int grid_sizes[] = {1024, 512, 256, 192, 128, 64, 32, 16, 8, 4, 2};

int Prefs_GridSizeToChoice(int size)
{
    // the smallest listed size not below the stored one
    int choice = 0;
    // The sizes fall, so the last match is the smallest that is large enough: 100 matches 1024
    // down to 128 and gives index 4. A size above 1024 matches nothing and keeps index 0, while 2
    // or less gives the last entry.
    for (int i = 0; i < 11; i++)
        if (grid_sizes[i] >= size) choice = i;
    return choice;
}

// The limits lie between the distances offered in the menu, so a stored value finds the nearby
// entry: 8192 is not above 12000 but is above 6000, giving index 2, the item "8192". Anything up
// to 1500 gives the last one.
int Prefs_FarClipToChoice(int clip)
{
    static const int above[] = {24000, 12000, 6000, 3000, 1500};
    for (int i = 0; i < 5; i++)
        if (clip > above[i]) return i;
    return 5;
}

// Inverse of the switch in SaveValues, which stores 11, 29 and 2 for the items 0, 1 and 2. Other
// stored factors fall into the nearest range, so an 8 shows as item 0 and is stored as 11 on
// Apply.
int Prefs_SplitToChoice(int factor)
{
    if (factor <= 6) return 2;
    if (factor <= 15) return 0;
    return 1;
}

// ---- small widgets ----

static void color_callback(Fl_Widget *w, void *)
{
    uchar r, g, b;
    // The button's own colour is the value being edited. It can be a palette index or an RGB
    // colour, and get_color resolves both.
    Fl::get_color(w->color(), r, g, b);
    if (!fl_color_chooser("New color:", r, g, b, 3)) return;
    // An RGB value with all channels zero would be colour index 0, the toolkit's foreground
    // colour, so black is kept as the index FL_BLACK.
    w->color((r == 0 && g == 0 && b == 0) ? FL_BLACK : fl_rgb_color(r, g, b));
    w->redraw();
}

static Fl_Button *ColorButton(int x, int y, const char *label, const char *tip = nullptr)
{
    Fl_Button *b = new Fl_Button(x, y, 45, 25, label);
    b->box(FL_BORDER_BOX);
    b->align(FL_ALIGN_RIGHT);
    if (tip) b->tooltip(tip);
    b->callback(color_callback);
    return b;
}

static Fl_Check_Button *Check(int x, int y, int w, const char *label)
{
    return new Fl_Check_Button(x, y, w, 25, label);
}

static void Heading(int x, int y, const char *text)
{
    Fl_Box *box = new Fl_Box(FL_NO_BOX, x, y, 300, 30, text);
    box->labelfont(FL_HELVETICA_BOLD);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

static Fl_Group *Tab(const char *label)
{
    // Creating a group makes it the current one, so the widgets built next become its children
    // until the caller calls end() on it.
    Fl_Group *g = new Fl_Group(0, 25, 585, 425, label);
    g->labelsize(16);
    g->selection_color(FL_DARK2);
    return g;
}

// ---- the window ----

static void apply_callback(Fl_Widget *, void *data)
{
    ((UI_Preferences *)data)->want_quit = true;
}

static void discard_callback(Fl_Widget *, void *data)
{
    // want_quit ends the loop in Run, and want_discard then selects the branch that restores the
    // options. Setting only the second would leave the window open.
    UI_Preferences *win = (UI_Preferences *)data;
    win->want_quit = true;
    win->want_discard = true;
}

UI_Preferences::UI_Preferences() : Fl_Double_Window(600, 520, "Varnel Preferences")
{
    color(gui_color_set == 2 ? (Fl_Color)36 : FL_DARK3);
    // Escape on a modal FLTK window runs this callback as well, so it applies the changes unless
    // handle has used the key to stop a re-bind.
    callback(apply_callback, this);

    tabs = new Fl_Tabs(0, 0, 585, 450);
    tabs->selection_color(FL_DARK2);
    // The order of these calls is the order of the tabs, and last_active_tab is an index into it.
    BuildGeneral();
    BuildKeys();
    BuildEditing();
    BuildGrid();
    BuildView();
    BuildNodes();
    BuildOther();
    tabs->end();

    discard_but = new Fl_Button(310, 470, 95, 35, "Discard");
    discard_but->callback(discard_callback, this);
    apply_but = new Fl_Button(450, 470, 95, 35, "Apply");
    apply_but->labelfont(FL_HELVETICA_BOLD);
    apply_but->callback(apply_callback, this);
    end();
}

void UI_Preferences::BuildGeneral()
{
    Fl_Group *g = Tab(" General  ");
    Heading(25, 40, "GUI Appearance");

    // Radio buttons switch off the others in the same parent group, so the themes and the colour
    // sets each need a group of their own.
    Fl_Group *themes = new Fl_Group(45, 75, 150, 85);
    theme_gtk = new Fl_Round_Button(50, 80, 150, 25, " GTK+ theme ");
    theme_plastic = new Fl_Round_Button(50, 105, 150, 25, " Plastic theme ");
    theme_fltk = new Fl_Round_Button(50, 130, 150, 25, " FLTK theme");
    for (Fl_Round_Button *b : {theme_gtk, theme_plastic, theme_fltk})
        b->type(FL_RADIO_BUTTON);
    themes->end();

    Fl_Group *cols = new Fl_Group(245, 75, 180, 85);
    cols_bright = new Fl_Round_Button(250, 80, 165, 25, "bright colors");
    cols_default = new Fl_Round_Button(250, 105, 165, 25, "default colors");
    cols_custom = new Fl_Round_Button(250, 130, 165, 25, "custom colors   ---->");
    for (Fl_Round_Button *b : {cols_bright, cols_default, cols_custom})
        b->type(FL_RADIO_BUTTON);
    cols->end();

    bg_colorbox = ColorButton(430, 80, "background");
    ig_colorbox = ColorButton(430, 110, "input bg");
    fg_colorbox = ColorButton(430, 140, "text color");

    Heading(25, 190, "Miscellaneous");
    gen_autoload = Check(50, 225, 380, " automatically open the most recent pwad");
    gen_swapsides = Check(50, 255, 380, " swap upper and lower sidedefs in Linedef panel");
    gen_maximized = Check(50, 285, 380, " maximize the window when Varnel starts");
    g->end();
}

static void key_heading_cb(Fl_Widget *w, void *)
{
    // The window is found through the widget, so the three headings need no data. The first letter
    // of the label picks the column: "KEY" gives 'k', "MODE" gives 'c' and "FUNCTION" gives 'f',
    // so renaming a heading can change what it sorts by.
    UI_Preferences *win = (UI_Preferences *)w->window();
    const char *label = w->label();
    win->SortBy(label[0] == 'K' ? 'k' : label[0] == 'M' ? 'c' : 'f');
}

static void key_delete_cb(Fl_Widget *w, void *)
{
    ((UI_Preferences *)w->window())->DeleteKey();
}

static void key_rebind_cb(Fl_Widget *w, void *)
{
    ((UI_Preferences *)w->window())->BeginRebind();
}

static void key_edit_cb(Fl_Widget *w, void *data)
{
    ((UI_Preferences *)w->window())->EditKey((char)(intptr_t)data);
}

void UI_Preferences::BuildKeys()
{
    Fl_Group *g = Tab(" Keys  ");
    Heading(25, 45, "Key Bindings");

    Fl_Button *h_key = new Fl_Button(25, 87, 125, 25, "KEY");
    Fl_Button *h_mode = new Fl_Button(155, 87, 75, 25, "MODE");
    Fl_Button *h_func = new Fl_Button(235, 87, 205, 25, "FUNCTION");
    for (Fl_Button *b : {h_key, h_mode, h_func})
        b->callback(key_heading_cb);

    key_list = new Fl_Hold_Browser(20, 115, 442, 308);
    key_list->textfont(FL_COURIER);
    key_list->has_scrollbar(Fl_Browser_::VERTICAL);

    key_add = new Fl_Button(480, 155, 85, 30, "&Add");
    // The letter travels in the callback's data pointer, and key_edit_cb casts it back for
    // EditKey.
    key_add->callback(key_edit_cb, (void *)(intptr_t)'a');
    key_copy = new Fl_Button(480, 195, 85, 30, "&Copy");
    key_copy->callback(key_edit_cb, (void *)(intptr_t)'c');
    key_edit = new Fl_Button(480, 235, 85, 30, "&Edit");
    key_edit->callback(key_edit_cb, (void *)(intptr_t)'e');
    key_delete = new Fl_Button(480, 275, 85, 30, "Delete");
    key_delete->shortcut(FL_Delete);
    key_delete->callback(key_delete_cb);
    key_rebind = new Fl_Button(480, 370, 85, 30, "&Re-bind");
    key_rebind->callback(key_rebind_cb);
    g->end();
}

void UI_Preferences::BuildEditing()
{
    Fl_Group *g = Tab(" Editing  ");
    Heading(25, 40, "Editing Options");

    edit_def_port = new Fl_Input(150, 75, 95, 25, "default port: ");
    edit_def_mode = new Fl_Choice(440, 75, 105, 25, "default edit mode: ");
    // The item index itself is stored in default_edit_mode, so the order of these names fixes the
    // meaning of the saved number. The line info menu below works the same way with 0 to 5.
    edit_def_mode->add("Things|Linedefs|Sectors|Vertices");

    edit_autoadjustX = Check(50, 110, 270, " auto-adjust X offsets");
    edit_samemode = Check(50, 140, 270, " same mode key will clear selection");
    edit_add_del = Check(50, 170, 270, " enable sidedef ADD / DEL buttons");
    edit_full_1s = Check(50, 200, 290, " show all textures on a one-sided linedef");

    edit_sectorsize = new Fl_Int_Input(440, 110, 105, 25, "new sector size:");
    edit_userratio = new Fl_Input(440, 140, 105, 25, "user ratio:");
    edit_lineinfo = new Fl_Choice(440, 170, 105, 25, "line info:");
    edit_lineinfo->add("NONE|Length|Angle|Ratio|Len+Ang|Len+Ratio");

    Heading(25, 250, "Browser Options");
    brow_smalltex = Check(50, 285, 270, " smaller textures");
    brow_combo = Check(50, 315, 390, " combine flats and textures in a single browser");
    g->end();
}

void UI_Preferences::BuildGrid()
{
    Fl_Group *g = Tab(" Grid  ");
    Heading(25, 40, "Map Grid and Scrolling");

    grid_style_ch = new Fl_Choice(435, 75, 110, 25, "grid style ");
    grid_style_ch->add("Squares|Dotty");
    grid_enabled = Check(45, 75, 180, " default grid to ON");
    grid_snap = Check(45, 105, 180, " default snap to ON");
    grid_size = new Fl_Choice(435, 105, 110, 25, "default grid size ");
    // LoadValues selects by index through grid_sizes while SaveValues reads the number out of the
    // item text, so this list and that array must keep the same sizes in the same order.
    grid_size->add("1024|512|256|192|128|64|32|16|8|4|2");
    grid_flatrender = Check(45, 135, 250, " default sector-render to ON");
    grid_spriterender = Check(45, 165, 250, " default sprites to ON");
    grid_scrollbars = Check(45, 195, 250, " enable scroll-bars for map view");
    grid_snapind = Check(300, 165, 250, " enable snap-pos indicator");
    grid_hidefree = Check(300, 195, 250, " hide grid in FREE mode");

    Heading(25, 245, "Grid Colors");
    Fl_Box *normal = new Fl_Box(FL_NO_BOX, 45, 285, 110, 25, "Normal Grid : ");
    normal->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    gnorm_axis = ColorButton(165, 285, nullptr, "X/Y axis color");
    gnorm_main = ColorButton(220, 285, nullptr, "large square color");
    gnorm_flat = ColorButton(275, 285, nullptr, "64x64 square color");
    gnorm_small = ColorButton(330, 285, nullptr, "small square color");

    Fl_Box *dotty = new Fl_Box(FL_NO_BOX, 45, 325, 110, 25, "Dotty Grid : ");
    dotty->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    gdotty_axis = ColorButton(165, 325, nullptr, "X/Y axis color");
    gdotty_major = ColorButton(220, 325, nullptr, "large square color");
    gdotty_minor = ColorButton(275, 325, nullptr, "small square color");
    gdotty_point = ColorButton(330, 325, nullptr, "dot color");
    g->end();
}

void UI_Preferences::BuildView()
{
    Fl_Group *g = Tab(" 3D View  ");
    Heading(25, 40, "3D View Settings");

    rend_aspect = new Fl_Float_Input(190, 80, 95, 25, "Pixel aspect ratio: ");
    Fl_Box *note = new Fl_Box(FL_NO_BOX, 295, 80, 250, 25, "(higher is wider, default is 0.83)");
    note->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    rend_lock_grav = Check(50, 125, 350, " Locked gravity -- cannot move up or down");
    rend_high_detail = Check(50, 155, 350, " High detail -- slower but looks better");
    // The hidden button is still loaded and saved, so the option keeps its value through an Apply.
    // The same holds for nod_compress.
    rend_high_detail->hide();

    rend_far_clip = new Fl_Choice(190, 195, 130, 25, "Far clip distance: ");
    // The order must fit the indexes of Prefs_FarClipToChoice, and each text must stay a plain
    // number because SaveValues parses it.
    rend_far_clip->add("32768|16384|8192|4096|2048|1024");
    g->end();
}

void UI_Preferences::BuildNodes()
{
    Fl_Group *g = Tab(" Nodes  ");
    Heading(25, 40, "Node Building");

    nod_on_save = Check(50, 80, 440, " Always build nodes after saving   (recommended)");
    nod_fast = Check(50, 110, 440, " Fast mode   (the nodes may not be as good)");
    nod_warn = Check(50, 140, 440, " Warning messages in the logs");

    Heading(25, 190, "Advanced BSP Settings");
    nod_gl = Check(50, 225, 300, " Build GL-Nodes");
    nod_force_v5 = Check(50, 255, 300, " Force V5 of GL-Nodes");
    nod_force_zdoom = Check(50, 285, 300, " Force ZDoom format of normal nodes");
    nod_compress = Check(50, 315, 300, " Force zlib compression");
    nod_compress->hide();

    nod_factor = new Fl_Choice(180, 360, 180, 25, "Seg split logic: ");
    // The positions matter here: Prefs_SplitToChoice and the switch in SaveValues both rely on 0,
    // 1 and 2 meaning these three.
    nod_factor->add("NORMAL|Minimize Splits|Balance BSP Tree");
    g->end();
}

static const char *RESET_TEXT =
    "This will reset all %s to their default values, removing any changes you may "
    "have made.\n\nIf you continue, you can still back out by using the \"Discard\" "
    "button at the bottom of the Preferences window.\n";

static void reset_config_cb(Fl_Widget *w, void *)
{
    UI_Preferences *win = (UI_Preferences *)w->window();
    if (Dialog_Confirm("Cancel|&Reset", RESET_TEXT, "preferences") != 1) return;
    // The defaults go into the options themselves, not just into the widgets. Run took its
    // snapshot before this button could be pressed, which is why Discard can still undo the reset.
    if (M_ParseDefaultConfigFile() != 0)
    {
        Dialog_Notify("Installation problem: failed to find the \"defaults.cfg\" file!");
        return;
    }
    win->LoadValues();
}

static void reset_keys_cb(Fl_Widget *w, void *)
{
    UI_Preferences *win = (UI_Preferences *)w->window();
    if (Dialog_Confirm("Cancel|&Reset", RESET_TEXT, "key bindings") != 1) return;
    // Only the local set is replaced; the bindings in use change when Run reaches M_ApplyBindings.
    // The list has to be rebuilt because the number and order of the bindings may differ.
    M_CopyBindings(true);
    win->LoadKeys();
}

void UI_Preferences::BuildOther()
{
    Fl_Group *g = Tab(" Other  ");
    Heading(25, 40, "Configuration Reset");
    reset_config = new Fl_Button(60, 90, 210, 35, "Reset Config Settings");
    reset_config->callback(reset_config_cb);
    reset_keys = new Fl_Button(60, 145, 210, 35, "Reset Key Bindings");
    reset_keys->callback(reset_keys_cb);
    g->end();
}

// Copies the options into the widgets, at the opening and again after a factory reset. Each line
// has its counterpart in SaveValues, so a new option needs both; one missing here would be
// overwritten on Apply by the widget's initial state.
void UI_Preferences::LoadValues()
{
    // General
    theme_fltk->value(gui_theme == 0);
    theme_gtk->value(gui_theme == 1);
    theme_plastic->value(gui_theme == 2);
    cols_default->value(gui_color_set == 0);
    cols_bright->value(gui_color_set == 1);
    cols_custom->value(gui_color_set == 2);
    bg_colorbox->color(gui_custom_bg);
    ig_colorbox->color(gui_custom_ig);
    fg_colorbox->color(gui_custom_fg);
    gen_autoload->value(auto_load_recent);
    gen_swapsides->value(swap_sidedefs);
    gen_maximized->value(begin_maximized);

    // Editing
    edit_def_port->value(default_port.c_str());
    // The clamp keeps the index within the four items without touching the option, which changes
    // only when SaveValues writes the choice back.
    edit_def_mode->value(std::clamp(default_edit_mode, 0, 3));
    // The option has the opposite sense of the check box, so it is negated here and again in
    // SaveValues.
    edit_autoadjustX->value(!leave_offsets_alone);
    edit_samemode->value(same_mode_clears_selection);
    edit_add_del->value(sidedef_add_del_buttons);
    edit_full_1s->value(show_full_one_sided);
    char buf[64];
    snprintf(buf, sizeof(buf), "%d", new_sector_size);
    edit_sectorsize->value(buf);
    snprintf(buf, sizeof(buf), "%d:%d", grid_ratio_high, grid_ratio_low);
    edit_userratio->value(buf);
    edit_lineinfo->value(std::clamp(highlight_line_info, 0, 5));
    brow_smalltex->value(browser_small_tex);
    brow_combo->value(browser_combine_tex);

    // Grid: an out-of-range style or mode is set right in the option itself
    if (grid_style < 0 || grid_style > 1) grid_style = 1;
    if (grid_default_mode < 0 || grid_default_mode > 1) grid_default_mode = 1;
    grid_style_ch->value(grid_style);
    grid_enabled->value(grid_default_mode);
    grid_snap->value(grid_default_snap);
    grid_size->value(Prefs_GridSizeToChoice(grid_default_size));
    grid_flatrender->value(sector_render_default != 0);
    grid_spriterender->value(thing_render_default != 0);
    grid_scrollbars->value(map_scroll_bars);
    grid_snapind->value(grid_snap_indicator);
    grid_hidefree->value(grid_hide_in_free_mode);
    gnorm_axis->color(normal_axis_col);
    gnorm_main->color(normal_main_col);
    gnorm_flat->color(normal_flat_col);
    gnorm_small->color(normal_small_col);
    gdotty_axis->color(dotty_axis_col);
    gdotty_major->color(dotty_major_col);
    gdotty_minor->color(dotty_minor_col);
    gdotty_point->color(dotty_point_col);

    // 3D view
    render_pix_aspect = std::clamp(render_pix_aspect, 25, 400);
    // Shown with two decimals, so that an untouched field reads back as the same number: 83 shows
    // as "0.83", which Prefs_ParseAspect turns into 83 again.
    snprintf(buf, sizeof(buf), "%1.2f", render_pix_aspect / 100.0);
    rend_aspect->value(buf);
    rend_lock_grav->value(render_lock_gravity);
    rend_high_detail->value(render_high_detail);
    rend_far_clip->value(Prefs_FarClipToChoice(render_far_clip));

    // Nodes
    nod_on_save->value(bsp_on_save);
    nod_fast->value(bsp_fast);
    nod_warn->value(bsp_warnings);
    nod_gl->value(bsp_gl_nodes);
    nod_force_v5->value(bsp_force_v5);
    nod_force_zdoom->value(bsp_force_zdoom);
    nod_compress->value(bsp_compressed);
    nod_factor->value(Prefs_SplitToChoice(bsp_split_factor));

    redraw();
}

// The number written in a choice's item text.
static int ChoiceNumber(Fl_Choice *ch, int fallback)
{
    // mvalue is null when no item is chosen, and the fallback is returned then.
    const Fl_Menu_Item *item = ch->mvalue();
    return (item && item->label()) ? atoi(item->label()) : fallback;
}

static void SetToolkitColours(uint32_t bg, uint32_t ig, uint32_t fg)
{
    // An RGB Fl_Color holds red, green and blue in its upper three bytes and zero in the lowest. A
    // palette index uses only the lowest byte, so passed in here it would come out as black;
    // callers must convert it first.
    Fl::background(bg >> 24, (bg >> 16) & 255, (bg >> 8) & 255);
    Fl::background2(ig >> 24, (ig >> 16) & 255, (ig >> 8) & 255);
    Fl::foreground(fg >> 24, (fg >> 16) & 255, (fg >> 8) & 255);
}

// Moves every widget's value into its option. Besides storing, it recolours the toolkit, refills
// the browser and updates the ratio display, which is why it runs only after the Discard branch of
// Run has been ruled out.
void UI_Preferences::SaveValues()
{
    // 1. theme and colours
    gui_theme = theme_fltk->value() ? 0 : theme_gtk->value() ? 1 : 2;
    gui_color_set = cols_default->value() ? 0 : cols_bright->value() ? 1 : 2;
    gui_custom_bg = (uint32_t)bg_colorbox->color();
    gui_custom_ig = (uint32_t)ig_colorbox->color();
    gui_custom_fg = (uint32_t)fg_colorbox->color();
    if (gui_color_set != 0)
    {
        if (gui_color_set == 1)
            SetToolkitColours(fl_rgb_color(236, 232, 228), fl_rgb_color(255, 255, 255),
                              fl_rgb_color(0, 0, 0));
        else
        {
            // a colour index (black is 56) is turned into its RGB value first
            auto rgb = [](uint32_t c)
            {
                uchar r, g, b;
                Fl::get_color((Fl_Color)c, r, g, b);
                return (uint32_t)fl_rgb_color(r, g, b);
            };
            SetToolkitColours(rgb(gui_custom_bg), rgb(gui_custom_ig), rgb(gui_custom_fg));
        }
        if (main_win) main_win->redraw();
    }

    // 2. general and editing
    auto_load_recent = gen_autoload->value();
    swap_sidedefs = gen_swapsides->value();
    begin_maximized = gen_maximized->value();
    default_port = edit_def_port->value();
    default_edit_mode = edit_def_mode->value();
    leave_offsets_alone = !edit_autoadjustX->value();
    same_mode_clears_selection = edit_samemode->value();
    sidedef_add_del_buttons = edit_add_del->value();
    show_full_one_sided = edit_full_1s->value();
    {
        // Limited while still 64 bits wide, before the cast to int: 100000 becomes 8192, and an
        // empty field reads as 0 and becomes 4.
        long long size = atoll(edit_sectorsize->value());
        new_sector_size = (int)std::clamp(size, 4LL, 8192LL);
    }
    highlight_line_info = edit_lineinfo->value();

    // 3. browser: rebuilt only when one of its options changed
    if (browser_small_tex != (bool)brow_smalltex->value() || browser_combine_tex != (bool)brow_combo->value())
    {
        browser_small_tex = brow_smalltex->value();
        browser_combine_tex = brow_combo->value();
        // Both options are stored before this call, so that the browser is filled according to the
        // new settings.
        if (main_win && main_win->browser) main_win->browser->Populate();
    }

    // 4. user ratio
    grid_ratio_high = grid_ratio_low = -1;
    Prefs_ParseRatio(edit_userratio->value(), &grid_ratio_high, &grid_ratio_low);
    InfoBar_UpdateRatio();

    // 5. grid
    grid_style = grid_style_ch->value();
    grid_default_mode = grid_enabled->value() ? 1 : 0;
    grid_default_snap = grid_snap->value();
    grid_default_size = ChoiceNumber(grid_size, 64);
    sector_render_default = grid_flatrender->value() ? 1 : 0;
    thing_render_default = grid_spriterender->value() ? 1 : 0;
    map_scroll_bars = grid_scrollbars->value();
    grid_snap_indicator = grid_snapind->value();
    grid_hide_in_free_mode = grid_hidefree->value();
    normal_axis_col = gnorm_axis->color();
    normal_main_col = gnorm_main->color();
    normal_flat_col = gnorm_flat->color();
    normal_small_col = gnorm_small->color();
    dotty_axis_col = gdotty_axis->color();
    dotty_major_col = gdotty_major->color();
    dotty_minor_col = gdotty_minor->color();
    dotty_point_col = gdotty_point->color();

    // 6. nodes
    bsp_on_save = nod_on_save->value();
    bsp_fast = nod_fast->value();
    bsp_warnings = nod_warn->value();
    bsp_gl_nodes = nod_gl->value();
    bsp_force_v5 = nod_force_v5->value();
    bsp_force_zdoom = nod_force_zdoom->value();
    bsp_compressed = nod_compress->value();
    // Each item stands for one factor, chosen inside the range that Prefs_SplitToChoice maps back
    // to the same item.
    switch (nod_factor->value())
    {
    case 1:
        bsp_split_factor = 29;
        break;
    case 2:
        bsp_split_factor = 2;
        break;
    default:
        bsp_split_factor = 11;
        break;
    }

    // 7. 3D view
    render_pix_aspect = Prefs_ParseAspect(rend_aspect->value());
    render_lock_gravity = rend_lock_grav->value();
    render_high_detail = rend_high_detail->value();
    render_far_clip = ChoiceNumber(rend_far_clip, 8192);
}

void UI_Preferences::Run()
{
    // The remembered index is checked against the tabs that exist, since child() does no such
    // check.
    if (last_active_tab >= 0 && last_active_tab < tabs->children()) tabs->value(tabs->child(last_active_tab));

    // The local set must be filled before LoadKeys sorts and lists it.
    M_CopyBindings(false);
    LoadValues();
    LoadKeys();

    // what Discard puts back: the options as the opening left them (the clamped values included)
    option_snapshot_t opening = Options_Snapshot();

    // The window has to be made modal before it is shown for FLTK to honour it.
    set_modal();
    show();
    // The callbacks only set flags, and everything that follows from them happens after this loop.
    // The window therefore still exists when a callback returns.
    while (!want_quit)
        Fl::wait(0.2);

    // Noted before the branch below, so the tab is remembered after a Discard as well.
    last_active_tab = tabs->find(tabs->value());
    hide();

    if (want_discard)
    {
        // Key changes need no undoing: they exist only in the local set, and returning here skips
        // M_ApplyBindings and M_SaveBindings.
        Options_Restore(opening);
        LogPrintf("Preferences: discarded changes\n");
        return;
    }

    SaveValues();
    // A failed write is only reported. The options stay changed for this session, and the bindings
    // are still applied and saved.
    if (M_WriteConfigFile() != 0)
        Dialog_Notify("Unable to save the preferences:\n\n%s",
                      config_file.empty() ? "" : config_file.c_str());
    M_ApplyBindings();
    M_SaveBindings();
}

int UI_Preferences::handle(int event)
{
    // While a re-bind waits, events are tested before the base class passes them to the children,
    // so a click or a wheel turn can become the new binding instead of working a widget. Escape
    // stops the waiting and leaves the binding as it was.
    if (awaiting_line > 0)
    {
        if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape)
        {
            ClearWaiting();
            return 1;
        }
        if (event == FL_KEYDOWN || event == FL_PUSH || event == FL_MOUSEWHEEL)
        {
            keyval_t key = EV_TranslatedKey(event);
            // An event that yields no key goes on to the normal handling, and the waiting
            // continues.
            if (key)
            {
                M_ChangeBindingKey(awaiting_line - 1, key);
                ClearWaiting();
                return 1;
            }
        }
    }
    return Fl_Double_Window::handle(event);
}

// ---- the key list ----

void UI_Preferences::LoadKeys()
{
    // Sorting comes before the list is filled, because the lines must follow the order of the
    // bindings for line n to mean binding n - 1.
    M_SortBindings(key_sort, key_reverse);
    M_DetectConflictingBinds();
    key_list->clear();
    for (int i = 0; i < M_NumBindings(); i++)
    {
        const char *str = M_StringForBinding(i);
        SYS_ASSERT(str);
        key_list->add(str);
    }
    key_list->select(1);
}

// Rewrites the texts in place without sorting, so the selection and the line numbers stay valid
// after an edit. All lines are renewed because changing one binding can start or end a conflict
// with another.
void UI_Preferences::UpdateKeyTexts()
{
    M_DetectConflictingBinds();
    for (int i = 0; i < M_NumBindings() && i < key_list->size(); i++)
        key_list->text(i + 1, M_StringForBinding(i));
    key_list->redraw();
}

void UI_Preferences::EnsureKeyVisible(int line)
{
    if (!key_list->displayed(line)) key_list->middleline(line);
}

void UI_Preferences::ClearWaiting()
{
    if (awaiting_line > 0)
    {
        // BeginRebind put a special text in the waiting line, and this brings the normal one back,
        // with the new key if one was set.
        UpdateKeyTexts();
        key_list->take_focus();
    }
    awaiting_line = 0;
    key_list->selection_color(FL_SELECTION_COLOR);
    key_list->redraw();
}

void UI_Preferences::SortBy(char column)
{
    // A second click on the same heading reverses the order, while another heading starts in
    // forward order.
    if (column == key_sort)
        key_reverse = !key_reverse;
    else
    {
        key_sort = column;
        key_reverse = false;
    }
    LoadKeys();
}

void UI_Preferences::DeleteKey()
{
    int line = key_list->value();
    if (line < 1)
    {
        fl_beep();
        return;
    }
    M_DeleteLocalBinding(line - 1);
    key_list->remove(line);
    UpdateKeyTexts();
    if (line <= key_list->size())
    {
        key_list->select(line);
        key_list->take_focus();
    }
}

void UI_Preferences::BeginRebind()
{
    int line = key_list->value();
    if (line < 1)
    {
        fl_beep();
        return;
    }
    EnsureKeyVisible(line);
    // The text changes only in the list; the binding keeps its key until handle receives a new
    // one. The line number is saved below because it also tells handle that a re-bind is waiting,
    // with 0 meaning none.
    key_list->text(line, M_StringForBinding(line - 1, true));
    key_list->selection_color(FL_YELLOW);
    key_list->redraw();
    take_focus();
    awaiting_line = line;
}

// Serves all three buttons: 'a' adds a binding starting from no key and "Nothing", 'c' adds one
// prefilled from the selected line, and 'e' changes the selected one. Only the last two need a
// selection.
void UI_Preferences::EditKey(char how)
{
    keyval_t key = 0;
    bind_context_e context = KCTX_General;
    std::string func = "Nothing";
    int line = key_list->value();

    if (how != 'a')
    {
        if (line < 1)
        {
            fl_beep();
            return;
        }
        EnsureKeyVisible(line);
        M_GetBindingInfo(line - 1, &key, &context);
        func = M_StringForFunc(line - 1);
    }
    // The mode menu has no entry for KCTX_NONE, so the dialog is opened with the general context
    // instead.
    if (context == KCTX_NONE) context = KCTX_General;

    UI_EditKey *dlg = new UI_EditKey(key, context, func.c_str());
    if (dlg->Run())
    {
        std::string text = dlg->FunctionText();
        bind_context_e new_context = dlg->ChosenContext();
        const char *err = nullptr;
        if (how == 'e')
            err = M_SetLocalBinding(line - 1, dlg->key, new_context, text.c_str());
        else
        {
            int after = (how == 'a') ? -1 : line - 1;
            err = M_AddLocalBinding(after, dlg->key, new_context, text.c_str());
            if (!err)
            {
                int new_line = (how == 'a') ? M_NumBindings() : line + 1;
                // The line is inserted empty to match the new binding, and UpdateKeyTexts below
                // fills in its text.
                key_list->insert(new_line, "");
                key_list->select(new_line);
                EnsureKeyVisible(new_line);
            }
        }
        // a refused binding changes nothing at all; say why
        if (err) Dialog_Notify("The key binding was not changed:\n\n%s", err);
    }
    delete dlg;

    UpdateKeyTexts();
    redraw();
    key_list->take_focus();
}

// ---- the Edit Key Binding dialog ----

static const char *const mode_items[7] = {"General (Any)", "Linedefs", "Sectors", "Things",
                                          "Vertices",      "3D View",  "Browser"};

// The menu runs opposite to the context values: item 0 is context 7 and item 6 is context 1. The
// order of mode_items and the enumeration are therefore tied together, and MenuFromContext is the
// exact inverse.
bind_context_e UI_EditKey::ContextFromMenu(int i)
{
    SYS_ASSERT(i >= 0 && i <= 6);
    return (bind_context_e)(7 - i);
}

int UI_EditKey::MenuFromContext(bind_context_e context)
{
    int i = 7 - (int)context;
    SYS_ASSERT(i >= 0 && i <= 6);
    return i;
}

static void editkey_close_cb(Fl_Widget *w, void *)
{
    // Runs both for the Cancel button and for the window itself, whose own window() would not be
    // this dialog, so the widget is first tested for being a window.
    UI_EditKey *dlg = (UI_EditKey *)(w->as_window() ? w : w->window());
    dlg->want_close = true;
    dlg->cancelled = true;
}

static void editkey_ok_cb(Fl_Widget *w, void *)
{
    ((UI_EditKey *)w->window())->want_close = true;
}

static void editkey_key_cb(Fl_Widget *w, void *)
{
    ((UI_EditKey *)w->window())->ValidateKey();
}

static void editkey_rebind_cb(Fl_Widget *w, void *)
{
    ((UI_EditKey *)w->window())->BeginGrab();
}

static void editkey_func_cb(Fl_Widget *w, void *data)
{
    ((UI_EditKey *)w->window())->ChooseCommand((int)(intptr_t)data);
}

static void editkey_keyword_cb(Fl_Widget *w, void *data)
{
    UI_EditKey *dlg = (UI_EditKey *)w->window();
    // The data is an index into keyword_words. FillWordMenus renews the words and the menu
    // together, so it fits the current command; the flags menu works the same way.
    dlg->AddKeyword(dlg->keyword_words.at((size_t)(intptr_t)data));
}

static void editkey_flag_cb(Fl_Widget *w, void *data)
{
    UI_EditKey *dlg = (UI_EditKey *)w->window();
    dlg->ToggleFlag(dlg->flag_words.at((size_t)(intptr_t)data));
}

UI_EditKey::UI_EditKey(keyval_t key_, bind_context_e context, const char *func_text)
    : UI_Escapable_Window(400, 306, "Edit Key Binding"), key(key_)
{
    callback(editkey_close_cb);

    key_name = new Fl_Input(85, 25, 150, 25, "Key:");
    // Every change of the text runs ValidateKey, so OK follows what is being typed.
    key_name->when(FL_WHEN_CHANGED);
    key_name->callback(editkey_key_cb);
    rebind_but = new Fl_Button(255, 25, 90, 25, "Re-bind");
    rebind_but->callback(editkey_rebind_cb);

    func_name = new Fl_Output(85, 65, 150, 25, "Function:");
    func_choose = new Fl_Menu_Button(255, 65, 90, 25, "Choose");
    mode = new Fl_Choice(85, 105, 150, 25, "Mode:");
    params = new Fl_Input(85, 145, 300, 25, "Params:");
    keywords = new Fl_Menu_Button(85, 180, 135, 25, "Keywords...");
    flags = new Fl_Menu_Button(250, 180, 135, 25, "Flags...");

    Fl_Group *bar = new Fl_Group(0, 240, 400, 66);
    bar->box(FL_FLAT_BOX);
    bar->color(FL_DARK3);
    cancel_but = new Fl_Button(170, 254, 80, 35, "Cancel");
    cancel_but->callback(editkey_close_cb);
    ok_but = new Fl_Return_Button(295, 254, 80, 35, "OK");
    ok_but->labelfont(FL_HELVETICA_BOLD);
    ok_but->callback(editkey_ok_cb);
    ok_but->deactivate();
    bar->end();
    end();

    if (key) key_name->value(M_KeyToString(key));
    // LoadData sets cur_cmd, which FillModes needs to know which modes to disable. ValidateKey
    // comes last and switches OK on if the key text can be read.
    LoadData(func_text);
    FillModes(cur_cmd, MenuFromContext(context));
    ValidateKey();
}

// A menu label with the characters the menu reads as markup escaped.
static std::string MenuLabel(const std::string &text)
{
    std::string out;
    for (char c : text)
    {
        // Fl_Menu_::add would otherwise take a slash as a submenu, an ampersand as a shortcut mark
        // and a leading underscore as a divider. A name "a/b" becomes "a\/b" and stays one entry.
        if (c == '/' || c == '\\' || c == '&' || c == '_') out += '\\';
        out += c;
    }
    return out;
}

// The words of a blank-separated list (at most 32).
static std::vector<std::string> ListWords(const char *list)
{
    std::vector<std::string> out;
    if (!list) return out;
    char *words[32] = {};
    int count = M_ParseLine(list, words, 32, 0);
    for (int i = 0; i < count; i++)
        out.push_back(words[i]);
    // The words have been copied into strings by now, so the parser's array can be released.
    if (count > 0) M_FreeLine(words, count);
    return out;
}

void UI_EditKey::FillWordMenus()
{
    keyword_words = ListWords(cur_cmd ? cur_cmd->keyword_list : nullptr);
    flag_words = ListWords(cur_cmd ? cur_cmd->flag_list : nullptr);

    keywords->clear();
    // Each entry carries its index in the word list, not a pointer, and the callback looks the
    // word up again.
    for (size_t i = 0; i < keyword_words.size(); i++)
        keywords->add(MenuLabel(keyword_words[i]).c_str(), 0, editkey_keyword_cb, (void *)(intptr_t)i);
    flags->clear();
    for (size_t i = 0; i < flag_words.size(); i++)
        flags->add(MenuLabel(flag_words[i]).c_str(), 0, editkey_flag_cb, (void *)(intptr_t)i);

    if (keyword_words.empty())
        keywords->deactivate();
    else
        keywords->activate();
    if (flag_words.empty())
        flags->deactivate();
    else
        flags->activate();
}

// Splits a function text into command and parameters. "ABC: x /y" gives the name "ABC" and the
// parameters "x /y". The name ends at a colon, slash, blank or 96 characters, and a slash stays in
// the parameters because only a colon is skipped.
void UI_EditKey::LoadData(const char *func_text)
{
    const char *p = func_text;
    while (isspace((unsigned char)*p))
        p++;
    std::string name;
    while (*p && *p != ':' && *p != '/' && !isspace((unsigned char)*p) && name.size() < 96)
        name += *p++;

    func_choose->clear();
    cur_cmd = nullptr;
    bool divided = false;
    for (int i = 0;; i++)
    {
        const command_entry_t *cmd = LookupEditorCommand(i);
        if (!cmd) break;
        // One inactive divider goes in front of the first command of the "General" group, and the
        // flag stops it from being repeated.
        if (!divided && y_stricmp(cmd->group_name, "General") == 0)
        {
            func_choose->add(" ", 0, nullptr, nullptr, FL_MENU_INACTIVE | FL_MENU_DIVIDER);
            divided = true;
        }
        std::string label = MenuLabel(cmd->group_name) + "/" + MenuLabel(cmd->name);
        // The entry holds the command's index, with which ChooseCommand looks it up again, so the
        // table must not be reordered while the dialog is open.
        func_choose->add(label.c_str(), 0, editkey_func_cb, (void *)(intptr_t)i);
        if (name == cmd->name) cur_cmd = cmd;
    }

    // With an unknown name cur_cmd stays null: the field is empty, both word menus are disabled
    // and FunctionText returns "ERROR" until a command is chosen.
    func_name->value(cur_cmd ? cur_cmd->name : "");
    FillWordMenus();

    if (*p == ':') p++;
    while (isspace((unsigned char)*p))
        p++;
    params->value(p);
}

void UI_EditKey::FillModes(const command_entry_t *cmd, int item)
{
    mode->clear();
    for (int i = 0; i < 7; i++)
    {
        int flags_ = 0;
        // A command that requires a context leaves only that one selectable; the others stay
        // visible but inactive.
        if (cmd && cmd->req_context != KCTX_NONE && ContextFromMenu(i) != cmd->req_context)
            flags_ = FL_MENU_INACTIVE;
        mode->add(mode_items[i], 0, nullptr, nullptr, flags_);
    }
    // Set after the items are added, as clearing the menu also drops its selection.
    mode->value(item);
}

void UI_EditKey::ChooseCommand(int index)
{
    SYS_ASSERT(index >= 0);
    const command_entry_t *cmd = LookupEditorCommand(index);
    if (!cmd) return;

    const command_entry_t *previous = cur_cmd;
    cur_cmd = cmd;
    func_name->value(cmd->name);

    // A required context wins, then the browser for names starting with "BR_". If the previous
    // command had forced its context, the mode returns to general, since the user never picked it.
    // Otherwise the current choice stays.
    int item = mode->value();
    if (cmd->req_context != KCTX_NONE)
        item = MenuFromContext(cmd->req_context);
    else if (y_strnicmp(cmd->name, "BR_", 3) == 0)
        item = MenuFromContext(KCTX_Browser);
    else if (previous && previous->req_context != KCTX_NONE)
        item = 0;

    FillModes(cmd, item);
    FillWordMenus();
    redraw();
}

void UI_EditKey::AddKeyword(const std::string &word)
{
    std::string text = params->value();
    // A leading word counts as the old keyword and is replaced together with the blanks behind it:
    // adding "sector" to "vertex /add" gives "sector /add". Parameters that start with another
    // character, such as a slash, are kept whole behind the new word.
    if (!text.empty() && isalnum((unsigned char)text[0]))
    {
        size_t n = 0;
        while (n < text.size() && (isalnum((unsigned char)text[n]) || text[n] == '_'))
            n++;
        while (n < text.size() && isspace((unsigned char)text[n]))
            n++;
        text.erase(0, n);
    }
    params->value((text.empty() ? word : word + " " + text).c_str());
}

void UI_EditKey::ToggleFlag(const std::string &flag)
{
    std::string text = params->value();
    size_t at = text.find(flag);
    if (at != std::string::npos)
    {
        // The blanks after the flag go with it, so removing "/a" from "/a /b" leaves "/b" and no
        // gap at the front.
        size_t end = at + flag.size();
        while (end < text.size() && isspace((unsigned char)text[end]))
            end++;
        text.erase(at, end - at);
    }
    else
    {
        // A blank is added only when the text does not already end in one, as it can after the
        // last flag was removed.
        if (!text.empty() && !isspace((unsigned char)text.back())) text += ' ';
        text += flag;
    }
    params->value(text.c_str());
}

// key changes only when the text can be read, so it always holds the last good value. Since OK is
// inactive while the text is bad, that older key cannot be accepted by mistake.
void UI_EditKey::ValidateKey()
{
    keyval_t parsed = M_ParseKeyString(key_name->value());
    if (parsed == 0)
    {
        key_name->textcolor(FL_RED);
        ok_but->deactivate();
    }
    else
    {
        key = parsed;
        key_name->textcolor(FL_BLACK);
        ok_but->activate();
    }
    key_name->redraw();
}

void UI_EditKey::BeginGrab()
{
    SYS_ASSERT(!awaiting_key);
    awaiting_key = true;
    key_name->color(FL_YELLOW, FL_YELLOW);
    key_name->textcolor(FL_BLACK);
    // The backslashes keep the characters from forming a trigraph, which older language standards
    // would replace. Setting the value from code does not run the field's callback, so this
    // placeholder is never validated as a key.
    key_name->value("<?\?\?>");
    // A second press during a grab would fail the assertion above, so the button stays inactive
    // until EndGrab.
    rebind_but->deactivate();
    take_focus();
    redraw();
}

void UI_EditKey::EndGrab()
{
    // This restores only the state and the colours. The placeholder is still in the field, so the
    // caller has to set the key text and validate it.
    awaiting_key = false;
    key_name->color(FL_WHITE, FL_SELECTION_COLOR);
    rebind_but->activate();
    redraw();
}

int UI_EditKey::handle(int event)
{
    if (awaiting_key)
    {
        // During a grab Escape ends only the grab and puts back the last good key; it does not
        // reach the base class.
        if (event == FL_KEYDOWN && Fl::event_key() == FL_Escape)
        {
            EndGrab();
            key_name->value(key ? M_KeyToString(key) : "");
            ValidateKey();
            return 1;
        }
        if (event == FL_KEYDOWN || event == FL_PUSH || event == FL_MOUSEWHEEL)
        {
            keyval_t grabbed = EV_TranslatedKey(event);
            if (grabbed)
            {
                EndGrab();
                key = grabbed;
                key_name->value(M_KeyToString(grabbed));
                ValidateKey();
                return 1;
            }
        }
    }
    return UI_Escapable_Window::handle(event);
}

bool UI_EditKey::Run()
{
    set_modal();
    show();
    Fl::wait(0.1);
    Fl::wait(0.1);
    params->take_focus();
    while (!want_close)
        Fl::wait(0.2);
    hide();
    // The dialog is hidden, not destroyed, so after a true result the caller can still read key,
    // ChosenContext and FunctionText, and must delete it afterwards.
    return !cancelled;
}

bind_context_e UI_EditKey::ChosenContext() const
{
    int item = mode->value();
    // A menu without a selection reports -1, which is taken as item 0, the general context.
    return ContextFromMenu(item < 0 ? 0 : item);
}

std::string UI_EditKey::FunctionText() const
{
    // The two error words are returned as ordinary text, and EditKey passes them on as the
    // function of the binding.
    if (!cur_cmd) return "ERROR";
    std::string p = params->value();
    // Ten characters are kept in reserve for the separator and more: a name of 10 characters
    // allows up to 1003 characters of parameters.
    if (strlen(cur_cmd->name) + p.size() + 10 > 1023) return "OVERFLOW";
    return std::string(cur_cmd->name) + ": " + p;
}

void Preferences_Open()
{
    // Each opening gets a new window, so no flag or widget state is carried over from the last
    // one.
    UI_Preferences *prefs = new UI_Preferences();
    prefs->Run();
    delete prefs;
}
