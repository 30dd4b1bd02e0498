// The definition files that come with the program (the copies beside the built program): every game
// loads with every port that supports it, in each map format the pair allows, without a warning.
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "game/m_game.h"
#include "support/def_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Loads one combination the way the resource loader does; returns the log lines that are not the
// "Loading Definitions" notes.
static std::string LoadCombination(const std::string &game, const std::string &port, map_format_e format)
{
    int before = LogKeptCount();
    LoadGameAndPort(game.c_str(), port.c_str(), format);

    std::string warnings;
    for (int i = before; i < LogKeptCount(); i++)
    {
        std::string line = LogKeptLine(i);
        if (line.rfind("Loading Definitions : ", 0) != 0) warnings += line;
    }
    return warnings;
}

// Runs in a child process, so that a fatal error in a file fails the test with its message.
static void LoadEveryCombination()
{
    opt_quiet = true;
    std::vector<std::string> games, ports;
    M_ListDefNames("games", &games);
    M_ListDefNames("ports", &ports);
    if (std::find(ports.begin(), ports.end(), "vanilla") == ports.end() && !games.empty())
        ports.push_back("vanilla"); // the fall-back port; its missing file shows as a fatal error

    int failures = 0;
    for (const std::string &game : games)
    {
        const char *base = M_GetBaseGame(game.c_str());
        for (const std::string &port : ports)
        {
            if (!M_PortFitsGame(base, port.c_str())) continue;
            int formats = M_PortMapFormats(base, port.c_str());
            for (map_format_e f : {MAPF_Doom, MAPF_Hexen, MAPF_UDMF})
            {
                if (!(formats & (1 << f))) continue;
                std::string warnings = LoadCombination(game, port, f);
                if (!warnings.empty())
                {
                    fprintf(stderr, "%s + %s (format %d):\n%s", game.c_str(), port.c_str(), (int)f,
                            warnings.c_str());
                    failures++;
                }
            }
        }
    }
    exit(failures ? 1 : 0);
}

TEST(ShippedDefinitions, EveryGameLoadsWithEveryFittingPortWithoutWarning)
{
    TempInstall inst; // an empty home, so only the shipped files are seen
    install_dir = VARNEL_BINARY_DIR;
    EXPECT_EXIT(LoadEveryCombination(), testing::ExitedWithCode(0), "^$");
}
