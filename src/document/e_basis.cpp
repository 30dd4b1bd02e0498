// The level's object arrays and the queries on their records, the raw changes with their notices, and
// the undo groups. Raw changes are the only code that touches the arrays once a level is built; they are
// run only by applying undo records.
#include "document/e_basis.h"

#include "document/lib_util.h"
#include "document/m_log.h"

#include <climits>
#include <cmath>
#include <cstring>

map_format_e Level_format = MAPF_Doom;

std::vector<Thing *> Things;
std::vector<Vertex *> Vertices;
std::vector<Sector *> Sectors;
std::vector<SideDef *> SideDefs;
std::vector<LineDef *> LineDefs;

std::vector<uint8_t> HeaderData;
std::vector<uint8_t> BehaviorData;
std::vector<uint8_t> ScriptsData;

name_pool_c basis_strtab;

int default_floor_h = 0;
int default_ceil_h = 128;
int default_light_level = 176;
int default_thing = 2001;
std::string default_floor_tex = "FLAT1";
std::string default_ceil_tex = "FLAT1";
std::string default_mid_tex = "GRAY1";

static_assert(sizeof(Thing) == 13 * sizeof(int), "Thing must hold only its 13 fields");
static_assert(sizeof(Vertex) == 2 * sizeof(int), "Vertex must hold only its 2 fields");
static_assert(sizeof(Sector) == 7 * sizeof(int), "Sector must hold only its 7 fields");
static_assert(sizeof(SideDef) == 6 * sizeof(int), "SideDef must hold only its 6 fields");
static_assert(sizeof(LineDef) == 11 * sizeof(int), "LineDef must hold only its 11 fields");

int NumFieldsOfKind(obj_kind_e kind)
{
    switch (kind)
    {
    case OBJ_THINGS: return Thing::F_ARG5 + 1;
    case OBJ_VERTICES: return Vertex::F_Y + 1;
    case OBJ_SECTORS: return Sector::F_TAG + 1;
    case OBJ_SIDEDEFS: return SideDef::F_SECTOR + 1;
    case OBJ_LINEDEFS: return LineDef::F_ARG5 + 1;
    }
    FatalError("NumFieldsOfKind: bad type: %d\n", (int)kind);
}

int NumObjects(obj_kind_e kind)
{
    switch (kind)
    {
    case OBJ_THINGS: return NumThings;
    case OBJ_VERTICES: return NumVertices;
    case OBJ_SECTORS: return NumSectors;
    case OBJ_SIDEDEFS: return NumSideDefs;
    case OBJ_LINEDEFS: return NumLineDefs;
    }
    FatalError("NumObjects: bad type: %d\n", (int)kind);
}

const char *NameForObjectType(obj_kind_e kind, bool plural)
{
    switch (kind)
    {
    case OBJ_THINGS: return plural ? "things" : "thing";
    case OBJ_VERTICES: return plural ? "vertices" : "vertex";
    case OBJ_SECTORS: return plural ? "sectors" : "sector";
    case OBJ_SIDEDEFS: return plural ? "sidedefs" : "sidedef";
    case OBJ_LINEDEFS: return plural ? "linedefs" : "linedef";
    }
    FatalError("NameForObjectType: bad type: %d\n", (int)kind);
}

// ---- record queries ----

const char *Sector::FloorTex() const { return BA_GetString(floor_tex); }
const char *Sector::CeilTex() const { return BA_GetString(ceil_tex); }

void Sector::SetDefaults()
{
    floor_h = default_floor_h;
    ceil_h = default_ceil_h;
    floor_tex = BA_InternString(default_floor_tex.c_str());
    ceil_tex = BA_InternString(default_ceil_tex.c_str());
    light = default_light_level;
}

const char *SideDef::UpperTex() const { return BA_GetString(upper_tex); }
const char *SideDef::MidTex() const { return BA_GetString(mid_tex); }
const char *SideDef::LowerTex() const { return BA_GetString(lower_tex); }

Sector *SideDef::GetSector() const { return Sectors[sector]; }

void SideDef::SetDefaults(bool two_sided, int tex)
{
    if (tex < 0)
        tex = BA_InternString(default_mid_tex.c_str());
    upper_tex = tex;
    lower_tex = tex;
    mid_tex = two_sided ? BA_InternString("-") : tex;
}

Vertex *LineDef::Start() const { return Vertices[start]; }
Vertex *LineDef::End() const { return Vertices[end]; }

SideDef *LineDef::Right() const { return right >= 0 ? SideDefs[right] : nullptr; }
SideDef *LineDef::Left() const { return left >= 0 ? SideDefs[left] : nullptr; }

bool LineDef::TouchesSector(int sec) const
{
    if (right >= 0 && SideDefs[right]->sector == sec)
        return true;
    if (left >= 0 && SideDefs[left]->sector == sec)
        return true;
    return false;
}

int LineDef::SectorOfSide(int side) const
{
    int sd = SideDefOfSide(side);
    return sd >= 0 ? SideDefs[sd]->sector : -1;
}

int LineDef::SideDefOfSide(int side) const
{
    if (side == 1)
        return right;
    if (side == -1)
        return left;
    FatalError("bad side : %d\n", side);
}

bool LineDef::SameSectorBothSides() const
{
    return right >= 0 && left >= 0 && SideDefs[right]->sector == SideDefs[left]->sector;
}

double LineDef::Length() const
{
    double dx = (Vertices[end]->x - (double)Vertices[start]->x) / 4096.0;
    double dy = (Vertices[end]->y - (double)Vertices[start]->y) / 4096.0;
    return std::hypot(dx, dy);
}

// ---- names and coordinates ----

int BA_InternString(const char *name) { return basis_strtab.intern(name); }

int BA_InternStringLen(const char *chars, int len)
{
    if (chars == nullptr || len <= 0)
        return 0;
    std::string buf(chars, strnlen(chars, (size_t)len));
    return basis_strtab.intern(buf.c_str());
}

const char *BA_GetString(int offset) { return basis_strtab.get(offset); }

int CoordFromDouble(double value)
{
    // Hostile text can hold any number: clamp to what a field can store rather than overflow.
    if (std::isnan(value))
        return 0;
    if (Level_format != MAPF_UDMF)
        value = std::round(value);
    double scaled = std::round(value * 4096.0);
    if (scaled >= (double)INT_MAX)
        return INT_MAX;
    if (scaled <= (double)INT_MIN)
        return INT_MIN;
    return (int)scaled;
}
