// 16-bit pictures and the built-in pictures. The GL upload is split in two: BuildGLBuffer makes the
// pixel buffer (testable without a display), upload_gl hands it to OpenGL.
#include "game/im_img.h"

#include "document/m_log.h"
#include "game/im_art.h"
#include "game/m_game.h"
#include "game/m_palette.h"

#include <FL/Fl_Image.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifndef GL_BGRA
// OpenGL headers that stop at version 1.1 lack this constant and the next, so both are supplied
// when absent.
#define GL_BGRA 0x80E1
#endif
#ifndef GL_UNSIGNED_INT_8_8_8_8_REV
#define GL_UNSIGNED_INT_8_8_8_8_REV 0x8367
#endif

// set_size compares against the current size and deletes the current pixels, so these members must
// hold their starting values before the body runs. A size of zero or less gives a picture with
// null pixels.
Image16_c::Image16_c(int w, int h)
{
    set_size(w, h);
}

// Frees the pixels only. A texture made by upload_gl has to go through drop_gl first, which
// IM_DeletePicture does; a plain delete would lose its id.
Image16_c::~Image16_c()
{
    delete[] pixels;
}

// Asking for the present size keeps the old contents; any other size discards them and leaves the
// picture fully transparent.
void Image16_c::set_size(int w, int h)
{
    if (w == width && h == height) return;
    delete[] pixels;
    pixels = nullptr;
    width = height = 0;
    if (w <= 0 || h <= 0) return;
    width = w;
    height = h;
    // The product is taken in size_t because two large ints could overflow. The ten spare elements
    // are filled as transparent too, so scans must stop at width * height.
    size_t count = (size_t)w * (size_t)h + 10;
    pixels = new uint16_t[count];
    std::fill(pixels, pixels + count, IMG_TRANSPARENT);
}

// Draws src over this picture with its top left corner at x, y, which may lie outside. Transparent
// source pixels leave what is below them. With x = -3, source columns 0 to 2 are skipped and
// column 3 lands in column 0.
void Image16_c::compose(const Image16_c *src, int x, int y)
{
    if (!src || !src->pixels || !pixels) return;
    for (int sy = 0; sy < src->height; sy++)
    {
        int ty = y + sy;
        if (ty < 0 || ty >= height) continue;
        const uint16_t *s = src->pixels + (size_t)sy * src->width;
        uint16_t *d = pixels + (size_t)ty * width;
        for (int sx = 0; sx < src->width; sx++)
        {
            int tx = x + sx;
            if (tx < 0 || tx >= width || s[sx] == IMG_TRANSPARENT) continue;
            d[tx] = s[sx];
        }
    }
}

// A colour of the definition files as a pixel: the files may give any number, but a pixel must stay a
// palette index (a number past 255 would read as a direct colour or index past the palette), and a
// real index 255 is the transparent substitute, as the loaders store it.
static uint16_t GameColourPixel(int colour)
{
    // For example, -5 becomes 0, while 300 is first cut to 255 and then replaced by pal_trans_sub.
    int index = std::min(std::max(colour, 0), 255);
    return index == 255 ? pal_trans_sub : (uint16_t)index;
}

// Keeps the outline and replaces every covered pixel by a random index from the invisibility
// range, so two copies of one picture differ. The caller owns the result.
Image16_c *Image16_c::invis_copy() const
{
    Image16_c *res = new Image16_c(width, height);
    // limited to the palette first, so that the range size cannot overflow either
    int lo = std::min(std::max(game_misc.invis_colors[0], 0), 255);
    int hi = std::min(std::max(game_misc.invis_colors[1], 0), 255);
    // A reversed range would give zero or less, and zero would divide by zero in the modulo below.
    // With lo 100 and hi 90 the size becomes 1 and every pixel gets index 100.
    int range = std::max(1, hi - lo + 1);
    size_t count = (size_t)width * height;
    for (size_t i = 0; i < count; i++)
        if (pixels[i] != IMG_TRANSPARENT) res->pixels[i] = GameColourPixel(lo + (rand() >> 4) % range);
    return res;
}

// Returns a new picture in which pixels within src1..src2 are spread over targ1..targ2; values
// outside the source range are copied unchanged. Both ranges include their ends and must not be
// reversed.
Image16_c *Image16_c::color_remap(int src1, int src2, int targ1, int targ2) const
{
    SYS_ASSERT(src1 <= src2);
    SYS_ASSERT(targ1 <= targ2);
    Image16_c *res = new Image16_c(width, height);
    size_t count = (size_t)width * height;
    for (size_t i = 0; i < count; i++)
    {
        int c = pixels[i];
        // Multiplying before dividing keeps the steps of a shorter target range. Mapping 16..31 to
        // 40..47 sends 21 to 40 + 8 * 5 / 16 = 42, and 31 to 40 + 8 * 15 / 16 = 47.
        if (c >= src1 && c <= src2) c = targ1 + (targ2 - targ1 + 1) * (c - src1) / (src2 - src1 + 1);
        res->pixels[i] = (uint16_t)c;
    }
    return res;
}

// 64 stays 64 and 65 gives 128. The argument must not exceed 2^30, the largest power of two an int
// can hold.
static int PowerOfTwoAtLeast(int n)
{
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The buffer starts as zeros, so whatever isn't written stays fully transparent. A 40 x 60 picture
// with holes becomes 64 x 64 with 24 clear columns and 4 clear rows; an empty picture yields a
// single clear pixel.
std::vector<uint8_t> Image16_c::BuildGLBuffer(int *tex_w, int *tex_h) const
{
    int tw = PowerOfTwoAtLeast(std::max(width, 1));
    int th = PowerOfTwoAtLeast(std::max(height, 1));
    *tex_w = tw;
    *tex_h = th;
    std::vector<uint8_t> buf((size_t)tw * th * 4, 0);
    if (!pixels) return buf;

    size_t count = (size_t)width * height;
    // The search ends at count: the spare elements behind the picture are transparent, and
    // including them would make every picture look as if it had holes.
    bool has_trans = std::find(pixels, pixels + count, IMG_TRANSPARENT) != pixels + count;

    // A picture with holes is drawn once; a solid one repeats to fill the texture, so tiled walls
    // and flats wrap seamlessly at the power-of-two size.
    int fill_w = has_trans ? width : tw;
    int fill_h = has_trans ? height : th;

    for (int k = 0; k < fill_h; k++)
    {
        // buffer row k holds picture row height-1-k: rows go in bottom-up
        int row = (height - 1 - k) % height;
        // In C++ the remainder of a negative number is negative. With height 48 and a texture
        // height of 64, k = 47 gives row 0, and k = 48 gives -1, corrected to 47, so the repeat
        // starts again at the bottom row.
        if (row < 0) row += height;
        const uint16_t *src = pixels + (size_t)row * width;
        uint8_t *dest = &buf[(size_t)k * tw * 4];
        for (int j = 0; j < fill_w; j++)
        {
            uint16_t pix = src[j % width];
            uint8_t *p = dest + j * 4;
            // Tested before decoding, as the marker would otherwise be read as a colour; the four
            // zero bytes stay.
            if (pix == IMG_TRANSPARENT) continue;
            int r, g, b;
            // The top bit marks a direct colour with five bits per channel, widened through
            // ramp5_view. Without it the pixel is a palette index, and pal_view holds red in its
            // highest byte.
            if (pix & 0x8000)
            {
                r = ramp5_view[(pix >> 10) & 31];
                g = ramp5_view[(pix >> 5) & 31];
                b = ramp5_view[pix & 31];
            }
            else
            {
                uint32_t col = pal_view[pix & 255];
                r = (col >> 24) & 255;
                g = (col >> 16) & 255;
                b = (col >> 8) & 255;
            }
            p[0] = (uint8_t)b;
            p[1] = (uint8_t)g;
            p[2] = (uint8_t)r;
            p[3] = 255;
        }
    }
    return buf;
}

// Makes a new texture id each time without deleting an earlier one, so it is meant for a picture
// whose gl_tex is 0, as bind_gl checks. A GL context must be current.
void Image16_c::upload_gl()
{
    int tw, th;
    std::vector<uint8_t> buf = BuildGLBuffer(&tw, &th);
    // Rows are tw * 4 bytes without padding; an alignment of 8 left set elsewhere would misread a
    // texture one pixel wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint id = 0;
    glGenTextures(1, &id);
    gl_tex = id;
    glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter expects mipmaps, and with only level 0 supplied the texture
    // would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The reversed packed type reads each pixel as a 32-bit word with alpha on top, which on a
    // little-endian machine matches the byte order blue, green, red, alpha of the buffer.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buf.data());
}

// The texture is bound on return in both cases, since upload_gl binds what it creates. Pixels
// changed after the upload don't show until drop_gl has cleared the id.
void Image16_c::bind_gl()
{
    if (gl_tex == 0)
        upload_gl();
    else
        glBindTexture(GL_TEXTURE_2D, gl_tex);
}

// With can_delete false no GL call is made and the id is merely forgotten, which suits ids whose
// context is gone. The next bind_gl uploads again.
void Image16_c::drop_gl(bool can_delete)
{
    if (can_delete && gl_tex != 0)
    {
        GLuint id = gl_tex;
        glDeleteTextures(1, &id);
    }
    gl_tex = 0;
}

void IM_DeletePicture(Image16_c *img)
{
    if (!img) return;
    img->drop_gl(true);
    delete img;
}

// Gives a new picture, or null when the image has no data, is empty or isn't 3 or 4 bytes deep.
// Alpha is reduced to a yes or no at 128.
Image16_c *IM_FromToolkitRGB(Fl_Image *img)
{
    if (!img || img->count() < 1 || !img->data() || !img->data()[0]) return nullptr;
    int d = img->d();
    if (d != 3 && d != 4) return nullptr;
    int w = img->w();
    int h = img->h();
    if (w < 1 || h < 1) return nullptr;
    const uint8_t *data = (const uint8_t *)img->data()[0];
    Image16_c *res = new Image16_c(w, h);
    size_t stride =
        img->ld() ? (size_t)img->ld() : (size_t)d * (size_t)w; // ld is bytes per row, 0 for packed
    for (int y = 0; y < h; y++)
    {
        const uint8_t *src = data + stride * y;
        uint16_t *dest = res->pixels + (size_t)y * w;
        for (int x = 0; x < w; x++, src += d)
        {
            // The depth is tested first: with 3 bytes a pixel, src[3] belongs to the next pixel,
            // or lies past the data at the last one.
            if (d == 3 || src[3] >= 128)
                dest[x] = IMG_RGB555(src[0], src[1], src[2]);
            else
                dest[x] = IMG_TRANSPARENT;
        }
    }
    return res;
}

// Red is the highest byte and alpha the lowest, so 0xFF0000FF is opaque red. Pixels with alpha
// below 128 keep the transparency set by the constructor.
Image16_c *IM_FromRGBA32(const uint32_t *pixels, int w, int h)
{
    Image16_c *res = new Image16_c(w, h);
    size_t count = (size_t)w * h;
    for (size_t i = 0; i < count; i++)
    {
        uint32_t p = pixels[i];
        if ((p & 255) >= 128) res->pixels[i] = IMG_RGB555((p >> 24) & 255, (p >> 16) & 255, (p >> 8) & 255);
    }
    return res;
}

// Stores nearest palette indices, so the palette must be loaded first, and a picture made before a
// palette change keeps its old indices.
Image16_c *IM_FromCharArt(int w, int h, const char *rows[], const uint32_t *colours, int ncolours)
{
    Image16_c *res = new Image16_c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            int ch = ((unsigned char)rows[y][x]) & 127;
            if (ch == ' ') continue;
            int idx = ch - 'a';
            if (idx < 0 || idx >= ncolours) FatalError("Bad character (dec #%d) in built-in image.\n", ch);
            uint32_t c = colours[idx];
            res->pixels[(size_t)y * w + x] =
                PAL_NearestIndex((c >> 24) & 255, (c >> 16) & 255, (c >> 8) & 255);
        }
    return res;
}

static const uint8_t font_shades[20] = {0,   22,  36,  50,  63,  76,  88,  101, 114, 126,
                                        139, 152, 164, 176, 188, 201, 214, 226, 239, 252};

// Pixels are direct colours rather than palette indices, so a built font remains valid when the
// palette changes.
Image16_c *IM_BuildDigitFont(int w, int h, const char *rows[])
{
    Image16_c *res = new Image16_c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
        {
            int ch = ((unsigned char)rows[y][x]) & 127;
            if (ch == ' ') continue;
            if (ch < 'a' || ch > 't') FatalError("Bad character (dec #%d) in built-in font.\n", ch);
            int v = font_shades[ch - 'a'];
            // The factors tint the shade towards blue and the shift leaves five bits. For 't', 252
            // gives red 8, green 27 and blue 31, which is pixel 0xA37F.
            res->pixels[(size_t)y * w + x] =
                (uint16_t)(0x8000 | (((v * 68) >> 11) << 10) | (((v * 221) >> 11) << 5) | ((v * 255) >> 11));
        }
    return res;
}

// The "!" and "?" markers, 16 x 16, non-zero = set.
static uint8_t missing_pattern[256];
// All zero until InitPatterns has run, which is why each builder calls that first.
static uint8_t unknown_pattern[256];

static void DecodePattern(uint8_t *dest, const char *art[16])
{
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++)
            dest[r * 16 + c] = (art[r][c] == 'X') ? 1 : 0;
}

static void InitPatterns()
{
    static bool done = false;
    if (done) return;
    done = true;
    static const char *excl[16] = {
        "................", "................", "......XXX.......", ".....XXXXX......",
        ".....XXXXX......", ".....XXXXX......", ".....XXXXX......", "......XXX.......",
        "......XXX.......", "......XXX.......", "......XXX.......", "................",
        "................", "......XXX.......", "......XXX.......", "................",
    };
    static const char *quest[16] = {
        "................", "....XXXXXXXX....", "...XXXXXXXXXX...", "..XXXX.....XXX..",
        "...XX......XXX..", "..........XXX...", ".........XXX....", "........XXX.....",
        ".......XXX......", "......XXX.......", "......XXX.......", "................",
        "................", "......XXX.......", "......XXX.......", "................",
    };
    DecodePattern(missing_pattern, excl);
    DecodePattern(unknown_pattern, quest);
}

// Each pattern cell covers 2 x 2 pixels and the pattern appears twice in each direction: row 37
// gives 37 >> 1 = 18, and 18 & 15 = 2.
Image16_c *IM_PatternTile64(const uint8_t *pattern, int bg, int fg)
{
    Image16_c *res = new Image16_c(64, 64);
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++)
            res->pixels[r * 64 + c] = (uint16_t)(pattern[((r >> 1) & 15) * 16 + ((c >> 1) & 15)] ? fg : bg);
    return res;
}

namespace
{
// A kept picture with the colour it was built with; -1 means build again.
struct kept_image_c
{
    Image16_c *img = nullptr;
    int colour = -1;

    // A change of colour deletes the old picture along with its texture, so pointers from earlier
    // calls become invalid; callers should fetch the picture anew instead of storing it.
    Image16_c *Get(int want, Image16_c *(*build)(int))
    {
        if (img && colour == want) return img;
        IM_DeletePicture(img);
        img = build(want);
        colour = want;
        return img;
    }
};

kept_image_c kept_missing, kept_unknown_tex, kept_unknown_flat, kept_special, kept_unknown_sprite;
Image16_c *font_small = nullptr;
Image16_c *font_large = nullptr;
} // namespace

static Image16_c *BuildMissing(int colour)
{
    InitPatterns();
    return IM_PatternTile64(missing_pattern, GameColourPixel(colour), 0);
}

static Image16_c *BuildUnknown(int colour)
{
    InitPatterns();
    return IM_PatternTile64(unknown_pattern, GameColourPixel(colour), 0);
}

static Image16_c *BuildSpecial(int)
{
    InitPatterns();
    return IM_PatternTile64(unknown_pattern, PAL_NearestIndex(192, 0, 192), PAL_NearestIndex(255, 255, 255));
}

// Draws the pattern once at four times its size and leaves the rest transparent, so unlike the
// wall and flat tiles it has no background.
static Image16_c *BuildUnknownSprite(int colour)
{
    InitPatterns();
    Image16_c *res = new Image16_c(64, 64);
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++)
            if (unknown_pattern[(r >> 2) * 16 + (c >> 2)]) res->pixels[r * 64 + c] = GameColourPixel(colour);
    return res;
}

Image16_c *IM_BuiltinMissing()
{
    return kept_missing.Get(game_misc.missing_color, BuildMissing);
}

Image16_c *IM_BuiltinUnknownTex()
{
    return kept_unknown_tex.Get(game_misc.unknown_tex_color, BuildUnknown);
}

Image16_c *IM_BuiltinUnknownFlat()
{
    return kept_unknown_flat.Get(game_misc.unknown_flat_color, BuildUnknown);
}

// Its colours depend only on the palette, so it is rebuilt only after a palette load.
Image16_c *IM_BuiltinSpecial()
{
    return kept_special.Get(0, BuildSpecial);
}

Image16_c *IM_BuiltinUnknownSprite()
{
    // Zero counts as not set and falls back to the texture colour.
    int colour = game_misc.unknown_thing_color ? game_misc.unknown_thing_color : game_misc.unknown_tex_color;
    return kept_unknown_sprite.Get(colour, BuildUnknownSprite);
}

// Built at the first call and then kept, so the caller must not delete it.
Image16_c *IM_DigitFontSmall()
{
    if (!font_small) font_small = IM_BuildDigitFont(14 * IM_FONT_SMALL_CELL, 14, small_font_art);
    return font_small;
}

Image16_c *IM_DigitFontLarge()
{
    if (!font_large) font_large = IM_BuildDigitFont(14 * IM_FONT_LARGE_CELL, 19, large_font_art);
    return font_large;
}

// Covers the kept pictures and both fonts. The dog, light marker and triangle are new pictures at
// each call and belong to their callers.
void IM_DropBuiltinGLIds(bool can_delete)
{
    for (kept_image_c *k :
         {&kept_missing, &kept_unknown_tex, &kept_unknown_flat, &kept_special, &kept_unknown_sprite})
        if (k->img) k->img->drop_gl(can_delete);
    if (font_small) font_small->drop_gl(can_delete);
    if (font_large) font_large->drop_gl(can_delete);
}

// Only marks the pictures as outdated; the next Get deletes and rebuilds each one. Call it after
// the new palette is in place, as the builders look up colours in it.
void IM_ResetBuiltinColours()
{
    for (kept_image_c *k :
         {&kept_missing, &kept_unknown_tex, &kept_unknown_flat, &kept_special, &kept_unknown_sprite})
        k->colour = -1;
}

Image16_c *IM_BuiltinDogs()
{
    static const uint32_t colours[7] = {
        (48u << 24) | (32u << 16) | (32u << 8),
        (148u << 24) | (73u << 16) | (33u << 8),
        0u,
        (132u << 24) | (65u << 16) | (25u << 8),
        (49u << 24) | (24u << 16) | (0u << 8),
        (74u << 24) | (36u << 16) | (0u << 8),
        (99u << 24) | (49u << 16) | (25u << 8),
    };
    return IM_FromCharArt(44, 26, dog_art, colours, 7);
}

Image16_c *IM_BuiltinLightMarker()
{
    Image16_c *res = new Image16_c(11, 11);
    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 11; c++)
        {
            float x = (11 - 2 * c) / 11.0f;
            float y = (11 - 2 * r) / 11.0f;
            float d = sqrtf(x * x + y * y);
            float v = 1.0f / ((d + 0.5f) * (d + 0.5f));
            // Stops where d passes about 0.91, giving a round edge. Row 0 and column 0 have a
            // distance of at least 1 and stay clear; the centre lies between pixels 5 and 6.
            if (v < 0.5f) continue;
            float w = (v - 0.4f) / 0.6f;
            res->pixels[r * 11 + c] = PAL_NearestIndex((int)(w * 255), (int)(w * 235), (int)(w * 90));
        }
    return res;
}

Image16_c *IM_BuiltinTriangle(int r, int g, int b)
{
    Image16_c *res = new Image16_c(32, 32);
    for (int i = 4; i < 32; i++)
        for (int j = i / 2; j <= 32 - i / 2; j++)
        {
            if (j >= 32) continue;
            // Counts pixels to the nearer slanted side. At the side brightness is 0.3, so a
            // channel of 255 becomes 76; from 10 pixels inwards it is full. The shape narrows from
            // columns 2..30 in row 4 to 15..17 in row 31.
            int e = std::min(j - i / 2, 32 - i / 2 - j);
            float x = std::min(e / 14.0f + 0.3f, 1.0f);
            res->pixels[i * 32 + j] = PAL_NearestIndex((int)(x * r), (int)(x * g), (int)(x * b));
        }
    return res;
}
