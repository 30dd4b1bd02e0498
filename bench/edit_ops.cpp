// Times the editing commands on the whole of a map: MAP12 of freedoom2.wad and a generated map of
// 100,800 linedefs (a 224 x 224 grid of 64-unit square sectors, written with the editor's saver and read
// back with its loader). In sector mode everything is selected, then it is moved, rotated by 15 degrees,
// scaled by 1.5, and copied and pasted, each step followed by its undo, all through the editor's own
// commands and operations.
// Usage: edit_ops [iwad]   (default /usr/share/games/doom/freedoom2.wad)
#include "app/wiring.h"
#include "bench_grid.h"
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/m_events.h"
#include "grid/r_grid.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

void Load(const bench_map_t &src)
{
    LoadLevel(src.wad, src.level);
    MapBounds_Recalc();
    EditAct_ClearAction();
    edit.mode = OBJ_SECTORS;
    edit.render3d = false;
    edit.Selected->change_type(OBJ_SECTORS);
    edit.highlight = obj_ref_c();
}

struct timing_t
{
    double op, undo;
};

timing_t Time(void (*op)())
{
    double t0 = Bench_NowMs();
    op();
    double t1 = Bench_NowMs();
    if (!BA_Undo()) fprintf(stderr, "  nothing to undo\n");
    double t2 = Bench_NowMs();
    return {t1 - t0, t2 - t1};
}

void SelectAll()
{
    ExecuteCommandByName("SelectAll");
}
void Move()
{
    Objs_Move(*edit.Selected, 64, 32, 0);
}
void Rotate()
{
    Objs_RotateDegrees(15, 0, 0);
}
void Scale()
{
    ScaleObjects3(1.5, 1.5, 0, 0);
}
void CopyPaste()
{
    edit.pointer_in_window = true;
    edit.map_x = 1000;
    edit.map_y = 1000;
    Clipboard_CopyObjects();
    PasteGroupOfObjects();
}

} // namespace

int main(int argc, char **argv)
{
    const char *iwad_path = argc > 1 ? argv[1] : "/usr/share/games/doom/freedoom2.wad";
    opt_quiet = true;
    App_RegisterLayers();
    Edit_InitState();
    grid.snap = false;

    std::vector<bench_map_t> maps = Bench_OpenMaps(iwad_path, "edit_ops", 224);

    struct op_t
    {
        const char *what;
        void (*run)();
    } ops[] = {
        {"move", Move}, {"rotate 15 degrees", Rotate}, {"scale 1.5", Scale}, {"copy and paste", CopyPaste}};

    printf("%-20s", "operation");
    for (const bench_map_t &m : maps)
    {
        Load(m);
        char head[80];
        snprintf(head, sizeof(head), "%s (%d lines)", m.label.c_str(), NumLineDefs);
        printf(" %30s", head);
    }
    printf("\n");

    std::vector<std::vector<timing_t>> results(maps.size());
    std::vector<double> select_ms(maps.size());
    for (size_t k = 0; k < maps.size(); k++)
    {
        Load(maps[k]);
        double t0 = Bench_NowMs();
        SelectAll();
        select_ms[k] = Bench_NowMs() - t0;
        for (const op_t &op : ops)
        {
            results[k].push_back(Time(op.run));
            // the paste leaves its own objects selected; the next step starts from the whole map again
            Load(maps[k]);
            SelectAll();
        }
    }

    printf("%-20s", "select all");
    for (size_t k = 0; k < maps.size(); k++)
        printf(" %27.1f ms", select_ms[k]);
    printf("\n");
    for (size_t i = 0; i < sizeof(ops) / sizeof(ops[0]); i++)
    {
        printf("%-20s", ops[i].what);
        for (size_t k = 0; k < maps.size(); k++)
            printf(" %10.1f ms, undo %7.1f ms", results[k][i].op, results[k][i].undo);
        printf("\n");
    }

    BA_ClearAll();
    Clipboard_Reset();
    Bench_CloseMaps(maps);
    return 0;
}
