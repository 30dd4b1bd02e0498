// The four press-and-hold edit actions: a click (which selects, splits a line in vertex mode, or turns
// into a drag or a selection box), a drag of the selection or one object, a selection box that toggles
// what lies inside it, and a transform drag (scale, stretch, rotate, rotate and scale, skew).
#include "edit/e_actions.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>

// v rounded to the nearest integer, halves away from zero
static double Nearest(double v)
{
    // Negative values are mirrored, rounded and mirrored back: -2.5 becomes -floor(3.0) = -3,
    // where floor(v + 0.5) alone would give -2.
    return (v < 0) ? -floor(-v + 0.5) : floor(v + 0.5);
}

// ---- selection box -----------------------------------------------------------------------------

bool SelBox_Rect(double *x1, double *y1, double *x2, double *y2)
{
    *x1 = std::min(edit.selbox_x1, edit.selbox_x2);
    *x2 = std::max(edit.selbox_x1, edit.selbox_x2);
    *y1 = std::min(edit.selbox_y1, edit.selbox_y2);
    *y2 = std::max(edit.selbox_y1, edit.selbox_y2);

    // the corners' screen pixels, as the canvas places them
    auto px = [](double m, double orig) { return Nearest((m - orig) * grid.Scale); };
    // Each corner is rounded to a pixel before the subtraction. With Scale 0.5 and an origin of 0,
    // a box from 0 to 8 spans 4 pixels and is too small, while 0 to 10 spans 5 and counts. One
    // long axis is enough, so a thin box passes.
    return (px(*x2, grid.orig_x) - px(*x1, grid.orig_x) > 4) ||
           (px(*y2, grid.orig_y) - px(*y1, grid.orig_y) > 4);
}

void CMD_ACT_SelectBox()
{
    if (edit.render3d || !CmdArg_Key) return;

    // The release part is registered first; if that is refused, neither the corners nor the action
    // change.
    if (EditAct_SetActionKey(CmdArg_Key, &SelBox_Finish))
    {
        edit.selbox_x1 = edit.selbox_x2 = edit.map_x;
        edit.selbox_y1 = edit.selbox_y2 = edit.map_y;
        EditAct_SetAction(ACTION_SELBOX);
    }
}

void SelBox_Finish()
{
    if (edit.action != ACTION_SELBOX) return;

    EditAct_ClearAction();
    Edit_ClearSelectionIfPending();

    double x1, y1, x2, y2;
    // A box too small to count is taken as a click on empty space, which drops the selection.
    if (SelBox_Rect(&x1, &y1, &x2, &y2))
    {
        Sel_ToggleObjectsInBox(*edit.Selected, (obj_kind_e)edit.mode, x1, y1, x2, y2);
        Edit_Redraw();
    }
    else
        ExecuteCommandByName("UnselectAll");
}

// ---- click --------------------------------------------------------------------------------------

void CMD_ACT_Click()
{
    if (!CmdArg_Key) return;
    if (edit.render3d && !edit.highlight.valid()) return;

    if (!EditAct_SetActionKey(CmdArg_Key, &Click_Finish)) return;

    // The flags are stored because they are needed after this command has returned:
    // click_check_select in Click_Finish, click_check_drag in Drag_CheckStart.
    edit.click_check_select = !Exec_HasFlag("/noselect");
    edit.click_check_drag = !Exec_HasFlag("/nodrag");
    edit.click_force_single = false;
    // The map position becomes the start of a drag in Drag_Begin; the screen position is what
    // Drag_CheckStart measures the pointer's travel from.
    edit.click_map_x = edit.map_x;
    edit.click_map_y = edit.map_y;
    edit.click_map_z = edit.map_z;
    edit.click_screen_x = input_seam.event_x();
    edit.click_screen_y = input_seam.event_y();

    if (edit.render3d)
    {
        // how far along the view the clicked point lies sets the scale of a 3D drag
        double px = edit.map_x, py = edit.map_y;
        // In things mode the distance is that of the highlighted thing rather than of the
        // pointer's map position. Thing coordinates count 1/4096 of a map unit, so a stored 8192
        // is 2.0.
        if (edit.mode == OBJ_THINGS && edit.highlight.type == OBJ_THINGS && is_thing(edit.highlight.num))
        {
            px = Things[edit.highlight.num]->x / 4096.0;
            py = Things[edit.highlight.num]->y / 4096.0;
        }
        edit.drag_point_dist = (float)View3D_AlongView(px, py);
        edit.clicked = edit.highlight;
        EditAct_SetAction(ACTION_CLICK);
        return;
    }

    if (edit.mode == OBJ_VERTICES && !Exec_HasFlag("/nosplit") && edit.split_line.valid() &&
        edit.action != ACTION_DRAW_LINE)
    {
        int line = edit.split_line.num;
        // The release must not toggle the new vertex, and a drag has to move it alone even when it
        // joins the selection below.
        edit.click_check_select = false;
        edit.click_force_single = true;

        BA_Begin();
        BA_Message("split linedef #%d", line);
        int v = Geom_NewVertex(edit.split_x, edit.split_y);
        // Must be read before the split, while the line still has both its old ends.
        bool both = edit.Selected->get(LineDefs[line]->start) && edit.Selected->get(LineDefs[line]->end);
        SplitLineDefAtVertex(line, v);
        BA_End();

        // With both ends selected the new vertex joins them, so a later move of the selection
        // takes it along.
        if (both) edit.Selected->set(v);

        edit.clicked = obj_ref_c(OBJ_VERTICES, v);
        EditAct_SetAction(ACTION_CLICK);
        Edit_Redraw();
        return;
    }

    GetNearObject(edit.clicked, (obj_kind_e)edit.mode, edit.map_x, edit.map_y);

    // With /noselect an empty spot opens no box: the action becomes ACTION_CLICK with nothing
    // clicked, for which Drag_CheckStart does nothing and Click_Finish toggles nothing.
    if (edit.click_check_select && !edit.clicked.valid())
    {
        edit.selbox_x1 = edit.selbox_x2 = edit.map_x;
        edit.selbox_y1 = edit.selbox_y2 = edit.map_y;
        EditAct_SetAction(ACTION_SELBOX);
        return;
    }

    EditAct_SetAction(ACTION_CLICK);
}

// The key keeps this release part even when its press opened a box or grew into a drag, so the
// release is passed on according to the current action. Only a press that is still a plain click
// goes on to the toggle.
void Click_Finish()
{
    // Copied because edit.clicked is emptied before the toggle needs it.
    obj_ref_c clicked = edit.clicked;
    edit.click_check_drag = false;
    edit.clicked.clear();

    switch (edit.action)
    {
    case ACTION_SELBOX:
        SelBox_Finish();
        return;
    case ACTION_DRAG:
        Drag_Finish();
        return;
    case ACTION_CLICK:
        break;
    default:
        return;
    }

    if (edit.click_check_select && clicked.valid())
    {
        obj_ref_c now;
        if (edit.render3d)
            now = edit.highlight;
        else
            GetNearObject(now, (obj_kind_e)edit.mode, edit.map_x, edit.map_y);

        // Sliding off the object before the release cancels the click. Only the numbers are
        // compared, not the kind or the parts.
        if (now.num == clicked.num) Sel_ToggleRef(clicked);
    }

    EditAct_ClearAction();
    Edit_ClearSelectionIfPending();
    Edit_Redraw();
}

// ---- drag ---------------------------------------------------------------------------------------

void Drag_CheckStart()
{
    if (!edit.clicked.valid() || !edit.click_check_drag) return;
    // In the 3D view a drag starts only for things and sectors, the two modes Drag_Finish has a 3D
    // finisher for.
    if (edit.render3d && !(edit.mode == OBJ_THINGS || edit.mode == OBJ_SECTORS)) return;

    // The larger of the two axis distances counts: 3 pixels across and 5 down give 5.
    int dist = std::max(abs(input_seam.event_x() - edit.click_screen_x),
                        abs(input_seam.event_y() - edit.click_screen_y));
    if (dist < minimum_drag_pixels) return;

    // An empty edit.dragged stands for the whole selection. Pressing on a selected object drags
    // everything selected, pressing on an unselected one drags just that object and leaves the
    // selection out.
    if (!edit.click_force_single && edit.Selected->get(edit.clicked.num))
        edit.dragged.clear();
    else
        edit.dragged = edit.clicked;

    Drag_Begin();
}

// The caller must have set the click position and edit.dragged, as Drag_CheckStart and
// CMD_ACT_Drag do, because the start point and the set of attached lines are derived from them
// here.
void Drag_Begin()
{
    edit.drag_screen_dx = edit.drag_screen_dy = 0;
    edit.drag_thing_num = -1;
    edit.drag_other_vert = -1;

    edit.drag_start_x = edit.drag_cur_x = edit.click_map_x;
    edit.drag_start_y = edit.drag_cur_y = edit.click_map_y;
    edit.drag_start_z = edit.drag_cur_z = edit.click_map_z;

    // The focus is the point that Drag_CurrentOffset puts on the grid when snapping is on.
    Objs_DragFocusPoint(&edit.drag_focus_x, &edit.drag_focus_y, edit.click_map_x, edit.click_map_y);

    if (edit.render3d)
    {
        if (edit.mode == OBJ_SECTORS) edit.drag_sector_dz = 0;
        if (edit.mode == OBJ_THINGS)
        {
            edit.drag_thing_num = edit.clicked.num;
            // The clicked height stays in use unless a sector is found at the thing's position,
            // whose floor height then replaces it.
            edit.drag_thing_floorh = (float)edit.drag_start_z;
            edit.drag_thing_up_down = (Level_format != MAPF_Doom && !grid.snap);
            if (is_thing(edit.clicked.num))
            {
                obj_ref_c sec;
                const Thing *T = Things[edit.clicked.num];
                GetNearObject(sec, OBJ_SECTORS, T->x / 4096.0, T->y / 4096.0);
                if (sec.valid()) edit.drag_thing_floorh = (float)Sectors[sec.num]->floor_h;
            }
        }
    }

    // The set is owned through this raw pointer, so one left from an earlier drag is freed before
    // a new one is made. Drag_Finish frees it again.
    delete edit.drag_lines;
    edit.drag_lines = nullptr;

    if (edit.mode == OBJ_VERTICES)
    {
        edit.drag_lines = new sel_set_c(OBJ_LINEDEFS);
        if (edit.dragged.valid())
        {
            sel_set_c one(OBJ_VERTICES);
            one.set(edit.dragged.num);
            Sel_ConvertKind(one, *edit.drag_lines);
            // Found only when a single vertex is dragged. Drag_CurrentOffset measures the ratio
            // lock from this other end; the -1 set above turns that case off.
            edit.drag_other_vert = VT_OtherEnd(edit.dragged.num);
        }
        else
            Sel_ConvertKind(*edit.Selected, *edit.drag_lines);
    }

    // With nothing clicked, Drag_CheckStart returns at once, so further motion can't begin the
    // drag again. This has to follow the 3D block, which still reads edit.clicked.
    edit.clicked.clear();
    EditAct_SetAction(ACTION_DRAG);
    Canvas_Redraw();
}

void CMD_ACT_Drag()
{
    if (!CmdArg_Key) return;
    if (edit.Selected->empty())
    {
        Beep("Nothing to drag");
        return;
    }

    if (EditAct_SetActionKey(CmdArg_Key, &Drag_Finish))
    {
        // the drag starts where the pointer is now, not at an older click
        edit.click_map_x = edit.map_x;
        edit.click_map_y = edit.map_y;
        edit.click_map_z = edit.map_z;
        edit.click_screen_x = input_seam.event_x();
        edit.click_screen_y = input_seam.event_y();
        // Empty means the whole selection, whatever lies under the pointer.
        edit.dragged.clear();
        Drag_Begin();
    }
}

void Drag_CurrentOffset(double *dx, double *dy)
{
    *dx = edit.drag_cur_x - edit.drag_start_x;
    *dy = edit.drag_cur_y - edit.drag_start_y;

    // The threshold is in screen pixels, so it shrinks in map units as the view is zoomed in. With
    // a minimum of 5 and Scale 2, moving 4 units is 8 pixels, below 10, and yields no offset; 5
    // units is 10 pixels and counts.
    float pix_x = fabsf((float)(*dx * grid.Scale));
    float pix_y = fabsf((float)(*dy * grid.Scale));
    if (2 * minimum_drag_pixels > pix_x && 2 * minimum_drag_pixels > pix_y)
    {
        *dx = *dy = 0;
        return;
    }

    if (edit.mode == OBJ_VERTICES && grid.ratio > 0 && is_vertex(edit.dragged.num) &&
        is_vertex(edit.drag_other_vert))
    {
        const Vertex *other = Vertices[edit.drag_other_vert];
        const Vertex *self = Vertices[edit.dragged.num];
        double x = edit.drag_cur_x, y = edit.drag_cur_y;
        // The lock is taken from the line's other end, so the line itself gets the ratio. The
        // offset is then measured from the vertex's own position, not from the drag start, which
        // puts the vertex exactly on the locked point.
        grid.ApplyRatioLock(&x, &y, other->x / 4096.0, other->y / 4096.0);
        *dx = x - self->x / 4096.0;
        *dy = y - self->y / 4096.0;
        return;
    }

    if (grid.ratio == 0)
    {
        // The focus point is snapped, not the offset, so objects that start off the grid land on
        // it. With the focus at 10 and an offset of 5, a snap of 15 to 16 makes the offset 6.
        if (grid.snap)
        {
            *dx = grid.SnapXIfOn(*dx + edit.drag_focus_x) - edit.drag_focus_x;
            *dy = grid.SnapYIfOn(*dy + edit.drag_focus_y) - edit.drag_focus_y;
        }
        return;
    }

    double x = edit.drag_cur_x, y = edit.drag_cur_y;
    // Without a single line to follow, the path from the drag start is what gets locked to the
    // ratio.
    grid.ApplyRatioLock(&x, &y, edit.drag_start_x, edit.drag_start_y);
    *dx = x - edit.drag_start_x;
    *dy = y - edit.drag_start_y;
}

void Drag_Finish()
{
    if (edit.action != ACTION_DRAG)
    {
        edit.dragged.clear();
        return;
    }

    if (edit.render3d)
    {
        if (edit.mode == OBJ_THINGS)
            View3D_FinishThingDrag();
        else if (edit.mode == OBJ_SECTORS)
            View3D_FinishSectorDrag();
    }

    double dx, dy;
    // Has to run before edit.dragged is emptied, since the ratio lock for a single vertex reads
    // it.
    Drag_CurrentOffset(&dx, &dy);

    obj_ref_c dragged = edit.dragged;
    edit.dragged.clear();

    delete edit.drag_lines;
    edit.drag_lines = nullptr;

    // a change made while the button was held (an undo) may have taken the dragged object away
    if (dragged.valid() && dragged.num >= NumObjects((obj_kind_e)edit.mode)) dx = dy = 0;

    // The 3D drags were finished above, so the 2D offset must not be applied to them as well.
    if (!edit.render3d && (dx != 0 || dy != 0))
    {
        if (dragged.valid())
            DragSingleObject(dragged, dx, dy, 0);
        else
            Objs_Move(*edit.Selected, dx, dy, 0);
    }

    EditAct_ClearAction();
    Edit_Redraw();
}

// ---- transform ------------------------------------------------------------------------------------

void CMD_ACT_Transform()
{
    if (edit.render3d || !CmdArg_Key) return;

    if (edit.Selected->empty())
    {
        Beep("Nothing to scale");
        return;
    }

    const char *keyword = CmdArg_Param[0];
    if (!keyword[0])
    {
        Beep("ACT_Transform: missing keyword");
        return;
    }

    // The position in this table is the mode number that Transform_Update tests, so the order must
    // match its checks: 0 scale, 1 stretch, 2 rotate, 3 rotscale, 4 skew.
    static const char *const modes[] = {"scale", "stretch", "rotate", "rotscale", "skew"};
    int mode = -1;
    for (int i = 0; i < 5; i++)
        if (y_stricmp(keyword, modes[i]) == 0) mode = i;
    if (mode < 0)
    {
        Beep("ACT_Transform: unknown keyword: %s", keyword);
        return;
    }

    // Registered only after the selection and keyword have passed, so a rejected command leaves no
    // release part behind.
    if (!EditAct_SetActionKey(CmdArg_Key, &Transform_Finish)) return;

    edit.trans_mode = mode;
    edit.trans_start_x = edit.map_x;
    edit.trans_start_y = edit.map_y;
    edit.trans_param.Clear();
    // The middle of the selection is the point that Transform_Update measures both pointer
    // positions from.
    Objs_CalcMiddle(*edit.Selected, &edit.trans_param.mid_x, &edit.trans_param.mid_y);

    delete edit.trans_lines;
    edit.trans_lines = nullptr;
    if (edit.mode == OBJ_VERTICES)
    {
        edit.trans_lines = new sel_set_c(OBJ_LINEDEFS);
        Sel_ConvertKind(*edit.Selected, *edit.trans_lines);
    }

    EditAct_SetAction(ACTION_TRANSFORM);
}

// Each call works out the whole transform from the start position and the current one. Nothing
// adds up between calls, so returning the pointer to its start undoes the effect.
void Transform_Update()
{
    transform_c &t = edit.trans_param;
    double sx = edit.trans_start_x - t.mid_x, sy = edit.trans_start_y - t.mid_y;
    double cx = edit.map_x - t.mid_x, cy = edit.map_y - t.mid_y;

    t.scale_x = t.scale_y = 1;
    t.skew_x = t.skew_y = 0;
    t.rotate = 0;

    int mode = edit.trans_mode;

    // The angle is that of the pointer now minus that at the start, both seen from the middle; the
    // casts drop fractions of a unit.
    if (mode == 2 || mode == 3) t.rotate = ComputeAngle((int)cx, (int)cy) - ComputeAngle((int)sx, (int)sy);

    if (mode == 1)
    {
        // Starting 50 units from the middle and moving to 100 gives 2; crossing to the other side
        // gives a negative factor, which mirrors. An axis that started level with the middle keeps
        // 1, avoiding a division by zero.
        if (sx != 0) t.scale_x = cx / (float)sx;
        if (sy != 0) t.scale_y = cy / (float)sy;
    }

    if (mode == 0 || mode == 3)
    {
        // One factor for both axes, from the larger axis distance. A start at (30, -40) counts 40
        // and a pointer at (80, 20) counts 80, so the factor is 2. Absolute values keep it from
        // going negative.
        double s_max = std::max(fabs(sx), fabs(sy));
        double c_max = std::max(fabs(cx), fabs(cy));
        if (s_max != 0) t.scale_x = t.scale_y = c_max / (float)s_max;
    }

    if (mode == 4)
    {
        // The axis on which the start lies farther from the middle is the divisor, and the skew
        // acts along the other. From (100, 20) to (130, 70) skew_y is 50 / 100 = 0.5. A start
        // right on the middle gives no skew.
        if (fabs(sx) >= fabs(sy) && sx != 0)
            t.skew_y = (cy - sy) / (float)sx;
        else if (fabs(sx) < fabs(sy) && sy != 0)
            t.skew_x = (cx - sx) / (float)sy;
    }

    Canvas_Redraw();
}

void Transform_Finish()
{
    if (edit.action != ACTION_TRANSFORM) return;

    delete edit.trans_lines;
    edit.trans_lines = nullptr;

    // a change made while the key was held (an undo) may have emptied the selection
    if (edit.Selected->notempty()) TransformObjects(edit.trans_param);

    EditAct_ClearAction();
    Edit_Redraw();
}
