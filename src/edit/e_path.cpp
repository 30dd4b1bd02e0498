// Paths, groups, sound propagation and showing objects. So far the stale flag of the sound result and
// bringing the selection into view.
#include "edit/e_path.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_main.h"
#include "view/r_grid.h"

#include <algorithm>
#include <cmath>

bool sound_cache_stale = false;

// The selection's bounding box in map units; all 0 for an empty selection.
static void SelectionBox(const sel_set_c &sel, double *x1, double *y1, double *x2, double *y2)
{
    bool any = false;
    double lx = 0, ly = 0, hx = 0, hy = 0;
    auto add = [&](int fx, int fy) {
        double x = fx / 4096.0, y = fy / 4096.0;
        if (!any || x < lx) lx = x;
        if (!any || x > hx) hx = x;
        if (!any || y < ly) ly = y;
        if (!any || y > hy) hy = y;
        any = true;
    };
    auto add_vertex = [&](int v) {
        if (is_vertex(v)) add(Vertices[v]->x, Vertices[v]->y);
    };

    for (sel_iter_c it(sel); !it.done(); it.next())
    {
        int n = *it;
        switch (sel.what_type())
        {
        case OBJ_THINGS:
            if (is_thing(n)) add(Things[n]->x, Things[n]->y);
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
    double x1, y1, x2, y2;
    SelectionBox(*edit.Selected, &x1, &y1, &x2, &y2);
    grid.SetOrigin((x1 + x2) / 2, (y1 + y2) / 2);

    int bx1 = (int)x1, by1 = (int)y1, bx2 = (int)x2, by2 = (int)y2;
    for (int i = 0; i < 30 && Canvas_BoxNeedsRefit(bx1, by1, bx2, by2) > 0; i++)
        grid.BumpScale(-1);
    for (int i = 0; i < 30 && grid.Scale < 1 && Canvas_BoxNeedsRefit(bx1, by1, bx2, by2) < 0; i++)
        grid.BumpScale(+1);

    Edit_Redraw();
}
