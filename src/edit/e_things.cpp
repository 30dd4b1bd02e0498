// Thing operations: the angle arithmetic the rotating commands share, TH_Spin, and merging and
// spreading things that stand on one spot.
#include "edit/e_things.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// The sum is widened so it cannot overflow, and 360000000 is a multiple of 360, so adding it
// leaves the angle unchanged while keeping the loop short. Angle 0 with delta -45 becomes
// 359999955, and the remainder is 315.
int TH_AddAngle(int angle, int delta)
{
    long long sum = (long long)angle + delta;
    while (sum < 0)
        sum += 360000000;
    return (int)(sum % 360);
}

bool ThingsAtSameSpot(int a, int b)
{
    // Coordinates are stored in 1/4096 units. Exactly 8 apart on either axis no longer counts as
    // one spot.
    double dx = fabs(Things[a]->x / 4096.0 - Things[b]->x / 4096.0);
    double dy = fabs(Things[a]->y / 4096.0 - Things[b]->y / 4096.0);
    return dx < 8 && dy < 8;
}

void CMD_TH_Spin()
{
    int delta = atoi(CmdArg_Param[0]);
    if (delta == 0) delta = 45;

    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No things to spin");
        return;
    }

    BA_Begin();
    BA_MessageForSelection("spun", edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        BA_ChangeTH(*it, Thing::F_ANGLE, TH_AddAngle(Things[*it]->angle, delta));
    BA_End();

    // the thing panel re-reads its fields at the end of the change
    if (borrowed == 1) Edit_ClearSelection(true);
}

void TH_Merge()
{
    if (edit.Selected->count() == 1 && edit.highlight.valid()) Sel_AddRef(edit.highlight);

    if (edit.Selected->count() < 2)
    {
        Beep("Need 2 or more things to merge");
        return;
    }

    double mx, my;
    // The middle is fixed before anything moves. The things are only stacked there; none is
    // deleted.
    Objs_CalcMiddle(*edit.Selected, &mx, &my);

    BA_Begin();
    BA_MessageForSelection("merged", edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        BA_ChangeTH(*it, Thing::F_X, CoordFromDouble(mx));
        BA_ChangeTH(*it, Thing::F_Y, CoordFromDouble(my));
    }
    BA_End();
}

void TH_Disconnect()
{
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("Nothing to disconnect");
        return;
    }

    BA_Begin();
    BA_MessageForSelection("disconnected", edit.Selected, "");

    // The loop below empties the selection as it goes, so a copy is needed to restore it after a
    // failure.
    std::vector<int> selected;
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        selected.push_back(*it);
    double lim = Objs_CoordLimit();
    bool off_map = false;

    while (edit.Selected->notempty() && !off_map)
    {
        int first = edit.Selected->find_first();
        std::vector<int> group{first};
        // Unselected things on the spot join the group too. Clearing the whole group, first
        // included, ensures that the loop ends.
        for (int n = 0; n < NumThings; n++)
            if (n != first && ThingsAtSameSpot(first, n)) group.push_back(n);

        for (int n : group)
            edit.Selected->clear(n);

        int count = (int)group.size();
        if (count < 2) continue;

        // Two things get radius 20; from 100 on it stays at 608. Each thing is offset from its own
        // position, so a pair moves 20 units right and 20 left.
        double radius = std::min(count, 100) * 6 + 8;
        for (int k = 0; k < count; k++)
        {
            float a = (float)((k * 360 / count) * M_PI / 180.0);
            int t = group[k];
            int x = Things[t]->x + CoordFromDouble(radius * cosf(a));
            int y = Things[t]->y + CoordFromDouble(radius * sinf(a));
            off_map = off_map || fabs(x / 4096.0) > lim || fabs(y / 4096.0) > lim;
            BA_ChangeTH(t, Thing::F_X, x);
            BA_ChangeTH(t, Thing::F_Y, y);
        }
    }

    // a spread reaching past the edge of the map is taken back whole
    if (off_map)
    {
        BA_Abort(false);
        // A borrowed highlight is not restored, since it was not part of the user's selection.
        if (borrowed == 0)
            for (int t : selected)
                edit.Selected->set(t);
        Beep("Disconnect would move objects off the map");
        return;
    }

    BA_End();
}
