// The format switches and failures of big levels: extended normal nodes past 32767 segs, GL version 5
// past the GL limits, and failures for more than 65534 sectors, sidedefs or linedefs, with their messages.
#include <gtest/gtest.h>

#include <cstring>

#include "bsp/bsp.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"
#include "document/m_log.h"

namespace
{

// Log lines written since construction.
struct log_mark_t
{
    int start = LogKeptCount();
    int Count(const char *line) const
    {
        int n = 0;
        for (int i = start; i < LogKeptCount(); i++)
            n += strcmp(LogKeptLine(i), line) == 0;
        return n;
    }
};

// n x n square sectors of 64 units, the inner walls two-sided: about 4n(n+1) segs.
void MakeGrid(int n)
{
    ClearLevelArrays();
    for (int i = 0; i < n * n; i++)
        AddTestSector();
    for (int y = 0; y <= n; y++)
        for (int x = 0; x <= n; x++)
            AddTestVertex(x * 64, y * 64);
    auto V = [n](int x, int y) { return y * (n + 1) + x; };
    auto S = [n](int x, int y) { return (x < 0 || y < 0 || x >= n || y >= n) ? -1 : y * n + x; };
    for (int y = 0; y <= n; y++)
        for (int x = 0; x < n; x++)
        {
            // horizontal wall going +x: its right side faces the cell below
            int below = S(x, y - 1), above = S(x, y);
            if (below >= 0)
                AddTestLine(V(x, y), V(x + 1, y), below, above);
            else
                AddTestLine(V(x + 1, y), V(x, y), above, -1);
        }
    for (int x = 0; x <= n; x++)
        for (int y = 0; y < n; y++)
        {
            // vertical wall going +y: its right side faces the cell to the right
            int right = S(x, y), left = S(x - 1, y);
            if (right >= 0)
                AddTestLine(V(x, y), V(x, y + 1), right, left);
            else
                AddTestLine(V(x, y + 1), V(x, y), left, -1);
        }
}

std::string Magic(const bytes_t &b)
{
    return b.size() >= 4 ? std::string(b.begin(), b.begin() + 4) : std::string();
}

} // namespace

TEST(BspLimits, ManySegsForceExtendedNodesButKeepGLVersion2)
{
    MakeGrid(100);
    bsp_options_c opts;
    opts.fast = true;
    opts.warnings = true;
    opts.do_reject = false;
    log_mark_t log;
    built_level_t lev;
    lev.Build(opts);

    EXPECT_EQ(lev.result, BUILD_OK);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing XNOD format nodes due to overflows.\n"), 1);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing V5 of GL-Nodes due to overflows.\n"), 0);
    EXPECT_EQ(Magic(lev.after.Get("NODES")), "XNOD");
    EXPECT_EQ(Magic(lev.after.Get("GL_VERT")), "gNd2");
    EXPECT_TRUE(lev.after.Get("SEGS").empty());
    EXPECT_GT(lev.after.Get("GL_SEGS").size() / 10, 32767u);
    EXPECT_EQ(opts.total_failed_maps, 0);
}

TEST(BspLimits, ManyVerticesForceGLVersion5AndExtendedNodes)
{
    MakeOneRoom();
    for (int i = 0; i < 32764; i++)
        AddTestVertex(1000 + i % 100, 1000 + i / 100);
    ASSERT_EQ(NumVertices, 32768);
    bsp_options_c opts;
    opts.warnings = true;
    log_mark_t log;
    built_level_t lev;
    lev.Build(opts);

    EXPECT_EQ(lev.result, BUILD_OK);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing V5 of GL-Nodes due to overflows.\n"), 1);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing XNOD format nodes due to overflows.\n"), 1);
    EXPECT_EQ(Magic(lev.after.Get("GL_VERT")), "gNd5");
    EXPECT_EQ(Magic(lev.after.Get("NODES")), "XNOD");

    check_expect_t expect;
    expect.gl = expect.gl_v5 = expect.xnod = true;
    std::vector<std::string> problems = CheckBuiltLevel(lev.after, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST(BspLimits, TooManyObjectsFailButAreWritten)
{
    struct
    {
        int extra; // of each kind beyond the room's own
        int failures;
    } cases[] = {{65534 - 4, 0}, {65535, 3}};

    for (auto &c : cases)
    {
        SCOPED_TRACE(c.extra);
        MakeOneRoom();
        for (int i = 0; i < c.extra; i++)
        {
            if (NumSectors < 65534 || c.failures)
                AddTestSector();
            SideDefs.push_back(new SideDef());
            LineDefs.push_back(new LineDef{0, 0, -1, -1, 0, 0, 0, {0, 0, 0, 0}});
        }
        bsp_options_c opts;
        opts.warnings = true;
        opts.do_reject = false;
        log_mark_t log;
        built_level_t lev;
        lev.Build(opts);

        int expect_fail = c.failures ? 1 : 0;
        EXPECT_EQ(lev.result, c.failures ? BUILD_LumpOverflow : BUILD_OK);
        EXPECT_EQ(log.Count("BSP: Failure: Map has too many sectors.\n"), expect_fail);
        EXPECT_EQ(log.Count("BSP: Failure: Map has too many sidedefs.\n"), expect_fail);
        EXPECT_EQ(log.Count("BSP: Failure: Map has too many linedefs.\n"), expect_fail);
        EXPECT_EQ(log.Count("BSP: FAILED with 3 overflowed lumps\n"), expect_fail);
        EXPECT_EQ(opts.total_failed_maps, expect_fail);
        // the level is written in full all the same
        EXPECT_EQ(lev.after.Get("SEGS").size(), 4u * 12);
        EXPECT_FALSE(lev.after.Get("BLOCKMAP").empty());
    }
}

TEST(BspLimits, ZeroLengthOnlyLevelFailsWithEmptyNodes)
{
    ClearLevelArrays();
    int s = AddTestSector();
    int v = AddTestVertex(64, 64);
    AddTestLine(v, v, s, -1);
    AddTestLine(v, v, s, s);
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);

    EXPECT_EQ(lev.result, BUILD_LumpOverflow);
    EXPECT_EQ(opts.total_failed_maps, 1);
    for (const char *name : {"SEGS", "SSECTORS", "NODES"})
    {
        EXPECT_TRUE(lev.after.Has(name)) << name;
        EXPECT_TRUE(lev.after.Get(name).empty()) << name;
    }
    EXPECT_FALSE(lev.after.Has("GL_VERT"));
    EXPECT_EQ(lev.after.Get("REJECT").size(), 1u);
}
