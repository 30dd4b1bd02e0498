// Times the geometry operations on MAP12 of freedoom2.wad and on a generated map of about 100,000
// linedefs (a 224 x 224 grid of 64-unit square sectors, written with the editor's saver and read back
// with its loader): deleting half of the sectors with their cascade, disconnecting every vertex,
// merging a line of 1,000 vertices, and giving 1,000 new loops a sector with Insert in sector mode.
// Each operation starts from the freshly loaded map and runs through the editor's own commands.
// Usage: geometry_ops [iwad]   (default /usr/share/games/doom/freedoom2.wad)
#include "app/wiring.h"
#include "bench_grid.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "grid/r_grid.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

void SetMode(obj_kind_e mode)
{
    EditAct_ClearAction();
    edit.mode = mode;
    edit.render3d = false;
    edit.Selected->change_type(mode);
    edit.highlight = obj_ref_c();
    edit.split_line = obj_ref_c();
}

// The grid map, its sectors in four light levels, saved into a PWAD of its own.
void WriteGridMap(const std::string &path, int cells)
{
    Bench_BuildGrid(cells);
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++)
            Sectors[i * cells + j]->light = 160 + 16 * ((i + j) % 4);
    Bench_SaveGrid(path);
}

void Load(const bench_map_t &src)
{
    LoadLevel(src.wad, src.level);
    MapBounds_Recalc();
}

double TimeDeleteHalfTheSectors()
{
    SetMode(OBJ_SECTORS);
    for (int s = 0; s < NumSectors; s += 2)
        edit.Selected->set(s);
    int before = NumSectors;
    double t0 = Bench_NowMs();
    ExecuteCommandByName("Delete");
    double ms = Bench_NowMs() - t0;
    if (NumSectors > before - (before + 1) / 2)
        fprintf(stderr, "  only %d of %d sectors were deleted\n", before - NumSectors, (before + 1) / 2);
    return ms;
}

double TimeDisconnectAll()
{
    SetMode(OBJ_VERTICES);
    edit.Selected->apply_op_range(0, NumVertices - 1, SOP_SET);
    int before = NumVertices;
    double t0 = Bench_NowMs();
    VT_Disconnect();
    double ms = Bench_NowMs() - t0;
    if (NumVertices <= before) fprintf(stderr, "  nothing was disconnected\n");
    return ms;
}

double TimeMergeALine()
{
    // a polyline of 1,000 vertices below the map, made in one group before the clock starts
    double y = bounds_min_y - 256;
    int first = NumVertices;
    BA_Begin();
    for (int k = 0; k < 1000; k++)
        Geom_NewVertex(bounds_min_x + 8 * k, y);
    for (int k = 1; k < 1000; k++)
        Geom_NewLineDef(first + k - 1, first + k, 1);
    BA_End();

    SetMode(OBJ_VERTICES);
    for (int k = 0; k < 1000; k++)
        edit.Selected->set(first + k);
    int before = NumVertices;
    double t0 = Bench_NowMs();
    VT_Merge();
    double ms = Bench_NowMs() - t0;
    if (NumVertices != before - 999)
        fprintf(stderr, "  the merge left %d of the 1,000 vertices\n", NumVertices - (before - 1000));
    return ms;
}

double TimeAssignLoops()
{
    // 1,000 bare squares of 32 units in rows above the map
    double x0 = bounds_min_x, y0 = bounds_max_y + 256;
    BA_Begin();
    for (int k = 0; k < 1000; k++)
    {
        double x = x0 + 64 * (k % 40), y = y0 + 64 * (k / 40);
        int v = NumVertices;
        Geom_NewVertex(x, y);
        Geom_NewVertex(x, y + 32);
        Geom_NewVertex(x + 32, y + 32);
        Geom_NewVertex(x + 32, y);
        for (int e = 0; e < 4; e++)
            Geom_NewLineDef(v + e, v + (e + 1) % 4, 1);
    }
    BA_End();

    int before = NumSectors;
    double t0 = Bench_NowMs();
    for (int k = 0; k < 1000; k++)
    {
        SetMode(OBJ_SECTORS);
        edit.map_x = x0 + 64 * (k % 40) + 16;
        edit.map_y = y0 + 64 * (k / 40) + 16;
        edit.pointer_in_window = true;
        ExecuteCommandByName("Insert");
    }
    double ms = Bench_NowMs() - t0;
    if (NumSectors != before + 1000)
        fprintf(stderr, "  only %d of the loops got a sector\n", NumSectors - before);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    const char *iwad_path = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    opt_quiet = true;
    App_RegisterLayers();
    Edit_InitState();
    grid.snap = false;

    std::vector<bench_map_t> maps = Bench_OpenMaps(iwad_path, "geometry_ops", 224, WriteGridMap);

    struct op_t
    {
        const char *what;
        double (*run)();
    } ops[] = {{"delete half of the sectors", TimeDeleteHalfTheSectors},
               {"select all vertices, disconnect", TimeDisconnectAll},
               {"merge a line of 1,000 vertices", TimeMergeALine},
               {"assign sectors to 1,000 new loops", TimeAssignLoops}};

    printf("%-36s", "operation");
    for (const bench_map_t &m : maps)
    {
        Load(m);
        char head[80];
        snprintf(head, sizeof(head), "%s (%d lines)", m.label.c_str(), NumLineDefs);
        printf(" %22s", head);
    }
    printf("\n");

    for (const op_t &op : ops)
    {
        printf("%-36s", op.what);
        fflush(stdout);
        for (const bench_map_t &m : maps)
        {
            Load(m);
            double ms = op.run();
            printf(" %19.1f ms", ms);
            fflush(stdout);
        }
        printf("\n");
    }

    BA_ClearAll();
    Bench_CloseMaps(maps);
    return 0;
}
