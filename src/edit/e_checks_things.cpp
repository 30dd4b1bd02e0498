// The thing group of the map checks: its finders, repairs and dialog lines. Stuck actors are found
// against a block grid of the linedefs and against the things sorted by x, so only walls and things
// within reach of each actor are tested.
#include "edit/e_checks_things.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_checks_grid.h"
#include "edit/e_objects.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "document/m_features.h"
#include "game/m_game.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

// Tests the things of the loaded map, fills a selection with the numbers of those that fail, and
// repairs some of the failures. The finders only read the map; each repair runs its own search
// again and changes the map between BA_Begin and BA_End. AddLines ties finders and repairs to the
// buttons of the dialog that Checks_Things runs. Positions are stored in 1/4096 of a map unit, so
// they are divided by 4096 before a radius is added. The options bits have two layouts, chosen by
// HexenOptions, and the finders and repairs have to read them alike.
static bool DescStartsUnknown(const char *desc)
{
    return desc && strncmp(desc, "UNKNOWN", 7) == 0;
}
static bool IsPlayer(const thing_type_c *info)
{
    return info->group == 'p';
}
static bool IsMonster(const thing_type_c *info)
{
    return info->group == 'm';
}
// The stuck finder reports a pair only if at least one of the two is an actor; other blocking
// things matter to it only as obstacles.
static bool IsActor(const thing_type_c *info)
{
    return IsPlayer(info) || IsMonster(info);
}

// A monster's reach is its radius less 8, never below 4.
static int ShrunkRadius(int r)
{
    // A radius of 20 gives 12, while a radius of 10 would give 2 and is raised to 4.
    return std::max(r - 8, 4);
}

// UDMF maps keep their options in the Doom layout, so only Hexen maps use the Hexen rule.
static bool HexenOptions()
{
    return Level_format == MAPF_Hexen;
}

//------------------------------------------------------------------------------------------------------
// Finders

void Things_FindUnknown(sel_set_c &out, std::map<int, int> &types)
{
    out.change_type(OBJ_THINGS);
    types.clear();
    for (int n = 0; n < NumThings; n++)
    {
        // The type record is used without a null test here and in the other finders, so they rely
        // on M_ThingTypeInfo returning a record for unknown types too, with a description that
        // starts with UNKNOWN.
        if (!DescStartsUnknown(M_ThingTypeInfo(Things[n]->type)->desc)) continue;
        out.set(n);
        types[Things[n]->type]++;
    }
}

// Treats both things as squares around their positions. They are stuck when the squares overlap,
// neither type's overlap flag excuses it, and at least one game setting spawns both. The caller
// passes two different numbers, or the assertion fails.
bool ThingStuckInThing(int T1, const thing_type_c *info1, int T2, const thing_type_c *info2)
{
    SYS_ASSERT(T1 != T2);
    bool actor1 = IsActor(info1), actor2 = IsActor(info2);
    if (!actor1 && !actor2) return false;

    int r1 = info1->radius, r2 = info2->radius;
    // At most one of the two radii is shrunk, and none when a monster meets a player. Two monsters
    // of radius 20 get reaches of 12 and 20, so they overlap when nearer than 32 units on both
    // axes.
    if (IsMonster(info1) && !IsPlayer(info2))
        r1 = ShrunkRadius(r1);
    else if (!actor1 && IsMonster(info2))
        r2 = ShrunkRadius(r2);

    const Thing *A = Things[T1], *B = Things[T2];
    double x1 = A->x / 4096.0, y1 = A->y / 4096.0, x2 = B->x / 4096.0, y2 = B->y / 4096.0;
    // Each comparison uses >=, so squares that merely touch are apart: with reaches of 16 and 16,
    // things 32 units apart on one axis pass, and things 31 apart on both axes overlap.
    if (x1 - r1 >= x2 + r2 || y1 - r1 >= y2 + r2 || x2 - r2 >= x1 + r1 || y2 - r2 >= y1 + r1) return false;

    // The flag excuses an overlap only when the other thing is an actor, which is why each type's
    // flag is paired with the opposite actor test.
    if ((info1->flags & TF_PLAYER_OVERLAP_OK) && actor2) return false;
    if ((info2->flags & TF_PLAYER_OVERLAP_OK) && actor1) return false;

    if (HexenOptions())
    {
        // 0x7E7 is 0x07, 0xE0 and 0x700 together, so a player is present in all three groups. The
        // pair clashes only when the things share a bit in each group; one group without a common
        // bit means they never meet.
        int e1 = IsPlayer(info1) ? (A->options | 0x7E7) : A->options;
        int e2 = IsPlayer(info2) ? (B->options | 0x7E7) : B->options;
        int d = e1 & e2;
        return (d & 0x07) && (d & 0xE0) && (d & 0x700);
    }
    // the exclusion bits turned into inclusion bits; a player start is everywhere
    int e1 = IsPlayer(info1) ? (A->options | 0x77) : (A->options ^ 0x70);
    int e2 = IsPlayer(info2) ? (B->options | 0x77) : (B->options ^ 0x70);
    // Options 0x37 and 0x47 become 0x47 and 0x37, whose common bits are 0x07. Nothing is left
    // under 0x70, so these two are never in the same game and are not stuck.
    int d = e1 & e2;
    return (d & 0x07) && (d & 0x70);
}

// Whether the linedef (ends in map units) meets the box; edges count as inside.
static bool LineTouchesBox(double lx1, double ly1, double lx2, double ly2, double x1, double y1, double x2,
                           double y2)
{
    auto inside = [&](double x, double y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    // An end inside the box settles it. Past this point both ends are outside, so the line can
    // only meet the box by crossing one of its edges.
    if (inside(lx1, ly1) || inside(lx2, ly2)) return true;

    for (double ey : {y1, y2})
    {
        // The ends must lie on different sides of the edge, which also proves ly1 and ly2 differ,
        // so the division below cannot be by zero. A horizontal line fails here for both values
        // and is left to the loop over the x edges.
        if ((ly1 > ey) != (ly2 > ey))
        {
            double x = lx1 + (lx2 - lx1) * (ey - ly1) / (ly2 - ly1);
            if (x >= x1 && x <= x2) return true;
        }
    }
    for (double ex : {x1, x2})
    {
        if ((lx1 > ex) != (lx2 > ex))
        {
            double y = ly1 + (ly2 - ly1) * (ex - lx1) / (lx2 - lx1);
            if (y >= y1 && y <= y2) return true;
        }
    }
    return false;
}

// Whether a linedef can hold an actor: one side at least, and not an opening of 36 or more.
static bool LineBlocksActors(const LineDef *L)
{
    if (L->right < 0 && L->left < 0) return false;
    if (L->right >= 0 && L->left >= 0)
    {
        // an opening is only measured between two real sectors
        if (is_sidedef(L->right) && is_sidedef(L->left) && is_sector(SideDefs[L->right]->sector) &&
            is_sector(SideDefs[L->left]->sector))
        {
            // The opening runs from the higher floor to the lower ceiling. With floors 0 and 24
            // and ceilings 128 and 56 it is 56 - 24 = 32, so the line blocks. A two-sided line
            // with a broken side or sector reference skips this and counts as blocking.
            const Sector *F = Sectors[SideDefs[L->right]->sector], *B = Sectors[SideDefs[L->left]->sector];
            int opening = std::min(F->ceil_h, B->ceil_h) - std::max(F->floor_h, B->floor_h);
            if (opening >= 36) return false;
        }
    }
    return true;
}

void Things_FindStuck(sel_set_c &out)
{
    out.change_type(OBJ_THINGS);

    // The blocking things of known type, in ascending number order. Obstacles that are not actors
    // are included, because the pair search needs them.
    std::vector<int> cands;
    std::vector<const thing_type_c *> info((size_t)NumThings, nullptr);
    for (int n = 0; n < NumThings; n++)
    {
        const thing_type_c *t = M_ThingTypeInfo(Things[n]->type);
        // Filled for each thing, candidate or not, so that info can be indexed by thing number.
        info[n] = t;
        if (!(t->flags & TF_NONBLOCKING) && !DescStartsUnknown(t->desc)) cands.push_back(n);
    }
    if (cands.empty()) return;

    // walls: only the blocking lines, filed by their boxes
    std::vector<int> walls;
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        // The vertex tests are needed because the wall search below reads both ends of a line
        // without checking them again.
        if (is_vertex(L->start) && is_vertex(L->end) && LineBlocksActors(L)) walls.push_back(n);
    }
    check_line_grid_c grid(walls);

    for (int T : cands)
    {
        const thing_type_c *t = info[T];
        if (!IsActor(t)) continue;
        int r = IsMonster(t) ? ShrunkRadius(t->radius) : t->radius;
        // One unit is taken off because LineTouchesBox counts edges as inside; an actor standing
        // flush against a wall would otherwise be stuck. A monster of radius 20 has a reach of 12
        // and is tested with a box of 11 units each way.
        double e = r - 1;
        double x = Things[T]->x / 4096.0, y = Things[T]->y / 4096.0;
        double bx1 = x - e, by1 = y - e, bx2 = x + e, by2 = y + e;

        // the query is widened by a unit: the exact test below decides
        auto stored = [](double v) { return (int64_t)std::floor(v * 4096.0); };
        bool stuck = false;
        grid.ForEachNear(stored(bx1) - 4096, stored(by1) - 4096, stored(bx2) + 4096, stored(by2) + 4096,
                         [&](int n)
                         {
                             const LineDef *L = LineDefs[n];
                             const Vertex *s = Vertices[L->start], *v = Vertices[L->end];
                             if (LineTouchesBox(s->x / 4096.0, s->y / 4096.0, v->x / 4096.0, v->y / 4096.0,
                                                bx1, by1, bx2, by2))
                                 stuck = true;
                             // Returns false once a touching wall is known, since one is enough.
                             return !stuck;
                         });
        if (stuck) out.set(T);
    }

    // pairs: two squares only overlap when both their x and their y are nearer than the two largest
    // radii, so each thing is tested against the things of its own and the neighbouring blocks of a
    // grid that wide, each pair once, from its lower-numbered thing
    int max_r = 4; // a monster's reach never drops below 4, even from a smaller radius
    for (int T : cands)
        max_r = std::max(max_r, (int)info[T]->radius);
    // With a largest radius of 64 the blocks are 128 units wide. Two overlapping things are then
    // less than 128 apart on each axis, so their block numbers differ by at most one.
    const double block = 2.0 * max_r;
    // Both halves pass through uint32_t so that a negative block number keeps to its own 32 bits;
    // a sign-extended by would overwrite the half that holds bx.
    auto key = [](int bx, int by) { return (int64_t)(((uint64_t)(uint32_t)bx << 32) | (uint32_t)by); };
    // Rounds down rather than towards zero, so positions just left and right of 0 fall into blocks
    // -1 and 0 instead of sharing a block of double width.
    auto block_of = [block](int coord) { return (int)std::floor(coord / 4096.0 / block); };

    std::vector<std::pair<int64_t, int>> filed;
    filed.reserve(cands.size());
    for (int T : cands)
        filed.push_back({key(block_of(Things[T]->x), block_of(Things[T]->y)), T});
    // Sorting puts the things of one block side by side, which the lower_bound search below
    // depends on. INT_MIN as the second value makes that search land on the first thing of the
    // block.
    std::sort(filed.begin(), filed.end());

    for (int T1 : cands)
    {
        // A thing already stuck in a wall needs no second reason; its pairs are not searched, so
        // its partner is not reported through it.
        if (out.get(T1)) continue;
        int bx = block_of(Things[T1]->x), by = block_of(Things[T1]->y);
        bool stuck = false;
        for (int dx = -1; dx <= 1 && !stuck; dx++)
            for (int dy = -1; dy <= 1 && !stuck; dy++)
            {
                auto it = std::lower_bound(filed.begin(), filed.end(),
                                           std::make_pair(key(bx + dx, by + dy), INT_MIN));
                for (; it != filed.end() && it->first == key(bx + dx, by + dy); ++it)
                {
                    int T2 = it->second;
                    // T2 > T1 takes each pair once and also keeps a thing from being tested
                    // against itself, which the assertion in ThingStuckInThing forbids.
                    if (T2 > T1 && ThingStuckInThing(T1, info[T1], T2, info[T2]))
                    {
                        stuck = true;
                        break;
                    }
                }
            }
        if (stuck) out.set(T1);
    }
}

void Things_FindInVoid(sel_set_c &out)
{
    out.change_type(OBJ_THINGS);
    // which sector holds a point is found through the lines; broken ones are the sector group's finding
    if (Checks_LevelHasBrokenLines()) return;
    for (int n = 0; n < NumThings; n++)
    {
        double x = Things[n]->x / 4096.0, y = Things[n]->y / 4096.0;
        obj_ref_c sec;
        GetNearObject(sec, OBJ_SECTORS, x, y);
        if (sec.valid()) continue;
        if (M_ThingTypeInfo(Things[n]->type)->flags & TF_VOID_OK) continue;

        // A thing at or just outside a sector's border is let off: one at (100, 100) is also tried
        // at (104, 104), (96, 104), (104, 96) and (96, 96), and a sector at one of them is enough.
        static const double probes[4][2] = {{4, 4}, {-4, 4}, {4, -4}, {-4, -4}};
        bool near_sector = false;
        for (const auto &p : probes)
        {
            GetNearObject(sec, OBJ_SECTORS, x + p[0], y + p[1]);
            if (sec.valid())
            {
                near_sector = true;
                break;
            }
        }
        if (!near_sector) out.set(n);
    }
}

// Whether no skill or mode would spawn the thing, by the options rule of the map's format.
static bool Unspawnable(const Thing *T)
{
    int opt = T->options;
    // Each of the three groups needs a bit. Options 0x107 have one under 0x07 and one under 0x700
    // but none under 0xE0, so the thing cannot spawn.
    if (HexenOptions()) return !(opt & 0x07) || !(opt & 0x700) || !(opt & 0xE0);
    // The 0x70 bits exclude here, so only all three together rule a thing out: 0x77 is
    // unspawnable, 0x37 is not. They count only when the feature set has them.
    return !(opt & 0x07) || (feature_set.coop_dm_flags && (opt & 0x70) == 0x70);
}

void Things_FindUnspawnable(sel_set_c &out)
{
    out.change_type(OBJ_THINGS);
    for (int n = 0; n < NumThings; n++)
    {
        const Thing *T = Things[n];
        if (T->type == 32000 || !Unspawnable(T)) continue;
        if ((T->type >= 1 && T->type <= 4) || T->type == 11) continue;
        const char *desc = M_ThingTypeInfo(T->type)->desc;
        if (desc && (strstr(desc, "Polyobj") || strstr(desc, "PolyObj") || strstr(desc, "Snd") ||
                     strstr(desc, "Sound")))
            continue;
        out.set(n);
    }
}

// Player starts are recorded as bits, so duplicates leave no trace: types 1, 3 and 3 give 1 + 4 =
// 5. Deathmatch starts are counted one by one. The pointer must not be null.
int Things_CountPlayerStarts(int *dm_count)
{
    int mask = 0;
    *dm_count = 0;
    for (const Thing *T : Things)
    {
        if (T->type >= 1 && T->type <= 4) mask |= 1 << (T->type - 1);
        if (T->type == 11) (*dm_count)++;
    }
    return mask;
}

//------------------------------------------------------------------------------------------------------
// Repairs

void Things_RemoveUnknown()
{
    sel_set_c found(OBJ_THINGS);
    std::map<int, int> types;
    Things_FindUnknown(found, types);

    // Leaving before BA_Begin keeps an empty step out of the undo history; the other repairs do
    // the same.
    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed unknown things");
    Objs_DeleteSelection(found);
    BA_End();
}

void Things_RemoveInVoid()
{
    sel_set_c found(OBJ_THINGS);
    Things_FindInVoid(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed things in the void");
    Objs_DeleteSelection(found);
    BA_End();
}

// The options the spawn-flag repair gives a thing (its own when nothing changes).
static int SpawnableOptions(const Thing *T)
{
    int opt = T->options;
    if (T->type == 32000) return opt;
    // Only a group that blocks spawning is changed, and then all of its bits are set; a group with
    // at least one bit keeps its setting. In the Doom layout the 0x70 bits are cleared instead, as
    // they exclude.
    if (!(opt & 0x07)) opt |= 0x07;
    if (HexenOptions())
    {
        if (!(opt & 0x700)) opt |= 0x700;
        if (!(opt & 0xE0)) opt |= 0xE0;
    }
    else if (feature_set.coop_dm_flags && (opt & 0x70) == 0x70)
        opt &= ~0x70;
    return opt;
}

void Things_FixUnspawnable()
{
    bool any = false;
    // A first pass without changes, to learn whether an undo group is needed at all.
    for (const Thing *T : Things)
        any = any || SpawnableOptions(T) != T->options;
    if (!any) return;

    BA_Begin();
    BA_Message("fixed unspawnable things");
    for (int n = 0; n < NumThings; n++)
    {
        int opt = SpawnableOptions(Things[n]);
        if (opt != Things[n]->options) BA_ChangeTH(n, Thing::F_OPTIONS, opt);
    }
    BA_End();
}

//------------------------------------------------------------------------------------------------------
// The dialog

static void FillUnknown(sel_set_c &sel)
{
    std::map<int, int> types;
    Things_FindUnknown(sel, types);
}

static check_result_e LogUnknown()
{
    sel_set_c found(OBJ_THINGS);
    std::map<int, int> types;
    Things_FindUnknown(found, types);
    Checks_LogCounts("Unknown Things:\n", types);
    return CHECK_SHOW;
}

static int Count(void (*finder)(sel_set_c &))
{
    return Checks_Count(OBJ_THINGS, finder);
}

static void AddStartLines(check_dialog_c &d)
{
    if (feature_set.no_need_players)
    {
        d.AddEntry("Player starts not needed, no check done", 0);
        return;
    }

    int dm = 0;
    int mask = Things_CountPlayerStarts(&dm);
    // Only the first gap is named, in player order. With starts 1 and 4 the mask is 9, and the
    // line reports player 2 although player 3 is missing too. A missing player 1 start gets the
    // higher severity.
    if (!(mask & 1))
        d.AddEntry("Player 1 start is missing!", 2);
    else if (!(mask & 2))
        d.AddEntry("Player 2 start is missing", 1);
    else if (!(mask & 4))
        d.AddEntry("Player 3 start is missing", 1);
    else if (mask & 8)
        d.AddEntry("Found all 4 player starts", 0);
    else
        d.AddEntry("Player 4 start is missing", 1);

    char text[1024];
    int lo = game_misc.min_dm_starts, hi = game_misc.max_dm_starts;
    // Zero is tested first, so a map without deathmatch starts gets this line even where the
    // minimum is 0.
    if (dm == 0)
        d.AddEntry("Map is missing deathmatch starts", 1);
    else if (dm < lo)
    {
        snprintf(text, sizeof(text), "Found %d deathmatch starts -- need at least %d", dm, lo);
        d.AddEntry(text, 1);
    }
    else if (dm > hi)
    {
        snprintf(text, sizeof(text), "Found %d deathmatch starts -- maximum is %d", dm, hi);
        d.AddEntry(text, 2);
    }
    else
    {
        snprintf(text, sizeof(text), "Found %d deathmatch starts -- OK", dm);
        d.AddEntry(text, 0);
    }
}

// Finders and repairs are template arguments, so each button gets a plain function of its own and
// needs no stored state.
static void AddLines(check_dialog_c &d)
{
    sel_set_c found(OBJ_THINGS);
    std::map<int, int> types;
    Things_FindUnknown(found, types);
    Checks_AddTest(d, (int)types.size(), "No unknown thing types", "%d unknown things", 2, 200,
                   {"Show", &Checks_Show<'t', &FillUnknown>}, {"Log", &LogUnknown},
                   {"Remove", &Checks_Repair<&Things_RemoveUnknown>});
    Checks_AddTest(d, Count(&Things_FindStuck), "No stuck actors", "%d stuck actors", 2, 200,
                   {"Show", &Checks_Show<'t', &Things_FindStuck>});
    Checks_AddTest(d, Count(&Things_FindInVoid), "No things in the void", "%d things in the void", 1, 200,
                   {"Show", &Checks_Show<'t', &Things_FindInVoid>},
                   {"Remove", &Checks_Repair<&Things_RemoveInVoid>});
    Checks_AddTest(d, Count(&Things_FindUnspawnable), "No unspawnable things -- skill flags are OK",
                   "%d unspawnable things", 1, 200, {"Show", &Checks_Show<'t', &Things_FindUnspawnable>},
                   {"Fix", &Checks_Repair<&Things_FixUnspawnable>});

    d.AddSpace(10);
    AddStartLines(d);
}

check_result_e Checks_Things(int min_severity)
{
    return Checks_Run(520, 316, "Check : Things", "Thing test results", min_severity, &AddLines);
}
