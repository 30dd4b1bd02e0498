// TGA decoding: colour-mapped and true-colour pictures, plain and run-length encoded. Every read is
// bounded by the data's length, and the origin bit of the descriptor decides the row order.
#include "game/lib_tga.h"

#include "document/m_log.h"

#include <cstdlib>
#include <cstring>

// Larger pictures than this are refused rather than allocated.
static const int64_t TGA_MAX_PIXELS = 4096LL * 4096LL;

namespace
{
// Cursor over the picture bytes that the colour map and pixel reads share. Byte() advances without
// a check, so a caller asks Has() for the full size of an entry or pixel before taking its bytes.
struct tga_reader_c
{
    const uint8_t *data;
    int length;
    int pos;

    // Subtracting from length, instead of adding n to pos, keeps the test free of integer
    // overflow.
    bool Has(int n) const { return n >= 0 && pos <= length - n; }
    uint8_t Byte() { return data[pos++]; }
};
} // namespace

// The casts come before the shifts because 255 << 24 does not fit a signed int. For example r=255,
// g=128, b=0, a=255 gives 0xFF8000FF.
static inline uint32_t MakeRGBA(int r, int g, int b, int a)
{
    return ((uint32_t)r << 24) | ((uint32_t)g << 16) | ((uint32_t)b << 8) | (uint32_t)a;
}

// Reads one true-colour pixel (B, G, R[, A]); false at the end of the data.
static bool ReadTruePixel(tga_reader_c &rd, int bpp, uint32_t *out)
{
    // bpp is 24 or 32 by the time pixels are read, so this is 3 or 4; three-byte pixels get alpha
    // 255, fully opaque.
    int bytes = bpp / 8;
    if (!rd.Has(bytes)) return false;
    int b = rd.Byte();
    int g = rd.Byte();
    int r = rd.Byte();
    int a = (bytes == 4) ? rd.Byte() : 255;
    *out = MakeRGBA(r, g, b, a);
    return true;
}

// Checks the header, loads or skips the colour map, then fills a malloc'ed buffer that the caller
// hands to TGA_FreeImage. Success is told by the pointer alone: width and height may already be
// set when a later check returns null.
uint32_t *TGA_ReadPixels(const uint8_t *data, int length, int *width, int *height)
{
    *width = *height = 0;
    // The fixed header is 18 bytes, so this test covers the reads of data[0] to data[17] below.
    if (!data || length < 18)
    {
        LogPrintf("Bad tga file: header is truncated\n");
        return nullptr;
    }

    int id_length = data[0];
    int cmap_type = data[1];
    // Two-byte fields are stored low byte first: a width held as 0x40, 0x01 is 0x0140, or 320.
    int image_type = data[2];
    int cmap_first = data[3] | (data[4] << 8);
    int cmap_length = data[5] | (data[6] << 8);
    int cmap_bits = data[7];
    int w = data[12] | (data[13] << 8);
    int h = data[14] | (data[15] << 8);
    int bpp = data[16];
    int descriptor = data[17];

    // Bit 3 only tells run-length encoding, so types 1 and 9 both become 1 (colour-mapped), and 2
    // and 10 become 2 (true-colour). Greyscale, 3 or 11, becomes 3 and is refused.
    int base_type = image_type & ~8;
    if (base_type != 1 && base_type != 2)
    {
        LogPrintf("Bad tga file: type %d is not supported\n", image_type);
        return nullptr;
    }

    *width = w;
    *height = h;
    if (w == 0 || h == 0)
    {
        LogPrintf("Bad tga file: width or height is zero\n");
        return nullptr;
    }
    // Two 16-bit sides can multiply to more than an int holds, hence the 64-bit product. Once past
    // this limit, w * h fits an int, which total and the pixel indices rely on.
    if ((int64_t)w * h > TGA_MAX_PIXELS)
    {
        LogPrintf("Bad tga file: picture is too large (%dx%d)\n", w, h);
        return nullptr;
    }

    // The optional ID field, up to 255 bytes, sits between the header and the colour map or pixels
    // and is stepped over.
    tga_reader_c rd{data, length, 18 + id_length};
    if (rd.pos > length)
    {
        LogPrintf("Bad tga file: data is truncated\n");
        return nullptr;
    }

    uint32_t palette[256];
    bool mapped = (base_type == 1);

    if (mapped)
    {
        if (cmap_type != 1)
        {
            LogPrintf("Bad tga file: colormap type != 1\n");
            return nullptr;
        }
        if (cmap_length > 256)
        {
            LogPrintf("Bad tga file: too many colors (over 256)\n");
            return nullptr;
        }
        if (bpp != 8 || cmap_bits < 24)
        {
            LogPrintf("Bad tga file: unsupported colormap size\n");
            return nullptr;
        }
        // Keeps palette[cmap_first + i] inside the array: a map starting at 250 with 10 entries
        // would reach index 259 and is refused.
        if (cmap_first + cmap_length > 256)
        {
            LogPrintf("Bad tga file: colormap entries beyond index 255\n");
            return nullptr;
        }
        // A map may cover only part of the 256 indices; a pixel using an index outside it comes
        // out opaque white instead of an uninitialised value.
        for (int i = 0; i < 256; i++)
            palette[i] = 0xFFFFFFFFu;

        int entry_bytes = (cmap_bits == 32) ? 4 : 3;
        for (int i = 0; i < cmap_length; i++)
        {
            if (!rd.Has(entry_bytes))
            {
                LogPrintf("Bad tga file: data is truncated\n");
                return nullptr;
            }
            int b = rd.Byte();
            int g = rd.Byte();
            int r = rd.Byte();
            int a = (entry_bytes == 4) ? rd.Byte() : 255;
            palette[cmap_first + i] = MakeRGBA(r, g, b, a);
        }
    }
    else if (cmap_type == 1)
    {
        // a true-colour file may still carry a colour map: it precedes the pixels and is not used
        int entry_bytes = (cmap_bits + 7) / 8;
        // Entry sizes are rounded up to whole bytes, so 15-bit entries take 2 bytes each. The
        // largest possible skip is about two million bytes, well within an int.
        rd.pos += cmap_length * entry_bytes;
        if (rd.pos > length)
        {
            LogPrintf("Bad tga file: data is truncated\n");
            return nullptr;
        }
    }

    uint32_t *pixels = (uint32_t *)malloc(sizeof(uint32_t) * (size_t)w * (size_t)h);
    if (!pixels) FatalError("Out of memory (%dx%d TGA picture)\n", w, h);

    if (!mapped && bpp != 24 && bpp != 32)
    {
        LogPrintf("Bad tga file: only 24 or 32 bit images supported\n");
        free(pixels);
        return nullptr;
    }

    // Bit 5 of the descriptor marks pictures stored top row first; the usual order is bottom row first.
    bool top_down = (descriptor & 0x20) != 0;
    // Turns a pixel's position in file order into its slot in the top-first result. In a 4 x 3
    // bottom-up picture, index 2 is row 0, column 2, which goes to output row 2, slot 10.
    auto Store = [&](int index, uint32_t value)
    {
        int row = index / w;
        int col = index % w;
        int out_row = top_down ? row : (h - 1 - row);
        pixels[(size_t)out_row * w + col] = value;
    };

    // One pixel in either format, so the plain and run-length loops need not know which. A mapped
    // pixel is a single byte, which cannot exceed the 256-entry palette.
    auto ReadOne = [&](uint32_t *value) -> bool
    {
        if (mapped)
        {
            if (!rd.Has(1)) return false;
            *value = palette[rd.Byte()];
            return true;
        }
        return ReadTruePixel(rd, bpp, value);
    };

    const int total = w * h;
    int done = 0;
    bool truncated = false;

    if (!(image_type & 8))
    {
        for (; done < total; done++)
        {
            uint32_t value;
            if (!ReadOne(&value))
            {
                truncated = true;
                break;
            }
            Store(done, value);
        }
    }
    else
    {
        while (done < total)
        {
            if (!rd.Has(1))
            {
                truncated = true;
                break;
            }
            int header = rd.Byte();
            // The low seven bits hold the count minus one: 0x83 is a run of 4 pixels sharing one
            // stored value, 0x03 is 4 separately stored pixels.
            int count = (header & 0x7f) + 1;
            if (header & 0x80)
            {
                uint32_t value;
                if (!ReadOne(&value))
                {
                    truncated = true;
                    break;
                }
                // Stopping at total cuts a packet that claims more pixels than the picture has
                // left. A packet may cross rows, since done counts through the whole picture.
                for (; count > 0 && done < total; count--)
                    Store(done++, value);
            }
            else
            {
                for (; count > 0 && done < total; count--)
                {
                    uint32_t value;
                    if (!ReadOne(&value))
                    {
                        truncated = true;
                        break;
                    }
                    Store(done++, value);
                }
                // The break above leaves only the packet's loop; this one ends the decoding.
                if (truncated) break;
            }
        }
    }

    // A short file yields no picture at all, because the slots not yet stored were never
    // initialised.
    if (truncated)
    {
        LogPrintf("Bad tga file: data is truncated\n");
        free(pixels);
        return nullptr;
    }
    return pixels;
}

void TGA_FreeImage(uint32_t *pixels)
{
    // Null is not accepted here, so callers release only what a successful read returned.
    SYS_ASSERT(pixels);
    free(pixels);
}
