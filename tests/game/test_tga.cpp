// TGA pictures: the four accepted types, run packets across rows, both row orders, and each refusal.
#include "document/m_log.h"
#include "document/main.h"
#include "game/lib_tga.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds small TGA pictures byte by byte, runs them through the reader and compares the pixels or
// the logged refusal. A test starts from the builder's 18-byte header, chains calls that change
// header fields or append data, and hands the bytes to Decode. Appended bytes keep call order, so
// colour map entries go in before the pixel data. File colours are blue, green, red and, with 32
// bits, alpha, while the expected pixels read 0xRRGGBBAA.
struct TgaBuilder
{
    // The zeros matter: a field that no call sets means no colour map and rows stored bottom
    // first.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(18, 0);

    TgaBuilder(int type, int w, int h, int bpp)
    {
        bytes[2] = (uint8_t)type;
        // Two-byte fields are stored low byte first.
        bytes[12] = (uint8_t)w;
        bytes[13] = (uint8_t)(w >> 8);
        bytes[14] = (uint8_t)h;
        bytes[15] = (uint8_t)(h >> 8);
        bytes[16] = (uint8_t)bpp;
    }
    // Fills in the header fields alone; the entries must follow through Add, so 2 entries of 24
    // bits need 6 bytes.
    TgaBuilder &ColourMap(int first, int count, int entry_bits)
    {
        bytes[1] = 1;
        bytes[3] = (uint8_t)first;
        bytes[4] = (uint8_t)(first >> 8);
        bytes[5] = (uint8_t)count;
        bytes[6] = (uint8_t)(count >> 8);
        bytes[7] = (uint8_t)entry_bits;
        return *this;
    }
    TgaBuilder &TopDown()
    {
        bytes[17] |= 0x20;
        return *this;
    }
    TgaBuilder &Add(std::initializer_list<int> list)
    {
        for (int b : list)
            bytes.push_back((uint8_t)b);
        return *this;
    }
};

struct Decoded
{
    std::vector<uint32_t> pixels;
    int w = -1, h = -1;
    bool ok = false;
    std::string log;
};

Decoded Decode(const std::vector<uint8_t> &data)
{
    // Saved and put back, so the setting does not leak into other tests.
    bool quiet = opt_quiet;
    opt_quiet = true;
    int before = LogKeptCount();
    Decoded d;
    uint32_t *p = TGA_ReadPixels(data.data(), (int)data.size(), &d.w, &d.h);
    if (p)
    {
        d.ok = true;
        // Copied before the reader's memory is freed, so the result outlives it.
        d.pixels.assign(p, p + d.w * d.h);
        TGA_FreeImage(p);
    }
    // Keeps the last line logged during this call, and stays empty if nothing was logged.
    if (LogKeptCount() > before) d.log = LogKeptLine(LogKeptCount() - 1);
    opt_quiet = quiet;
    return d;
}
} // namespace

TEST(Tga, TrueColourRowsComeBottomUpUnlessTheOriginBitSaysTopDown)
{
    // 2 x 2, 24-bit: file rows are bottom first
    TgaBuilder t(2, 2, 2, 24);
    // The bytes 1, 2, 3 are the bottom-left pixel and come out as 0x030201FF at index 2; 24-bit
    // pixels get alpha FF.
    t.Add({1, 2, 3, 4, 5, 6}).Add({7, 8, 9, 10, 11, 12});
    Decoded d = Decode(t.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], 0x090807FFu); // top-left is the file's second row
    EXPECT_EQ(d.pixels[2], 0x030201FFu);

    TgaBuilder td(2, 2, 2, 32);
    td.TopDown().Add({1, 2, 3, 4, 5, 6, 7, 8}).Add({9, 10, 11, 12, 13, 14, 15, 16});
    d = Decode(td.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], 0x03020104u);
    EXPECT_EQ(d.pixels[3], 0x0F0E0D10u);
}

TEST(Tga, TrueColourFileWithAColourMapSkipsIt)
{
    TgaBuilder t(2, 1, 1, 24);
    // The six 9s are the map; a reader that did not skip them would give 0x090909FF.
    t.ColourMap(0, 2, 24).Add({9, 9, 9, 9, 9, 9}).Add({10, 20, 30});
    Decoded d = Decode(t.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels[0], 0x1E140AFFu);
}

TEST(Tga, RunPacketsContinueOnTheRowAbove)
{
    // 3 x 2, type 10: a run of 4 fills the bottom row and the first pixel of the top row
    TgaBuilder t(10, 3, 2, 24);
    // 0x83 has the run bit set and a count of 3 + 1 = 4; 0x01 announces 2 literal pixels, which
    // makes 6 for the 3 x 2 picture.
    t.Add({0x83, 1, 1, 1}).Add({0x01, 2, 2, 2, 3, 3, 3});
    Decoded d = Decode(t.bytes);
    ASSERT_TRUE(d.ok);
    std::vector<uint32_t> want = {0x010101FF, 0x020202FF, 0x030303FF, 0x010101FF, 0x010101FF, 0x010101FF};
    EXPECT_EQ(d.pixels, want);
}

TEST(Tga, ColourMappedTypesReadThroughTheTable)
{
    // the map starts at index 16 with 2 entries; other indices read as opaque white
    TgaBuilder t(1, 3, 1, 8);
    t.ColourMap(16, 2, 24).Add({0, 0, 255, 0, 255, 0}).Add({16, 17, 3});
    Decoded d = Decode(t.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0xFF0000FF, 0x00FF00FF, 0xFFFFFFFF}));

    TgaBuilder rle(9, 4, 1, 8);
    // The single entry 1, 2, 3, 128 becomes 0x03020180, and the run repeats index 0 four times.
    rle.ColourMap(0, 1, 32).Add({1, 2, 3, 128}).Add({0x83, 0});
    d = Decode(rle.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, std::vector<uint32_t>(4, 0x03020180u));
}

TEST(Tga, RefusalsAreLoggedAndGiveNull)
{
    struct
    {
        std::vector<uint8_t> data;
        const char *log;
    } cases[] = {
        {TgaBuilder(3, 1, 1, 8).bytes, "Bad tga file: type 3 is not supported\n"},
        {TgaBuilder(11, 1, 1, 8).bytes, "Bad tga file: type 11 is not supported\n"},
        {TgaBuilder(2, 0, 4, 24).bytes, "Bad tga file: width or height is zero\n"},
        {TgaBuilder(2, 1, 1, 16).Add({0, 0}).bytes, "Bad tga file: only 24 or 32 bit images supported\n"},
        {TgaBuilder(1, 1, 1, 8).bytes, "Bad tga file: colormap type != 1\n"},
        {TgaBuilder(1, 1, 1, 8).ColourMap(0, 257, 24).bytes, "Bad tga file: too many colors (over 256)\n"},
        {TgaBuilder(1, 1, 1, 8).ColourMap(0, 2, 16).bytes, "Bad tga file: unsupported colormap size\n"},
        {TgaBuilder(1, 1, 1, 8).ColourMap(250, 10, 24).bytes,
         "Bad tga file: colormap entries beyond index 255\n"},
        {TgaBuilder(2, 4, 4, 24).Add({1, 2, 3}).bytes, "Bad tga file: data is truncated\n"},
        {TgaBuilder(10, 4, 4, 24).Add({0xFF}).bytes, "Bad tga file: data is truncated\n"},
        {std::vector<uint8_t>(10, 0), "Bad tga file: header is truncated\n"},
        {TgaBuilder(2, 0xFFFF, 0xFFFF, 24).bytes, "Bad tga file: picture is too large (65535x65535)\n"},
    };
    // The 65535 x 65535 case carries no pixel data yet must report its size, so that check has to
    // come before the one for truncated data.
    for (auto &c : cases)
    {
        Decoded d = Decode(c.data);
        EXPECT_FALSE(d.ok) << c.log;
        EXPECT_EQ(d.log, c.log);
    }
}
