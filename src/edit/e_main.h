// The edit state: the edit mode, the action in progress, the pointer's map position, the selection, the
// highlight and split point, and the working data of the press-and-hold actions; the selection
// operations nearly every command uses, the last selection, and the listeners that follow every change
// of the level (selection keeper, map-bounds keeper, object-panel hooks) with the map bounds.
#ifndef VARNEL_E_MAIN_H
#define VARNEL_E_MAIN_H

#include "document/m_types.h"
#include "edit/e_objects.h"

#include <cstdio>

class sel_set_c;

// Part bits of an object reference picked in the 3D view.
enum
{
    LINEPART_RIGHT_LOWER = 0x02,
    LINEPART_RIGHT_UPPER = 0x04,
    LINEPART_RIGHT_MIDDLE = 0x08,
    LINEPART_LEFT_LOWER = 0x20,
    LINEPART_LEFT_UPPER = 0x40,
    LINEPART_LEFT_MIDDLE = 0x80,

    SECPART_FLOOR = 0x02,
    SECPART_CEILING = 0x04,
};

// One object (or parts of it) by kind and number; num -1 is no object.
class obj_ref_c
{
  public:
    int type = 0;
    int num = -1;
    int parts = 0;

    obj_ref_c() = default;
    obj_ref_c(int type_, int num_, int parts_ = 0) : type(type_), num(num_), parts(parts_) {}

    bool valid() const { return num >= 0; }
    // Clears number and parts; the kind stays.
    void clear()
    {
        num = -1;
        parts = 0;
    }
    bool operator==(const obj_ref_c &other) const
    {
        return type == other.type && num == other.num && parts == other.parts;
    }
    bool operator!=(const obj_ref_c &other) const { return !(*this == other); }
};

class edit_state_c
{
  public:
    int mode = OBJ_THINGS; // an obj_kind_e; never sidedefs
    bool render3d = false; // the 3D view is shown instead of the 2D map
    int action = 0;        // an editor_action_e
    int sticky_mod = 0;    // modifier bits armed by MetaKey for the next key
    bool pointer_in_window = false;
    double map_x = 0, map_y = 0, map_z = 0; // the pointer in map units; map_z -1 when unknown

    sel_set_c *Selected = nullptr; // extended set of the mode's kind, owned
    obj_ref_c highlight;
    obj_ref_c split_line; // vertex mode: the linedef a new vertex at the pointer would split
    double split_x = 0, split_y = 0;

    bool error_mode = false; // the selection shows problems; the next selecting command clears it
    int sector_render_mode = 0;
    int thing_render_mode = 0;
    bool show_object_numbers = false;

    bool nav_active = false;
    bool is_panning = false;
    float nav_fwd = 0, nav_back = 0, nav_left = 0, nav_right = 0;
    float nav_up = 0, nav_down = 0, nav_turn_left = 0, nav_turn_right = 0;
    bool nav_lax = false;
    float panning_speed = 0;
    bool panning_lax = false;

    // pending click
    obj_ref_c clicked;
    int click_screen_x = 0, click_screen_y = 0;
    double click_map_x = 0, click_map_y = 0, click_map_z = 0;
    bool click_check_drag = false, click_check_select = false, click_force_single = false;

    // draw line
    obj_ref_c draw_from;
    double draw_to_x = 0, draw_to_y = 0;

    // selection box
    double selbox_x1 = 0, selbox_y1 = 0, selbox_x2 = 0, selbox_y2 = 0;

    // transform drag
    double trans_start_x = 0, trans_start_y = 0;
    int trans_mode = 0; // 0 scale, 1 stretch, 2 rotate, 3 rotscale, 4 skew
    transform_c trans_param;
    sel_set_c *trans_lines = nullptr;

    // drag
    obj_ref_c dragged; // num -1: the whole selection
    int drag_screen_dx = 0, drag_screen_dy = 0;
    double drag_start_x = 0, drag_start_y = 0, drag_start_z = 0;
    double drag_focus_x = 0, drag_focus_y = 0;
    double drag_cur_x = 0, drag_cur_y = 0, drag_cur_z = 0;
    float drag_point_dist = 0, drag_sector_dz = 0;
    int drag_other_vert = 0, drag_thing_num = 0;
    float drag_thing_floorh = 0;
    bool drag_thing_up_down = false;
    sel_set_c *drag_lines = nullptr;

    // 3D offset adjust
    float adjust_dx = 0, adjust_dy = 0;
    bool adjust_lax = false;
    float adjust_x1 = 0, adjust_y1 = 0, adjust_x2 = 0, adjust_y2 = 0;
};

extern edit_state_c edit;

// The last selection (an extended set, owned), null when there is none.
extern sel_set_c *last_Sel;

// Editor start-up: start values, the selection, the grid, and both command tables.
void Edit_InitState();
// Per-level reset of the actions and render fields.
void Edit_ResetLevelState();
// Low-level mode change.
void Edit_SetMode(obj_kind_e mode);
// The mode change the user asks for: 'l', 's', 't' or 'v'.
void Edit_SwitchMode(char letter);
// Recomputes the highlight, the split point and the draw-line end from the pointer.
void Edit_RefreshHighlight();
// Recomputes where a line being drawn would end.
void Edit_UpdateDrawTo();
// Shows the highlighted or selected object in the mode's panel.
void Edit_UpdatePanel();
// The universal repaint request after any change.
void Edit_Redraw();

// Empties the selection (remembering it unless no_remember).
void Edit_ClearSelection(bool no_remember = false);
// Edit_ClearSelection when the selection only showed problems.
void Edit_ClearSelectionIfPending();
// 0: the selection is not empty; 1: the highlight was selected for this command; 2: nothing.
int Edit_SelectHighlight();

void Sel_AddRef(const obj_ref_c &ref);
void Sel_ToggleRef(const obj_ref_c &ref);
// Adds to dest the objects of dest's kind that belong to src's objects.
void Sel_ConvertKind(const sel_set_c &src, sel_set_c &dest);
// Toggles every object of the kind inside the box (inclusive, any corner order).
void Sel_ToggleObjectsInBox(sel_set_c &sel, obj_kind_e kind, double x1, double y1, double x2, double y2);
// The first member whose linedef has both sides, else find_first.
int Sel_FirstTwoSidedLine(const sel_set_c &lines);

void LastSel_Remember();
void LastSel_Forget();
// The command LastSelection: swaps the selection and the last selection.
void CMD_LastSelection();

// The edit state's lines of the per-map user-state file.
bool Edit_LoadUserLine(const char **tokens, int count);
void Edit_SaveUserState(FILE *fp);

// ---- Listeners ------------------------------------------------------------------------------------

// The selection keeper: empties selections whose numbers may have moved.
void EditSel_NotifyBegin();
void EditSel_NotifyInsert(obj_kind_e kind, int objnum);
void EditSel_NotifyDelete(obj_kind_e kind, int objnum);
void EditSel_NotifyChange(obj_kind_e kind, int objnum, int field);
void EditSel_NotifyEnd();

// The map-bounds keeper: keeps the bounding box of the vertices and the sector render cache current.
void MapBounds_NotifyBegin();
void MapBounds_NotifyInsert(obj_kind_e kind, int objnum);
void MapBounds_NotifyDelete(obj_kind_e kind, int objnum);
void MapBounds_NotifyChange(obj_kind_e kind, int objnum, int field);
void MapBounds_NotifyEnd();

// The object-panel hooks: refresh totals, the shown object and the recent lists once per change.
void ObjPanel_NotifyBegin();
void ObjPanel_NotifyInsert(obj_kind_e kind, int objnum);
void ObjPanel_NotifyDelete(obj_kind_e kind, int objnum);
void ObjPanel_NotifyChange(obj_kind_e kind, int objnum, int field);
void ObjPanel_NotifyEnd();

// The bounding box of all vertices in map units (all 0 without vertices).
extern double bounds_min_x, bounds_min_y, bounds_max_x, bounds_max_y;
// Recomputes the bounds from every vertex.
void MapBounds_Recalc();
// Puts the listeners' state back to its start: empty bounds, no pending notices.
void Listeners_Reset();
// Widens the bounds by the vertices from first_vertex on.
void MapBounds_ExtendFrom(int first_vertex);
// A recent-use list changed; the browser re-ranks at the end of the change.
void ObjPanel_RecentChanged();

// Fits the 2D view to the map bounds.
void Edit_ZoomWholeMap();

#endif
