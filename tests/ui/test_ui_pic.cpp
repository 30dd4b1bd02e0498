// The picture, number-line and typing-aware input widgets: how textures, flats and sprites are fitted
// into a picture, the markers, the number line's texts and colours, and the second callback of the
// input on typing, editing keys and pastes.
#include "document/lib_util.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "support/reset_state.h"
#include "support/test_support.h"
#include "ui/ui_pic.h"

#include <FL/Fl.H>
#include <FL/Fl_RGB_Image.H>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// A picture whose pixel (x, y) is the palette index (x + 3 * y) % 200.
Image16_c *Pattern(int w, int h)
{
    Image16_c *img = new Image16_c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img->pixels[y * w + x] = (uint16_t)((x + 3 * y) % 200);
    return img;
}

// The RGB the picture shows at (x, y).
uint32_t Shown(const UI_Pic &pic, int x, int y)
{
    const unsigned char *p = (const unsigned char *)pic.rgb->array + (y * pic.w() + x) * 3;
    return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
}

uint32_t Converted(uint16_t pix)
{
    unsigned char rgb[3];
    Pic_PixelRGB(pix, rgb);
    return ((uint32_t)rgb[0] << 16) | ((uint32_t)rgb[1] << 8) | rgb[2];
}

class PicTest : public ::testing::Test
{
  protected:
    void SetUp() override { Test_ResetAll(); }
    void TearDown() override { Test_ResetAll(); }

    // A thing type with a sprite picture of its own in the cache.
    void AddSprite(int type, Image16_c *img, float scale, int flags = 0)
    {
        thing_type_c *info = new thing_type_c;
        info->desc = StringDup("TEST THING");
        info->scale = scale;
        info->flags = flags;
        thing_type_table[type] = info;
        sprite_cache[type] = img;
    }
};

} // namespace

TEST_F(PicTest, TexturesAreReducedByPowersOfTwoAndFlatsRepeat)
{
    W_StoreTexture("TALL", Pattern(64, 128), false);
    UI_Pic pic(0, 0, 64, 64);
    pic.GetTex("tall"); // the canonical name is tried too
    ASSERT_NE(pic.rgb, nullptr);
    EXPECT_EQ(pic.special, 0);
    for (int y : {0, 5, 63})
        for (int x : {0, 7, 63})
            EXPECT_EQ(Shown(pic, x, y), Converted((uint16_t)((2 * x + 3 * 2 * y) % 200))) << x << "," << y;

    flat_cache["SMALL"] = Pattern(32, 32);
    pic.GetFlat("SMALL");
    ASSERT_NE(pic.rgb, nullptr);
    EXPECT_EQ(Shown(pic, 40, 33), Shown(pic, 8, 1));
    EXPECT_EQ(Shown(pic, 8, 1), Converted((8 + 3) % 200));
}

TEST_F(PicTest, MarkersAndEmptyStates)
{
    UI_Pic pic(0, 0, 64, 64, "Lower");
    W_StoreTexture("WALL", Pattern(8, 8), false);
    pic.GetTex("WALL");
    ASSERT_NE(pic.rgb, nullptr);

    pic.GetTex("-");
    EXPECT_EQ(pic.rgb, nullptr);
    EXPECT_EQ(pic.special, 0);
    EXPECT_STREQ(pic.label(), "Lower");
    EXPECT_EQ(pic.color(), (Fl_Color)45);

    pic.GetTex("#1234");
    EXPECT_EQ(pic.special, 3);
    EXPECT_STREQ(pic.label(), "?");
    pic.GetTex("NOSUCH");
    EXPECT_EQ(pic.special, 1);
    EXPECT_EQ(pic.color(), (Fl_Color)223);
    pic.MarkMissing();
    EXPECT_EQ(pic.special, 2);
    EXPECT_STREQ(pic.label(), "!");
    pic.GetFlat("NOSUCH");
    EXPECT_EQ(pic.special, 1);

    // selection changes only the flag
    pic.Selected(true);
    EXPECT_TRUE(pic.selected);
    pic.Selected(false);
    EXPECT_FALSE(pic.selected);
}

TEST_F(PicTest, SpritesAreFittedIntoTheBoxWithABlackBorder)
{
    // a small sprite is enlarged until its larger side is 0.4 of the box: 20 px in 100 -> twice
    Image16_c *small = Pattern(20, 20);
    AddSprite(5001, small, 1.0f);
    UI_Pic pic(0, 0, 100, 100, "Sprite");
    pic.GetSprite(5001, (Fl_Color)45);
    ASSERT_NE(pic.rgb, nullptr);
    // centred: source x = x / 2 - 15
    EXPECT_EQ(Shown(pic, 30, 30), Converted(0));
    EXPECT_EQ(Shown(pic, 33, 30), Converted(1));
    EXPECT_EQ(Shown(pic, 69, 69), Converted((19 + 3 * 19) % 200));
    uchar r, g, b;
    Fl::get_color((Fl_Color)45, r, g, b);
    EXPECT_EQ(Shown(pic, 20, 50), ((uint32_t)r << 16) | ((uint32_t)g << 8) | b);
    for (int i : {0, 50, 99})
    {
        EXPECT_EQ(Shown(pic, i, 0), 0u);
        EXPECT_EQ(Shown(pic, 0, i), 0u);
        EXPECT_EQ(Shown(pic, 99, i), 0u);
        EXPECT_EQ(Shown(pic, i, 99), 0u);
    }

    // a wide one is shrunk until it fits: 200 x 50 in 100 -> by 2, source x = 2 x
    AddSprite(5002, Pattern(200, 50), 1.0f);
    pic.GetSprite(5002, (Fl_Color)56);
    ASSERT_NE(pic.rgb, nullptr);
    EXPECT_EQ(Shown(pic, 10, 40), Converted((uint16_t)((20 + 3 * (2 * 40 - 75)) % 200)));
}

TEST_F(PicTest, ASpriteScaleThatIsNotPositiveCountsAsOne)
{
    for (float scale : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), INFINITY})
    {
        int type = 5100 + (int)std::fpclassify(scale) + (scale < 0 ? 10 : 0);
        AddSprite(type, Pattern(20, 20), scale);
        AddSprite(type + 50, Pattern(20, 20), 1.0f);
        UI_Pic a(0, 0, 100, 100), b(0, 0, 100, 100);
        a.GetSprite(type, (Fl_Color)45);
        b.GetSprite(type + 50, (Fl_Color)45);
        ASSERT_NE(a.rgb, nullptr) << scale;
        EXPECT_EQ(memcmp(a.rgb->array, b.rgb->array, 100 * 100 * 3), 0) << scale;
    }
    UI_Pic pic(0, 0, 100, 100);
    pic.GetSprite(31999, (Fl_Color)45); // no picture
    EXPECT_EQ(pic.special, 1);
}

TEST(NombreTest, TextAndColoursFollowTheSelection)
{
    UI_Nombre n(0, 0, 280, 28, "Thing");
    EXPECT_STREQ(n.label(), "No Thing    / 0\n");
    EXPECT_EQ(n.labelcolor(), (Fl_Color)47);
    n.SetTotal(100);
    n.SetIndex(5);
    EXPECT_STREQ(n.label(), "Thing #5    / 100\n");
    EXPECT_EQ(n.labelcolor(), (Fl_Color)95);
    Fl_Color theme = n.color();
    EXPECT_TRUE(theme == 33 || theme == 35);
    n.SetSelected(1);
    EXPECT_EQ(n.color(), (Fl_Color)216);
    n.SetSelected(4);
    EXPECT_STREQ(n.label(), "Thing #5    + 3 more\n");
    EXPECT_EQ(n.color(), (Fl_Color)88);
    n.SetIndex(-1);
    EXPECT_STREQ(n.label(), "No Thing    / 100\n");
    EXPECT_EQ(n.color(), theme);
}

TEST(DynInputTest, SecondCallbackRunsOnEveryKeyAndPaste)
{
    UI_DynInput in(0, 0, 100, 24);
    int calls = 0;
    in.dyn_data = &calls;
    in.dyn_callback = [](Fl_Widget *, void *data) { ++*(int *)data; };
    in.value("abc");
    in.position(3);

    Fl::e_keysym = FL_BackSpace;
    Fl::e_text = (char *)"";
    Fl::e_length = 0;
    in.handle(FL_KEYBOARD);
    EXPECT_STREQ(in.value(), "ab");
    EXPECT_EQ(calls, 1);

    Fl::e_keysym = 'x';
    Fl::e_text = (char *)"x";
    Fl::e_length = 1;
    in.handle(FL_KEYBOARD);
    EXPECT_STREQ(in.value(), "abx");
    EXPECT_EQ(calls, 2);

    Fl::e_text = (char *)"yz";
    Fl::e_length = 2;
    in.handle(FL_PASTE);
    EXPECT_STREQ(in.value(), "abxyz");
    EXPECT_EQ(calls, 3);

    in.handle(FL_FOCUS);
    EXPECT_EQ(calls, 3);
}
