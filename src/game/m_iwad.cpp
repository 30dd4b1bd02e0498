// The IWAD search over the usual folders (the home folder's "iwads", DOOMWADPATH, DOOMWADDIR, the
// system's game-data folders and the current folder), remembering IWADs by game and the default choice.
#include "game/m_files.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_game.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Finds the game WADs on disk and answers which one to use. M_SearchIwads builds an ordered folder
// list, probes it through M_TryIwadInDir for each game that has no path yet, and hands hits to
// M_RememberIwad, which stores them in iwad_paths under the game's name. The lookups and the
// default choice read only that map and never touch the disk, so it must hold entries before
// M_ChooseDefaultIwad can return a path.
std::string M_TryIwadInDir(const char *dir, const char *game)
{
    std::string lower = std::string(dir) + "/" + game + ".wad";
    std::string upper = lower;
    // Starts after the folder and its slash, so only the file name changes: "doom2" in
    // "/usr/share/games/doom" gives "/usr/share/games/doom/DOOM2.WAD".
    for (size_t i = strlen(dir) + 1; i < upper.size(); i++)
        upper[i] = (char)toupper((unsigned char)upper[i]);

    for (const std::string &path : {lower, upper})
    {
        DebugPrintf("  trying: %s\n", path.c_str());
        if (Wad_file::Validate(path.c_str())) return path;
    }
    return "";
}

// The folders of DOOMWADPATH: split at ';' and ':', trailing backslashes dropped, empty parts passed over.
static void WadPathFolders(std::vector<std::string> *out)
{
    const char *env = getenv("DOOMWADPATH");
    if (!env) return;

    const char *p = env;
    int count = 0;
    while (*p && count < 999)
    {
        size_t len = strcspn(p, ";:");
        std::string entry(p, len);
        if (entry.size() > 2046) entry.resize(2046);
        // The size test keeps a lone backslash, which would otherwise become an empty entry and be
        // dropped.
        while (entry.size() >= 2 && entry.back() == '\\')
            entry.pop_back();
        if (!entry.empty())
        {
            out->push_back(entry);
            count++;
        }
        p += len;
        // Steps over a separator but not over the terminator, where the loop has to stop.
        if (*p) p++;
    }
}

void M_SearchIwads()
{
    LogPrintf("Looking for IWADs....\n");

    std::vector<std::string> games;
    M_ListDefNames("games", &games);

    std::vector<std::string> folders;
    // The order is the priority, since the search below takes the first folder with a valid file.
    folders.push_back(home_dir + "/iwads");
    WadPathFolders(&folders);
    if (const char *env = getenv("DOOMWADDIR")) folders.push_back(env);
    folders.push_back("/usr/share/games/doom");
    folders.push_back("/usr/local/share/games/doom");
    if (const char *home = getenv("HOME")) folders.push_back(std::string(home) + "/.local/share/games/doom");
    folders.push_back(".");

    for (const std::string &game : games)
    {
        // A game with a known path keeps it, so repeating the search only fills gaps.
        if (M_IwadPathFor(game.c_str())) continue;
        DebugPrintf("Searching for '%s' IWAD\n", game.c_str());

        for (const std::string &dir : folders)
        {
            std::string path = M_TryIwadInDir(dir.c_str(), game.c_str());
            if (path.empty()) continue;
            LogPrintf("Found '%s' IWAD file: %s\n", game.c_str(), path.c_str());
            M_RememberIwad(path.c_str());
            break;
        }
    }
    M_SaveMiscConfig();
}

void M_RememberIwad(const char *path)
{
    // The key is the lower-case file name without its extension, so DOOM2.WAD is filed as "doom2",
    // replacing an earlier path for that game.
    char *game = StringLower(FindBaseName(path));
    char *dot = strrchr(game, '.');
    if (dot) *dot = 0;
    iwad_paths[game] = M_AbsolutePath(path);
    StringFree(game);
}

const char *M_IwadPathFor(const char *game)
{
    auto it = iwad_paths.find(game);
    // The pointer refers to the string inside the map, so it must not be kept once that entry is
    // changed or erased.
    return it == iwad_paths.end() ? nullptr : it->second.c_str();
}

std::vector<std::string> M_IwadChoices(int *index, const char *cur_game)
{
    std::vector<std::string> result;
    for (const auto &it : iwad_paths)
    {
        // Written only on a match, so the caller must set *index beforehand; the size before the
        // push is this entry's position.
        if (cur_game && y_stricmp(it.first.c_str(), cur_game) == 0) *index = (int)result.size();
        result.push_back(it.first);
    }
    return result;
}

std::string M_ChooseDefaultIwad()
{
    bool episodic = false;
    // A level name such as "E1M1" counts as episodic, "MAP01" does not.
    if (!Level_name.empty()) episodic = (toupper((unsigned char)Level_name[0]) == 'E');
    if (!episodic && edit_wad && edit_wad->LevelCount() > 0)
    {
        Lump_c *lump = edit_wad->GetLump(edit_wad->LevelHeader(0));
        episodic = lump && toupper((unsigned char)lump->Name()[0]) == 'E';
    }

    const char *tries[2] = {"doom2", "freedoom2"};
    if (episodic)
    {
        tries[0] = "doom";
        tries[1] = "freedoom1";
    }
    for (const char *game : tries)
    {
        DebugPrintf("pick default iwad, trying: '%s'\n", game);
        if (const char *path = M_IwadPathFor(game)) return path;
    }

    DebugPrintf("pick default iwad, trying first known iwad...\n");
    if (!iwad_paths.empty()) return iwad_paths.begin()->second;

    DebugPrintf("pick default iwad failed.\n");
    return "";
}
