// The REJECT table: sectors joined (directly or through others) by two-sided linedefs may see each other,
// every other pair is rejected. Sidedefs naming no existing sector join nothing.
#include "bsp/bsp_local.h"

#include <algorithm>
#include <cstring>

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

    // Each sector's group is the lowest sector it is joined to. Joined sets are kept as trees whose
    // root is their lowest sector, which a join keeps so.
    reject_groups.resize((size_t)n);
    for (int i = 0; i < n; i++)
        reject_groups[(size_t)i] = i;
    auto root_of = [](int s)
    {
        while (reject_groups[(size_t)s] != s)
        {
            int up = reject_groups[(size_t)reject_groups[(size_t)s]];
            reject_groups[(size_t)s] = up;
            s = up;
        }
        return s;
    };

    for (const LineDef *L : LineDefs)
    {
        if (!is_sidedef(L->right) || !is_sidedef(L->left)) continue;
        int s1 = SideDefs[(size_t)L->right]->sector;
        int s2 = SideDefs[(size_t)L->left]->sector;
        if (!is_sector(s1) || !is_sector(s2) || s1 == s2) continue;
        int g1 = root_of(s1), g2 = root_of(s2);
        if (g1 != g2) reject_groups[(size_t)std::max(g1, g2)] = std::min(g1, g2);
    }
    for (int i = 0; i < n; i++)
        reject_groups[(size_t)i] = root_of(i);

    // The bit of (i, j) is set when i and j lie in different groups. The sectors are listed group by
    // group; a row is filled from whichever is shorter: the sectors of the other groups set one by one,
    // or the whole row set and the own group's sectors cleared. A level joined into one group rejects
    // nothing.
    std::vector<int> group_first((size_t)n + 1, 0), members((size_t)n);
    for (int i = 0; i < n; i++)
        group_first[(size_t)reject_groups[(size_t)i] + 1]++;
    for (int g = 0; g < n; g++)
        group_first[(size_t)g + 1] += group_first[(size_t)g];
    bool all_joined = group_first[1] == n;

    // The table (n * n / 8 bytes, the largest lump of a level with many sectors) is never held whole:
    // the rows are laid into a window of whole bytes that goes to the lump each time it has filled.
    // A table of zeros needs no window: at the end of the file it is not even written out.
    Lump_c *lump = PlaceLevelLump("REJECT", (int)size);
    if (all_joined)
    {
        lump->WriteZeros((int)size);
        lump->Finish();
        reject_groups.clear();
        reject_groups.shrink_to_fit();
        return;
    }
    const size_t flush_at = 256 * 1024;
    // (a table smaller than a window, as most are, gets a window of its own size)
    std::vector<uint8_t> window(std::min(flush_at, (size_t)size) + (size_t)n / 8 + 2, 0);
    int64_t base = 0;   // the table's bit at the window's first bit, a whole byte
    size_t touched = 0; // bytes of the window that may be non-zero
    auto flush = [&](size_t bytes)
    {
        if (bytes > 0) lump->Write(window.data(), (int)bytes);
        // the byte at `bytes` may already hold bits of the next row; nothing after it does
        uint8_t carry = bytes < window.size() ? window[bytes] : 0;
        std::fill(window.begin(), window.begin() + (std::ptrdiff_t)std::max(touched, (size_t)1), 0);
        window[0] = carry;
        touched = 1;
        base += (int64_t)bytes * 8;
    };

    std::vector<int> fill(group_first.begin(), group_first.end() - 1);
    for (int i = 0; i < n; i++)
        members[(size_t)fill[(size_t)reject_groups[(size_t)i]]++] = i;

    auto set_bit = [&](int64_t p)
    {
        p -= base;
        window[(size_t)(p >> 3)] |= (uint8_t)(1 << (p & 7));
    };
    auto clear_bit = [&](int64_t p)
    {
        p -= base;
        window[(size_t)(p >> 3)] &= (uint8_t) ~(1 << (p & 7));
    };
    for (int i = 0; i < n; i++)
    {
        int64_t row = (int64_t)i * n;
        if ((size_t)((row - base) >> 3) >= flush_at) flush((size_t)((row - base) >> 3));
        touched = std::max(touched, (size_t)((row + n - base + 7) >> 3));

        int g = reject_groups[(size_t)i];
        int own_from = group_first[(size_t)g], own_to = group_first[(size_t)g + 1];
        if (own_to - own_from > n / 2)
        {
            for (int k = 0; k < own_from; k++)
                set_bit(row + members[(size_t)k]);
            for (int k = own_to; k < n; k++)
                set_bit(row + members[(size_t)k]);
            continue;
        }
        // whole bytes at once between the row's partial first and last bytes
        int64_t p = row, end = row + n;
        for (; p < end && (p & 7); p++)
            set_bit(p);
        int64_t whole = (end - p) >> 3;
        if (whole > 0) memset(&window[(size_t)((p - base) >> 3)], 0xFF, (size_t)whole);
        for (p += whole * 8; p < end; p++)
            set_bit(p);
        for (int k = own_from; k < own_to; k++)
            clear_bit(row + members[(size_t)k]);
    }
    lump->Write(window.data(), (int)(size - base / 8));
    lump->Finish();

    reject_groups.clear();
    reject_groups.shrink_to_fit();
}
