// Shared by the node-builder tests, the fuzzer and the benchmark: reading a level's lumps, filling the
// level arrays from binary map lumps and writing them back, and the structural checks of the lumps a
// node build wrote (record sizes, indices, tree shape, closed convex GL subsectors, partners, blockmap
// and reject recomputed from the map, extended formats, the GL marker checksum, point location).
#ifndef VARNEL_BSP_CHECK_H
#define VARNEL_BSP_CHECK_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/m_types.h"

class Wad_file;

typedef std::vector<uint8_t> bytes_t;

// The lumps of one level by name (the first of each name), and the header's name.
struct level_lumps_t
{
    std::string header;
    std::vector<std::string> order; // names in directory order
    std::map<std::string, bytes_t> lumps;

    bool Has(const std::string &name) const { return lumps.count(name) != 0; }
    const bytes_t &Get(const std::string &name) const;
};

// Reads every lump of a level of the WAD.
level_lumps_t ReadLevelLumps(Wad_file *wad, int16_t level);

// Replaces the level arrays with the objects of Doom- or Hexen-format lumps (no validation beyond sizes).
void LoadArraysFromLumps(const level_lumps_t &lumps, map_format_e format);

// Writes the level arrays as a new level (header, THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS, and
// BEHAVIOR for Hexen) at the end of the WAD, in one write batch; returns the level's number.
int16_t WriteArraysAsLevel(Wad_file *wad, const char *name, map_format_e format);

// Building small levels in the arrays: coordinates in map units; a line's sidedefs face the given
// sectors (-1 for no sidedef on that side).
void ClearLevelArrays();
int AddTestVertex(int x, int y);
int AddTestSector();
int AddTestLine(int v1, int v2, int right_sector, int left_sector);
// Clears the arrays and builds a 256-unit square room of one sector, its walls drawn clockwise.
void MakeOneRoom();
// Clears the arrays and builds two rooms side by side joined by a two-sided linedef (room A, on its
// right, size x size with its lower left corner at (x0, y0); room B, on its left, width_b wide).
void MakeTwoRooms(int x0, int y0, int size, int width_b);
// Clears the arrays and builds n x n square sectors of 64 units, the inner walls two-sided.
void MakeSquareGrid(int n);
// Clears the arrays and builds one square room of n x n pillars, each a square turned by atan(1/2)
// standing in a 64-unit cell.
void MakePillarRoom(int n);

// Which node formats a build is expected to have written.
struct check_expect_t
{
    bool gl = false;
    bool gl_v5 = false;
    bool xnod = false;     // extended normal nodes (XNOD or ZNOD)
    bool compress = false; // ZNOD
    bool udmf = false;     // XGL3 in ZNODES only
    bool point_location = true;
    bool tree = true;          // false when the build found no segs at all: the node lumps must then be empty
    bool closed_convex = true; // GL subsectors closed and convex (random crossing lines need not be)
    bool closed_by_number = false; // each GL subsector's segs meet at the same vertex numbers, even
                                   // where linedefs cross without a vertex
};

// Checks the lumps of a built level against the level arrays (which the build must have left as they
// were). Returns the problems found, empty when everything holds.
std::vector<std::string> CheckBuiltLevel(const level_lumps_t &lumps, const check_expect_t &expect);

// Number of sample points the last CheckBuiltLevel located, and of sectors they covered.
extern int check_points_tested;
extern int check_sectors_covered;

#endif
