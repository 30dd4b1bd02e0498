// Picture lumps: recognising a lump's format from its first bytes and drawing it into an Image16_c:
// DOOM patches directly, PNG and JPEG through the toolkit's decoders, TGA through our reader.
#ifndef VARNEL_W_LOADPIC_H
#define VARNEL_W_LOADPIC_H

#include <cstdint>

class Image16_c;
class Lump_c;

// The most pixels a PNG or JPEG picture may have; larger ones are refused before decoding.
const int64_t PICTURE_MAX_PIXELS = 4096 * 4096;

// 'p' PNG, 'j' JPEG, 'g' GIF, 's' DDS, 't' TGA, 'd' DOOM patch, 0 unknown.
typedef char ImageFormat;

// The format of a picture from its first 20 bytes (length: the whole picture's size).
ImageFormat W_SniffImageBytes(const uint8_t *b, int length);
ImageFormat W_SniffImageFormat(Lump_c *lump);

// Draws a DOOM patch held in memory into img at (x, y); an empty img is first sized to the patch.
// False (after a log line) when the patch data is bad; the columns drawn so far stay.
bool W_DrawPatchData(Image16_c &img, const uint8_t *data, int length, const char *name, int x, int y, int *w,
                     int *h);
// Draws the lump's picture into img with its top-left corner at (x, y); false when nothing could be drawn.
bool W_DrawLumpPicture(Image16_c &img, Lump_c *lump, const char *name, int x, int y, int *w, int *h);

// Whole-picture decoders of bytes held in memory; null after a log line.
Image16_c *W_DecodePNGData(const uint8_t *data, int length, const char *name);
Image16_c *W_DecodeJPEGData(const uint8_t *data, int length, const char *name);
Image16_c *W_DecodeTGAData(const uint8_t *data, int length, const char *name);
// The same for a lump.
Image16_c *W_DecodePNG(Lump_c *lump, const char *name);
Image16_c *W_DecodeJPEG(Lump_c *lump, const char *name);
Image16_c *W_DecodeTGA(Lump_c *lump, const char *name);

// Sizes an empty img to decoded, composes it at (x, y) and deletes it; false for null.
bool PasteDecodedImage(Image16_c &img, Image16_c *decoded, int x, int y, int *w, int *h);

#endif
