// The sector group of the map checks: shared sidedefs, found from one list of users per sidedef (so a
// whole map costs one pass over the linedefs) and unpacked into copies of their own.
#include "edit/e_checks_sectors.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"

#include <vector>

// The linedefs using each sidedef, one entry per side, in ascending linedef order.
static std::vector<std::vector<int>> SidedefUsers()
{
    std::vector<std::vector<int>> users((size_t)NumSideDefs);
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (is_sidedef(L->right)) users[L->right].push_back(n);
        if (is_sidedef(L->left)) users[L->left].push_back(n);
    }
    return users;
}

void SideDefs_FindShared(sel_set_c &sides, sel_set_c &lines)
{
    sides.change_type(OBJ_SIDEDEFS);
    lines.change_type(OBJ_LINEDEFS);

    std::vector<std::vector<int>> users = SidedefUsers();
    for (int sd = 0; sd < NumSideDefs; sd++)
    {
        if (users[sd].size() < 2) continue;
        sides.set(sd);
        for (int line : users[sd])
            lines.set(line);
    }
}

int SideDef_Duplicate(int side)
{
    int copy = BA_New(OBJ_SIDEDEFS);
    // the arrays may have moved: take both records by number only now
    *SideDefs[copy] = *SideDefs[side];
    return copy;
}

void SideDefs_Unpack(bool at_load)
{
    std::vector<std::vector<int>> users = SidedefUsers();
    std::vector<int> shared;
    for (int sd = 0; sd < NumSideDefs; sd++)
        if (users[sd].size() >= 2) shared.push_back(sd);
    if (shared.empty()) return;

    BA_Begin();

    for (int sd : shared)
    {
        const std::vector<int> &list = users[sd];
        int owner = list[0];
        if (LineDefs[owner]->left == sd && LineDefs[owner]->right == sd)
            BA_ChangeLD(owner, LineDef::F_LEFT, SideDef_Duplicate(sd));

        for (size_t i = 1; i < list.size(); i++)
        {
            int line = list[i];
            // a linedef using sd on both sides is listed twice; the first visit unpacks both
            if (line == list[i - 1]) continue;
            if (LineDefs[line]->left == sd) BA_ChangeLD(line, LineDef::F_LEFT, SideDef_Duplicate(sd));
            if (LineDefs[line]->right == sd) BA_ChangeLD(line, LineDef::F_RIGHT, SideDef_Duplicate(sd));
        }
    }

    if (at_load)
    {
        BA_Abort(true);
    }
    else
    {
        BA_Message("unpacked all sidedefs");
        BA_End();
    }

    LogPrintf("Unpacked %d shared sidedefs --> %d\n", (int)shared.size(), NumSideDefs);
}
