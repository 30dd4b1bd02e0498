// 16-bit pictures: sizing, composing, remapping, the GL buffer layout and the built-in pictures.
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

namespace
{
// A palette where index i is the colour (i, 255 - i, i / 2), for predictable GL bytes.
void TestPalette()
{
    for (int i = 0; i < 256; i++)
    {
        pal_view[i] = ((uint32_t)i << 24) | ((uint32_t)(255 - i) << 16) | ((uint32_t)(i / 2) << 8);
        for (int c = 0; c < 3; c++)
            pal_raw[i][c] = (uint8_t)(c == 0 ? i : c == 1 ? 255 - i : i / 2);
    }
    for (int v = 0; v < 32; v++)
        ramp5_view[v] = (uint8_t)(v * 255 / 31);
}
} // namespace

TEST(Image16, SizingAndComposing)
{
    Image16_c img(4, 3);
    EXPECT_EQ(img.pixel_data()[0], IMG_TRANSPARENT);
    img.set_size(0, 10);
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.height, 0);
    EXPECT_EQ(img.pixel_data(), nullptr);

    Image16_c src(10, 10);
    for (int i = 0; i < 100; i++)
        src.pixels[i] = (uint16_t)i;
    src.pixels[99] = IMG_TRANSPARENT;
    Image16_c dest(8, 8);
    dest.compose(&src, -5, -5);
    int copied = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
        {
            uint16_t p = dest.pixels[y * 8 + x];
            if (x < 5 && y < 5 && !(x == 4 && y == 4))
            {
                EXPECT_EQ(p, (y + 5) * 10 + (x + 5));
                copied++;
            }
            else
                EXPECT_EQ(p, IMG_TRANSPARENT) << x << "," << y;
        }
    EXPECT_EQ(copied, 24);
}

TEST(Image16, ColorRemapMovesOnlyTheRange)
{
    Image16_c img(256, 1);
    for (int i = 0; i < 255; i++)
        img.pixels[i] = (uint16_t)i;
    Image16_c *r = img.color_remap(112, 127, 96, 111);
    for (int i = 0; i < 256; i++)
    {
        int want = (i >= 112 && i <= 127) ? i - 16 : (i == 255 ? IMG_TRANSPARENT : i);
        EXPECT_EQ(r->pixels[i], want) << i;
    }
    delete r;
    Image16_c *squeeze = img.color_remap(0, 9, 50, 51);
    EXPECT_EQ(squeeze->pixels[4], 50);
    EXPECT_EQ(squeeze->pixels[5], 51);
    delete squeeze;
}

TEST(Image16, GLBufferRepeatsSolidPicturesAndGoesBottomUp)
{
    TestPalette();
    Image16_c img(3, 5);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 3; x++)
            img.pixels[y * 3 + x] = (uint16_t)(y * 3 + x);
    int tw, th;
    std::vector<uint8_t> buf = img.BuildGLBuffer(&tw, &th);
    ASSERT_EQ(tw, 4);
    ASSERT_EQ(th, 8);
    auto at = [&](int row, int col) { return &buf[((size_t)row * tw + col) * 4]; };
    // buffer row 0 is the picture's bottom row (4); bytes are B, G, R, A
    const uint8_t *p = at(0, 0);
    int idx = 12;
    EXPECT_EQ(p[0], idx / 2);
    EXPECT_EQ(p[1], 255 - idx);
    EXPECT_EQ(p[2], idx);
    EXPECT_EQ(p[3], 255);
    // column 3 repeats column 0; row 5 wraps to picture row (5 - 1 - 5) mod 5 = 4
    EXPECT_EQ(at(0, 3)[2], 12);
    EXPECT_EQ(at(5, 1)[2], 13);
    EXPECT_EQ(at(7, 2)[2], 8); // row 7 -> picture row 2

    img.pixels[0] = IMG_TRANSPARENT;
    buf = img.BuildGLBuffer(&tw, &th);
    EXPECT_EQ(at(4, 0)[3], 0); // the transparent pixel (picture row 0, buffer row 4)
    EXPECT_EQ(at(0, 3)[3], 0); // outside the picture stays transparent black
    EXPECT_EQ(at(6, 0)[3], 0);
    EXPECT_EQ(at(3, 1)[2], 4); // picture row 1 still drawn

    Image16_c direct(1, 1);
    direct.pixels[0] = IMG_RGB555(255, 0, 128);
    buf = direct.BuildGLBuffer(&tw, &th);
    EXPECT_EQ(tw, 1);
    EXPECT_EQ(buf[2], 255);
    EXPECT_EQ(buf[1], 0);
    EXPECT_EQ(buf[0], 16 * 255 / 31);
}

TEST(Image16, BuiltinPicturesHaveTheirSizesAndShapes)
{
    TestPalette();
    Image16_c *small = IM_DigitFontSmall();
    Image16_c *large = IM_DigitFontLarge();
    EXPECT_EQ(small->width, 154);
    EXPECT_EQ(small->height, 14);
    EXPECT_EQ(large->width, 196);
    EXPECT_EQ(large->height, 19);
    // every glyph cell draws something, and shades are direct colours of the light blue ramp
    for (Image16_c *font : {small, large})
    {
        int cell = font->width / 14;
        for (int g = 0; g < 14; g++)
        {
            int lit = 0;
            for (int y = 0; y < font->height; y++)
                for (int x = g * cell; x < (g + 1) * cell; x++)
                {
                    uint16_t p = font->pixels[y * font->width + x];
                    if (p != IMG_TRANSPARENT)
                    {
                        EXPECT_TRUE(p & 0x8000);
                        lit++;
                    }
                }
            EXPECT_GT(lit, 0) << "glyph " << g;
        }
    }

    Image16_c *tri = IM_BuiltinTriangle(0, 255, 0);
    ASSERT_EQ(tri->width, 32);
    EXPECT_EQ(tri->pixels[3 * 32 + 16], IMG_TRANSPARENT); // rows above 4 are empty
    EXPECT_NE(tri->pixels[4 * 32 + 2], IMG_TRANSPARENT);
    EXPECT_EQ(tri->pixels[4 * 32 + 1], IMG_TRANSPARENT);
    EXPECT_NE(tri->pixels[31 * 32 + 16], IMG_TRANSPARENT);
    EXPECT_EQ(tri->pixels[31 * 32 + 14], IMG_TRANSPARENT);
    delete tri;

    Image16_c *dog = IM_BuiltinDogs();
    EXPECT_EQ(dog->width, 44);
    EXPECT_EQ(dog->height, 26);
    delete dog;
    Image16_c *glow = IM_BuiltinLightMarker();
    EXPECT_NE(glow->pixels[5 * 11 + 5], IMG_TRANSPARENT);
    EXPECT_EQ(glow->pixels[0], IMG_TRANSPARENT);
    delete glow;

    game_misc.missing_color = 7;
    Image16_c *tile = IM_BuiltinMissing();
    EXPECT_EQ(tile->pixels[0], 7);
    EXPECT_EQ(tile->width, 64);
    EXPECT_EQ(tile->pixels[4 * 64 + 12], 0);  // "!" cell (2, 6) is set: foreground 0
    EXPECT_EQ(tile->pixels[36 * 64 + 44], 0); // the pattern repeats every 32 pixels
    EXPECT_EQ(IM_BuiltinMissing(), tile);     // kept while the colour stays
    game_misc.missing_color = 9;
    EXPECT_EQ(IM_BuiltinMissing()->pixels[0], 9); // rebuilt for a new colour
}

TEST(Image16, ColoursOfTheDefinitionsStayPaletteIndices)
{
    // A definition file may give any number as a colour; the pictures made from it must still hold
    // palette indices (a number past 255 would be a direct colour or index past the palette), and the
    // invisible copy must not overflow working out its range.
    pal_trans_sub = 3;
    Image16_c solid(8, 8);
    std::fill(solid.pixels, solid.pixels + 64, 1);
    struct
    {
        int lo, hi;
        int min_pix, max_pix;
    } ranges[] = {
        {-5, -1, 0, 0},
        {300, 40000, 3, 3}, // 255 stands for itself only as the transparent substitute
        {INT_MIN, INT_MAX, 0, 254},
        {12, 10, 10, 12},
    };
    for (const auto &r : ranges)
    {
        game_misc.invis_colors[0] = r.lo;
        game_misc.invis_colors[1] = r.hi;
        Image16_c *copy = solid.invis_copy();
        for (int i = 0; i < 64; i++)
        {
            EXPECT_GE(copy->pixels[i], r.min_pix) << r.lo << ".." << r.hi;
            EXPECT_LE(copy->pixels[i], r.max_pix) << r.lo << ".." << r.hi;
        }
        delete copy;
    }

    for (int colour : {-1, 70000, 255})
    {
        game_misc.missing_color = colour;
        game_misc.unknown_thing_color = colour;
        Image16_c *marks[] = {IM_BuiltinMissing(), IM_BuiltinUnknownSprite()};
        for (Image16_c *m : marks)
            for (int i = 0; i < 64 * 64; i++)
                EXPECT_TRUE(m->pixels[i] < 255 || (m == marks[1] && m->pixels[i] == IMG_TRANSPARENT))
                    << colour << " pixel " << i << " = " << m->pixels[i];
    }
    game_misc = game_misc_c();
}

TEST(Image16Death, BadCharacterArtIsAProgrammingError)
{
    const char *rows[] = {"ab!"};
    uint32_t colours[2] = {0, 0};
    EXPECT_EXIT(IM_FromCharArt(3, 1, rows, colours, 2), testing::ExitedWithCode(2),
                "Bad character \\(dec #33\\) in built-in image");
    EXPECT_EXIT(IM_BuildDigitFont(3, 1, rows), testing::ExitedWithCode(2),
                "Bad character \\(dec #33\\) in built-in font");
}

TEST(Image16, FromRGBA32KeepsTopFiveBitsAndAlphaCut)
{
    uint32_t px[2] = {0xFF8040FFu, 0x12345670u};
    Image16_c *img = IM_FromRGBA32(px, 2, 1);
    EXPECT_EQ(img->pixels[0], 0x8000 | (31 << 10) | (16 << 5) | 8);
    EXPECT_EQ(img->pixels[1], IMG_TRANSPARENT);
    delete img;
}

TEST(Image16, SpecialMarkerTakesItsColoursFromEachNewPalette)
{
    // Palette one: white at 10, magenta at 20; palette two swaps them to 30 and 40.
    std::vector<uint8_t> pal(768, 0);
    auto put = [&](int i, int r, int g, int b)
    {
        pal[i * 3] = (uint8_t)r;
        pal[i * 3 + 1] = (uint8_t)g;
        pal[i * 3 + 2] = (uint8_t)b;
    };
    put(10, 255, 255, 255);
    put(20, 192, 0, 192);
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), (int)pal.size()));
    std::set<int> first(IM_BuiltinSpecial()->pixels, IM_BuiltinSpecial()->pixels + 64 * 64);
    EXPECT_EQ(first, (std::set<int>{10, 20}));

    put(10, 0, 0, 0);
    put(20, 0, 0, 0);
    put(30, 255, 255, 255);
    put(40, 192, 0, 192);
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), (int)pal.size()));
    std::set<int> second(IM_BuiltinSpecial()->pixels, IM_BuiltinSpecial()->pixels + 64 * 64);
    EXPECT_EQ(second, (std::set<int>{30, 40}));
}
