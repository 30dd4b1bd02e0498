// The REJECT table: sectors joined (directly or through others) by two-sided linedefs may see each other,
// every other pair is rejected. Sidedefs naming no existing sector join nothing.
#include "bsp/bsp_local.h"

#include "document/e_basis.h"
#include "document/w_wad.h"

static void WriteEmptyReject()
{
    Lump_c *lump = PlaceLevelLump("REJECT", 0);
    lump->Finish();
}

void WriteReject()
{
    int n = NumSectors;
    if (!build_opts->do_reject || n == 0)
    {
        WriteEmptyReject();
        return;
    }

    int64_t bits = (int64_t)n * (int64_t)n;
    int64_t size = (bits + 7) / 8;
    if (size > 0x7FFFFFF0)
    {
        WriteEmptyReject();
        Nodes_Warning("Reject table too large (lump will be empty)\n");
        return;
    }

    reject_groups.resize((size_t)n);
    for (int i = 0; i < n; i++)
        reject_groups[(size_t)i] = i;

    for (const LineDef *L : LineDefs)
    {
        if (!is_sidedef(L->right) || !is_sidedef(L->left))
            continue;
        int s1 = SideDefs[(size_t)L->right]->sector;
        int s2 = SideDefs[(size_t)L->left]->sector;
        if (!is_sector(s1) || !is_sector(s2) || s1 == s2)
            continue;
        int g1 = reject_groups[(size_t)s1];
        int g2 = reject_groups[(size_t)s2];
        if (g1 == g2)
            continue;
        int from = std::max(g1, g2), to = std::min(g1, g2);
        for (int &g : reject_groups)
            if (g == from)
                g = to;
    }

    std::vector<uint8_t> table((size_t)size, 0);
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++)
            if (reject_groups[(size_t)i] != reject_groups[(size_t)j])
            {
                int64_t p = (int64_t)i * n + j;
                int64_t q = (int64_t)j * n + i;
                table[(size_t)(p >> 3)] |= (uint8_t)(1 << (p & 7));
                table[(size_t)(q >> 3)] |= (uint8_t)(1 << (q & 7));
            }

    Lump_c *lump = PlaceLevelLump("REJECT", (int)size);
    lump->Write(table.data(), (int)size);
    lump->Finish();

    reject_groups.clear();
    reject_groups.shrink_to_fit();
}
