// Picture lumps. Every read is bounded by the lump: patch column offsets and posts past its end are
// refused or cut, and JPEG data is handed to the decoder with an end marker so it cannot run off.
#include "game/w_loadpic.h"

#include "document/m_log.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "game/lib_tga.h"
#include "game/m_palette.h"

#include <FL/Fl_JPEG_Image.H>
#include <FL/Fl_PNG_Image.H>

#include <algorithm>
#include <cstring>
#include <vector>

static inline int LE16(const uint8_t *p)
{
    return (int16_t)(p[0] | (p[1] << 8));
}
static inline int LEU16(const uint8_t *p)
{
    return p[0] | (p[1] << 8);
}
static inline uint32_t LE32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

ImageFormat W_SniffImageBytes(const uint8_t *b, int length)
{
    if (length < 20) return 0;

    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G' && b[4] == 13 && b[5] == 10) return 'p';
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[3] >= 0xE0 &&
        ((b[6] == 'J' && b[7] == 'F') || (b[6] == 'E' && b[7] == 'x')))
        return 'j';
    if (memcmp(b, "GIF8", 4) == 0 && (b[4] == '7' || b[4] == '8' || b[4] == '9') && b[5] == 'a') return 'g';
    if (memcmp(b, "DDS ", 4) == 0 && b[4] == 0x7C && b[5] == 0 && b[6] == 0) return 's';

    // The start of a known signature that went wrong later is no TGA, though it may still be a patch.
    bool sig_start = (b[0] == 0x89 && b[1] == 'P') || (b[0] == 0xFF && b[1] == 0xD8) ||
                     (b[0] == 'G' && b[1] == 'I') || (b[0] == 'D' && b[1] == 'D');
    if (!sig_start)
    {
        int tw = LEU16(b + 12);
        int th = LEU16(b + 14);
        int bpp = b[16];
        if (tw >= 1 && tw <= 2048 && th >= 1 && th <= 2048 && b[1] < 2 &&
            (b[2] <= 3 || (b[2] >= 8 && b[2] <= 11)) &&
            (bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32))
            return 't';
    }

    int pw = LE16(b + 0);
    int ph = LE16(b + 2);
    int left = LE16(b + 4);
    int top = LE16(b + 6);
    if (pw >= 1 && pw <= 2048 && left >= -2048 && left <= 2048 && ph >= 1 && ph <= 512 && top >= -512 &&
        top <= 512 && 4 * pw < length)
        return 'd';

    return 0;
}

ImageFormat W_SniffImageFormat(Lump_c *lump)
{
    uint8_t head[20];
    if (lump->Length() < 20 || !lump->Seek() || !lump->Read(head, 20)) return 0;
    return W_SniffImageBytes(head, lump->Length());
}

bool W_DrawPatchData(Image16_c &img, const uint8_t *data, int length, const char *name, int x, int y, int *w,
                     int *h)
{
    if (length < 8)
    {
        LogPrintf("WARNING: patch [%s] is too short\n", name);
        return false;
    }
    int width = LE16(data);
    int height = LE16(data + 2);
    if (width < 1 || height < 1 || 8 + 4 * (int64_t)width > length)
    {
        LogPrintf("WARNING: bad patch header in [%s]\n", name);
        return false;
    }
    if (w) *w = width;
    if (h) *h = height;
    if (!img.pixels) img.set_size(width, height);

    for (int c = 0; c < width; c++)
    {
        uint32_t offset = LE32(data + 8 + 4 * c);
        if ((int32_t)offset < 0 || offset >= (uint32_t)length)
        {
            LogPrintf("WARNING: bad image offset 0x%08x in patch [%s]\n", offset, name);
            return false;
        }
        int tx = x + c;
        if (tx < 0 || tx >= img.width) continue;

        // Posts run until the 255 marker; one that would run past the lump is drawn only as far as the
        // lump's bytes go, and the column ends there. A start byte can only name rows up to 254, so
        // patches taller than that continue a column with a post whose start is not below the previous
        // post's: its start then counts from that previous start. Ordinary patches, whose posts go down
        // the column in order, read exactly as their bytes say.
        int pos = (int)offset;
        int prev_start = -1;
        while (pos < length && data[pos] != 255)
        {
            if (pos + 3 > length) break;
            int start = data[pos];
            if (start <= prev_start) start += prev_start;
            prev_start = start;
            if (y + start >= img.height)
                break; // starts never go back up, so nothing further of the column is inside img
            int count = data[pos + 1];
            const uint8_t *src = data + pos + 3;
            int avail = length - (pos + 3);
            int n = count < avail ? count : avail;
            // the rows of the post inside img, so that the loop below tests nothing but the colour
            int top = y + start;
            int first = top < 0 ? -top : 0;
            int last = std::min(n, img.height - top);
            uint16_t *dest = img.pixels + (size_t)(top + first) * img.width + tx;
            const uint16_t sub = pal_trans_sub;
            for (int i = first; i < last; i++, dest += img.width)
                *dest = (src[i] == 255) ? sub : src[i];
            if (n < count) break;
            pos += count + 4;
        }
    }
    return true;
}

bool W_DrawLumpPicture(Image16_c &img, Lump_c *lump, const char *name, int x, int y, int *w, int *h)
{
    ImageFormat fmt = W_SniffImageFormat(lump);
    switch (fmt)
    {
    case 0:
        LogPrintf("Unknown image format in '%s' lump\n", name);
        return false;
    case 'd':
    {
        char *data = nullptr;
        int length = W_LoadLumpData(lump, &data);
        bool ok = W_DrawPatchData(img, (const uint8_t *)data, length, name, x, y, w, h);
        W_FreeLumpData(&data);
        return ok;
    }
    case 'j':
        return PasteDecodedImage(img, W_DecodeJPEG(lump, name), x, y, w, h);
    case 'p':
        return PasteDecodedImage(img, W_DecodePNG(lump, name), x, y, w, h);
    case 't':
        return PasteDecodedImage(img, W_DecodeTGA(lump, name), x, y, w, h);
    default:
        LogPrintf("Unsupported image format in '%s' lump\n", name);
        return false;
    }
}

// The toolkit allocates a decoded picture whole, so a lump that claims a huge size is refused before
// decoding: a hostile resource WAD must not make the editor ask for gigabytes.
static bool DecodedSizeAllowed(int64_t width, int64_t height, const char *name)
{
    if (width <= PICTURE_MAX_PIXELS && height <= PICTURE_MAX_PIXELS && width * height <= PICTURE_MAX_PIXELS)
        return true;
    LogPrintf("WARNING: picture in '%s' lump is too large (%lldx%lld)\n", name, (long long)width,
              (long long)height);
    return false;
}

// The toolkit hands grey pictures over with one or two channels, which we do not take; say so rather
// than leave the texture or sprite missing without a word.
static Image16_c *FromDecodedPicture(Fl_Image *img, const char *kind, const char *name)
{
    Image16_c *res = IM_FromToolkitRGB(img);
    if (!res) LogPrintf("%s image in '%s' lump is not RGB or RGBA (%d channels).\n", kind, name, img->d());
    return res;
}

static inline int BE16(const uint8_t *p)
{
    return (p[0] << 8) | p[1];
}
static inline int64_t BE32(const uint8_t *p)
{
    return ((int64_t)BE16(p) << 16) | BE16(p + 2);
}

Image16_c *W_DecodePNGData(const uint8_t *data, int length, const char *name)
{
    // The header chunk comes first: width and height follow the signature, its length and its type.
    if (length >= 24 && memcmp(data + 12, "IHDR", 4) == 0 &&
        !DecodedSizeAllowed(BE32(data + 16), BE32(data + 20), name))
        return nullptr;
    Fl_PNG_Image png(nullptr, data, length);
    if (png.w() < 1)
    {
        LogPrintf("Failed to decode PNG image in '%s' lump.\n", name);
        return nullptr;
    }
    return FromDecodedPicture(&png, "PNG", name);
}

// Width and height from the first frame header of a JPEG, walking its marker segments within the
// data; false when none is found before the scan data. Like the decoder, the walk skips stray bytes
// between segments to the next 0xFF, so it finds every frame header the decoder would.
static bool JpegFrameSize(const uint8_t *data, int length, int *width, int *height)
{
    int pos = 2;
    while (pos + 4 <= length)
    {
        if (data[pos] != 0xFF)
        {
            pos++;
            continue;
        }
        int marker = data[pos + 1];
        if (marker == 0xFF)
        {
            pos++; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
        {
            pos += 2; // markers without a segment
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
        {
            if (pos + 9 > length) return false;
            *height = BE16(data + pos + 5);
            *width = BE16(data + pos + 7);
            return true;
        }
        pos += 2 + BE16(data + pos + 2);
    }
    return false;
}

// Bytes of end-of-image markers put after a JPEG's data. A marker segment cut short by the lump's end
// declares at most 65535 bytes, which the decoder may skip or read; past that it meets a marker end.
static const int JPEG_TAIL_BYTES = 65536 + 8192;

Image16_c *W_DecodeJPEGData(const uint8_t *data, int length, const char *name)
{
    // A picture whose size cannot be read first is not handed to the decoder at all: it would
    // allocate whatever its frame header claims.
    int frame_w, frame_h;
    if (!JpegFrameSize(data, length, &frame_w, &frame_h))
    {
        LogPrintf("Failed to decode JPEG image in '%s' lump.\n", name);
        return nullptr;
    }
    if (!DecodedSizeAllowed(frame_w, frame_h, name)) return nullptr;

    // The toolkit's in-memory JPEG reader takes no length: it decodes a copy that ends in a long run of
    // end-of-image markers, so a truncated or lying picture stops there instead of reading past its bytes.
    std::vector<uint8_t> copy((size_t)length + JPEG_TAIL_BYTES);
    if (length > 0) memcpy(copy.data(), data, (size_t)length);
    for (size_t i = (size_t)length; i + 1 < copy.size(); i += 2)
    {
        copy[i] = 0xFF;
        copy[i + 1] = 0xD9;
    }
    Fl_JPEG_Image jpg(nullptr, copy.data());
    if (jpg.w() < 1)
    {
        LogPrintf("Failed to decode JPEG image in '%s' lump.\n", name);
        return nullptr;
    }
    return FromDecodedPicture(&jpg, "JPEG", name);
}

Image16_c *W_DecodeTGAData(const uint8_t *data, int length, const char *name)
{
    int w, h;
    uint32_t *pixels = TGA_ReadPixels(data, length, &w, &h);
    if (!pixels)
    {
        LogPrintf("Failed to decode TGA image in '%s' lump.\n", name);
        return nullptr;
    }
    Image16_c *img = IM_FromRGBA32(pixels, w, h);
    TGA_FreeImage(pixels);
    return img;
}

typedef Image16_c *(*decode_func_t)(const uint8_t *, int, const char *);

static Image16_c *DecodeLump(Lump_c *lump, const char *name, decode_func_t func)
{
    char *data = nullptr;
    int length = W_LoadLumpData(lump, &data);
    Image16_c *img = func((const uint8_t *)data, length, name);
    W_FreeLumpData(&data);
    return img;
}

Image16_c *W_DecodePNG(Lump_c *lump, const char *name)
{
    return DecodeLump(lump, name, W_DecodePNGData);
}

Image16_c *W_DecodeJPEG(Lump_c *lump, const char *name)
{
    return DecodeLump(lump, name, W_DecodeJPEGData);
}

Image16_c *W_DecodeTGA(Lump_c *lump, const char *name)
{
    return DecodeLump(lump, name, W_DecodeTGAData);
}

bool PasteDecodedImage(Image16_c &img, Image16_c *decoded, int x, int y, int *w, int *h)
{
    if (!decoded) return false;
    if (w) *w = decoded->width;
    if (h) *h = decoded->height;
    if (!img.pixels) img.set_size(decoded->width, decoded->height);
    img.compose(decoded, x, y);
    delete decoded;
    return true;
}
