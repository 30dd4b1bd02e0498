// The level's object arrays and the queries on their records, the raw changes with their notices, and
// the undo groups. Raw changes are the only code that touches the arrays once a level is built; they are
// run only by applying undo records.
#include "document/e_basis.h"

#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cmath>
#include <cstring>

// Holds the open level as five arrays of records that refer to one another by index, and makes
// edits reversible. Between BA_Begin and BA_End, calls such as BA_New, BA_Change and BA_Delete
// append an edit_op_c to cur_group and apply it at once; the Raw functions it reaches alter the
// arrays, renumber references and tell basis_listeners. Applying an op turns it into its own
// inverse, so BA_Undo and BA_Redo only run a group again in the opposite order and move it between
// undo_history and redo_future.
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

// RawGetBase views a record as a plain int array indexed by field number. Padding, a virtual
// function or a member of another size would shift the fields, so a changed record must be matched
// here and in its enum.
static_assert(sizeof(Thing) == 13 * sizeof(int), "Thing must hold only its 13 fields");
static_assert(sizeof(Vertex) == 2 * sizeof(int), "Vertex must hold only its 2 fields");
static_assert(sizeof(Sector) == 7 * sizeof(int), "Sector must hold only its 7 fields");
static_assert(sizeof(SideDef) == 6 * sizeof(int), "SideDef must hold only its 6 fields");
static_assert(sizeof(LineDef) == 11 * sizeof(int), "LineDef must hold only its 11 fields");

// Each pool serves blocks of exactly one record size. The operator new of each record asserts that
// the requested size is that of its own type, so a larger derived type cannot come from these
// pools.
record_pool_c thing_pool(sizeof(Thing));
record_pool_c vertex_pool(sizeof(Vertex));
record_pool_c sector_pool(sizeof(Sector));
record_pool_c sidedef_pool(sizeof(SideDef));
record_pool_c linedef_pool(sizeof(LineDef));

// Derived from the last enumerator of each record, for example Sector::F_TAG is 6, which gives 7
// fields. RawChange uses the result as its upper bound, so a field added after the last one must
// be named here.
int NumFieldsOfKind(obj_kind_e kind)
{
    switch (kind)
    {
    case OBJ_THINGS:
        return Thing::F_ARG5 + 1;
    case OBJ_VERTICES:
        return Vertex::F_Y + 1;
    case OBJ_SECTORS:
        return Sector::F_TAG + 1;
    case OBJ_SIDEDEFS:
        return SideDef::F_SECTOR + 1;
    case OBJ_LINEDEFS:
        return LineDef::F_ARG5 + 1;
    }
    FatalError("NumFieldsOfKind: bad type: %d\n", (int)kind);
}

int NumObjects(obj_kind_e kind)
{
    switch (kind)
    {
    case OBJ_THINGS:
        return NumThings;
    case OBJ_VERTICES:
        return NumVertices;
    case OBJ_SECTORS:
        return NumSectors;
    case OBJ_SIDEDEFS:
        return NumSideDefs;
    case OBJ_LINEDEFS:
        return NumLineDefs;
    }
    FatalError("NumObjects: bad type: %d\n", (int)kind);
}

const char *NameForObjectType(obj_kind_e kind, bool plural)
{
    switch (kind)
    {
    case OBJ_THINGS:
        return plural ? "things" : "thing";
    case OBJ_VERTICES:
        return plural ? "vertices" : "vertex";
    case OBJ_SECTORS:
        return plural ? "sectors" : "sector";
    case OBJ_SIDEDEFS:
        return plural ? "sidedefs" : "sidedef";
    case OBJ_LINEDEFS:
        return plural ? "linedefs" : "linedef";
    }
    FatalError("NameForObjectType: bad type: %d\n", (int)kind);
}

// ---- record queries ----

const char *Sector::FloorTex() const
{
    return BA_GetString(floor_tex);
}
const char *Sector::CeilTex() const
{
    return BA_GetString(ceil_tex);
}

// Writes straight to the fields, with no undo record and no notice. The default flat names are
// interned at each call, so a changed default takes effect for the next sector without any offset
// being refreshed.
void Sector::SetDefaults()
{
    floor_h = default_floor_h;
    ceil_h = default_ceil_h;
    floor_tex = BA_InternString(default_floor_tex.c_str());
    ceil_tex = BA_InternString(default_ceil_tex.c_str());
    light = default_light_level;
}

const char *SideDef::UpperTex() const
{
    return BA_GetString(upper_tex);
}
const char *SideDef::MidTex() const
{
    return BA_GetString(mid_tex);
}
const char *SideDef::LowerTex() const
{
    return BA_GetString(lower_tex);
}

Sector *SideDef::GetSector() const
{
    return Sectors[sector];
}

// Only a negative tex asks for the default; 0 is a pool offset like others and is kept. A
// two-sided line gets "-" in the middle, the Doom convention for no texture, so that the opening
// stays see-through.
void SideDef::SetDefaults(bool two_sided, int tex)
{
    if (tex < 0) tex = BA_InternString(default_mid_tex.c_str());
    upper_tex = tex;
    lower_tex = tex;
    mid_tex = two_sided ? BA_InternString("-") : tex;
}

Vertex *LineDef::Start() const
{
    return Vertices[start];
}
Vertex *LineDef::End() const
{
    return Vertices[end];
}

SideDef *LineDef::Right() const
{
    return right >= 0 ? SideDefs[right] : nullptr;
}
SideDef *LineDef::Left() const
{
    return left >= 0 ? SideDefs[left] : nullptr;
}

bool LineDef::TouchesSector(int sec) const
{
    if (right >= 0 && SideDefs[right]->sector == sec) return true;
    if (left >= 0 && SideDefs[left]->sector == sec) return true;
    return false;
}

// Goes through SideDefOfSide, so a side other than +1 or -1 is a fatal error, while a side without
// a sidedef gives -1.
int LineDef::SectorOfSide(int side) const
{
    int sd = SideDefOfSide(side);
    return sd >= 0 ? SideDefs[sd]->sector : -1;
}

int LineDef::SideDefOfSide(int side) const
{
    if (side == 1) return right;
    if (side == -1) return left;
    FatalError("bad side : %d\n", side);
}

// The two existence tests come first because -1 must not be used as an index; a one-sided line
// therefore gives false.
bool LineDef::SameSectorBothSides() const
{
    return right >= 0 && left >= 0 && SideDefs[right]->sector == SideDefs[left]->sector;
}

// The start coordinate is widened to double before the subtraction, since the difference of two
// far-apart ints could overflow. Dividing by 4096 turns fixed point into map units: a line from
// (0, 0) to (12288, 16384) as stored has offsets 3 and 4 and length 5.
double LineDef::Length() const
{
    double dx = (Vertices[end]->x - (double)Vertices[start]->x) / 4096.0;
    double dy = (Vertices[end]->y - (double)Vertices[start]->y) / 4096.0;
    return std::hypot(dx, dy);
}

// ---- names and coordinates ----

int BA_InternString(const char *name)
{
    return basis_strtab.intern(name);
}

// Meant for fixed-width name fields that may lack a terminator: strnlen stops at a zero byte or at
// len, whichever comes first. With len 8, the bytes "ABC", zero, "XYZ", zero give "ABC".
int BA_InternStringLen(const char *chars, int len)
{
    if (chars == nullptr || len <= 0) return 0;
    std::string buf(chars, strnlen(chars, (size_t)len));
    return basis_strtab.intern(buf.c_str());
}

const char *BA_GetString(int offset)
{
    return basis_strtab.get(offset);
}

// 524287 is the largest whole unit that fits in an int with 12 fraction bits: 524287 * 4096 =
// 2147479552, while 524288 * 4096 is already past INT_MAX. 32767 is the top of a signed 16-bit
// coordinate.
double Level_CoordLimit()
{
    return (Level_format == MAPF_UDMF) ? 524287.0 : 32767.0;
}

// Turns 1.5 into 6144 in UDMF, but into 8192 in the other formats, where it is first rounded to 2.
// The result depends on Level_format, so that must be set before coordinates are converted. This
// clamps to the range of int, not to Level_CoordLimit.
int CoordFromDouble(double value)
{
    // Hostile text can hold any number: clamp to what a field can store rather than overflow.
    if (std::isnan(value)) return 0;
    if (Level_format != MAPF_UDMF) value = std::round(value);
    double scaled = std::round(value * 4096.0);
    // The comparison is made in double, before the cast, because converting an out-of-range double
    // to int is undefined. For example, 600000 units scale to 2457600000 and end as INT_MAX.
    if (scaled >= (double)INT_MAX) return INT_MAX;
    if (scaled <= (double)INT_MIN) return INT_MIN;
    return (int)scaled;
}

// ---- raw changes ----

bool basis_changed = false;
// Set to 1 by BA_BroadcastEnd after a batch with changes. Undoing counts as a change too, so
// stepping back to the saved state still leaves it at 1.
int level_modified = 0;

// Empty until the layers above register themselves at start-up; a null entry is skipped.
basis_listener_t basis_listeners[BASIS_NUM_LISTENERS] = {};

// The struct is copied, so the caller's may be a temporary, but the text behind its name pointer
// must outlive the slot.
void BA_SetListener(basis_slot_e slot, const basis_listener_t &listener)
{
    SYS_ASSERT(0 <= slot && slot < BASIS_NUM_LISTENERS);
    basis_listeners[slot] = listener;
}

void (*basis_redraw)() = nullptr;
void (*basis_thing_used)(int type) = nullptr;
void (*basis_flat_used)(const char *name) = nullptr;
void (*basis_texture_used)(const char *name) = nullptr;

// Run by BA_ClearAll. Nothing is removed from the list or tested for repeats, so a hook added
// twice runs twice.
static std::vector<void (*)()> clear_hooks;

void BA_AddClearHook(void (*hook)())
{
    clear_hooks.push_back(hook);
}

// Takes over the pointer without checking its real type: the record must be of kind T, since it is
// later freed through T's own pool.
template <typename T> static void InsertInto(std::vector<T *> &arr, int objnum, void *record)
{
    arr.insert(arr.begin() + objnum, static_cast<T *>(record));
}

// Closes the gap, so objects above objnum drop by one. The record is not freed: it passes to the
// caller, which lets an undo put the very same object back with its fields intact.
template <typename T> static void *TakeFrom(std::vector<T *> &arr, int objnum)
{
    T *rec = arr[objnum];
    arr.erase(arr.begin() + objnum);
    return rec;
}

// No record refers to a thing by number, nor to a linedef, so these two kinds need no renumbering
// after an insert or a delete.
static void RawInsertThing(int objnum, void *record)
{
    SYS_ASSERT(0 <= objnum && objnum <= NumThings);
    InsertInto(Things, objnum, record);
}

static void RawInsertLineDef(int objnum, void *record)
{
    SYS_ASSERT(0 <= objnum && objnum <= NumLineDefs);
    InsertInto(LineDefs, objnum, record);
}

// Exact inverse of RawDeleteSideDef, provided no line refers to the number being removed. Deleting
// sidedef 3 turns a reference 5 into 4, and inserting at 3 turns 4 back into 5. These shifts are
// not recorded in the undo group, so the pair must keep mirroring each other.
static void RawInsertSideDef(int objnum, void *record)
{
    SYS_ASSERT(0 <= objnum && objnum <= NumSideDefs);
    bool at_end = objnum == NumSideDefs;
    InsertInto(SideDefs, objnum, record);
    // Appending moves no existing object, so the pass over all lines is skipped. BA_New always
    // appends, which keeps the making of many new objects cheap.
    if (at_end) return;
    for (LineDef *L : LineDefs)
    {
        if (L->right >= objnum) L->right++;
        if (L->left >= objnum) L->left++;
    }
}

// Both ends are shifted separately: with a vertex inserted at 3, a line from 2 to 5 becomes one
// from 2 to 6.
static void RawInsertVertex(int objnum, void *record)
{
    SYS_ASSERT(0 <= objnum && objnum <= NumVertices);
    bool at_end = objnum == NumVertices;
    InsertInto(Vertices, objnum, record);
    if (at_end) return;
    for (LineDef *L : LineDefs)
    {
        if (L->start >= objnum) L->start++;
        if (L->end >= objnum) L->end++;
    }
}

static void RawInsertSector(int objnum, void *record)
{
    SYS_ASSERT(0 <= objnum && objnum <= NumSectors);
    bool at_end = objnum == NumSectors;
    InsertInto(Sectors, objnum, record);
    if (at_end) return;
    for (SideDef *S : SideDefs)
        if (S->sector >= objnum) S->sector++;
}

void RawInsert(obj_kind_e kind, int objnum, void *record)
{
    basis_changed = true;
    // The listeners learn the number the object is about to take, before anything moves.
    for (const basis_listener_t &L : basis_listeners)
        if (L.insert) L.insert(kind, objnum);

    switch (kind)
    {
    case OBJ_THINGS:
        RawInsertThing(objnum, record);
        return;
    case OBJ_LINEDEFS:
        RawInsertLineDef(objnum, record);
        return;
    case OBJ_SIDEDEFS:
        RawInsertSideDef(objnum, record);
        return;
    case OBJ_VERTICES:
        RawInsertVertex(objnum, record);
        return;
    case OBJ_SECTORS:
        RawInsertSector(objnum, record);
        return;
    }
    FatalError("RawInsert: bad objtype %d\n", (int)kind);
}

// Hands the detached record up through RawDelete to edit_op_c::Apply, which stores it in the undo
// record for a later reinsertion.
static void *RawDeleteThing(int objnum)
{
    SYS_ASSERT(0 <= objnum && objnum < NumThings);
    return TakeFrom(Things, objnum);
}

static void *RawDeleteLineDef(int objnum)
{
    SYS_ASSERT(0 <= objnum && objnum < NumLineDefs);
    return TakeFrom(LineDefs, objnum);
}

// References equal to the removed number stay: the delete cascade has already removed them.
static void *RawDeleteSideDef(int objnum)
{
    SYS_ASSERT(0 <= objnum && objnum < NumSideDefs);
    bool was_last = objnum == NumSideDefs - 1;
    void *rec = TakeFrom(SideDefs, objnum);
    // Removing the last object leaves no higher number to shift, so the lines need no visit.
    if (!was_last)
    {
        for (LineDef *L : LineDefs)
        {
            if (L->right > objnum) L->right--;
            if (L->left > objnum) L->left--;
        }
    }
    return rec;
}

static void *RawDeleteVertex(int objnum)
{
    SYS_ASSERT(0 <= objnum && objnum < NumVertices);
    bool was_last = objnum == NumVertices - 1;
    void *rec = TakeFrom(Vertices, objnum);
    if (!was_last)
    {
        for (LineDef *L : LineDefs)
        {
            if (L->start > objnum) L->start--;
            if (L->end > objnum) L->end--;
        }
    }
    return rec;
}

static void *RawDeleteSector(int objnum)
{
    SYS_ASSERT(0 <= objnum && objnum < NumSectors);
    bool was_last = objnum == NumSectors - 1;
    void *rec = TakeFrom(Sectors, objnum);
    if (!was_last)
    {
        for (SideDef *S : SideDefs)
            if (S->sector > objnum) S->sector--;
    }
    return rec;
}

// Listeners are told before the removal, while the object can still be read at objnum and every
// number is still the old one.
void *RawDelete(obj_kind_e kind, int objnum)
{
    basis_changed = true;
    for (const basis_listener_t &L : basis_listeners)
        if (L.del) L.del(kind, objnum);

    switch (kind)
    {
    case OBJ_THINGS:
        return RawDeleteThing(objnum);
    case OBJ_LINEDEFS:
        return RawDeleteLineDef(objnum);
    case OBJ_SIDEDEFS:
        return RawDeleteSideDef(objnum);
    case OBJ_VERTICES:
        return RawDeleteVertex(objnum);
    case OBJ_SECTORS:
        return RawDeleteSector(objnum);
    }
    FatalError("RawDelete: bad objtype %d\n", (int)kind);
}

// Makes no range check, so the caller must have tested objnum. The pointer is to the record itself
// and survives shifts in the arrays, but not the freeing of the object.
int *RawGetBase(obj_kind_e kind, int objnum)
{
    switch (kind)
    {
    case OBJ_THINGS:
        return reinterpret_cast<int *>(Things[objnum]);
    case OBJ_LINEDEFS:
        return reinterpret_cast<int *>(LineDefs[objnum]);
    case OBJ_SIDEDEFS:
        return reinterpret_cast<int *>(SideDefs[objnum]);
    case OBJ_VERTICES:
        return reinterpret_cast<int *>(Vertices[objnum]);
    case OBJ_SECTORS:
        return reinterpret_cast<int *>(Sectors[objnum]);
    }
    FatalError("RawGetBase: bad objtype %d\n", (int)kind);
}

// Changes just the one int: a new reference value is stored as given, without a test that its
// target exists. Unlike inserts and deletes, the listeners are told afterwards, so they read the
// new value from the level.
void RawChange(obj_kind_e kind, int objnum, int field, int *value)
{
    switch (kind)
    {
    case OBJ_THINGS:
        SYS_ASSERT(0 <= objnum && objnum < NumThings);
        break;
    case OBJ_LINEDEFS:
        SYS_ASSERT(0 <= objnum && objnum < NumLineDefs);
        break;
    case OBJ_SIDEDEFS:
        SYS_ASSERT(0 <= objnum && objnum < NumSideDefs);
        break;
    case OBJ_VERTICES:
        SYS_ASSERT(0 <= objnum && objnum < NumVertices);
        break;
    case OBJ_SECTORS:
        SYS_ASSERT(0 <= objnum && objnum < NumSectors);
        break;
    default:
        FatalError("RawGetBase: bad objtype %d\n", (int)kind);
    }
    // An untyped change could name a field past the record; never write outside it.
    SYS_ASSERT(0 <= field && field < NumFieldsOfKind(kind));

    int *base = RawGetBase(kind, objnum);
    basis_changed = true;
    // The old value lands in the caller's variable, which for an undo record is its own value
    // field. With 5 in the field and 9 in the record, the swap leaves 9 and 5, and the next one
    // restores both.
    std::swap(base[field], *value);

    for (const basis_listener_t &L : basis_listeners)
        if (L.change) L.change(kind, objnum, field);
}

// Clearing the flag here lets BA_BroadcastEnd tell whether this batch changed anything. It must
// come before the first raw change, or that change would go unnoticed.
void BA_BroadcastBegin()
{
    basis_changed = false;
    for (const basis_listener_t &L : basis_listeners)
        if (L.begin) L.begin();
}

// An empty batch neither marks the level nor asks for a repaint, but the listeners still get their
// end call, so begin and end stay paired for them.
void BA_BroadcastEnd()
{
    if (basis_changed)
    {
        level_modified = 1;
        if (basis_redraw) basis_redraw();
    }
    for (const basis_listener_t &L : basis_listeners)
        if (L.end) L.end();
}

// ---- undo records ----

edit_group_c *cur_group = nullptr;
// A group is held in one place at a time: in cur_group while open, then in one of these two lists.
// The front is the newest, so undo and redo both take from the front.
std::list<edit_group_c *> undo_history;
std::list<edit_group_c *> redo_future;

// The cast matters: deleting through the real type picks that type's operator delete and so
// returns the block to the pool it came from.
static void DeleteFinally(uint8_t objtype, void *ptr)
{
    switch (objtype)
    {
    case OBJ_THINGS:
        delete static_cast<Thing *>(ptr);
        return;
    case OBJ_LINEDEFS:
        delete static_cast<LineDef *>(ptr);
        return;
    case OBJ_SIDEDEFS:
        delete static_cast<SideDef *>(ptr);
        return;
    case OBJ_VERTICES:
        delete static_cast<Vertex *>(ptr);
        return;
    case OBJ_SECTORS:
        delete static_cast<Sector *>(ptr);
        return;
    }
    FatalError("DeleteFinally: bad objtype %d\n", (int)objtype);
}

// ---- many objects at once ----
// Removing or restoring a sorted list of objects of one kind in one pass over the arrays: the references
// are renumbered exactly as deleting them one by one from the highest would (and inserting them back
// from the lowest), but at the cost of one pass instead of one per object.

struct bulk_objects_t
{
    // Hangs from the ptr of a 'D' or 'I' record. While the objects are out, recs[i] is the record
    // that belongs at nums[i]; while they are in the level, recs is empty.
    obj_kind_e kind;
    std::vector<int> nums;    // ascending, distinct
    std::vector<void *> recs; // the detached records while the objects are out of the level
};

// Shifts the survivors down in place; out never passes i, so no unread entry is overwritten. With
// nums {1, 3}, the array A B C D E becomes A C E, and recs receives B and D.
template <typename T>
static void CompactOut(std::vector<T *> &arr, const std::vector<int> &nums, std::vector<void *> &recs)
{
    size_t out = 0, k = 0;
    for (size_t i = 0; i < arr.size(); i++)
    {
        if (k < nums.size() && (int)i == nums[k])
        {
            recs.push_back(arr[i]);
            k++;
            continue;
        }
        arr[out++] = arr[i];
    }
    arr.resize(out);
}

// Reverses CompactOut: nums holds final positions, so A C E with B and D for {1, 3} gives A B C D
// E. The numbers must be ascending and below the final size, or the second branch would read past
// the end of arr.
template <typename T>
static void SpreadIn(std::vector<T *> &arr, const std::vector<int> &nums, std::vector<void *> &recs)
{
    std::vector<T *> full(arr.size() + nums.size());
    size_t j = 0, k = 0;
    for (size_t f = 0; f < full.size(); f++)
    {
        if (k < nums.size() && (int)f == nums[k])
            full[f] = static_cast<T *>(recs[k++]);
        else
            full[f] = arr[j++];
    }
    arr.swap(full);
    // The level owns these objects again; leaving the pointers here would make edit_op_c::Destroy
    // free them a second time.
    recs.clear();
}

// ref -> ref minus the removed numbers below it (a reference to a removed number included).
static int RenumberDown(int ref, const std::vector<int> &below)
{
    // A negative reference means no object and is kept. Otherwise ref must not exceed the count
    // before removal, the last index of the table.
    return ref < 0 ? ref : ref - below[ref];
}

static void RawDeleteMany(bulk_objects_t &b)
{
    basis_changed = true;
    // All notices go out before anything moves, highest number first. That is the order of single
    // deletes from the top, in which each number is still valid when its turn comes.
    for (size_t k = b.nums.size(); k-- > 0;)
        for (const basis_listener_t &L : basis_listeners)
            if (L.del) L.del(b.kind, b.nums[k]);

    int count = NumObjects(b.kind);
    // After the running sum, below[r] is how many removed numbers are less than r. For five
    // objects and nums {1, 3} it is 0 0 1 1 2 2, so a reference to 4 becomes 2 and one to 2
    // becomes 1.
    std::vector<int> below((size_t)count + 1, 0);
    for (int n : b.nums)
        below[n + 1]++;
    for (int i = 0; i < count; i++)
        below[i + 1] += below[i];

    switch (b.kind)
    {
    case OBJ_THINGS:
        CompactOut(Things, b.nums, b.recs);
        break;
    case OBJ_LINEDEFS:
        CompactOut(LineDefs, b.nums, b.recs);
        break;
    case OBJ_SIDEDEFS:
        CompactOut(SideDefs, b.nums, b.recs);
        for (LineDef *L : LineDefs)
        {
            L->right = RenumberDown(L->right, below);
            L->left = RenumberDown(L->left, below);
        }
        break;
    case OBJ_VERTICES:
        CompactOut(Vertices, b.nums, b.recs);
        for (LineDef *L : LineDefs)
        {
            L->start = RenumberDown(L->start, below);
            L->end = RenumberDown(L->end, below);
        }
        break;
    case OBJ_SECTORS:
        CompactOut(Sectors, b.nums, b.recs);
        for (SideDef *S : SideDefs)
            S->sector = RenumberDown(S->sector, below);
        break;
    }
}

static void RawInsertMany(bulk_objects_t &b)
{
    basis_changed = true;
    // Ascending order matches single inserts from the lowest, where each number given is already
    // the object's final one.
    for (int n : b.nums)
        for (const basis_listener_t &L : basis_listeners)
            if (L.insert) L.insert(b.kind, n);

    // where each object now in the level goes back to
    int count = NumObjects(b.kind);
    // The table maps a present number to its restored one by skipping the slots in nums. With
    // three objects and nums {1, 3}, up is 0 2 4 5, so a reference to 2 becomes 4. It must be
    // built before SpreadIn changes the count; the extra entry covers a reference equal to the
    // count.
    std::vector<int> up((size_t)count + 1, 0);
    {
        size_t k = 0;
        int j = 0;
        for (int f = 0; j <= count; f++)
        {
            if (k < b.nums.size() && f == b.nums[k])
            {
                k++;
                continue;
            }
            up[j++] = f;
        }
    }
    auto renumber = [&](int ref) { return ref < 0 ? ref : up[ref]; };

    switch (b.kind)
    {
    case OBJ_THINGS:
        SpreadIn(Things, b.nums, b.recs);
        break;
    case OBJ_LINEDEFS:
        SpreadIn(LineDefs, b.nums, b.recs);
        break;
    case OBJ_SIDEDEFS:
        for (LineDef *L : LineDefs)
        {
            L->right = renumber(L->right);
            L->left = renumber(L->left);
        }
        SpreadIn(SideDefs, b.nums, b.recs);
        break;
    case OBJ_VERTICES:
        for (LineDef *L : LineDefs)
        {
            L->start = renumber(L->start);
            L->end = renumber(L->end);
        }
        SpreadIn(Vertices, b.nums, b.recs);
        break;
    case OBJ_SECTORS:
        for (SideDef *S : SideDefs)
            S->sector = renumber(S->sector);
        SpreadIn(Sectors, b.nums, b.recs);
        break;
    }
}

// Flips the record each time, so calling it again undoes it. A 'c' record keeps its letter because
// the swapped value is its inverse. In the other cases the flip follows ownership: after a delete
// the record holds the object and reads 'i', after an insert the level holds it and ptr is null.
void edit_op_c::Apply()
{
    switch (action)
    {
    case 'c':
        RawChange((obj_kind_e)objtype, objnum, field, &value);
        return;
    case 'd':
        ptr = RawDelete((obj_kind_e)objtype, objnum);
        action = 'i';
        return;
    case 'i':
        RawInsert((obj_kind_e)objtype, objnum, ptr);
        ptr = nullptr;
        action = 'd';
        return;
    case 'D':
        RawDeleteMany(*static_cast<bulk_objects_t *>(ptr));
        action = 'I';
        return;
    case 'I':
        RawInsertMany(*static_cast<bulk_objects_t *>(ptr));
        action = 'D';
        return;
    }
    FatalError("edit_op_c::Apply\n");
}

// Frees only what is out of the level. A record reading 'd' has its object in the arrays, which
// own it. A bulk record always owns its bulk_objects_t, but its recs are empty when the objects
// are in the level, so 'D' and 'I' share one path.
void edit_op_c::Destroy()
{
    if (action == 'i')
    {
        SYS_ASSERT(ptr);
        DeleteFinally(objtype, ptr);
        ptr = nullptr;
    }
    else if (action == 'd')
    {
        SYS_ASSERT(!ptr);
    }
    else if (action == 'D' || action == 'I')
    {
        bulk_objects_t *b = static_cast<bulk_objects_t *>(ptr);
        for (void *rec : b->recs)
            DeleteFinally(b->kind, rec);
        delete b;
        ptr = nullptr;
    }
}

edit_group_c::edit_group_c()
{
    snprintf(message, sizeof(message), "%s", "[something]");
}

// An edit_op_c has no destructor, so that copying it into a vector frees nothing; its objects are
// released here instead.
edit_group_c::~edit_group_c()
{
    for (edit_op_c &op : ops)
        op.Destroy();
}

// Later records were made against the numbers left by earlier ones, so taking them back must start
// from the last. Reversing dir at the end makes the next call the opposite step: undo, then redo,
// then undo.
void edit_group_c::Reapply()
{
    if (dir > 0)
    {
        for (size_t i = 0; i < ops.size(); i++)
            ops[i].Apply();
    }
    else
    {
        for (size_t i = ops.size(); i-- > 0;)
            ops[i].Apply();
    }
    dir = -dir;
}

static void DestroyGroups(std::list<edit_group_c *> &groups)
{
    for (edit_group_c *grp : groups)
        delete grp;
    groups.clear();
}

// ---- undo groups ----

void BA_Begin()
{
    if (cur_group) FatalError("BA_Begin called twice without BA_End\n");

    // Redo records hold object numbers that fit only the state just after the undo. New edits
    // would shift those numbers, so the list is dropped before any are made.
    DestroyGroups(redo_future);
    cur_group = new edit_group_c;
    BA_BroadcastBegin();
}

void BA_End()
{
    if (!cur_group) FatalError("BA_End called without a previous BA_Begin\n");

    edit_group_c *grp = cur_group;
    // The records were already applied as they were added, so their next application is an undo
    // and must run last to first.
    grp->dir = -1;
    if (grp->ops.empty())
    {
        delete grp;
    }
    else
    {
        undo_history.push_front(grp);
        StatusBar_Printf("%s", grp->message);
    }
    // The group is closed before the end broadcast, so listeners and the repaint find no open
    // group.
    cur_group = nullptr;
    BA_BroadcastEnd();
}

void BA_Abort(bool keep_changes)
{
    if (!cur_group) FatalError("BA_Abort called without a previous BA_Begin\n");

    edit_group_c *grp = cur_group;
    grp->dir = -1;
    // Taking the changes back leaves new objects detached in their records, and the delete below
    // frees them. With keep_changes, it frees the records of deleted objects instead, while the
    // new ones stay in the level.
    if (!keep_changes && !grp->ops.empty()) grp->Reapply();
    delete grp;
    cur_group = nullptr;

    // With the flag cleared, the end broadcast sends only the listeners' end calls: no repaint is
    // requested and level_modified stays as it was.
    basis_changed = false;
    BA_BroadcastEnd();
}

// Replaces the placeholder that the constructor wrote. The text is shown by BA_End, and again by
// BA_Undo and BA_Redo; a later call in the same group overwrites an earlier one.
void BA_Message(const char *msg, ...)
{
    SYS_ASSERT(msg);
    SYS_ASSERT(cur_group);

    va_list ap;
    va_start(ap, msg);
    vsnprintf(cur_group->message, sizeof(cur_group->message), msg, ap);
    va_end(ap);
}

// With the verb "Moved", one selected linedef 12 gives "Moved linedef #12" and three give "Moved 3
// linedefs". An empty selection leaves the current message alone.
void BA_MessageForSelection(const char *verb, const sel_set_c *sel, const char *suffix)
{
    SYS_ASSERT(sel);
    if (sel->empty()) return;

    obj_kind_e kind = sel->what_type();
    if (sel->count() == 1)
        BA_Message("%s %s #%d%s", verb, NameForObjectType(kind), sel->find_first(), suffix);
    else
        BA_Message("%s %d %s%s", verb, sel->count(), NameForObjectType(kind, true), suffix);
}

// The record of a new object: all fields 0, a linedef without sides.
static void *NewRecord(obj_kind_e kind)
{
    switch (kind)
    {
    case OBJ_THINGS:
        return new Thing();
    case OBJ_VERTICES:
        return new Vertex();
    case OBJ_SECTORS:
        return new Sector();
    case OBJ_SIDEDEFS:
        return new SideDef();
    case OBJ_LINEDEFS:
    {
        // Zero would name sidedef 0, so the sides must be set to -1 before the line enters the
        // level.
        LineDef *L = new LineDef();
        L->right = -1;
        L->left = -1;
        return L;
    }
    }
    FatalError("BA_New: unknown type\n");
}

int BA_New(obj_kind_e kind)
{
    SYS_ASSERT(cur_group);

    void *rec = NewRecord(kind);
    edit_op_c op;
    op.action = 'i';
    op.objtype = (uint8_t)kind;
    // The number is the current count, so the object goes at the end and no existing number
    // changes.
    op.objnum = NumObjects(kind);
    op.ptr = rec;

    cur_group->ops.push_back(op);
    // The stored copy must be the one applied, since applying changes its action and ptr. The
    // local op keeps its old contents but frees nothing when it goes away.
    cur_group->ops.back().Apply();
    return op.objnum;
}

// Records the change even when the value equals the present one, so such a call still yields an
// undo step. Object and field numbers are tested in RawChange.
bool BA_Change(obj_kind_e kind, int objnum, uint8_t field, int value)
{
    SYS_ASSERT(cur_group);

    edit_op_c op;
    op.action = 'c';
    op.objtype = (uint8_t)kind;
    op.field = field;
    op.objnum = objnum;
    op.value = value;

    cur_group->ops.push_back(op);
    cur_group->ops.back().Apply();
    return true;
}

// The recent-use hook is called here and not in BA_Change or edit_op_c::Apply, so undo, redo and
// untyped changes do not add to the recent lists.
bool BA_ChangeTH(int thing, uint8_t field, int value)
{
    SYS_ASSERT(is_thing(thing));
    SYS_ASSERT(field <= Thing::F_ARG5);
    if (field == Thing::F_TYPE)
        if (basis_thing_used) basis_thing_used(value);
    return BA_Change(OBJ_THINGS, thing, field, value);
}

bool BA_ChangeVT(int vert, uint8_t field, int value)
{
    SYS_ASSERT(is_vertex(vert));
    SYS_ASSERT(field <= Vertex::F_Y);
    return BA_Change(OBJ_VERTICES, vert, field, value);
}

bool BA_ChangeSEC(int sec, uint8_t field, int value)
{
    SYS_ASSERT(is_sector(sec));
    SYS_ASSERT(field <= Sector::F_TAG);
    // For these two fields the value is a pool offset, which is turned back into text because the
    // hook takes a name.
    if (field == Sector::F_FLOOR_TEX || field == Sector::F_CEIL_TEX)
        if (basis_flat_used) basis_flat_used(BA_GetString(value));
    return BA_Change(OBJ_SECTORS, sec, field, value);
}

bool BA_ChangeSD(int side, uint8_t field, int value)
{
    SYS_ASSERT(is_sidedef(side));
    SYS_ASSERT(field <= SideDef::F_SECTOR);
    if (field == SideDef::F_UPPER_TEX || field == SideDef::F_MID_TEX || field == SideDef::F_LOWER_TEX)
        if (basis_texture_used) basis_texture_used(BA_GetString(value));
    return BA_Change(OBJ_SIDEDEFS, side, field, value);
}

bool BA_ChangeLD(int line, uint8_t field, int value)
{
    SYS_ASSERT(is_linedef(line));
    SYS_ASSERT(field <= LineDef::F_ARG5);
    return BA_Change(OBJ_LINEDEFS, line, field, value);
}

// Removes what refers to the object first, each step recorded, working from the last object back so that
// the numbers still to be visited stay valid.
static void DeleteDependants(obj_kind_e kind, int objnum)
{
    switch (kind)
    {
    case OBJ_SIDEDEFS:
        for (int n = NumLineDefs - 1; n >= 0; n--)
        {
            if (LineDefs[n]->right == objnum) BA_ChangeLD(n, LineDef::F_RIGHT, -1);
            if (LineDefs[n]->left == objnum) BA_ChangeLD(n, LineDef::F_LEFT, -1);
        }
        break;

    case OBJ_VERTICES:
        for (int n = NumLineDefs - 1; n >= 0; n--)
            if (LineDefs[n]->start == objnum || LineDefs[n]->end == objnum) BA_Delete(OBJ_LINEDEFS, n);
        break;

    case OBJ_SECTORS:
        for (int n = NumSideDefs - 1; n >= 0; n--)
            if (SideDefs[n]->sector == objnum) BA_Delete(OBJ_SIDEDEFS, n);
        break;

    default:
        break;
    }
}

void BA_Delete(obj_kind_e kind, int objnum)
{
    SYS_ASSERT(cur_group);

    // Dependants go first for two reasons: no reference to objnum may remain when the higher
    // numbers are shifted, and an undo, running backwards, restores this object before the
    // sidedefs or lines that refer to it.
    DeleteDependants(kind, objnum);

    edit_op_c op;
    op.action = 'd';
    op.objtype = (uint8_t)kind;
    op.objnum = objnum;

    cur_group->ops.push_back(op);
    cur_group->ops.back().Apply();
}

void BA_DeleteMany(obj_kind_e kind, const std::vector<int> &objs)
{
    SYS_ASSERT(cur_group);
    // Sorted and without repeats, as bulk_objects_t requires: {5, 2, 5} becomes {2, 5}. The range
    // test comes before anything is recorded.
    std::vector<int> nums(objs);
    std::sort(nums.begin(), nums.end());
    nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
    if (nums.empty()) return;
    for (int n : nums)
        SYS_ASSERT(0 <= n && n < NumObjects(kind));

    // the same dependants BA_Delete removes, each kind in one pass
    switch (kind)
    {
    case OBJ_SIDEDEFS:
    {
        // One flag per sidedef makes each test a single lookup, instead of a search through nums
        // for every line.
        std::vector<bool> gone(NumSideDefs, false);
        for (int n : nums)
            gone[n] = true;
        for (int n = NumLineDefs - 1; n >= 0; n--)
        {
            if (LineDefs[n]->right >= 0 && gone[LineDefs[n]->right]) BA_ChangeLD(n, LineDef::F_RIGHT, -1);
            if (LineDefs[n]->left >= 0 && gone[LineDefs[n]->left]) BA_ChangeLD(n, LineDef::F_LEFT, -1);
        }
        break;
    }
    case OBJ_VERTICES:
    {
        std::vector<bool> gone(NumVertices, false);
        for (int n : nums)
            gone[n] = true;
        std::vector<int> lines;
        for (int n = 0; n < NumLineDefs; n++)
            if (gone[LineDefs[n]->start] || gone[LineDefs[n]->end]) lines.push_back(n);
        // The list is built in ascending order before any line moves. If it is empty, the call
        // returns at once and leaves no record.
        BA_DeleteMany(OBJ_LINEDEFS, lines);
        break;
    }
    case OBJ_SECTORS:
    {
        std::vector<bool> gone(NumSectors, false);
        for (int n : nums)
            gone[n] = true;
        std::vector<int> sides;
        for (int n = 0; n < NumSideDefs; n++)
            if (SideDefs[n]->sector >= 0 && SideDefs[n]->sector < NumSectors && gone[SideDefs[n]->sector])
                sides.push_back(n);
        // Handles the lines of these sidedefs in turn. It must finish before this sector record is
        // added, so that undo brings the sectors back first.
        BA_DeleteMany(OBJ_SIDEDEFS, sides);
        break;
    }
    default:
        break;
    }

    edit_op_c op;
    op.action = 'D';
    op.objtype = (uint8_t)kind;
    bulk_objects_t *b = new bulk_objects_t;
    b->kind = kind;
    // Moving the list out empties nums, so this has to follow the dependants' passes, which still
    // read it.
    b->nums = std::move(nums);
    op.ptr = b;

    cur_group->ops.push_back(op);
    cur_group->ops.back().Apply();
}

// Returns before any broadcast when there is nothing to undo. Otherwise the group runs backwards
// and goes to the front of redo_future, with dir already turned for BA_Redo.
bool BA_Undo()
{
    // Undoing under an open group would leave its records pointing at objects that moved.
    SYS_ASSERT(!cur_group);
    if (undo_history.empty()) return false;

    BA_BroadcastBegin();
    edit_group_c *grp = undo_history.front();
    undo_history.pop_front();
    StatusBar_Printf("UNDO: %s", grp->message);
    grp->Reapply();
    redo_future.push_front(grp);
    BA_BroadcastEnd();
    return true;
}

bool BA_Redo()
{
    SYS_ASSERT(!cur_group);
    if (redo_future.empty()) return false;

    BA_BroadcastBegin();
    edit_group_c *grp = redo_future.front();
    redo_future.pop_front();
    StatusBar_Printf("Redo: %s", grp->message);
    grp->Reapply();
    undo_history.push_front(grp);
    BA_BroadcastEnd();
    return true;
}

// Freed from the last record back, so that the pools hand the blocks out in address order again.
template <typename T> static void FreeAll(std::vector<T *> &arr)
{
    for (size_t i = arr.size(); i-- > 0;)
        delete arr[i];
    arr.clear();
}

// Bypasses the raw functions, so no listener hears of it; state tied to the old level must be
// dropped in a clear hook. The defaults and level_modified are not touched.
void BA_ClearAll()
{
    // Clearing under an open group would leave records for vanished objects, which a later undo applies.
    SYS_ASSERT(!cur_group);

    FreeAll(Things);
    FreeAll(Vertices);
    FreeAll(Sectors);
    FreeAll(SideDefs);
    FreeAll(LineDefs);

    HeaderData.clear();
    BehaviorData.clear();
    ScriptsData.clear();

    // The groups own only objects that were out of the arrays, so nothing freed above is freed
    // again here.
    DestroyGroups(undo_history);
    DestroyGroups(redo_future);

    // Run last, so that each hook finds an empty level and empty histories.
    for (void (*hook)() : clear_hooks)
        hook();
}

// Repeats the initial values given at the top, so a change to one set must be made in the other as
// well. Existing objects keep their values.
void BA_ResetDefaults()
{
    default_floor_h = 0;
    default_ceil_h = 128;
    default_light_level = 176;
    default_thing = 2001;
    default_floor_tex = "FLAT1";
    default_ceil_tex = "FLAT1";
    default_mid_tex = "GRAY1";
}
