// The format switches and failures of big levels: extended normal nodes past 32767 segs, GL version 5
// past the GL limits, and failures for more than 65534 sectors, sidedefs or linedefs, with their messages.
#include <gtest/gtest.h>

#include <algorithm>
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
    // Fixed at construction, so a mark must be made before the Build whose messages it is to
    // count.
    int start = LogKeptCount();
    // Compares whole lines, trailing newline included, so the expected text must carry its "\n" to
    // match.
    int Count(const char *line) const
    {
        int n = 0;
        for (int i = start; i < LogKeptCount(); i++)
            n += strcmp(LogKeptLine(i), line) == 0;
        return n;
    }
};

std::string Magic(const bytes_t &b)
{
    // A lump shorter than four bytes gives an empty string, which matches no magic, instead of
    // reading past its end.
    return b.size() >= 4 ? std::string(b.begin(), b.begin() + 4) : std::string();
}

} // namespace

TEST(BspLimits, ManySegsForceExtendedNodesButKeepGLVersion2)
{
    MakeSquareGrid(100);
    bsp_options_c opts;
    opts.fast = true;
    opts.warnings = true;
    // 100 x 100 cells make 10000 sectors, whose REJECT would take 10000 * 10000 / 8 bytes, about
    // 12.5 MB that this test does not need.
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
    // A GL seg of version 2 takes 10 bytes, so this holds once GL_SEGS passes 327670 bytes: the
    // count is over the limit although the GL nodes stay at version 2.
    EXPECT_GT(lev.after.Get("GL_SEGS").size() / 10, 32767u);
    EXPECT_EQ(opts.total_failed_maps, 0);
}

TEST(BspLimits, ManyVerticesForceGLVersion5AndExtendedNodes)
{
    MakeOneRoom();
    // The room's 4 vertices and these 32764 make 32768, one past 32767. Rows of 100 keep the
    // positions distinct, the last being (1063, 1327), and no linedef uses them, so the vertex
    // count alone triggers the switch.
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
    // The streamed message is evaluated only when the expectation fails, so problems[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST(BspLimits, TooManyObjectsFailButAreWritten)
{
    struct
    {
        int extra; // of each kind beyond the room's own
        // With the room's own 4 linedefs the first case comes to exactly 65534, the highest count
        // accepted, and the second to 65539. The 3 stands for sectors, sidedefs and linedefs
        // overflowing together.
        int failures;
    } cases[] = {{65534 - 4, 0}, {65535, 3}};

    for (auto &c : cases)
    {
        SCOPED_TRACE(c.extra);
        MakeOneRoom();
        for (int i = 0; i < c.extra; i++)
        {
            // In the passing case this caps the sectors at 65534, while the failing case adds them
            // without a cap.
            if (NumSectors < 65534 || c.failures) AddTestSector();
            SideDefs.push_back(new SideDef());
            // Both ends are vertex 0 and both sides are -1, so the linedef counts towards the
            // limit but yields no seg. That is why SEGS later holds just the room's four walls.
            LineDefs.push_back(new LineDef{0, 0, -1, -1, 0, 0, 0, {0, 0, 0, 0}});
        }
        bsp_options_c opts;
        opts.warnings = true;
        // With 65534 sectors the REJECT table would need over 500 MB.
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
        // Three overflowed lumps still count as one failed map.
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
    // Both linedefs start and end at the same vertex, one of them one-sided and one two-sided, so
    // there is nothing to build segs from.
    AddTestLine(v, v, s, -1);
    AddTestLine(v, v, s, s);
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);

    EXPECT_EQ(lev.result, BUILD_LumpOverflow);
    EXPECT_EQ(opts.total_failed_maps, 1);
    for (const char *name : {"SEGS", "SSECTORS", "NODES"})
    {
        // Has is checked apart from Get because the lumps must be present in the level and empty,
        // not left out.
        EXPECT_TRUE(lev.after.Has(name)) << name;
        EXPECT_TRUE(lev.after.Get(name).empty()) << name;
    }
    EXPECT_FALSE(lev.after.Has("GL_VERT"));
    // One sector needs one bit, rounded up to a whole byte.
    EXPECT_EQ(lev.after.Get("REJECT").size(), 1u);
}

TEST(BspLimits, MinisegsDoNotForceExtendedNodes)
{
    // 10004 linedefs: about 13,000 real segs, over 40,000 with the minisegs the GL nodes keep
    MakePillarRoom(50);
    bsp_options_c opts;
    opts.warnings = true;
    log_mark_t log;
    built_level_t lev;
    lev.Build(opts);

    EXPECT_EQ(lev.result, BUILD_OK);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing XNOD format nodes due to overflows.\n"), 0);
    EXPECT_EQ(log.Count("BSP: Warning: Forcing V5 of GL-Nodes due to overflows.\n"), 0);
    EXPECT_NE(Magic(lev.after.Get("NODES")), "XNOD");
    // The two counts use different record sizes, 12 bytes for a seg in SEGS and 10 in GL_SEGS.
    // Only the first, without minisegs, may decide the format of NODES.
    EXPECT_LE(lev.after.Get("SEGS").size() / 12, 32767u);
    EXPECT_GT(lev.after.Get("GL_SEGS").size() / 10, 32767u);

    check_expect_t expect;
    expect.gl = true;
    std::vector<std::string> problems = CheckBuiltLevel(lev.after, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

namespace
{
// Two 1024-unit rooms side by side, joined by a two-sided line, the pair's lower left corner at (x0, y0).
void MakeTwoRoomsAt(int x0, int y0)
{
    MakeTwoRooms(x0, y0, 1024, 1023);
}
} // namespace

TEST(BspLimits, BoxesAtTheEdgeOfTheMapStayInRange)
{
    struct
    {
        const char *what;
        bool gl, v5, xnod;
        map_format_e format;
    } cases[] = {
        {"plain+GLv2", true, false, false, MAPF_Doom},
        {"XNOD+GLv5", true, true, true, MAPF_Doom},
        {"XGL3", false, false, false, MAPF_UDMF},
    };
    // the right wall at x = 32767 and the floor at y = -32768: the boxes reach one unit beyond both
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        // The left edge comes to 30720, and the rooms' 1024 and 1023 units bring the right wall to
        // 32767, the largest 16-bit coordinate.
        MakeTwoRoomsAt(32767 - 2047, -32768);
        bsp_options_c opts;
        opts.gl_nodes = c.gl;
        opts.force_v5 = c.v5;
        opts.force_xnod = c.xnod;
        built_level_t lev;
        lev.Build(opts, c.format);
        ASSERT_EQ(lev.result, BUILD_OK);

        check_expect_t expect;
        expect.gl = c.gl;
        expect.gl_v5 = c.v5;
        expect.xnod = c.xnod;
        // The XGL3 case leaves all three switches off, as the map format alone selects its nodes.
        expect.udmf = c.format == MAPF_UDMF;
        std::vector<std::string> problems = CheckBuiltLevel(lev.after, expect);
        for (const std::string &p : problems)
            ADD_FAILURE() << p;
        if (c.format == MAPF_Doom && !c.xnod)
        {
            // one node, splitting the rooms: right box (top, bottom, left, right), then the left box
            const bytes_t &N = lev.after.Get("NODES");
            // A plain node is 28 bytes: 8 for the partition line, 16 for the two boxes and 4 for
            // the two children. The boxes therefore start at byte 8.
            ASSERT_EQ(N.size(), 28u);
            int16_t box[8];
            memcpy(box, N.data() + 8, sizeof(box));
            // One unit below the floor is -32769, which would wrap to 32767 in 16 bits. The stored
            // bottom must stop at -32768.
            EXPECT_EQ(box[1], -32768);
            EXPECT_EQ(box[5], -32768);
            // Which child holds the right-hand room depends on the partition's direction, so the
            // larger of the two right edges is taken.
            EXPECT_EQ(std::max(box[3], box[7]), 32767);
        }
    }
}

TEST(BspLimits, XGL3WarnsOfCoordinatesBeyondFixedPoint)
{
    struct
    {
        int x0;
        // The rooms span 2047 units: from 30000 they end at 32047, within range, from 40000 they
        // lie wholly above 32767, and from -42048 they end at -40001, wholly below -32768.
        int warnings;
    } cases[] = {{30000, 0}, {40000, 1}, {-42048, 1}};
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.x0);
        MakeTwoRoomsAt(c.x0, 0);
        bsp_options_c opts;
        opts.warnings = true;
        log_mark_t log;
        built_level_t lev;
        lev.Build(opts, MAPF_UDMF);
        EXPECT_EQ(lev.result, BUILD_OK);
        int warned = 0;
        // The rest of the message varies, so the lines are searched for two fixed parts instead of
        // using Count, which needs the full text.
        for (int i = log.start; i < LogKeptCount(); i++)
            warned += strstr(LogKeptLine(i), "BSP: Warning: Loss of accuracy: ") != nullptr &&
                      strstr(LogKeptLine(i), "XGL3") != nullptr;
        EXPECT_EQ(warned, c.warnings);
        // Equality here also shows that the build gave no other counted warning.
        EXPECT_EQ(opts.total_warnings, c.warnings);
    }
}

TEST(BspLimits, PolyobjectsSoughtOnlyWhereTheFormatHasThem)
{
    struct
    {
        map_format_e format;
        const char *name_space;
        bool searched;
    } cases[] = {
        {MAPF_Doom, "", false},
        {MAPF_Hexen, "", true},
        {MAPF_UDMF, "", false},
        {MAPF_UDMF, "doom", false},
        {MAPF_UDMF, "Heretic", false},
        {MAPF_UDMF, "strife", false},
        {MAPF_UDMF, "zdoomtranslated", false},
        {MAPF_UDMF, "Hexen", true},
        {MAPF_UDMF, "ZDoom", true},
        {MAPF_UDMF, "vavoom", true},
        {MAPF_UDMF, "eternity", true},
    };
    // The namespace is a global shared with other tests. The loop uses only EXPECT checks, which
    // do not return early, so the restore at the end is reached even after a failure.
    std::string saved_ns = Level_namespace;
    for (auto &c : cases)
    {
        SCOPED_TRACE(std::string(c.name_space) + " format " + std::to_string(c.format));
        // a door (or polyobject start line) and an imp standing far from every wall
        MakeOneRoom();
        LineDefs[0]->type = 1;
        Thing *imp = new Thing();
        // Coordinates are fixed point with 4096 steps to a unit, so the warning reports this thing
        // at 2000.
        imp->x = 2000 * 4096;
        imp->y = 2000 * 4096;
        // Type 3001 is an imp in Doom but a polyobject start spot in Hexen, so searching in the
        // wrong format would raise a false warning.
        imp->type = 3001;
        Things.push_back(imp);
        Level_namespace = c.name_space;

        bsp_options_c opts;
        opts.warnings = true;
        log_mark_t log;
        built_level_t lev;
        lev.Build(opts, c.format);
        EXPECT_EQ(lev.result, BUILD_OK);
        EXPECT_EQ(log.Count("BSP: Warning: Bad polyobj thing at (2000,2000).\n"), c.searched ? 1 : 0);
    }
    Level_namespace = saved_ns;
}

// A block crossed by more linedefs than a 16-bit list can count overflows the blockmap (an empty
// lump and a warning) instead of its list outgrowing the room kept for it.
TEST(BspLimits, BlockCrossedByTooManyLinesOverflowsTheBlockmap)
{
    MakeOneRoom();
    int a = AddTestVertex(10, 10), b = AddTestVertex(20, 30);
    // Filling up to 65534 stays within the linedef limit, so the build can only stumble over the
    // blockmap. The copies share one short line and have no sides, so they crowd the same blocks
    // without adding segs.
    while (NumLineDefs < 65534)
        LineDefs.push_back(new LineDef{a, b, -1, -1, 0, 0, 0, {0, 0, 0, 0}});
    bsp_options_c opts;
    opts.warnings = true;
    opts.do_reject = false;
    log_mark_t log;
    built_level_t lev;
    lev.Build(opts);

    // An overflowed blockmap is a warning and not a failure, unlike too many linedefs.
    EXPECT_EQ(lev.result, BUILD_OK);
    EXPECT_EQ(log.Count("BSP: Warning: Blockmap overflowed (lump will be empty)\n"), 1);
    EXPECT_TRUE(lev.after.Get("BLOCKMAP").empty());
    EXPECT_EQ(lev.after.Get("SEGS").size(), 4u * 12);
}
