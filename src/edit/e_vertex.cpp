// Vertex operations: queries on how linedefs meet at a vertex, merging vertices with the clean-up of
// the lines that come to lie on each other, dangling vertices, disconnecting, and the two shaping
// commands. Merging and the dangling-vertex fix work inside the caller's open group.
#include "edit/e_vertex.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

int VT_FindAtCoord(int x, int y)
{
    for (int n = 0; n < NumVertices; n++)
        if (Vertices[n]->x == x && Vertices[n]->y == y) return n;
    return -1;
}

int VT_LineCount(int v)
{
    int count = 0;
    for (const LineDef *L : LineDefs)
        if (L->start == v || L->end == v) count++;
    return count;
}

int VT_OtherEnd(int v)
{
    for (const LineDef *L : LineDefs)
        if (L->end == v) return L->start;
    for (const LineDef *L : LineDefs)
        if (L->start == v) return L->end;
    return -1;
}

void VT_CalcNudge(int line, int v, double *x, double *y)
{
    const LineDef *L = LineDefs[line];
    double dx = (L->End()->x - (double)L->Start()->x) / 4096.0;
    double dy = (L->End()->y - (double)L->Start()->y) / 4096.0;
    if (L->end == v)
    {
        dx = -dx;
        dy = -dy;
    }

    if (fabs(dx) < 4 && fabs(dy) < 4)
    {
        dx /= 2;
        dy /= 2;
    }
    else if (fabs(dx) < 16 && fabs(dy) < 16)
    {
        dx /= 4;
        dy /= 4;
    }
    else if (fabs(dx) >= fabs(dy))
    {
        dy = dy * 8 / fabs(dx);
        dx = dx > 0 ? 8 : -8;
    }
    else
    {
        dx = dx * 8 / fabs(dy);
        dy = dy > 0 ? 8 : -8;
    }

    const Vertex *V = Vertices[v];
    *x = V->x / 4096.0 + dx;
    *y = V->y / 4096.0 + dy;
}

// The nudged point for v along line, unless rounding to stored coordinates would put it on the line's
// far end (a line of a unit or two): then v's own position, so no zero-length line is made.
static void SafeNudge(int line, int v, double *x, double *y)
{
    VT_CalcNudge(line, v, x, y);
    const LineDef *L = LineDefs[line];
    const Vertex *far = (L->start == v) ? L->End() : L->Start();
    if (CoordFromDouble(*x) == far->x && CoordFromDouble(*y) == far->y)
    {
        *x = Vertices[v]->x / 4096.0;
        *y = Vertices[v]->y / 4096.0;
    }
}

// ---- merging ----------------------------------------------------------------------------------------

static bool Joins(const LineDef *L, int a, int b)
{
    return (L->start == a && L->end == b) || (L->start == b && L->end == a);
}

// Sidedefs a merge took off a line; deleted at its end when no line uses them any more. Records keep
// their addresses while numbers shift, so they are remembered by address.
static std::vector<const SideDef *> replaced_sides;

static void ReplaceSide(int line, int field, int sd)
{
    const LineDef *L = LineDefs[line];
    int old = (field == LineDef::F_RIGHT) ? L->right : L->left;
    if (old >= 0 && old != sd) replaced_sides.push_back(SideDefs[old]);
    BA_ChangeLD(line, field, sd);
}

static void DeleteReplacedSides()
{
    sel_set_c gone(OBJ_SIDEDEFS);
    for (const SideDef *S : replaced_sides)
        for (int n = 0; n < NumSideDefs; n++)
            if (SideDefs[n] == S) gone.set(n);
    replaced_sides.clear();
    for (const LineDef *L : LineDefs)
    {
        if (L->right >= 0) gone.clear(L->right);
        if (L->left >= 0) gone.clear(L->left);
    }
    Objs_DeleteSelection(gone);
}

// L (from the merged vertex to d) and J (from the target to d) are about to lie on each other.
static void ResolveOverlap(int l, int j, int d, sel_set_c &del_lines)
{
    const LineDef *L = LineDefs[l];
    const LineDef *J = LineDefs[j];

    int f = -1;
    if (L->right >= 0 && L->left < 0)
        f = SideDefs[L->right]->mid_tex;
    else if (J->right >= 0 && J->left < 0)
        f = SideDefs[J->right]->mid_tex;

    if ((L->end == d && J->end == d) || (L->start == d && J->start == d)) LD_Flip(l);

    int l_left = L->SectorOfSide(-1), l_right = L->SectorOfSide(+1);
    int j_left = J->SectorOfSide(-1), j_right = J->SectorOfSide(+1);

    // Two walls of one sector facing each other close the space between them: both go. Two bare lines
    // are one line drawn twice: J is kept, so the merge never loses the line itself.
    if (l_left == j_left && l_right == j_right)
    {
        del_lines.set(l);
        if (l_left >= 0 || l_right >= 0) del_lines.set(j);
        return;
    }

    if (l_left == j_left)
        ReplaceSide(j, LineDef::F_LEFT, L->right);
    else if (l_right == j_right)
        ReplaceSide(j, LineDef::F_RIGHT, L->left);
    del_lines.set(l);

    if (J->left >= 0 && J->right < 0) LD_Flip(j);
    if (J->right >= 0 && J->left < 0 && f > 0) BA_ChangeSD(J->right, SideDef::F_MID_TEX, f);

    if (J->right < 0 || J->left < 0)
        BA_ChangeLD(j, LineDef::F_FLAGS, (J->flags & ~0x4) | 0x1);
    else
        BA_ChangeLD(j, LineDef::F_FLAGS, (J->flags & ~0x1) | 0x4);
}

// The linedefs at every vertex, in ascending number (only those in `only` when given).
static std::vector<std::vector<int>> LinesAtVertices(const sel_set_c *only = nullptr)
{
    std::vector<std::vector<int>> at(NumVertices);
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (only && !only->get(n)) continue;
        const LineDef *L = LineDefs[n];
        at[L->start].push_back(n);
        if (L->end != L->start) at[L->end].push_back(n);
    }
    return at;
}

// Moves every line of m onto t; at holds the lines of each vertex and follows the moves.
static void MergeOneVertex(int m, int t, sel_set_c &del_lines, std::vector<std::vector<int>> &at)
{
    SYS_ASSERT(m >= 0 && t >= 0);
    SYS_ASSERT(m != t);

    // Every line from m to a vertex that t already reaches would double that line once m moves onto
    // t, so each such pair is resolved, not only the first.
    for (int l : at[m])
    {
        const LineDef *L = LineDefs[l];
        if (del_lines.get(l)) continue;
        int d = (L->start == m) ? L->end : L->start;
        if (d == m) continue;

        int j = -1;
        for (int n : at[d])
            if (n != l && Joins(LineDefs[n], d, t) && (j < 0 || n < j)) j = n;
        if (j < 0 || del_lines.get(j)) continue;

        ResolveOverlap(l, j, d, del_lines);
    }

    for (int n : at[m])
    {
        const LineDef *L = LineDefs[n];
        if (L->start == m) BA_ChangeLD(n, LineDef::F_START, t);
        if (L->end == m) BA_ChangeLD(n, LineDef::F_END, t);
        // a line from t to a vertex lying where t lies would be as short as one from t to t
        const Vertex *S = L->Start(), *E = L->End();
        if (L->start == L->end || (S->x == E->x && S->y == E->y)) del_lines.set(n);
        at[t].push_back(n);
    }
    at[m].clear();
}

void DoMergeVertex(sel_set_c &verts)
{
    if (verts.count() < 2) return;

    int t = verts.find_first();
    verts.clear(t);

    sel_set_c del_lines(OBJ_LINEDEFS);
    Sel_ConvertKind(verts, del_lines);
    // lines from the target to a member become zero-length too; MergeOneVertex collects them

    std::vector<int> members;
    for (sel_iter_c it(verts); !it.done(); it.next())
        members.push_back(*it);
    std::vector<std::vector<int>> at = LinesAtVertices();
    for (int m : members)
        MergeOneVertex(m, t, del_lines, at);

    Objs_DeleteSelection(verts);
    DeleteObjects_AndUnused(del_lines, false, true, false);
    // a side J gave up for L's is left over unless another line shares it
    DeleteReplacedSides();
    verts.clear_all();
}

void VT_Merge()
{
    sel_set_c &sel = *edit.Selected;
    if (sel.count() == 1 && edit.highlight.valid() && edit.highlight.type == OBJ_VERTICES)
        sel.set(edit.highlight.num);
    if (sel.count() < 2)
    {
        Beep("Need 2 or more vertices to merge");
        return;
    }

    BA_Begin();
    BA_MessageForSelection("merged", &sel, "");
    sel_set_c verts(OBJ_VERTICES);
    verts.set(sel.find_first());
    verts.merge(sel);
    DoMergeVertex(verts);
    BA_End();

    Edit_ClearSelection(true);
}

bool VT_MergeDangling(int v)
{
    const Vertex *V = Vertices[v];
    int a = -1;
    for (int n = 0; n < NumVertices; n++)
    {
        if (n == v) continue;
        const Vertex *W = Vertices[n];
        if (fabs((W->x - (double)V->x) / 4096.0) <= 2 && fabs((W->y - (double)V->y) / 4096.0) <= 2)
        {
            a = n;
            break;
        }
    }

    if (VT_LineCount(v) != 1)
    {
        if (a >= 0 && VT_LineCount(a) == 1)
            std::swap(v, a);
        else
            return false;
    }

    // The caller's group takes the change when one is open; otherwise a group is opened only once it
    // is certain to hold something, so that an Insert changing nothing keeps the redo history.
    bool own_group = cur_group == nullptr;

    if (a >= 0)
    {
        Edit_ClearSelection(true);
        int target = std::min(v, a), other = std::max(v, a);
        if (own_group) BA_Begin();
        if (own_group) BA_Message("merged dangling vertex #%d", other);
        sel_set_c verts(OBJ_VERTICES);
        verts.set(target);
        verts.set(other);
        DoMergeVertex(verts);
        if (own_group) BA_End();
        edit.Selected->set(target);
        Beep("Merged a dangling vertex");
        return true;
    }

    obj_ref_c line;
    SplittableLineAtVertex(line, v);
    if (line.valid())
    {
        if (own_group)
        {
            BA_Begin();
            BA_Message("split linedef #%d", line.num);
        }
        SplitLineDefAtVertex(line.num, v);
        if (own_group) BA_End();
    }
    return false;
}

// ---- disconnecting ------------------------------------------------------------------------------------

void VT_Disconnect()
{
    sel_set_c &sel = *edit.Selected;
    if (sel.empty())
    {
        if (!edit.highlight.valid())
        {
            Beep("Nothing to disconnect");
            return;
        }
        Sel_AddRef(edit.highlight);
    }

    std::vector<std::vector<int>> at = LinesAtVertices();
    std::vector<int> verts;
    for (sel_iter_c it(sel); !it.done(); it.next())
        if (at[*it].size() > 1) verts.push_back(*it);

    // no group at all when nothing would change: an empty group would still drop the redo history
    if (verts.empty())
    {
        Beep("Nothing was disconnected");
        Edit_ClearSelection(true);
        return;
    }

    BA_Begin();
    BA_MessageForSelection("disconnected", &sel, "");
    for (int v : verts)
    {
        // a line between two selected vertices is still at both after the first one is done
        const std::vector<int> &lines = at[v];
        for (size_t k = 0; k + 1 < lines.size(); k++)
        {
            int n = lines[k];
            double x, y;
            SafeNudge(n, v, &x, &y);
            int nv = Geom_NewVertex(x, y);
            if (LineDefs[n]->start == v)
                BA_ChangeLD(n, LineDef::F_START, nv);
            else
                BA_ChangeLD(n, LineDef::F_END, nv);
        }
        double x, y;
        SafeNudge(lines.back(), v, &x, &y);
        BA_ChangeVT(v, Vertex::F_X, CoordFromDouble(x));
        BA_ChangeVT(v, Vertex::F_Y, CoordFromDouble(y));
    }
    BA_End();
    Edit_ClearSelection(true);
}

void LD_Disconnect()
{
    int unselect = Edit_SelectHighlight();
    if (unselect == 2)
    {
        Beep("Nothing to disconnect");
        return;
    }
    sel_set_c sel(OBJ_LINEDEFS);
    sel.merge(*edit.Selected);

    // how many unselected lines use each vertex: moving selected lines never changes it
    std::vector<int> unselected(NumVertices, 0);
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (sel.get(n)) continue;
        unselected[LineDefs[n]->start]++;
        if (LineDefs[n]->end != LineDefs[n]->start) unselected[LineDefs[n]->end]++;
    }

    std::vector<int> lines;
    bool any = false;
    for (sel_iter_c it(sel); !it.done(); it.next())
    {
        lines.push_back(*it);
        any = any || unselected[LineDefs[*it]->start] > 0 || unselected[LineDefs[*it]->end] > 0;
    }

    if (!any)
    {
        Beep("Nothing was disconnected");
        if (unselect == 1) Edit_ClearSelection(true);
        return;
    }

    std::vector<std::vector<int>> at = LinesAtVertices(&sel);

    BA_Begin();
    BA_MessageForSelection("disconnected", &sel, "");
    for (int line : lines)
    {
        for (int which = 0; which < 2; which++)
        {
            int v = which == 0 ? LineDefs[line]->start : LineDefs[line]->end;
            if (v >= (int)unselected.size() || unselected[v] == 0) continue;
            double x, y;
            SafeNudge(line, v, &x, &y);
            int nv = Geom_NewVertex(x, y);
            for (int other : at[v])
            {
                if (LineDefs[other]->start == v) BA_ChangeLD(other, LineDef::F_START, nv);
                if (LineDefs[other]->end == v) BA_ChangeLD(other, LineDef::F_END, nv);
            }
            std::vector<int> moved = std::move(at[v]);
            at[v].clear();
            at.push_back(std::move(moved)); // at[nv]
        }
    }
    BA_End();

    if (unselect == 1) Edit_ClearSelection(true);
}

// ---- shaping --------------------------------------------------------------------------------------------

struct shape_rec_t
{
    int vertex;
    double key;
};

static bool SelectedBBox(double *x1, double *y1, double *x2, double *y2)
{
    *x1 = *y1 = 9e9;
    *x2 = *y2 = -9e9;
    bool any = false;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const Vertex *V = Vertices[*it];
        double x = V->x / 4096.0, y = V->y / 4096.0;
        *x1 = std::min(*x1, x);
        *y1 = std::min(*y1, y);
        *x2 = std::max(*x2, x);
        *y2 = std::max(*y2, y);
        any = true;
    }
    return any;
}

static void MoveVertexTo(int v, double x, double y)
{
    BA_ChangeVT(v, Vertex::F_X, CoordFromDouble(x));
    BA_ChangeVT(v, Vertex::F_Y, CoordFromDouble(y));
}

void CMD_VT_ShapeLine()
{
    if (edit.Selected->count() < 3)
    {
        Beep("Need 3 or more vertices to shape");
        return;
    }
    double bx1, by1, bx2, by2;
    SelectedBBox(&bx1, &by1, &bx2, &by2);
    double w = bx2 - bx1, h = by2 - by1;
    if (w < 4 && h < 4)
    {
        Beep("Too small");
        return;
    }

    bool along_x = w >= h;
    double len = along_x ? w : h;

    double ax = 0, ay = 0, a_total = 0, bx = 0, by = 0, b_total = 0;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const Vertex *V = Vertices[*it];
        double x = V->x / 4096.0, y = V->y / 4096.0;
        double t_lo = along_x ? x - bx1 : y - by1;
        double t_hi = along_x ? bx2 - x : by2 - y;
        if (t_lo <= 0.66 * len)
        {
            double wgt = t_lo > 0.33 * len ? 0.25 : 1;
            ax += x * wgt;
            ay += y * wgt;
            a_total += wgt;
        }
        if (t_hi <= 0.66 * len)
        {
            double wgt = t_hi > 0.33 * len ? 0.25 : 1;
            bx += x * wgt;
            by += y * wgt;
            b_total += wgt;
        }
    }
    SYS_ASSERT(a_total > 0);
    SYS_ASSERT(b_total > 0);
    ax /= a_total;
    ay /= a_total;
    bx /= b_total;
    by /= b_total;

    if (hypot(bx - ax, by - ay) < 2)
    {
        Beep("Cannot determine line");
        return;
    }

    std::vector<shape_rec_t> recs;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const Vertex *V = Vertices[*it];
        recs.push_back({*it, AlongDist(V->x / 4096.0, V->y / 4096.0, ax, ay, bx, by)});
    }
    std::sort(recs.begin(), recs.end(),
              [](const shape_rec_t &a, const shape_rec_t &b) { return a.key < b.key; });

    const int n = (int)recs.size();
    double sx = Vertices[recs[0].vertex]->x / 4096.0, sy = Vertices[recs[0].vertex]->y / 4096.0;
    double ex = Vertices[recs[n - 1].vertex]->x / 4096.0, ey = Vertices[recs[n - 1].vertex]->y / 4096.0;

    BA_Begin();
    BA_Message("shaped %d vertices", n);
    for (int i = 0; i < n; i++)
        MoveVertexTo(recs[i].vertex, sx + (ex - sx) * i / (n - 1), sy + (ey - sy) * i / (n - 1));
    BA_End();
}

void CMD_VT_ShapeArc()
{
    const char *param = CmdArg_Param[0];
    if (!param[0])
    {
        Beep("VT_ShapeArc: missing angle parameter");
        return;
    }
    int arc_deg = atoi(param);
    if (arc_deg < 30 || arc_deg > 360)
    {
        Beep("VT_ShapeArc: bad angle: %s", param);
        return;
    }
    if (edit.Selected->count() < 3)
    {
        Beep("Need 3 or more vertices to shape");
        return;
    }
    double bx1, by1, bx2, by2;
    SelectedBBox(&bx1, &by1, &bx2, &by2);
    if (bx2 - bx1 < 4 && by2 - by1 < 4)
    {
        Beep("Too small");
        return;
    }

    double cx = (bx1 + bx2) / 2, cy = (by1 + by2) / 2;

    std::vector<shape_rec_t> recs;
    double len_sum = 0;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const Vertex *V = Vertices[*it];
        float dx = (float)(V->x / 4096.0 - cx), dy = (float)(V->y / 4096.0 - cy);
        float len = std::hypot(dx, dy);
        if (len < 4)
        {
            Beep("Strange shape");
            return;
        }
        len_sum += len;
        recs.push_back({*it, atan2((double)dy, (double)dx)});
    }
    std::sort(recs.begin(), recs.end(),
              [](const shape_rec_t &a, const shape_rec_t &b) { return a.key < b.key; });

    const int n = (int)recs.size();
    int start = 0;
    double best_gap = -1;
    for (int k = 0; k < n; k++)
    {
        int next = (k + 1) % n;
        double gap = recs[next].key - recs[k].key;
        if (next == 0) gap += 2 * M_PI;
        if (gap > best_gap)
        {
            best_gap = gap;
            start = next;
        }
    }

    const double angle = arc_deg * M_PI / 180.0;
    double ccx, ccy, radius, start_dir;

    if (arc_deg < 360)
    {
        const Vertex *P = Vertices[recs[(start + n - 1) % n].vertex];
        const Vertex *Q = Vertices[recs[start].vertex];
        double px = P->x / 4096.0, py = P->y / 4096.0, qx = Q->x / 4096.0, qy = Q->y / 4096.0;
        double h = hypot(qx - px, qy - py) / 2;
        double m = recs[(start + n - 1) % n].key + best_gap / 2;
        double mx = cos(m), my = sin(m);
        if (arc_deg > 180)
        {
            mx = -mx;
            my = -my;
        }
        double t = tan(fabs(angle - M_PI) / 2) * h;
        ccx = (px + qx) / 2 + t * mx;
        ccy = (py + qy) / 2 + t * my;
        radius = hypot(h, t);
        start_dir = atan2(qy - ccy, qx - ccx);
    }
    else
    {
        ccx = cx;
        ccy = cy;
        radius = len_sum / n;
        double best = 1e30;
        start_dir = 0;
        for (int k = 0; k < 1000; k++)
        {
            double dir = k * 2 * M_PI / 1000;
            double sum = 0;
            for (int i = 0; i < n; i++)
            {
                double a = dir + angle * i / n;
                const Vertex *V = Vertices[recs[(start + i) % n].vertex];
                double ex = ccx + radius * cos(a) - V->x / 4096.0;
                double ey = ccy + radius * sin(a) - V->y / 4096.0;
                sum += ex * ex + ey * ey;
            }
            if (sum < best)
            {
                best = sum;
                start_dir = dir;
            }
        }
    }

    BA_Begin();
    BA_Message("shaped %d vertices", n);
    for (int i = 0; i < n; i++)
    {
        double a = start_dir + (angle < 5.969026041820607 ? angle * i / (n - 1) : angle * i / n);
        MoveVertexTo(recs[(start + i) % n].vertex, ccx + radius * cos(a), ccy + radius * sin(a));
    }
    BA_End();
}
