// Start-up and the main loop: reads the command line, answers "--help" and "--version", and runs the
// program. The globals of the run it fills stay in document/main.h.
#include "app/main.h"

#include "app/wiring.h"

#include "document/m_config.h"
#include "document/main.h"

#include <cstdio>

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
    App_RegisterLayers();
    App_InstallServices();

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
