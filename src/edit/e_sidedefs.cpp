// Sidedefs shared by several linedef sides: finding them, and giving each user but the first a copy of
// its own, at load (so that editing one side never changes another) and as a repair of the map checks.
// Kept apart from the checks' dialog so that a program that only loads, saves and builds maps has it
// without the windows.
#include "edit/e_sidedefs.h"

#include "document/e_basis.h"
#include "document/m_log.h"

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

void SideDefs_FindSharedUsers(std::vector<int> &shared, std::vector<std::vector<int>> &users)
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
    SideDefs_FindSharedUsers(shared, users);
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
