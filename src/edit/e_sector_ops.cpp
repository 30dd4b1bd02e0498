// Sector commands of the sector edit mode: raising and lowering floors and ceilings, the light level,
// swapping flats, merging sectors into one and disconnecting sectors from their neighbours.
#include "edit/e_sector_ops.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Both new heights are taken from the sector before anything is written, so the order of the two
// changes does not matter. A plane moved alone stops at the other: with floor 0 and ceiling 128, a
// floor delta of 200 gives 128 and a ceiling delta of -200 gives 0.
void SEC_ChangeHeights(int sector, int parts, int delta)
{
    const Sector *S = Sectors[sector];
    int new_floor = S->floor_h + delta;
    int new_ceil = S->ceil_h + delta;
    bool floor = (parts & SECPART_FLOOR) != 0, ceil = (parts & SECPART_CEILING) != 0;

    if (parts == 0 || (floor && ceil))
    {
        // Moving both by one delta keeps the gap, so the min acts only when the floor already
        // stood above the ceiling; the two then end at one height.
        BA_ChangeSEC(sector, Sector::F_FLOOR_H, std::min(new_floor, new_ceil));
        BA_ChangeSEC(sector, Sector::F_CEIL_H, new_ceil);
    }
    else if (floor)
        BA_ChangeSEC(sector, Sector::F_FLOOR_H, std::min(new_floor, S->ceil_h));
    else if (ceil)
        BA_ChangeSEC(sector, Sector::F_CEIL_H, std::max(new_ceil, S->floor_h));
}

static void MoveHeights(bool ceiling)
{
    const char *cmd = ceiling ? "SEC_Ceil" : "SEC_Floor";
    // atoi gives 0 for text that is not a number, so that and a real 0 are both refused before the
    // selection is touched.
    int delta = atoi(CmdArg_Param[0]);
    if (delta == 0)
    {
        Beep("%s: bad parameter '%s'", cmd, CmdArg_Param[0]);
        return;
    }

    // A result of 2 means there is nothing to work on; 1 means the highlight was selected just for
    // this command and has to be deselected at the end.
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No sectors to move");
        return;
    }

    BA_Begin();
    if (ceiling)
        BA_MessageForSelection(delta < 0 ? "lowered ceil of" : "raised ceil of", edit.Selected, "");
    else
        BA_MessageForSelection(delta < 0 ? "lowered floor of" : "raised floor of", edit.Selected, "");

    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const Sector *S = Sectors[*it];
        if (ceiling)
        {
            // Summed in long long so that a huge delta cannot overflow before the clamp. From 128
            // over a floor of 0, a delta of -200 gives -72, which is held at 0.
            long long v = (long long)S->ceil_h + delta;
            int h = (v < S->floor_h) ? S->floor_h : (int)std::min<long long>(v, 32767);
            BA_ChangeSEC(*it, Sector::F_CEIL_H, h);
        }
        else
        {
            long long v = (long long)S->floor_h + delta;
            int h = (v < -32767) ? -32767 : (int)std::min<long long>(v, S->ceil_h);
            BA_ChangeSEC(*it, Sector::F_FLOOR_H, h);
        }
    }
    BA_End();

    // the sector panel re-reads its fields at the end of the change
    if (borrowed == 1) Edit_ClearSelection(true);
}

void CMD_SEC_Floor()
{
    MoveHeights(false);
}
void CMD_SEC_Ceil()
{
    MoveHeights(true);
}

void SEC_AdjustLight(int delta)
{
    if (edit.Selected->empty()) return;

    BA_Begin();
    BA_MessageForSelection(delta < 0 ? "darkened" : "brightened", edit.Selected, "");

    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        int light = Sectors[*it]->light;
        int v;
        // Larger steps land on multiples of delta when it is a power of two. For 16 and light 100,
        // 15 | 100 is 111, giving 112; for -16, -16 & 99 gives 96. Taking 1 off first makes a
        // light already on a multiple move a full step, 112 to 128 or 96 to 80.
        if (abs(delta) <= 1)
            v = light + delta;
        else if (delta > 0)
            v = ((delta - 1) | light) + 1;
        else
            v = delta & (light - 1);
        // A step can leave the range at either end: 255 with delta 16 gives 256 and is held at
        // 255, 0 with -16 gives -16 and is held at 0.
        BA_ChangeSEC(*it, Sector::F_LIGHT, std::max(0, std::min(255, v)));
    }
    BA_End();
}

void CMD_SEC_Light()
{
    int delta = atoi(CmdArg_Param[0]);
    if (delta == 0)
    {
        Beep("SEC_Light: bad parameter '%s'", CmdArg_Param[0]);
        return;
    }

    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No sectors to adjust light");
        return;
    }

    SEC_AdjustLight(delta);

    if (borrowed == 1) Edit_ClearSelection(true);
}

void CMD_SEC_SwapFlats()
{
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No sectors to swap");
        return;
    }

    BA_Begin();
    BA_MessageForSelection("swapped flats in", edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        // Both flats are read before the first change, or the second change would write the
        // ceiling's own flat back to it.
        int floor_tex = Sectors[*it]->floor_tex;
        int ceil_tex = Sectors[*it]->ceil_tex;
        BA_ChangeSEC(*it, Sector::F_FLOOR_TEX, ceil_tex);
        BA_ChangeSEC(*it, Sector::F_CEIL_TEX, floor_tex);
    }
    BA_End();

    if (borrowed == 1) Edit_ClearSelection(true);
}

// ---- merge ------------------------------------------------------------------------------------------

void SEC_Merge()
{
    if (edit.Selected->count() == 1 && edit.highlight.valid()) Sel_AddRef(edit.highlight);

    if (edit.Selected->count() < 2)
    {
        Beep("Need 2 or more sectors to merge");
        return;
    }

    // The first selected sector supplies the properties, but the lowest number survives. The
    // sectors deleted all have higher numbers, so target still names the same sector when it is
    // selected at the end. With 7 first and 3 and 5 also selected, 7's properties go to 3, and 5
    // and 7 are deleted.
    int model = edit.Selected->find_first();
    int target = model;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        target = std::min(target, *it);
    bool keep = Exec_HasFlag("/keep");

    BA_Begin();
    BA_MessageForSelection("merged", edit.Selected, "");

    if (target != model) SEC_CopyProperties(model, target);

    sel_set_c lines(OBJ_LINEDEFS);
    sel_set_c dead(OBJ_SECTORS);

    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        int S = *it;
        if (S == target) continue;

        for (int n = 0; n < NumLineDefs; n++)
        {
            const LineDef *L = LineDefs[n];
            if (!L->TwoSided()) continue;
            int a = SideDefs[L->right]->sector, b = SideDefs[L->left]->sector;
            // This must run before S's sidedefs are redirected, when the two sides still differ.
            // Lines between two vanishing sectors are caught as well: with target 0, a line
            // between 1 and 2 is passed over for 1, then lies between 0 and 2, and is matched when
            // 2 has its turn.
            if ((a == S && b == target) || (a == target && b == S)) lines.set(n);
        }

        for (int sd = 0; sd < NumSideDefs; sd++)
            if (SideDefs[sd]->sector == S) BA_ChangeSD(sd, SideDef::F_SECTOR, target);

        dead.set(S);
    }

    // The redirecting has to be finished by now, since sidedefs would otherwise still name the
    // sectors being removed.
    Objs_DeleteSelection(dead);
    if (!keep && lines.notempty()) DeleteObjects_AndUnused(lines, false, false, false);

    BA_End();

    Edit_ClearSelection(true);
    edit.Selected->set(target);
}

// ---- disconnect -------------------------------------------------------------------------------------

static bool SideSelected(int side)
{
    return side >= 0 && edit.Selected->get(SideDefs[side]->sector);
}

static bool TexUsable(int tex)
{
    return BA_GetString(tex)[0] != '-';
}

void SEC_Disconnect()
{
    int borrowed = (NumVertices == 0) ? 2 : Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No sectors to disconnect");
        return;
    }

    bitvec_c touching(NumVertices), bordering(NumVertices);
    for (const LineDef *L : LineDefs)
    {
        bool r = SideSelected(L->right), l = SideSelected(L->left);
        if (!r && !l) continue;
        touching.set(L->start);
        touching.set(L->end);
        // At least one of r and l holds here, so this asks whether the opposite side exists and is
        // unselected. One-sided walls therefore do not border anything.
        bool other_unselected = r ? (L->left >= 0 && !l) : (L->right >= 0 && !r);
        if (other_unselected)
        {
            bordering.set(L->start);
            bordering.set(L->end);
        }
    }

    sel_set_c detach(OBJ_VERTICES);
    for (int v = 0; v < NumVertices; v++)
        if (touching.get(v) && bordering.get(v)) detach.set(v);

    if (detach.empty())
    {
        Beep("Already disconnected");
        if (borrowed == 1) Edit_ClearSelection(true);
        return;
    }

    double sx, sy, vx, vy;
    Objs_CalcMiddle(*edit.Selected, &sx, &sy);
    Objs_CalcMiddle(detach, &vx, &vy);
    double dx = sx - vx, dy = sy - vy;

    // The push leads from the shared vertices towards the middle of the selection, 9 units on the
    // longer axis and 5 on the other. For dx -100 and dy 20 that is (-9, 5).
    double nx = (fabs(dy) < fabs(dx)) ? 9 : 5;
    double ny = (fabs(dy) < fabs(dx)) ? 5 : 9;
    if (dx < 0) nx = -nx;
    if (dy < 0) ny = -ny;

    // Zoomed out, the push grows so that it stays visible: (9, 5) becomes (18, 10) at scale 0.5,
    // and stays at (36, 20) below 0.25.
    if (grid.Scale < 0.25)
        nx *= 4, ny *= 4;
    else if (grid.Scale <= 1)
        nx /= grid.Scale, ny /= grid.Scale;

    int ix = CoordFromDouble(nx), iy = CoordFromDouble(ny);
    // Tested with the same rounded offset that is applied later, and before the group opens, so a
    // refusal leaves nothing to undo.
    if (!Objs_StayOnMap(*edit.Selected, [&](double &x, double &y) { x += ix / 4096.0, y += iy / 4096.0; }))
    {
        Beep("Disconnect would move objects off the map");
        if (borrowed == 1) Edit_ClearSelection(true);
        return;
    }

    BA_Begin();
    BA_MessageForSelection("disconnected", edit.Selected, "");

    // Sized before the copies are made, so it covers the old vertex numbers only; the line loop
    // has to check a number against its size before looking it up.
    std::vector<int> copy_of(NumVertices, -1);
    for (sel_iter_c it(detach); !it.done(); it.next())
    {
        int nv = BA_New(OBJ_VERTICES);
        Vertices[nv]->x = Vertices[*it]->x;
        Vertices[nv]->y = Vertices[*it]->y;
        copy_of[*it] = nv;
    }
    // the insert notices dropped the index before the positions were written
    NearObject_InvalidateIndex();

    int old_lines = NumLineDefs;
    // Stopping at the old count keeps the lines added by the splits below out of the loop.
    for (int n = old_lines - 1; n >= 0; n--)
    {
        const LineDef *L = LineDefs[n];
        bool r = SideSelected(L->right), l = SideSelected(L->left);
        if (!r && !l) continue;

        int start = L->start, end = L->end;
        bool ds = (start < (int)copy_of.size() && copy_of[start] >= 0);
        bool de = (end < (int)copy_of.size() && copy_of[end] >= 0);

        // A line bordering an unselected sector has both ends in detach. One with a single
        // detached end thus belongs wholly to the selection, and just that end needs the copy.
        if (ds != de)
        {
            if (ds)
                BA_ChangeLD(n, LineDef::F_START, copy_of[start]);
            else
                BA_ChangeLD(n, LineDef::F_END, copy_of[end]);
            continue;
        }
        if (!ds) continue;

        // No unselected sector needs this line, so it can move over to the copies whole.
        if (!L->TwoSided() || (r && l))
        {
            BA_ChangeLD(n, LineDef::F_START, copy_of[start]);
            BA_ChangeLD(n, LineDef::F_END, copy_of[end]);
            continue;
        }

        // one side selected: the wall splits into a one-sided line on each sector
        int sel_side = r ? L->right : L->left;
        int flags = (L->flags & ~0x4) | 0x1;

        int nl = BA_New(OBJ_LINEDEFS);
        LineDef *N = LineDefs[nl];
        // The selected sidedef becomes the new line's right side. If it was the left one, the ends
        // are exchanged so that it still faces the same way.
        if (r)
        {
            N->start = copy_of[start];
            N->end = copy_of[end];
        }
        else
        {
            N->start = copy_of[end];
            N->end = copy_of[start];
        }
        N->right = sel_side;
        N->left = -1;
        N->flags = flags;
        NearObject_InvalidateIndex();

        // The old line must keep the unselected side as its right one. Without the flip, clearing
        // the left side next would drop the wrong sidedef.
        if (r) LD_Flip(n);

        BA_ChangeLD(n, LineDef::F_LEFT, -1);
        BA_ChangeLD(n, LineDef::F_FLAGS, flags);

        int old_sd = LineDefs[n]->right;
        const SideDef *OS = SideDefs[old_sd];
        // Each half is now a solid wall and needs a middle texture: the lower one if there is one,
        // else the upper, else the default. The selected side, lacking both, takes whatever was
        // chosen here.
        int old_mid = TexUsable(OS->lower_tex)   ? OS->lower_tex
                      : TexUsable(OS->upper_tex) ? OS->upper_tex
                                                 : BA_InternString(default_mid_tex.c_str());
        BA_ChangeSD(old_sd, SideDef::F_MID_TEX, old_mid);

        const SideDef *NS = SideDefs[sel_side];
        int new_mid = TexUsable(NS->lower_tex)   ? NS->lower_tex
                      : TexUsable(NS->upper_tex) ? NS->upper_tex
                                                 : old_mid;
        BA_ChangeSD(sel_side, SideDef::F_MID_TEX, new_mid);
    }

    // Converted only after the lines were rewired, so the set holds the copies and the originals
    // stay put with the neighbours.
    sel_set_c verts(OBJ_VERTICES);
    Sel_ConvertKind(*edit.Selected, verts);
    for (sel_iter_c it(verts); !it.done(); it.next())
    {
        BA_ChangeVT(*it, Vertex::F_X, Vertices[*it]->x + ix);
        BA_ChangeVT(*it, Vertex::F_Y, Vertices[*it]->y + iy);
    }

    BA_End();

    if (borrowed == 1) Edit_ClearSelection(true);
}
