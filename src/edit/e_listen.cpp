// Three of the listeners that follow every change of the level: the selection keeper, which empties
// selections whose numbers may now name other objects; the map-bounds keeper, which keeps the bounding
// box of the vertices current and drops the sector render cache and the nearest-object search's index
// when geometry changes; and the object-panel hooks, which refresh the panels and the browser once at the end
// of each change (the linedef panel also when its sidedefs or their sectors change).
#include "edit/e_main.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_hover.h"
#include "edit/e_path.h"
#include "edit/m_events.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

//------------------------------------------------------------------------------------------------------
// Selection keeper

static bool sel_invalid;
static bool lastsel_invalid;

void EditSel_NotifyBegin()
{
    sel_invalid = false;
    lastsel_invalid = false;
}

static void CheckSelections(obj_kind_e kind, int objnum)
{
    // an empty set has no highest member (-1), so it never becomes invalid
    if (edit.Selected && kind == edit.Selected->what_type() && objnum <= edit.Selected->max_obj())
        sel_invalid = true;
    if (last_Sel && kind == last_Sel->what_type() && objnum <= last_Sel->max_obj()) lastsel_invalid = true;
}

void EditSel_NotifyInsert(obj_kind_e kind, int objnum)
{
    CheckSelections(kind, objnum);
}

void EditSel_NotifyDelete(obj_kind_e kind, int objnum)
{
    CheckSelections(kind, objnum);
}

void EditSel_NotifyChange(obj_kind_e, int, int) {}

void EditSel_NotifyEnd()
{
    if (sel_invalid && edit.Selected) edit.Selected->change_type((obj_kind_e)edit.mode);
    if (lastsel_invalid) LastSel_Forget();
}

//------------------------------------------------------------------------------------------------------
// Map bounds

double bounds_min_x = 32767, bounds_min_y = 32767;
double bounds_max_x = -32767, bounds_max_y = -32767;

static int bounds_vertex_changes;
static int bounds_lowest_new;
static bool bounds_vertex_deleted;
static bool bounds_geometry_new; // a vertex or linedef was inserted in the current change

static void ExtendBy(const Vertex *V)
{
    double x = V->x / 4096.0;
    double y = V->y / 4096.0;
    if (x < bounds_min_x) bounds_min_x = x;
    if (y < bounds_min_y) bounds_min_y = y;
    if (x > bounds_max_x) bounds_max_x = x;
    if (y > bounds_max_y) bounds_max_y = y;
}

void MapBounds_Recalc()
{
    if (NumVertices == 0)
    {
        bounds_min_x = bounds_min_y = bounds_max_x = bounds_max_y = 0;
        return;
    }

    // from the first vertex, so that a map lying beyond +-32767 gets its true bounds
    bounds_min_x = bounds_max_x = Vertices[0]->x / 4096.0;
    bounds_min_y = bounds_max_y = Vertices[0]->y / 4096.0;
    MapBounds_ExtendFrom(1);
}

void MapBounds_ExtendFrom(int first_vertex)
{
    for (int n = (first_vertex < 0 ? 0 : first_vertex); n < NumVertices; n++)
        ExtendBy(Vertices[n]);
}

void MapBounds_NotifyBegin()
{
    bounds_vertex_changes = 0;
    bounds_lowest_new = -1;
    bounds_vertex_deleted = false;
    bounds_geometry_new = false;
    sound_cache_stale = true;
}

// A delete renumbers the references that follow it without change notices, and an insert moves
// numbers up, so the cache may hold stale line, side or vertex numbers either way.
static bool RenumbersGeometry(obj_kind_e kind)
{
    return kind == OBJ_LINEDEFS || kind == OBJ_SIDEDEFS || kind == OBJ_VERTICES;
}

// Vertices and linedefs are what the nearest-object index is made of; inserting or deleting either
// renumbers what it holds.
static bool IndexedKind(obj_kind_e kind)
{
    return kind == OBJ_LINEDEFS || kind == OBJ_VERTICES;
}

void MapBounds_NotifyInsert(obj_kind_e kind, int objnum)
{
    if (RenumbersGeometry(kind)) SectorCache_Invalidate();
    if (IndexedKind(kind))
    {
        NearObject_InvalidateIndex();
        bounds_geometry_new = true;
    }

    if (kind == OBJ_VERTICES && (bounds_lowest_new < 0 || bounds_lowest_new > objnum))
        bounds_lowest_new = objnum;
}

void MapBounds_NotifyDelete(obj_kind_e kind, int objnum)
{
    if (RenumbersGeometry(kind)) SectorCache_Invalidate();
    if (IndexedKind(kind)) NearObject_InvalidateIndex();

    if (kind != OBJ_VERTICES) return;

    bounds_vertex_deleted = true;

    if (edit.action == ACTION_DRAW_LINE && edit.draw_from.num == objnum) EditAct_ClearAction();
}

void MapBounds_NotifyChange(obj_kind_e kind, int objnum, int field)
{
    switch (kind)
    {
    case OBJ_VERTICES:
        bounds_vertex_changes++;
        if (is_vertex(objnum)) ExtendBy(Vertices[objnum]);
        SectorCache_VertexMoved(objnum);
        NearObject_VertexMoved(objnum);
        break;
    case OBJ_SIDEDEFS:
        if (field == SideDef::F_SECTOR) SectorCache_Invalidate();
        break;
    case OBJ_LINEDEFS:
        // a line's ends decide which side of it a sector lies on (a flip swaps them), so they reshape
        // the sectors it bounds as much as its sides do
        if (field == LineDef::F_RIGHT || field == LineDef::F_LEFT || field == LineDef::F_START ||
            field == LineDef::F_END)
            SectorCache_Invalidate();
        if (field == LineDef::F_START || field == LineDef::F_END) NearObject_InvalidateIndex();
        break;
    case OBJ_SECTORS:
        if (field == Sector::F_FLOOR_H || field == Sector::F_CEIL_H) SectorCache_Invalidate();
        break;
    default:
        break;
    }
}

void MapBounds_NotifyEnd()
{
    // a new object's fields may have been written directly after its insert, without notices
    if (bounds_geometry_new) NearObject_InvalidateIndex();

    if (bounds_vertex_deleted || bounds_vertex_changes > 10)
        MapBounds_Recalc();
    else if (bounds_lowest_new >= 0)
        MapBounds_ExtendFrom(bounds_lowest_new);
}

void Edit_ZoomWholeMap()
{
    if (level_modified) MapBounds_Recalc();

    if (NumVertices > 0)
    {
        double w = Canvas_Width();
        double h = Canvas_Height();
        double dx = bounds_max_x - bounds_min_x;
        double dy = bounds_max_y - bounds_min_y;

        double scale;
        if (dx > 0 && dy > 0)
            scale = std::min(w / dx, h / dy);
        else if (dx > 0)
            scale = std::min(w / dx, 1.0);
        else if (dy > 0)
            scale = std::min(h / dy, 1.0);
        else
            scale = 1.0;

        // the nearest scale may be up to a tenth above the fit, cutting the map's edges off
        grid.SetFitScale(scale);
        grid.SetOrigin((bounds_min_x + bounds_max_x) * 0.5, (bounds_min_y + bounds_max_y) * 0.5);
    }

    if (main_win_ready) Edit_Redraw();
}

//------------------------------------------------------------------------------------------------------
// Object panels

static bool panel_totals_changed;
static bool panel_obj_moved;
static bool panel_obj_changed;
static bool recent_changed;

void ObjPanel_RecentChanged()
{
    recent_changed = true;
}

void ObjPanel_NotifyBegin()
{
    panel_totals_changed = false;
    panel_obj_moved = false;
    panel_obj_changed = false;
    recent_changed = false;
}

static void PanelInsertOrDelete(obj_kind_e kind, int objnum)
{
    panel_totals_changed = true;
    if (kind == edit.mode && MainWin_GetPanelObjNum() >= objnum) panel_obj_moved = true;
}

void ObjPanel_NotifyInsert(obj_kind_e kind, int objnum)
{
    PanelInsertOrDelete(kind, objnum);
}

void ObjPanel_NotifyDelete(obj_kind_e kind, int objnum)
{
    PanelInsertOrDelete(kind, objnum);
}

// The linedef panel also shows its linedef's sidedefs and, through the missing-texture marks, their
// sectors: a change of one of those (an alignment, a paste in the 3D view) refreshes it too.
static bool ShownLineUses(obj_kind_e kind, int objnum)
{
    if (edit.mode != OBJ_LINEDEFS || (kind != OBJ_SIDEDEFS && kind != OBJ_SECTORS)) return false;
    int line = MainWin_GetPanelObjNum();
    if (!is_linedef(line)) return false;
    for (int sd : {LineDefs[line]->right, LineDefs[line]->left})
    {
        if (!is_sidedef(sd)) continue;
        if (kind == OBJ_SIDEDEFS ? sd == objnum : SideDefs[sd]->sector == objnum) return true;
    }
    return false;
}

void ObjPanel_NotifyChange(obj_kind_e kind, int objnum, int)
{
    if (panel_obj_changed) return;
    if ((kind == edit.mode && objnum == MainWin_GetPanelObjNum()) || ShownLineUses(kind, objnum))
        panel_obj_changed = true;
}

void ObjPanel_NotifyEnd()
{
    if (panel_totals_changed) MainWin_UpdateTotals();
    if (panel_obj_moved) MainWin_InvalidatePanelObj();
    if (panel_obj_changed) MainWin_UpdatePanelObj();
    if (recent_changed) Browser_RecentUpdate();
}

void Listeners_Reset()
{
    sel_invalid = lastsel_invalid = false;
    bounds_min_x = bounds_min_y = 32767;
    bounds_max_x = bounds_max_y = -32767;
    bounds_vertex_changes = 0;
    bounds_lowest_new = 0;
    bounds_vertex_deleted = false;
    bounds_geometry_new = false;
    panel_totals_changed = panel_obj_moved = panel_obj_changed = recent_changed = false;
}
