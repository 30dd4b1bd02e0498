// The flood searches over the map's connectivity: following a chain of linedefs (LIN_SelectPath), growing
// a group of neighbouring sectors with shared properties (SEC_SelectGroup), and the sound propagation
// from a source sector with its cached result for the "Sound" render mode.
#include "edit/e_path.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "game/m_game.h"

#include <algorithm>
#include <cstdlib>

// Searches the map's connectivity in three ways. Sound spreads over sectors by raising levels
// across two-sided lines until a pass changes nothing, and the combined answer is cached until the
// stale flag, the sector count or the source changes. A path grows from both ends of a linedef
// while exactly one line continues it. A group grows over neighbouring sectors with the same
// repeated passes. Both commands gather their finds in a set of their own and only then touch the
// selection.
std::vector<uint8_t> sound_levels_closed;
std::vector<uint8_t> sound_levels_open;
std::vector<uint8_t> sound_result;
int sound_source_sector = -1;

// ---- sound propagation ---------------------------------------------------------------------------------

void CalcPropagation(std::vector<uint8_t> &levels, bool ignore_heights)
{
    // The vector must already have one entry per sector, since it is indexed by sector number and
    // not resized here; SoundProp_Get sees to that.
    std::fill(levels.begin(), levels.end(), 0);
    if (sound_source_sector >= 0 && sound_source_sector < (int)levels.size()) levels[sound_source_sector] = 2;

    bool changed = true;
    // One pass is not enough, because a line far from the source may come before a near one in
    // number order. Levels only rise and never pass 2, so the loop ends.
    while (changed)
    {
        changed = false;
        for (const LineDef *L : LineDefs)
        {
            if (!L->TwoSided()) continue;
            int sec1 = L->Right()->sector, sec2 = L->Left()->sector;
            SYS_ASSERT(sec1 >= 0);
            SYS_ASSERT(sec2 >= 0);
            const Sector *s1 = Sectors[sec1], *s2 = Sectors[sec2];

            // The opening runs from the higher floor to the lower ceiling. Floors 0 and 72 with
            // ceilings 128 and 72 give 72 <= 72, so nothing passes.
            if (!ignore_heights && std::min(s1->ceil_h, s2->ceil_h) <= std::max(s1->floor_h, s2->floor_h))
                continue;

            // The first line with this flag lowers 2 to 1. A second would give 0, which is no gain
            // over an untouched sector, so the sound ends there.
            int cost = (L->flags & 0x40) ? 1 : 0;
            // Both references name the same entry when a line has one sector on both sides;
            // neither branch can then raise it.
            uint8_t &l1 = levels[sec1], &l2 = levels[sec2];
            if (l1 > l2)
            {
                int want = l1 - cost;
                if (want > l2)
                {
                    l2 = (uint8_t)want;
                    changed = true;
                }
            }
            else
            {
                int want = l2 - cost;
                if (want > l1)
                {
                    l1 = (uint8_t)want;
                    changed = true;
                }
            }
        }
    }
}

const std::vector<uint8_t> &SoundProp_Get(int source)
{
    // A changed sector count forces a recomputation even when the stale flag is clear and the
    // source is the same.
    if ((int)sound_result.size() != NumSectors)
    {
        sound_levels_closed.assign(NumSectors, 0);
        sound_levels_open.assign(NumSectors, 0);
        sound_result.assign(NumSectors, 0);
    }
    else if (!sound_cache_stale && source == sound_source_sector)
        return sound_result;

    sound_source_sector = source;
    sound_cache_stale = false;
    CalcPropagation(sound_levels_closed, false);
    CalcPropagation(sound_levels_open, true);

    // The first flood crosses a subset of the second one's lines, so a never exceeds b. Levels 0
    // and 2 give 1 (only past closed openings), 1 and 2 give 2, and 2 and 2 give 3.
    for (int s = 0; s < NumSectors; s++)
    {
        int a = sound_levels_closed[s], b = sound_levels_open[s];
        if (a == b)
            sound_result[s] = (uint8_t)(a == 0 ? 0 : a == 1 ? 2 : 3);
        else if (a == 0 || b == 0)
            sound_result[s] = 1;
        else
            sound_result[s] = 2;
    }
    return sound_result;
}

// ---- paths ------------------------------------------------------------------------------------------------

// The texture a path of the same texture follows from the start line; -2 when the start line has no right
// side (then only lines without one match).
static int PathReferenceTexture(const LineDef *S)
{
    const SideDef *R = S->Right(), *Lf = S->Left();
    if (!R) return -2;
    if (!Lf) return R->mid_tex;
    const Sector *rs = R->GetSector(), *ls = Lf->GetSector();
    // A floor step shows on the side with the lower floor: left floor 0 and right floor 16 take
    // the left side's lower texture. It is preferred to a ceiling step, which shows on the side
    // with the higher ceiling.
    if (rs->floor_h != ls->floor_h) return ls->floor_h < rs->floor_h ? Lf->lower_tex : R->lower_tex;
    if (rs->ceil_h != ls->ceil_h) return rs->ceil_h > ls->ceil_h ? R->upper_tex : Lf->upper_tex;
    return R->lower_tex;
}

// Whether the line shows the reference texture. A two-sided line may match on its ceiling step or
// its floor step, and one without any height difference matches nothing.
static bool PathSameTexture(const LineDef *C, int ref)
{
    const SideDef *R = C->Right(), *Lf = C->Left();
    if (ref == -2) return R == nullptr;
    if (!R) return false;
    if (!Lf) return R->mid_tex == ref;

    const Sector *rs = R->GetSector(), *ls = Lf->GetSector();
    if (rs->ceil_h != ls->ceil_h)
    {
        int upper = rs->ceil_h > ls->ceil_h ? R->upper_tex : Lf->upper_tex;
        if (upper == ref) return true;
    }
    if (rs->floor_h != ls->floor_h)
    {
        int lower = rs->floor_h < ls->floor_h ? R->lower_tex : Lf->lower_tex;
        if (lower == ref) return true;
    }
    return false;
}

bool PathNextLine(int cur_line, int vertex, int *next_line, int *next_vertex, int flags, int start_line)
{
    *next_line = -1;
    *next_vertex = -1;
    // The reference comes from the start line rather than the current one, so every line added is
    // held to the same texture.
    int ref = (flags & PATH_SAME_TEX) ? PathReferenceTexture(LineDefs[start_line]) : 0;
    int found = 0;

    for (int n = 0; n < NumLineDefs; n++)
    {
        if (n == cur_line) continue;
        const LineDef *L = LineDefs[n];
        if ((flags & PATH_ONE_SIDED) && !(L->right >= 0 && L->left < 0)) continue;

        // Lines that fail the flags are not counted, so a vertex with one matching and one unlike
        // line is no fork. A zero-length line at the vertex matches at both ends and does count as
        // one.
        for (int end = 0; end < 2; end++)
        {
            int at = end == 0 ? L->start : L->end;
            if (at != vertex) continue;
            if ((flags & PATH_SAME_TEX) && !PathSameTexture(L, ref)) continue;
            if (++found > 1) return false; // the path forks
            *next_line = n;
            *next_vertex = end == 0 ? L->end : L->start;
        }
    }
    return found == 1;
}

void PathExtend(int start_line, int vertex, sel_set_c &path, int flags)
{
    int cur = start_line, next, far;
    while (PathNextLine(cur, vertex, &next, &far, flags, start_line))
    {
        // The start line must be in the set before the call, so that coming back round to it ends
        // the walk.
        if (path.get(next)) break; // closed into a loop
        path.set(next);
        cur = next;
        vertex = far;
    }
}

// Steps 5 and 6 of both selecting commands: the found set is added to or taken from the selection.
static void ApplyFound(const sel_set_c &found, bool fresh, bool unselect)
{
    Edit_ClearSelectionIfPending();
    // The callers never set both flags, since they only unselect when "/fresh" is absent.
    if (fresh) Edit_ClearSelection(false);
    if (unselect)
        edit.Selected->unmerge(found);
    else
        edit.Selected->merge(found);
    Edit_Redraw();
}

void CMD_LIN_SelectPath()
{
    if (edit.mode != OBJ_LINEDEFS || !edit.highlight.valid())
    {
        Beep("No highlighted line");
        return;
    }
    int start = edit.highlight.num;
    const LineDef *S = LineDefs[start];

    bool fresh = Exec_HasFlag("/fresh");
    bool same_tex = Exec_HasFlag("/sametex");
    int flags = same_tex ? PATH_SAME_TEX : 0;
    if (Exec_HasFlag("/onesided"))
    {
        // A start line that is not one-sided ends the command with the selection untouched.
        if (S->right < 0 || S->left >= 0) return;
        flags |= PATH_ONE_SIDED;
    }

    // The highlighted line decides for the whole path: if it was selected, every line found is
    // taken out.
    bool unselect = !fresh && edit.Selected->get(start);

    sel_set_c path(OBJ_LINEDEFS);
    path.set(start);
    PathExtend(start, S->start, path, flags);
    // On a closed path the first call has already gathered the whole loop, so this one stops at
    // its first step.
    PathExtend(start, S->end, path, flags);

    ApplyFound(path, fresh, unselect);
}

static bool SectorClosed(const Sector *S)
{
    return S->floor_h >= S->ceil_h;
}

// Whether the group may grow across a two-sided line between sectors a and b.
static bool GroupMayCross(const LineDef *L, const Sector *A, const Sector *B)
{
    bool doors = Exec_HasFlag("/doors");
    if (!doors && (SectorClosed(A) || SectorClosed(B))) return false;

    if (Exec_HasFlag("/can_walk"))
    {
        if (L->flags & 0x1) return false;
        // The limit holds in both directions: floors 0 and 24 connect, 0 and 25 do not. Only
        // neighbours are compared, so stairs at 0, 24 and 48 all join one group.
        if (abs(A->floor_h - B->floor_h) > 24) return false;
        // Floors 0 and 16 with ceilings 128 and 64 leave 64 - 16 = 48 to pass through. With
        // "/doors" a sector whose floor meets its ceiling is let through despite the missing
        // height.
        int gap = std::min(A->ceil_h, B->ceil_h) - std::max(A->floor_h, B->floor_h);
        bool shut = A->floor_h == A->ceil_h || B->floor_h == B->ceil_h;
        if (gap < game_misc.player_height && !(doors && shut)) return false;
    }

    if (Exec_HasFlag("/floor_h") && A->floor_h != B->floor_h) return false;
    if (Exec_HasFlag("/ceil_h") && A->ceil_h != B->ceil_h) return false;
    if (Exec_HasFlag("/floor_tex") && A->floor_tex != B->floor_tex) return false;
    if (Exec_HasFlag("/ceil_tex") && A->ceil_tex != B->ceil_tex) return false;
    if (Exec_HasFlag("/light") && A->light != B->light) return false;
    if (Exec_HasFlag("/tag") && A->tag != B->tag) return false;
    if (Exec_HasFlag("/special") && A->type != B->type) return false;
    return true;
}

void CMD_SEC_SelectGroup()
{
    if (edit.mode != OBJ_SECTORS || !edit.highlight.valid())
    {
        Beep("No highlighted sector");
        return;
    }
    int start = edit.highlight.num;
    bool fresh = Exec_HasFlag("/fresh");
    bool unselect = !fresh && edit.Selected->get(start);

    sel_set_c group(OBJ_SECTORS);
    group.set(start);

    bool changed = true;
    while (changed)
    {
        changed = false;
        for (const LineDef *L : LineDefs)
        {
            if (!L->TwoSided()) continue;
            int a = L->Right()->sector, b = L->Left()->sector;
            if (a == b || !is_sector(a) || !is_sector(b)) continue;
            bool in_a = group.get(a), in_b = group.get(b);
            // Only a line with exactly one side in the group can extend it. The group never
            // shrinks, so the passes end once no such line may be crossed.
            if (in_a == in_b) continue;
            if (!GroupMayCross(L, Sectors[a], Sectors[b])) continue;
            group.set(in_a ? b : a);
            changed = true;
        }
    }

    ApplyFound(group, fresh, unselect);
}
