// Globals of the run, chosen at start-up: folders, files given on the command line, the names of the
// game, port, IWAD and level in use, the open edit and game WADs, and the start-up stage.
#ifndef VARNEL_MAIN_H
#define VARNEL_MAIN_H

#include <string>
#include <vector>

class Wad_file;

#define VARNEL_TITLE "Varnel"
#ifndef VARNEL_VERSION
#define VARNEL_VERSION "0.1.0"
#endif

extern std::string install_dir; // option "install", else the program's folder
extern std::string home_dir;    // option "home", else the per-user data folder
extern std::string cache_dir;   // per-user cache folder, or home_dir with "home"
extern std::string config_file; // option "config", else home_dir + "/config.cfg"
extern std::string log_file;    // option "log"; "" when not given

extern std::vector<std::string> Pwad_list;     // option "file" and bare words
extern std::vector<std::string> Resource_list; // option "merge"

extern std::string Pwad_name;       // path of the edited PWAD, "" when none
extern std::string Iwad_name;       // option "iwad"
extern std::string Game_name;       // game of the project
extern std::string Port_name;       // option "port"
extern std::string Level_name;      // option "warp", then the loaded level
extern std::string Level_namespace; // UDMF namespace of the loaded level

extern Wad_file *edit_wad; // the PWAD being edited, or null
extern Wad_file *game_wad; // the IWAD, opened read-only, or null

// Flags of the command-line-only options.
extern bool opt_help;
extern bool opt_version;
extern bool opt_debug;
extern bool opt_quiet;
extern bool opt_udmftest;

// 0 while the first command-line pass runs, 1 once logging may start, 2 once the toolkit is set up,
// 3 while running; back to 0 at quit and inside FatalError.
extern int init_stage;

#endif
