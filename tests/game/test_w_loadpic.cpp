// Picture lumps: format sniffing, patch drawing into smaller targets and past the lump's end, and the
// PNG, JPEG and TGA decoders on small pictures made here, whole and broken.
#include "document/w_wad.h"
#include "game/im_img.h"
#include "game/m_palette.h"
#include "game/w_loadpic.h"
#include "support/pic_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
ImageFormat Sniff(const std::string &bytes)
{
    return W_SniffImageBytes((const uint8_t *)bytes.data(), (int)bytes.size());
}

// The bytes in a buffer of exactly their size, so that a read past the end is a sanitizer report.
std::vector<uint8_t> Exact(const std::string &bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool DrawPatch(Image16_c &img, const std::string &bytes, int x, int y, int *w = nullptr, int *h = nullptr)
{
    std::vector<uint8_t> data = Exact(bytes);
    return W_DrawPatchData(img, data.data(), (int)data.size(), "TESTPAT", x, y, w, h);
}

// A pixel value that tells its column and row apart (never 255).
int Coded(int x, int y)
{
    return (x * 16 + y) % 250;
}

std::string Tga24(int w, int h)
{
    std::string t(18, 0);
    t[2] = 2;
    t[12] = (char)w;
    t[14] = (char)h;
    t[16] = 24;
    t[17] = 0x20; // top row first
    for (int i = 0; i < w * h; i++)
        t += std::string("\x10\x20\x30", 3); // B, G, R
    return t;
}
} // namespace

TEST(PictureSniff, FormatsFromTheFirstBytes)
{
    std::string patch = BuildPatch(2, 3, Coded);
    std::string png = BuildPNG(1, 1, {1, 2, 3, 255});
    std::string bad_png = png;
    bad_png[5] = 11;
    std::string exif = SmallJPEG();
    exif.replace(6, 2, "Ex");
    std::string four_wide = LE16(4) + LE16(1) + std::string(12, 0); // 4 * width == length

    struct Case
    {
        const char *what;
        std::string bytes;
        ImageFormat want;
    } cases[] = {
        {"patch", patch, 'd'},
        {"patch cut to 19 bytes", patch.substr(0, 19), 0},
        {"png", png, 'p'},
        {"png with a wrong sixth byte", bad_png, 0},
        {"jfif", SmallJPEG(), 'j'},
        {"exif", exif, 'j'},
        {"gif", "GIF89a" + std::string(14, 0), 'g'},
        {"gif of an unknown version", "GIF86a" + std::string(14, 0), 0},
        {"dds", "DDS \x7C" + std::string(15, 0), 's'},
        {"tga", Tga24(2, 2), 't'},
        {"patch whose offsets fill the lump", four_wide, 0},
        {"zeros", std::string(64, 0), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sniff(c.bytes), c.want) << c.what;
}

TEST(PatchDrawing, ClipsToTheTargetAndSubstitutesIndex255)
{
    pal_trans_sub = 7;

    // 20 rows drawn at y = 10 into 16 rows: only the first 6 rows show.
    Image16_c tall(4, 16);
    int w = 0, h = 0;
    ASSERT_TRUE(DrawPatch(tall, BuildPatch(4, 20, Coded), 0, 10, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 20);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 4; x++)
            EXPECT_EQ(tall.pixels[y * 4 + x], y < 10 ? IMG_TRANSPARENT : Coded(x, y - 10)) << x << "," << y;

    // Wider than the target and placed at x = -3: its column 3 lands in column 0.
    Image16_c wide(5, 2);
    ASSERT_TRUE(DrawPatch(wide, BuildPatch(12, 2, Coded), -3, 0));
    for (int x = 0; x < 5; x++)
        EXPECT_EQ(wide.pixels[x], Coded(x + 3, 0)) << x;

    // Gaps stay transparent; a real pixel 255 becomes the substitute.
    auto holes = [](int x, int y) { return y == 1 ? -1 : (x == 1 && y == 2) ? 255 : Coded(x, y); };
    Image16_c empty;
    ASSERT_TRUE(DrawPatch(empty, BuildPatch(2, 3, holes), 0, 0));
    ASSERT_EQ(empty.width, 2);
    ASSERT_EQ(empty.height, 3);
    EXPECT_EQ(empty.pixels[2], IMG_TRANSPARENT);
    EXPECT_EQ(empty.pixels[3], IMG_TRANSPARENT);
    EXPECT_EQ(empty.pixels[5], 7);
    EXPECT_EQ(empty.pixels[4], Coded(0, 2));
}

// One column of posts given as (start byte, length); pixel values are the row each pixel should land
// on under the tall-patch reading, modulo 250, so a misplaced post shows as wrong values.
std::string TallColumn(const std::vector<std::pair<int, int>> &posts)
{
    std::string col;
    int top = -1;
    for (const auto &p : posts)
    {
        top = (p.first <= top) ? top + p.first : p.first;
        col += (char)p.first;
        col += (char)p.second;
        col += '\0';
        for (int i = 0; i < p.second; i++)
            col += (char)((top + i) % 250);
        col += '\0';
    }
    return col + (char)255;
}

TEST(PatchDrawing, TallPatchPostsContinueBelowThePreviousPost)
{
    // Column 0: the 300-row layout of tall patches (0/128, 128/126, 126/46 ends at row 300).
    // Column 1: an ordinary column with a gap, read as its bytes say.
    // Column 2: a start equal to the previous one also counts from it (rows 100-109 and 200-209).
    const std::vector<std::vector<std::pair<int, int>>> columns = {
        {{0, 128}, {128, 126}, {126, 46}}, {{0, 10}, {200, 20}}, {{100, 10}, {100, 10}}};
    std::string head = LE16(3) + LE16(300) + LE16(0) + LE16(0);
    std::string offsets, data;
    for (const auto &c : columns)
    {
        offsets += LE32(8 + 12 + (int)data.size());
        data += TallColumn(c);
    }
    Image16_c img;
    int w = 0, h = 0;
    ASSERT_TRUE(DrawPatch(img, head + offsets + data, 0, 0, &w, &h));
    ASSERT_EQ(img.height, 300);
    auto drawn = [](int x, int y)
    {
        if (x == 0) return true;
        if (x == 1) return y < 10 || (y >= 200 && y < 220);
        return (y >= 100 && y < 110) || (y >= 200 && y < 210);
    };
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 300; y++)
            ASSERT_EQ(img.pixels[y * 3 + x], drawn(x, y) ? y % 250 : IMG_TRANSPARENT) << x << "," << y;

    // Drawn lower into a shorter target, the tail is cut at the target's last row.
    Image16_c shorter(3, 260);
    ASSERT_TRUE(DrawPatch(shorter, head + offsets + data, 0, 10));
    for (int y = 10; y < 260; y++)
        ASSERT_EQ(shorter.pixels[y * 3], (y - 10) % 250) << y;
}

TEST(PatchDrawing, BadColumnOffsetStopsWithTheColumnsDrawnSoFar)
{
    std::string patch = BuildPatch(3, 2, Coded);
    patch.replace(8 + 4 * 1, 4, LE32((int64_t)patch.size())); // column 1 starts at the lump's end
    LogWatch log;
    Image16_c img(3, 2);
    EXPECT_FALSE(DrawPatch(img, patch, 0, 0));
    char line[80];
    snprintf(line, sizeof(line), "WARNING: bad image offset 0x%08x in patch [TESTPAT]",
             (unsigned)patch.size());
    EXPECT_TRUE(log.Has(line));
    EXPECT_EQ(img.pixels[0], Coded(0, 0));
    EXPECT_EQ(img.pixels[1], IMG_TRANSPARENT);

    std::string negative = BuildPatch(1, 1, Coded);
    negative.replace(8, 4, LE32(-4));
    Image16_c img2;
    EXPECT_FALSE(DrawPatch(img2, negative, 0, 0));
    EXPECT_TRUE(log.Has("bad image offset 0xfffffffc"));
}

TEST(PatchDrawing, EveryTruncationStaysInsideTheLump)
{
    // Posts run to the lump's end at every cut; what lies before the cut is drawn, nothing is read after it.
    std::string patch = BuildPatch(3, 40, [](int x, int y) { return (y % 7 == 3) ? -1 : Coded(x, y); });
    for (size_t cut = 0; cut <= patch.size(); cut++)
    {
        Image16_c img(3, 40);
        bool ok = DrawPatch(img, patch.substr(0, cut), 0, 0);
        if (cut == patch.size())
        {
            EXPECT_TRUE(ok);
            for (int y = 0; y < 40; y++)
                EXPECT_EQ(img.pixels[y * 3 + 2], y % 7 == 3 ? IMG_TRANSPARENT : Coded(2, y));
        }
    }
    // A post claiming more pixels than remain draws only those that remain.
    std::string lying =
        LE16(1) + LE16(10) + LE16(0) + LE16(0) + LE32(12) + std::string("\x00\x0a\x00\x05\x06", 5);
    Image16_c img;
    EXPECT_TRUE(DrawPatch(img, lying, 0, 0));
    EXPECT_EQ(img.pixels[0], 5);
    EXPECT_EQ(img.pixels[1], 6);
    EXPECT_EQ(img.pixels[2], IMG_TRANSPARENT);
}

TEST(PictureDecoding, PngPixelsAndTransparency)
{
    std::vector<uint8_t> rgba = {
        255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255, // red, green, blue
        8,   16, 24, 255, 0, 0,   0, 0,   255, 255, 255, 127, // a dark colour, two transparent
    };
    std::string png = BuildPNG(3, 2, rgba);
    std::vector<uint8_t> data = Exact(png);
    Image16_c *img = W_DecodePNGData(data.data(), (int)data.size(), "PIC");
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, 3);
    ASSERT_EQ(img->height, 2);
    const uint16_t want[6] = {0x8000 | 0x7C00, 0x8000 | 0x03E0,
                              0x8000 | 0x001F, (uint16_t)(0x8000 | (1 << 10) | (2 << 5) | 3),
                              IMG_TRANSPARENT, IMG_TRANSPARENT};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(img->pixels[i], want[i]) << i;
    delete img;

    LogWatch log;
    for (size_t cut : {(size_t)8, (size_t)33, png.size() - 13})
    {
        std::vector<uint8_t> part = Exact(png.substr(0, cut));
        Image16_c *none = W_DecodePNGData(part.data(), (int)part.size(), "CUTPNG");
        EXPECT_EQ(none, nullptr) << cut;
        delete none;
    }
    EXPECT_TRUE(log.Has("Failed to decode PNG image in 'CUTPNG' lump."));
}

TEST(PictureDecoding, JpegColoursAndBrokenFiles)
{
    std::string jpg = SmallJPEG();
    std::vector<uint8_t> data = Exact(jpg);
    Image16_c *img = W_DecodeJPEGData(data.data(), (int)data.size(), "PIC");
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, 16);
    ASSERT_EQ(img->height, 8);
    EXPECT_EQ(img->pixels[0], IMG_RGB555(200, 40, 40));
    EXPECT_EQ(img->pixels[16 * 7 + 15], IMG_RGB555(40, 80, 200));
    delete img;

    // Every cut of the file, and a header segment whose length runs far past the data: never a read
    // past the bytes given (the sanitizer build watches), and no picture from the header alone.
    for (size_t cut = 0; cut < jpg.size(); cut++)
    {
        std::vector<uint8_t> part = Exact(jpg.substr(0, cut));
        delete W_DecodeJPEGData(part.data(), (int)part.size(), "CUTJPG");
    }
    std::string lying = jpg.substr(0, 20) + "\xFF\xE1\xFF\xFF" + "Exif";
    std::vector<uint8_t> part = Exact(lying);
    LogWatch log;
    EXPECT_EQ(W_DecodeJPEGData(part.data(), (int)part.size(), "LONGSEG"), nullptr);
    EXPECT_TRUE(log.Has("Failed to decode JPEG image in 'LONGSEG' lump."));
}

TEST(PictureDecoding, GreyPngIsReportedNotDroppedSilently)
{
    // The toolkit hands a grey PNG over with one channel (grey JPEGs come as RGB); we take only RGB
    // and RGBA, and must say so.
    std::vector<uint8_t> png = Exact(BuildGreyPNG(2, 2, {10, 20, 30, 40}));
    LogWatch log;
    EXPECT_EQ(W_DecodePNGData(png.data(), (int)png.size(), "GREYPNG"), nullptr);
    EXPECT_TRUE(log.Has("PNG image in 'GREYPNG' lump is not RGB or RGBA (1 channels)."));
}

TEST(PictureDecoding, HugeClaimedSizesAreRefusedBeforeDecoding)
{
    // A 1 x 1 PNG whose header says 5000 x 5000, and the JPEG with a frame of 5000 x 5000.
    std::string png = BuildPNG(1, 1, {1, 2, 3, 255});
    png.replace(16, 8, std::string("\0\0\x13\x88\0\0\x13\x88", 8));
    std::string jpg = SmallJPEG();
    size_t sof = jpg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpg.replace(sof + 5, 4, "\x13\x88\x13\x88");
    std::string wide = SmallJPEG();
    wide.replace(sof + 7, 2, "\x10\x00"); // 4096 x 8 is allowed

    LogWatch log;
    std::vector<uint8_t> p = Exact(png), j = Exact(jpg), k = Exact(wide);
    EXPECT_EQ(W_DecodePNGData(p.data(), (int)p.size(), "BIGPNG"), nullptr);
    EXPECT_EQ(W_DecodeJPEGData(j.data(), (int)j.size(), "BIGJPG"), nullptr);
    EXPECT_TRUE(log.Has("WARNING: picture in 'BIGPNG' lump is too large (5000x5000)"));
    EXPECT_TRUE(log.Has("WARNING: picture in 'BIGJPG' lump is too large (5000x5000)"));
    delete W_DecodeJPEGData(k.data(), (int)k.size(), "WIDEJPG");
    EXPECT_FALSE(log.Has("'WIDEJPG' lump is too large"));

    // The decoder skips stray bytes between segments to find the frame header, so the size check
    // must find it there too.
    std::string stray = jpg;
    stray.insert(sof, "\x01\x01\x01");
    std::vector<uint8_t> st = Exact(stray);
    EXPECT_EQ(W_DecodeJPEGData(st.data(), (int)st.size(), "STRAYJPG"), nullptr);
    EXPECT_TRUE(log.Has("WARNING: picture in 'STRAYJPG' lump is too large (5000x5000)"));
}

TEST(PictureLumps, EachFormatThroughItsLump)
{
    pal_trans_sub = 7;
    std::string bad_tga = Tga24(2, 2);
    bad_tga[16] = 16; // true colour with 16 bits is refused by the reader
    TestWads wads;
    Wad_file *w = wads.Add({{"PATCH", BuildPatch(2, 2, Coded)},
                            {"PNG", BuildPNG(1, 1, {0, 0, 255, 255})},
                            {"JPEG", SmallJPEG()},
                            {"TGA", Tga24(2, 1)},
                            {"BADTGA", bad_tga},
                            {"GIF", "GIF87a" + std::string(30, 0)},
                            {"SHORT", std::string(19, 1)}});
    ASSERT_NE(w, nullptr);

    // Pasted onto an existing picture at an offset, and reported in its own size.
    Image16_c img(4, 4);
    int pw = 0, ph = 0;
    ASSERT_TRUE(W_DrawLumpPicture(img, w->FindLump("PATCH"), "PATCH", 1, 1, &pw, &ph));
    EXPECT_EQ(pw, 2);
    EXPECT_EQ(img.pixels[1 * 4 + 1], Coded(0, 0));
    EXPECT_EQ(img.pixels[2 * 4 + 2], Coded(1, 1));
    ASSERT_TRUE(W_DrawLumpPicture(img, w->FindLump("PNG"), "PNG", 3, 0, &pw, &ph));
    EXPECT_EQ(pw, 1);
    EXPECT_EQ(img.pixels[3], 0x8000 | 0x1F);
    ASSERT_TRUE(W_DrawLumpPicture(img, w->FindLump("TGA"), "TGA", 0, 3, &pw, &ph));
    EXPECT_EQ(img.pixels[3 * 4 + 1], IMG_RGB555(0x30, 0x20, 0x10));

    Image16_c fresh;
    ASSERT_TRUE(W_DrawLumpPicture(fresh, w->FindLump("JPEG"), "JPEG", 0, 0, &pw, &ph));
    EXPECT_EQ(fresh.width, 16);
    EXPECT_EQ(ph, 8);

    struct Refused
    {
        const char *lump;
        const char *line;
    } refused[] = {
        {"SHORT", "Unknown image format in 'SHORT' lump"},
        {"GIF", "Unsupported image format in 'GIF' lump"},
        {"BADTGA", "Failed to decode TGA image in 'BADTGA' lump."},
    };
    for (const Refused &r : refused)
    {
        LogWatch log;
        Image16_c none;
        EXPECT_FALSE(W_DrawLumpPicture(none, w->FindLump(r.lump), r.lump, 0, 0, nullptr, nullptr)) << r.lump;
        EXPECT_TRUE(log.Has(r.line)) << r.lump;
        EXPECT_EQ(none.pixels, nullptr) << r.lump;
    }
}
