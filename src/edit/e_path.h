// Paths, groups, sound propagation, and showing objects in the view.
#ifndef VARNEL_E_PATH_H
#define VARNEL_E_PATH_H

#include <cstdint>
#include <vector>

class obj_ref_c;
class sel_set_c;

// The cached sound-propagation result must be recomputed (set when any change of the level begins).
extern bool sound_cache_stale;
// Marks the sound result stale (a map was loaded).
void Sound_MarkStale();

// Centres and zooms the 2D view on the selection.
void ShowSelectionInView();

// ---- paths, groups and sound (e_path_flood.cpp) ------------------------------------------------------

// Path flags of PathNextLine and PathExtend.
enum
{
    PATH_SAME_TEX = 2,
    PATH_ONE_SIDED = 4,
};

// Sound levels per sector (0 none, 1 through one sound-blocking line, 2 freely), scratch kept between
// calls; the combined answer (0 never, 1 only past closed openings, 2 through one blocking line, 3
// freely); the source of the cached answer.
extern std::vector<uint8_t> sound_levels_closed;
extern std::vector<uint8_t> sound_levels_open;
extern std::vector<uint8_t> sound_result;
extern int sound_source_sector;

// Floods the levels from sound_source_sector through two-sided lines.
void CalcPropagation(std::vector<uint8_t> &levels, bool ignore_heights);
// The combined answer for the source, recomputed only when the level, its size or the source changed;
// valid until the next call.
const std::vector<uint8_t> &SoundProp_Get(int source);

// The single linedef that continues a path at the vertex; false when none or the path forks.
bool PathNextLine(int cur_line, int vertex, int *next_line, int *next_vertex, int flags, int start_line);
// Adds the lines of the path from one end of the start line, stopping where it forks or closes.
void PathExtend(int start_line, int vertex, sel_set_c &path, int flags);

// The commands "LIN_SelectPath" and "SEC_SelectGroup".
void CMD_LIN_SelectPath();
void CMD_SEC_SelectGroup();

// ---- showing objects and pruning (e_path.cpp) -----------------------------------------------------------

// Makes the object the only selected one and shows it (the caller sets the matching edit mode).
void ShowObjectInView(const obj_ref_c &obj);
// The command "PruneUnused": deletes the vertices, sidedefs and sectors no linedef uses.
void CMD_PruneUnused();

#endif
