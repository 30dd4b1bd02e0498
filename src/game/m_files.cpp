// The recent-files list, the known IWADs and the port executables with their file "misc.cfg", and the
// small services on the PWADs given on the command line.
#include "game/m_files.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <FL/filename.H>

#include <cstring>
#include <vector>

// Keeps three global stores in memory and mirrors them in one text file of "keyword word value"
// lines. Loading empties the stores and refills them from that file, while saving rewrites it
// whole from the stores, so anything changed in between lasts only if a save follows. Recent
// entries are written oldest first because each insertion goes to the front, which restores the
// order on loading. Both directions need home_dir to be set beforehand. Reopening the last PWAD
// takes the front entry and sets the editor's current WAD and level from it.
RecentPwadList_c recent_files;
std::map<std::string, std::string> iwad_paths;
std::map<std::string, port_exe_c> port_exe_paths;

// Works on the text alone, without asking the disk about links. "/a/b/../c/./d.wad" becomes
// "/a/c/d.wad".
std::string M_AbsolutePath(const char *path)
{
    char buf[2048];
    fl_filename_absolute(buf, sizeof(buf), path);
    buf[sizeof(buf) - 1] = 0;

    // The toolkit leaves "." and ".." parts in place: resolve them, so one file has one name.
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = buf;; p++)
    {
        // The closing zero counts as a separator too, so the last part is handled before the loop
        // ends.
        if (*p == '/' || *p == 0)
        {
            if (part == "..")
            {
                // A ".." with nothing left to remove is dropped, so the path cannot climb above
                // the root.
                if (!parts.empty()) parts.pop_back();
            }
            else if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        }
        else
            part += *p;
    }
    // A path that does not start with "/", such as one with a drive letter, is returned as the
    // toolkit made it, without the resolved parts.
    if (buf[0] != '/') return buf;
    std::string result;
    for (const std::string &s : parts)
        result += "/" + s;
    // Leaves room for the closing zero in a 2048-byte buffer such as port_exe_c's.
    if (result.size() > 2047) result.resize(2047);
    return result.empty() ? "/" : result;
}

bool M_IsPlainName(const char *name)
{
    if (!name[0] || M_HasControlChars(name)) return false;
    // ".." is refused anywhere, so "a..b" fails too, while a single dot is allowed.
    return !strpbrk(name, "/\\:|") && !strstr(name, "..");
}

bool M_HasControlChars(const char *text)
{
    // Read as unsigned so that bytes from 128 up, as in UTF-8 names, are not negative and taken
    // for control characters. Tab does count as one.
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p < 32 || *p == 127) return true;
    return false;
}

std::string RecentPwadList_c::Format(int index) const
{
    SYS_ASSERT(index < size);
    char label[RECENT_LABEL_SIZE];
    // The first nine entries get "&" before their digit, which the toolkit shows as a keyboard
    // shortcut, and two spaces to line up with two-digit numbers: index 0 starts "  &1:", index 9
    // starts "10:". Names are cut to 42 bytes.
    snprintf(label, sizeof(label), "%s%s%d:  %-.42s", index < 9 ? "  " : "", index < 9 ? "&" : "", index + 1,
             FindBaseName(files[index].c_str()));
    return label;
}

recent_pick_c *RecentPwadList_c::getData(int index) const
{
    SYS_ASSERT(0 <= index && index < size);
    // The pick holds its own copies of both strings, so later changes to the list do not affect
    // it.
    return new recent_pick_c{files[index], maps[index]};
}

// Removes an old entry, shifts the rest down one place and writes slot 0. The arguments must not
// point into the list's own strings, since those move before file and map are copied.
void RecentPwadList_c::insert(const char *file, const char *map)
{
    bool removed = false;
    for (int i = 0; i < size; i++)
    {
        // Folder and case are ignored, so "/b/map.WAD" replaces "/a/MAP.wad". One match is enough
        // because the list never holds two such names.
        if (y_stricmp(FindBaseName(files[i].c_str()), FindBaseName(file)) == 0)
        {
            for (int k = i; k + 1 < size; k++)
            {
                files[k] = files[k + 1];
                maps[k] = maps[k + 1];
            }
            size--;
            removed = true;
            break;
        }
    }
    // With 24 entries the last is given up here, so the shift below writes no further than slot
    // 23.
    if (!removed && size == MAX_RECENT) size--;

    // Runs from the end towards the front so that each entry is copied before its slot is
    // overwritten.
    for (int k = size; k > 0; k--)
    {
        files[k] = files[k - 1];
        maps[k] = maps[k - 1];
    }
    files[0] = file;
    maps[0] = map;
    size++;
}

void RecentPwadList_c::clear()
{
    for (int i = 0; i < MAX_RECENT; i++)
    {
        files[i].clear();
        maps[i].clear();
    }
    size = 0;
}

void M_ResetFilesState()
{
    recent_files.clear();
    iwad_paths.clear();
    port_exe_paths.clear();
}

void M_RememberRecent(const char *file, const char *map)
{
    // Made absolute first, so the stored entry does not depend on the folder the editor is started
    // from next time.
    std::string abs = M_AbsolutePath(file);
    recent_files.insert(abs.c_str(), map);
    M_SaveMiscConfig();
}

// The globals change only after the WAD has opened and proved to hold a level; on any failure
// edit_wad, Pwad_name and Level_name stay as they were.
bool M_ReopenLastPwad()
{
    if (recent_files.getSize() == 0) return false;

    const char *path = recent_files.file(0).c_str();
    // Opening for writing would create a file that has gone since; only an existing WAD is reopened.
    Wad_file *wad = Wad_file::Validate(path) ? Wad_file::Open(path, 'a') : nullptr;
    if (!wad)
    {
        LogPrintf("Failed to load most recent pwad: %s\n", path);
        return false;
    }
    if (wad->LevelCount() == 0)
    {
        LogPrintf("No levels in most recent pwad: %s\n", path);
        delete wad;
        return false;
    }

    edit_wad = wad;
    Pwad_name = wad->PathName();
    const std::string &map = recent_files.map(0);
    // The remembered map may have left the WAD since; Level_name is then emptied and the reopening
    // still succeeds.
    if (wad->LevelFind(map.c_str()) >= 0)
        Level_name = map;
    else
        Level_name.clear();
    return true;
}

static std::string MiscConfigPath()
{
    return home_dir + "/misc.cfg";
}

void M_LoadMiscConfig()
{
    std::string path = MiscConfigPath();
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp)
    {
        LogPrintf("No recent list at: %s\n", path.c_str());
        return;
    }
    LogPrintf("Reading recent list from: %s\n", path.c_str());
    // Comes after the file has opened, so a missing file leaves the stores alone, while a readable
    // one replaces them instead of adding to them.
    M_ResetFilesState();

    char line[2048];
    while (M_ReadTextLine(line, sizeof(line), fp))
    {
        if (line[0] == '#') continue;

        // Only the first two spaces split the line, so the value may contain more. "recent MAP01
        // /my maps/a.wad" gives the word "MAP01" and the value "/my maps/a.wad". Lines with fewer
        // than two spaces are skipped.
        char *sp1 = strchr(line, ' ');
        if (!sp1) continue;
        char *sp2 = strchr(sp1 + 1, ' ');
        if (!sp2) continue;
        std::string keyword(line, sp1 - line);
        std::string word(sp1 + 1, sp2 - sp1 - 1);
        const char *value = sp2 + 1;

        if (keyword == "recent")
        {
            // Entries whose WAD no longer validates are not inserted, so the next save also
            // removes them from the file.
            if (Wad_file::Validate(value))
                recent_files.insert(value, word.c_str());
            else
                LogPrintf("  no longer exists: %s\n", value);
        }
        else if (keyword == "known_iwad")
        {
            if (y_stricmp(word.c_str(), "freedoom") == 0)
                LogPrintf("  ignoring for compatibility: %s\n", value);
            else if (!M_IsPlainName(word.c_str()))
                LogPrintf("WARNING: misc.cfg: '%s' is not a game name, ignored\n", word.c_str());
            else if (Wad_file::Validate(value))
                iwad_paths[word] = value;
            else
                LogPrintf("  no longer exists: %s\n", value);
        }
        else if (keyword == "port_path")
        {
            while (*value == ' ' || *value == '\t')
                value++;
            // The path starts after the first bar; any later bar belongs to it. A line without a
            // bar is skipped before an entry is created.
            const char *bar = strchr(value, '|');
            if (!bar) continue;
            port_exe_c &entry = port_exe_paths[word];
            snprintf(entry.path, sizeof(entry.path), "%s", bar + 1);
        }
    }
    fclose(fp);
}

// One line of "misc.cfg", left out when a part would break the line format.
static void WriteMiscLine(FILE *fp, const char *fmt, const char *a, const char *b)
{
    // A control character such as a newline would break the line in two, and a space in a would
    // move the split between word and value on loading. Spaces in b are harmless because it comes
    // last.
    if (M_HasControlChars(a) || M_HasControlChars(b) || strchr(a, ' '))
    {
        LogPrintf("WARNING: misc.cfg: skipping an entry with a bad character: %s\n", a);
        return;
    }
    fprintf(fp, fmt, a, b);
}

void M_SaveMiscConfig()
{
    // no home folder chosen (a tool, a test): nothing to write into
    if (home_dir.empty()) return;
    std::string path = MiscConfigPath();
    // Mode "w" empties the old file at once, so the stores must already be loaded or their earlier
    // contents are lost.
    FILE *fp = fopen(path.c_str(), "w");
    if (!fp)
    {
        LogPrintf("Failed to save recent list to: %s\n", path.c_str());
        return;
    }
    LogPrintf("Writing recent list to: %s\n", path.c_str());

    fprintf(fp, "# Varnel miscellaneous stuff\n");
    // Backwards from the oldest, so that loading inserts the newest last and it ends up first
    // again.
    for (int i = recent_files.getSize() - 1; i >= 0; i--)
        WriteMiscLine(fp, "recent %s %s\n", recent_files.map(i).c_str(), recent_files.file(i).c_str());
    for (const auto &it : iwad_paths)
        WriteMiscLine(fp, "known_iwad %s %s\n", it.first.c_str(), it.second.c_str());
    for (const auto &it : port_exe_paths)
        WriteMiscLine(fp, "port_path %s |%s\n", it.first.c_str(), it.second.path);
    fclose(fp);
}

// The result points into the map's own entry, so a caller can edit the path in place, within 2048
// bytes including the closing zero. It stays valid while other keys are added, but not after
// M_ResetFilesState or a load that clears the map.
char *M_PortExePath(const char *key, bool create)
{
    // find() is used because the [] operator would add an empty entry for a mere query.
    auto it = port_exe_paths.find(key);
    if (it != port_exe_paths.end()) return it->second.path;
    if (!create) return nullptr;
    return port_exe_paths[key].path;
}

void M_CheckGivenPwads()
{
    for (const std::string &file : Pwad_list)
        if (!Wad_file::Validate(file.c_str()))
            FatalError("Given pwad does not exist or is invalid: %s\n", file.c_str());
}

int M_PwadListIndex(const char *path)
{
    // Compares the text exactly: another case, or a relative form of the same path, does not
    // match.
    for (size_t i = 0; i < Pwad_list.size(); i++)
        if (Pwad_list[i] == path) return (int)i;
    return -1;
}
