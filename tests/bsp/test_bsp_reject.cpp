// REJECT of a level with many sectors in groups of different sizes: the table is larger than the
// stretch the writer holds at a time, and its rows start at bits that are not byte-aligned.
#include <algorithm>

#include <gtest/gtest.h>

#include "bsp/bsp.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"

// A 43 x 43 grid (1849 sectors, a 427 KB table) cut by one-sided walls into three groups: the cells left
// of column 30 below row 5 (150 sectors), those above it (1140, more than half of all, whose rows are
// filled by setting the other groups one by one) and the columns from 30 on (559).
TEST(BspReject, GroupsOfATableLargerThanOneStretch)
{
    const int n = 43;
    MakeSquareGrid(n);
    for (LineDef *L : LineDefs)
    {
        if (L->left < 0) continue;
        const Vertex *a = Vertices[(size_t)L->start], *b = Vertices[(size_t)L->end];
        int ax = a->x / 4096 / 64, ay = a->y / 4096 / 64, bx = b->x / 4096 / 64, by = b->y / 4096 / 64;
        bool column_cut = ax == 30 && bx == 30;
        bool row_cut = ay == 5 && by == 5 && std::max(ax, bx) <= 30;
        if (column_cut || row_cut) L->left = -1;
    }
    bsp_options_c opts;
    opts.gl_nodes = false;
    built_level_t lev;
    lev.Build(opts);
    ASSERT_EQ(lev.result, BUILD_OK);
    ASSERT_EQ(lev.after.Get("REJECT").size(), (size_t)(n * n * n * n + 7) / 8);

    check_expect_t expect;
    // the cut walls leave the cells beside them open to each other
    expect.point_location = false;
    expect.closed_convex = false;
    for (const std::string &p : CheckBuiltLevel(lev.after, expect))
        ADD_FAILURE() << p;
}
