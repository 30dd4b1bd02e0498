// Room builders and the consistency check of the geometry tests.
#include "geometry_util.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "support/level_builder.h"
#include "grid/r_grid.h"

// Finds the vertex at map point (x, y) or adds one, which is how neighbouring rooms come to share
// corners. Stored coordinates are 4096 to the map unit, so x = 64 is compared as 262144.
static int VertexAt(int x, int y)
{
    for (int n = 0; n < NumVertices; n++)
        if (Vertices[n]->x == x * 4096 && Vertices[n]->y == y * 4096) return n;
    return TestLevel_AddVertex(x, y);
}

int Geo_AddRoom(int x0, int y0, int size)
{
    int sec = TestLevel_AddSector();
    // For a room at (0, 0) of size 64 the corners are (0, 0), (0, 64), (64, 64), (64, 0):
    // clockwise with y upwards, which puts each wall's right side inside.
    int v[4] = {VertexAt(x0, y0), VertexAt(x0, y0 + size), VertexAt(x0 + size, y0 + size),
                VertexAt(x0 + size, y0)};
    for (int k = 0; k < 4; k++)
    {
        int a = v[k], b = v[(k + 1) % 4];
        int existing = -1;
        // A neighbour's wall on the same edge runs from b to a, as both rooms go clockwise. Rooms
        // of size 64 at (0, 0) and (64, 0) meet in (64, 64)-(64, 0) and its reverse.
        for (int n = 0; n < NumLineDefs; n++)
            if (LineDefs[n]->start == b && LineDefs[n]->end == a) existing = n;
        if (existing >= 0 && LineDefs[existing]->left < 0)
        {
            LineDef *L = LineDefs[existing];
            L->left = TestLevel_AddSideDef(sec);
            L->flags = 0x4;
            SideDefs[L->left]->SetDefaults(true);
            SideDefs[L->right]->SetDefaults(true);
        }
        else
        {
            int line = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec));
            LineDefs[line]->flags = 1;
        }
    }
    return sec;
}

std::vector<std::string> Geo_Problems()
{
    std::vector<std::string> out;
    std::vector<int> uses(NumSideDefs, 0);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!is_vertex(L->start) || !is_vertex(L->end))
            out.push_back("linedef " + std::to_string(n) + " has a bad vertex");
        if (L->right >= NumSideDefs || L->left >= NumSideDefs || L->right < -1 || L->left < -1)
            out.push_back("linedef " + std::to_string(n) + " has a bad sidedef");
        else
        {
            // Sides are counted once both references are known to be in range, so uses is not
            // indexed outside its size. -1 means no side and is skipped.
            if (L->right >= 0) uses[L->right]++;
            if (L->left >= 0) uses[L->left]++;
        }
        if (L->right < 0 && L->left >= 0)
            out.push_back("linedef " + std::to_string(n) + " has a left side only");
    }
    for (int n = 0; n < NumSideDefs; n++)
    {
        if (!is_sector(SideDefs[n]->sector))
            out.push_back("sidedef " + std::to_string(n) + " has a bad sector");
        if (uses[n] == 0) out.push_back("sidedef " + std::to_string(n) + " is unused");
    }
    return out;
}

int Geo_ZeroLengthLines()
{
    int count = 0;
    // Both vertex checks must come before Start() and End(), which look the vertices up. A linedef
    // with a bad vertex is left to Geo_Problems().
    for (const LineDef *L : LineDefs)
        if (is_vertex(L->start) && is_vertex(L->end) && L->Start()->x == L->End()->x &&
            L->Start()->y == L->End()->y)
            count++;
    return count;
}

void Geo_SetMode(obj_kind_e mode)
{
    EditAct_ClearAction();
    edit.mode = mode;
    edit.render3d = false;
    edit.Selected->change_type(mode);
    edit.highlight = obj_ref_c();
    edit.split_line = obj_ref_c();
    edit.draw_from = obj_ref_c();
}

void Geo_RunAt(const char *command, double x, double y, const char *param)
{
    edit.map_x = x;
    edit.map_y = y;
    edit.pointer_in_window = true;
    Edit_RefreshHighlight();
    ExecuteCommandByName(command, param);
}

void GeometryTest::SetUp()
{
    Grid_Reset();
    Level_format = MAPF_Doom;
}

void GeometryTest::TearDown()
{
    Geo_SetMode(OBJ_THINGS);
}
