// Small shared types of the level document: the five object kinds and the map formats, with the
// format of the level being edited. Every module that names a kind or a format includes this.
#ifndef VARNEL_M_TYPES_H
#define VARNEL_M_TYPES_H

// The kind of a level object; passed around as a small integer (often a byte).
enum obj_kind_e
{
    OBJ_THINGS = 0,
    OBJ_LINEDEFS = 1,
    OBJ_SIDEDEFS = 2,
    OBJ_VERTICES = 3,
    OBJ_SECTORS = 4,
};

// The storage format of a map.
enum map_format_e
{
    MAPF_INVALID = 0,
    MAPF_Doom = 1,
    MAPF_Hexen = 2,
    MAPF_UDMF = 3,
};

// The format of the level in memory (set by the loader and the fresh-map command).
extern map_format_e Level_format;

#endif
