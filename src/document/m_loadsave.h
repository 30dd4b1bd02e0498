// Loading a level of an open WAD into the level's arrays (binary Doom and Hexen lumps here, UDMF through
// the text reader), with the reference checks and their report; saving the level into edit_wad in place,
// in the format of Level_format, with everything that follows a save.
#ifndef VARNEL_M_LOADSAVE_H
#define VARNEL_M_LOADSAVE_H

#include <cstdint>
#include <string>
#include <vector>

class Wad_file;
class Lump_c;
struct LineDef;
struct SideDef;

// Record sizes of the binary map lumps.
constexpr int DOOM_THING_SIZE = 10;
constexpr int HEXEN_THING_SIZE = 20;
constexpr int DOOM_LINEDEF_SIZE = 14;
constexpr int HEXEN_LINEDEF_SIZE = 16;
constexpr int SIDEDEF_SIZE = 30;
constexpr int VERTEX_SIZE = 4;
constexpr int SECTOR_SIZE = 26;

// The WAD and level being read; set at the start of every load.
extern Wad_file *load_wad;
extern int16_t loading_level;

// References replaced during the last load.
extern int bad_vertex_refs;
extern int bad_sidedef_refs;
extern int bad_sector_refs;

// Level number of the header the last save wrote.
extern int16_t saving_level;

// One lump of a level kept as raw bytes.
struct level_lump_t
{
    std::string name;
    std::vector<uint8_t> data;
    char held_in = 0; // 'B': the bytes are BehaviorData, 'S': ScriptsData, 0: data
};
// The lumps the loaded UDMF level has between TEXTMAP and ENDMAP (BEHAVIOR, SCRIPTS, DIALOGUE, ...), in
// their order, written back after TEXTMAP; BEHAVIOR and SCRIPTS hold their bytes in BehaviorData and
// ScriptsData. Emptied by every load.
extern std::vector<level_lump_t> UDMF_extra_lumps;

// Replaces the level by level lev_num of wad.
void LoadLevel(Wad_file *wad, int16_t lev_num);
// Finds the level by name, loads it and refreshes everything that shows it.
void LoadLevelByName(Wad_file *wad, const char *name);
// A level built in memory in place of the old one (a fresh map) is taken in as a loaded one is: the
// loaded and opened hooks run and the panels are refreshed.
void LoadSave_LevelMade();

// Hooks the layers above register at start-up, each list run in the order added:
// after the level's records are read, before the render cache is dropped (sidedefs unpacked, bounds);
void LoadSave_AddLoadedHook(void (*hook)());
// after LoadLevelByName has loaded a level, before the panels are refreshed (the edit state forgets it);
void LoadSave_AddOpenedHook(void (*hook)());
// after a save wrote the level as number level, before the levels are sorted again, each writing in
// the save's own group (the node build, then the project lump); none runs once the group has failed.
void LoadSave_AddSavedHook(void (*hook)(int16_t level));
// after a save and its node build succeeded and the levels are sorted (the recent files).
void LoadSave_AddWrittenHook(void (*hook)());

// The lump of that name in the level being loaded, sought to its start; null when the level has none.
Lump_c *FindLevelLumpForLoad(const char *name);

// Reference checks of the loader (num is only used in the messages); bad references are replaced.
void ValidateSidedef(SideDef *sd, int num);
void ValidateLinedefVertices(LineDef *ld, int num);
void ValidateLinedefSides(LineDef *ld, int num);
// Appends a sector with the default heights, flats and light.
void CreateFallbackSector();

// Writes the level into edit_wad as name. False when writing the file failed: the failure has been
// reported, nothing after the write was done and the level keeps its unsaved state.
bool SaveLevel(const char *name);
// An empty lump of unknown size in edit_wad (inside the saver's write batch).
void CreateEmptyLump(const char *name);

// The UDMF lumps of the level, inside the saver's write batch: TEXTMAP with the text, the kept lumps
// of UDMF_extra_lumps, then an empty ENDMAP. False when a write failed.
bool UDMF_WriteLevel();

// Forgets the WAD and level of the last load and save and the bad-reference counts; the level format
// goes back to Doom with no namespace.
void LoadSave_Reset();

#endif
