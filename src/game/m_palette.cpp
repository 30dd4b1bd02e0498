// The game's palette and light tables, the gamma curves, and the shared colour helpers.
#include "game/m_palette.h"

#include "document/m_config.h"
#include "document/m_log.h"
#include "document/w_wad.h"
#include "game/im_img.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// Keeps the palette and light tables in global arrays and derives display colours from them. The
// lump readers fetch a lump whole and pass it to PAL_LoadPalette or PAL_LoadColormap, which check
// its length before copying. A new palette first yields pal_trans_sub and then refills the
// gamma-corrected tables. Loading the light tables uses both pal_trans_sub and palette entry 0, so
// the palette has to be loaded first. The remaining helpers dim colours, turn light levels into
// greys and pick palette indices.
uint8_t pal_raw[256][3];
// Index 255 is replaced once, while the tables are loaded. A later palette with a different
// pal_trans_sub does not update them, so the colormap must then be loaded again.
uint8_t pal_colormap[32][256];
uint8_t pal_trans_sub;
uint32_t pal_panel[256];
uint32_t pal_view[256];
uint8_t ramp5_panel[32];
uint8_t ramp5_view[32];

// These are minimum lengths, 768 and 8192 bytes: a longer lump is accepted and only its leading
// bytes are used.
static const int PLAYPAL_SIZE = 256 * 3;
static const int COLORMAP_SIZE = 32 * 256;

// The toolkit's index of black: a plain 0 would name its foreground colour.
static const uint32_t TOOLKIT_BLACK = 56;

// 255 * ((v + 1) / 256) ^ (1 - level / 8), rounded: the table of the DOOM engine's source.
// clang-format off
const int pal_gamma_table[5][256] =
{
    {
          1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,  16,
         17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,
         33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,
         49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,
         65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
         81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,
         97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112,
        113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128,
        128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
        144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,
        160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
        176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,
        192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,
        208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
        224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,
        240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
    },
    {
          2,   4,   5,   7,   8,  10,  11,  12,  14,  15,  16,  18,  19,  20,  21,  23,
         24,  25,  26,  27,  29,  30,  31,  32,  33,  34,  36,  37,  38,  39,  40,  41,
         42,  44,  45,  46,  47,  48,  49,  50,  51,  52,  54,  55,  56,  57,  58,  59,
         60,  61,  62,  63,  64,  65,  66,  67,  69,  70,  71,  72,  73,  74,  75,  76,
         77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,
         93,  94,  95,  96,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108,
        109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124,
        125, 126, 127, 128, 129, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139,
        140, 141, 142, 143, 144, 145, 146, 147, 148, 148, 149, 150, 151, 152, 153, 154,
        155, 156, 157, 158, 159, 160, 161, 162, 163, 163, 164, 165, 166, 167, 168, 169,
        170, 171, 172, 173, 174, 175, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184,
        185, 186, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 196, 197, 198,
        199, 200, 201, 202, 203, 204, 205, 205, 206, 207, 208, 209, 210, 211, 212, 213,
        214, 214, 215, 216, 217, 218, 219, 220, 221, 222, 222, 223, 224, 225, 226, 227,
        228, 229, 230, 230, 231, 232, 233, 234, 235, 236, 237, 237, 238, 239, 240, 241,
        242, 243, 244, 245, 245, 246, 247, 248, 249, 250, 251, 252, 252, 253, 254, 255,
    },
    {
          4,   7,   9,  11,  13,  15,  17,  19,  21,  22,  24,  26,  27,  29,  30,  32,
         33,  35,  36,  38,  39,  40,  42,  43,  45,  46,  47,  48,  50,  51,  52,  54,
         55,  56,  57,  59,  60,  61,  62,  63,  65,  66,  67,  68,  69,  70,  72,  73,
         74,  75,  76,  77,  78,  79,  80,  82,  83,  84,  85,  86,  87,  88,  89,  90,
         91,  92,  93,  94,  95,  96,  97,  98, 100, 101, 102, 103, 104, 105, 106, 107,
        108, 109, 110, 111, 112, 113, 114, 114, 115, 116, 117, 118, 119, 120, 121, 122,
        123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 133, 134, 135, 136, 137,
        138, 139, 140, 141, 142, 143, 144, 144, 145, 146, 147, 148, 149, 150, 151, 152,
        153, 153, 154, 155, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 165, 166,
        166, 167, 168, 169, 170, 171, 172, 172, 173, 174, 175, 176, 177, 178, 178, 179,
        180, 181, 182, 183, 183, 184, 185, 186, 187, 188, 188, 189, 190, 191, 192, 193,
        193, 194, 195, 196, 197, 197, 198, 199, 200, 201, 201, 202, 203, 204, 205, 206,
        206, 207, 208, 209, 210, 210, 211, 212, 213, 213, 214, 215, 216, 217, 217, 218,
        219, 220, 221, 221, 222, 223, 224, 224, 225, 226, 227, 228, 228, 229, 230, 231,
        231, 232, 233, 234, 235, 235, 236, 237, 238, 238, 239, 240, 241, 241, 242, 243,
        244, 244, 245, 246, 247, 247, 248, 249, 250, 251, 251, 252, 253, 254, 254, 255,
    },
    {
          8,  12,  16,  19,  22,  24,  27,  29,  31,  34,  36,  38,  40,  41,  43,  45,
         47,  49,  50,  52,  53,  55,  57,  58,  60,  61,  63,  64,  65,  67,  68,  70,
         71,  72,  74,  75,  76,  77,  79,  80,  81,  82,  84,  85,  86,  87,  88,  90,
         91,  92,  93,  94,  95,  96,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107,
        108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
        124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 135, 136, 137, 138,
        139, 140, 141, 142, 143, 143, 144, 145, 146, 147, 148, 149, 150, 150, 151, 152,
        153, 154, 155, 155, 156, 157, 158, 159, 160, 160, 161, 162, 163, 164, 165, 165,
        166, 167, 168, 169, 169, 170, 171, 172, 173, 173, 174, 175, 176, 176, 177, 178,
        179, 180, 180, 181, 182, 183, 183, 184, 185, 186, 186, 187, 188, 189, 189, 190,
        191, 192, 192, 193, 194, 195, 195, 196, 197, 197, 198, 199, 200, 200, 201, 202,
        202, 203, 204, 205, 205, 206, 207, 207, 208, 209, 210, 210, 211, 212, 212, 213,
        214, 214, 215, 216, 216, 217, 218, 219, 219, 220, 221, 221, 222, 223, 223, 224,
        225, 225, 226, 227, 227, 228, 229, 229, 230, 231, 231, 232, 233, 233, 234, 235,
        235, 236, 237, 237, 238, 238, 239, 240, 240, 241, 242, 242, 243, 244, 244, 245,
        246, 246, 247, 247, 248, 249, 249, 250, 251, 251, 252, 253, 253, 254, 254, 255,
    },
    {
         16,  23,  28,  32,  36,  39,  42,  45,  48,  50,  53,  55,  57,  60,  62,  64,
         66,  68,  69,  71,  73,  75,  76,  78,  80,  81,  83,  84,  86,  87,  89,  90,
         92,  93,  94,  96,  97,  98, 100, 101, 102, 103, 105, 106, 107, 108, 109, 110,
        112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 128,
        128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
        143, 144, 145, 146, 147, 148, 149, 150, 150, 151, 152, 153, 154, 155, 155, 156,
        157, 158, 159, 159, 160, 161, 162, 163, 163, 164, 165, 166, 166, 167, 168, 169,
        169, 170, 171, 172, 172, 173, 174, 175, 175, 176, 177, 177, 178, 179, 180, 180,
        181, 182, 182, 183, 184, 184, 185, 186, 187, 187, 188, 189, 189, 190, 191, 191,
        192, 193, 193, 194, 195, 195, 196, 196, 197, 198, 198, 199, 200, 200, 201, 202,
        202, 203, 203, 204, 205, 205, 206, 207, 207, 208, 208, 209, 210, 210, 211, 211,
        212, 213, 213, 214, 214, 215, 216, 216, 217, 217, 218, 219, 219, 220, 220, 221,
        221, 222, 223, 223, 224, 224, 225, 225, 226, 227, 227, 228, 228, 229, 229, 230,
        230, 231, 232, 232, 233, 233, 234, 234, 235, 235, 236, 236, 237, 237, 238, 239,
        239, 240, 240, 241, 241, 242, 242, 243, 243, 244, 244, 245, 245, 246, 246, 247,
        247, 248, 248, 249, 249, 250, 250, 251, 251, 252, 252, 253, 254, 254, 255, 255,
    },
};
// clang-format on

// The settings are not range-checked when read, so the curves clamp the level themselves.
static int GammaLevel(int setting)
{
    // The result picks one of the five rows of pal_gamma_table, so a setting of 9 gives row 4 and
    // -3 gives row 0.
    return std::min(std::max(setting, 0), 4);
}

bool PAL_LoadPalette(const uint8_t *data, int length)
{
    if (!data || length < PLAYPAL_SIZE)
    {
        LogPrintf("PLAYPAL: read error\n");
        return false;
    }
    memcpy(pal_raw, data, PLAYPAL_SIZE);

    // Must come after the copy, because the search runs over pal_raw. It leaves out entry 255
    // itself, so the substitute is always another index.
    pal_trans_sub = PAL_NearestIndex(pal_raw[255][0], pal_raw[255][1], pal_raw[255][2]);

    PAL_RebuildGammaTables();
    IM_ResetBuiltinColours();
    return true;
}

bool PAL_LoadColormap(const uint8_t *data, int length)
{
    if (!data || length < COLORMAP_SIZE)
    {
        LogPrintf("COLORMAP: read error\n");
        return false;
    }
    memcpy(pal_colormap, data, COLORMAP_SIZE);

    for (int level = 0; level < 32; level++)
    {
        for (int i = 0; i < 256; i++)
        {
            // pal_trans_sub lies in 0..254, so after this pass no light table can turn a pixel
            // into index 255.
            if (pal_colormap[level][i] == 255) pal_colormap[level][i] = pal_trans_sub;
        }
        // When palette entry 0 is pure black, it maps to itself at every light level. The test
        // reads pal_raw, another reason for the palette to be in place first.
        if (pal_raw[0][0] == 0 && pal_raw[0][1] == 0 && pal_raw[0][2] == 0) pal_colormap[level][0] = 0;
    }
    return true;
}

// Reads the lump whole into a buffer of its own, so that a failed read leaves the tables as they were.
static bool ReadWholeLump(Lump_c *lump, std::vector<uint8_t> &buf)
{
    int length = lump->Length();
    // An empty lump counts as read and leaves buf empty; the loader then rejects it for its length
    // and logs that.
    if (length <= 0) return true;
    buf.resize(length);
    return lump->Seek() && lump->Read(buf.data(), length);
}

// Reads the whole lump of that name from the open WADs into the table loader; a missing lump is fatal,
// a short read leaves the tables as they were.
static void ReadTableLump(const char *name, bool (*load)(const uint8_t *data, int length))
{
    Lump_c *lump = W_FindLump(name);
    // The lump is used right after this, so the code relies on FatalError not returning.
    if (!lump) FatalError("%s lump not found.\n", name);

    std::vector<uint8_t> buf;
    if (!ReadWholeLump(lump, buf))
    {
        LogPrintf("%s: read error\n", name);
        return;
    }
    // The loader's result is not passed on: a lump that is too short shows only in the log, and
    // the old tables stay in use.
    load(buf.data(), (int)buf.size());
}

void PAL_ReadPlaypalLump()
{
    ReadTableLump("PLAYPAL", &PAL_LoadPalette);
}

void PAL_ReadColormapLump()
{
    ReadTableLump("COLORMAP", &PAL_LoadColormap);
}

// The level indexes the table directly, so callers must clamp it to 0..4 first. At level 0 the
// entry (255, 127, 63) becomes 255, 128, 64 and is packed as 0xFF804000, with the low byte left at
// 0.
static uint32_t GammaColour(const uint8_t rgb[3], int level)
{
    uint32_t r = pal_gamma_table[level][rgb[0]];
    uint32_t g = pal_gamma_table[level][rgb[1]];
    uint32_t b = pal_gamma_table[level][rgb[2]];
    if (r == 0 && g == 0 && b == 0) return TOOLKIT_BLACK;
    return (r << 24) | (g << 16) | (b << 8);
}

void PAL_RebuildGammaTables()
{
    // Both settings are read only here for these tables, so a change to either has no effect on
    // them until this runs again.
    int view = GammaLevel(default_gamma);
    int panel = GammaLevel(panel_gamma);

    for (int i = 0; i < 256; i++)
    {
        pal_view[i] = GammaColour(pal_raw[i], view);
        pal_panel[i] = GammaColour(pal_raw[i], panel);
    }
    for (int v = 0; v < 32; v++)
    {
        // Spreads 0..31 over the full 0..255 before the curve is applied: 31 gives 255, and 16
        // gives 4080 / 31 = 131 in whole numbers. Multiplying first keeps the precision that
        // dividing first would lose.
        ramp5_view[v] = (uint8_t)pal_gamma_table[view][v * 255 / 31];
        ramp5_panel[v] = (uint8_t)pal_gamma_table[panel][v * 255 / 31];
    }
}

uint8_t PAL_NearestIndex(int r, int g, int b)
{
    int best = 0;
    // A negative distance means that nothing has been compared yet, so entry 0 is always taken
    // first.
    int best_dist = -1;
    for (int i = 0; i < 255; i++)
    {
        int dr = r - pal_raw[i][0];
        int dg = g - pal_raw[i][1];
        int db = b - pal_raw[i][2];
        // The squared distance orders the colours just as the true distance would, without a root.
        // For channels in 0..255 it is at most 3 * 255 * 255 = 195075, well within an int.
        int dist = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the earlier entry on a tie, so duplicate colours resolve to
        // the lowest index.
        if (best_dist < 0 || dist < best_dist)
        {
            best = i;
            best_dist = dist;
        }
    }
    return (uint8_t)best;
}

uint32_t PAL_DimColor(uint32_t colour)
{
    // Multiplying before dividing matters, since 2 / 3 alone is 0 in whole numbers. A channel of
    // 255 becomes 170, and 1 becomes 0.
    uint32_t r = ((colour >> 24) & 255) * 2 / 3;
    uint32_t g = ((colour >> 16) & 255) * 2 / 3;
    uint32_t b = ((colour >> 8) & 255) * 2 / 3;
    uint32_t res = (r << 24) | (g << 16) | (b << 8);
    // The low byte is not carried over, so the toolkit's black has three zero channels here and
    // comes back as itself.
    return res ? res : TOOLKIT_BLACK;
}

uint32_t PAL_LightToGrey(int light)
{
    // Works in steps of four light units, so the levels 160 to 163 give the same grey.
    int q = light >> 2;
    // The darkness floor for all three samples below, where 0 is full brightness and 31 is
    // darkest. It reaches 0 once q is 36, that is from light 144 up.
    int d = std::min(std::max(36 - q, 0), 31);
    int sum = 0;
    // Adds up three darkness values, each kept in 0..31 by d below and by 31 above, so the sum
    // stays in 0..93. For light 160, q is 40 and d is 0, and the samples are 0, 11 and 17, which
    // makes 28.
    for (int k : {38, 51, 57})
        sum += std::max(d, std::min(k - q, 31));

    // 23715 is 255 * 93, so this is the average brightness of the three samples: a sum of 0 gives
    // 255, 93 gives 0, and 28 gives 16575 / 93 = 178. The result is always a valid index for the
    // gamma table.
    uint32_t e = (uint32_t)((23715 - 255 * sum) / 93);
    // At gamma 0 the table is skipped and e is used as it is, so light 0 stays exactly 0. Row 0
    // would have raised it to 1.
    if (default_gamma > 0) e = (uint32_t)pal_gamma_table[GammaLevel(default_gamma)][e];
    return (e << 24) | (e << 16) | (e << 8);
}

int PAL_HashNameInRange(const char *name, const int range[2])
{
    int c[8] = {};
    // Names shorter than eight characters leave the rest at 0, and longer ones are cut there. The
    // signed cast gives bytes above 127 the same value on platforms where plain char is unsigned.
    for (int k = 0; k < 8 && name[k]; k++)
        c[k] = (signed char)name[k];

    // The second, fourth and seventh characters carry no weight, so names that differ only there
    // get the same index. Case does count. Changing a factor would give names other colours.
    int h = 41 * c[0] + 13 * c[2] + 17 * c[4] + 7 * c[5] + 3 * c[7];

    int lo = std::min(range[0], range[1]);
    int hi = std::max(range[0], range[1]);
    if (lo == hi) return lo;
    // The sum can be negative for bytes above 127; the unsigned cast keeps the remainder, and so
    // the result, from falling below lo. The name "A" gives 41 * 65 = 2665, mixed with 83 to 2618.
    uint32_t mixed = (uint32_t)(h ^ (h >> 5));
    // The range size is worked out in 64 bits because hi - lo + 1 could overflow an int. For the
    // range 16..31, 2618 % 16 is 10, so the name "A" gets index 26.
    return (int)(lo + (int64_t)(mixed % (uint64_t)((int64_t)hi - lo + 1)));
}

// Clears the derived tables too instead of rebuilding them, because the gamma curves map 0 to at
// least 1 and would not leave them at zero.
void PAL_Reset()
{
    memset(pal_raw, 0, sizeof(pal_raw));
    memset(pal_colormap, 0, sizeof(pal_colormap));
    pal_trans_sub = 0;
    memset(pal_panel, 0, sizeof(pal_panel));
    memset(pal_view, 0, sizeof(pal_view));
    memset(ramp5_panel, 0, sizeof(ramp5_panel));
    memset(ramp5_view, 0, sizeof(ramp5_view));
}
