// The level being edited: the five arrays of object records, the raw lump bytes carried through unchanged,
// the name pool, the raw changes that keep references right and notify the listeners, and the undo groups
// through which every edit is made.
#ifndef VARNEL_E_BASIS_H
#define VARNEL_E_BASIS_H

#include "document/e_pool.h"
#include "document/m_log.h"
#include "document/m_strings.h"
#include "document/m_types.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

class sel_set_c;
struct Vertex;
struct SideDef;
struct Sector;

// ---- Level objects -------------------------------------------------------------------------------
// Each record is made only of signed 32-bit fields, in field-number order, so that undo records can
// address a field by its number. Coordinates and thing heights carry 12 fraction bits (4096 = one unit).

struct Thing
{
    int x;
    int y;
    int angle;
    int type;
    int options;
    int height;
    int tid;
    int special;
    int args[5];

    enum
    {
        F_X,
        F_Y,
        F_ANGLE,
        F_TYPE,
        F_OPTIONS,
        F_HEIGHT,
        F_TID,
        F_SPECIAL,
        F_ARG1,
        F_ARG2,
        F_ARG3,
        F_ARG4,
        F_ARG5
    };

    // Records come from the pools of e_pool.
    static void *operator new(size_t size);
    static void operator delete(void *p);
};

struct Vertex
{
    int x;
    int y;

    enum
    {
        F_X,
        F_Y
    };

    // Records come from the pools of e_pool.
    static void *operator new(size_t size);
    static void operator delete(void *p);
};

struct Sector
{
    int floor_h;
    int ceil_h;
    int floor_tex;
    int ceil_tex;
    int light;
    int type;
    int tag;

    enum
    {
        F_FLOOR_H,
        F_CEIL_H,
        F_FLOOR_TEX,
        F_CEIL_TEX,
        F_LIGHT,
        F_TYPE,
        F_TAG
    };

    // Records come from the pools of e_pool.
    static void *operator new(size_t size);
    static void operator delete(void *p);

    // The floor and ceiling flat names.
    const char *FloorTex() const;
    const char *CeilTex() const;
    // Heights, flats and light from the level defaults; type and tag are left alone.
    void SetDefaults();
};

struct SideDef
{
    int x_offset;
    int y_offset;
    int upper_tex;
    int mid_tex;
    int lower_tex;
    int sector;

    enum
    {
        F_X_OFFSET,
        F_Y_OFFSET,
        F_UPPER_TEX,
        F_MID_TEX,
        F_LOWER_TEX,
        F_SECTOR
    };

    // Records come from the pools of e_pool.
    static void *operator new(size_t size);
    static void operator delete(void *p);

    const char *UpperTex() const;
    const char *MidTex() const;
    const char *LowerTex() const;
    // The sector the side faces (the number is trusted).
    Sector *GetSector() const;
    // Upper and lower textures := tex (-1: the default wall texture), middle := "-" when two-sided else tex.
    void SetDefaults(bool two_sided, int tex = -1);
};

struct LineDef
{
    int start;
    int end;
    int right;
    int left;
    int flags;
    int type;
    int tag;
    int args[4];

    enum
    {
        F_START,
        F_END,
        F_RIGHT,
        F_LEFT,
        F_FLAGS,
        F_TYPE,
        F_TAG,
        F_ARG2,
        F_ARG3,
        F_ARG4,
        F_ARG5
    };

    // Records come from the pools of e_pool.
    static void *operator new(size_t size);
    static void operator delete(void *p);

    Vertex *Start() const;
    Vertex *End() const;
    // The right or left sidedef, null when the number is negative.
    SideDef *Right() const;
    SideDef *Left() const;

    bool TwoSided() const { return right >= 0 && left >= 0; }
    // True when either existing side faces sector sec.
    bool TouchesSector(int sec) const;
    // The sector faced on side +1 (right) or -1 (left), -1 when that side has no sidedef.
    int SectorOfSide(int side) const;
    // The sidedef number on side +1 or -1 (may be -1).
    int SideDefOfSide(int side) const;
    // Both sides exist and face the same sector.
    bool SameSectorBothSides() const;
    // Length in map units.
    double Length() const;
};

// Each record kind has a pool of its own; records are made and freed with plain new and delete.
extern record_pool_c thing_pool;
extern record_pool_c vertex_pool;
extern record_pool_c sector_pool;
extern record_pool_c sidedef_pool;
extern record_pool_c linedef_pool;

// Each record kind takes its objects from its own pool.
#define VARNEL_POOLED_RECORD(TYPE, POOL)                                                                     \
    inline void *TYPE::operator new(size_t size)                                                             \
    {                                                                                                        \
        SYS_ASSERT(size == sizeof(TYPE));                                                                    \
        return POOL.Alloc();                                                                                 \
    }                                                                                                        \
    inline void TYPE::operator delete(void *p)                                                               \
    {                                                                                                        \
        POOL.Free(p);                                                                                        \
    }

VARNEL_POOLED_RECORD(Thing, thing_pool)
VARNEL_POOLED_RECORD(Vertex, vertex_pool)
VARNEL_POOLED_RECORD(Sector, sector_pool)
VARNEL_POOLED_RECORD(SideDef, sidedef_pool)
VARNEL_POOLED_RECORD(LineDef, linedef_pool)
#undef VARNEL_POOLED_RECORD

// The arrays own their records; an object's number is its index.
extern std::vector<Thing *> Things;
extern std::vector<Vertex *> Vertices;
extern std::vector<Sector *> Sectors;
extern std::vector<SideDef *> SideDefs;
extern std::vector<LineDef *> LineDefs;

#define NumThings ((int)Things.size())
#define NumVertices ((int)Vertices.size())
#define NumSectors ((int)Sectors.size())
#define NumSideDefs ((int)SideDefs.size())
#define NumLineDefs ((int)LineDefs.size())

inline bool is_thing(int n)
{
    return n >= 0 && n < NumThings;
}
inline bool is_vertex(int n)
{
    return n >= 0 && n < NumVertices;
}
inline bool is_sector(int n)
{
    return n >= 0 && n < NumSectors;
}
inline bool is_sidedef(int n)
{
    return n >= 0 && n < NumSideDefs;
}
inline bool is_linedef(int n)
{
    return n >= 0 && n < NumLineDefs;
}

// Raw bytes of the header lump, and of the BEHAVIOR and SCRIPTS lumps of a Hexen-format level.
extern std::vector<uint8_t> HeaderData;
extern std::vector<uint8_t> BehaviorData;
extern std::vector<uint8_t> ScriptsData;

// The level's pool of texture and flat names; lives for the whole run.
extern name_pool_c basis_strtab;

// Values that new sectors, sidedefs and things take (names are text, not pool offsets).
extern int default_floor_h;
extern int default_ceil_h;
extern int default_light_level;
extern int default_thing;
extern std::string default_floor_tex;
extern std::string default_ceil_tex;
extern std::string default_mid_tex;

// Number of fields of a record of that kind.
int NumFieldsOfKind(obj_kind_e kind);

// The count of objects of that kind.
int NumObjects(obj_kind_e kind);
// "thing", "linedef", ... or their plurals.
const char *NameForObjectType(obj_kind_e kind, bool plural = false);

// Pool offset of a name (0 for null or "").
int BA_InternString(const char *name);
// Pool offset of the first len characters (stopping early at a zero byte).
int BA_InternStringLen(const char *chars, int len);
// Text of a pool offset.
const char *BA_GetString(int offset);

// A position in map units as stored (fixed point); rounded to a whole unit first outside UDMF.
int CoordFromDouble(double value);
// The largest distance from the origin, in map units, that the current map's format stores for a
// position (the binary formats' 16 bits; the fixed point's range in UDMF).
double Level_CoordLimit();

// ---- Raw changes and change notices --------------------------------------------------------------
// Only the application of undo records calls these. Each tells the five listeners, in a fixed order.

// Set by every raw change; cleared by the begin broadcast and by BA_Abort.
extern bool basis_changed;
// 1 while the level has unsaved changes.
extern int level_modified;

// Puts record (an object of that kind, owned by the caller until now) at number objnum, 0 <= objnum <= count.
void RawInsert(obj_kind_e kind, int objnum, void *record);
// Takes object objnum out of the arrays and returns it; the caller owns it afterwards.
void *RawDelete(obj_kind_e kind, int objnum);
// Swaps field `field` of the object with *value, so a second identical call undoes the first.
void RawChange(obj_kind_e kind, int objnum, int field, int *value);
// The fields of an object (valid number) as an array by field number, to read or write without
// records or notices.
int *RawGetBase(obj_kind_e kind, int objnum);

// The two broadcasts around a batch of changes; the end one marks the level modified.
void BA_BroadcastBegin();
void BA_BroadcastEnd();

// One listener of the level's changes.
struct basis_listener_t
{
    const char *name;
    void (*begin)();
    void (*insert)(obj_kind_e kind, int objnum);
    void (*del)(obj_kind_e kind, int objnum);
    void (*change)(obj_kind_e kind, int objnum, int field);
    void (*end)();
};

// The slots of the listeners, in the order every notice reaches them: clipboard, selection keeper, map
// bounds, 3D view, object panels. The layers above fill them at start-up; an empty slot is skipped.
enum basis_slot_e
{
    BASIS_SLOT_CLIPBOARD,
    BASIS_SLOT_SELECTION,
    BASIS_SLOT_MAP_BOUNDS,
    BASIS_SLOT_VIEW3D,
    BASIS_SLOT_OBJ_PANELS,
    BASIS_NUM_LISTENERS
};
extern basis_listener_t basis_listeners[BASIS_NUM_LISTENERS];
// Puts a listener in its slot (replacing what was there).
void BA_SetListener(basis_slot_e slot, const basis_listener_t &listener);
// The repaint request made by the end broadcast and after a map is opened (null: none).
extern void (*basis_redraw)();
// Told of the thing type, flat or texture a change puts on an object (the recent-use lists; null: none).
extern void (*basis_thing_used)(int type);
extern void (*basis_flat_used)(const char *name);
extern void (*basis_texture_used)(const char *name);
// Adds a hook run at the end of BA_ClearAll, in the order added (state that refers to the old level).
void BA_AddClearHook(void (*hook)());

// ---- Undo groups ---------------------------------------------------------------------------------

// One recorded change; applying it flips it into its own inverse.
class edit_op_c
{
  public:
    char action = 0;     // 'c' change, 'i' insert, 'd' delete, 'D'/'I' delete/restore many (ptr holds them)
    uint8_t objtype = 0; // obj_kind_e
    uint8_t field = 0;   // change records only
    int objnum = 0;
    void *ptr = nullptr; // the detached object, owned here while the action is 'i'
    int value = 0;       // change records: the value the next application swaps into the field

    void Apply();
    // Frees what the record owns.
    void Destroy();
};

#define UNDO_MESSAGE_SIZE 200

// One undo step.
class edit_group_c
{
  public:
    std::vector<edit_op_c> ops;
    int dir = +1; // +1: the next application runs first to last; -1: last to first
    char message[UNDO_MESSAGE_SIZE];

    edit_group_c();
    ~edit_group_c();
    edit_group_c(const edit_group_c &) = delete;
    edit_group_c &operator=(const edit_group_c &) = delete;

    // Applies every record in the direction of dir, then reverses dir.
    void Reapply();
};

// The open group, or null.
extern edit_group_c *cur_group;
// Done and undone groups, newest first; each list owns its groups.
extern std::list<edit_group_c *> undo_history;
extern std::list<edit_group_c *> redo_future;

// Opens a group (forgetting everything that could be redone).
void BA_Begin();
// Closes the open group; a group with changes becomes the newest undo step.
void BA_End();
// Drops the open group without an undo step, taking its changes back unless keep_changes.
void BA_Abort(bool keep_changes = false);
// Names the open group, printf-style, cut to 199 characters.
void BA_Message(const char *msg, ...) VARNEL_PRINTF(1, 2);
// Names the open group after a selection: "verb kind #n suffix" or "verb n kinds suffix".
void BA_MessageForSelection(const char *verb, const sel_set_c *sel, const char *suffix = "");

// Appends a new object to its array and returns its number.
int BA_New(obj_kind_e kind);
// Deletes an object after deleting or detaching what depends on it.
void BA_Delete(obj_kind_e kind, int objnum);
// Deletes many objects of one kind (any order, repeats ignored) with what BA_Delete would remove with
// them, as one record and in one pass over the arrays; the level ends as deleting them one by one would
// leave it.
void BA_DeleteMany(obj_kind_e kind, const std::vector<int> &objs);
// Records and applies a change of one field.
bool BA_Change(obj_kind_e kind, int objnum, uint8_t field, int value);

// Typed changes: test the number and field, note new names and types in the recent lists, then change.
bool BA_ChangeTH(int thing, uint8_t field, int value);
bool BA_ChangeVT(int vert, uint8_t field, int value);
bool BA_ChangeSEC(int sec, uint8_t field, int value);
bool BA_ChangeSD(int side, uint8_t field, int value);
bool BA_ChangeLD(int line, uint8_t field, int value);

// Takes back the newest undo step; false when there is none.
bool BA_Undo();
// Makes the newest undone step again; false when there is none.
bool BA_Redo();

// Frees the whole level and both histories, without notices; the name pool stays.
void BA_ClearAll();

// Puts the level defaults (heights, light, thing, textures) back to their values at start-up.
void BA_ResetDefaults();

#endif
