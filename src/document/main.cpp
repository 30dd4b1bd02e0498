// Start-up: the globals of the run and the program's entry.
#include "document/main.h"

#include "document/m_config.h"

#include <cstdio>

std::string install_dir;
std::string home_dir;
std::string cache_dir;
std::string config_file;
std::string log_file;

std::vector<std::string> Pwad_list;
std::vector<std::string> Resource_list;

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

static void PrintBanner(FILE *fp)
{
    fprintf(fp, "*** " VARNEL_TITLE " v" VARNEL_VERSION " ***\n");
}

static void ShowHelp()
{
    PrintBanner(stdout);
    printf("%s\n", "This program is free software, and comes with ABSOLUTELY NO WARRANTY.");
    printf("%s\n", "USAGE: varnel [options...] [FILE...]\n\nAvailable options are:");
    M_PrintCommandLineOptions(stdout);
    fflush(stdout);
}

static void ShowVersion()
{
    printf(VARNEL_TITLE " version " VARNEL_VERSION " (" __DATE__ ")\n");
    fflush(stdout);
}

int Main_Run(int argc, char **argv)
{
    init_stage = 0;
    M_ParseCommandLine(argc - 1, argv + 1, 1);

    if (opt_help)
    {
        ShowHelp();
        return 0;
    }
    if (opt_version)
    {
        ShowVersion();
        return 0;
    }
    return 0;
}
