// The vertex group of the map checks: its finders, its repairs and its dialog lines. The overlap search
// sorts the vertices by position once instead of comparing every pair.
#include "edit/e_checks_vertices.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_checks.h"
#include "edit/e_objects.h"
#include "edit/e_main.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

void Vertex_FindOverlaps(sel_set_c &out)
{
    out.change_type(OBJ_VERTICES);
    if (NumVertices < 2) return;

    // sorted by x, then y: each group of one exact position lies together, and every member but the
    // last of its group is found (the same vertices as scanning every run of equal x for equal y)
    struct pos_t
    {
        int x, y, num;
    };
    std::vector<pos_t> list((size_t)NumVertices);
    for (int n = 0; n < NumVertices; n++)
        list[(size_t)n] = {Vertices[n]->x, Vertices[n]->y, n};
    std::sort(list.begin(), list.end(),
              [](const pos_t &a, const pos_t &b)
              {
                  if (a.x != b.x) return a.x < b.x;
                  if (a.y != b.y) return a.y < b.y;
                  return a.num < b.num;
              });
    for (size_t j = 0; j + 1 < list.size(); j++)
        if (list[j].x == list[j + 1].x && list[j].y == list[j + 1].y) out.set(list[j].num);
}

void Vertex_FindDangling(sel_set_c &out)
{
    out.change_type(OBJ_VERTICES);
    if (NumVertices == 0 || NumLineDefs == 0) return;

    std::vector<uint8_t> uses((size_t)NumVertices, 0);
    for (const LineDef *L : LineDefs)
    {
        if (!is_vertex(L->start) || !is_vertex(L->end)) continue;
        if (L->TwoSided() && Checks_SectorOfSide(L, -1) == Checks_SectorOfSide(L, +1))
        {
            uses[L->start] = uses[L->end] = 2;
            continue;
        }
        if (uses[L->start] < 2) uses[L->start]++;
        if (uses[L->end] < 2) uses[L->end]++;
    }
    for (int n = 0; n < NumVertices; n++)
        if (uses[n] == 1) out.set(n);
}

void Vertex_FindUnused(sel_set_c &out)
{
    out.change_type(OBJ_VERTICES);
    if (NumVertices == 0) return;

    for (const LineDef *L : LineDefs)
    {
        if (is_vertex(L->start)) out.set(L->start);
        if (is_vertex(L->end)) out.set(L->end);
    }
    out.apply_op_range(0, NumVertices - 1, SOP_TOGGLE);
}

void Vertex_MergeOverlaps()
{
    sel_set_c found(OBJ_VERTICES);
    Vertex_FindOverlaps(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("merged overlapping vertices");

    std::vector<int> list;
    for (sel_iter_c it(found); !it.done(); it.next())
        list.push_back(*it);
    std::sort(list.begin(), list.end());

    // the partner of each position: its lowest-numbered vertex that is not found
    std::map<std::pair<int, int>, int> partner;
    for (int t = NumVertices - 1; t >= 0; t--)
        if (!found.get(t)) partner[{Vertices[t]->x, Vertices[t]->y}] = t;

    std::vector<int> target((size_t)NumVertices, -1);
    for (int v : list)
    {
        auto it = partner.find({Vertices[v]->x, Vertices[v]->y});
        if (it == partner.end())
            LogPrintf("VERTEX MERGE FAILURE.\n");
        else
            target[v] = it->second;
    }
    // one pass over the linedefs moves every end that sits on a found vertex
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (is_vertex(L->start) && target[L->start] >= 0) BA_ChangeLD(n, LineDef::F_START, target[L->start]);
        if (is_vertex(L->end) && target[L->end] >= 0) BA_ChangeLD(n, LineDef::F_END, target[L->end]);
    }

    Objs_DeleteSelection(found);
    BA_End();
    Edit_Redraw();
}

void Vertex_RemoveUnused()
{
    sel_set_c found(OBJ_VERTICES);
    Vertex_FindUnused(found);

    if (found.empty()) return;

    BA_Begin();
    BA_Message("removed unused vertices");
    Objs_DeleteSelection(found);
    BA_End();
}

//------------------------------------------------------------------------------------------------------
// The dialog

static int Count(void (*finder)(sel_set_c &))
{
    return Checks_Count(OBJ_VERTICES, finder);
}

static void AddLines(check_dialog_c &d)
{
    Checks_AddTest(d, Count(&Vertex_FindOverlaps), "No overlapping vertices", "%d overlapping vertices", 2,
                   210, {"Show", &Checks_Show<'v', &Vertex_FindOverlaps>},
                   {"Merge", &Checks_Repair<&Vertex_MergeOverlaps>});
    Checks_AddTest(d, Count(&Vertex_FindDangling), "No dangling vertices", "%d dangling vertices", 2, 210,
                   {"Show", &Checks_Show<'v', &Vertex_FindDangling>});
    Checks_AddTest(d, Count(&Vertex_FindUnused), "No unused vertices", "%d unused vertices", 1, 210,
                   {"Show", &Checks_Show<'v', &Vertex_FindUnused>},
                   {"Remove", &Checks_Repair<&Vertex_RemoveUnused>});
}

check_result_e Checks_Vertices(int min_severity)
{
    return Checks_Run(520, 224, "Check : Vertices", "Vertex test results", min_severity, &AddLines);
}
