// What the editor remembers between runs and carries in its PWADs: the recent-files list, the known
// IWADs and the port executables kept in "misc.cfg", the IWAD search and default choice, the project
// lump "__VARNEL", and the numbered backups of a PWAD taken before it is written.
#ifndef VARNEL_M_FILES_H
#define VARNEL_M_FILES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Wad_file;

constexpr int MAX_RECENT = 24;
constexpr int RECENT_LABEL_SIZE = 256;

// One item of the recent-files menu: the entry's file and map.
struct recent_pick_c
{
    std::string file;
    std::string map;
};

// The recently edited PWADs, newest first, no two with the same file name (any case, any folder).
class RecentPwadList_c
{
  public:
    int getSize() const { return size; }
    // The menu label of an entry.
    std::string Format(int index) const;
    // A new pick for an entry (the caller owns it).
    recent_pick_c *getData(int index) const;
    // Puts the entry first, dropping one of the same file name or, when full, the oldest.
    void insert(const char *file, const char *map);
    void clear();
    const std::string &file(int index) const { return files[index]; }
    const std::string &map(int index) const { return maps[index]; }

  private:
    std::string files[MAX_RECENT];
    std::string maps[MAX_RECENT];
    int size = 0;
};

// A port's executable path (at most 2047 characters).
struct port_exe_c
{
    char path[2048] = {};
};

extern RecentPwadList_c recent_files;
extern std::map<std::string, std::string> iwad_paths;    // game name -> IWAD path
extern std::map<std::string, port_exe_c> port_exe_paths; // port key -> executable

// The path made absolute by the toolkit, cut to 2047 characters.
std::string M_AbsolutePath(const char *path);
// The text holds a control character (a newline would start a new line of a settings file).
bool M_HasControlChars(const char *text);
// A name that can be a definition file's: not empty, no control character, no "/", "\\", ":", "|", "..".
bool M_IsPlainName(const char *name);

// After a save into a PWAD: the file (made absolute) and map go first in the list; "misc.cfg" is written.
void M_RememberRecent(const char *file, const char *map);
// Start-up: the newest recent file becomes edit_wad; false when there is none, it is gone or holds no level.
bool M_ReopenLastPwad();
// Reads "misc.cfg" of the home folder into the three stores (a missing file changes nothing).
void M_LoadMiscConfig();
// Writes the three stores to "misc.cfg"; entries holding control characters are left out.
void M_SaveMiscConfig();
// The path buffer of a port key; null when absent, unless create makes an empty entry.
char *M_PortExePath(const char *key, bool create);
// Every file of Pwad_list must be a valid WAD (fatal otherwise).
void M_CheckGivenPwads();
// Index of exactly that text in Pwad_list, -1 when absent.
int M_PwadListIndex(const char *path);

// Looks for the IWAD of every game that has no known one, then writes "misc.cfg".
void M_SearchIwads();
// The first candidate name of the game's IWAD in dir that is a valid WAD, or "".
std::string M_TryIwadInDir(const char *dir, const char *game);
// The IWAD's game gets this path (made absolute).
void M_RememberIwad(const char *path);
// The IWAD known for exactly that game, or null.
const char *M_IwadPathFor(const char *game);
// The known games in name order; index gets the position of cur_game (any case) when listed.
std::vector<std::string> M_IwadChoices(int *index, const char *cur_game);
// The IWAD that suits the map being opened, or "" when no IWAD is known.
std::string M_ChooseDefaultIwad();

// Replaces the project lump of wad with the current game, port and resources, in a write batch of its
// own (inside a save's group, one of the group's). False when the batch failed (the file keeps its old
// project lump).
bool M_WriteProjectLump(Wad_file *wad);
// The saver's hook: the project lump of edit_wad rewritten as part of the save, so that the map, its
// nodes and the project lump are one change of the file; a failed write is the save's failure.
void M_ProjectWithSave(int16_t level);
// After a map was saved into edit_wad: the file and map remembered first among the recent files.
void M_RecentAfterSave();
// Reads wad's project lump; false only when the user chose to cancel the loading.
bool M_ReadProjectLump(Wad_file *wad, bool keep_given);

// Copies wad's file into its numbered backup folder, deleting the oldest copies beyond the limits.
void M_MakeWadBackup(Wad_file *wad);
// How many copies to keep for a PWAD of that size with the current limits.
int M_BackupKeepCount(int wad_size_bytes);

// Empties the three stores (start-up state, for tests).
void M_ResetFilesState();

#endif
