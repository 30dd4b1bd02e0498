// The option table and its readers and writers: the command line, "config.cfg" and "defaults.cfg",
// the usage text; also the line reader and tokenizer of the line-oriented files.
#include "document/m_config.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/main.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// Starting values, in force until a settings file or the command line stores over them. The table
// below holds their addresses as untyped pointers that are cast by the option's type: bool for
// OPTT_BOOL, int for OPTT_INT, uint32_t for OPTT_COLOR, std::string for OPTT_STRING. A variable's
// type and its table entry therefore have to change together.
bool auto_load_recent = false;
bool begin_maximized = false;
int backup_max_files = 30;
int backup_max_space = 60;
bool browser_combine_tex = false;
bool browser_small_tex = false;
bool bsp_on_save = true;
bool bsp_fast = false;
bool bsp_warnings = false;
int bsp_split_factor = 11;
bool bsp_gl_nodes = true;
bool bsp_force_v5 = false;
bool bsp_force_zdoom = false;
bool bsp_compressed = false;
int default_gamma = 2;
int default_edit_mode = 3;
std::string default_port = "vanilla";
// Colours hold red, green and blue in the upper three bytes and zero in the lowest: 0x0080ff00 is
// what the text "0080ff" parses to.
uint32_t dotty_axis_col = 0x0080ff00;
uint32_t dotty_major_col = 0x0000ee00;
uint32_t dotty_minor_col = 0x0000bb00;
uint32_t dotty_point_col = 0x0000ff00;
int floor_bump_small = 1;
int floor_bump_medium = 8;
int floor_bump_large = 64;
int grid_default_mode = 0;
int grid_default_size = 64;
bool grid_default_snap = false;
bool grid_hide_in_free_mode = false;
int grid_ratio_high = 3;
int grid_ratio_low = 1;
bool grid_snap_indicator = true;
int grid_style = 0;
int gui_theme = 1;
int gui_color_set = 1;
uint32_t gui_custom_bg = 0xccd5dd00;
uint32_t gui_custom_ig = 0xffffff00;
// Black in the form M_ParseColorText gives it, not an RGB value. The writer shifts it down to
// "000000", which is read back as 56.
uint32_t gui_custom_fg = 56;
int highlight_line_info = 1;
bool leave_offsets_alone = true;
int light_bump_small = 4;
int light_bump_medium = 16;
int light_bump_large = 64;
bool map_scroll_bars = true;
int minimum_drag_pixels = 5;
int new_sector_size = 128;
uint32_t normal_axis_col = 0x0080ff00;
uint32_t normal_main_col = 0x0000ee00;
uint32_t normal_flat_col = 0x3c3c7800;
uint32_t normal_small_col = 0x3c3c7800;
int panel_gamma = 2;
int render_pix_aspect = 83;
int render_far_clip = 32768;
bool render_high_detail = false;
bool render_lock_gravity = false;
bool render_missing_bright = true;
bool render_unknown_bright = true;
bool same_mode_clears_selection = false;
int sector_render_default = 1;
bool show_full_one_sided = false;
bool sidedef_add_del_buttons = false;
int thing_render_default = 1;
uint32_t transparent_col = 0x00ffff00;
bool swap_sidedefs = false;

// clang-format off
const config_option_t config_options[] =
{
    {"home", nullptr, OPTT_STRING, "1", "Home directory", "<dir>", &home_dir},
    {"install", nullptr, OPTT_STRING, "1", "Installation directory", "<dir>", &install_dir},
    {"log", nullptr, OPTT_STRING, "1", "Log messages to specified file", "<file>", &log_file},
    {"config", nullptr, OPTT_STRING, "1<", "Config file to load / save", "<file>", &config_file},
    {"help", "h", OPTT_BOOL, "1", "Show usage summary", nullptr, &opt_help},
    {"version", "v", OPTT_BOOL, "1", "Show the version", nullptr, &opt_version},
    {"debug", "d", OPTT_BOOL, "1", "Enable debugging messages", nullptr, &opt_debug},
    {"quiet", "q", OPTT_BOOL, "1", "Quiet mode (no messages on stdout)", nullptr, &opt_quiet},
    {"file", "f", OPTT_STRING_LIST, "", "Wad file(s) to edit", "<file>...", &Pwad_list},
    {"merge", "m", OPTT_STRING_LIST, "", "Resource file(s) to load", "<file>...", &Resource_list},
    {"iwad", "i", OPTT_STRING, "", "The name of the IWAD (game data)", "<file>", &Iwad_name},
    {"port", "p", OPTT_STRING, "", "Port (engine) name", "<name>", &Port_name},
    {"warp", "w", OPTT_STRING, "w<", "Select level to edit", "<map>", &Level_name},
    {"udmftest", nullptr, OPTT_BOOL, "H", "Enable the unfinished UDMF support", nullptr, &opt_udmftest},
    {"auto_load_recent", nullptr, OPTT_BOOL, "v", "When no given files, load the most recent one saved", nullptr, &auto_load_recent},
    {"begin_maximized", nullptr, OPTT_BOOL, "v", "Maximize the window when Varnel starts", nullptr, &begin_maximized},
    {"backup_max_files", nullptr, OPTT_INT, "v", "Maximum copies to make when backing up a wad", nullptr, &backup_max_files},
    {"backup_max_space", nullptr, OPTT_INT, "v", "Maximum space to use (in MB) when backing up a wad", nullptr, &backup_max_space},
    {"browser_combine_tex", nullptr, OPTT_BOOL, "v", "Combine flats and textures in a single browser", nullptr, &browser_combine_tex},
    {"browser_small_tex", nullptr, OPTT_BOOL, "v", "Show smaller (more compact) textures in the browser", nullptr, &browser_small_tex},
    {"bsp_on_save", nullptr, OPTT_BOOL, "v", "Node building: always build the nodes after saving", nullptr, &bsp_on_save},
    {"bsp_fast", nullptr, OPTT_BOOL, "v", "Node building: enable fast mode (may be lower quality)", nullptr, &bsp_fast},
    {"bsp_warnings", nullptr, OPTT_BOOL, "v", "Node building: show all warning messages", nullptr, &bsp_warnings},
    {"bsp_split_factor", nullptr, OPTT_INT, "v", "Node building: seg splitting factor", nullptr, &bsp_split_factor},
    {"bsp_gl_nodes", nullptr, OPTT_BOOL, "v", "Node building: build GL-Nodes", nullptr, &bsp_gl_nodes},
    {"bsp_force_v5", nullptr, OPTT_BOOL, "v", "Node building: force V5 of GL-Nodes", nullptr, &bsp_force_v5},
    {"bsp_force_zdoom", nullptr, OPTT_BOOL, "v", "Node building: force ZDoom format for normal nodes", nullptr, &bsp_force_zdoom},
    {"bsp_compressed", nullptr, OPTT_BOOL, "v", "Node building: force zlib compression of ZDoom nodes", nullptr, &bsp_compressed},
    {"default_gamma", nullptr, OPTT_INT, "v", "Default gamma for images and 3D view (0..4)", nullptr, &default_gamma},
    {"default_edit_mode", nullptr, OPTT_INT, "v", "Default editing mode: 0..3 = Th / Lin / Sec / Vt", nullptr, &default_edit_mode},
    {"default_port", nullptr, OPTT_STRING, "v", "Default port (engine) name", nullptr, &default_port},
    {"dotty_axis_col", nullptr, OPTT_COLOR, "v", "axis color for the dotty style grid", nullptr, &dotty_axis_col},
    {"dotty_major_col", nullptr, OPTT_COLOR, "v", "major color for the dotty style grid", nullptr, &dotty_major_col},
    {"dotty_minor_col", nullptr, OPTT_COLOR, "v", "minor color for the dotty style grid", nullptr, &dotty_minor_col},
    {"dotty_point_col", nullptr, OPTT_COLOR, "v", "point color for the dotty style grid", nullptr, &dotty_point_col},
    {"floor_bump_small", nullptr, OPTT_INT, "v", "distance for '+' and '-' buttons in sector panel while SHIFT is pressed", nullptr, &floor_bump_small},
    {"floor_bump_medium", nullptr, OPTT_INT, "v", "distance for '+' and '-' buttons in sector panel without any modifier keys", nullptr, &floor_bump_medium},
    {"floor_bump_large", nullptr, OPTT_INT, "v", "distance for '+' and '-' buttons in sector panel while CTRL is pressed", nullptr, &floor_bump_large},
    {"grid_default_mode", nullptr, OPTT_INT, "v", "Default grid mode: 0 = OFF, 1 = dotty, 2 = normal", nullptr, &grid_default_mode},
    {"grid_default_size", nullptr, OPTT_INT, "v", "Default grid size", nullptr, &grid_default_size},
    {"grid_default_snap", nullptr, OPTT_BOOL, "v", "Default grid snapping", nullptr, &grid_default_snap},
    {"grid_hide_in_free_mode", nullptr, OPTT_BOOL, "v", "hide the grid in FREE mode", nullptr, &grid_hide_in_free_mode},
    {"grid_ratio_high", nullptr, OPTT_INT, "v", "custom grid ratio : high value (numerator)", nullptr, &grid_ratio_high},
    {"grid_ratio_low", nullptr, OPTT_INT, "v", "custom grid ratio : low value (denominator)", nullptr, &grid_ratio_low},
    {"grid_snap_indicator", nullptr, OPTT_BOOL, "v", "show a cross at the grid-snapped location", nullptr, &grid_snap_indicator},
    {"grid_style", nullptr, OPTT_INT, "v", "grid style : 0 = squares, 1 = dotty", nullptr, &grid_style},
    {"gui_theme", nullptr, OPTT_INT, "v", "GUI widget theme: 0 = fltk, 1 = gtk+, 2 = plastic", nullptr, &gui_theme},
    {"gui_color_set", nullptr, OPTT_INT, "v", "GUI color set: 0 = fltk default, 1 = bright, 2 = custom", nullptr, &gui_color_set},
    {"gui_custom_bg", nullptr, OPTT_COLOR, "v", "GUI custom background color", nullptr, &gui_custom_bg},
    {"gui_custom_ig", nullptr, OPTT_COLOR, "v", "GUI custom input color", nullptr, &gui_custom_ig},
    {"gui_custom_fg", nullptr, OPTT_COLOR, "v", "GUI custom foreground (text) color", nullptr, &gui_custom_fg},
    {"highlight_line_info", nullptr, OPTT_INT, "v", "Info drawn near a highlighted line (0 = nothing)", nullptr, &highlight_line_info},
    {"leave_offsets_alone", nullptr, OPTT_BOOL, "v", "Do not adjust offsets when splitting lines (etc)", nullptr, &leave_offsets_alone},
    {"light_bump_small", nullptr, OPTT_INT, "v", "light step for '+' and '-' buttons in sector panel while SHIFT is pressed", nullptr, &light_bump_small},
    {"light_bump_medium", nullptr, OPTT_INT, "v", "light step for '+' and '-' buttons in sector panel without any modifier keys", nullptr, &light_bump_medium},
    {"light_bump_large", nullptr, OPTT_INT, "v", "light step for '+' and '-' buttons in sector panel while CTRL is pressed", nullptr, &light_bump_large},
    {"map_scroll_bars", nullptr, OPTT_BOOL, "v", "Enable scroll-bars for the map view", nullptr, &map_scroll_bars},
    {"minimum_drag_pixels", nullptr, OPTT_INT, "v", "Minimum distance to move mouse to drag an object (in pixels)", nullptr, &minimum_drag_pixels},
    {"new_sector_size", nullptr, OPTT_INT, "v", "Size of sector rectangles created outside of the map", nullptr, &new_sector_size},
    {"normal_axis_col", nullptr, OPTT_COLOR, "v", "axis color for the normal grid", nullptr, &normal_axis_col},
    {"normal_main_col", nullptr, OPTT_COLOR, "v", "main color for the normal grid", nullptr, &normal_main_col},
    {"normal_flat_col", nullptr, OPTT_COLOR, "v", "flat color for the normal grid", nullptr, &normal_flat_col},
    {"normal_small_col", nullptr, OPTT_COLOR, "v", "small color for the normal grid", nullptr, &normal_small_col},
    {"panel_gamma", nullptr, OPTT_INT, "v", "Gamma for images in the panels and the browser (0..4)", nullptr, &panel_gamma},
    {"render_pix_aspect", nullptr, OPTT_INT, "v", "Aspect ratio of pixels for 3D view (100 * width / height)", nullptr, &render_pix_aspect},
    {"render_far_clip", nullptr, OPTT_INT, "v", "Distance of far clip plane for 3D rendering", nullptr, &render_far_clip},
    {"render_high_detail", nullptr, OPTT_BOOL, "v", "Use highest detail when rendering 3D view (software mode)", nullptr, &render_high_detail},
    {"render_lock_gravity", nullptr, OPTT_BOOL, "v", "Locked gravity in 3D view -- cannot move up or down", nullptr, &render_lock_gravity},
    {"render_missing_bright", nullptr, OPTT_BOOL, "v", "Render the missing texture as fullbright", nullptr, &render_missing_bright},
    {"render_unknown_bright", nullptr, OPTT_BOOL, "v", "Render the unknown texture as fullbright", nullptr, &render_unknown_bright},
    {"same_mode_clears_selection", nullptr, OPTT_BOOL, "v", "Clear the selection when entering the same mode", nullptr, &same_mode_clears_selection},
    {"sector_render_default", nullptr, OPTT_INT, "v", "Default sector rendering mode: 0 = NONE, 1 = floor, 2 = ceiling", nullptr, &sector_render_default},
    {"show_full_one_sided", nullptr, OPTT_BOOL, "v", "Show all textures on one-sided lines in the Linedef panel", nullptr, &show_full_one_sided},
    {"sidedef_add_del_buttons", nullptr, OPTT_BOOL, "v", "Show the ADD and DEL buttons in Sidedef panels", nullptr, &sidedef_add_del_buttons},
    {"thing_render_default", nullptr, OPTT_INT, "v", "Default thing rendering mode: 0 = boxes, 1 = sprites", nullptr, &thing_render_default},
    {"transparent_col", nullptr, OPTT_COLOR, "v", "color used to represent transparent pixels in textures", nullptr, &transparent_col},
    {"swap_sidedefs", nullptr, OPTT_BOOL, "v", "Swap upper and lower sidedefs in the Linedef panel", nullptr, &swap_sidedefs},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

static bool HasFlag(const config_option_t *opt, char flag)
{
    // The letters in use: '1' is stored in the first command-line pass and refused in settings
    // files, 'v' is written to the settings file and left out of the usage text, 'H' is left out
    // of the usage text, 'w' may join two number words, and '<' puts a blank line after the option
    // in the usage text.
    return strchr(opt->flags, flag) != nullptr;
}

// Any word other than these four counts as true, so "2" or a misspelt "fasle" switches an option
// on.
static bool WordIsFalse(const char *word)
{
    return y_stricmp(word, "no") == 0 || y_stricmp(word, "false") == 0 || y_stricmp(word, "off") == 0 ||
           y_stricmp(word, "0") == 0;
}

//------------------------------------------------------------------------
//  Command line
//------------------------------------------------------------------------

void M_AddPwadName(const char *name)
{
    // Bare words and the arguments of "--file" end up in this same list, in command-line order.
    Pwad_list.push_back(name);
}

// Long names match behind one dash or two, short names behind one only: "-file", "--file" and "-f"
// find the same entry, "--f" finds none. Returns null when nothing matches, which includes a lone
// "-".
static const config_option_t *FindCommandLineOption(const char *word)
{
    // word begins with '-'
    const char *one = word + 1;
    // A word that is just "-" has its terminator at word[1], so this look ahead stays inside the
    // string.
    const char *two = (word[1] == '-') ? word + 2 : nullptr;

    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        if (strcmp(opt->long_name, one) == 0) return opt;
        if (two && strcmp(opt->long_name, two) == 0) return opt;
        if (opt->short_name && strcmp(opt->short_name, one) == 0) return opt;
    }
    return nullptr;
}

// Meant to run once with pass 1 and once with pass 2 over the same words. Both passes step through
// the arguments identically and differ only in what they store: options flagged '1' in the first,
// the others and bare file names in the second. The split lets home_dir and config_file be known
// before M_ParseConfigFile needs them. argv starts at the first real argument; a program name
// there would be added as a file.
void M_ParseCommandLine(int argc, const char *const *argv, int pass)
{
    int i = 0;
    while (i < argc)
    {
        const char *word = argv[i];

        if (word[0] != '-')
        {
            // Restricted to one pass, or every file would be listed twice.
            if (pass == 2) M_AddPwadName(word);
            i++;
            continue;
        }

        const config_option_t *opt = FindCommandLineOption(word);
        // Raised in whichever pass meets the word first. The lines below use opt unchecked and so
        // depend on FatalError not returning.
        if (!opt) FatalError("unknown option: '%s'\n", word);

        // "--config" gives 1 == pass and is stored in pass 1; "--port" gives 2 == pass and waits
        // for pass 2.
        bool apply = (HasFlag(opt, '1') ? 1 : 2) == pass;
        i++;

        switch (opt->type)
        {
        case OPTT_BOOL:
        {
            bool value = true;
            // The value is optional: a following word without a leading dash is taken as the value
            // whatever it says. "--debug off" stores false, "--debug --quiet" stores true in both.
            if (i < argc && argv[i][0] != '-')
            {
                value = !WordIsFalse(argv[i]);
                i++;
            }
            if (apply) *(bool *)opt->var = value;
            break;
        }

        case OPTT_INT:
        case OPTT_COLOR:
        case OPTT_STRING:
        {
            // The next word is taken even when it begins with a dash, so a negative number can be
            // given to an integer option.
            if (i >= argc) FatalError("missing argument after '%s'\n", word);
            std::string value = argv[i++];

            // Lets an episode and map be given as two words: "--warp 1 5" becomes "15". A name
            // such as "E1M5" starts with a letter and takes one word only. The casts matter
            // because isdigit is undefined for negative char values.
            if (opt->type == OPTT_STRING && HasFlag(opt, 'w') && isdigit((unsigned char)value[0]) &&
                i < argc && isdigit((unsigned char)argv[i][0]))
            {
                // Taken before the apply test below, so that the pass that doesn't store the value
                // still skips both words.
                value += argv[i++];
            }

            if (!apply) break;
            if (opt->type == OPTT_INT)
                *(int *)opt->var = atoi(value.c_str());
            else if (opt->type == OPTT_COLOR)
                *(uint32_t *)opt->var = M_ParseColorText(value.c_str());
            else
                *(std::string *)opt->var = value;
            break;
        }

        case OPTT_STRING_LIST:
        {
            if (i >= argc) FatalError("missing argument after '%s'\n", word);
            auto *list = (std::vector<std::string> *)opt->var;
            // The list runs to the next word that starts with '-' or '+'. Words are appended, so a
            // repeated "--file" adds to the earlier ones, and "--file --debug" adds nothing
            // without an error.
            for (; i < argc && argv[i][0] != '-' && argv[i][0] != '+'; i++)
            {
                // The test sits inside the loop because the words must be stepped over in either
                // pass.
                if (apply) list->push_back(argv[i]);
            }
            break;
        }

        default:
            FatalError("INTERNAL ERROR: unknown option type (%d)\n", opt->type);
        }
    }
}

// Settings flagged 'v' are still accepted on the command line; they are merely too many for the
// summary, as 'H' options are deliberately hidden from it.
static bool ShownInUsage(const config_option_t *opt)
{
    return !HasFlag(opt, 'v') && !HasFlag(opt, 'H');
}

void M_PrintCommandLineOptions(FILE *fp)
{
    // Measured over the listed options alone, so a long setting name such as
    // "same_mode_clears_selection" doesn't widen the column. With the present table the width is
    // 7, from "install" and "version".
    int name_width = 0;
    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        if (ShownInUsage(opt)) name_width = std::max(name_width, (int)strlen(opt->long_name));
    }

    // the general options first, then the command-line-only ones
    for (int group = 0; group < 2; group++)
    {
        for (const config_option_t *opt = config_options; opt->long_name; opt++)
        {
            // Group 0 takes options without the '1' flag and group 1 those with it, so each listed
            // option is printed exactly once, in table order within its group.
            if (!ShownInUsage(opt) || HasFlag(opt, '1') != (group == 1)) continue;

            // Both branches fill seven columns, which keeps the long names aligned.
            if (opt->short_name)
                fprintf(fp, "  -%-3s ", opt->short_name);
            else
                fprintf(fp, "       ");

            if (opt->long_name[0])
                fprintf(fp, "--%-*s   ", name_width, opt->long_name);
            else
                fprintf(fp, "%*s  ", name_width + 2, "");

            // The argument column is twelve wide; the fixed texts below are padded by hand to the
            // same width and must stay so.
            if (opt->arg_desc)
                fprintf(fp, "%-12s", opt->arg_desc);
            else
            {
                switch (opt->type)
                {
                case OPTT_BOOL:
                    fprintf(fp, "            ");
                    break;
                case OPTT_INT:
                    fprintf(fp, "<value>     ");
                    break;
                case OPTT_COLOR:
                    fprintf(fp, "<color>     ");
                    break;
                case OPTT_STRING:
                    fprintf(fp, "<string>    ");
                    break;
                case OPTT_STRING_LIST:
                    fprintf(fp, "<string> ...");
                    break;
                }
            }

            fprintf(fp, " %s\n", opt->desc);

            // In table order "warp" closes the first group, so its blank line separates the two
            // groups; the one after "config" divides the paths from the switches.
            if (HasFlag(opt, '<')) fprintf(fp, "\n");
        }
    }
}

//------------------------------------------------------------------------
//  Settings files
//------------------------------------------------------------------------

static bool IsKeywordChar(char ch)
{
    return isalnum((unsigned char)ch) || ch == '_';
}

// The value arrives trimmed at both ends and is not empty, since parse_config_file rejects a
// keyword with nothing behind it. WriteOptionValue is the counterpart: a change of format in one
// needs the same change in the other.
static void StoreConfigValue(const config_option_t *opt, const char *value)
{
    switch (opt->type)
    {
    case OPTT_BOOL:
        *(bool *)opt->var = !WordIsFalse(value);
        break;

    // Text that doesn't begin with a number is stored as 0.
    case OPTT_INT:
        *(int *)opt->var = atoi(value);
        break;

    case OPTT_COLOR:
        *(uint32_t *)opt->var = M_ParseColorText(value);
        break;

    // The writer spells an empty string as two single quotes, because a keyword without a value
    // would be refused on reading. Other text is taken whole, inner spaces included.
    case OPTT_STRING:
        *(std::string *)opt->var = (strcmp(value, "''") == 0) ? "" : value;
        break;

    case OPTT_STRING_LIST:
    {
        // Words are added to what the list already holds: "merge a.wad b.wad" appends two names to
        // Resource_list.
        auto *list = (std::vector<std::string> *)opt->var;
        const char *p = value;
        for (;;)
        {
            while (isspace((unsigned char)*p))
                p++;
            if (!*p) break;
            const char *start = p;
            while (*p && !isspace((unsigned char)*p))
                p++;
            std::string w(start, p - start);
            // "{}" is how the writer shows an empty list
            if (w != "{}") list->push_back(w);
        }
        break;
    }

    default:
        FatalError("INTERNAL ERROR: unknown option type %d\n", opt->type);
    }
}

// Reads one "keyword value" pair per line. A faulty line is logged and skipped, so the rest of the
// file still takes effect. When a keyword appears twice the later line wins, except for lists,
// which grow. The caller keeps ownership of fp and closes it.
void parse_config_file(FILE *fp, const char *path)
{
    const char *base = FindBaseName(path);
    char line[1024];
    unsigned int line_num = 0;

    while (M_ReadTextLine(line, sizeof(line), fp))
    {
        // Counted before any line is skipped, so that blank and comment lines keep the number in a
        // warning true to the file.
        line_num++;

        char *p = line;
        while (isspace((unsigned char)*p))
            p++;
        // A '#' opens a comment only as the first visible character. Further along it belongs to
        // the value, so a colour may be written "#0080ff".
        if (*p == '#') continue;

        // The trailing blanks go before the keyword is examined; that is how "bsp_fast" followed
        // by spaces alone comes to be seen as having no value.
        char *end = p + strlen(p);
        while (end > p && isspace((unsigned char)end[-1]))
            *--end = 0;
        if (!*p) continue;

        char *key_end = p;
        while (IsKeywordChar(*key_end))
            key_end++;

        // Catches both a foreign character in the keyword, as in "bsp_fast=1", and a keyword that
        // ends the line.
        if (!isspace((unsigned char)*key_end))
        {
            LogPrintf("WARNING: %s(%u): bad line, no space after keyword.\n", base, line_num);
            continue;
        }

        // The value has to be located before the keyword is terminated: the terminator replaces
        // the very blank this loop starts on, and the loop would stop there with an empty value.
        char *value = key_end;
        while (isspace((unsigned char)*value))
            value++;
        *key_end = 0;

        // Settings files know long names only, compared with case. The walk stops at the table's
        // last entry, whose null long_name also signals "not found" below.
        const config_option_t *opt = config_options;
        for (; opt->long_name; opt++)
        {
            if (strcmp(opt->long_name, p) == 0) break;
        }

        if (!opt->long_name)
        {
            LogPrintf("WARNING: %s(%u): invalid option '%s', skipping\n", base, line_num, p);
            continue;
        }
        // Options such as "home" and "config" decide which file is read, so a settings file can't
        // set them.
        if (HasFlag(opt, '1'))
        {
            LogPrintf("WARNING: %s(%u): cannot use option '%s' in config files.\n", base, line_num, p);
            continue;
        }

        StoreConfigValue(opt, value);
    }
}

// Returns 0 once the file could be opened and -1 otherwise. Lines rejected inside the file don't
// alter the result.
static int ReadSettingsFile(const char *path)
{
    FILE *fp = fopen(path, "r");
    // Logging the attempt may itself change errno, so the reason is taken first.
    int open_errno = errno;
    LogPrintf("Reading config file: %s\n", path);
    if (!fp)
    {
        LogPrintf("--> %s\n", strerror(open_errno));
        return -1;
    }
    parse_config_file(fp, path);
    fclose(fp);
    return 0;
}

static void RequireHomeDir()
{
    // the assertion's text names the missing folder
    const char *home_dir = ::home_dir.empty() ? nullptr : ::home_dir.c_str();
    // Stops here because an empty folder would turn the path built by the caller into
    // "/config.cfg", at the root of the file system. The local variable hides the global one,
    // hence the "::" above.
    SYS_ASSERT(home_dir);
}

int M_ParseConfigFile()
{
    // A path from "--config" is kept. Otherwise the derived path is stored in the global, not just
    // used, because M_WriteConfigFile saves to that same path and asserts that it is set.
    if (config_file.empty())
    {
        RequireHomeDir();
        config_file = home_dir + "/config.cfg";
    }
    return ReadSettingsFile(config_file.c_str());
}

int M_ParseDefaultConfigFile()
{
    // Leaves config_file alone, so reading the defaults doesn't redirect later saves. Both files
    // go through the same reader, and for a single-valued option the file read last decides.
    std::string path = install_dir + "/defaults.cfg";
    return ReadSettingsFile(path.c_str());
}

// A control character (a newline above all) in a value would start a line of its own in the file.
static bool HasControlChar(const std::string &s)
{
    // The unsigned type keeps bytes of 128 and above, such as those of UTF-8 names, out of the
    // test; as signed chars they would be negative and count as below 32. Tabs are refused too.
    for (unsigned char ch : s)
        if (ch < 32 || ch == 127) return true;
    return false;
}

// Booleans, integers and colours are printed from numbers and can't contain a control character,
// so only the text types are examined.
static bool OptionValueWritable(const config_option_t *opt)
{
    if (opt->type == OPTT_STRING) return !HasControlChar(*(std::string *)opt->var);
    if (opt->type == OPTT_STRING_LIST)
        for (const std::string &w : *(std::vector<std::string> *)opt->var)
            if (HasControlChar(w)) return false;
    return true;
}

// Writes the value alone; the caller supplies the keyword before it and the newline after it.
static void WriteOptionValue(FILE *fp, const config_option_t *opt)
{
    switch (opt->type)
    {
    case OPTT_BOOL:
        fprintf(fp, "%s", *(bool *)opt->var ? "1" : "0");
        break;

    case OPTT_INT:
        fprintf(fp, "%d", *(int *)opt->var);
        break;

    // The shift drops the low byte and the padding keeps six digits, since M_ParseColorText reads
    // shorter text as the three-digit form. 0x0080ff00 must appear as "0080ff": a bare "80ff"
    // would come back as 00ffff.
    case OPTT_COLOR:
        fprintf(fp, "%06x", *(uint32_t *)opt->var >> 8);
        break;

    case OPTT_STRING:
    {
        const std::string &s = *(std::string *)opt->var;
        fprintf(fp, "%s", s.empty() ? "''" : s.c_str());
        break;
    }

    case OPTT_STRING_LIST:
    {
        const auto &list = *(std::vector<std::string> *)opt->var;
        if (list.empty()) fprintf(fp, "{}");
        for (const std::string &w : list)
            fprintf(fp, "%s ", w.c_str());
        break;
    }

    default:
        FatalError("INTERNAL ERROR: unknown option type %d\n", opt->type);
    }
}

// Returns 0 on success and -1 on failure, with the old file left in place when anything fails
// before the rename. The file is built afresh from the table, so comments and keywords without the
// 'v' flag that stood in the old one are not carried over.
int M_WriteConfigFile()
{
    const char *config_file = ::config_file.empty() ? nullptr : ::config_file.c_str();
    // The path is set by "--config" or by M_ParseConfigFile, one of which has to come before the
    // first save.
    SYS_ASSERT(config_file);

    LogPrintf("Writing config file: %s\n", config_file);

    // Written beside the old file and renamed over it, so that a crash or a full disk
    // never leaves a truncated settings file behind.
    std::string temp_name = std::string(config_file) + ".tmp";

    FILE *fp = fopen(temp_name.c_str(), "w");
    if (!fp)
    {
        LogPrintf("--> %s\n", strerror(errno));
        return -1;
    }

    fprintf(fp, "# Varnel configuration (local)\n");

    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        if (!HasFlag(opt, 'v')) continue;
        // One unwritable value costs that setting only, not the whole save. At the next load the
        // option keeps whatever value it had before the file was read.
        if (!OptionValueWritable(opt))
        {
            LogPrintf("WARNING: %s holds a control character, not written\n", opt->long_name);
            continue;
        }
        fprintf(fp, "%s ", opt->long_name);
        WriteOptionValue(fp, opt);
        fprintf(fp, "\n");
    }

    // Output is buffered, so a full disk may not show until the flush; ferror adds any write that
    // failed earlier.
    bool ok = (fflush(fp) == 0) && !ferror(fp);
    // Kept at once because fclose and remove can overwrite errno before the reason is logged.
    int saved_errno = errno;
    // fclose stands first in the condition so that the file is closed even after a failed flush.
    // Testing ok second keeps the errno of the first failure.
    if (fclose(fp) != 0 && ok)
    {
        ok = false;
        saved_errno = errno;
    }
    // Reached with the file closed and complete, so the name config_file passes straight from the
    // old contents to the new.
    if (ok && rename(temp_name.c_str(), config_file) != 0)
    {
        ok = false;
        saved_errno = errno;
    }
    if (!ok)
    {
        // Also covers a failed rename, which leaves the temporary file behind.
        remove(temp_name.c_str());
        LogPrintf("--> %s\n", strerror(saved_errno));
        return -1;
    }
    return 0;
}

//------------------------------------------------------------------------
//  Line reader and tokenizer
//------------------------------------------------------------------------

bool M_ReadTextLine(char *buf, int size, FILE *fp)
{
    // fgets takes at most size - 1 characters, so the rest of a longer line comes with the next
    // call. At the end of the file buf is made an empty string and the result is false.
    if (!fgets(buf, size, fp))
    {
        buf[0] = 0;
        return false;
    }

    // Drops a UTF-8 byte order mark. Every line is tested, which spares the function from knowing
    // which is the first. The tests stop at the first mismatch and so don't look past the
    // terminator of a short line; the + 1 moves the terminator along.
    if ((unsigned char)buf[0] == 0xEF && (unsigned char)buf[1] == 0xBB && (unsigned char)buf[2] == 0xBF)
        memmove(buf, buf + 3, strlen(buf + 3) + 1);

    StringRemoveCRLF(buf);
    return true;
}

// 250 characters are still accepted. Quotes kept by do_strings 2 count towards it, which leaves
// 248 between them.
static const int MAX_TOKEN_LEN = 250;

// Splits a line at white space into newly allocated strings and leaves the line itself unchanged.
// Returns the number of tokens, 0 for a blank or comment line, -1 for a token that is too long, -2
// for more than max_tokens and -3 for a missing closing quote. After a count the caller releases
// the tokens with M_FreeLine; after a negative result there is nothing to release.
int M_ParseLine(const char *line, char **tokens, int max_tokens, int do_strings)
{
    const char *p = line;
    while (isspace((unsigned char)*p))
        p++;
    if (*p == 0 || *p == '#') return 0;

    int count = 0;
    int result = 0;
    std::string tok;

    while (*p)
    {
        if (isspace((unsigned char)*p))
        {
            p++;
            continue;
        }

        // Tested after blanks are skipped, so exactly max_tokens tokens followed by trailing
        // spaces still succeed.
        if (count >= max_tokens)
        {
            result = -2;
            break;
        }

        tok.clear();
        // A quote counts only at the start of a token: ab"c d" splits into ab"c and d". With
        // do_strings 1 the quotes are dropped and "" yields an empty token; with 2 they stay, so
        // the caller can tell a string from a bare word.
        if (do_strings && *p == '"')
        {
            if (do_strings == 2) tok += '"';
            p++;
            while (*p && *p != '"')
                tok += *p++;
            if (!*p)
            {
                result = -3;
                break;
            }
            if (do_strings == 2) tok += '"';
            p++; // the closing quote ends the token
        }
        else
        {
            while (*p && !isspace((unsigned char)*p))
                tok += *p++;
        }

        if ((int)tok.size() > MAX_TOKEN_LEN)
        {
            result = -1;
            break;
        }
        // count rises only as a token is stored, so on an error it is exactly the number to free.
        tokens[count++] = y_strdup(tok.c_str());
    }

    if (result < 0)
    {
        M_FreeLine(tokens, count);
        return result;
    }
    return count;
}

void M_FreeLine(char **tokens, int count)
{
    for (int i = 0; i < count; i++)
    {
        // Clearing each entry leaves no pointer to freed memory in the caller's array.
        StringFree(tokens[i]);
        tokens[i] = nullptr;
    }
}

// The toolkit's index of black: a colour of value 0 would mean "no colour" to it.
static const uint32_t COLOR_TEXT_BLACK = 56;

// Turns hex text, with or without a leading '#', into red, green and blue in the upper three
// bytes. "#f80" gives 0xff880000, the same as "ff8800".
uint32_t M_ParseColorText(const char *text)
{
    if (*text == '#') text++;

    // Conversion stops at the first character that isn't a hex digit. Text with no digits at all
    // gives 0 and therefore ends as black.
    uint32_t value = (uint32_t)strtol(text, nullptr, 16);
    uint32_t rgb;
    if (strlen(text) < 6)
    {
        // three digits, each doubled into a byte
        uint32_t r = (value >> 8) & 15, g = (value >> 4) & 15, b = value & 15;
        // Multiplying by 17 repeats a hex digit: 8 * 17 is 136, or 0x88.
        rgb = (r * 17 << 16) | (g * 17 << 8) | (b * 17);
    }
    else
        rgb = value & 0xFFFFFF;

    // "000000" would shift to 0, so black is returned as the index instead. Every other colour
    // keeps a zero low byte, so the two forms can't be confused.
    return rgb ? (rgb << 8) : COLOR_TEXT_BLACK;
}
