// The edit state and its lifecycle: start-up and per-level reset, mode changes, the highlight and the
// side panel following the pointer, the selection operations, the last selection and the edit state's
// lines of the per-map user-state file. The change listeners are in e_listen.cpp.
#include "edit/e_main.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_path.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "grid/r_grid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Holds the one global edit state and carries it through mode changes, pointer moves and selection
// commands. Edit_InitState must run first, since it makes the selection set that the other
// functions use without a null test. Edit_Redraw starts with Edit_RefreshHighlight, which finds
// the highlight, then the split point, then the end of a line being drawn, and finally updates the
// panel; each step reads what the one before left. A mode switch changes edit.mode before the
// selection is rebuilt in the new kind.
edit_state_c edit;
// Owned here and null when there is none. It is either a copy made by LastSel_Remember or the
// former edit.Selected, handed over by CMD_LastSelection.
sel_set_c *last_Sel = nullptr;

// For an unknown letter the returned kind is a mere filler, so the caller has to test ok before
// using it.
static obj_kind_e ModeFromLetter(char letter, bool *ok)
{
    *ok = true;
    switch (letter)
    {
    case 'l':
        return OBJ_LINEDEFS;
    case 's':
        return OBJ_SECTORS;
    case 't':
        return OBJ_THINGS;
    case 'v':
        return OBJ_VERTICES;
    default:
        *ok = false;
        return OBJ_THINGS;
    }
}

// Writes the letters that ModeFromLetter reads back; a mode without a letter of its own is saved
// as things.
static char LetterForMode(int mode)
{
    switch (mode)
    {
    case OBJ_LINEDEFS:
        return 'l';
    case OBJ_SECTORS:
        return 's';
    case OBJ_VERTICES:
        return 'v';
    default:
        return 't';
    }
}

void Edit_InitState()
{
    switch (default_edit_mode)
    {
    case 1:
        edit.mode = OBJ_LINEDEFS;
        break;
    case 2:
        edit.mode = OBJ_SECTORS;
        break;
    case 3:
        edit.mode = OBJ_VERTICES;
        break;
    default:
        edit.mode = OBJ_THINGS;
        break;
    }

    edit.render3d = false;
    edit.action = ACTION_NOTHING;
    edit.sector_render_mode = sector_render_default;
    edit.thing_render_mode = thing_render_default;
    edit.sticky_mod = 0;
    edit.is_panning = false;
    edit.dragged.clear();
    edit.draw_from.clear();
    edit.error_mode = false;
    edit.show_object_numbers = false;

    Nav_ClearAll();

    edit.pointer_in_window = false;
    edit.map_x = 0;
    edit.map_y = 0;
    edit.map_z = -1;

    delete edit.Selected;
    // The set takes its kind from edit.mode, which therefore has to be chosen above.
    edit.Selected = new sel_set_c((obj_kind_e)edit.mode, true);

    edit.highlight.clear();
    edit.split_line.clear();
    edit.clicked.clear();

    grid.ResetFromConfig();
    level_modified = 0;

    Commands_Register();
    View3D_AddCommands();
}

// Leaves the mode, the selection, the highlight and the 3D flag as they are.
void Edit_ResetLevelState()
{
    edit.is_panning = false;
    edit.action = ACTION_NOTHING;
    edit.sector_render_mode = sector_render_default;
    edit.thing_render_mode = thing_render_default;
    edit.sticky_mod = 0;
    edit.dragged.clear();
    edit.draw_from.clear();
    edit.error_mode = false;
    edit.show_object_numbers = false;
}

void Edit_SetMode(obj_kind_e mode)
{
    // a pending selection survives a mode key pressed while another panel is up
    if (mode == edit.mode && (MainWin_DefaultPropsShown() || MainWin_FindReplaceShown()))
        edit.error_mode = false;

    // Set before the clearing below, because Edit_ClearSelection gives the emptied set the kind in
    // edit.mode. Otherwise the selection keeps its old kind here, and the caller must convert or
    // replace it.
    edit.mode = mode;
    EditAct_ClearAction();

    if (edit.error_mode) Edit_ClearSelection(false);

    // These may still refer to an object of the old mode.
    edit.highlight.clear();
    edit.split_line.clear();
}

void Edit_SwitchMode(char letter)
{
    bool ok;
    obj_kind_e new_mode = ModeFromLetter(letter, &ok);
    if (!ok)
    {
        Beep("Unknown mode: %c\n", letter);
        return;
    }

    int old_mode = edit.mode;
    Edit_SetMode(new_mode);

    // Choosing the current mode again clears the selection or just redraws, depending on the
    // preference; with the default-properties or find panel up it keeps the selection and tells
    // the main window of the mode instead.
    if (new_mode == old_mode)
    {
        if (!MainWin_DefaultPropsShown() && !MainWin_FindReplaceShown())
        {
            if (same_mode_clears_selection)
                Edit_ClearSelection(false);
            else
            {
                Edit_Redraw();
                return;
            }
        }
        else
            MainWin_NewEditMode(edit.mode);
    }
    else
    {
        // Must come before the conversion, which can lose objects: a lone selected vertex converts
        // to no linedef. If Edit_SetMode has already emptied the selection, nothing is stored
        // here.
        LastSel_Remember();
        MainWin_NewEditMode(edit.mode);

        sel_set_c *converted = new sel_set_c(new_mode, true);
        // Reads the old set while filling the new one, so the old one is deleted afterwards.
        Sel_ConvertKind(*edit.Selected, *converted);
        delete edit.Selected;
        edit.Selected = converted;
    }

    Edit_Redraw();
}

//------------------------------------------------------------------------------------------------------
// Highlight, draw-line end and panel

void Edit_RefreshHighlight()
{
    // In the 3D view the highlight comes from there; the split point and the draw-line end are not
    // updated.
    if (edit.render3d)
    {
        View3D_HoverToHighlight();
        Edit_UpdatePanel();
        return;
    }

    edit.highlight.clear();

    // A drag of a single vertex still looks for another vertex under the pointer; other drags get
    // no highlight.
    bool dragging_vertex = edit.action == ACTION_DRAG && edit.mode == OBJ_VERTICES && edit.dragged.num >= 0;

    if (edit.pointer_in_window && (edit.action != ACTION_DRAG || dragging_vertex))
    {
        GetNearObject(edit.highlight, (obj_kind_e)edit.mode, edit.map_x, edit.map_y);

        if (dragging_vertex)
        {
            // a dragged vertex never highlights itself
            if (edit.highlight.num == edit.dragged.num) edit.highlight.clear();
        }
        else if (grid.ratio > 0 && edit.action == ACTION_DRAW_LINE && edit.mode == OBJ_VERTICES &&
                 edit.highlight.valid() && is_vertex(edit.draw_from.num))
        {
            // only a vertex exactly on the locked direction counts
            const Vertex *V = Vertices[edit.highlight.num];
            const Vertex *from = Vertices[edit.draw_from.num];
            double x = V->x / 4096.0;
            double y = V->y / 4096.0;
            grid.ApplyRatioLock(&x, &y, from->x / 4096.0, from->y / 4096.0);
            if (CoordFromDouble(x) != V->x || CoordFromDouble(y) != V->y) edit.highlight.clear();
        }
    }

    edit.split_line.clear();

    // A vertex near the pointer takes precedence over splitting a line, and a drag without a
    // single grabbed object gets no split point.
    if (edit.mode == OBJ_VERTICES && edit.pointer_in_window && !edit.highlight.valid() &&
        !(edit.action == ACTION_DRAG && edit.dragged.num < 0))
    {
        // Passing the dragged vertex keeps its own lines from being offered for splitting.
        ComputeSplitPoint(edit.split_line, edit.split_x, edit.split_y, edit.map_x, edit.map_y,
                          edit.dragged.num);
    }

    Canvas_RedrawIfHighlightChanged();
    Edit_UpdateDrawTo();
    // Asked a second time because Edit_UpdateDrawTo can set or clear the highlight itself.
    Canvas_RedrawIfHighlightChanged();
    Canvas_RefreshSnapCross();

    Edit_UpdatePanel();
}

// Needs the highlight and the split point of the same pointer position, so it runs after both are
// found. The ratio lock takes precedence, then a highlighted vertex, then the split point, then
// the grid.
void Edit_UpdateDrawTo()
{
    if (edit.action != ACTION_DRAW_LINE || !is_vertex(edit.draw_from.num)) return;

    double x = edit.map_x;
    double y = edit.map_y;

    if (grid.ratio > 0)
    {
        const Vertex *from = Vertices[edit.draw_from.num];
        grid.ApplyRatioLock(&x, &y, from->x / 4096.0, from->y / 4096.0);
    }
    else if (edit.highlight.valid())
    {
        const Vertex *V = Vertices[edit.highlight.num];
        x = V->x / 4096.0;
        y = V->y / 4096.0;
    }
    else if (edit.split_line.valid())
    {
        x = edit.split_x;
        y = edit.split_y;
    }
    else
    {
        x = grid.SnapXIfOn(x);
        y = grid.SnapYIfOn(y);
    }

    edit.draw_to_x = x;
    edit.draw_to_y = y;

    // A snapped end can land exactly on a vertex too far from the pointer to be highlighted.
    // Highlighting it here shows that the line will meet it.
    if (grid.snap && !edit.highlight.valid() && !edit.split_line.valid())
    {
        int v = VT_FindAtCoord((int)lround(x * 4096.0), (int)lround(y * 4096.0));
        if (v >= 0) edit.highlight = obj_ref_c(OBJ_VERTICES, v);
    }

    // The vertex a line starts from cannot also be its end.
    if (edit.highlight == edit.draw_from) edit.highlight.clear();
}

// A count of 0 tells that the shown object is outside the selection, even when other objects are
// selected.
static int CountIfSelected(int num)
{
    return edit.Selected->get(num) ? edit.Selected->count() : 0;
}

void Edit_UpdatePanel()
{
    int obj, count;

    if (edit.highlight.valid())
    {
        // A highlight of another kind than the mode leaves the panel as it was.
        if (edit.highlight.type != edit.mode) return;
        obj = edit.highlight.num;
        count = CountIfSelected(obj);
    }
    else if (edit.action == ACTION_DRAG && edit.dragged.valid())
    {
        obj = edit.dragged.num;
        count = CountIfSelected(obj);
    }
    else
    {
        // With nothing under the pointer the panel shows the selection. Among several linedefs a
        // two-sided one is shown if there is one, while the count still covers them all.
        count = edit.Selected->count();
        if (edit.Selected->empty())
            obj = -1;
        else if (edit.mode == OBJ_LINEDEFS && count > 1)
            obj = Sel_FirstTwoSidedLine(*edit.Selected);
        else
            obj = edit.Selected->find_first();
    }

    MainWin_SetPanelObj(edit.mode, obj, count);
}

void Edit_Redraw()
{
    if (!main_win_ready) return;

    // Runs before the drawing calls so that they see the current highlight and panel object.
    Edit_RefreshHighlight();
    CanvasScroll_UpdateRenderMode();
    InfoBar_UpdateRenderMode();
    StatusBar_Redraw();
    Canvas_Redraw();
}

//------------------------------------------------------------------------------------------------------
// Selection

void Edit_ClearSelection(bool no_remember)
{
    // Has to happen while the set still has its members, as change_type empties it.
    if (!no_remember) LastSel_Remember();

    edit.Selected->change_type((obj_kind_e)edit.mode);
    edit.error_mode = false;

    if (main_win_ready)
    {
        MainWin_UnselectPics();
        Edit_Redraw();
    }
}

void Edit_ClearSelectionIfPending()
{
    if (edit.error_mode) Edit_ClearSelection(false);
}

// Returns 0 when a selection already exists, 1 when the highlight was taken as the selection, and
// 2 when there is neither.
int Edit_SelectHighlight()
{
    if (edit.Selected->notempty()) return 0;
    if (!edit.highlight.valid()) return 2;
    Sel_AddRef(edit.highlight);
    return 1;
}

// Parts are added to those already selected, and bit 1 marks the object itself as selected: a part
// byte of 5 joined with parts 2 becomes 7.
void Sel_AddRef(const obj_ref_c &ref)
{
    if (ref.type != edit.mode) return;

    // set() writes the part byte 1 into an extended set, so an object already selected by its parts
    // is left alone
    if (ref.parts == 0)
    {
        if (!edit.Selected->get(ref.num)) edit.Selected->set(ref.num);
    }
    else
        edit.Selected->set_ext(ref.num, edit.Selected->get_ext(ref.num) | ref.parts | 1);
}

void Sel_ToggleRef(const obj_ref_c &ref)
{
    if (ref.type != edit.mode) return;

    if (ref.parts == 0)
    {
        edit.Selected->toggle(ref.num);
        return;
    }

    int cur = edit.Selected->get_ext(ref.num);
    // Exactly 1 means selected without any part, and toggling a part then deselects the whole
    // object.
    if (cur == 1)
    {
        edit.Selected->clear(ref.num);
        return;
    }

    // With a part byte of 5, toggling part 4 leaves just bit 1, so the object is deselected;
    // toggling part 2 gives 7. An unselected object toggled with part 2 gets 3.
    int bits = cur ^ ref.parts;
    if ((bits | 1) == 1)
        edit.Selected->clear(ref.num);
    else
        edit.Selected->set_ext(ref.num, bits | 1);
}

// Calls take(s) for every sector whose every line passes line_in(n): sectors faced by a side of a
// passing line are candidates (1), those faced by any other line are out (2).
template <typename LineTest, typename Take> static void ForSectorsWhollyIn(LineTest line_in, Take take)
{
    // A 2 is not lowered again, so the order of the lines does not matter. A sector that no line
    // faces stays 0 and is not taken.
    std::vector<char> state(NumSectors, 0);
    for (int n = 0; n < NumLineDefs; n++)
    {
        bool in = line_in(n);
        for (int side : {+1, -1})
        {
            int sec = LineDefs[n]->SectorOfSide(side);
            if (!is_sector(sec)) continue;
            if (!in)
                state[sec] = 2;
            else if (state[sec] == 0)
                state[sec] = 1;
        }
    }
    for (int s = 0; s < NumSectors; s++)
        if (state[s] == 1) take(s);
}

// The edges count as inside, and the corners must be in ascending order, which
// Sel_ToggleObjectsInBox sees to.
static bool InBox(int stored_x, int stored_y, double x1, double y1, double x2, double y2)
{
    double x = stored_x / 4096.0;
    double y = stored_y / 4096.0;
    return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

// Testing the two ends is enough, since a straight line between two points of a box stays inside
// it.
static bool LineInBox(const LineDef *L, double x1, double y1, double x2, double y2)
{
    return InBox(L->Start()->x, L->Start()->y, x1, y1, x2, y2) &&
           InBox(L->End()->x, L->End()->y, x1, y1, x2, y2);
}

void Sel_ToggleObjectsInBox(sel_set_c &sel, obj_kind_e kind, double x1, double y1, double x2, double y2)
{
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);

    switch (kind)
    {
    case OBJ_THINGS:
        for (int n = 0; n < NumThings; n++)
            if (InBox(Things[n]->x, Things[n]->y, x1, y1, x2, y2)) sel.toggle(n);
        break;

    case OBJ_VERTICES:
        for (int n = 0; n < NumVertices; n++)
            if (InBox(Vertices[n]->x, Vertices[n]->y, x1, y1, x2, y2)) sel.toggle(n);
        break;

    case OBJ_LINEDEFS:
        for (int n = 0; n < NumLineDefs; n++)
            if (LineInBox(LineDefs[n], x1, y1, x2, y2)) sel.toggle(n);
        break;

    case OBJ_SECTORS:
        // Several lines can face the same sector, so toggling waits until the scan is done;
        // toggling per line would flip a sector back and forth.
        ForSectorsWhollyIn([&](int n) { return LineInBox(LineDefs[n], x1, y1, x2, y2); },
                           [&](int s) { sel.toggle(s); });
        break;

    default:
        break;
    }
}

// Without a two-sided member the first member is returned. Numbers that are not existing linedefs
// are passed over before they can index LineDefs.
int Sel_FirstTwoSidedLine(const sel_set_c &lines)
{
    for (sel_iter_c it(lines); !it.done(); it.next())
    {
        int n = *it;
        if (is_linedef(n) && LineDefs[n]->TwoSided()) return n;
    }
    return lines.find_first();
}

static bool LineInVertices(const sel_set_c &verts, int n)
{
    return verts.get(LineDefs[n]->start) && verts.get(LineDefs[n]->end);
}

// A side without a sector gives a negative number, which must not reach the set's lookup.
static bool FacesSelectedSector(const sel_set_c &sectors, const LineDef *L)
{
    int right = L->SectorOfSide(+1);
    int left = L->SectorOfSide(-1);
    return (right >= 0 && sectors.get(right)) || (left >= 0 && sectors.get(left));
}

// Adds to dest without emptying it first. Pairs with no rule below, such as things to linedefs,
// leave it unchanged, so switching from things to another mode ends with an empty selection.
void Sel_ConvertKind(const sel_set_c &src, sel_set_c &dest)
{
    obj_kind_e from = src.what_type();
    obj_kind_e to = dest.what_type();

    if (from == to)
    {
        dest.merge(src);
        return;
    }

    if (from == OBJ_SECTORS && to == OBJ_THINGS)
    {
        for (int n = 0; n < NumThings; n++)
        {
            obj_ref_c ref;
            // A thing has no sector number to read here, so the sector is looked up at the thing's
            // position, once per thing on the map.
            GetNearObject(ref, OBJ_SECTORS, Things[n]->x / 4096.0, Things[n]->y / 4096.0);
            if (ref.valid() && src.get(ref.num)) dest.set(n);
        }
        return;
    }

    if (from == OBJ_SECTORS && (to == OBJ_LINEDEFS || to == OBJ_VERTICES))
    {
        for (int n = 0; n < NumLineDefs; n++)
        {
            const LineDef *L = LineDefs[n];
            // One selected sector on either side is enough, so lines shared with unselected
            // neighbours are included.
            if (!FacesSelectedSector(src, L)) continue;
            if (to == OBJ_LINEDEFS)
                dest.set(n);
            else
            {
                dest.set(L->start);
                dest.set(L->end);
            }
        }
        return;
    }

    if (from == OBJ_LINEDEFS && to == OBJ_SIDEDEFS)
    {
        for (sel_iter_c it(src); !it.done(); it.next())
        {
            const LineDef *L = LineDefs[*it];
            if (L->right >= 0) dest.set(L->right);
            if (L->left >= 0) dest.set(L->left);
        }
        return;
    }

    if (from == OBJ_SECTORS && to == OBJ_SIDEDEFS)
    {
        for (int n = 0; n < NumSideDefs; n++)
            if (src.get(SideDefs[n]->sector)) dest.set(n);
        return;
    }

    if (from == OBJ_LINEDEFS && to == OBJ_VERTICES)
    {
        for (sel_iter_c it(src); !it.done(); it.next())
        {
            dest.set(LineDefs[*it]->start);
            dest.set(LineDefs[*it]->end);
        }
        return;
    }

    // A line needs both ends selected. Converting there and back can therefore grow a selection:
    // two sides of a triangle give three vertices, and these give all three sides.
    if (from == OBJ_VERTICES && to == OBJ_LINEDEFS)
    {
        for (int n = 0; n < NumLineDefs; n++)
            if (LineInVertices(src, n)) dest.set(n);
        return;
    }

    // A sector is taken when all the lines facing it qualify; one unselected line keeps it out.
    if (to == OBJ_SECTORS && from == OBJ_LINEDEFS)
        ForSectorsWhollyIn([&](int n) { return src.get(n); }, [&](int s) { dest.set(s); });
    else if (to == OBJ_SECTORS && from == OBJ_VERTICES)
        ForSectorsWhollyIn([&](int n) { return LineInVertices(src, n); }, [&](int s) { dest.set(s); });
}

//------------------------------------------------------------------------------------------------------
// Last selection

void LastSel_Remember()
{
    // An empty selection must not replace a useful remembered one.
    if (edit.Selected->empty()) return;
    if (last_Sel && last_Sel->test_equal(*edit.Selected)) return;

    delete last_Sel;
    // A separate copy, so later changes to the current selection do not reach it.
    last_Sel = new sel_set_c(edit.Selected->what_type(), true);
    last_Sel->merge(*edit.Selected);
}

// The pointer is nulled because LastSel_Remember, CMD_LastSelection and the change listeners test
// it before use.
void LastSel_Forget()
{
    delete last_Sel;
    last_Sel = nullptr;
}

void CMD_LastSelection()
{
    if (!last_Sel)
    {
        Beep("No last selection (or was invalidated)");
        return;
    }

    // Held aside while the mode changes: a mode change empties a selection that only showed problems,
    // and emptying it remembers it as the last selection, which would drop the one wanted here and
    // swap in a selection of the old kind.
    sel_set_c *wanted = last_Sel;
    last_Sel = nullptr;

    bool changed_mode = false;
    // The selection has to match the edit mode, so the mode follows the kind of the remembered
    // set.
    if (wanted->what_type() != edit.mode)
    {
        Edit_SetMode(wanted->what_type());
        MainWin_NewEditMode(edit.mode);
        changed_mode = true;
    }

    // Normally the two sets trade places, so running the command again brings the former selection
    // back.
    if (last_Sel)
        delete edit.Selected; // emptied by the mode change; its objects are the last selection now
    else
        last_Sel = edit.Selected;
    edit.Selected = wanted;

    int limit = NumObjects((obj_kind_e)edit.mode);
    std::vector<int> invalid;
    // Bad numbers are gathered first and cleared after the walk, so the set does not change under
    // its iterator.
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        if (*it >= limit) invalid.push_back(*it);

    for (int n : invalid)
        edit.Selected->clear(n);

    if (!invalid.empty()) Beep("BUG: invalid selection");

    if (changed_mode) ShowSelectionInView();

    Edit_Redraw();
}

//------------------------------------------------------------------------------------------------------
// Per-map user state

bool Edit_LoadUserLine(const char **tokens, int count)
{
    // A line needs a key and a value; false tells the caller that it was not used here.
    if (count < 2) return false;

    const char *key = tokens[0];

    if (strcmp(key, "edit_mode") == 0)
        Edit_SwitchMode(tokens[1][0]);
    else if (strcmp(key, "render_mode") == 0)
        edit.render3d = atoi(tokens[1]) != 0;
    else if (strcmp(key, "sector_render_mode") == 0)
        edit.sector_render_mode = atoi(tokens[1]);
    else if (strcmp(key, "thing_render_mode") == 0)
        edit.thing_render_mode = atoi(tokens[1]);
    else if (strcmp(key, "show_object_numbers") == 0)
        edit.show_object_numbers = atoi(tokens[1]) != 0;
    else
        return false;

    // Edit_SwitchMode does its own redraw when it accepts the letter.
    if (strcmp(key, "edit_mode") != 0) Edit_Redraw();
    return true;
}

// Each line is a key and one value, and the keys must stay the same as those compared in
// Edit_LoadUserLine, or saved settings will not be read back.
void Edit_SaveUserState(FILE *fp)
{
    fprintf(fp, "edit_mode %c\n", LetterForMode(edit.mode));
    fprintf(fp, "render_mode %d\n", edit.render3d ? 1 : 0);
    fprintf(fp, "sector_render_mode %d\n", edit.sector_render_mode);
    fprintf(fp, "thing_render_mode %d\n", edit.thing_render_mode);
    fprintf(fp, "show_object_numbers %d\n", edit.show_object_numbers ? 1 : 0);
}
