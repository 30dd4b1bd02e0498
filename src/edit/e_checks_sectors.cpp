// The sector group of the map checks: shared sidedefs, found from one list of users per sidedef (so a
// whole map costs one pass over the linedefs) and unpacked into copies of their own.
#include "edit/e_checks_sectors.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"

#include <vector>

// How many linedef sides use each sidedef.
static std::vector<int> SidedefUseCounts()
{
    std::vector<int> counts((size_t)NumSideDefs, 0);
    for (const LineDef *L : LineDefs)
    {
        if (is_sidedef(L->right)) counts[L->right]++;
        if (is_sidedef(L->left)) counts[L->left]++;
    }
    return counts;
}

// The sidedefs used more than once, ascending, and for each of them the linedefs using it, one entry
// per side, in ascending linedef order.
static void FindSharedUsers(std::vector<int> &shared, std::vector<std::vector<int>> &users)
{
    // runs on every load: one counting pass, and the counts become the slot numbers
    std::vector<int> slot = SidedefUseCounts();
    for (int sd = 0; sd < NumSideDefs; sd++)
    {
        if (slot[sd] < 2)
        {
            slot[sd] = -1;
            continue;
        }
        slot[sd] = (int)shared.size();
        shared.push_back(sd);
    }
    if (shared.empty()) return;

    users.resize(shared.size());
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (is_sidedef(L->right) && slot[L->right] >= 0) users[slot[L->right]].push_back(n);
        if (is_sidedef(L->left) && slot[L->left] >= 0) users[slot[L->left]].push_back(n);
    }
}

void SideDefs_FindShared(sel_set_c &sides, sel_set_c &lines)
{
    sides.change_type(OBJ_SIDEDEFS);
    lines.change_type(OBJ_LINEDEFS);

    std::vector<int> shared;
    std::vector<std::vector<int>> users;
    FindSharedUsers(shared, users);
    for (size_t i = 0; i < shared.size(); i++)
    {
        sides.set(shared[i]);
        for (int line : users[i])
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
    std::vector<int> shared;
    std::vector<std::vector<int>> users;
    FindSharedUsers(shared, users);
    if (shared.empty()) return;

    BA_Begin();

    for (size_t k = 0; k < shared.size(); k++)
    {
        int sd = shared[k];
        const std::vector<int> &list = users[k];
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
