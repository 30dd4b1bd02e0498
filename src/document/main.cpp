// The globals of the run, set at start-up (app/main.cpp) and read by every layer.
#include "document/main.h"

std::string install_dir;
std::string home_dir;
std::string cache_dir;
std::string config_file;
std::string log_file;

std::vector<std::string> Pwad_list;
std::vector<std::string> Resource_list;

std::string Pwad_name;
std::string Iwad_name;
std::string Game_name;
std::string Port_name;
std::string Level_name;
std::string Level_namespace;

Wad_file *edit_wad = nullptr;
Wad_file *game_wad = nullptr;

bool opt_help = false;
bool opt_version = false;
bool opt_debug = false;
bool opt_quiet = false;
bool opt_udmftest = false;

int init_stage = 0;
