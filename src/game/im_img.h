// Image16_c, the editor's one picture type (palette indices, transparency and 5-5-5 colours in 16-bit
// pixels), its OpenGL upload, and the built-in pictures: markers, substitute sprites and digit fonts.
#ifndef VARNEL_IM_IMG_H
#define VARNEL_IM_IMG_H

#include <cstdint>
#include <vector>

class Fl_Image;

// Pixel values: 0..254 palette indices, 255 transparent, 0x8000 | RGB555 a direct colour.
const uint16_t IMG_TRANSPARENT = 255;

static inline uint16_t IMG_RGB555(int r, int g, int b)
{
    return (uint16_t)(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

class Image16_c
{
  public:
    uint16_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    unsigned int gl_tex = 0;

    Image16_c() = default;
    Image16_c(int w, int h);
    ~Image16_c();
    Image16_c(const Image16_c &) = delete;
    Image16_c &operator=(const Image16_c &) = delete;

    const uint16_t *pixel_data() const { return pixels; }
    uint16_t *pixel_data_rw() { return pixels; }

    // Resizes (every pixel transparent); a zero side leaves an empty picture.
    void set_size(int w, int h);
    // Copies src onto this picture at (x, y), skipping transparent pixels and what falls outside.
    void compose(const Image16_c *src, int x, int y);
    // New copy with every visible pixel a random index of the game's "invis" colour range.
    Image16_c *invis_copy() const;
    // New copy with the palette range src1..src2 spread onto targ1..targ2.
    Image16_c *color_remap(int src1, int src2, int targ1, int targ2) const;

    // The texture buffer upload_gl sends: tex_w x tex_h B,G,R,A bytes, rows bottom-up.
    std::vector<uint8_t> BuildGLBuffer(int *tex_w, int *tex_h) const;
    // Creates and fills the OpenGL texture.
    void upload_gl();
    // Binds the texture, uploading it first when needed.
    void bind_gl();
    // Forgets the texture, deleting it when can_delete.
    void drop_gl(bool can_delete);
};

// Deletes a picture owned by a cache or kept by this module, releasing its GL texture first; null is fine.
void IM_DeletePicture(Image16_c *img);

// From a decoded toolkit picture of depth 3 or 4; null otherwise.
Image16_c *IM_FromToolkitRGB(Fl_Image *img);
// From 0xRRGGBBAA pixels (alpha below 128 is transparent).
Image16_c *IM_FromRGBA32(const uint32_t *pixels, int w, int h);
// Character art: ' ' transparent, 'a' + i the palette index nearest to colours[i] (0xRRGGBB00).
Image16_c *IM_FromCharArt(int w, int h, const char *rows[], const uint32_t *colours, int ncolours);
// Character art in the digit fonts' shades 'a'..'t'.
Image16_c *IM_BuildDigitFont(int w, int h, const char *rows[]);
// 64 x 64 tile of a 16 x 16 pattern, each cell 2 x 2 pixels.
Image16_c *IM_PatternTile64(const uint8_t *pattern, int bg, int fg);

// Kept built-in pictures (owned by this module).
Image16_c *IM_BuiltinMissing();
Image16_c *IM_BuiltinUnknownTex();
Image16_c *IM_BuiltinUnknownFlat();
Image16_c *IM_BuiltinSpecial();
Image16_c *IM_BuiltinUnknownSprite();
Image16_c *IM_DigitFontSmall();
Image16_c *IM_DigitFontLarge();
// Forgets the GL textures of the kept pictures, deleting them in the current context when can_delete.
void IM_DropBuiltinGLIds(bool can_delete = false);
// Marks the coloured kept pictures for rebuilding (after a new palette).
void IM_ResetBuiltinColours();

// New substitute sprite pictures, owned by the caller.
Image16_c *IM_BuiltinDogs();
Image16_c *IM_BuiltinLightMarker();
Image16_c *IM_BuiltinTriangle(int r, int g, int b);

// Cell widths of the digit fonts (14 glyphs: 0-9 : . - degree).
const int IM_FONT_SMALL_CELL = 11;
const int IM_FONT_LARGE_CELL = 14;

#endif
