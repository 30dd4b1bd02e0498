// The sector group of the map checks: its finders, repairs and dialog lines. Shared sidedefs are found
// from one list of users per sidedef and open outlines from one list of lines per sector, so a whole map
// costs a few passes over the linedefs instead of every line for every sector or every pair of lines.
#include "edit/e_checks_sectors.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_objects.h"
#include "edit/e_main.h"
#include "edit/e_sector.h"
#include "edit/e_sidedefs.h"
#include "document/m_features.h"
#include "game/m_game.h"

#include <cstdint>
#include <cstring>
#include <vector>

//------------------------------------------------------------------------------------------------------
// Finders

void Sectors_FindUnclosed(sel_set_c &sectors, sel_set_c &vertices)
{
    // Follows each sector's boundary with the sector on the right. In a closed outline a vertex is
    // both reached and left again, so one with edges in a single direction is marked together with
    // the sector.
    sectors.change_type(OBJ_SECTORS);
    vertices.change_type(OBJ_VERTICES);
    if (NumVertices == 0 || NumSectors == 0) return;

    // the lines of each sector, one entry per line (a line facing it on both sides is skipped anyway)
    std::vector<int> first((size_t)NumSectors + 1, 0);
    std::vector<int> lines;
    {
        // One pass counts and a second one fills. Both must skip the same sides, or the filling
        // would run past a sector's share of lines. Counts of 3, 0 and 2 give first = 0, 3, 3, 5,
        // so sector 1 gets an empty range.
        std::vector<int> counts((size_t)NumSectors, 0);
        for (const LineDef *L : LineDefs)
        {
            int r = Checks_SectorOfSide(L, +1), l = Checks_SectorOfSide(L, -1);
            if (r >= 0) counts[r]++;
            if (l >= 0 && l != r) counts[l]++;
        }
        for (int s = 0; s < NumSectors; s++)
            first[s + 1] = first[s] + counts[s];
        lines.resize((size_t)first.back());
        // A copy that moves on as lines are entered; first has to stay intact for the walk below.
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int n = 0; n < NumLineDefs; n++)
        {
            const LineDef *L = LineDefs[n];
            int r = Checks_SectorOfSide(L, +1), l = Checks_SectorOfSide(L, -1);
            if (r >= 0) lines[fill[r]++] = n;
            if (l >= 0 && l != r) lines[fill[l]++] = n;
        }
    }

    // bit 1: a boundary edge leaves the vertex, bit 2: one arrives (walking with the sector on the right)
    std::vector<uint8_t> bits((size_t)NumVertices, 0);
    // Holds the current sector's vertices, repeats included, so that just their bits are read and
    // reset instead of the whole array.
    std::vector<int> touched;
    for (int s = 0; s < NumSectors; s++)
    {
        touched.clear();
        for (int i = first[s]; i < first[s + 1]; i++)
        {
            const LineDef *L = LineDefs[lines[i]];
            if (!is_vertex(L->start) || !is_vertex(L->end)) continue;
            // A line with the same sector on both sides is no boundary. Counted, it would set both
            // bits at both ends and could hide a gap there.
            if (L->TwoSided() && Checks_SectorOfSide(L, +1) == Checks_SectorOfSide(L, -1)) continue;
            touched.push_back(L->start);
            touched.push_back(L->end);
            if (Checks_SectorOfSide(L, +1) == s)
            {
                // With the sector on the right the edge runs from start to end; on the left side,
                // below, it runs the other way.
                bits[L->start] |= 1;
                bits[L->end] |= 2;
            }
            if (Checks_SectorOfSide(L, -1) == s)
            {
                bits[L->start] |= 2;
                bits[L->end] |= 1;
            }
        }
        for (int v : touched)
        {
            // For lines A to B and B to C with nothing back to A, A holds 1 and C holds 2, so both
            // are marked, while B holds 3 and passes.
            if (bits[v] == 1 || bits[v] == 2)
            {
                vertices.set(v);
                sectors.set(s);
            }
        }
        // The next sector may use the same vertices and has to find their bits at zero.
        for (int v : touched)
            bits[v] = 0;
    }
}

// Compares the sector that each side names with the one OppositeSector gives for it, and marks the
// line and the named sector where they differ.
void Sectors_FindMismatches(sel_set_c &sectors, sel_set_c &lines)
{
    sectors.change_type(OBJ_SECTORS);
    lines.change_type(OBJ_LINEDEFS);
    if (NumLineDefs == 0 || NumSectors == 0) return;

    // the rays read every line they pass: on a level with broken references only those lines are
    // reported, since no ray can be trusted there
    bool broken = false;
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (!Checks_LineIsBroken(LineDefs[n])) continue;
        broken = true;
        lines.set(n);
        // A broken linedef may still have one good side, whose sector is reported; -1 stands for a
        // side that leads nowhere.
        int r = Checks_SectorOfSide(LineDefs[n], +1), l = Checks_SectorOfSide(LineDefs[n], -1);
        if (r >= 0) sectors.set(r);
        if (l >= 0) sectors.set(l);
    }
    // Leaves before the trees are built, so there is nothing to free on this path.
    if (broken) return;

    // The trees serve the OppositeSector calls below. The loop has no early return, so
    // OppositeTrees_Free is reached.
    OppositeTrees_Build();
    for (int n = 0; n < NumLineDefs; n++)
    {
        for (int side : {+1, -1})
        {
            const LineDef *L = LineDefs[n];
            int sd = side > 0 ? L->right : L->left;
            if (sd < 0) continue;
            // The pass above has ruled out broken numbers, so a sidedef number that is not
            // negative can be followed here.
            int own = SideDefs[sd]->sector;
            int faced = OppositeSector(n, side);
            // Marks the side's own sector, not the one it faces: a side of sector 3 that faces
            // sector 5 marks 3.
            if (faced < 0 || faced != own)
            {
                sectors.set(own);
                lines.set(n);
            }
        }
    }
    OppositeTrees_Free();
}

// Equal heights pass; the ceiling has to be below the floor to be reported.
void Sectors_FindBadHeights(sel_set_c &sectors)
{
    sectors.change_type(OBJ_SECTORS);
    for (int s = 0; s < NumSectors; s++)
        if (Sectors[s]->ceil_h < Sectors[s]->floor_h) sectors.set(s);
}

// Whether the definitions do not know a sector type; *key is the number it is counted under.
static bool UnknownSectorType(int type, int *key)
{
    // Returns without setting *key, so a caller may read the key just when the answer is true.
    if (type == 0) return false;
    // negative types are above the limit too, compared as unsigned
    unsigned limit = feature_set.gen_sectors == 2 ? 8191 : 2047;
    // As unsigned, -1 becomes the highest number there is, so it is reported here under the key -1
    // and is not looked up.
    if ((unsigned)type > limit)
    {
        *key = type;
        return true;
    }
    // With gen_sectors on, the low bits alone are looked up: type 37 becomes 37 & 31 = 5, or with
    // gen_sectors at 2, type 300 becomes 300 & 255 = 44. Otherwise the type is looked up as it is.
    int k = feature_set.gen_sectors == 2 ? (type & 255) : feature_set.gen_sectors ? (type & 31) : type;
    const char *desc = M_SectorTypeInfo(k)->desc;
    *key = k;
    return desc && strncmp(desc, "UNKNOWN", 7) == 0;
}

// Counts by the looked-up key, so sectors of different full types can share one entry: with
// gen_sectors at 1, types 5 and 37 both fall under 5 if that is unknown.
void Sectors_FindUnknownTypes(sel_set_c &sectors, std::map<int, int> &types)
{
    sectors.change_type(OBJ_SECTORS);
    types.clear();
    for (int s = 0; s < NumSectors; s++)
    {
        int key;
        if (!UnknownSectorType(Sectors[s]->type, &key)) continue;
        sectors.set(s);
        types[key]++;
    }
}

// Marks the sectors that lines face, then flips the whole range: of three sectors with 0 and 2
// faced, 1 remains. A sector named just by a sidedef that no line uses therefore counts as unused.
void Sectors_FindUnused(sel_set_c &sectors)
{
    sectors.change_type(OBJ_SECTORS);
    // Without sectors the range below would run from 0 to -1.
    if (NumSectors == 0) return;
    for (const LineDef *L : LineDefs)
    {
        int r = Checks_SectorOfSide(L, +1), l = Checks_SectorOfSide(L, -1);
        if (r >= 0) sectors.set(r);
        if (l >= 0) sectors.set(l);
    }
    sectors.apply_op_range(0, NumSectors - 1, SOP_TOGGLE);
}

// Marks and flips as Sectors_FindUnused does. The is_sidedef test keeps the -1 of an absent side
// and numbers out of range from being marked.
void SideDefs_FindUnused(sel_set_c &sides)
{
    sides.change_type(OBJ_SIDEDEFS);
    if (NumSideDefs == 0) return;
    for (const LineDef *L : LineDefs)
    {
        if (is_sidedef(L->right)) sides.set(L->right);
        if (is_sidedef(L->left)) sides.set(L->left);
    }
    sides.apply_op_range(0, NumSideDefs - 1, SOP_TOGGLE);
}

void SideDefs_FindShared(sel_set_c &sides, sel_set_c &lines)
{
    sides.change_type(OBJ_SIDEDEFS);
    lines.change_type(OBJ_LINEDEFS);

    std::vector<int> shared;
    std::vector<std::vector<int>> users;
    // The two lists run in parallel: users[i] holds the linedefs that use sidedef shared[i].
    SideDefs_FindSharedUsers(shared, users);
    for (size_t i = 0; i < shared.size(); i++)
    {
        sides.set(shared[i]);
        for (int line : users[i])
            lines.set(line);
    }
}

//------------------------------------------------------------------------------------------------------
// Repairs

void Sectors_FixBadHeights()
{
    sel_set_c found(OBJ_SECTORS);
    Sectors_FindBadHeights(found);
    if (found.empty()) return;

    BA_Begin();
    BA_Message("fixed bad sector heights");
    // Raises the ceiling to the floor and leaves the floor alone: floor 128 with ceiling 64 ends
    // with both at 128, which the finder accepts.
    for (int s = 0; s < NumSectors; s++)
        if (Sectors[s]->ceil_h < Sectors[s]->floor_h) BA_ChangeSEC(s, Sector::F_CEIL_H, Sectors[s]->floor_h);
    BA_End();
}

void Sectors_ClearUnknownTypes()
{
    sel_set_c found(OBJ_SECTORS);
    std::map<int, int> types;
    Sectors_FindUnknownTypes(found, types);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("cleared unknown sector types");
    // Clears the whole number, not just the low bits that were looked up, so an unknown 37 becomes
    // 0 and not 32.
    for (sel_iter_c it(found); !it.done(); it.next())
        BA_ChangeSEC(*it, Sector::F_TYPE, 0);
    BA_End();
}

// Searches the level anew when pressed, so the sectors deleted are ones that no linedef faces at
// that moment.
void Sectors_RemoveUnused()
{
    sel_set_c found(OBJ_SECTORS);
    Sectors_FindUnused(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed unused sectors");
    Objs_DeleteSelection(found);
    BA_End();
}

// No linedef refers to the sidedefs deleted here, so no line loses a side.
void SideDefs_RemoveUnused()
{
    sel_set_c found(OBJ_SIDEDEFS);
    SideDefs_FindUnused(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed unused sidedefs");
    Objs_DeleteSelection(found);
    BA_End();
}

//------------------------------------------------------------------------------------------------------
// The dialog

static void FillUnclosed(sel_set_c &sel)
{
    // The finder fills two sets but a Show button wants one, so the other is thrown away.
    // FillUnclosedVerts makes the opposite choice.
    sel_set_c other(OBJ_VERTICES);
    Sectors_FindUnclosed(sel, other);
}
static void FillUnclosedVerts(sel_set_c &sel)
{
    sel_set_c other(OBJ_SECTORS);
    Sectors_FindUnclosed(other, sel);
}
static void FillMismatched(sel_set_c &sel)
{
    sel_set_c other(OBJ_LINEDEFS);
    Sectors_FindMismatches(sel, other);
}
// Selects the linedefs of the same search, which on a level with broken references are the broken
// ones.
static void FillMismatchedLines(sel_set_c &sel)
{
    sel_set_c other(OBJ_SECTORS);
    Sectors_FindMismatches(other, sel);
}
static void FillUnknown(sel_set_c &sel)
{
    std::map<int, int> types;
    Sectors_FindUnknownTypes(sel, types);
}
static void FillSharedLines(sel_set_c &sel)
{
    sel_set_c other(OBJ_SIDEDEFS);
    SideDefs_FindShared(other, sel);
}

static check_result_e LogUnknown()
{
    sel_set_c found(OBJ_SECTORS);
    std::map<int, int> types;
    Sectors_FindUnknownTypes(found, types);
    Checks_LogCounts("Unknown Sector Types:\n", types);
    return CHECK_SHOW;
}

// Answers CHECK_SHOW and not CHECK_FIXED, so the dialog closes instead of being rebuilt and a
// check-all run stops.
static check_result_e Unpack()
{
    SideDefs_Unpack(false);
    return CHECK_SHOW;
}

static void AddLines(check_dialog_c &d)
{
    // The sets are reused from test to test. The finders set the kind themselves, so other starts
    // with vertices and later holds linedefs.
    sel_set_c sectors(OBJ_SECTORS), other(OBJ_VERTICES), sides(OBJ_SIDEDEFS);

    Sectors_FindUnclosed(sectors, other);
    // Counts the sectors, not the open vertices: one sector with a gap between two vertices reads
    // as 1.
    Checks_AddTest(d, sectors.count(), "No unclosed sectors", "%d unclosed sectors", 2, 220,
                   {"Show", &Checks_Show<'s', &FillUnclosed>},
                   {"Verts", &Checks_Show<'v', &FillUnclosedVerts>});

    Sectors_FindMismatches(sectors, other);
    Checks_AddTest(d, sectors.count(), "No mismatched sectors", "%d mismatched sectors", 2, 220,
                   {"Show", &Checks_Show<'s', &FillMismatched>},
                   {"Lines", &Checks_Show<'l', &FillMismatchedLines>});

    Sectors_FindBadHeights(sectors);
    Checks_AddTest(d, sectors.count(), "No sectors with ceil < floor", "%d sectors with ceil < floor", 2, 220,
                   {"Show", &Checks_Show<'s', &Sectors_FindBadHeights>},
                   {"Fix", &Checks_Repair<&Sectors_FixBadHeights>});

    d.AddSpace(10);

    std::map<int, int> types;
    Sectors_FindUnknownTypes(sectors, types);
    // Shows the number of distinct keys in types, not that of sectors.
    Checks_AddTest(d, (int)types.size(), "No unknown sector types", "%d unknown sector types", 2, 220,
                   {"Show", &Checks_Show<'s', &FillUnknown>}, {"Log", &LogUnknown},
                   {"Clear", &Checks_Repair<&Sectors_ClearUnknownTypes>});

    SideDefs_FindShared(sides, other);
    // Counts sidedefs while Show selects linedefs, so one sidedef used by three lines reads as 1
    // and selects three lines.
    Checks_AddTest(d, sides.count(), "No shared sidedefs", "%d shared sidedefs", 1, 200,
                   {"Show", &Checks_Show<'l', &FillSharedLines>}, {"Unpack", &Unpack});

    Sectors_FindUnused(sectors);
    // Offers no Show button: a sector that no line faces has no outline to frame.
    Checks_AddTest(d, sectors.count(), "No unused sectors", "%d unused sectors", 1, 170,
                   {"Remove", &Checks_Repair<&Sectors_RemoveUnused>});

    SideDefs_FindUnused(sides);
    Checks_AddTest(d, sides.count(), "No unused sidedefs", "%d unused sidedefs", 1, 170,
                   {"Remove", &Checks_Repair<&SideDefs_RemoveUnused>});
}

check_result_e Checks_Sectors(int min_severity)
{
    return Checks_Run(530, 346, "Check : Sectors", "Sector test results", min_severity, &AddLines);
}
