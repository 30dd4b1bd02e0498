// Texture alignment: reference heights, visible textures and spans of wall parts, the scored search for
// the neighbouring part whose texture a part continues, and the command LIN_Align that aligns the
// selected lines (or the parts picked in the 3D view) chain by chain.
#include "edit/e_align.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "game/w_texture.h"

#include <cmath>
#include <cstdlib>

// The low four bits of parts belong to the right side and the high four to the left, so 0x04 is
// right and 0x40 left. A reference without part bits counts as right.
static bool PartOnRight(const obj_ref_c &part)
{
    return (part.parts & 0xe0) == 0;
}

// Null when the line has no sidedef on that side, so callers must test it or know that the side
// exists.
static const SideDef *PartSideDef(const obj_ref_c &part)
{
    const LineDef *L = LineDefs[part.num];
    return PartOnRight(part) ? L->Right() : L->Left();
}

// The front and back sectors of the part (null when that side has no sidedef).
static const Sector *FrontSector(const obj_ref_c &part)
{
    const SideDef *sd = PartSideDef(part);
    return sd ? sd->GetSector() : nullptr;
}

static const Sector *BackSector(const obj_ref_c &part)
{
    const LineDef *L = LineDefs[part.num];
    const SideDef *sd = PartOnRight(part) ? L->Left() : L->Right();
    return sd ? sd->GetSector() : nullptr;
}

// The mask covers both sides at once: 0x04 on the right and the same bit shifted up by four, 0x40,
// on the left. The lower and middle masks are built the same way.
static bool IsUpperPart(const obj_ref_c &part)
{
    return (part.parts & 0x44) != 0;
}
static bool IsLowerPart(const obj_ref_c &part)
{
    return (part.parts & 0x22) != 0;
}

static int RoundedLength(int line)
{
    return (int)lround(LineDefs[line]->Length());
}

// A wall's row 0 sits at this height plus its y offset, which is what LD_AlignPart balances
// between two parts. On a two-sided line both sidedefs must have sectors.
int CalcReferenceH(const obj_ref_c &part)
{
    const LineDef *L = LineDefs[part.num];
    const SideDef *sd = PartSideDef(part);

    if (!L->TwoSided())
    {
        if (!sd) return 256;
        const Sector *front = sd->GetSector();
        // Flag 0x10 pins the texture's bottom to the floor, so its top is one texture height up:
        // floor 0 and height 128 give 128, whatever the ceiling is.
        if (L->flags & 0x10) return front->floor_h + W_TextureHeight(sd->MidTex());
        return front->ceil_h;
    }

    const Sector *front = FrontSector(part);
    const Sector *back = BackSector(part);
    SYS_ASSERT(front);
    SYS_ASSERT(back);

    if (IsUpperPart(part))
    {
        if (L->flags & 0x8) return front->ceil_h;
        // Unless flag 0x8 is set, an upper texture rests with its bottom on the back ceiling: 96
        // plus a height of 64 gives 160.
        return back->ceil_h + W_TextureHeight(sd->UpperTex());
    }
    // Lower and middle parts both end up here.
    if (L->flags & 0x10) return front->ceil_h;
    return back->floor_h;
}

bool LD_PartIsVisible(const obj_ref_c &part, char which)
{
    const LineDef *L = LineDefs[part.num];
    // A one-sided wall is represented by its lower part alone, so CMD_LIN_Align adds it once and
    // not again as an upper.
    if (!L->TwoSided()) return which == 'l';

    const SideDef *sd = PartSideDef(part);
    const Sector *front = FrontSector(part);
    const Sector *back = BackSector(part);

    if (which == 'u')
    {
        // Between two sky ceilings the upper texture isn't drawn, whatever the heights.
        if (M_IsSkyFlat(front->CeilTex()) && M_IsSkyFlat(back->CeilTex())) return false;
        return !M_TexIsDash(sd->UpperTex()) && back->ceil_h < front->ceil_h;
    }
    return !M_TexIsDash(sd->LowerTex()) && front->floor_h < back->floor_h;
}

void LD_PartExtent(const obj_ref_c &part, int *low, int *high)
{
    const LineDef *L = LineDefs[part.num];
    *low = *high = 0;
    if (!PartSideDef(part)) return;

    const Sector *front = FrontSector(part);
    // A one-sided wall gives its full height for whichever part bit is set.
    if (!L->TwoSided())
    {
        *low = front->floor_h;
        *high = front->ceil_h;
        return;
    }

    const Sector *back = BackSector(part);
    // Where there is no step, the span comes out empty rather than inverted: a front ceiling of
    // 128 and a back one of 160 give 128 to 128. Only the middle part can have low above high,
    // when the opening is closed.
    if (IsUpperPart(part))
    {
        *low = std::min(front->ceil_h, back->ceil_h);
        *high = front->ceil_h;
    }
    else if (part.parts & 0x88)
    {
        *low = std::max(front->floor_h, back->floor_h);
        *high = std::min(front->ceil_h, back->ceil_h);
    }
    else
    {
        *low = front->floor_h;
        *high = std::max(front->floor_h, back->floor_h);
    }
}

// The texture the part shows: the middle one, but a lower or upper part of a two-sided line shows that.
static const char *PartTexture(const obj_ref_c &part)
{
    const SideDef *sd = PartSideDef(part);
    if (LineDefs[part.num]->TwoSided())
    {
        if (IsLowerPart(part)) return sd->LowerTex();
        if (IsUpperPart(part)) return sd->UpperTex();
    }
    return sd->MidTex();
}

// Ranks a candidate in tiers: empty span, no shared height, no texture, other texture, same
// texture. The tiers lie at least 1000 apart, so the small penalty for the turn in FindNeighbour
// orders candidates within a tier without lifting one over another.
static int ScoreCandidate(const obj_ref_c &part, const obj_ref_c &cand)
{
    int lo1, hi1, lo2, hi2;
    LD_PartExtent(part, &lo1, &hi1);
    LD_PartExtent(cand, &lo2, &hi2);

    if (lo2 >= hi2) return 1500;
    int overlap = std::min(hi1, hi2) - std::max(lo1, lo2);
    if (overlap <= 0) return 2500;
    const char *tex = PartTexture(cand);
    if (M_TexIsDash(tex)) return 3500;
    if (y_stricmp(tex, PartTexture(part)) != 0) return 4500;
    // Each full 8 units of shared height add 1000: an overlap of 128 scores 16 * 1000 + 10500 =
    // 26500. The limit joins up smoothly, as 7207 >> 3 is 900 and already gives 910500.
    if (overlap < 7208) return (overlap >> 3) * 1000 + 10500;
    return 910500;
}

// The best neighbouring part of the part, or num -1.
static obj_ref_c FindNeighbour(const obj_ref_c &part, bool from_right)
{
    obj_ref_c best(OBJ_LINEDEFS, -1);
    const LineDef *L = LineDefs[part.num];
    bool on_right = PartOnRight(part);
    // A missing side has no texture to compare; stopping here also protects PartTexture, which
    // reads the sidedef without a test.
    if (!PartSideDef(part)) return best;

    // Seen from its own side, a right part has the line's start at its left end and a left part
    // has the end there. This picks the vertex on the side the texture comes from.
    int shared = (on_right != from_right) ? L->start : L->end;
    int other = (shared == L->start) ? L->end : L->start;
    int best_score = 0;

    for (int j = 0; j < NumLineDefs; j++)
    {
        if (j == part.num) continue;
        const LineDef *J = LineDefs[j];
        // A line without length has no direction to measure a turn by.
        if (J->start == J->end || J->Length() <= 0) continue;
        if (J->start != L->start && J->start != L->end && J->end != L->start && J->end != L->end) continue;

        for (int side = 0; side < 2; side++)
        {
            bool cand_right = (side == 0);
            if (!(cand_right ? J->Right() : J->Left())) continue;
            // The candidate must touch the shared vertex with its opposite end, so that both parts
            // face the same way and the texture can run on.
            int cand_vertex = (cand_right == from_right) ? J->start : J->end;
            if (cand_vertex != shared) continue;
            int far = (cand_vertex == J->start) ? J->end : J->start;
            double turn = AngleBetweenLines(other, shared, far);

            static const int bits[3] = {0x02, 0x04, 0x08};
            for (int b : bits)
            {
                obj_ref_c cand(OBJ_LINEDEFS, j, cand_right ? b : (b << 4));
                // A straight continuation has a turn of 180 and costs nothing; a right angle costs
                // 90 points.
                int score = ScoreCandidate(part, cand) - (int)fabs(turn - 180);
                // Even the lowest tier beats the initial 0, so a poor match is returned when there
                // is no better one. On a tie the line found first stays.
                if (score > best_score)
                {
                    best_score = score;
                    best = cand;
                }
            }
        }
    }
    return best;
}

// Keeps an offset within one texture repeat, sign kept.
static int WrapOffset(int d, int mask)
{
    // The mask must be a power of two minus 1. With 255, 300 becomes 44 and -300 becomes -44;
    // masking -300 directly would give 212.
    return d >= 0 ? (d & mask) : -((-d) & mask);
}

bool LD_AlignPart(const obj_ref_c &part, int flags)
{
    const LineDef *L = LineDefs[part.num];
    bool on_right = PartOnRight(part);
    int sd_num = on_right ? L->right : L->left;

    if (flags & ALIGN_CLEAR)
    {
        // Nothing to clear counts as success.
        if (sd_num < 0) return true;
        // From the right, minus the line's length puts texture column 0 at the far end: 128 units
        // along a 128-unit line, -128 + 128 = 0.
        if (flags & ALIGN_X)
            BA_ChangeSD(sd_num, SideDef::F_X_OFFSET, (flags & ALIGN_RIGHT) ? -RoundedLength(part.num) : 0);
        if (flags & ALIGN_Y) BA_ChangeSD(sd_num, SideDef::F_Y_OFFSET, 0);
        return true;
    }

    // A found neighbour also proves that this part has a sidedef, so sd_num is valid from here on.
    obj_ref_c cand = FindNeighbour(part, (flags & ALIGN_RIGHT) != 0);
    if (!cand.valid()) return false;

    const LineDef *J = LineDefs[cand.num];
    const SideDef *cand_sd = PartOnRight(cand) ? J->Right() : J->Left();

    if (flags & ALIGN_X)
    {
        int x = cand_sd->x_offset;
        int begin = on_right ? L->start : L->end;
        int new_x;
        // A neighbour at the left end hands over the column its own wall ends on: offset 16 and
        // length 128 give 144. One at the right end needs this wall to end where the neighbour
        // begins: 16 - 128 = -112. Results are kept within 1024 columns.
        if (J->start == begin || J->end == begin)
        {
            new_x = x + RoundedLength(cand.num);
            if (new_x > 0) new_x &= 1023;
        }
        else
        {
            new_x = x - RoundedLength(part.num);
            if (new_x < 0) new_x = -((-new_x) & 1023);
        }
        BA_ChangeSD(sd_num, SideDef::F_X_OFFSET, new_x);
    }

    if (flags & ALIGN_Y)
    {
        int new_flags = L->flags;
        // When the lower and upper textures are the same and no middle one lies between, both
        // unpeg flags are set. CalcReferenceH then pins both parts to the front ceiling, so they
        // read as one surface.
        if ((flags & ALIGN_UNPEG) && L->TwoSided() && LD_PartIsVisible(part, 'l') &&
            LD_PartIsVisible(part, 'u') && (L->flags & 0x18) != 0x18)
        {
            const SideDef *sd = SideDefs[sd_num];
            if (y_stricmp(sd->UpperTex(), sd->LowerTex()) == 0 && M_TexIsDash(sd->MidTex()))
                new_flags |= 0x18;
        }

        // Makes both walls show the same texture row at the same height. A neighbour pinned at 128
        // with offset 8 and a part pinned at 96 give 128 + 8 - 96 = 40.
        int d = CalcReferenceH(cand) + cand_sd->y_offset - CalcReferenceH(part);
        BA_ChangeSD(sd_num, SideDef::F_Y_OFFSET, WrapOffset(d, 255));

        if (new_flags != L->flags) BA_ChangeLD(part.num, LineDef::F_FLAGS, new_flags);
    }
    return true;
}

// Where a part's texture run starts and ends when aligning towards one side.
static int ChainStart(const obj_ref_c &p, bool from_right)
{
    const LineDef *L = LineDefs[p.num];
    // The same choice of vertex as for the shared one in FindNeighbour; the two must agree, or the
    // order of the group won't match the neighbours that are copied.
    return (from_right != PartOnRight(p)) ? L->start : L->end;
}

static int ChainEnd(const obj_ref_c &p, bool from_right)
{
    const LineDef *L = LineDefs[p.num];
    return (from_right != PartOnRight(p)) ? L->end : L->start;
}

// Each pass takes the first open part that no other open part leads into. Given C, B, A of a chain
// running A, B, C, it aligns A, then B, then C, so each copies offsets that are already final.
void LD_AlignGroup(std::vector<obj_ref_c> &parts, int flags)
{
    bool from_right = (flags & ALIGN_RIGHT) != 0;
    size_t total = parts.size();
    std::vector<bool> done(total, false);

    for (size_t left = total; left > 0; left--)
    {
        int pick = -1, first_open = -1;
        for (size_t j = 0; j < total && pick < 0; j++)
        {
            if (done[j]) continue;
            if (first_open < 0) first_open = (int)j;
            bool preceded = false;
            for (size_t l = 0; l < total && !preceded; l++)
                if (l != j && !done[l] && ChainStart(parts[j], from_right) == ChainEnd(parts[l], from_right))
                    preceded = true;
            if (!preceded) pick = (int)j;
        }
        // In a loop every open part has one before it, so the first open one is taken; that breaks
        // the loop and the rest follow in order.
        if (pick < 0) pick = first_open; // a closed chain
        done[pick] = true;
        LD_AlignPart(parts[pick], flags);
    }
}

void CMD_LIN_Align()
{
    bool do_x = Exec_HasFlag("/x"), do_y = Exec_HasFlag("/y");
    if (!do_x && !do_y)
    {
        Beep("LIN_Align: need x or y flag");
        return;
    }

    // the mode is looked at first, so that a highlight of another kind is never left selected
    int unselect = (edit.mode == OBJ_LINEDEFS) ? Edit_SelectHighlight() : 2;
    // 2 means there is nothing to work on; 1 means the highlight was selected just for this
    // command and is unselected again at the end.
    if (unselect == 2)
    {
        Beep("no lines to align");
        return;
    }

    bool clear = Exec_HasFlag("/clear");
    int flags = (do_x ? ALIGN_X : 0) | (do_y ? ALIGN_Y : 0) | (Exec_HasFlag("/right") ? ALIGN_RIGHT : 0) |
                (clear ? (ALIGN_CLEAR | ALIGN_UNPEG) : ALIGN_UNPEG);

    std::vector<obj_ref_c> parts;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        int n = *it;
        const LineDef *L = LineDefs[n];
        // Bit 0 is no wall part. What remains are the parts picked one by one, less those on a
        // side the line doesn't have.
        int bits = edit.Selected->get_ext(n) & ~1;
        if (L->left < 0) bits &= ~0xe0;
        if (L->right < 0) bits &= ~0x0e;

        if (bits)
        {
            for (int b = 1; b < 0x100; b <<= 1)
                if (bits & b) parts.push_back(obj_ref_c(OBJ_LINEDEFS, n, b));
            continue;
        }

        // Without picked parts, each side gives at most one: the lower if it shows, else the
        // upper. Offsets belong to the whole sidedef, so a second part would overwrite the first
        // one's result.
        for (int side = 0; side < 2; side++)
        {
            if ((side == 0 ? L->right : L->left) < 0) continue;
            int shift = side == 0 ? 0 : 4;
            obj_ref_c lower(OBJ_LINEDEFS, n, LINEPART_RIGHT_LOWER << shift);
            obj_ref_c upper(OBJ_LINEDEFS, n, LINEPART_RIGHT_UPPER << shift);
            if (LD_PartIsVisible(lower, 'l'))
                parts.push_back(lower);
            else if (LD_PartIsVisible(upper, 'u'))
                parts.push_back(upper);
        }
    }

    if (parts.empty())
    {
        Beep("no visible surfaces");
    }
    else
    {
        // One group around all parts makes the command a single change.
        BA_Begin();
        LD_AlignGroup(parts, flags);
        BA_Message(clear ? "cleared offsets" : "aligned offsets");
        BA_End();
    }

    if (unselect == 1) Edit_ClearSelection(true);
}
