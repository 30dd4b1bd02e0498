// The option table and everything it drives: the command line (two passes), "config.cfg" and
// "defaults.cfg", the usage text, and the line reader and tokenizer shared by the line-oriented files.
// Each option's value is a plain global; the command-line-only options set the globals of document/main.h.
#ifndef VARNEL_M_CONFIG_H
#define VARNEL_M_CONFIG_H

#include <cstdint>
#include <cstdio>
#include <string>

enum option_type_e
{
    OPTT_BOOL = 1,
    OPTT_INT = 2,
    OPTT_COLOR = 3,       // uint32_t 0xRRGGBB00, 56 for black
    OPTT_STRING = 4,      // std::string
    OPTT_STRING_LIST = 5, // std::vector<std::string>
};

// One row of the option table. Flag letters: '1' command line only, 'v' stored in "config.cfg",
// 'H' hidden from the usage text, '<' an empty line after it in the usage text, 'w' takes the
// two-number map form ("warp 1 2").
struct config_option_t
{
    const char *long_name;
    const char *short_name; // one letter, or null
    int type;               // option_type_e
    const char *flags;
    const char *desc;
    const char *arg_desc; // null: the type's placeholder
    void *var;
};

// The table in its fixed order, ended by an all-zero row.
extern const config_option_t config_options[];

// The settings stored in "config.cfg", in table order.
extern bool auto_load_recent;
extern bool begin_maximized;
extern int backup_max_files;
extern int backup_max_space;
extern bool browser_combine_tex;
extern bool browser_small_tex;
extern bool bsp_on_save;
extern bool bsp_fast;
extern bool bsp_warnings;
extern int bsp_split_factor;
extern bool bsp_gl_nodes;
extern bool bsp_force_v5;
extern bool bsp_force_zdoom;
extern bool bsp_compressed;
extern int default_gamma;
extern int default_edit_mode;
extern std::string default_port;
extern uint32_t dotty_axis_col;
extern uint32_t dotty_major_col;
extern uint32_t dotty_minor_col;
extern uint32_t dotty_point_col;
extern int floor_bump_small;
extern int floor_bump_medium;
extern int floor_bump_large;
extern int grid_default_mode;
extern int grid_default_size;
extern bool grid_default_snap;
extern bool grid_hide_in_free_mode;
extern int grid_ratio_high;
extern int grid_ratio_low;
extern bool grid_snap_indicator;
extern int grid_style;
extern int gui_theme;
extern int gui_color_set;
extern uint32_t gui_custom_bg;
extern uint32_t gui_custom_ig;
extern uint32_t gui_custom_fg;
extern int highlight_line_info;
extern bool leave_offsets_alone;
extern int light_bump_small;
extern int light_bump_medium;
extern int light_bump_large;
extern bool map_scroll_bars;
extern int minimum_drag_pixels;
extern int new_sector_size;
extern uint32_t normal_axis_col;
extern uint32_t normal_main_col;
extern uint32_t normal_flat_col;
extern uint32_t normal_small_col;
extern int panel_gamma;
extern int render_pix_aspect;
extern int render_far_clip;
extern bool render_high_detail;
extern bool render_lock_gravity;
extern bool render_missing_bright;
extern bool render_unknown_bright;
extern bool same_mode_clears_selection;
extern int sector_render_default;
extern bool show_full_one_sided;
extern bool sidedef_add_del_buttons;
extern int thing_render_default;
extern uint32_t transparent_col;
extern bool swap_sidedefs;

// Reads the words after the program's name; pass 1 applies the '1' options, pass 2 all others and takes
// bare words as PWAD names. Unknown options and missing arguments are fatal.
void M_ParseCommandLine(int argc, const char *const *argv, int pass);
// Appends a copy of a bare command-line word to Pwad_list.
void M_AddPwadName(const char *name);
// Writes the option list of the usage text.
void M_PrintCommandLineOptions(FILE *fp);

// Reads config_file (home_dir + "/config.cfg" when not set); 0, or -1 when it cannot be opened.
int M_ParseConfigFile();
// Reads "defaults.cfg" of the installation folder into the same variables; 0 or -1.
int M_ParseDefaultConfigFile();
// Reads one settings file, warning about (and skipping) bad lines; path names it in the warnings.
void parse_config_file(FILE *fp, const char *path);
// Writes every 'v' option to config_file through a temporary file; 0, or -1 on failure.
int M_WriteConfigFile();

// One line of at most size - 1 characters without a leading UTF-8 byte order mark and without its
// line end; false (buffer "") at the end of the file.
bool M_ReadTextLine(char *buf, int size, FILE *fp);
// Splits a line into at most max_tokens new strings; do_strings 0 ignores double quotes, 1 takes
// quoted words without their quotes, 2 with them. Returns the count, 0 for a blank or comment line,
// -1 for a token over 250 characters, -2 for too many tokens, -3 for an unclosed quote.
int M_ParseLine(const char *line, char **tokens, int max_tokens, int do_strings);
// Frees the first count tokens and sets them to null.
void M_FreeLine(char **tokens, int count);

// Colour text ("#rgb", "rrggbb", with or without "#") to 0xRRGGBB00; 56 for black or no number.
uint32_t M_ParseColorText(const char *text);

#endif
