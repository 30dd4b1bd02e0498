// The tag group of the map checks: its finders and dialog lines, the range of tags in use, giving the
// selection a tag, and the command ApplyTag. Partners are found through sets of the tags in use, one
// pass over each kind. What a linedef's tag or argument holds (a sector tag, a linedef tag, or some
// other number) is read from the argument names of its type's record.
#include "edit/e_checks_tags.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "document/m_features.h"
#include "game/m_game.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// With the game's special tags on, sector tags 666 and 667 are the game's, not the map's.
static bool SpecialSectorTag(int tag)
{
    return feature_set.tag_666 != 0 && (tag == 666 || tag == 667);
}

// What a tag or an argument of a linedef holds.
enum tag_use_e
{
    TAG_OTHER,  // a number that is no tag (a script, a speed, a map, a thing id)
    TAG_SECTOR, // the tag of the sectors it acts on
    TAG_LINE,   // the tag (or id) of the linedefs it acts on
};

// The use of an argument by its name in the type's record.
static tag_use_e ArgUse(const char *name)
{
    if (!name) return TAG_OTHER;
    if (strcmp(name, "tag") == 0 || strcmp(name, "sector") == 0) return TAG_SECTOR;
    size_t len = strlen(name);
    if (len > 4 && strcmp(name + len - 4, "_tag") == 0) return TAG_SECTOR;
    for (const char *line_name : {"line_id", "this_id", "dest_id", "this_line", "target_line", "source_line"})
        if (strcmp(name, line_name) == 0) return TAG_LINE;
    return TAG_OTHER;
}

// In Hexen and UDMF maps the tag field is the special's first argument, the others follow it; a type
// whose record names its arguments is read by them there. (A record naming none, such as DOOM's types
// in a UDMF map, keeps the tag field as its sector tag.)
static bool ReadsArguments(int type)
{
    if (Level_format == MAPF_Doom || type <= 0) return false;
    const line_type_c *info = M_LineTypeInfo(type);
    for (const char *name : info->args)
        if (name) return true;
    return false;
}

// The linedef's argument i (0 to 4) of a Hexen or UDMF map.
static int LineArg(const LineDef *L, int i)
{
    return i == 0 ? L->tag : L->args[i - 1];
}

// The generalised range holding the type, or null; only where the port has them.
static const gen_line_c *GeneralizedRange(int type)
{
    if (!feature_set.gen_types || Level_format == MAPF_Hexen) return nullptr;
    for (int g = 0; g < gen_line_count; g++)
    {
        const gen_line_c &gl = gen_line_table[g];
        if (type >= gl.base && type < gl.base + gl.length) return &gl;
    }
    return nullptr;
}

// Whether the game or port defines the type.
static bool TypeKnown(int type)
{
    return line_type_table.count(type) || GeneralizedRange(type);
}

// What the tag field of a DOOM-format linedef of the type holds: a sector tag unless the record's first
// argument name says otherwise.
static tag_use_e DoomTagUse(int type)
{
    if (type <= 0) return TAG_SECTOR; // an untyped line's tag still pairs a sector
    auto it = line_type_table.find(type);
    if (it == line_type_table.end() || !it->second->args[0]) return TAG_SECTOR;
    return ArgUse(it->second->args[0]);
}

// Whether a linedef of the type acts without a tag: a generalised type by the keyword of its trigger
// (the manual D1 and DR act on the sector behind), any other by its description's first character.
static bool TypeNeedsNoTag(int type)
{
    if (const gen_line_c *gl = GeneralizedRange(type))
    {
        if (gl->num_fields == 0) return false;
        const gen_field_c &trigger = gl->fields[0];
        int v = ((type - gl->base) & trigger.mask) >> trigger.shift;
        return v < trigger.num_keywords && trigger.keywords[v][0] == 'D';
    }
    // an unknown type is reported as such by the linedef checks; nothing says it wants a tag
    if (!TypeKnown(type)) return true;
    const line_type_c *info = line_type_table.find(type)->second;
    const char *desc = info->desc;
    char c = desc ? desc[0] : 0;
    if (c == 'D' || c == '-' || (c >= 'a' && c <= 'z')) return true;
    // in a Hexen or UDMF map the tag field is the first argument, a tag only when so named
    return ReadsArguments(type) && ArgUse(info->args[0]) != TAG_SECTOR;
}

// Calls fn(tag) for every sector tag above 0 that the linedef names.
template <typename F> static void ForEachSectorTag(const LineDef *L, F fn)
{
    // (an untyped line's tag is where ApplyTag puts it, and it pairs a sector in any format)
    if (!ReadsArguments(L->type))
    {
        if (L->tag > 0 && DoomTagUse(L->type) == TAG_SECTOR) fn(L->tag);
        return;
    }
    const line_type_c *info = M_LineTypeInfo(L->type);
    for (int i = 0; i < 5; i++)
        if (LineArg(L, i) > 0 && ArgUse(info->args[i]) == TAG_SECTOR) fn(LineArg(L, i));
}

// A sector tag the game's engine acts on by itself, or one of its special tags.
static bool EngineSectorTag(int tag)
{
    const std::vector<int> &tags = game_misc.engine_tags;
    return SpecialSectorTag(tag) || std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void Tags_UsedRange(int *lowest, int *highest)
{
    int lo = 999999, hi = -999999;
    auto use = [&](int tag)
    {
        if (tag < lo) lo = tag;
        if (tag > hi) hi = tag;
    };
    for (const LineDef *L : LineDefs)
    {
        if (!ReadsArguments(L->type))
        {
            if (L->tag > 0) use(L->tag);
            continue;
        }
        // a speed or a script number is no tag
        const line_type_c *info = M_LineTypeInfo(L->type);
        for (int i = 0; i < 5; i++)
            if (LineArg(L, i) > 0 && ArgUse(info->args[i]) != TAG_OTHER) use(LineArg(L, i));
    }
    for (const Sector *S : Sectors)
        if (S->tag > 0 && !SpecialSectorTag(S->tag)) use(S->tag);
    if (hi < lo) lo = hi = 0;
    *lowest = lo;
    *highest = hi;
}

void Tags_ApplyToSelection(int tag)
{
    BA_Begin();
    BA_MessageForSelection("new tag for", edit.Selected, "");
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
    {
        if (edit.mode == OBJ_LINEDEFS)
            BA_ChangeLD(*it, LineDef::F_TAG, tag);
        else if (edit.mode == OBJ_SECTORS)
            BA_ChangeSEC(*it, Sector::F_TAG, tag);
    }
    BA_End();
}

void CMD_ApplyTag()
{
    if (edit.mode != OBJ_LINEDEFS && edit.mode != OBJ_SECTORS)
    {
        Beep("ApplyTag: wrong mode");
        return;
    }

    const char *what = CmdArg_Param[0];
    int offset;
    if (!what[0] || y_stricmp(what, "fresh") == 0)
        offset = 1;
    else if (y_stricmp(what, "last") == 0)
        offset = 0;
    else
    {
        Beep("ApplyTag: unknown keyword: %s\n", what);
        return;
    }

    int unselect = Edit_SelectHighlight();
    if (unselect == 2)
    {
        Beep("ApplyTag: nothing selected");
        return;
    }

    int lowest, highest;
    Tags_UsedRange(&lowest, &highest);
    int tag = highest + offset;
    if (tag <= 0)
        Beep("No last tag");
    else if (tag > 32767)
        Beep("Out of tag numbers");
    else
        Tags_ApplyToSelection(tag);

    if (unselect == 1) Edit_ClearSelection(true);
}

//------------------------------------------------------------------------------------------------------
// Finders

void Tags_FindMissingTag(sel_set_c &lines)
{
    lines.change_type(OBJ_LINEDEFS);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (L->type > 0 && L->tag <= 0 && !TypeNeedsNoTag(L->type)) lines.set(n);
    }
}

void Tags_FindUnmatchedLines(sel_set_c &lines)
{
    lines.change_type(OBJ_LINEDEFS);
    std::unordered_set<int> sector_tags;
    for (const Sector *S : Sectors)
        sector_tags.insert(S->tag);
    // a tag that names linedefs is matched by another linedef of that tag
    std::unordered_map<int, int> line_tag_count;
    for (const LineDef *L : LineDefs)
        if (L->tag > 0) line_tag_count[L->tag]++;
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (L->type <= 0) continue;
        bool lonely = false;
        if (ReadsArguments(L->type))
            ForEachSectorTag(L, [&](int tag) { lonely |= !sector_tags.count(tag); });
        else if (DoomTagUse(L->type) == TAG_LINE)
            lonely = L->tag > 0 && line_tag_count[L->tag] < 2;
        // a type that acts without a tag reads none, so an unmatched tag of it breaks nothing
        else if (!TypeNeedsNoTag(L->type))
            ForEachSectorTag(L, [&](int tag) { lonely |= !sector_tags.count(tag); });
        if (lonely) lines.set(n);
    }
}

void Tags_FindUnmatchedSectors(sel_set_c &sectors)
{
    sectors.change_type(OBJ_SECTORS);
    std::unordered_set<int> line_tags;
    for (const LineDef *L : LineDefs)
        ForEachSectorTag(L, [&](int tag) { line_tags.insert(tag); });
    // the specials of things in Hexen and UDMF maps act on sectors too
    if (Level_format != MAPF_Doom)
        for (const Thing *T : Things)
        {
            if (T->special <= 0) continue;
            const line_type_c *info = M_LineTypeInfo(T->special);
            for (int i = 0; i < 5; i++)
                if (T->args[i] > 0 && ArgUse(info->args[i]) == TAG_SECTOR) line_tags.insert(T->args[i]);
        }
    for (int s = 0; s < NumSectors; s++)
    {
        int tag = Sectors[s]->tag;
        if (tag > 0 && !EngineSectorTag(tag) && !line_tags.count(tag)) sectors.set(s);
    }
}

// Whether the map uses sector tag 666 the way the game means it.
static bool Tag666Fine()
{
    const char *map = Level_name.c_str();
    if (feature_set.tag_666 == 2) return strlen(map) == 4 && map[3] == '8';
    for (const char *name : {"E1M8", "E4M6", "E4M8", "MAP07"})
        if (y_stricmp(map, name) == 0) return true;
    for (const Thing *T : Things)
    {
        const char *desc = M_ThingTypeInfo(T->type)->desc;
        if (desc && y_stricmp(desc, "Commander Keen") == 0) return true;
    }
    return false;
}

void Tags_FindBadSpecialTags(sel_set_c &sectors)
{
    sectors.change_type(OBJ_SECTORS);
    if (feature_set.tag_666 == 0) return;
    int fine_666 = -1; // worked out at the first sector tagged 666
    for (int s = 0; s < NumSectors; s++)
    {
        int tag = Sectors[s]->tag;
        if (tag == 667)
        {
            if (y_stricmp(Level_name.c_str(), "MAP07") != 0) sectors.set(s);
        }
        else if (tag == 666)
        {
            if (fine_666 < 0) fine_666 = Tag666Fine() ? 1 : 0;
            if (!fine_666) sectors.set(s);
        }
    }
}

//------------------------------------------------------------------------------------------------------
// The dialog

// The tag the dialog's Apply button gives.
static int fresh_tag = 0;

static check_result_e Apply()
{
    Tags_ApplyToSelection(fresh_tag);
    // closes the dialog as its OK button does
    return CHECK_OK;
}

static int Count(void (*finder)(sel_set_c &), obj_kind_e kind)
{
    return Checks_Count(kind, finder);
}

static void AddLines(check_dialog_c &d)
{
    Checks_AddTest(d, Count(&Tags_FindMissingTag, OBJ_LINEDEFS), "No linedefs missing a needed tag",
                   "%d linedefs missing a needed tag", 2, 320,
                   {"Show", &Checks_Show<'l', &Tags_FindMissingTag>});
    Checks_AddTest(d, Count(&Tags_FindUnmatchedLines, OBJ_LINEDEFS),
                   "No tagged linedefs w/o a matching sector", "%d tagged linedefs w/o a matching sector", 2,
                   350, {"Show", &Checks_Show<'l', &Tags_FindUnmatchedLines>});
    Checks_AddTest(d, Count(&Tags_FindUnmatchedSectors, OBJ_SECTORS),
                   "No tagged sectors w/o a matching linedef", "%d tagged sectors w/o a matching linedef", 1,
                   350, {"Show", &Checks_Show<'s', &Tags_FindUnmatchedSectors>});
    Checks_AddTest(d, Count(&Tags_FindBadSpecialTags, OBJ_SECTORS),
                   "No sectors with tag 666 or 667 used on the wrong map",
                   "%d sectors have an invalid 666/667 tag", 1, 350,
                   {"Show", &Checks_Show<'s', &Tags_FindBadSpecialTags>});

    d.AddSpace(10);

    int lowest, highest;
    Tags_UsedRange(&lowest, &highest);
    if (highest <= 0)
        d.AddEntry("No tags are in use", 0);
    else
    {
        char text[1024];
        snprintf(text, sizeof(text), "Lowest tag: %d   Highest tag: %d", lowest, highest);
        d.AddEntry(text, 0);
    }

    if ((edit.mode == OBJ_LINEDEFS || edit.mode == OBJ_SECTORS) && edit.Selected->notempty())
    {
        d.AddSpace(10);
        fresh_tag = highest + 1;
        if (fresh_tag == 666) fresh_tag = 670;
        d.AddEntry("Apply a fresh tag to the selection", 0, 250, {"Apply", &Apply});
    }
}

check_result_e Checks_Tags(int min_severity)
{
    return Checks_Run(520, 326, "Check : Tags", "Tag test results", min_severity, &AddLines);
}
