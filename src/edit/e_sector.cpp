// Closed loops of linedef sides: tracing a loop by the sharpest turns, the islands that stand free inside
// it, the textures new sidedefs take from their neighbours, and putting a sector into a closed area.
// Every change goes through the caller's open undo group.
#include "edit/e_sector.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_objects.h"
#include "edit/e_vertex.h"

#include <cmath>

// ---- boundary_loop_c ----------------------------------------------------------------------------------

boundary_loop_c::~boundary_loop_c()
{
    Clear();
}

// Deletes the islands it owns, whose destructors clear theirs in turn, so a loop can be reused for
// another trace.
void boundary_loop_c::Clear()
{
    lines.clear();
    sides.clear();
    is_outer = false;
    for (boundary_loop_c *island : islands)
        delete island;
    islands.clear();
}

// Keeps the two lists parallel: sides[k] is the side of lines[k], +1 for right and -1 for left.
void boundary_loop_c::Push(int line, int side)
{
    lines.push_back(line);
    sides.push_back(side);
}

// Looks into the islands too, which is how FindIslands avoids adding an island it has already
// found.
bool boundary_loop_c::HasLineSide(int line, int side) const
{
    for (size_t k = 0; k < lines.size(); k++)
        if (lines[k] == line && sides[k] == side) return true;
    for (const boundary_loop_c *island : islands)
        if (island->HasLineSide(line, side)) return true;
    return false;
}

bool boundary_loop_c::HasLine(int line) const
{
    for (int n : lines)
        if (n == line) return true;
    for (const boundary_loop_c *island : islands)
        if (island->HasLine(line)) return true;
    return false;
}

// Tests the loop's own sides only, not the islands. A side without a sidedef counts as a negative
// sector, so an entirely bare loop passes with a negative result; sec may be null and is written
// only on success.
bool boundary_loop_c::SameSector(int *sec) const
{
    SYS_ASSERT(lines.size() > 0);
    int first = LineDefs[lines[0]]->SectorOfSide(sides[0]);
    for (size_t k = 1; k < lines.size(); k++)
        if (LineDefs[lines[k]]->SectorOfSide(sides[k]) != first) return false;
    if (sec) *sec = first;
    return true;
}

bool boundary_loop_c::AllBare() const
{
    int sec = 0;
    return SameSector(&sec) && sec < 0;
}

double boundary_loop_c::TotalLength() const
{
    double total = 0;
    for (int n : lines)
        total += LineDefs[n]->Length();
    return total;
}

int boundary_loop_c::OuterNeighbourSector() const
{
    for (size_t k = 0; k < lines.size(); k++)
    {
        int other_side = 0;
        int hit = OppositeLineDef(lines[k], sides[k], &other_side, nullptr);
        // The first hit outside the loop and its islands decides, even if the side it hits has no
        // sector and the result is negative.
        if (hit >= 0 && !HasLine(hit)) return LineDefs[hit]->SectorOfSide(other_side);
    }
    return -1;
}

int boundary_loop_c::FacingSector() const
{
    // The sides of an outer loop face the space around it, so the answer is sought across that
    // space and not on the loop's own sidedefs.
    if (is_outer) return OuterNeighbourSector();
    for (size_t k = 0; k < lines.size(); k++)
    {
        int sec = LineDefs[lines[k]]->SectorOfSide(sides[k]);
        if (sec >= 0) return sec;
    }
    return -1;
}

int boundary_loop_c::LongestOtherSector() const
{
    int best = -1;
    // Starting below zero lets even a zero-length line supply a sector; on equal lengths the
    // earlier line stays.
    double best_len = -1;
    for (size_t k = 0; k < lines.size(); k++)
    {
        int sec = LineDefs[lines[k]]->SectorOfSide(-sides[k]);
        if (sec < 0) continue;
        double len = LineDefs[lines[k]]->Length();
        if (len > best_len)
        {
            best_len = len;
            best = sec;
        }
    }
    return best;
}

void boundary_loop_c::CalcBounds(double *x1, double *y1, double *x2, double *y2) const
{
    // An empty loop would return the inverted start values below, so it is ruled out here.
    SYS_ASSERT(lines.size() > 0);
    *x1 = 9e9;
    *y1 = 9e9;
    *x2 = -9e9;
    *y2 = -9e9;
    for (int n : lines)
    {
        const LineDef *L = LineDefs[n];
        for (const Vertex *V : {L->Start(), L->End()})
        {
            double x = V->x / 4096.0, y = V->y / 4096.0;
            *x1 = std::min(*x1, x);
            *y1 = std::min(*y1, y);
            *x2 = std::max(*x2, x);
            *y2 = std::max(*y2, y);
        }
    }
}

void boundary_loop_c::GetAllSectors(sel_set_c &sectors) const
{
    for (size_t k = 0; k < lines.size(); k++)
    {
        int sec = LineDefs[lines[k]]->SectorOfSide(sides[k]);
        if (sec >= 0) sectors.set(sec);
    }
    for (const boundary_loop_c *island : islands)
        island->GetAllSectors(sectors);
}

// ---- tracing --------------------------------------------------------------------------------------------

// Which (line, side) pairs the current trace has visited, by stamp, so a trace costs no clearing pass.
static std::vector<unsigned> trace_stamp;
// A pair counts as visited when its stamp equals this number, so raising the number voids all
// older marks at once.
static unsigned trace_gen = 0;

// The linedefs at each vertex in ascending number (a zero-length line once), built for one trace or
// kept for a whole ray scope (the level does not change in either): offsets into one array, so a step
// looks only at the lines of its vertex.
static std::vector<int> adj_first, adj_lines;
static unsigned adj_stamp = 0;

static void BuildAdjacency()
{
    // A stamp of 0 always leads to a rebuild. Any other value that matches the last build, with
    // the vertex count unchanged, lets the table be reused.
    unsigned stamp = OppositeScope_GeometryStamp();
    if (stamp != 0 && stamp == adj_stamp && adj_first.size() == (size_t)NumVertices + 1) return;
    adj_stamp = stamp;

    adj_first.assign((size_t)NumVertices + 1, 0);
    for (const LineDef *L : LineDefs)
    {
        // Counts go one slot higher so that the running sum turns them into start offsets.
        // Vertices with 2, 1 and 3 lines give 0, 2, 1, 3 and then 0, 2, 3, 6, so vertex 1 has its
        // line at index 2.
        adj_first[L->start + 1]++;
        if (L->end != L->start) adj_first[L->end + 1]++;
    }
    for (int v = 0; v < NumVertices; v++)
        adj_first[v + 1] += adj_first[v];
    adj_lines.resize(adj_first[NumVertices]);
    // Holds the next free place for each vertex. Filling in linedef order gives the ascending
    // numbers that settle ties in TraceLineLoop.
    std::vector<int> fill(adj_first.begin(), adj_first.end() - 1);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        adj_lines[fill[L->start]++] = n;
        if (L->end != L->start) adj_lines[fill[L->end]++] = n;
    }
}

static int UsesOfVertex(int v)
{
    return adj_first[v + 1] - adj_first[v];
}

// Both vertices of the line are used by it alone.
static bool IsLoneLine(int line)
{
    // TraceLineLoop relies on this call as well: it walks the table right after asking whether its
    // line is a lone one.
    BuildAdjacency();
    const LineDef *L = LineDefs[line];
    return UsesOfVertex(L->start) == 1 && UsesOfVertex(L->end) == 1;
}

// Follows the given side from vertex to vertex, taking the smallest angle at each, until it is
// back at the starting line and side. The right side is walked from start to end, the left side
// from end to start. It fails for a lone line, for fewer than three steps and when the walk closes
// without the start; the loop may then hold a partial trace.
bool TraceLineLoop(int line, int side, boundary_loop_c &loop)
{
    loop.Clear();

    const LineDef *L = LineDefs[line];
    int cur_v = side > 0 ? L->end : L->start;
    int prev_v = side > 0 ? L->start : L->end;

    if (IsLoneLine(line)) return false;

    if (trace_stamp.size() < 2 * (size_t)NumLineDefs) trace_stamp.assign(2 * (size_t)NumLineDefs, 0);
    // When the counter wraps to 0 it would match cleared entries, so the stamps are wiped and
    // counting restarts at 1.
    if (++trace_gen == 0)
    {
        std::fill(trace_stamp.begin(), trace_stamp.end(), 0);
        trace_gen = 1;
    }
    auto slot = [](int ln, int sd) -> unsigned & { return trace_stamp[2 * (size_t)ln + (sd > 0 ? 1 : 0)]; };

    const int start_line = line, start_side = side;
    int cur_line = line, cur_side = side;
    double angle_sum = 0;

    // every pair can be visited once, so a trace ends within twice the number of linedefs
    for (int steps = 0; steps <= 2 * NumLineDefs + 1; steps++)
    {
        loop.Push(cur_line, cur_side);
        if (cur_side == 1 || cur_side == -1) slot(cur_line, cur_side) = trace_gen;

        int best_line = -1, best_side = 0, best_next = -1;
        double best_angle = 0;

        for (int k = adj_first[cur_v]; k < adj_first[cur_v + 1]; k++)
        {
            int n = adj_lines[k];
            const LineDef *M = LineDefs[n];
            if (M->start == M->end) continue;
            int next, nside;
            if (M->start == cur_v)
            {
                nside = +1;
                next = M->end;
            }
            else if (M->end == cur_v)
            {
                nside = -1;
                next = M->start;
            }
            else
                continue;

            // Turning back along the current line scores more than a full turn, so it is taken
            // only at a dead end, where the trace goes on along the line's other side. On equal
            // angles the lower line number stays.
            double angle = (n == cur_line) ? 361.0 : AngleBetweenLines(prev_v, cur_v, next);
            if (best_line < 0 || angle < best_angle)
            {
                best_line = n;
                best_side = nside;
                best_next = next;
                best_angle = angle;
            }
        }

        if (best_line < 0) return false;

        // This test must come before the visited test, because the starting pair is stamped too
        // and would otherwise read as a failure.
        if (best_line == start_line && best_side == start_side)
        {
            if (loop.lines.size() < 3) return false;
            // The closing corner is not in the sum. A square traced inside gives 3 * 90 / 4 =
            // 67.5, and traced outside 3 * 270 / 4 = 202.5, which marks it as outer.
            loop.is_outer = (angle_sum / (double)loop.lines.size()) >= 180.0;
            return true;
        }

        // Meeting a visited pair other than the start means the walk is circling without ever
        // returning to where it began.
        if (slot(best_line, best_side) == trace_gen) return false;

        angle_sum += best_angle;
        prev_v = cur_v;
        cur_v = best_next;
        cur_line = best_line;
        cur_side = best_side;
    }
    return false;
}

// ---- islands ----------------------------------------------------------------------------------------

bool boundary_loop_c::FindIslands()
{
    double bx1, by1, bx2, by2;
    CalcBounds(&bx1, &by1, &bx2, &by2);

    bool found = false;

    // the lines near the loop, in number order: from the ray index when a scope has one (a zero-length
    // line casts no ray, so leaving it out changes nothing), else by a pass over all of them
    std::vector<int> near;
    if (!OppositeScope_LinesInBox(bx1, by1, bx2, by2, near))
        for (int n = 0; n < NumLineDefs; n++)
        {
            const LineDef *L = LineDefs[n];
            double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
            double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
            if (!(std::max(x1, x2) < bx1 || std::min(x1, x2) > bx2 || std::max(y1, y2) < by1 ||
                  std::min(y1, y2) > by2))
                near.push_back(n);
        }

    for (int n : near)
    {
        for (int side : {-1, +1})
        {
            int opp_side = 0;
            int opp = OppositeLineDef(n, side, &opp_side, nullptr);
            if (opp < 0) continue;

            bool mine = HasLineSide(n, side);
            bool theirs = HasLineSide(opp, opp_side);
            // Only a pair of facing sides with one in the loop and one outside it can reveal an
            // island; both in or both out tells nothing new.
            if (mine == theirs) continue;

            boundary_loop_c *island = new boundary_loop_c;
            bool keep;
            // The side not yet in the loop is the one traced. A result that is not outer bounds
            // some other area from within, so it is dropped.
            if (mine)
                keep = TraceLineLoop(opp, opp_side, *island) && island->is_outer;
            else if (IsLoneLine(n))
            {
                // TraceLineLoop refuses a lone line, so both its sides are entered by hand;
                // is_outer stays false for such an island.
                island->Push(n, +1);
                island->Push(n, -1);
                keep = true;
            }
            else
                keep = TraceLineLoop(n, side, *island) && island->is_outer;

            if (keep)
            {
                // The loop takes ownership here. Adding the island at once lets HasLineSide
                // recognise its other lines later in the same pass.
                islands.push_back(island);
                found = true;
            }
            else
                delete island;
        }
    }
    return found;
}

void boundary_loop_c::FindAllIslands()
{
    // nothing changes while islands are sought, so the rays may use an index
    opposite_scope_c scope;
    // An island may hide another one behind it that only its own sides can see, so passes repeat
    // until one finds nothing. All of them land in this loop's own list, and 200 caps the passes.
    for (int pass = 0; pass < 200; pass++)
        if (!FindIslands()) break;
}

// ---- textures and sidedefs ------------------------------------------------------------------------------

void DoAssignSector(int line, int side, int sector, int new_lower, int new_upper, sel_set_c &flip_lines)
{
    const LineDef *L = LineDefs[line];
    int existing = L->SideDefOfSide(side);
    // A side that already has a sidedef keeps its textures and offsets, and only its sector
    // changes.
    if (existing >= 0)
    {
        BA_ChangeSD(existing, SideDef::F_SECTOR, sector);
        return;
    }

    int other = L->SideDefOfSide(-side);
    // A line that gets a left side but has no right one is noted for flipping. If its right side
    // is filled later in the same run, the note is removed again.
    if (side < 0 && L->right < 0)
        flip_lines.set(line);
    else
        flip_lines.clear(line);

    SYS_ASSERT(new_lower >= 0);
    SYS_ASSERT(new_upper >= 0);

    int sd = BA_New(OBJ_SIDEDEFS);
    SideDef *S = SideDefs[sd];
    S->x_offset = 0;
    S->y_offset = 0;
    S->lower_tex = new_lower;
    S->sector = sector;
    // Without a sidedef opposite, the line is one-sided and its middle must be covered, so all
    // three textures are the same. With one opposite, the middle stays empty.
    if (other < 0)
    {
        S->upper_tex = new_lower;
        S->mid_tex = new_lower;
    }
    else
    {
        S->upper_tex = new_upper;
        S->mid_tex = BA_InternString("-");
    }

    BA_ChangeLD(line, side > 0 ? LineDef::F_RIGHT : LineDef::F_LEFT, sd);

    if (other >= 0) LD_AddSecondSide(line, sd, other);
}

// Picks textures for the sides that lack a sidedef, then gives every side the sector. A model
// texture is found first, known textures are read off, and gaps are filled from neighbours along
// the loop. The loop's sidedefs are changed only after all this, so the choices rest on the old
// state.
void boundary_loop_c::DetermineNewTextures(int sector, sel_set_c &flip_lines)
{
    const size_t total = lines.size();
    const int null_tex = BA_InternString("-");
    const int def_tex = BA_InternString(default_mid_tex.c_str());

    std::vector<int> lower_texs(total, -1), upper_texs(total, -1);
    SYS_ASSERT(lower_texs.size() == total);

    int model_lower = def_tex, model_upper = def_tex;
    // Pass 0 looks at the backs of the lines and pass 1 at the loop's own sides. The break leaves
    // only the inner loop, so a usable texture from pass 1 replaces the one from pass 0, and the
    // default remains if neither finds any.
    for (int pass = 0; pass < 2; pass++)
    {
        for (size_t k = 0; k < total; k++)
        {
            const LineDef *L = LineDefs[lines[k]];
            int sd = L->SideDefOfSide(pass == 0 ? -sides[k] : sides[k]);
            if (sd < 0) continue;
            const SideDef *S = SideDefs[sd];
            if (!L->TwoSided())
            {
                if (S->mid_tex == null_tex) continue;
                model_lower = model_upper = S->mid_tex;
            }
            else
            {
                if (S->lower_tex == null_tex || S->upper_tex == null_tex) continue;
                model_lower = S->lower_tex;
                model_upper = S->upper_tex;
            }
            break;
        }
    }

    std::vector<bool> two_sided_after(total);
    for (size_t k = 0; k < total; k++)
    {
        const LineDef *L = LineDefs[lines[k]];
        int sd = L->SideDefOfSide(sides[k]);
        // An existing side leaves the line as it is; a missing one makes it two-sided exactly when
        // the back already has a sidedef.
        two_sided_after[k] = (sd >= 0) ? L->TwoSided() : (L->SideDefOfSide(-sides[k]) >= 0);
        if (sd < 0) continue;
        const SideDef *S = SideDefs[sd];
        int lo = L->TwoSided() ? S->lower_tex : S->mid_tex;
        int up = L->TwoSided() ? S->upper_tex : S->mid_tex;
        lower_texs[k] = (lo == null_tex) ? model_lower : lo;
        upper_texs[k] = (up == null_tex) ? model_upper : up;
    }

    const size_t N = total;
    // The first N sweeps copy only between lines that will both be one-sided or both two-sided,
    // the next N between any neighbours. With 8 lines, sweeps 0 to 7 are strict and 8 to 15 are
    // not. N sweeps suffice for a texture to travel round the loop.
    for (size_t sweep = 0; sweep < 2 * N; sweep++)
    {
        for (size_t k = 0; k < N; k++)
        {
            if (lower_texs[k] >= 0) continue;
            size_t prev = (k == 0) ? N - 1 : k - 1;
            size_t next = (k + 1 == N) ? 0 : k + 1;
            bool strict = sweep < N;
            if (lower_texs[prev] >= 0 && (!strict || two_sided_after[prev] == two_sided_after[k]))
            {
                lower_texs[k] = lower_texs[prev];
                upper_texs[k] = upper_texs[prev];
            }
            else if (lower_texs[next] >= 0 && (!strict || two_sided_after[next] == two_sided_after[k]))
            {
                lower_texs[k] = lower_texs[next];
                upper_texs[k] = upper_texs[next];
            }
        }
    }

    for (size_t k = 0; k < N; k++)
    {
        // Still unset here means that no side of this loop had a sidedef to start from.
        if (lower_texs[k] < 0)
        {
            lower_texs[k] = model_lower;
            upper_texs[k] = model_upper;
        }
    }

    for (size_t k = 0; k < N; k++)
        DoAssignSector(lines[k], sides[k], sector, lower_texs[k], upper_texs[k], flip_lines);

    // Each island receives the same sector but works out a model and textures from its own lines.
    for (boundary_loop_c *island : islands)
        island->DetermineNewTextures(sector, flip_lines);
}

// ---- a sector for an area ---------------------------------------------------------------------------

static bool NotClosed(const char *why)
{
    DebugPrintf("Area is not closed (%s)\n", why);
    return false;
}

// Finds the loop enclosing a point by tracing from the nearest line on a horizontal ray. If that
// line belongs to an island, the trace comes out as outer, and the search moves on to a line seen
// from the island's sides until a trace yields an inner loop.
bool FindLoopForSpace(double x, double y, boundary_loop_c &loop)
{
    int side = 0;
    int line = HorizontalRayNearestLine(x, y, &side);
    DebugPrintf("GetLoopForSpace : hit line #%d, side %d\n", line, side);
    if (line < 0) return NotClosed("can see infinity");

    sel_set_c tried(OBJ_LINEDEFS);
    opposite_scope_c scope;

    // each pass adds at least one untried line, so this ends within the number of linedefs
    for (;;)
    {
        tried.set(line);
        if (!TraceLineLoop(line, side, loop)) return NotClosed("tracing a loop failed");
        if (!loop.is_outer) return true;

        DebugPrintf("  hit island\n");
        // Marking the whole island keeps the search from returning to any of its lines.
        for (int n : loop.lines)
            tried.set(n);

        int next = -1, next_side = 0;
        for (size_t k = 0; k < loop.lines.size() && next < 0; k++)
        {
            int hs = 0;
            int hit = OppositeLineDef(loop.lines[k], loop.sides[k], &hs, nullptr);
            if (hit >= 0 && !tried.get(hit))
            {
                next = hit;
                next_side = hs;
            }
        }
        if (next < 0) return NotClosed("can see infinity");

        DebugPrintf("  trying again with line #%d, side %d\n", next, next_side);
        line = next;
        side = next_side;
    }
}

// Gives the closed area around a point to new_sec, or to a newly made sector when that is
// negative. A new sector copies model_sec, else the sector behind the longest bordering line that
// has one, else the defaults. An unclosed area returns false before anything is changed.
bool AssignSectorToSpace(double x, double y, int new_sec, int model_sec)
{
    boundary_loop_c loop;
    {
        // the searches share one index: nothing changes until the loop and its islands are known
        opposite_scope_c scope;
        if (!FindLoopForSpace(x, y, loop))
        {
            Beep("Area is not closed");
            return false;
        }
        loop.FindAllIslands();
    }

    if (new_sec < 0)
    {
        int model = model_sec >= 0 ? model_sec : loop.LongestOtherSector();
        new_sec = BA_New(OBJ_SECTORS);
        if (model >= 0)
            *Sectors[new_sec] = *Sectors[model];
        else
            Sectors[new_sec]->SetDefaults();
    }

    sel_set_c old_secs(OBJ_SECTORS);
    // The old sectors must be noted now, because the next step overwrites the sector numbers on
    // these sides.
    loop.GetAllSectors(old_secs);

    sel_set_c flip(OBJ_LINEDEFS);
    loop.DetermineNewTextures(new_sec, flip);
    // Flipping waits until every side is assigned, since the loop and its islands name sides by
    // the lines' present direction.
    LD_FlipAll(flip);

    if (old_secs.empty()) return true;
    // Only sectors the area used to have are candidates, and any that a linedef still refers to is
    // struck off. A sector that also reaches beyond the area therefore survives, while one
    // replaced entirely is deleted.
    for (const LineDef *L : LineDefs)
    {
        if (L->right >= 0) old_secs.clear(SideDefs[L->right]->sector);
        if (L->left >= 0) old_secs.clear(SideDefs[L->left]->sector);
    }
    Objs_DeleteSelection(old_secs);
    return true;
}
