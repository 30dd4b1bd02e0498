/*
 * Swaps the global install_dir and home_dir for temporary folders and puts them back, emptying the
 * definition caches and tables at both ends so that nothing carries over between tests. Def writes
 * definition files into those folders, and LoadGameAndPort then fills the tables for one game,
 * port and map format. Since all of this works on globals, nested TempInstall objects must end in
 * reverse order of their creation.
 */
#include "support/def_files.h"

#include "document/main.h"
#include "game/m_game.h"

#include <sys/stat.h>

static void MakeDefDirs(const std::string &base)
{
    mkdir(base.c_str(), 0755);
    for (const char *sub : {"games", "ports", "common"})
        mkdir((base + "/" + sub).c_str(), 0755);
}

void ClearDefCaches()
{
    // The maps hold plain pointers, so the records are deleted before the entries go.
    for (auto &p : game_def_cache)
        delete p.second;
    game_def_cache.clear();
    for (auto &p : port_def_cache)
        delete p.second;
    port_def_cache.clear();
}

void LoadGameAndPort(const char *game, const char *port, map_format_e format)
{
    Level_format = format;
    // The port is looked up only for UDMF; an unknown port leaves the namespace empty.
    const port_def_c *pinfo = format == MAPF_UDMF ? M_LookupPortDef(port) : nullptr;
    Level_namespace = pinfo ? pinfo->udmf_namespace : "";
    Game_name = game;
    Port_name = port;
    M_ResetDefinitions();
    M_SetDefVariables();
    M_ReadDefinition("games", game);
    M_ReadDefinition("ports", port);
}

TempInstall::TempInstall()
{
    install_ = tmp_.file("install");
    home_ = tmp_.file("home");
    MakeDefDirs(install_);
    MakeDefDirs(home_);

    saved_install_ = install_dir;
    saved_home_ = home_dir;
    install_dir = install_;
    home_dir = home_;

    ClearDefCaches();
    M_ResetDefinitions();
    def_vars.clear();
}

TempInstall::~TempInstall()
{
    install_dir = saved_install_;
    home_dir = saved_home_;
    ClearDefCaches();
    M_ResetDefinitions();
    def_vars.clear();
}

std::string TempInstall::Def(const char *folder, const char *name, const std::string &text, bool in_home)
{
    std::string path = (in_home ? home_ : install_) + "/" + folder + "/" + name + ".ugh";
    WriteFile(path, text);
    return path;
}
