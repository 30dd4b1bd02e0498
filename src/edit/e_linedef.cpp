// Linedef operations on single lines and on the selection, the measures other modules share (foot of a
// point, turn angle, rail extent, slope text), and the commands LIN_Flip, LIN_SwapSides, LIN_SplitHalf.
// Everything changes the level through the caller's undo group except the commands, which open their own.
#include "edit/e_linedef.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "grid/r_grid.h"
#include "document/m_view_seam.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

// ---- helpers --------------------------------------------------------------------------------------

int Geom_NewVertex(double x, double y)
{
    int v = BA_New(OBJ_VERTICES);
    Vertices[v]->x = CoordFromDouble(x);
    Vertices[v]->y = CoordFromDouble(y);
    // the insert notice dropped the index before the position was written
    NearObject_InvalidateIndex();
    return v;
}

int Geom_NewLineDef(int start, int end, int flags)
{
    int n = BA_New(OBJ_LINEDEFS);
    LineDef *L = LineDefs[n];
    L->start = start;
    L->end = end;
    L->flags = flags;
    // BA_New runs before the ends are known, so an index rebuilt in between would lack them. It is
    // dropped once more after the direct writes, as in Geom_NewVertex.
    NearObject_InvalidateIndex();
    return n;
}

// Rounds to the nearest multiple of the grid step, halves away from zero: with step 8, 13 gives 16
// and -12 gives -16. A step of zero or less counts as 1, which keeps the division defined.
double Geom_SnapAlways(double v)
{
    double step = grid.step > 0 ? grid.step : 1;
    return std::round(v / step) * step;
}

// Stricter than TexNotDash below: string number 0 is refused as well as the dash.
static bool TexUsable(int tex)
{
    return tex != 0 && !M_TexIsDash(BA_GetString(tex));
}
static bool TexNotDash(int tex)
{
    return !M_TexIsDash(BA_GetString(tex));
}

// ---- single-line changes ----------------------------------------------------------------------------

void LD_SwapVertices(int line)
{
    const LineDef *L = LineDefs[line];
    // Both ends are read before the first change. L points at the live line, so reading the start
    // after F_START was written would put the same vertex at both ends.
    int s = L->start, e = L->end;
    BA_ChangeLD(line, LineDef::F_START, e);
    BA_ChangeLD(line, LineDef::F_END, s);
}

void LD_SwapSideDefs(int line)
{
    const LineDef *L = LineDefs[line];
    int r = L->right, l = L->left;
    BA_ChangeLD(line, LineDef::F_RIGHT, l);
    BA_ChangeLD(line, LineDef::F_LEFT, r);
}

void LD_Flip(int line)
{
    LD_SwapVertices(line);
    LD_SwapSideDefs(line);
}

// A line with only a right side keeps it on the right, so after the swap that side faces the other
// way. In all other cases the sides are swapped too and stay where they were on the map; a line
// with only a left side thereby ends up with only a right one.
void LD_FlipKeepingRight(int line)
{
    LD_SwapVertices(line);
    const LineDef *L = LineDefs[line];
    if (!(L->right >= 0 && L->left < 0)) LD_SwapSideDefs(line);
}

void LD_FlipAll(const sel_set_c &lines)
{
    for (sel_iter_c it(lines); !it.done(); it.next())
    {
        LD_SwapVertices(*it);
        LD_SwapSideDefs(*it);
    }
}

// Compares vertex numbers, not positions, and accepts either direction.
bool LineDefAlreadyExists(int a, int b)
{
    for (const LineDef *L : LineDefs)
        if ((L->start == a && L->end == b) || (L->start == b && L->end == a)) return true;
    return false;
}

// The old line keeps the part from its start to v, and the new line, whose number is returned,
// takes the part from v to the old end. Each side present gets its own sidedef copy, so that the
// halves can carry different offsets. The vertex must already have its position, because the
// offsets are worked out from the length up to it.
int SplitLineDefAtVertex(int line, int v)
{
    // Must be measured before the end moves to v; the left offset below needs the full length.
    double old_len = LineDefs[line]->Length();

    int n = BA_New(OBJ_LINEDEFS);
    LineDef *L = LineDefs[line];
    LineDef *N = LineDefs[n];
    *N = *L;
    // The copy was made while the old line still had its old end, so only the start differs.
    // Changing F_END first would leave the new line without that end.
    N->start = v;
    NearObject_InvalidateIndex();

    BA_ChangeLD(line, LineDef::F_END, v);

    if (L->right >= 0)
    {
        int sd = BA_New(OBJ_SIDEDEFS);
        *SideDefs[sd] = *SideDefs[LineDefs[line]->right];
        LineDefs[n]->right = sd;
    }
    if (L->left >= 0)
    {
        int sd = BA_New(OBJ_SIDEDEFS);
        *SideDefs[sd] = *SideDefs[LineDefs[line]->left];
        LineDefs[n]->left = sd;
    }

    // A right side's texture runs from start to end and a left side's from end to start. So the
    // new line's right side and the old line's left side begin part way along and need a shift.
    // For a line of 100 split 30 from its start, the new right side gets +30 and the old left side
    // +70; the other two keep their offsets.
    if (!leave_offsets_alone)
    {
        int first = (int)std::lround(LineDefs[line]->Length());
        int total = (int)std::lround(old_len);
        const LineDef *NL = LineDefs[n];
        const LineDef *OL = LineDefs[line];
        if (NL->right >= 0)
            BA_ChangeSD(NL->right, SideDef::F_X_OFFSET, SideDefs[NL->right]->x_offset + first);
        // Subtracting from the rounded total, instead of rounding the second half by itself, makes
        // the two shifts add up to the whole: two halves of 10.5 give 11 and 10, not 11 and 11.
        if (OL->left >= 0)
            BA_ChangeSD(OL->left, SideDef::F_X_OFFSET, SideDefs[OL->left]->x_offset + total - first);
    }
    return n;
}

// Sets only flags and textures; linking new_sd to the line is left to the caller. The new sidedef
// is written directly, while changes to the existing one go through the undo group, so new_sd
// should be one created in the same group.
void LD_AddSecondSide(int line, int new_sd, int existing_sd)
{
    int flags = LineDefs[line]->flags;
    BA_ChangeLD(line, LineDef::F_FLAGS, (flags & ~0x1) | 0x4);

    SideDef *NS = SideDefs[new_sd];
    const SideDef *ES = SideDefs[existing_sd];
    // No middle texture on the existing side: its lower and upper are taken over as they are.
    // Otherwise its middle texture moves to the lower and upper of both sides, and its own middle
    // becomes a dash.
    if (M_TexIsDash(ES->MidTex()))
    {
        NS->lower_tex = ES->lower_tex;
        NS->upper_tex = ES->upper_tex;
    }
    else
    {
        int mid = ES->mid_tex;
        NS->lower_tex = mid;
        NS->upper_tex = mid;
        BA_ChangeSD(existing_sd, SideDef::F_LOWER_TEX, mid);
        BA_ChangeSD(existing_sd, SideDef::F_UPPER_TEX, mid);
        BA_ChangeSD(existing_sd, SideDef::F_MID_TEX, BA_InternString("-"));
    }
}

void LD_MergedSecondSideDef(int line)
{
    const LineDef *L = LineDefs[line];
    SYS_ASSERT(L->TwoSided());

    BA_ChangeLD(line, LineDef::F_FLAGS, (L->flags & ~0x1) | 0x4);

    // Both middle textures are read here because they are overwritten with the dash below.
    int right_mid = SideDefs[L->right]->mid_tex;
    int left_mid = SideDefs[L->left]->mid_tex;
    // Each side prefers its own middle texture, then the other side's, then the default. With a
    // dash on the left and a usable texture on the right, both sides get the right one.
    int left_tex = TexUsable(left_mid)    ? left_mid
                   : TexUsable(right_mid) ? right_mid
                                          : BA_InternString(default_mid_tex.c_str());
    int right_tex = TexUsable(right_mid) ? right_mid : left_tex;
    int dash = BA_InternString("-");

    BA_ChangeSD(L->left, SideDef::F_MID_TEX, dash);
    BA_ChangeSD(L->right, SideDef::F_MID_TEX, dash);
    BA_ChangeSD(L->left, SideDef::F_LOWER_TEX, left_tex);
    BA_ChangeSD(L->left, SideDef::F_UPPER_TEX, left_tex);
    BA_ChangeSD(L->right, SideDef::F_LOWER_TEX, right_tex);
    BA_ChangeSD(L->right, SideDef::F_UPPER_TEX, right_tex);
}

// A positive side means the right, anything else the left. The sidedef is only unlinked, not
// deleted. If no other side remains, flags and textures are left alone.
void LD_RemoveSide(int line, int side)
{
    const LineDef *L = LineDefs[line];
    int removed = side > 0 ? L->right : L->left;
    int remaining = side > 0 ? L->left : L->right;

    BA_ChangeLD(line, side > 0 ? LineDef::F_RIGHT : LineDef::F_LEFT, -1);
    if (remaining < 0) return;

    BA_ChangeLD(line, LineDef::F_FLAGS, (LineDefs[line]->flags & ~0x4) | 0x1);

    // The remaining side needs a middle texture now. Its own lower and upper are tried first, then
    // those of the removed side, which can still be read because it was only unlinked, and last
    // the default.
    const SideDef *R = SideDefs[remaining];
    int tex;
    if (TexNotDash(R->lower_tex))
        tex = R->lower_tex;
    else if (TexNotDash(R->upper_tex))
        tex = R->upper_tex;
    else if (removed >= 0 && TexNotDash(SideDefs[removed]->lower_tex))
        tex = SideDefs[removed]->lower_tex;
    else if (removed >= 0 && TexNotDash(SideDefs[removed]->upper_tex))
        tex = SideDefs[removed]->upper_tex;
    else
        tex = BA_InternString(default_mid_tex.c_str());
    BA_ChangeSD(remaining, SideDef::F_MID_TEX, tex);
}

// Like the end of LD_RemoveSide, but without the lost side's textures to fall back on, and with
// links and flags untouched. The right side must exist, and its middle texture is replaced
// whatever it was.
void LD_FixForLostSide(int line)
{
    const LineDef *L = LineDefs[line];
    SYS_ASSERT(L->Right());
    const SideDef *R = L->Right();
    int tex;
    if (TexNotDash(R->lower_tex))
        tex = R->lower_tex;
    else if (TexNotDash(R->upper_tex))
        tex = R->upper_tex;
    else
        tex = BA_InternString(default_mid_tex.c_str());
    BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
}

// ---- selection operations ---------------------------------------------------------------------------

void LD_MergeTwo()
{
    sel_set_c &sel = *edit.Selected;
    // One selected line plus a different highlighted one also makes a pair. If the highlight is
    // the selected line itself, the count stays at 1 and the command stops below.
    if (sel.count() == 1 && edit.highlight.valid() && edit.highlight.type == OBJ_LINEDEFS)
        sel.set(edit.highlight.num);

    if (sel.count() != 2)
    {
        Beep("Need 2 linedefs to merge (got %d)", sel.count());
        return;
    }

    // The numbers are taken now because the selection is cleared before the merge.
    int keep = sel.find_first();
    int other = sel.find_second();
    const LineDef *K = LineDefs[keep];
    const LineDef *O = LineDefs[other];
    if (K->right < 0 || K->left >= 0 || O->right < 0 || O->left >= 0)
    {
        Beep("Linedefs to merge must be single sided.");
        return;
    }

    Edit_ClearSelection(true);
    BA_Begin();

    // The other line's sidedef becomes the left side of the kept line and is unlinked from its old
    // line, so that the line deleted below no longer refers to it. LD_MergedSecondSideDef asserts
    // two sides and so has to come after this.
    BA_ChangeLD(keep, LineDef::F_LEFT, O->right);
    BA_ChangeLD(other, LineDef::F_RIGHT, -1);
    LD_MergedSecondSideDef(keep);

    // The two lines are joined head to tail: the other's start falls on the kept line's end, and
    // its end on the kept line's start. With the kept line from 1 to 2 and the other from 5 to 6,
    // references to 5 become 2 and references to 6 become 1.
    int o_start = LineDefs[other]->start, o_end = LineDefs[other]->end;
    int k_start = LineDefs[keep]->start, k_end = LineDefs[keep]->end;
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (n == keep || n == other) continue;
        const LineDef *L = LineDefs[n];
        // The else keeps a reference from being moved twice when the vertex it was just given is
        // also the other line's end.
        if (L->start == o_start)
            BA_ChangeLD(n, LineDef::F_START, k_end);
        else if (L->start == o_end)
            BA_ChangeLD(n, LineDef::F_START, k_start);
        if (L->end == o_start)
            BA_ChangeLD(n, LineDef::F_END, k_end);
        else if (L->end == o_end)
            BA_ChangeLD(n, LineDef::F_END, k_start);
    }

    // a line that ran between the two merged lines' ends would now start and end at one vertex
    sel_set_c gone(OBJ_LINEDEFS);
    gone.set(other);
    for (int n = 0; n < NumLineDefs; n++)
        if (n != other && LineDefs[n]->start == LineDefs[n]->end) gone.set(n);
    DeleteObjects_AndUnused(gone, false, false, false);

    BA_Message("merged two linedefs");
    BA_End();
}

// The sign chooses the end that moves: from zero up the start stays and the end moves, below zero
// the end stays and the start moves. The absolute value is the new length in map units.
void LD_SetLength(int length)
{
    sel_set_c lines(OBJ_LINEDEFS);
    Sel_ConvertKind(*edit.Selected, lines);
    if (lines.empty()) return;

    // Directions are recorded for all lines before any vertex moves, since moving a shared vertex
    // would turn the neighbouring line.
    std::vector<int> angle(NumLineDefs, 0);
    for (sel_iter_c it(lines); !it.done(); it.next())
    {
        const LineDef *L = LineDefs[*it];
        int dx = (int)((L->End()->x - L->Start()->x) / 4096.0);
        int dy = (int)((L->End()->y - L->Start()->y) / 4096.0);
        angle[*it] = ComputeAngle(dx, dy);
    }

    BA_Begin();
    BA_MessageForSelection("set length of", &lines);

    while (lines.notempty())
    {
        int pick = -1;
        for (sel_iter_c it(lines); !it.done() && pick < 0; it.next())
        {
            const LineDef *L = LineDefs[*it];
            bool blocked = false;
            for (sel_iter_c jt(lines); !jt.done(); jt.next())
            {
                if (*jt == *it) continue;
                const LineDef *M = LineDefs[*jt];
                if (length >= 0 ? (L->start == M->end) : (L->end == M->start))
                {
                    blocked = true;
                    break;
                }
            }
            if (!blocked) pick = *it;
        }
        // In a closed ring every line waits for another; taking the first one guarantees that the
        // loop ends.
        if (pick < 0) pick = lines.find_first();
        lines.clear(pick);

        double d = std::abs(length);
        // The angle is in units of 32768 to the half turn, converted here to radians.
        double a = angle[pick] * M_PI / 32768.0;
        double fx = cos(a) * d, fy = sin(a) * d;
        int dx = (int)std::lround(fx), dy = (int)std::lround(fy);
        // Any length of 1 or more leaves at least one part nonzero after rounding, so this serves
        // length 0: the line becomes one unit long along x instead of collapsing.
        if (dx == 0 && dy == 0)
        {
            dx = (int)(fx > 0 ? std::ceil(fx) : std::floor(fx));
            dy = (int)(fy > 0 ? std::ceil(fy) : std::floor(fy));
            if (dx == 0 && dy == 0) dx = 1;
        }

        const LineDef *L = LineDefs[pick];
        if (length >= 0)
        {
            int x = L->Start()->x / 4096 + dx, y = L->Start()->y / 4096 + dy;
            BA_ChangeVT(L->end, Vertex::F_X, x * 4096);
            BA_ChangeVT(L->end, Vertex::F_Y, y * 4096);
        }
        else
        {
            int x = L->End()->x / 4096 - dx, y = L->End()->y / 4096 - dy;
            BA_ChangeVT(L->start, Vertex::F_X, x * 4096);
            BA_ChangeVT(L->start, Vertex::F_Y, y * 4096);
        }
    }
    BA_End();
}

// ---- measures ---------------------------------------------------------------------------------------

void MoveCoordOntoLineDef(int line, double *x, double *y)
{
    const LineDef *L = LineDefs[line];
    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
    double dx = x2 - x1, dy = y2 - y1;
    double len_squared = dx * dx + dy * dy;
    SYS_ASSERT(len_squared > 0);
    // t is not limited to 0..1, so the foot may lie beyond the ends: for a line from (0,0) to
    // (10,0), the point (15,3) gives t = 1.5 and lands on (15,0).
    double t = ((*x - x1) * dx + (*y - y1) * dy) / len_squared;
    *x = x1 + t * dx;
    *y = y1 + t * dy;
}

static double Direction(double dx, double dy)
{
    if (dx == 0) return dy >= 0 ? 90.0 : -90.0;
    return atan2(dy, dx) * 180.0 / M_PI;
}

// Both directions point towards B, and the result lies in 0 up to but not including 360. With A
// (0,0) and B (10,0), a C at (20,0) gives 180, one at (10,10) gives 270, and a C back at A gives
// 0.
double AngleBetweenLines(int A, int B, int C)
{
    const Vertex *a = Vertices[A], *b = Vertices[B], *c = Vertices[C];
    double a_dir = Direction((b->x - a->x) / 4096.0, (b->y - a->y) / 4096.0);
    double c_dir = Direction((b->x - c->x) / 4096.0, (b->y - c->y) / 4096.0);
    double angle = c_dir - a_dir;
    while (angle < 0)
        angle += 360;
    while (angle >= 360)
        angle -= 360;
    return angle;
}

// Returns false, with low_z and high_z untouched, when there is no middle texture or no opening
// between the sectors. The extent is not clipped to the opening.
bool LD_RailExtent(int &low_z, int &high_z, int line, int sd, int front_sec, int back_sec)
{
    const SideDef *S = SideDefs[sd];
    if (M_TexIsDash(S->MidTex())) return false;
    const Sector *F = Sectors[front_sec], *B = Sectors[back_sec];
    int low = std::max(F->floor_h, B->floor_h);
    int high = std::min(F->ceil_h, B->ceil_h);
    if (low >= high) return false;
    int h = W_TextureHeight(S->MidTex());
    // With the flag the texture stands on the higher floor, without it it hangs from the lower
    // ceiling. For an opening of 16 to 96, height 64 and offset 8, that gives 24 to 88 or 40 to
    // 104.
    if (LineDefs[line]->flags & 0x10)
    {
        low += S->y_offset;
        high = low + h;
    }
    else
    {
        high += S->y_offset;
        low = high - h;
    }
    low_z = low;
    high_z = high;
    return true;
}

// Signs are dropped, so the text does not tell which way the line leans. 64 by -48 is divided by
// 16 and gives 4:3; 1001 by 1000 cannot be reduced and gives dashes.
std::string LD_RatioText(int dx, int dy, bool short_form)
{
    if (dx == 0 && dy == 0) return short_form ? "0:0" : "zero-len";
    if (dx == 0) return short_form ? "0:1" : "vertical";
    if (dy == 0) return short_form ? "1:0" : "horizontal";
    dx = std::abs(dx);
    dy = std::abs(dy);
    int g = std::gcd(dx, dy);
    dx /= g;
    dy /= g;
    if (dx >= 1000 || dy >= 1000) return "---";
    char buf[64];
    snprintf(buf, sizeof(buf), "%s%d:%d", short_form ? "" : "ratio ", dx, dy);
    return buf;
}

// ---- commands ---------------------------------------------------------------------------------------

static void FlipOrSwap(bool swap)
{
    // A result of 2 means there is nothing to work on; 1 means the selection is to be cleared
    // again at the end.
    int unselect = Edit_SelectHighlight();
    if (unselect == 2)
    {
        Beep(swap ? "No lines to swap sides" : "No lines to flip");
        return;
    }
    bool force = Exec_HasFlag("/force");

    BA_Begin();
    BA_MessageForSelection(swap ? "swapped sides on" : "flipped", edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        if (swap)
            LD_SwapSideDefs(*it);
        else if (force)
            LD_Flip(*it);
        else
            LD_FlipKeepingRight(*it);
    }
    BA_End();

    if (unselect == 1) Edit_ClearSelection(true);
}

void CMD_LIN_Flip()
{
    FlipOrSwap(false);
}

void CMD_LIN_SwapSides()
{
    FlipOrSwap(true);
}

void CMD_LIN_SplitHalf()
{
    int unselect = Edit_SelectHighlight();
    if (unselect == 2)
    {
        Beep("No lines to split");
        return;
    }

    // Lines made by the splits are numbered from here on, which is how they are found for the
    // selection at the end.
    int first_new = NumLineDefs;
    int selected = edit.Selected->count();
    int split = 0;

    // The numbers are copied out so that the splitting loop does not walk the selection while
    // lines are being added.
    std::vector<int> lines;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        lines.push_back(*it);

    BA_Begin();
    for (int line : lines)
    {
        const LineDef *L = LineDefs[line];
        double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
        double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
        // Skipped only when short on both axes: 3 by 3 is left whole, 4 by 0 is split at 2.
        if (fabs(x2 - x1) < 4 && fabs(y2 - y1) < 4) continue;
        int v = Geom_NewVertex((x1 + x2) / 2, (y1 + y2) / 2);
        SplitLineDefAtVertex(line, v);
        split++;
    }
    BA_Message("halved %d lines", split);
    BA_End();

    if (split < selected) Beep("Some lines were too short!");

    // A line taken from the highlight is deselected again; otherwise the new halves join the old
    // ones in the selection.
    if (unselect == 1)
        Edit_ClearSelection(true);
    else
        for (int n = first_new; n < NumLineDefs; n++)
            edit.Selected->set(n);
}
