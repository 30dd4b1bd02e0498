// Golden bytes of the node lumps of two small hand-checked levels, and the structural checks on both.
#include <gtest/gtest.h>

#include "bsp/bsp.h"
#include "bsp/bsp_local.h"
#include "bsp_test_util.h"
#include "document/e_basis.h"

TEST(BspFixtures, OneRoomGoldenBytes)
{
    MakeOneRoom();
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);
    ASSERT_EQ(lev.result, BUILD_OK);
    const level_lumps_t &L = lev.after;

    EXPECT_EQ(Hex(L.Get("SEGS")), "03 00 00 00 00 80 03 00 00 00 00 00 "
                                  "00 00 01 00 00 40 00 00 00 00 00 00 "
                                  "01 00 02 00 00 00 01 00 00 00 00 00 "
                                  "02 00 03 00 00 C0 02 00 00 00 00 00");
    EXPECT_EQ(Hex(L.Get("SSECTORS")), "04 00 00 00");
    EXPECT_EQ(Hex(L.Get("NODES")), "");
    EXPECT_EQ(Hex(L.Get("BLOCKMAP")), "00 00 00 00 03 00 03 00 "
                                      "1F 00 15 00 27 00 12 00 0D 00 18 00 23 00 0F 00 1B 00 "
                                      "00 00 FF FF "
                                      "00 00 01 00 FF FF "       // line 1 alone
                                      "00 00 00 00 FF FF "       // line 0
                                      "00 00 03 00 FF FF "       // line 3
                                      "00 00 02 00 FF FF "       // line 2
                                      "00 00 01 00 02 00 FF FF " // lines 1, 2 (corner)
                                      "00 00 00 00 03 00 FF FF " // lines 0, 3
                                      "00 00 00 00 01 00 FF FF " // lines 0, 1
                                      "00 00 02 00 03 00 FF FF");
    EXPECT_EQ(Hex(L.Get("REJECT")), "00");
    EXPECT_EQ(Hex(L.Get("GL_VERT")), "67 4E 64 32");
    EXPECT_EQ(Hex(L.Get("GL_SEGS")), "03 00 00 00 03 00 00 00 FF FF "
                                     "00 00 01 00 00 00 00 00 FF FF "
                                     "01 00 02 00 01 00 00 00 FF FF "
                                     "02 00 03 00 02 00 00 00 FF FF");
    EXPECT_EQ(Hex(L.Get("GL_SSECT")), "04 00 00 00");
    EXPECT_EQ(Hex(L.Get("GL_NODES")), "");
    EXPECT_EQ(Hex(L.Get("GL_PVS")), "");

    check_expect_t expect;
    expect.gl = true;
    std::vector<std::string> problems = CheckBuiltLevel(L, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST(BspFixtures, TwoRoomsGoldenBytes)
{
    // two 256-unit rooms side by side, joined by a two-sided linedef (room A on its right, B on its left)
    MakeTwoRooms(0, 0, 256, 256);
    bsp_options_c opts;
    built_level_t lev;
    lev.Build(opts);
    ASSERT_EQ(lev.result, BUILD_OK);
    const level_lumps_t &L = lev.after;

    // room B's subsector first (the left side is built first), each list starting clockwise
    EXPECT_EQ(Hex(L.Get("SEGS")), "05 00 03 00 00 80 06 00 00 00 00 00 "
                                  "03 00 02 00 00 40 03 00 01 00 00 00 "
                                  "02 00 04 00 00 00 04 00 00 00 00 00 "
                                  "04 00 05 00 00 C0 05 00 00 00 00 00 "
                                  "03 00 00 00 00 80 02 00 00 00 00 00 "
                                  "00 00 01 00 00 40 00 00 00 00 00 00 "
                                  "01 00 02 00 00 00 01 00 00 00 00 00 "
                                  "02 00 03 00 00 C0 03 00 00 00 00 00");
    EXPECT_EQ(Hex(L.Get("SSECTORS")), "04 00 00 00 04 00 04 00");
    // the partition runs down the shared wall; right box room A, left box room B
    EXPECT_EQ(Hex(L.Get("NODES")), "00 01 00 01 00 00 00 FF "
                                   "01 01 FF FF FF FF 01 01 "
                                   "01 01 FF FF FF 00 01 02 "
                                   "01 80 00 80");
    EXPECT_EQ(Hex(L.Get("BLOCKMAP")), "00 00 00 00 05 00 03 00 "
                                      "2A 00 1E 00 3F 00 27 00 32 00 18 00 13 00 1B 00 13 00 21 00 "
                                      "2E 00 15 00 3A 00 24 00 36 00 "
                                      "00 00 FF FF "
                                      "00 00 01 00 FF FF "
                                      "00 00 00 00 FF FF "
                                      "00 00 03 00 FF FF "
                                      "00 00 02 00 FF FF "
                                      "00 00 05 00 FF FF "
                                      "00 00 04 00 FF FF "
                                      "00 00 06 00 FF FF "
                                      "00 00 00 00 02 00 FF FF "
                                      "00 00 00 00 01 00 FF FF "
                                      "00 00 05 00 06 00 FF FF "
                                      "00 00 04 00 05 00 FF FF "
                                      "00 00 01 00 03 00 04 00 FF FF "
                                      "00 00 02 00 03 00 06 00 FF FF");
    EXPECT_EQ(Hex(L.Get("REJECT")), "00");
    EXPECT_EQ(Hex(L.Get("GL_VERT")), "67 4E 64 32");
    EXPECT_EQ(Hex(L.Get("GL_SEGS")), "05 00 03 00 06 00 00 00 FF FF "
                                     "03 00 02 00 03 00 01 00 07 00 "
                                     "02 00 04 00 04 00 00 00 FF FF "
                                     "04 00 05 00 05 00 00 00 FF FF "
                                     "03 00 00 00 02 00 00 00 FF FF "
                                     "00 00 01 00 00 00 00 00 FF FF "
                                     "01 00 02 00 01 00 00 00 FF FF "
                                     "02 00 03 00 03 00 00 00 01 00");

    check_expect_t expect;
    expect.gl = true;
    std::vector<std::string> problems = CheckBuiltLevel(L, expect);
    EXPECT_TRUE(problems.empty()) << problems[0];
}

TEST(BspFixtures, DuplicateVerticesAndOverlappingLinesBuildAsTheFirstOfEach)
{
    // The two rooms again, with a second vertex at each corner of the shared wall (room B's top wall
    // starts at one) and, added last, a second linedef along that wall joining the copies the other
    // way round: it makes no segs, and hashing the places gives what sorting them gives.
    bytes_t hashed_segs, sorted_segs;
    for (bool by_sort : {false, true})
    {
        MakeTwoRooms(0, 0, 256, 256);
        int b = 1;
        int top = AddTestVertex(256, 256), bottom = AddTestVertex(256, 0);
        LineDefs[4]->start = top;
        AddTestLine(bottom, top, b, -1);
        bsp_options_c opts;
        built_level_t lev;
        bsp_overlaps_by_sort = by_sort;
        lev.Build(opts);
        bsp_overlaps_by_sort = false;
        ASSERT_EQ(lev.result, BUILD_OK);
        (by_sort ? sorted_segs : hashed_segs) = lev.after.Get("SEGS");
        EXPECT_EQ(lev.after.Get("SEGS").size(), 8u * 12) << (by_sort ? "sorted" : "hashed");
        check_expect_t expect;
        expect.gl = opts.gl_nodes;
        std::vector<std::string> problems = CheckBuiltLevel(lev.after, expect);
        EXPECT_TRUE(problems.empty()) << problems[0];
    }
    EXPECT_EQ(Hex(hashed_segs), Hex(sorted_segs));
}
