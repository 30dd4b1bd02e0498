// The name pool: tail sharing, block filling order, long names and bad offsets.
#include "document/m_strings.h"

#include <gtest/gtest.h>

#include <string>

TEST(NamePool, SharesTailsOfStoredNames)
{
    name_pool_c pool;
    EXPECT_EQ(pool.intern(nullptr), 0);
    EXPECT_EQ(pool.intern(""), 0);
    EXPECT_STREQ(pool.get(0), "");

    int startan = pool.intern("STARTAN3");
    EXPECT_EQ(startan, 1);
    int tan = pool.intern("TAN3");
    EXPECT_EQ(tan, startan + 4);
    EXPECT_STREQ(pool.get(tan), "TAN3");
    EXPECT_EQ(pool.intern("STARTAN3"), startan);

    // Comparison is exact, so another case is a new name after STARTAN3 and its zero byte.
    int lower = pool.intern("tan3");
    EXPECT_EQ(lower, 10);
    EXPECT_STREQ(pool.get(lower), "tan3");
}

TEST(NamePool, FillsABlockThenStartsTheNext)
{
    name_pool_c pool;
    char name[16];
    for (int i = 0; i < 372; i++)
    {
        snprintf(name, sizeof(name), "N%09d", i);
        ASSERT_EQ(pool.intern(name), i * 11 + 1);
    }
    EXPECT_EQ(pool.NumBlocks(), 1);
    EXPECT_EQ(pool.intern("X123456789"), 4097);
    EXPECT_EQ(pool.NumBlocks(), 2);
    EXPECT_STREQ(pool.get(4097), "X123456789");
    EXPECT_STREQ(pool.get(3 * 4096 + 1), "???ERROR");
}

// Fills the pool with seven blocks of five 800-character names each, leaving 90 bytes free in every block.
static void FillSevenBlocks(name_pool_c &pool)
{
    for (int b = 0; b < 7; b++)
    {
        std::string big(800, (char)('a' + b));
        for (int k = 0; k < 5; k++)
        {
            big[0] = (char)('A' + k);
            pool.intern(big.c_str());
        }
    }
}

TEST(NamePool, TriesOnlyTheNewestFiveBlocksBeforeMakingOne)
{
    name_pool_c pool;
    FillSevenBlocks(pool);
    ASSERT_EQ(pool.NumBlocks(), 7);

    // Each block has 4095 - 5 * 801 = 90 bytes of room. A name of 89 characters fits exactly once per
    // block and goes to blocks 6, 5, 4, 3, 2, then a new block 7: blocks 0 and 1 are never tried.
    for (int i = 0; i < 6; i++)
    {
        std::string name(89, (char)('0' + i));
        int off = pool.intern(name.c_str());
        int expected_block = i < 5 ? 6 - i : 7;
        EXPECT_EQ((off - 1) / 4096, expected_block) << i;
        EXPECT_EQ(pool.get(off), name);
    }
    EXPECT_EQ(pool.NumBlocks(), 8);
}

TEST(NamePool, EqualNamesCanHaveTwoOffsets)
{
    name_pool_c pool;
    FillSevenBlocks(pool);
    // Block 6 has 90 bytes free; a name of 84 characters there leaves 5, so TAN3 still fits there.
    std::string filler(84, 'z');
    pool.intern(filler.c_str());
    int tan_first = pool.intern("TAN3");
    EXPECT_EQ((tan_first - 1) / 4096, 6);
    // STARTAN3 no longer fits in block 6 and lands in block 5, which is searched first.
    int startan = pool.intern("STARTAN3");
    EXPECT_EQ((startan - 1) / 4096, 5);
    EXPECT_EQ(pool.intern("TAN3"), startan + 4);
    EXPECT_NE(pool.intern("TAN3"), tan_first);
}

TEST(NamePool, LongNamesGetNegativeOffsets)
{
    name_pool_c pool;
    std::string a(900, 'a'), b(900, 'b'), edge(819, 'c');
    EXPECT_EQ(pool.intern(a.c_str()), -1);
    EXPECT_EQ(pool.intern(a.c_str()), -1);
    EXPECT_EQ(pool.intern(b.c_str()), -2);
    EXPECT_EQ(pool.get(-2), b);
    EXPECT_STREQ(pool.get(-5), "???ERROR");
    // 819 characters is still a short name.
    EXPECT_GT(pool.intern(edge.c_str()), 0);

    pool.clear();
    EXPECT_EQ(pool.NumBlocks(), 0);
    EXPECT_STREQ(pool.get(-1), "???ERROR");
    EXPECT_STREQ(pool.get(1), "???ERROR");
}

// Offsets that intern never gave still read a terminated text inside the block.
TEST(NamePool, StrayOffsetsStayInsideTheirBlock)
{
    name_pool_c pool;
    pool.intern("SKY1");
    EXPECT_STREQ(pool.get(100), "");
    EXPECT_STREQ(pool.get(4096), "");
}
