// Test builders for binary map lumps (records encoded at their on-disk offsets) and a snapshot of the
// level with texture names as text, for comparing levels loaded at different times.
#ifndef VARNEL_TEST_MAP_LUMPS_H
#define VARNEL_TEST_MAP_LUMPS_H

#include <string>
#include <vector>

std::string DoomThing(int x, int y, int angle, int type, int options);
std::string HexenThing(int tid, int x, int y, int height, int angle, int type, int options, int special,
                       const std::vector<int> &args);
std::string DoomLineDef(int start, int end, int flags, int type, int tag, int right, int left);
std::string HexenLineDef(int start, int end, int flags, int special, const std::vector<int> &args, int right,
                         int left);
std::string SideDefRec(int x_off, int y_off, const char *upper, const char *lower, const char *mid,
                       int sector);
std::string VertexRec(int x, int y);
std::string SectorRec(int floor_h, int ceil_h, const char *floor_tex, const char *ceil_tex, int light,
                      int type, int tag);
// An 8-byte name field.
std::string Name8(const char *name);

// Every field of every object as text (numbers, and names for texture fields), one string per object,
// kind by kind.
std::vector<std::vector<std::string>> LevelSnapshotText();

#endif
