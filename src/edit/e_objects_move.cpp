// Moving objects by an offset, finishing the drag of one object (splitting a line or merging onto a
// vertex), the drag's reference point, and copying the properties of one object onto others.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_vertex.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Changes existing objects through BA_Change calls, either by shifting them or by copying fields
// from one object to another of its kind. Moves are tested against the map's limits before a group
// opens, so a refused move changes nothing. The shift itself neither tests nor opens a group,
// which is left to its callers, and for linedefs and sectors it calls itself again on their
// vertices. Property copying takes source and target from the selection and the highlight and
// passes each pair to the copier for the current mode. The drag's reference point is only computed
// and changes no object.
void Objs_ShiftBy(const sel_set_c &list, double dx, double dy, double dz)
{
    int ix = CoordFromDouble(dx);
    int iy = CoordFromDouble(dy);
    int iz = CoordFromDouble(dz);

    switch (list.what_type())
    {
    case OBJ_THINGS:
        for (sel_iter_c it(list); !it.done(); it.next())
        {
            const Thing *T = Things[*it];
            BA_ChangeTH(*it, Thing::F_X, T->x + ix);
            BA_ChangeTH(*it, Thing::F_Y, T->y + iy);
            // A thing cannot sink below 0: at height 16, a move by -24 leaves it at 0, not -8.
            BA_ChangeTH(*it, Thing::F_HEIGHT, std::max(0, T->height + iz));
        }
        break;

    case OBJ_VERTICES:
        for (sel_iter_c it(list); !it.done(); it.next())
        {
            const Vertex *V = Vertices[*it];
            BA_ChangeVT(*it, Vertex::F_X, V->x + ix);
            BA_ChangeVT(*it, Vertex::F_Y, V->y + iy);
        }
        break;

    case OBJ_SECTORS:
    {
        // Sector heights are whole units, not 4096ths, so the fraction of dz is dropped: 8.75
        // raises floor and ceiling by 8.
        int idz = (int)dz;
        for (sel_iter_c it(list); !it.done(); it.next())
        {
            const Sector *S = Sectors[*it];
            BA_ChangeSEC(*it, Sector::F_FLOOR_H, S->floor_h + idz);
            BA_ChangeSEC(*it, Sector::F_CEIL_H, S->ceil_h + idz);
        }
        // Collecting the vertices in a set first means that a corner shared by several listed
        // sectors is shifted once, not once for each sector.
        sel_set_c verts(OBJ_VERTICES);
        Sel_ConvertKind(list, verts);
        Objs_ShiftBy(verts, dx, dy, 0);
        break;
    }

    case OBJ_LINEDEFS:
    {
        sel_set_c verts(OBJ_VERTICES);
        Sel_ConvertKind(list, verts);
        Objs_ShiftBy(verts, dx, dy, 0);
        break;
    }

    default:
        break;
    }
}

// Whether the listed objects moved by the offset (as whole units where the format has them) stay on
// the map; beeps when not.
static bool MoveStaysOnMap(const sel_set_c &list, double dx, double dy)
{
    // The offset is rounded just as Objs_ShiftBy rounds it, so the positions tested are the ones
    // the move will produce.
    double ix = CoordFromDouble(dx) / 4096.0, iy = CoordFromDouble(dy) / 4096.0;
    bool ok = std::isfinite(dx) && std::isfinite(dy) &&
              Objs_StayOnMap(list, [&](double &x, double &y) { x += ix, y += iy; });
    if (!ok) Beep("Move would take objects off the map");
    return ok;
}

// Whether the heights that move with the listed objects stay within what a field and the binary
// formats hold: sector heights within -32768..32767, thing heights up to 32767; beeps when not.
static bool HeightsStayInRange(const sel_set_c &list, double dz)
{
    // A purely horizontal move passes even when some height is already outside the range.
    if (dz == 0) return true;
    // Bounding dz first keeps the cast to int below within range; the loops run only while ok
    // holds.
    bool ok = std::isfinite(dz) && fabs(dz) <= 65535;
    if (ok && list.what_type() == OBJ_SECTORS)
    {
        int idz = (int)dz;
        for (sel_iter_c it(list); ok && !it.done(); it.next())
        {
            const Sector *S = Sectors[*it];
            // The sums are made in 64 bits so that an extreme stored height cannot wrap round and
            // pass the test.
            for (long long h : {(long long)S->floor_h + idz, (long long)S->ceil_h + idz})
                if (h < -32768 || h > 32767) ok = false;
        }
    }
    else if (ok && list.what_type() == OBJ_THINGS)
    {
        // Only the upper end needs a test, because Objs_ShiftBy stops things at 0.
        for (sel_iter_c it(list); ok && !it.done(); it.next())
            if (Things[*it]->height / 4096.0 + dz > 32767) ok = false;
    }
    if (!ok) Beep("Move would take heights out of range");
    return ok;
}

void Objs_Move(const sel_set_c &list, double dx, double dy, double dz)
{
    if (list.empty()) return;
    if (!MoveStaysOnMap(list, dx, dy)) return;
    if (!HeightsStayInRange(list, dz)) return;

    BA_Begin();
    BA_MessageForSelection("moved", &list, "");

    if (edit.mode == OBJ_SECTORS && list.what_type() == OBJ_SECTORS)
    {
        // The things must be collected before the sectors' vertices move, or the search would use
        // the new outlines. They take only the horizontal offset and keep their own height values.
        sel_set_c things(OBJ_THINGS);
        Sel_ConvertKind(list, things);
        Objs_ShiftBy(things, dx, dy, 0);
    }

    Objs_ShiftBy(list, dx, dy, dz);
    BA_End();
}

// Outside vertex mode this is a plain move of a one-object set. In vertex mode a highlighted
// vertex means a merge, which ignores the offset; otherwise the vertex moves by the offset, first
// splitting the split line if there is one.
void DragSingleObject(const obj_ref_c &obj, double dx, double dy, double dz)
{
    if (edit.mode != OBJ_VERTICES)
    {
        sel_set_c list((obj_kind_e)edit.mode);
        list.set(obj.num);
        Objs_Move(list, dx, dy, dz);
        return;
    }

    // the highlight is never the dragged vertex itself (the search skips it); should it be, there is
    // nothing to merge and the vertex just moves
    if (edit.highlight.valid() && edit.highlight.num != obj.num)
    {
        // dropped onto another vertex: merge, the one it was dropped on keeps its place
        BA_Begin();
        BA_Message("merge vertex #%d", obj.num);
        SYS_ASSERT(obj.num != edit.highlight.num);
        sel_set_c verts(OBJ_VERTICES);
        verts.set(edit.highlight.num);
        verts.set(obj.num);
        // the set is ordered by number; the target must come first
        if (obj.num < edit.highlight.num)
        {
            // DoMergeVertex keeps its first member: move the dragged vertex onto the target first so
            // that the kept position is the target's whichever number is lower
            BA_ChangeVT(obj.num, Vertex::F_X, Vertices[edit.highlight.num]->x);
            BA_ChangeVT(obj.num, Vertex::F_Y, Vertices[edit.highlight.num]->y);
        }
        // Dragging vertex 3 onto 9 has just given 3 the position of 9, and 3 survives there.
        // Dragging 9 onto 3 needs no such step, since 3 already comes first.
        DoMergeVertex(verts);
        BA_End();
        return;
    }

    sel_set_c list(OBJ_VERTICES);
    list.set(obj.num);
    if (!MoveStaysOnMap(list, dx, dy)) return;

    BA_Begin();
    int split = edit.split_line.valid() ? edit.split_line.num : -1;
    // After the split both pieces of the line end at this vertex, so the shift that follows
    // carries them along.
    if (split >= 0) SplitLineDefAtVertex(split, obj.num);
    Objs_ShiftBy(list, dx, dy, dz);

    if (split >= 0)
        BA_Message("split linedef #%d", split);
    else
        BA_MessageForSelection("moved", &list, "");
    BA_End();
}

// Adds the drag points of object n of the kind.
static void ObjectPoints(obj_kind_e kind, int n, std::vector<std::pair<double, double>> &pts)
{
    auto vertex = [&](int v) { pts.emplace_back(Vertices[v]->x / 4096.0, Vertices[v]->y / 4096.0); };

    switch (kind)
    {
    case OBJ_THINGS:
        pts.emplace_back(Things[n]->x / 4096.0, Things[n]->y / 4096.0);
        break;
    case OBJ_VERTICES:
        vertex(n);
        break;
    case OBJ_LINEDEFS:
        vertex(LineDefs[n]->start);
        vertex(LineDefs[n]->end);
        break;
    case OBJ_SECTORS:
        // A corner is added once for each line that meets it, so a plain square sector gives 8
        // points. Duplicates do not affect the nearest-point search, but they do count in the grid
        // vote.
        for (const LineDef *L : LineDefs)
        {
            if (!L->TouchesSector(n)) continue;
            vertex(L->start);
            vertex(L->end);
        }
        break;
    default:
        break;
    }
}

// Gives the point nearest the pointer, taken from the dragged object when there is one and from
// the whole selection otherwise. The result stays (0, 0) when no point qualifies, as with nothing
// selected or dragged.
void Objs_DragFocusPoint(double *fx, double *fy, double ptr_x, double ptr_y)
{
    *fx = *fy = 0;
    obj_kind_e kind = (obj_kind_e)edit.mode;

    std::vector<std::pair<double, double>> selected;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        ObjectPoints(kind, *it, selected);

    bool grid_only = false;
    if (grid.snap)
    {
        // More than half of the selected points must lie on the grid before off-grid points are
        // ignored: with 4 points it takes 3, and with 5 also 3, as 5 / 2 is 2. The vote uses the
        // selection even when a dragged object supplies the points.
        int n = (int)selected.size(), m = 0;
        for (const auto &p : selected)
            if (grid.PointOnGrid(p.first, p.second)) m++;
        grid_only = (n > 0 && n / 2 < m);
    }

    std::vector<std::pair<double, double>> single;
    const std::vector<std::pair<double, double>> *walk = &selected;
    if (edit.dragged.valid())
    {
        ObjectPoints(kind, edit.dragged.num, single);
        walk = &single;
    }

    double best = 9e9;
    for (const auto &p : *walk)
    {
        if (grid_only && !grid.PointOnGrid(p.first, p.second)) continue;
        double d = hypot(p.first - ptr_x, p.second - ptr_y);
        if (d < best)
        {
            *fx = p.first, *fy = p.second;
            best = d;
        }
    }
}

// ---- copying properties --------------------------------------------------------------------------

void TH_CopyProperties(int src, int dst)
{
    // Position, height and angle are left out, so the target stays where it stands and faces the
    // same way.
    const Thing *S = Things[src];
    BA_ChangeTH(dst, Thing::F_TYPE, S->type);
    BA_ChangeTH(dst, Thing::F_OPTIONS, S->options);
    BA_ChangeTH(dst, Thing::F_TID, S->tid);
    BA_ChangeTH(dst, Thing::F_SPECIAL, S->special);
    // This relies on the five argument field ids following one another in the order of the array.
    for (int i = 0; i < 5; i++)
        BA_ChangeTH(dst, (uint8_t)(Thing::F_ARG1 + i), S->args[i]);
}

// Only the sector's own fields change; the lines and sides around it keep theirs.
void SEC_CopyProperties(int src, int dst)
{
    const Sector *S = Sectors[src];
    BA_ChangeSEC(dst, Sector::F_FLOOR_H, S->floor_h);
    BA_ChangeSEC(dst, Sector::F_FLOOR_TEX, S->floor_tex);
    BA_ChangeSEC(dst, Sector::F_CEIL_H, S->ceil_h);
    BA_ChangeSEC(dst, Sector::F_CEIL_TEX, S->ceil_tex);
    BA_ChangeSEC(dst, Sector::F_LIGHT, S->light);
    BA_ChangeSEC(dst, Sector::F_TYPE, S->type);
    BA_ChangeSEC(dst, Sector::F_TAG, S->tag);
}

static int SideSector(int side)
{
    return SideDefs[side]->sector;
}

// For two two-sided lines: should the source's right side go to the target's left?
static bool PairSwapped(const LineDef *S, const LineDef *T)
{
    // Both lines must have both sides, since the side numbers are used as indices unchecked. The
    // tests below run from the strongest hint to the weakest, and the first that decides wins.
    int SR = SideSector(S->right), SL = SideSector(S->left);
    int TR = SideSector(T->right), TL = SideSector(T->left);

    auto floor_of = [](int s) { return is_sector(s) ? Sectors[s]->floor_h : 0; };
    auto ceil_of = [](int s) { return is_sector(s) ? Sectors[s]->ceil_h : 0; };

    // The product is positive when both floors step the same way from right to left. With source
    // floors right 0, left 24 and target floors right 64, left 32 it is 24 * -32 = -768, so the
    // sides swap and low matches low. Zero means one line has no floor step, and the ceilings
    // decide. The product is 64-bit because two large steps would overflow an int.
    long long f = (long long)(floor_of(SL) - floor_of(SR)) * (floor_of(TL) - floor_of(TR));
    if (f > 0) return false;
    if (f < 0) return true;
    f = (long long)(ceil_of(SL) - ceil_of(SR)) * (ceil_of(TL) - ceil_of(TR));
    if (f > 0) return false;
    if (f < 0) return true;

    // Lines joined head to tail run the same way, so right matches right. Lines that share a start
    // or share an end run against each other, so their sides swap.
    if (S->start == T->end) return false;
    if (S->end == T->start) return false;
    if (S->start == T->start) return true;
    if (S->end == T->end) return true;

    // A sector found on the same side of both lines outranks one found on opposite sides. With
    // source 3 right, 7 left and target 7 right, 9 left, only sector 7 is shared, across the
    // lines, so the sides swap.
    if (SR == TR) return false;
    if (SL == TL) return false;
    if (SR == SL || SR == TL || SL == TR || TR == TL) return true;
    return false;
}

static bool TexPresent(int tex)
{
    // A texture is a string number here; an empty name or one starting with a dash counts as none.
    const char *name = BA_GetString(tex);
    return name[0] && name[0] != '-';
}

// Offsets and the sector reference stay as they are on the target side.
static void CopySideTextures(int src_side, int dst_side)
{
    const SideDef *S = SideDefs[src_side];
    BA_ChangeSD(dst_side, SideDef::F_LOWER_TEX, S->lower_tex);
    BA_ChangeSD(dst_side, SideDef::F_MID_TEX, S->mid_tex);
    BA_ChangeSD(dst_side, SideDef::F_UPPER_TEX, S->upper_tex);
}

void LD_CopyProperties(int src, int dst)
{
    const LineDef *S = LineDefs[src];
    const LineDef *T = LineDefs[dst];

    // Bits 0x1 and 0x4 stay the target's own and the rest come from the source: target 0x4 with
    // source 0x41 gives 0x44.
    int flags = (T->flags & 0x5) | (S->flags & ~0x5);

    // If either line lacks a right side the textures are left alone, but flags, type, tag and
    // arguments are still copied.
    if (S->right >= 0 && T->right >= 0)
    {
        bool s_two = S->left >= 0, t_two = T->left >= 0;

        if (s_two && t_two)
        {
            if (PairSwapped(S, T))
            {
                CopySideTextures(S->left, T->right);
                CopySideTextures(S->right, T->left);
            }
            else
            {
                CopySideTextures(S->right, T->right);
                CopySideTextures(S->left, T->left);
            }
        }
        else if (s_two)
        {
            const SideDef *R = SideDefs[S->right];
            const SideDef *L = SideDefs[S->left];
            const Sector *SR = Sectors[R->sector];
            const Sector *SL = Sectors[L->sector];
            int RL = R->lower_tex, RU = R->upper_tex, LL = L->lower_tex, LU = L->upper_tex;

            // The target has one wall to fill, so one texture is picked from the source's four. A
            // lower texture shows on the side with the lower floor, an upper one on the side with
            // the higher ceiling. With floors right 0 and left 24 the right lower is tried first;
            // if it is absent, the ceilings are compared.
            int tex = -1;
            if (SR->floor_h < SL->floor_h && TexPresent(RL))
                tex = RL;
            else if (SR->floor_h > SL->floor_h && TexPresent(LL))
                tex = LL;
            else if (SR->ceil_h > SL->ceil_h && TexPresent(RU))
                tex = RU;
            else if (SR->ceil_h < SL->ceil_h && TexPresent(LU))
                tex = LU;
            else
            {
                // No step offers a texture, so the first one present is taken, lowers before
                // uppers and right before left.
                for (int cand : {RL, LL, RU, LU})
                    if (TexPresent(cand))
                    {
                        tex = cand;
                        break;
                    }
            }
            // With no texture found the target keeps its middle texture.
            if (tex >= 0) BA_ChangeSD(T->right, SideDef::F_MID_TEX, tex);
        }
        else
        {
            int tex = SideDefs[S->right]->mid_tex;
            if (!t_two)
                BA_ChangeSD(T->right, SideDef::F_MID_TEX, tex);
            else
            {
                // The source's one wall texture goes above and below the opening on both sides;
                // the target's middle textures are not touched.
                BA_ChangeSD(T->right, SideDef::F_LOWER_TEX, tex);
                BA_ChangeSD(T->right, SideDef::F_UPPER_TEX, tex);
                BA_ChangeSD(T->left, SideDef::F_LOWER_TEX, tex);
                BA_ChangeSD(T->left, SideDef::F_UPPER_TEX, tex);
                flags |= 0x08 | 0x10;
            }
        }
    }

    // Flags are written only now because the one-sided to two-sided case above may add bits to
    // them.
    BA_ChangeLD(dst, LineDef::F_FLAGS, flags);
    BA_ChangeLD(dst, LineDef::F_TYPE, S->type);
    BA_ChangeLD(dst, LineDef::F_TAG, S->tag);
    // The array begins at the second argument: args[0] goes to F_ARG2, and the next field ids must
    // follow in order.
    for (int i = 0; i < 4; i++)
        BA_ChangeLD(dst, (uint8_t)(LineDef::F_ARG2 + i), S->args[i]);
}

static void CopyOne(int src, int dst)
{
    switch (edit.mode)
    {
    case OBJ_THINGS:
        TH_CopyProperties(src, dst);
        break;
    case OBJ_SECTORS:
        SEC_CopyProperties(src, dst);
        break;
    case OBJ_LINEDEFS:
        LD_CopyProperties(src, dst);
        break;
    default:
        break;
    }
}

// Normally the single selected object is copied onto the highlighted one; with /reverse the
// highlighted one is copied onto each other selected object. Each refusal comes before the group
// opens.
void CMD_CopyProperties()
{
    if (!edit.highlight.valid())
    {
        Beep("No target for CopyProperties");
        return;
    }
    if (edit.Selected->empty())
    {
        Beep("No source for CopyProperties");
        return;
    }
    if (edit.mode == OBJ_VERTICES)
    {
        Beep("No properties to copy");
        return;
    }

    int hl = edit.highlight.num;

    if (Exec_HasFlag("/reverse"))
    {
        // The highlight is the only selected object, so there would be no target left.
        if (edit.Selected->count() == 1 && edit.Selected->get(hl))
        {
            Beep("No selection for CopyProperties");
            return;
        }
        BA_Begin();
        BA_Message("copied properties");
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
            if (*it != hl) CopyOne(hl, *it);
        BA_End();
        return;
    }

    // Several sources would overwrite one another on the single target, so exactly one is
    // required.
    if (edit.Selected->count() > 1)
    {
        Beep("Too many sources for CopyProperties");
        return;
    }
    int src = edit.Selected->find_first();
    // Copying an object onto itself ends quietly, without opening an empty group.
    if (src == hl) return;

    BA_Begin();
    BA_Message("copied properties");
    CopyOne(src, hl);
    BA_End();
}
