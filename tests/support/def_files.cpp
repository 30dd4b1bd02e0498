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
    for (auto &p : game_def_cache)
        delete p.second;
    game_def_cache.clear();
    for (auto &p : port_def_cache)
        delete p.second;
    port_def_cache.clear();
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
