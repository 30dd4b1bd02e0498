// The growable bit vector: growth steps, reads past the end, and clean bits after resizing.
#include "document/m_bitvec.h"

#include <gtest/gtest.h>

TEST(Bitvec, GrowsBySteps)
{
    bitvec_c bv(8);
    EXPECT_EQ(bv.size(), 8);
    bv.set(20);
    EXPECT_EQ(bv.size(), 28);
    EXPECT_TRUE(bv.get(20));
    EXPECT_FALSE(bv.get(1000));
    bv.clear(5000); // nothing past the end
    EXPECT_EQ(bv.size(), 28);
    bv.set(100); // 28 -> 58 -> 103
    EXPECT_EQ(bv.size(), 103);

    bv.toggle(20);
    bv.apply_op(21, SOP_SET);
    bv.apply_op(100, SOP_TOGGLE);
    bv.apply_op(3, SOP_CLEAR);
    EXPECT_FALSE(bv.get(20));
    EXPECT_TRUE(bv.get(21));
    EXPECT_FALSE(bv.get(100));
    bv.invert();
    EXPECT_FALSE(bv.get(21));
    EXPECT_TRUE(bv.get(102));
    EXPECT_FALSE(bv.get(103));
}

// Whatever the storage still holds past the size (after a shrink, set_all or invert), growing shows
// only clear bits.
TEST(Bitvec, NewlyVisibleBitsAreClear)
{
    struct Row
    {
        int size, shrink_to, grow_to;
        bool invert;
    } rows[] = {
        {100, 60, 200, false}, // shrink keeps the storage
        {100, 60, 100, false}, // regrow within the old storage
        {100, 40, 100, false}, // shrink reallocates
        {100, 51, 52, true},   {10, 10, 30, true}, {16, 16, 17, false}, {9, 3, 2000, false},
    };
    for (const Row &r : rows)
    {
        bitvec_c bv(r.size);
        if (r.invert)
            bv.invert();
        else
            bv.set_all();
        bv.resize(r.shrink_to);
        bv.resize(r.grow_to);
        ASSERT_EQ(bv.size(), r.grow_to);
        for (int n = 0; n < r.grow_to; n++)
            ASSERT_EQ(bv.get(n), n < r.shrink_to)
                << r.size << " " << r.shrink_to << " " << r.grow_to << " bit " << n;
    }
}

TEST(BitvecDeath, BadSizesAndNumbersAreFatal)
{
    EXPECT_EXIT(bitvec_c bv(0), testing::ExitedWithCode(2), "\\(n_elements > 0\\) failed");
    bitvec_c bv(4);
    EXPECT_EXIT(bv.resize(-1), testing::ExitedWithCode(2), "\\(n_elements > 0\\) failed");
    EXPECT_EXIT(bv.get(-1), testing::ExitedWithCode(2), "\\(n >= 0\\) failed");
    EXPECT_EXIT(bv.set(-3), testing::ExitedWithCode(2), "\\(n >= 0\\) failed");
    EXPECT_EXIT(bv.clear(-3), testing::ExitedWithCode(2), "\\(n >= 0\\) failed");
}
