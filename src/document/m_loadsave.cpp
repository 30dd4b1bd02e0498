// Loading and saving levels. The binary records are converted field by field through little-endian
// helpers at the offsets given with each layout; every read is bounded by its lump. A failed write while
// saving is reported and leaves the level modified, never ends the program.
#include "document/m_loadsave.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_udmf.h"
#include "document/m_userstate.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <climits>
#include <cstdint>
#include <vector>

Wad_file *load_wad = nullptr;
int16_t loading_level = -1;

int bad_vertex_refs = 0;
int bad_sidedef_refs = 0;
int bad_sector_refs = 0;

int16_t saving_level = -1;

static std::vector<void (*)()> loaded_hooks;
static std::vector<void (*)()> opened_hooks;
static std::vector<void (*)(int16_t)> saved_hooks;
static std::vector<void (*)()> written_hooks;

void LoadSave_AddLoadedHook(void (*hook)())
{
    loaded_hooks.push_back(hook);
}
void LoadSave_AddOpenedHook(void (*hook)())
{
    opened_hooks.push_back(hook);
}
void LoadSave_AddSavedHook(void (*hook)(int16_t level))
{
    saved_hooks.push_back(hook);
}
void LoadSave_AddWrittenHook(void (*hook)())
{
    written_hooks.push_back(hook);
}

std::vector<level_lump_t> UDMF_extra_lumps;

//------------------------------------------------------------------------
//  Byte helpers
//------------------------------------------------------------------------

static inline int GetS16(const uint8_t *p)
{
    return (int16_t)(uint16_t)(p[0] | (p[1] << 8));
}

static inline int GetU16(const uint8_t *p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

// A side number: 0xFFFF is no side.
static inline int GetSide(const uint8_t *p)
{
    int v = GetU16(p);
    return v == 0xFFFF ? -1 : v;
}

static inline void PutU16(uint8_t *p, int v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Whole map units of a stored coordinate, the fraction dropped towards zero.
static inline int CoordToInt(int v)
{
    return v / 4096;
}

//------------------------------------------------------------------------
//  Loading
//------------------------------------------------------------------------

// An open-addressing table from the raw bytes of an 8-byte name field to its pool offset: the name
// pool is searched linearly, and a map names the same few hundred textures many thousand times. A key
// is never 0 (the first byte of a looked-up field is never NUL).
struct name_cache_t
{
    struct slot_t
    {
        uint64_t key;
        int offset;
    };
    std::vector<slot_t> slots;
    size_t used = 0;

    void clear()
    {
        slots.assign(1024, slot_t{0, 0});
        used = 0;
    }
    size_t Slot(uint64_t key) const
    {
        size_t mask = slots.size() - 1;
        size_t i = (size_t)((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
        while (slots[i].key != 0 && slots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }
    void Put(uint64_t key, int offset)
    {
        if ((used + 1) * 2 > slots.size())
        {
            std::vector<slot_t> old;
            old.swap(slots);
            slots.assign(old.size() * 2, slot_t{0, 0});
            used = 0;
            for (const slot_t &s : old)
                if (s.key != 0) Put(s.key, s.offset);
        }
        size_t i = Slot(key);
        if (slots[i].key == 0) used++;
        slots[i] = slot_t{key, offset};
    }
};

// Field bytes to pool offsets, and pool offsets to stored names (8 bytes each, 0 when not yet
// known). Both stay valid while the pool is not emptied, since the pool never forgets a name.
static name_cache_t load_names;
static std::vector<uint64_t> save_names;
static int cached_pool_clears = -1;

static void CheckNameCaches()
{
    if (basis_strtab.ClearCount() != cached_pool_clears || load_names.slots.empty())
    {
        load_names.clear();
        save_names.clear();
    }
    cached_pool_clears = basis_strtab.ClearCount();
}

// The pool offset of a field not yet in the cache: upper-cased up to its first NUL, interned, cached.
static int __attribute__((noinline)) LoadNewName(const uint8_t *field, uint64_t key)
{
    char name[8];
    memset(name, 0, sizeof(name));
    if (field[0] == 0) name[0] = '-';
    for (int i = 0; i < 8 && field[i]; i++)
    {
        char c = (char)field[i];
        name[i] = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    }
    int offset = BA_InternStringLen(name, 8);
    load_names.Put(key, offset);
    return offset;
}

// The last name one field of a record kind gave: neighbouring records often repeat it.
struct name_memo_t
{
    uint64_t key = 0;
    int offset = 0;
};

// An 8-byte name field upper-cased (up to its first NUL) and interned; empty_as_dash gives "-" for a
// field whose first byte is NUL. The cache is keyed by the field's raw bytes, so a name seen before
// costs one lookup; raw fields that differ only after their NUL simply get entries of their own.
static inline int LoadName(const uint8_t *field, bool empty_as_dash, name_memo_t &memo)
{
    uint64_t key;
    if (field[0] == 0)
    {
        if (!empty_as_dash) return 0;
        key = '-'; // the key of the field "-"
    }
    else
    {
        memcpy(&key, field, 8);
    }
    if (key == memo.key) return memo.offset;

    size_t slot = load_names.Slot(key);
    int offset =
        (load_names.slots[slot].key == key) ? load_names.slots[slot].offset : LoadNewName(field, key);
    memo.key = key;
    memo.offset = offset;
    return offset;
}

Lump_c *FindLevelLumpForLoad(const char *name)
{
    int16_t index = load_wad->LevelLookupLump(loading_level, name);
    if (index < 0) return nullptr;
    Lump_c *lump = load_wad->GetLump(index);
    if (!lump->Seek()) LogPrintf("WARNING: failed to seek to %s lump!\n", name);
    return lump;
}

// Lump bytes are read a stretch of records at a time into one buffer of at most 64 KiB that is kept
// through the load of a level and let go once the level is in. A big lump read whole would take pages
// afresh for one pass over its records (and, past the size the heap maps on its own, give them back
// and take them again for every lump).
static std::vector<uint8_t> record_buf;
static const size_t RECORD_STRETCH = 64 * 1024;

// The whole records of a level lump (a trailing partial record is ignored), asked for in order.
struct record_reader_t
{
    Lump_c *lump;
    size_t size;  // of a record
    size_t count; // whole records in the lump
    const char *read_error;
    size_t first = 0, end = 0; // the records in the buffer

    const uint8_t *Record(size_t i)
    {
        if (i >= end)
        {
            first = i;
            end = std::min(count, i + std::max<size_t>(1, RECORD_STRETCH / size));
            size_t bytes = (end - first) * size;
            if (record_buf.size() < bytes) record_buf.resize(bytes);
            if (!lump->Read(record_buf.data(), (int)bytes)) FatalError("%s", read_error);
        }
        return record_buf.data() + (i - first) * size;
    }
};

static record_reader_t LoadRecords(const char *name, int rec_size, const char *missing,
                                   const char *read_error)
{
    Lump_c *lump = FindLevelLumpForLoad(name);
    if (!lump) FatalError("%s", missing);
    return record_reader_t{lump, (size_t)rec_size, (size_t)(lump->Length() / rec_size), read_error};
}

// A raw lump of the level into a byte vector.
static void LoadRawLump(Lump_c *lump, std::vector<uint8_t> &dest, const char *read_error)
{
    dest.resize((size_t)lump->Length());
    if (!dest.empty() && !lump->Read(dest.data(), (int)dest.size())) FatalError("%s", read_error);
}

void CreateFallbackSector()
{
    LogPrintf("Creating a fallback sector.\n");
    Sector *sec = new Sector();
    sec->SetDefaults();
    Sectors.push_back(sec);
}

// The validity tests of the reference checks, apart so that the loaders can test inline and call the
// checks only for the few bad records.
static inline bool SidedefSectorOK(const SideDef *sd)
{
    return sd->sector >= 0 && sd->sector < NumSectors;
}

// A linedef from a vertex to itself is kept: it is the zero-length line it is, which the linedef
// checks find and remove, and not a bad reference.
static inline bool LinedefVerticesOK(const LineDef *ld)
{
    return is_vertex(ld->start) && is_vertex(ld->end);
}

static inline bool LinedefSidesOK(const LineDef *ld)
{
    return (ld->right == -1 || is_sidedef(ld->right)) && (ld->left == -1 || is_sidedef(ld->left));
}

void ValidateSidedef(SideDef *sd, int num)
{
    if (SidedefSectorOK(sd)) return;

    LogPrintf("WARNING: sidedef #%d has invalid sector (%d)\n", num, sd->sector);
    bad_sector_refs++;
    if (NumSectors == 0) CreateFallbackSector();
    sd->sector = 0;
}

void ValidateLinedefVertices(LineDef *ld, int num)
{
    if (LinedefVerticesOK(ld)) return;

    LogPrintf("WARNING: linedef #%d has invalid vertices (%d -> %d)\n", num, ld->start, ld->end);
    bad_vertex_refs++;

    if (NumVertices < 2)
    {
        LogPrintf("Creating two fallback vertices.\n");
        Vertex *v1 = new Vertex();
        v1->x = -777 * 4096;
        v1->y = -777 * 4096;
        Vertices.push_back(v1);
        Vertex *v2 = new Vertex();
        v2->x = 555 * 4096;
        v2->y = 555 * 4096;
        Vertices.push_back(v2);
    }
    ld->start = 0;
    ld->end = NumVertices - 1;
}

void ValidateLinedefSides(LineDef *ld, int num)
{
    bool right_ok = ld->right == -1 || is_sidedef(ld->right);
    bool left_ok = ld->left == -1 || is_sidedef(ld->left);
    if (right_ok && left_ok) return;

    LogPrintf("WARNING: linedef #%d has invalid sidedefs (%d / %d)\n", num, ld->right, ld->left);
    bad_sidedef_refs++;

    if (NumSideDefs == 0)
    {
        if (NumSectors == 0) CreateFallbackSector();
        LogPrintf("Creating a fallback sidedef.\n");
        SideDef *sd = new SideDef();
        sd->SetDefaults(false);
        sd->sector = 0;
        SideDefs.push_back(sd);
    }
    if (!right_ok) ld->right = 0;
    if (!left_ok) ld->left = 0;
}

static void LoadHeader()
{
    Lump_c *lump = load_wad->GetLump(load_wad->LevelHeader(loading_level));
    HeaderData.resize((size_t)lump->Length());
    if (HeaderData.empty()) return;
    if (!lump->Seek()) FatalError("Error seeking to header lump!\n");
    if (!lump->Read(HeaderData.data(), (int)HeaderData.size())) FatalError("Error reading header lump.\n");
}

static void LoadThings()
{
    bool hexen = Level_format == MAPF_Hexen;
    int size = hexen ? HEXEN_THING_SIZE : DOOM_THING_SIZE;
    record_reader_t in = LoadRecords("THINGS", size, "No things lump!\n", "Error reading things.\n");
    Things.reserve(in.count);

    for (size_t i = 0; i < in.count; i++)
    {
        const uint8_t *p = in.Record(i);
        Thing *th = new Thing();
        if (hexen)
        {
            th->tid = GetS16(p + 0);
            th->x = GetS16(p + 2) * 4096;
            th->y = GetS16(p + 4) * 4096;
            th->height = GetS16(p + 6) * 4096;
            th->angle = GetU16(p + 8);
            th->type = GetU16(p + 10);
            th->options = GetU16(p + 12);
            th->special = p[14];
            for (int a = 0; a < 5; a++)
                th->args[a] = p[15 + a];
        }
        else
        {
            th->x = GetS16(p + 0) * 4096;
            th->y = GetS16(p + 2) * 4096;
            th->angle = GetU16(p + 4);
            th->type = GetU16(p + 6);
            th->options = GetU16(p + 8);
        }
        Things.push_back(th);
    }
}

static void LoadVertices()
{
    record_reader_t in =
        LoadRecords("VERTEXES", VERTEX_SIZE, "No vertex lump!\n", "Error reading vertices.\n");
    Vertices.reserve(in.count);
    for (size_t i = 0; i < in.count; i++)
    {
        const uint8_t *p = in.Record(i);
        Vertex *v = new Vertex();
        v->x = GetS16(p + 0) * 4096;
        v->y = GetS16(p + 2) * 4096;
        Vertices.push_back(v);
    }
}

static void LoadSectors()
{
    record_reader_t in = LoadRecords("SECTORS", SECTOR_SIZE, "No sector lump!\n", "Error reading sectors.\n");
    Sectors.reserve(in.count);
    name_memo_t floor_memo, ceil_memo;
    for (size_t i = 0; i < in.count; i++)
    {
        const uint8_t *p = in.Record(i);
        Sector *sec = new Sector();
        sec->floor_h = GetS16(p + 0);
        sec->ceil_h = GetS16(p + 2);
        sec->floor_tex = LoadName(p + 4, false, floor_memo);
        sec->ceil_tex = LoadName(p + 12, false, ceil_memo);
        sec->light = GetU16(p + 20);
        sec->type = GetU16(p + 22);
        sec->tag = GetS16(p + 24);
        Sectors.push_back(sec);
    }
}

static void LoadSideDefs()
{
    record_reader_t in =
        LoadRecords("SIDEDEFS", SIDEDEF_SIZE, "No sidedefs lump!\n", "Error reading sidedefs.\n");
    SideDefs.reserve(in.count);
    name_memo_t upper_memo, lower_memo, mid_memo;
    for (size_t i = 0; i < in.count; i++)
    {
        const uint8_t *p = in.Record(i);
        SideDef *sd = new SideDef();
        sd->x_offset = GetS16(p + 0);
        sd->y_offset = GetS16(p + 2);
        sd->upper_tex = LoadName(p + 4, true, upper_memo);
        sd->lower_tex = LoadName(p + 12, true, lower_memo);
        sd->mid_tex = LoadName(p + 20, true, mid_memo);
        sd->sector = GetU16(p + 28);
        if (!SidedefSectorOK(sd)) ValidateSidedef(sd, (int)i);
        SideDefs.push_back(sd);
    }
}

static void LoadLineDefs()
{
    bool hexen = Level_format == MAPF_Hexen;
    int size = hexen ? HEXEN_LINEDEF_SIZE : DOOM_LINEDEF_SIZE;
    record_reader_t in = LoadRecords("LINEDEFS", size, "No linedefs lump!\n", "Error reading linedefs.\n");
    LineDefs.reserve(in.count);
    for (size_t i = 0; i < in.count; i++)
    {
        const uint8_t *p = in.Record(i);
        LineDef *ld = new LineDef();
        ld->start = GetU16(p + 0);
        ld->end = GetU16(p + 2);
        ld->flags = GetU16(p + 4);
        if (hexen)
        {
            ld->type = p[6];
            ld->tag = p[7];
            for (int a = 0; a < 4; a++)
                ld->args[a] = p[8 + a];
            ld->right = GetSide(p + 12);
            ld->left = GetSide(p + 14);
        }
        else
        {
            ld->type = GetU16(p + 6);
            ld->tag = GetS16(p + 8);
            ld->right = GetSide(p + 10);
            ld->left = GetSide(p + 12);
        }
        if (!LinedefVerticesOK(ld)) ValidateLinedefVertices(ld, (int)i);
        if (!LinedefSidesOK(ld)) ValidateLinedefSides(ld, (int)i);
        LineDefs.push_back(ld);
    }
}

static void LoadBehavior()
{
    Lump_c *lump = FindLevelLumpForLoad("BEHAVIOR");
    if (!lump) FatalError("No BEHAVIOR lump!\n");
    LoadRawLump(lump, BehaviorData, "Error reading BEHAVIOR.\n");

    lump = FindLevelLumpForLoad("SCRIPTS");
    if (lump) LoadRawLump(lump, ScriptsData, "Error reading SCRIPTS.\n");
}

static bool UDMF_LumpRead(void *ctx, void *data, int len)
{
    return ((Lump_c *)ctx)->Read(data, len);
}

// The lumps a UDMF level has between TEXTMAP and ENDMAP, kept for the save in their order. The node
// lump is left out: it describes the map as it was and the node builder writes it anew.
static void LoadUDMFExtraLumps()
{
    int first = load_wad->LevelHeader(loading_level) + 2;
    int last = load_wad->LevelLastLump(loading_level);
    Lump_c *end = load_wad->GetLump((int16_t)last);
    if (y_stricmp(end->Name(), "ENDMAP") == 0)
        last--;
    else
        LogPrintf("WARNING: map %s has no ENDMAP lump; it ends with %s.\n",
                  load_wad->GetLump(load_wad->LevelHeader(loading_level))->Name(), end->Name());

    for (int k = first; k <= last; k++)
    {
        Lump_c *lump = load_wad->GetLump((int16_t)k);
        if (y_stricmp(lump->Name(), "ZNODES") == 0) continue;

        level_lump_t extra;
        extra.name = lump->Name();
        std::vector<uint8_t> *dest = &extra.data;
        bool first_behavior = y_stricmp(lump->Name(), "BEHAVIOR") == 0 && BehaviorData.empty();
        bool first_scripts = y_stricmp(lump->Name(), "SCRIPTS") == 0 && ScriptsData.empty();
        if (first_behavior)
        {
            dest = &BehaviorData;
            extra.held_in = 'B';
        }
        else if (first_scripts)
        {
            dest = &ScriptsData;
            extra.held_in = 'S';
        }
        if (lump->Length() > 0 && !lump->Seek()) FatalError("Error reading %s.\n", lump->Name());
        LoadRawLump(lump, *dest, "Error reading a lump of the map.\n");
        UDMF_extra_lumps.push_back(std::move(extra));
    }
}

void UDMF_ReadLevel()
{
    LoadUDMFExtraLumps();

    Lump_c *lump = FindLevelLumpForLoad("TEXTMAP");
    if (!lump) return;

    udmf_lexer_c *lex = new udmf_lexer_c(lump->Length(), UDMF_LumpRead, lump);
    UDMF_ReadFrom(*lex);
    delete lex;

    for (int i = 0; i < NumSideDefs; i++)
        ValidateSidedef(SideDefs[i], i);
    for (int i = 0; i < NumLineDefs; i++)
    {
        ValidateLinedefVertices(LineDefs[i], i);
        ValidateLinedefSides(LineDefs[i], i);
    }
}

static void ShowLoadProblems()
{
    if (bad_vertex_refs == 0 && bad_sidedef_refs == 0 && bad_sector_refs == 0) return;

    LogPrintf("Map load problems:\n");
    LogPrintf("   %d linedefs with bad vertex refs\n", bad_vertex_refs);
    LogPrintf("   %d linedefs with bad sidedef refs\n", bad_sidedef_refs);
    LogPrintf("   %d sidedefs with bad sector refs\n", bad_sector_refs);

    char message[1024];
    if (bad_vertex_refs > 0)
        snprintf(message, sizeof(message),
                 "Found %d linedefs with bad vertex references.\n"
                 "These references have been replaced.",
                 bad_vertex_refs);
    else
        snprintf(message, sizeof(message),
                 "Found %d bad sector refs, %d bad sidedef refs.\n"
                 "These references have been replaced.",
                 bad_sector_refs, bad_sidedef_refs);

    Dialog_Notify("Map validation report:\n\n%s", message);
}

// Vertices after the last one a linedef uses are dropped (node builders append theirs at the end);
// at least two vertices always stay. Only the highest vertex number in use matters for that.
static void RemoveUnusedVerticesAtEnd()
{
    if (NumVertices == 0) return;

    int last_used = -1;
    for (const LineDef *L : LineDefs)
        last_used = std::max(last_used, std::max(L->start, L->end));

    int new_count = NumVertices;
    if (new_count > 2) new_count = std::max(2, std::min(new_count, last_used + 1));
    if (new_count >= NumVertices) return;

    LogPrintf("Removing %d unused vertices at end\n", NumVertices - new_count);
    while (NumVertices > new_count)
    {
        delete Vertices.back();
        Vertices.pop_back();
    }
}

// The arrays hold a new level: the layers that measure or cache it learn of it.
static void LevelReplaced()
{
    for (void (*hook)() : loaded_hooks)
        hook();
    SectorCache_Invalidate();
}

void LoadLevel(Wad_file *wad, int16_t lev_num)
{
    loading_level = lev_num;
    load_wad = wad;
    Level_format = wad->LevelFormat(lev_num);

    BA_ClearAll();
    // what the last map said of itself does not carry over to this one
    Level_namespace.clear();
    UDMF_extra_lumps.clear();

    bad_vertex_refs = 0;
    bad_sidedef_refs = 0;
    bad_sector_refs = 0;
    CheckNameCaches();

    LoadHeader();

    if (Level_format == MAPF_UDMF)
    {
        UDMF_ReadLevel();
    }
    else
    {
        LoadThings();
        LoadVertices();
        LoadSectors();
        LoadSideDefs();
        LoadLineDefs();
        if (Level_format == MAPF_Hexen) LoadBehavior();
    }

    std::vector<uint8_t>().swap(record_buf);

    ShowLoadProblems();
    RemoveUnusedVerticesAtEnd();
    LevelReplaced();
    level_modified = 0;
}

// A level the editor opens: the layers forget the old one, then the window shows the new one.
static void LevelOpened()
{
    for (void (*hook)() : opened_hooks)
        hook();

    MainWin_UpdateTotals();
    MainWin_UpdateGameInfo();
    MainWin_InvalidatePanelObj();
    if (basis_redraw) basis_redraw();
}

void LoadSave_LevelMade()
{
    LevelReplaced();
    LevelOpened();
}

void LoadLevelByName(Wad_file *wad, const char *name)
{
    int16_t lev_num = wad->LevelFind(name);
    if (lev_num < 0) FatalError("No such map: %s\n", name);

    LoadLevel(wad, lev_num);
    LevelOpened();

    // the view state of this map, once the window shows it
    if (main_win_ready)
    {
        MainWin_SetTitle(wad->PathName(), name, wad->IsReadOnly());
        if (!M_LoadUserState()) M_DefaultUserState();
    }

    char *upper = StringUpper(name);
    Level_name = upper;
    StringFree(upper);

    StatusBar_Printf("Loaded %s", Level_name.c_str());
    if (basis_redraw) basis_redraw();
}

//------------------------------------------------------------------------
//  Saving
//------------------------------------------------------------------------

// Records are built in one buffer that is kept through the save of a level and only grows; the saver
// writes every byte of the part it uses. It is let go before the node build that follows the save.
static std::vector<uint8_t> save_buf;

static uint8_t *SaveBuffer(size_t size)
{
    if (save_buf.size() < size) save_buf.resize(size);
    return save_buf.data();
}

// The stored name of a pool offset not yet in the table below (or outside it), remembered when it can be.
static void __attribute__((noinline)) PutNewName(uint8_t *p, int offset)
{
    char name[8];
    W_StoreString(name, BA_GetString(offset), 8);
    memcpy(p, name, 8);

    uint64_t packed;
    memcpy(&packed, name, 8);
    if (offset <= 0 || packed == 0) return;
    if ((size_t)offset >= save_names.size())
    {
        size_t span = (size_t)basis_strtab.NumBlocks() * NAME_BLOCK_SIZE + 1;
        if ((size_t)offset >= span) return;
        save_names.resize(span, 0);
    }
    save_names[offset] = packed;
}

// The stored name of a pool offset: NUL-padded, cut at 8 characters; the empty name is 8 zero bytes.
// Short names have small positive offsets, so their stored forms are kept in a table indexed by offset.
static inline void PutName(uint8_t *p, int offset)
{
    if (offset > 0 && (size_t)offset < save_names.size() && save_names[offset] != 0)
        memcpy(p, &save_names[offset], 8);
    else
        PutNewName(p, offset);
}

// One level lump of the announced size, written in one piece.
static bool SaveLump(const char *name, const uint8_t *data, size_t size)
{
    Lump_c *lump = edit_wad->AddLump(name, (int)size);
    bool ok = true;
    if (size > 0) ok = lump->Write(data, (int)size);
    return lump->Finish() && ok;
}

static bool SaveLump(const char *name, const std::vector<uint8_t> &bytes)
{
    return SaveLump(name, bytes.data(), bytes.size());
}

void CreateEmptyLump(const char *name)
{
    edit_wad->AddLump(name)->Finish();
}

// A lump of count records of size bytes each, record i filled by fill(p, i), in object order.
template <typename Fill> static bool SaveRecords(const char *name, int count, int size, Fill fill)
{
    size_t bytes = (size_t)count * size;
    uint8_t *raw = SaveBuffer(bytes);
    for (int i = 0; i < count; i++)
        fill(raw + (size_t)i * size, i);
    return SaveLump(name, raw, bytes);
}

static bool SaveThings()
{
    bool hexen = Level_format == MAPF_Hexen;
    int size = hexen ? HEXEN_THING_SIZE : DOOM_THING_SIZE;
    return SaveRecords("THINGS", NumThings, size,
                       [hexen](uint8_t *p, int i)
                       {
                           const Thing *th = Things[i];
                           if (hexen)
                           {
                               PutU16(p + 0, th->tid);
                               PutU16(p + 2, CoordToInt(th->x));
                               PutU16(p + 4, CoordToInt(th->y));
                               PutU16(p + 6, CoordToInt(th->height));
                               PutU16(p + 8, th->angle);
                               PutU16(p + 10, th->type);
                               PutU16(p + 12, th->options);
                               p[14] = (uint8_t)th->special;
                               for (int a = 0; a < 5; a++)
                                   p[15 + a] = (uint8_t)th->args[a];
                           }
                           else
                           {
                               PutU16(p + 0, CoordToInt(th->x));
                               PutU16(p + 2, CoordToInt(th->y));
                               PutU16(p + 4, th->angle);
                               PutU16(p + 6, th->type);
                               PutU16(p + 8, th->options);
                           }
                       });
}

static bool SaveLineDefs()
{
    bool hexen = Level_format == MAPF_Hexen;
    int size = hexen ? HEXEN_LINEDEF_SIZE : DOOM_LINEDEF_SIZE;
    return SaveRecords("LINEDEFS", NumLineDefs, size,
                       [hexen](uint8_t *p, int i)
                       {
                           const LineDef *ld = LineDefs[i];
                           PutU16(p + 0, ld->start);
                           PutU16(p + 2, ld->end);
                           PutU16(p + 4, ld->flags);
                           int right = ld->right < 0 ? 0xFFFF : ld->right;
                           int left = ld->left < 0 ? 0xFFFF : ld->left;
                           if (hexen)
                           {
                               p[6] = (uint8_t)ld->type;
                               p[7] = (uint8_t)ld->tag;
                               for (int a = 0; a < 4; a++)
                                   p[8 + a] = (uint8_t)ld->args[a];
                               PutU16(p + 12, right);
                               PutU16(p + 14, left);
                           }
                           else
                           {
                               PutU16(p + 6, ld->type);
                               PutU16(p + 8, ld->tag);
                               PutU16(p + 10, right);
                               PutU16(p + 12, left);
                           }
                       });
}

static bool SaveSideDefs()
{
    return SaveRecords("SIDEDEFS", NumSideDefs, SIDEDEF_SIZE,
                       [](uint8_t *p, int i)
                       {
                           const SideDef *sd = SideDefs[i];
                           PutU16(p + 0, sd->x_offset);
                           PutU16(p + 2, sd->y_offset);
                           PutName(p + 4, sd->upper_tex);
                           PutName(p + 12, sd->lower_tex);
                           PutName(p + 20, sd->mid_tex);
                           PutU16(p + 28, sd->sector);
                       });
}

static bool SaveVertices()
{
    return SaveRecords("VERTEXES", NumVertices, VERTEX_SIZE,
                       [](uint8_t *p, int i)
                       {
                           PutU16(p + 0, CoordToInt(Vertices[i]->x));
                           PutU16(p + 2, CoordToInt(Vertices[i]->y));
                       });
}

static bool SaveSectors()
{
    return SaveRecords("SECTORS", NumSectors, SECTOR_SIZE,
                       [](uint8_t *p, int i)
                       {
                           const Sector *sec = Sectors[i];
                           PutU16(p + 0, sec->floor_h);
                           PutU16(p + 2, sec->ceil_h);
                           PutName(p + 4, sec->floor_tex);
                           PutName(p + 12, sec->ceil_tex);
                           PutU16(p + 20, sec->light);
                           PutU16(p + 22, sec->type);
                           PutU16(p + 24, sec->tag);
                       });
}

// The lumps after the header of a binary level, in their fixed order; stops at the first failure.
static bool SaveBinaryLumps()
{
    if (!SaveThings() || !SaveLineDefs() || !SaveSideDefs() || !SaveVertices()) return false;
    CreateEmptyLump("SEGS");
    CreateEmptyLump("SSECTORS");
    CreateEmptyLump("NODES");
    if (!SaveSectors()) return false;
    CreateEmptyLump("REJECT");
    CreateEmptyLump("BLOCKMAP");

    if (Level_format == MAPF_Hexen)
    {
        if (!SaveLump("BEHAVIOR", BehaviorData)) return false;
        if (!ScriptsData.empty() && !SaveLump("SCRIPTS", ScriptsData)) return false;
    }
    return !edit_wad->WriteFailed();
}

static bool UDMF_TextAppend(void *ctx, const void *data, int len)
{
    if (len > 0) ((std::string *)ctx)->append((const char *)data, (size_t)len);
    return true;
}

// The text is made first, so that TEXTMAP is written with its size known and can go into a hole of the
// file instead of always past its end.
bool UDMF_WriteLevel()
{
    std::string text;
    UDMF_WriteText(UDMF_TextAppend, &text);
    if (!SaveLump("TEXTMAP", (const uint8_t *)text.data(), text.size())) return false;

    for (const level_lump_t &extra : UDMF_extra_lumps)
    {
        const std::vector<uint8_t> *data = &extra.data;
        if (extra.held_in == 'B') data = &BehaviorData;
        if (extra.held_in == 'S') data = &ScriptsData;
        if (!SaveLump(extra.name.c_str(), *data)) return false;
    }

    edit_wad->AddLump("ENDMAP", 0)->Finish();
    return !edit_wad->WriteFailed();
}

// ---- what the binary layouts can hold ----

// How the loader reads a field back: the bytes it takes and whether it takes them signed.
enum field_kind_e
{
    FIELD_U8,
    FIELD_U16,
    FIELD_S16,
    FIELD_COORD, // a coordinate: whole map units, signed 16 bits (the fraction is dropped)
    FIELD_SIDE,  // a linedef side: a sidedef number below 0xFFFF, or none
};

static bool FieldFits(field_kind_e kind, int value)
{
    switch (kind)
    {
    case FIELD_U8:
        return 0 <= value && value <= 255;
    case FIELD_U16:
        return 0 <= value && value <= 65535;
    case FIELD_S16:
        return -32768 <= value && value <= 32767;
    case FIELD_COORD:
        return -32768 <= CoordToInt(value) && CoordToInt(value) <= 32767;
    case FIELD_SIDE:
        return value < 0xFFFF;
    }
    return false;
}

// The first field of the level that the layout of the map's format would not give back equal when the
// map is loaded again, in words ("thing #3: y 115776 ..."); empty when every field fits. Fields the
// layout drops (a Doom thing's height) are not judged.
static std::string FirstFieldThatDoesNotFit()
{
    bool hexen = Level_format == MAPF_Hexen;
    std::string what;
    auto check = [&what](field_kind_e kind, int value, const char *object, int index, const char *field)
    {
        if (!what.empty() || FieldFits(kind, value)) return;
        char buf[256];
        int shown = kind == FIELD_COORD ? CoordToInt(value) : value;
        const char *range = "";
        switch (kind)
        {
        case FIELD_U8:
            range = "0 to 255";
            break;
        case FIELD_U16:
            range = "0 to 65535";
            break;
        case FIELD_S16:
        case FIELD_COORD:
            range = "-32768 to 32767";
            break;
        case FIELD_SIDE:
            range = "sidedefs 0 to 65534";
            break;
        }
        snprintf(buf, sizeof(buf), "%s #%d: its %s is %d, and the %s format holds only %s", object, index,
                 field, shown, Level_format == MAPF_Hexen ? "Hexen" : "Doom", range);
        what = buf;
    };

    for (int i = 0; i < NumThings && what.empty(); i++)
    {
        const Thing *th = Things[i];
        check(FIELD_COORD, th->x, "thing", i, "x");
        check(FIELD_COORD, th->y, "thing", i, "y");
        if (hexen) check(FIELD_COORD, th->height, "thing", i, "height");
        check(FIELD_U16, th->angle, "thing", i, "angle");
        check(FIELD_U16, th->type, "thing", i, "type");
        check(FIELD_U16, th->options, "thing", i, "flags");
        if (!hexen) continue;
        check(FIELD_S16, th->tid, "thing", i, "tid");
        check(FIELD_U8, th->special, "thing", i, "special");
        static const char *const arg_names[5] = {"arg1", "arg2", "arg3", "arg4", "arg5"};
        for (int a = 0; a < 5; a++)
            check(FIELD_U8, th->args[a], "thing", i, arg_names[a]);
    }
    for (int i = 0; i < NumVertices && what.empty(); i++)
    {
        check(FIELD_COORD, Vertices[i]->x, "vertex", i, "x");
        check(FIELD_COORD, Vertices[i]->y, "vertex", i, "y");
    }
    for (int i = 0; i < NumSectors && what.empty(); i++)
    {
        const Sector *sec = Sectors[i];
        check(FIELD_S16, sec->floor_h, "sector", i, "floor height");
        check(FIELD_S16, sec->ceil_h, "sector", i, "ceiling height");
        check(FIELD_U16, sec->light, "sector", i, "light");
        check(FIELD_U16, sec->type, "sector", i, "type");
        check(FIELD_S16, sec->tag, "sector", i, "tag");
    }
    for (int i = 0; i < NumSideDefs && what.empty(); i++)
    {
        const SideDef *sd = SideDefs[i];
        check(FIELD_S16, sd->x_offset, "sidedef", i, "x offset");
        check(FIELD_S16, sd->y_offset, "sidedef", i, "y offset");
        check(FIELD_U16, sd->sector, "sidedef", i, "sector");
    }
    for (int i = 0; i < NumLineDefs && what.empty(); i++)
    {
        const LineDef *ld = LineDefs[i];
        check(FIELD_U16, ld->start, "linedef", i, "start vertex");
        check(FIELD_U16, ld->end, "linedef", i, "end vertex");
        check(FIELD_U16, ld->flags, "linedef", i, "flags");
        check(FIELD_SIDE, ld->right, "linedef", i, "right sidedef");
        check(FIELD_SIDE, ld->left, "linedef", i, "left sidedef");
        if (hexen)
        {
            check(FIELD_U8, ld->type, "linedef", i, "special");
            check(FIELD_U8, ld->tag, "linedef", i, "arg1");
            static const char *const arg_names[4] = {"arg2", "arg3", "arg4", "arg5"};
            for (int a = 0; a < 4; a++)
                check(FIELD_U8, ld->args[a], "linedef", i, arg_names[a]);
        }
        else
        {
            check(FIELD_U16, ld->type, "linedef", i, "type");
            check(FIELD_S16, ld->tag, "linedef", i, "tag");
        }
    }
    return what;
}

// ---- the save ----

static void ReportSaveRefused(const char *why)
{
    LogPrintf("Failed to save %s: %s.\n", Level_name.c_str(), why);
    StatusBar_Printf("Failed to save %s", Level_name.c_str());
    Dialog_Notify("Unable to save the map %s:\n\n%s.\n\nThe map has not been saved; it is still in memory.",
                  Level_name.c_str(), why);
}

static void ReportSaveFailure()
{
    const std::string &reason = edit_wad->FailReason();
    if (!reason.empty())
    {
        LogPrintf("Failed to save %s: %s\n", Level_name.c_str(), reason.c_str());
        StatusBar_Printf("Failed to save %s", Level_name.c_str());
        Dialog_Notify(
            "Unable to save the map %s:\n\n%s\n\nThe map has not been saved; it is still in memory, "
            "and the file is as it was.",
            Level_name.c_str(), reason.c_str());
        return;
    }
    LogPrintf("Failed to save %s: %s could not be written.\n", Level_name.c_str(), edit_wad->PathName());
    StatusBar_Printf("Failed to save %s", Level_name.c_str());
    Dialog_Notify("Unable to save the map %s:\n\n%s could not be written (is the disk full?).\n\n"
                  "The map has not been saved; it is still in memory.",
                  Level_name.c_str(), edit_wad->PathName());
}

// The level's own lumps, in one write batch of the group.
static bool WriteLevelBatch()
{
    edit_wad->BeginWrite();

    int16_t old_level = edit_wad->LevelFind(Level_name.c_str());
    if (old_level >= 0)
    {
        int16_t header = edit_wad->LevelHeader(old_level);
        edit_wad->RemoveLevel(old_level);
        edit_wad->InsertPoint(header);
    }
    else
    {
        edit_wad->InsertPoint(-1);
    }

    Lump_c *header = edit_wad->AddLevel(Level_name.c_str(), (int)HeaderData.size(), &saving_level);
    bool ok = HeaderData.empty() || header->Write(HeaderData.data(), (int)HeaderData.size());
    ok = header->Finish() && ok;

    if (ok) ok = (Level_format == MAPF_UDMF) ? UDMF_WriteLevel() : SaveBinaryLumps();

    ok = edit_wad->EndWrite() && ok;
    std::vector<uint8_t>().swap(save_buf);
    return ok;
}

bool SaveLevel(const char *name)
{
    char *upper = StringUpper(name);
    Level_name = upper;
    StringFree(upper);

    std::string why;
    if (!edit_wad->MatchesPath(&why))
    {
        why = std::string(edit_wad->PathName()) +
              " has been changed by another program since it was opened (" + why +
              "); saving into it now could lose maps";
        ReportSaveRefused(why.c_str());
        return false;
    }
    if (Level_format != MAPF_UDMF)
    {
        why = FirstFieldThatDoesNotFit();
        if (!why.empty())
        {
            ReportSaveRefused(why.c_str());
            return false;
        }
    }

    CheckNameCaches();

    // The map's lumps and what the saved hooks write after them (the node build, the project lump) are
    // one change of the file: a kill or a full disk anywhere in it leaves the old map with its old nodes
    // and the old project lump. A fatal error in any of it is that save's failure, never the end of the
    // program.
    edit_wad->BeginGroup();
    try
    {
        Fatal_Recover_c recover;
        // before the levels are sorted again, so that saving_level still names the new level; once a
        // batch failed the group cannot go through, and nothing more is written
        if (WriteLevelBatch())
            for (void (*hook)(int16_t) : saved_hooks)
            {
                if (edit_wad->GroupFailed()) break;
                hook(saving_level);
            }
    }
    catch (const fatal_failure_t &failure)
    {
        std::vector<uint8_t>().swap(save_buf);
        edit_wad->AbandonWrite(failure.message);
    }
    bool ok = edit_wad->EndGroup();
    edit_wad->SortLevels();

    if (!ok)
    {
        ReportSaveFailure();
        return false;
    }

    // what follows a save that went through (the recent files)
    for (void (*hook)() : written_hooks)
        hook();

    StatusBar_Printf("Saved %s", Level_name.c_str());

    if (main_win_ready)
    {
        MainWin_SetTitle(edit_wad->PathName(), Level_name.c_str(), false);
        // a state file that cannot be written is logged; the map itself is saved
        M_SaveUserState();
    }

    level_modified = 0;
    return true;
}

void LoadSave_Reset()
{
    load_wad = nullptr;
    loading_level = -1;
    saving_level = -1;
    bad_vertex_refs = bad_sidedef_refs = bad_sector_refs = 0;
    UDMF_extra_lumps.clear();
    // a fresh start edits a Doom-format map with no namespace, as before any map was opened
    Level_format = MAPF_Doom;
    Level_namespace.clear();
}
