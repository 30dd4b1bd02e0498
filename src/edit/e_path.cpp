// Showing objects and pruning: the stale flag of the sound result, bringing the selection, a check's
// findings or one object into view, and PruneUnused. Paths, groups and sound are in e_path_flood.cpp.
#include "edit/e_path.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "game/m_game.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>

// Brings objects into view and deletes geometry nothing uses. A box is built in map units around
// the selection, the grid origin moves to its centre, and the scale is stepped until the canvas
// reports a fit. Showing one object replaces the selection with it and then takes the same path.
// Pruning collects what the linedefs refer to, inverts those sets and deletes the rest inside one
// undo group. The flag is shared with the sound cache in e_path_flood.cpp, which clears it on
// recomputing.
bool sound_cache_stale = false;

void Sound_MarkStale()
{
    sound_cache_stale = true;
}

// The selection's bounding box in map units, things reaching out by their type's radius; all 0 for an
// empty selection.
static void SelectionBox(const sel_set_c &sel, double *x1, double *y1, double *x2, double *y2)
{
    bool any = false;
    double lx = 0, ly = 0, hx = 0, hy = 0;
    auto add = [&](double x, double y)
    {
        if (!any || x < lx) lx = x;
        if (!any || x > hx) hx = x;
        if (!any || y < ly) ly = y;
        if (!any || y > hy) hy = y;
        any = true;
    };
    auto add_vertex = [&](int v)
    {
        // Stored coordinates are fixed point with 4096 steps to a map unit, so a stored 8192 gives
        // 2.0.
        if (is_vertex(v)) add(Vertices[v]->x / 4096.0, Vertices[v]->y / 4096.0);
    };

    for (sel_iter_c it(sel); !it.done(); it.next())
    {
        int n = *it;
        switch (sel.what_type())
        {
        case OBJ_THINGS:
            if (is_thing(n))
            {
                double x = Things[n]->x / 4096.0, y = Things[n]->y / 4096.0;
                double r = M_ThingTypeInfo(Things[n]->type)->radius;
                add(x - r, y - r);
                add(x + r, y + r);
            }
            break;
        case OBJ_VERTICES:
            add_vertex(n);
            break;
        case OBJ_LINEDEFS:
            if (is_linedef(n))
            {
                add_vertex(LineDefs[n]->start);
                add_vertex(LineDefs[n]->end);
            }
            break;
        case OBJ_SECTORS:
            // A sector's extent comes from the linedefs touching it, so each selected sector costs
            // one pass over all linedefs.
            for (const LineDef *L : LineDefs)
            {
                if (!L->TouchesSector(n)) continue;
                add_vertex(L->start);
                add_vertex(L->end);
            }
            break;
        default:
            break;
        }
    }
    *x1 = lx, *y1 = ly, *x2 = hx, *y2 = hy;
}

void ShowSelectionInView()
{
    if (edit.render3d) View3D_SetActive(false);

    double x1, y1, x2, y2;
    SelectionBox(*edit.Selected, &x1, &y1, &x2, &y2);
    grid.SetOrigin((x1 + x2) / 2, (y1 + y2) / 2);

    int bx1 = (int)x1, by1 = (int)y1, bx2 = (int)x2, by2 = (int)y2;
    for (int i = 0; i < 30 && Canvas_BoxNeedsRefit(bx1, by1, bx2, by2) > 0; i++)
        grid.BumpScale(-1);
    // Stopping at scale 1 keeps a single vertex, whose box has no size, from being zoomed in on
    // without need; the count of 30 bounds both loops.
    for (int i = 0; i < 30 && grid.Scale < 1 && Canvas_BoxNeedsRefit(bx1, by1, bx2, by2) < 0; i++)
        grid.BumpScale(+1);

    Edit_Redraw();
}

void ShowObjectInView(const obj_ref_c &obj)
{
    Edit_ClearSelection(false);
    // Only the number is stored and the object's type is not looked at, so the selection must
    // already be of the matching kind.
    edit.Selected->set(obj.num);
    ShowSelectionInView();
}

void CMD_PruneUnused()
{
    sel_set_c used_verts(OBJ_VERTICES), used_sides(OBJ_SIDEDEFS), used_secs(OBJ_SECTORS);

    for (const LineDef *L : LineDefs)
    {
        used_verts.set(L->start);
        used_verts.set(L->end);
        for (int sd : {L->left, L->right})
        {
            if (sd < 0) continue;
            used_sides.set(sd);
            if (is_sector(SideDefs[sd]->sector)) used_secs.set(SideDefs[sd]->sector);
        }
    }

    // what is left after inverting over each kind's whole range is what nothing uses
    used_verts.apply_op_range(0, NumVertices - 1, SOP_TOGGLE);
    // With 5 sidedefs of which 0, 1 and 3 are used, the toggle leaves 2 and 4.
    used_sides.apply_op_range(0, NumSideDefs - 1, SOP_TOGGLE);
    used_secs.apply_op_range(0, NumSectors - 1, SOP_TOGGLE);

    int total = used_verts.count() + used_sides.count() + used_secs.count();
    if (total == 0)
    {
        Beep("Nothing to prune");
        return;
    }

    BA_Begin();
    BA_Message("pruned %d objects", total);
    // Unused sidedefs can still name a sector, so they go first; after that nothing refers to the
    // sectors deleted next.
    Objs_DeleteSelection(used_sides);
    Objs_DeleteSelection(used_secs);
    Objs_DeleteSelection(used_verts);
    BA_End();
}
