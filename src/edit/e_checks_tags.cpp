// The tag group of the map checks: its finders and dialog lines, the range of tags in use, giving the
// selection a tag, and the command ApplyTag. Partners are found through sets of the tags in use, one
// pass over each kind.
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

#include <cstring>
#include <unordered_set>

// With the game's special tags on, sector tags 666 and 667 are the game's, not the map's.
static bool SpecialSectorTag(int tag)
{
    return feature_set.tag_666 != 0 && (tag == 666 || tag == 667);
}

void Tags_UsedRange(int *lowest, int *highest)
{
    int lo = 999999, hi = -999999;
    for (const LineDef *L : LineDefs)
    {
        if (L->tag <= 0) continue;
        if (L->tag < lo) lo = L->tag;
        if (L->tag > hi) hi = L->tag;
    }
    for (const Sector *S : Sectors)
    {
        if (S->tag <= 0 || SpecialSectorTag(S->tag)) continue;
        if (S->tag < lo) lo = S->tag;
        if (S->tag > hi) hi = S->tag;
    }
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
        if (L->type <= 0 || L->tag > 0) continue;
        const char *desc = M_LineTypeInfo(L->type)->desc;
        char c = desc ? desc[0] : 0;
        // descriptions beginning so name types that act without a tag
        if (c == 'D' || c == '-' || (c >= 'a' && c <= 'z')) continue;
        lines.set(n);
    }
}

void Tags_FindUnmatchedLines(sel_set_c &lines)
{
    lines.change_type(OBJ_LINEDEFS);
    std::unordered_set<int> sector_tags;
    for (const Sector *S : Sectors)
        sector_tags.insert(S->tag);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (L->tag > 0 && L->type > 0 && !sector_tags.count(L->tag)) lines.set(n);
    }
}

void Tags_FindUnmatchedSectors(sel_set_c &sectors)
{
    sectors.change_type(OBJ_SECTORS);
    std::unordered_set<int> line_tags;
    for (const LineDef *L : LineDefs)
        line_tags.insert(L->tag);
    for (int s = 0; s < NumSectors; s++)
    {
        int tag = Sectors[s]->tag;
        if (tag > 0 && !SpecialSectorTag(tag) && !line_tags.count(tag)) sectors.set(s);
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

static check_result_e ShowMissing()
{
    return Checks_ShowInSelection('l', &Tags_FindMissingTag);
}
static check_result_e ShowLonelyLines()
{
    return Checks_ShowInSelection('l', &Tags_FindUnmatchedLines);
}
static check_result_e ShowLonelySectors()
{
    return Checks_ShowInSelection('s', &Tags_FindUnmatchedSectors);
}
static check_result_e ShowBadSpecial()
{
    return Checks_ShowInSelection('s', &Tags_FindBadSpecialTags);
}

static check_result_e Apply()
{
    Tags_ApplyToSelection(fresh_tag);
    // closes the dialog as its OK button does
    return CHECK_OK;
}

static int Count(void (*finder)(sel_set_c &), obj_kind_e kind)
{
    sel_set_c set(kind);
    finder(set);
    return set.count();
}

static void AddLines(check_dialog_c &d)
{
    Checks_AddTest(d, Count(&Tags_FindMissingTag, OBJ_LINEDEFS), "No linedefs missing a needed tag",
                   "%d linedefs missing a needed tag", 2, 320, {"Show", &ShowMissing});
    Checks_AddTest(d, Count(&Tags_FindUnmatchedLines, OBJ_LINEDEFS),
                   "No tagged linedefs w/o a matching sector", "%d tagged linedefs w/o a matching sector", 2,
                   350, {"Show", &ShowLonelyLines});
    Checks_AddTest(d, Count(&Tags_FindUnmatchedSectors, OBJ_SECTORS),
                   "No tagged sectors w/o a matching linedef", "%d tagged sectors w/o a matching linedef", 1,
                   350, {"Show", &ShowLonelySectors});
    Checks_AddTest(d, Count(&Tags_FindBadSpecialTags, OBJ_SECTORS),
                   "No sectors with tag 666 or 667 used on the wrong map",
                   "%d sectors have an invalid 666/667 tag", 1, 350, {"Show", &ShowBadSpecial});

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
