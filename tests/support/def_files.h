// A temporary installation and home folder, each with "games", "ports" and "common", made the run's
// install_dir and home_dir while it lives; definition files are written into it by folder and name.
#ifndef VARNEL_TEST_DEF_FILES_H
#define VARNEL_TEST_DEF_FILES_H

#include "document/m_types.h"
#include "support/test_support.h"

#include <string>

class TempInstall
{
  public:
    // Also empties the game and port caches and the definition tables, so each test starts clean.
    TempInstall();
    ~TempInstall();

    const std::string &install() const { return install_; }
    const std::string &home() const { return home_; }

    // Writes FOLDER/NAME.ugh under the installation folder (or the home folder); returns its path.
    std::string Def(const char *folder, const char *name, const std::string &text, bool in_home = false);

  private:
    TempDir tmp_;
    std::string install_;
    std::string home_;
    std::string saved_install_;
    std::string saved_home_;
};

// Forgets every cached game and port record.
void ClearDefCaches();

// Loads a game with a port for maps of a format, the way the resource loader does: the level's format
// and namespace (the port's for UDMF, else none), the game and port names, the tables emptied, the
// preset variables, then the game's file and the port's.
void LoadGameAndPort(const char *game, const char *port, map_format_e format = MAPF_Doom);

#endif
