// Inserting objects: a thing at the pointer, a sector around the pointer's closed area or as a new
// square outside the map, a vertex, and, while a line is being drawn, linedefs from the drawing's start
// to the pointer that cut the lines they cross and give the areas they close a sector.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_recent.h"
#include "edit/e_sector.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "grid/r_grid.h"
#include "document/m_view_seam.h"

#include <cmath>

int NewSectorFrom(int first, int second, int third)
{
    int model = first >= 0 ? first : second >= 0 ? second : third;
    int s = BA_New(OBJ_SECTORS);
    if (model >= 0)
        *Sectors[s] = *Sectors[model];
    else
        Sectors[s]->SetDefaults();
    return s;
}

void Insert_LineDef(int start, int end, bool no_fill)
{
    if (LineDefAlreadyExists(start, end)) return;

    int line = Geom_NewLineDef(start, end, 1);

    if (no_fill || VT_LineCount(start) < 2 || VT_LineCount(end) < 2) return;

    boundary_loop_c L, R;
    if (!TraceLineLoop(line, -1, L) || !TraceLineLoop(line, +1, R)) return;
    if (L.HasLineSide(R.lines[0], R.sides[0]) || R.HasLineSide(L.lines[0], L.sides[0])) return;

    int l = L.FacingSector();
    int r = R.FacingSector();
    double len_l = L.TotalLength();
    double len_r = R.TotalLength();

    if (!L.is_outer) L.FindAllIslands();
    if (!R.is_outer) R.FindAllIslands();

    sel_set_c flip(OBJ_LINEDEFS);
    auto bare = [](const boundary_loop_c &X) { return X.AllBare() && X.islands.empty(); };

    if (!L.is_outer && !R.is_outer)
    {
        if (l != r)
        {
            if (r >= 0) R.DetermineNewTextures(r, flip);
            if (l >= 0) L.DetermineNewTextures(l, flip);
        }
        else if (len_r > len_l)
        {
            int s = NewSectorFrom(l, r, L.LongestOtherSector());
            if (r >= 0) R.DetermineNewTextures(r, flip);
            L.DetermineNewTextures(s, flip);
        }
        else
        {
            int s = NewSectorFrom(r, l, R.LongestOtherSector());
            R.DetermineNewTextures(s, flip);
            if (l >= 0) L.DetermineNewTextures(l, flip);
        }
    }
    else if (!L.is_outer && R.is_outer)
    {
        if (r < 0)
            L.DetermineNewTextures(NewSectorFrom(L.LongestOtherSector(), -1, -1), flip);
        else
        {
            R.DetermineNewTextures(r, flip);
            if (!bare(L)) L.DetermineNewTextures(NewSectorFrom(L.LongestOtherSector(), -1, -1), flip);
        }
    }
    else if (L.is_outer && !R.is_outer)
    {
        if (l >= 0) L.DetermineNewTextures(l, flip);
        R.DetermineNewTextures(NewSectorFrom(R.LongestOtherSector(), -1, -1), flip);
    }
    else
    {
        if (l >= 0)
        {
            L.DetermineNewTextures(l, flip);
            if (!(r >= 0 && bare(L)))
                R.DetermineNewTextures(NewSectorFrom(R.LongestOtherSector(), -1, -1), flip);
        }
        else if (r >= 0)
        {
            R.DetermineNewTextures(r, flip);
            if (!bare(L)) R.DetermineNewTextures(NewSectorFrom(R.LongestOtherSector(), -1, -1), flip);
        }
        else
            R.DetermineNewTextures(NewSectorFrom(R.LongestOtherSector(), -1, -1), flip);
    }

    LD_FlipAll(flip);
}

static bool SamePlace(int a, int b)
{
    return Vertices[a]->x == Vertices[b]->x && Vertices[a]->y == Vertices[b]->y;
}

void Insert_LineDef_autosplit(int start, int end, bool no_fill)
{
    crossing_list_c list;
    const Vertex *S = Vertices[start], *E = Vertices[end];
    FindCrossingPoints(list, S->x / 4096.0, S->y / 4096.0, start, E->x / 4096.0, E->y / 4096.0, end);
    list.SplitLines();

    int prev = start;
    for (const crossing_point_c &p : list.points)
    {
        int next_v = p.vertex;
        SYS_ASSERT(next_v != start);
        SYS_ASSERT(next_v != end);
        // a crossing rounded onto the place of the previous point gives no line of its own
        if (next_v == prev || SamePlace(prev, next_v)) continue;
        Insert_LineDef(prev, next_v, no_fill);
        prev = next_v;
    }
    if (prev != end && !SamePlace(prev, end)) Insert_LineDef(prev, end, no_fill);
}

// ---- the command -------------------------------------------------------------------------------------

static void SelectOnly(int num)
{
    Edit_ClearSelection(true);
    edit.Selected->set(num);
}

// A new object at (x, y) stays within what the map's format holds; otherwise the insert is refused with a
// beep, before anything changes.
static bool InsertFits(double x, double y)
{
    double lim = Objs_CoordLimit();
    if (std::isfinite(x) && std::isfinite(y) && fabs(x) <= lim && fabs(y) <= lim) return true;
    Beep("Insert would put objects off the map");
    return false;
}

static void InsertThing()
{
    if (!InsertFits(grid.SnapXIfOn(edit.map_x), grid.SnapYIfOn(edit.map_y))) return;

    BA_Begin();
    int t = BA_New(OBJ_THINGS);
    Thing *T = Things[t];

    int first = edit.Selected->find_first();
    if (edit.mode == OBJ_THINGS && first >= 0 && is_thing(first) && first != t)
        *T = *Things[first];
    else
    {
        *T = Thing();
        T->type = default_thing;
        T->options = (Level_format == MAPF_Doom) ? 7 : 0x7E7;
    }
    T->x = CoordFromDouble(grid.SnapXIfOn(edit.map_x));
    T->y = CoordFromDouble(grid.SnapYIfOn(edit.map_y));

    recent_things.InsertNumber(T->type);

    BA_Message("added thing #%d", t);
    BA_End();
    SelectOnly(t);
}

static void InsertSquareSector(int model)
{
    double x0 = Geom_SnapAlways(edit.map_x);
    double y0 = Geom_SnapAlways(edit.map_y);
    double size = new_sector_size;
    if (!InsertFits(x0, y0) || !InsertFits(x0 + size, y0 + size)) return;

    BA_Begin();
    BA_Message("added sector (outside map)");

    int s = BA_New(OBJ_SECTORS);
    if (model >= 0)
        *Sectors[s] = *Sectors[model];
    else
        Sectors[s]->SetDefaults();

    const double cx[4] = {x0, x0, x0 + size, x0 + size};
    const double cy[4] = {y0, y0 + size, y0 + size, y0};
    int verts[4];
    for (int k = 0; k < 4; k++)
        verts[k] = Geom_NewVertex(cx[k], cy[k]);
    for (int k = 0; k < 4; k++)
    {
        int sd = BA_New(OBJ_SIDEDEFS);
        SideDefs[sd]->SetDefaults(false);
        SideDefs[sd]->sector = s;
        int line = Geom_NewLineDef(verts[k], verts[(k + 1) % 4], 1);
        LineDefs[line]->right = sd;
    }

    Edit_ClearSelection(true);
    edit.Selected->set(s);
    BA_End();
}

static void InsertSector()
{
    if (edit.Selected->count() > 1)
    {
        Beep("Too many sectors to copy from");
        return;
    }
    int selected = edit.Selected->count() == 1 ? edit.Selected->find_first() : -1;

    if (PointNotEnclosed(edit.map_x, edit.map_y))
    {
        InsertSquareSector(selected);
        return;
    }

    int model = selected >= 0 ? selected : (edit.highlight.valid() ? edit.highlight.num : -1);

    // An open area is found before any group opens, so a refused Insert keeps the redo history. The
    // level does not change until the sector is assigned, so both searches share one ray index.
    bool ok;
    {
        opposite_scope_c scope;
        boundary_loop_c probe;
        if (!FindLoopForSpace(edit.map_x, edit.map_y, probe))
        {
            Beep("Area is not closed");
            return;
        }

        BA_Begin();
        BA_Message("added new sector");
        ok = AssignSectorToSpace(edit.map_x, edit.map_y, -1, model);
    }
    BA_End();
    if (ok) SelectOnly(NumSectors - 1);
}

static void StartDrawingFrom(int v)
{
    Edit_ClearSelection(false);
    edit.draw_from = obj_ref_c(OBJ_VERTICES, v, 0);
    edit.Selected->set(v);
    edit.draw_to_x = Vertices[v]->x / 4096.0;
    edit.draw_to_y = Vertices[v]->y / 4096.0;
    EditAct_SetAction(ACTION_DRAW_LINE);
}

// A new vertex at (x, y), splitting the split line when given; becomes the draw-from vertex, selected.
static int NewVertexAt(double x, double y, int split_line)
{
    // Rounded to whole units the point may land on an end of the line: that end is taken instead of a
    // split that would leave a zero-length piece.
    if (split_line >= 0)
    {
        const LineDef *L = LineDefs[split_line];
        int cx = CoordFromDouble(x), cy = CoordFromDouble(y);
        int end = (cx == L->Start()->x && cy == L->Start()->y) ? L->start
                  : (cx == L->End()->x && cy == L->End()->y)   ? L->end
                                                               : -1;
        if (end >= 0)
        {
            edit.draw_from = obj_ref_c(OBJ_VERTICES, end, 0);
            SelectOnly(end);
            return end;
        }
    }

    int v = Geom_NewVertex(x, y);
    if (split_line >= 0)
    {
        SplitLineDefAtVertex(split_line, v);
        BA_Message("split linedef #%d", split_line);
    }
    else
        BA_Message("added vertex #%d", v);
    edit.draw_from = obj_ref_c(OBJ_VERTICES, v, 0);
    SelectOnly(v);
    return v;
}

static bool StoredEquals(double x, double y, int v)
{
    return CoordFromDouble(x) == Vertices[v]->x && CoordFromDouble(y) == Vertices[v]->y;
}

// The line (a, b) inside the open group, which it closes.
static void DrawLine(int a, int b, int old_sectors)
{
    bool stop = !Exec_HasFlag("/continue") && VT_LineCount(b) > 0;
    SYS_ASSERT(a != b);

    Insert_LineDef_autosplit(a, b, Exec_HasFlag("/nofill"));

    BA_Message("added linedef");
    edit.draw_from = obj_ref_c(OBJ_VERTICES, b, 0);
    SelectOnly(b);
    BA_End();

    if (stop)
    {
        EditAct_ClearAction();
        if (NumSectors > old_sectors)
        {
            Edit_ClearSelection(true);
            sel_set_c last(OBJ_SECTORS);
            last.set(NumSectors - 1);
            Sel_ConvertKind(last, *edit.Selected);
        }
    }
}

// A new vertex at (x, y) (splitting split_line unless that is -1), and the line to it from vertex a of
// the drawing; alone: the vertex only, with no line (no start, or a split of a line that ends at a).
static void DrawToNewVertex(int a, double x, double y, int split_line, bool alone, int old_sectors)
{
    if (alone)
    {
        BA_Begin();
        NewVertexAt(x, y, split_line);
        BA_End();
        return;
    }
    if (StoredEquals(x, y, a))
    {
        SelectOnly(a);
        return;
    }
    BA_Begin();
    int n = NewVertexAt(x, y, split_line);
    // rounded onto a line's end, the new vertex may be the drawing's start itself
    if (SamePlace(a, n))
    {
        BA_End();
        SelectOnly(a);
        edit.draw_from = obj_ref_c(OBJ_VERTICES, a, 0);
        return;
    }
    DrawLine(a, n, old_sectors);
}

static void InsertVertex()
{
    double px = grid.SnapXIfOn(edit.map_x);
    double py = grid.SnapYIfOn(edit.map_y);
    int old_sectors = NumSectors;
    bool has_split = edit.split_line.valid() && is_linedef(edit.split_line.num);

    if (edit.action != ACTION_DRAW_LINE)
    {
        if (has_split)
        {
            BA_Begin();
            int v = NewVertexAt(edit.split_x, edit.split_y, edit.split_line.num);
            BA_End();
            if (edit.action == ACTION_NOTHING) StartDrawingFrom(v);
            return;
        }

        int v = -1;
        if (edit.highlight.valid() && edit.highlight.type == OBJ_VERTICES && is_vertex(edit.highlight.num))
            v = edit.highlight.num;
        else if (grid.snap)
            v = VT_FindAtCoord((int)std::lround(px * 4096), (int)std::lround(py * 4096));

        if (v >= 0)
        {
            if (edit.action != ACTION_NOTHING) return;
            if (VT_MergeDangling(v)) return;
            StartDrawingFrom(v);
            return;
        }

        if (!InsertFits(px, py)) return;
        BA_Begin();
        v = NewVertexAt(px, py, -1);
        BA_End();
        if (edit.action == ACTION_NOTHING) StartDrawingFrom(v);
        return;
    }

    int a = is_vertex(edit.draw_from.num) ? edit.draw_from.num : -1;

    if (has_split)
    {
        const LineDef *SL = LineDefs[edit.split_line.num];
        bool alone = a < 0 || SL->start == a || SL->end == a;
        DrawToNewVertex(a, edit.split_x, edit.split_y, edit.split_line.num, alone, old_sectors);
        return;
    }

    if (edit.highlight.valid() && edit.highlight.type == OBJ_VERTICES && is_vertex(edit.highlight.num))
    {
        int h = edit.highlight.num;
        if (a < 0) return;
        if (SamePlace(a, h))
        {
            SelectOnly(a);
            return;
        }
        if (LineDefAlreadyExists(a, h))
        {
            edit.draw_from = obj_ref_c(OBJ_VERTICES, h, 0);
            SelectOnly(h);
            return;
        }
        BA_Begin();
        DrawLine(a, h, old_sectors);
        return;
    }

    double tx = edit.draw_to_x, ty = edit.draw_to_y;
    if (!InsertFits(tx, ty)) return;
    DrawToNewVertex(a, tx, ty, -1, a < 0, old_sectors);
}

void CMD_Insert()
{
    if (edit.render3d)
    {
        if (edit.mode != OBJ_THINGS)
        {
            Beep("Cannot insert in this mode");
            return;
        }
        InsertThing();
        Edit_Redraw();
        return;
    }

    switch (edit.mode)
    {
    case OBJ_THINGS:
        InsertThing();
        break;
    case OBJ_SECTORS:
        InsertSector();
        break;
    case OBJ_VERTICES:
        InsertVertex();
        break;
    default:
        Beep("Cannot insert in this mode");
        break;
    }
    Edit_Redraw();
}
