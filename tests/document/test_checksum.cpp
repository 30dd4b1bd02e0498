// The checksum accumulator against zlib, and what the level checksum does and does not see.
#include "document/m_checksum.h"
#include "support/level_builder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

// The extra sum comes first and the Adler value second, each as eight hex digits, so a fresh
// accumulator reads 0000000000000001. Sixteen digits and the terminator fit the 20 bytes.
static std::string Digits(const checksum_c &cr)
{
    char buf[20];
    snprintf(buf, sizeof(buf), "%08X%08X", cr.extra, cr.value);
    return buf;
}

TEST(Checksum, KnownValues)
{
    checksum_c fresh;
    EXPECT_EQ(fresh.value, 1u);
    EXPECT_EQ(fresh.extra, 0u);

    // The low half runs 98, 196, 295 and the high half sums those to 98, 294, 589, so value is 589
    // * 65536 + 295 = 38600999. The extra sum adds up the high halves: 98 + 294 + 589 = 981.
    checksum_c abc;
    abc.add_block(reinterpret_cast<const uint8_t *>("abc"), 3);
    EXPECT_EQ(abc.value, 38600999u);
    EXPECT_EQ(abc.extra, 981u);

    // A zero byte still counts, because the low half starts at 1 and is added to the high half
    // again.
    checksum_c zero;
    zero.add_byte(0);
    EXPECT_EQ(zero.value, 65537u);
    EXPECT_EQ(zero.extra, 1u);
    EXPECT_EQ(Digits(zero), "0000000100010001");

    // A length of zero or less must leave the sums as they were.
    checksum_c none;
    none.add_block(reinterpret_cast<const uint8_t *>("abc"), 0);
    none.add_block(reinterpret_cast<const uint8_t *>("abc"), -4);
    EXPECT_EQ(Digits(none), "0000000000000001");

    // Words go in high byte first whatever the host's byte order. The 0x84 would show a byte
    // wrongly widened as signed.
    checksum_c word, bytes;
    word.add_u32(0x01020384u);
    const uint8_t be[4] = {0x01, 0x02, 0x03, 0x84};
    bytes.add_block(be, 4);
    EXPECT_EQ(word.value, bytes.value);
    EXPECT_EQ(word.extra, bytes.extra);
}

// Long runs push the extra sum past 2^32, where it must wrap modulo 4294901753.
TEST(Checksum, AgreesWithZlibAndTheModularExtraSum)
{
    std::mt19937 rng(99);
    // zlib can add 5552 bytes before 32-bit sums need reducing, so 5552 and 5553 lie on either
    // side of that limit.
    for (size_t len : {1u, 7u, 5552u, 5553u, 100000u, 1500000u})
    {
        std::vector<uint8_t> data(len);
        for (uint8_t &b : data)
            b = (uint8_t)(len == 1500000u ? 0xFF - (rng() & 3) : rng());

        checksum_c cr;
        cr.add_block(data.data(), (int)data.size());
        uLong z = adler32(adler32(0L, Z_NULL, 0), data.data(), (uInt)data.size());
        EXPECT_EQ(cr.value, (uint32_t)z) << len;

        // The reference reduces after each byte in 64 bits, where nothing can overflow. The order
        // matters: extra takes b after b has taken a.
        uint64_t a = 1, b = 0, extra = 0;
        for (uint8_t byte : data)
        {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
            extra = (extra + b) % 4294901753ull;
        }
        EXPECT_EQ(cr.extra, (uint32_t)extra) << len;
    }
}

// One thing and one linedef whose right side faces sector 0; a second, unused vertex.
static void BuildSmallLevel()
{
    TestLevel_AddVertex(0, 0);
    TestLevel_AddVertex(64, 0);
    TestLevel_AddVertex(500, 500);
    TestLevel_AddSector(8, 120, 144);
    TestLevel_AddSideDef(0);
    TestLevel_AddLineDef(0, 1, 0);
    LineDefs[0]->flags = 1;
    LineDefs[0]->type = 11;
    LineDefs[0]->tag = 3;
    TestLevel_AddThing(32, -16, 3004);
    Things[0]->angle = 90;
    Things[0]->options = 7;
}

static checksum_c LevelSum()
{
    checksum_c cr;
    BA_LevelChecksum(cr);
    return cr;
}

TEST(LevelChecksum, FeedsTheFieldsInOrder)
{
    TestLevelGuard level;
    EXPECT_EQ(Digits(LevelSum()), "0000000000000001");

    BuildSmallLevel();
    checksum_c want;
    // Coordinates are fed in units of 1/4096, negative ones as two's complement: -16 gives
    // 0xFFFF0000.
    for (uint32_t v : {32u * 4096, (uint32_t)(-16 * 4096), 90u, 3004u, 7u})
        want.add_u32(v);
    // After flags, type and tag come the coordinates of both ends, not the vertex numbers.
    for (uint32_t v : {1u, 11u, 3u, 0u, 0u, 64u * 4096, 0u})
        want.add_u32(v);
    want.add_u32(0); // sidedef offsets
    want.add_u32(0);
    for (int i = 0; i < 3; i++)
        want.add_byte(1);
    for (uint32_t v : {8u, 120u, 144u, 0u, 0u})
        want.add_u32(v);
    want.add_byte(1);
    want.add_byte(1);
    EXPECT_EQ(Digits(LevelSum()), Digits(want));
}

TEST(LevelChecksum, IgnoresNamesSpecialsAndUnreachedObjects)
{
    TestLevelGuard level;
    BuildSmallLevel();
    const std::string base = Digits(LevelSum());

    // The pointers reach into the live level, so no object may be added or removed while the rows
    // are in use.
    struct Row
    {
        const char *what;
        int *field;
        int value;
        bool changes;
    } rows[] = {
        {"wall texture", &SideDefs[0]->mid_tex, BA_InternString("STARTAN3"), false},
        {"floor flat", &Sectors[0]->floor_tex, BA_InternString("NUKAGE1"), false},
        {"thing special", &Things[0]->special, 80, false},
        {"thing height", &Things[0]->height, 4096, false},
        {"thing tid", &Things[0]->tid, 5, false},
        {"linedef argument", &LineDefs[0]->args[1], 9, false},
        {"unused vertex", &Vertices[2]->x, 0, false},
        {"used vertex", &Vertices[1]->y, 4096, true},
        {"sector light", &Sectors[0]->light, 255, true},
        {"sidedef offset", &SideDefs[0]->y_offset, 2, true},
        {"thing type", &Things[0]->type, 1, true},
    };
    for (const Row &r : rows)
    {
        int old = *r.field;
        *r.field = r.value;
        EXPECT_EQ(Digits(LevelSum()) != base, r.changes) << r.what;
        *r.field = old;
    }
}

TEST(LevelChecksum, ASharedSideDefCountsEachTimeItIsReached)
{
    TestLevelGuard level;
    BuildSmallLevel();
    LineDefs[0]->left = 0;
    const std::string shared = Digits(LevelSum());
    TestLevel_AddSideDef(0);
    // The new sidedef equals the first, so the same sum shows that contents are fed at each visit
    // and the sidedef's number is not.
    LineDefs[0]->left = 1;
    EXPECT_EQ(Digits(LevelSum()), shared);
}
