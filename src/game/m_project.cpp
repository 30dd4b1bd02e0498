// The project lump "__VARNEL": the game, port and resource files of a PWAD, written at every save and
// read back when the PWAD is opened. The lump is outside input: it is read whole into memory first,
// game and port values must be bare names, and nothing of it applies until the last line was read.
#include "game/m_files.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_game.h"
#include "document/m_ui_seam.h"

#include <cstring>
#include <string>
#include <vector>

// Saves the game, port and resources a PWAD is edited with as "keyword value" lines in a lump of
// that PWAD, and restores them from it. Writing takes the values from the globals Game_name,
// Port_name and Resource_list. Reading splits the lump into lines, checks each line into local
// variables, asking the user where the game cannot be used, and then sets Iwad_name, Port_name and
// Resource_list in one go. The game line is written first because the search for a resource can
// fall back on the IWAD's folder, which is known only after that line was read.
static const char *PROJECT_LUMP = "__VARNEL";
// A project lump is a few lines; anything far bigger is not ours.
static const int PROJECT_LUMP_MAX = 64 * 1024;

bool M_WriteProjectLump(Wad_file *wad)
{
    LogPrintf("Writing '%s' lump\n", PROJECT_LUMP);

    // The text first: announced with its size, the lump takes a hole the file already has instead of
    // going past the end at every save.
    std::string text = "# Varnel project info\n";
    // A control character such as a newline inside a value would split it, and the reader would
    // take the rest for a line of its own. An empty name leaves no line at all.
    if (!Game_name.empty() && !M_HasControlChars(Game_name.c_str())) text += "game " + Game_name + "\n";
    if (!Port_name.empty() && !M_HasControlChars(Port_name.c_str())) text += "port " + Port_name + "\n";
    for (const std::string &res : Resource_list)
    {
        // Resources are stored with their full path, so the entry does not depend on the folder
        // the editor was started from.
        std::string abs = M_AbsolutePath(res.c_str());
        if (M_HasControlChars(abs.c_str()))
        {
            LogPrintf("WARNING: resource name with a control character not written: %s\n", res.c_str());
            continue;
        }
        text += "resource " + abs + "\n";
    }

    wad->BeginWrite();
    // The old lump is removed before the new one is added, so saving again replaces it. A negative
    // number means there was none yet.
    int16_t old = wad->FindLumpNum(PROJECT_LUMP);
    if (old >= 0) wad->RemoveLumps(old, 1);

    Lump_c *lump = wad->AddLump(PROJECT_LUMP, (int)text.size());
    lump->Write(text.data(), (int)text.size());
    lump->Finish();
    return wad->EndWrite();
}

void M_ProjectWithSave(int16_t /*level*/)
{
    if (edit_wad) M_WriteProjectLump(edit_wad);
}

void M_RecentAfterSave()
{
    if (edit_wad) M_RememberRecent(edit_wad->PathName(), Level_name.c_str());
}

// Game and port values name definition files: a bare name only, never a path.
static bool IsBareValue(const std::string &value)
{
    return M_IsPlainName(value.c_str());
}

// A resource must be a WAD or a definition file.
static bool ResourceUsable(const std::string &path)
{
    // A "ugh" file only has to exist; whatever has another extension must pass the WAD check.
    if (MatchExtension(path.c_str(), "ugh")) return FileExists(path.c_str());
    return Wad_file::Validate(path.c_str());
}

// False comes back only when the user cancels over a game that cannot be used; a missing,
// unreadable or oversized lump counts as nothing to apply and returns true. With keep_given, an
// IWAD or port that is already set wins over the lump's, and the lump's resources are added to the
// present list instead of replacing it.
bool M_ReadProjectLump(Wad_file *wad, bool keep_given)
{
    LogPrintf("Parsing '%s' lump\n", PROJECT_LUMP);

    Lump_c *lump = wad->FindLump(PROJECT_LUMP);
    if (!lump)
    {
        LogPrintf("--> does not exist.\n");
        return true;
    }
    if (!lump->Seek())
    {
        LogPrintf("--> error seeking.\n");
        return true;
    }
    if (lump->Length() > PROJECT_LUMP_MAX)
    {
        LogPrintf("WARNING: %s lump is too large (%d bytes), ignored\n", PROJECT_LUMP, lump->Length());
        return true;
    }

    // The whole lump first: the questions below run the toolkit, which may touch the file.
    std::vector<std::string> lines;
    {
        char *data = nullptr;
        int length = W_LoadLumpData(lump, &data);
        std::string cur;
        for (int i = 0; i < length; i++)
        {
            if (data[i] == '\n')
            {
                lines.push_back(cur);
                cur.clear();
            }
            else
                cur += data[i];
        }
        // The last line may lack its newline and would be lost without this.
        if (!cur.empty()) lines.push_back(cur);
        W_FreeLumpData(&data);
    }

    std::string game_path;
    std::string new_port;
    std::vector<std::string> new_res;

    for (std::string &line : lines)
    {
        // Lines may end in CR LF; the CR has to go before the tests below, or it would count as
        // part of the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;

        // The split is at the first blank only, so values may hold blanks: "resource /a/my
        // maps.wad" gives "resource" and "/a/my maps.wad". An empty line has no blank and is
        // logged as bad syntax.
        size_t sp = line.find(' ');
        if (sp == std::string::npos || sp == 0 || line.size() >= 2048 || M_HasControlChars(line.c_str()))
        {
            LogPrintf("WARNING: bad syntax in %s lump\n", PROJECT_LUMP);
            continue;
        }
        std::string keyword = line.substr(0, sp);
        std::string value = line.substr(sp + 1);

        if (keyword == "game")
        {
            if (!IsBareValue(value))
            {
                LogPrintf("WARNING: %s lump: game is not a plain name, ignored\n", PROJECT_LUMP);
                continue;
            }
            // The answer 1 stands for "Cancel Load"; 0 carries on without an IWAD from this line.
            // The question is dropped only when the game is known and its IWAD was found.
            int answer = 0;
            bool ask = true;
            if (M_DefFileExists("games", value.c_str()))
            {
                if (const char *path = M_IwadPathFor(value.c_str()))
                {
                    game_path = path;
                    ask = false;
                }
                else
                    answer = Dialog_Confirm("&Ignore|&Cancel Load",
                                            "Warning: the pwad specifies an IWAD which cannot be found:\n\n"
                                            "          %s.wad",
                                            value.c_str());
            }
            else
            {
                LogPrintf("  unknown game: %s\n", value.c_str());
                answer = Dialog_Confirm("&Ignore|&Cancel Load",
                                        "Warning: the pwad specifies an unsupported game:\n\n          %s",
                                        value.c_str());
            }
            // Leaving here changes no setting, since the globals are set only after the loop.
            if (ask && answer == 1) return false;
        }
        else if (keyword == "resource")
        {
            // Three places are tried in order: the path as written, the PWAD's own folder, then
            // the folder of the IWAD found by an earlier game line. This finds resources that were
            // moved along with the PWAD.
            std::string found;
            if (FileExists(value.c_str()))
                found = value;
            else
            {
                LogPrintf("  file not found: %s\n", value.c_str());
                char *here = PlaceInSameDir(value.c_str(), wad->PathName());
                LogPrintf("  trying: %s\n", here);
                if (FileExists(here))
                    found = here;
                else if (!game_path.empty())
                {
                    char *there = PlaceInSameDir(value.c_str(), game_path.c_str());
                    LogPrintf("  trying: %s\n", there);
                    if (FileExists(there)) found = there;
                    StringFree(there);
                }
                // The string from PlaceInSameDir must be freed here; found keeps its own copy.
                StringFree(here);
            }
            // A resource that is missing or unusable is left out, but the load goes on.
            if (found.empty())
                Dialog_Notify("Warning: the pwad specifies a resource which cannot be found:\n\n%s",
                              value.c_str());
            else if (!ResourceUsable(found))
                LogPrintf("WARNING: resource is not a WAD or definition file, skipped: %s\n", found.c_str());
            else
                new_res.push_back(found);
        }
        else if (keyword == "port")
        {
            if (!IsBareValue(value))
            {
                LogPrintf("WARNING: %s lump: port is not a plain name, ignored\n", PROJECT_LUMP);
                continue;
            }
            if (M_DefFileExists("ports", value.c_str()))
                new_port = value;
            else
            {
                LogPrintf("  unknown port: %s\n", value.c_str());
                Dialog_Notify("Warning: the pwad specifies an unknown port:\n\n%s", value.c_str());
            }
        }
        else
            LogPrintf("WARNING: unknown keyword '%s' in %s lump\n", keyword.c_str(), PROJECT_LUMP);
    }

    // With keep_given and an empty Iwad_name the lump's game still applies; only a name already
    // set is kept.
    if (!game_path.empty() && !(keep_given && !Iwad_name.empty())) Iwad_name = game_path;
    if (!new_port.empty() && !(keep_given && !Port_name.empty())) Port_name = new_port;
    // The old list goes even when the lump names no resource, so resources of the previous project
    // do not linger.
    if (!keep_given) Resource_list.clear();
    for (const std::string &res : new_res)
    {
        // Resources are compared by base name without regard to case: with "/a/tex.wad" in the
        // list, "/b/TEX.WAD" is not added. As the list grows during the loop, this also drops
        // repeats within the lump itself.
        bool have = false;
        for (const std::string &old : Resource_list)
            if (y_stricmp(FindBaseName(old.c_str()), FindBaseName(res.c_str())) == 0) have = true;
        if (!have) Resource_list.push_back(res);
    }
    return true;
}
