// Deleting objects: the objects a deletion leaves without purpose (vertices, sidedefs, linedefs, sectors
// that lose their closure and the things standing in them), re-siding the lines that lose a sector, and
// the Delete command with its special case of a vertex joining two lines.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_sector.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"

#include <algorithm>
#include <vector>

// The numbers are sorted ascending and walked from the back. Deleting number 5 shifts only the
// numbers above it, so a waiting 2 still names the same object.
void Objs_DeleteSelection(const sel_set_c &list)
{
    std::vector<int> objs;
    for (sel_iter_c it(list); !it.done(); it.next())
        objs.push_back(*it);
    std::sort(objs.begin(), objs.end());
    // One by one each deletion renumbers the rest: past a few objects, one pass does them all and leaves
    // the same level.
    if (objs.size() > 8)
    {
        BA_DeleteMany(list.what_type(), objs);
        return;
    }
    for (size_t k = objs.size(); k-- > 0;)
        BA_Delete(list.what_type(), objs[k]);
}

void UnusedVertices(const sel_set_c &lines, sel_set_c &verts)
{
    SYS_ASSERT(lines.what_type() == OBJ_LINEDEFS);
    Sel_ConvertKind(lines, verts);
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (lines.get(n)) continue;
        verts.clear(LineDefs[n]->start);
        verts.clear(LineDefs[n]->end);
    }
}

// Uses the same gather-and-strike method as UnusedVertices, because several linedefs may share one
// sidedef. A side number below 0 means that side is absent.
void UnusedSideDefs(const sel_set_c &lines, const sel_set_c *sectors, sel_set_c &sides)
{
    SYS_ASSERT(lines.what_type() == OBJ_LINEDEFS);
    Sel_ConvertKind(lines, sides);
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (lines.get(n)) continue;
        const LineDef *L = LineDefs[n];
        if (L->right >= 0) sides.clear(L->right);
        if (L->left >= 0) sides.clear(L->left);
    }
    // Runs after the striking loop on purpose: a sidedef facing a listed sector must stay in the
    // set even when a surviving line uses it.
    if (sectors)
        for (int n = 0; n < NumSideDefs; n++)
            if (sectors->get(SideDefs[n]->sector)) sides.set(n);
}

// A line between sectors 3 and 5 is not added when only 3 is listed, since its other side still
// has a purpose; with both listed it is.
void UnusedLineDefs(const sel_set_c &sectors, sel_set_c &lines)
{
    SYS_ASSERT(sectors.what_type() == OBJ_SECTORS);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        // A line without sides would pass both tests below and be added although it faces no
        // listed sector.
        if (L->right < 0 && L->left < 0) continue;
        if (L->right >= 0 && !sectors.get(SideDefs[L->right]->sector)) continue;
        if (L->left >= 0 && !sectors.get(SideDefs[L->left]->sector)) continue;
        lines.set(n);
    }
}

// Works by elimination. Sectors on either side of a departing line become candidates, and
// surviving lines then clear those they still bound; what remains is added to the result.
void DuddedSectors(const sel_set_c &verts, const sel_set_c &lines, sel_set_c &sectors)
{
    SYS_ASSERT(verts.what_type() == OBJ_VERTICES);
    SYS_ASSERT(lines.what_type() == OBJ_LINEDEFS);

    // without linedefs no sector can lose its closure (and a bit vector needs a size)
    if (NumLineDefs == 0) return;

    bitvec_c going(NumLineDefs);
    sel_set_c candidates(OBJ_SECTORS);

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        // A line also departs when either of its end vertices does, even if the caller did not
        // list it.
        if (!(lines.get(n) || verts.get(L->start) || verts.get(L->end))) continue;
        going.set(n);
        // a sector already on its way out needs no look
        for (int side : {+1, -1})
        {
            int sec = L->SectorOfSide(side);
            if (sec >= 0 && !sectors.get(sec)) candidates.set(sec);
        }
    }
    if (candidates.empty()) return;

    opposite_scope_c scope;

    for (int n = 0; n < NumLineDefs && candidates.notempty(); n++)
    {
        if (going.get(n)) continue;
        const LineDef *L = LineDefs[n];
        for (int side : {+1, -1})
        {
            int sec = L->SectorOfSide(side);
            if (sec < 0 || !candidates.get(sec)) continue;
            int other_side = 0;
            int hit = OppositeLineDef(n, side, &other_side, &going);
            if (hit >= 0 && LineDefs[hit]->SectorOfSide(other_side) == sec) candidates.clear(sec);
        }
    }

    sectors.merge(candidates);
}

// Re-sides the surviving lines that face a deleted sector.
static void FixupLineDefs(const sel_set_c &lines, const sel_set_c &sectors)
{
    sel_set_c fix(OBJ_LINEDEFS);
    Sel_ConvertKind(sectors, fix);
    // Lines about to be deleted need no new sides, so only the survivors are handled.
    fix.unmerge(lines);

    std::vector<int> order;
    for (sel_iter_c it(fix); !it.done(); it.next())
        order.push_back(*it);

    for (int n : order)
    {
        const LineDef *L = LineDefs[n];
        // Both answers are taken before any side is removed, because the removals below change
        // what they are read from.
        bool do_right = L->right >= 0 && sectors.get(SideDefs[L->right]->sector);
        bool do_left = L->left >= 0 && sectors.get(SideDefs[L->left]->sector);
        SYS_ASSERT(do_right || do_left);

        if (do_left)
        {
            if (do_right) LD_RemoveSide(n, +1);
            LD_RemoveSide(n, -1);
        }
        else
        {
            // Only the right side faces a deleted sector here. With sector 3 deleted on the right
            // and 5 kept on the left, the flip brings the side facing 5 to the right, where a
            // one-sided line has its side.
            LD_RemoveSide(n, +1);
            LD_Flip(n);
        }
    }
}

// Fills one set per kind first and changes the level only afterwards, because the sets hold object
// numbers that deletions would shift. Needs an open group. keep_lines matters only for a list of
// sectors, keep_verts for sectors and linedefs.
void DeleteObjects_AndUnused(const sel_set_c &list, bool keep_things, bool keep_verts, bool keep_lines)
{
    if (list.what_type() == OBJ_THINGS)
    {
        Objs_DeleteSelection(list);
        return;
    }

    sel_set_c V(OBJ_VERTICES), S(OBJ_SIDEDEFS), L(OBJ_LINEDEFS), C(OBJ_SECTORS);

    switch (list.what_type())
    {
    case OBJ_VERTICES:
        V.merge(list);
        break;
    case OBJ_LINEDEFS:
        L.merge(list);
        break;
    case OBJ_SECTORS:
        C.merge(list);
        break;
    default:
        break;
    }

    // Every line touching a deleted vertex goes too. The vertices at the far ends stay, as
    // UnusedVertices is not called for a vertex list.
    if (list.what_type() == OBJ_VERTICES)
        for (int n = 0; n < NumLineDefs; n++)
            if (V.get(LineDefs[n]->start) || V.get(LineDefs[n]->end)) L.set(n);

    if (list.what_type() == OBJ_SECTORS && !keep_lines)
    {
        UnusedLineDefs(C, L);
        if (L.notempty())
        {
            UnusedSideDefs(L, &C, S);
            if (!keep_verts) UnusedVertices(L, V);
        }
    }

    if (list.what_type() == OBJ_LINEDEFS && !keep_verts) UnusedVertices(L, V);

    if (list.what_type() == OBJ_LINEDEFS || list.what_type() == OBJ_VERTICES)
    {
        // Must come before UnusedSideDefs, which takes the sectors found here to include sidedefs
        // of surviving lines that face them.
        DuddedSectors(V, L, C);
        UnusedSideDefs(L, &C, S);
    }

    if (!keep_things && C.notempty())
    {
        sel_set_c things(OBJ_THINGS);
        Sel_ConvertKind(C, things);
        Objs_DeleteSelection(things);
    }

    // Has to precede the deletions below, since L and C name lines and sectors by their present
    // numbers.
    if (C.notempty()) FixupLineDefs(L, C);

    // Referring objects go first: lines before their sidedefs and vertices, sidedefs before their
    // sectors.
    Objs_DeleteSelection(L);
    Objs_DeleteSelection(S);
    Objs_DeleteSelection(V);
    Objs_DeleteSelection(C);
}

// A vertex joining exactly two lines goes and the lines become one; false when that would double a line.
static bool DeleteVertex_MergeLineDefs(int v)
{
    int ld1 = -1, ld2 = -1;
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (LineDefs[n]->start != v && LineDefs[n]->end != v) continue;
        if (ld1 < 0)
            ld1 = n;
        else
            ld2 = n;
    }
    if (ld1 < 0 || ld2 < 0) return false;

    // The line found first survives unless the other is clearly longer. Lengths 64 and 100 swap,
    // as 70 > 64; 64 and 90 do not, as 63 is less than 64.
    if (LineDefs[ld2]->Length() * 0.7 > LineDefs[ld1]->Length()) std::swap(ld1, ld2);

    int a = (LineDefs[ld1]->start == v) ? LineDefs[ld1]->end : LineDefs[ld1]->start;
    int b = (LineDefs[ld2]->start == v) ? LineDefs[ld2]->end : LineDefs[ld2]->start;
    // both lines running to one far vertex, or to two at one place, would leave a zero-length line
    const Vertex *A = Vertices[a], *B = Vertices[b];
    if (a == b || (A->x == B->x && A->y == B->y) || LineDefAlreadyExists(a, b)) return false;

    sel_set_c one(OBJ_LINEDEFS);
    one.set(ld2);
    sel_set_c sides(OBJ_SIDEDEFS);
    // Collected while ld2 still exists; a sidedef that another line shares is left out and so
    // survives.
    UnusedSideDefs(one, nullptr, sides);

    BA_Begin();
    BA_Message("deleted vertex #%d", v);
    // Replaces whichever end was at v, so the line keeps its direction. It comes before both
    // deletions, which could shift the numbers ld1 and b and would find v still in use.
    BA_ChangeLD(ld1, LineDefs[ld1]->start == v ? LineDef::F_START : LineDef::F_END, b);
    BA_Delete(OBJ_LINEDEFS, ld2);
    BA_Delete(OBJ_VERTICES, v);
    Objs_DeleteSelection(sides);
    BA_End();
    return true;
}

void CMD_Delete()
{
    if (MainWin_ClipboardOp('d')) return; // a texture of the side panel's pictures
    if (Edit_SelectHighlight() == 2)
    {
        Beep("Nothing to delete");
        return;
    }
    bool keep = Exec_HasFlag("/keep");

    // Works on a copy, because the selection keeper may empty edit.Selected while the deletion
    // renumbers objects.
    sel_set_c list(edit.Selected->what_type());
    list.merge(*edit.Selected);

    bool done = false;
    // The merge relies on this count of exactly two lines. When it refuses, it has changed nothing
    // and opened no group, so the general deletion below can take over.
    if (edit.mode == OBJ_VERTICES && list.count() == 1 && VT_LineCount(list.find_first()) == 2)
        done = DeleteVertex_MergeLineDefs(list.find_first());

    if (!done)
    {
        BA_Begin();
        BA_MessageForSelection("deleted", &list, "");
        // With "/keep", things and the lines around deleted sectors stay, but vertices left unused
        // by deleted lines still go.
        DeleteObjects_AndUnused(list, keep, false, keep);
        BA_End();
    }

    EditAct_ClearAction();
    Edit_ClearSelection(false);
    View3D_ClearHover();
    // The highlight and split line hold object numbers, which may now name a different object or
    // none.
    edit.highlight.clear();
    edit.split_line.clear();
    Edit_Redraw();
}
