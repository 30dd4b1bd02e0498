// The Freedoom IWADs through the picture caches: every texture of TEXTURE1/TEXTURE2, every flat and
// every sprite decodes without a log line, and every thing type of the shipped definitions, under
// each port, gets a picture.
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_loadpic.h"
#include "game/w_texture.h"
#include "support/def_files.h"
#include "support/freedoom_suite.h"
#include "support/pic_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace
{
// The log lines written since the object was made, except the "Loading ..." progress lines.
class Complaints
{
  public:
    Complaints() : start_(LogKeptCount()) {}
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        // The prefix is matched only at the start of a line, so a message that mentions loading
        // further on still counts. The start index stays put, so a later call returns the earlier
        // complaints again along with the new ones.
        for (int i = start_; i < LogKeptCount(); i++)
            if (strncmp(LogKeptLine(i), "Loading ", 8) != 0) out.push_back(LogKeptLine(i));
        return out;
    }

  private:
    int start_;
};

struct tex_size_t
{
    int width, height;
};

// Names and sizes of a DOOM-layout TEXTURE lump, read straight from its bytes.
void ReadTextureNames(Wad_file *w, const char *lump_name, bool skip_first,
                      std::map<std::string, tex_size_t> *out)
{
    // A missing lump adds no names and is no failure here, so a WAD may do without one of the two.
    Lump_c *lump = w->FindLump(lump_name);
    if (!lump) return;
    char *data = nullptr;
    int length = W_LoadLumpData(lump, &data);
    const uint8_t *d = (const uint8_t *)data;
    // The top byte is made unsigned before the shift, because a byte of 128 or more would
    // otherwise be shifted into the sign bit of an int.
    auto le32 = [&](int at)
    { return (int)(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | ((uint32_t)d[at + 3] << 24)); };
    auto le16 = [&](int at) { return (int)(int16_t)(d[at] | (d[at + 1] << 8)); };
    ASSERT_GE(length, 4);
    int count = le32(0);
    // The test sets skip_first for TEXTURE1, whose entry 0 means "no texture" in Doom and is not
    // expected in the cache.
    for (int i = skip_first ? 1 : 0; i < count; i++)
    {
        int o = le32(4 + 4 * i);
        // The offset table follows the count, so entry 2 is read from byte 12. The fixed part of a
        // record takes 22 bytes, with width and height at 12 and 14. A name of full length has no
        // terminator, hence the strnlen limit of 8.
        ASSERT_LE(o + 22, length);
        (*out)[std::string((const char *)d + o, strnlen((const char *)d + o, 8))] = {le16(o + 12),
                                                                                     le16(o + 14)};
    }
    W_FreeLumpData(&data);
}

class FreedoomPictures : public FreedoomGameTest
{
};
} // namespace

TEST_P(FreedoomPictures, EveryTextureFlatAndSpriteDecodesQuietly)
{
    Wad_file *w = AddIwad();
    if (!w) return;
    PAL_ReadPlaypalLump();

    // Created after the WAD and the palette are read, so it covers the loading of flats and
    // textures and the sprite drawing further down, but not the setup.
    Complaints complaints;
    W_LoadFlats();
    W_ReloadTextures();

    std::map<std::string, tex_size_t> defined;
    ReadTextureNames(w, "TEXTURE1", true, &defined);
    ReadTextureNames(w, "TEXTURE2", false, &defined);
    ASSERT_GT(defined.size(), 100u);
    // Equal counts rule out extra cache entries, while the lookups below rule out absent ones. A
    // name found in both lumps counts once, with the size from TEXTURE2.
    EXPECT_EQ(texture_cache.size(), defined.size());
    for (const auto &d : defined)
    {
        Image16_c *img = W_GetTexture(d.first.c_str());
        ASSERT_NE(img, nullptr) << d.first;
        EXPECT_EQ(img->width, d.second.width) << d.first;
        EXPECT_EQ(img->height, d.second.height) << d.first;
        bool visible = false;
        for (int i = 0; i < img->width * img->height && !visible; i++)
            visible = img->pixels[i] != IMG_TRANSPARENT;
        EXPECT_TRUE(visible) << d.first << " drew no patch";
    }

    // A set, because the cache is keyed by name and a flat that occurs twice in the WAD takes up
    // one entry.
    std::set<std::string> flat_names;
    for (int16_t k : w->Flats())
        flat_names.insert(w->GetLump(k)->Name());
    ASSERT_GT(flat_names.size(), 50u);
    EXPECT_EQ(flat_cache.size(), flat_names.size());

    ASSERT_GT(w->Sprites().size(), 500u);
    for (int16_t k : w->Sprites())
    {
        Lump_c *lump = w->GetLump(k);
        Image16_c img;
        EXPECT_TRUE(W_DrawLumpPicture(img, lump, lump->Name(), 0, 0, nullptr, nullptr)) << lump->Name();
        EXPECT_GT(img.width, 0) << lump->Name();
    }

    for (const std::string &line : complaints.Lines())
        ADD_FAILURE() << "logged: " << line;
}

TEST_P(FreedoomPictures, EveryDefinedThingTypeGetsAPictureUnderEachPort)
{
    if (!AddIwad()) return;
    PAL_ReadPlaypalLump();

    // The stealth forms of DOOM II's monsters are defined only for games that have those monsters.
    const bool doom2 = strcmp(GetParam(), "freedoom2") == 0;
    for (const char *port : {"vanilla", "boom", "mbf", "zdoom"})
    {
        LoadGameAndPort(GetParam(), port);
        // Sprites are cached by thing type number, so a picture found under the previous port
        // could otherwise answer for the same number under this one.
        W_FlushSprites();
        ASSERT_GT(thing_type_table.size(), 80u) << port;
        for (const auto &t : thing_type_table)
        {
            if (!W_GetSprite(t.first))
                ADD_FAILURE() << "thing " << t.first << " sprite " << t.second->sprite << " under " << port;
        }
        if (strcmp(port, "zdoom") != 0) continue;
        for (int stealth : {9050, 9051, 9054, 9056, 9058, 9059})
            EXPECT_EQ(thing_type_table.count(stealth), doom2 ? 1u : 0u) << "stealth thing " << stealth;
    }
    // Every lookup above that failed was logged; those that succeeded logged nothing.
    W_FlushSprites();
    LoadGameAndPort(GetParam(), "mbf");
    // Starts after the definitions are loaded, so only the lookups below can add complaints. The
    // sprite cache was emptied first, which makes each lookup find its picture anew instead of
    // returning a cached one.
    Complaints complaints;
    for (const auto &t : thing_type_table)
        W_GetSprite(t.first);
    for (const std::string &line : complaints.Lines())
        ADD_FAILURE() << "logged: " << line;
}

// Patches read with every post start taken as its byte says, the reading before tall patches were
// known; Freedoom's pictures are all shorter than 255 rows and must come out the same either way.
static bool PlainPatchPixels(Lump_c *lump, std::vector<uint16_t> *out, int *width, int *height)
{
    char *raw = nullptr;
    int length = W_LoadLumpData(lump, &raw);
    const uint8_t *d = (const uint8_t *)raw;
    bool ok = length >= 8;
    int w = ok ? (int16_t)(d[0] | (d[1] << 8)) : 0, h = ok ? (int16_t)(d[2] | (d[3] << 8)) : 0;
    // An 8-byte header is followed by a 4-byte offset for each column, so a patch 2 wide needs at
    // least 16 bytes. This must hold before the column loop reads the table.
    ok = ok && w > 0 && h > 0 && 8 + 4 * w <= length;
    if (ok) out->assign((size_t)w * h, IMG_TRANSPARENT);
    for (int c = 0; ok && c < w; c++)
    {
        int pos = d[8 + 4 * c] | (d[9 + 4 * c] << 8) | (d[10 + 4 * c] << 16) | (d[11 + 4 * c] << 24);
        while (ok && pos < length && d[pos] != 255)
        {
            // A post is its start row, its length n, a padding byte, n pixels and another padding
            // byte. With n = 3 the pixels lie at pos + 3 to pos + 5 and the next post begins at
            // pos + 7. The whole post must fit in the lump before a pixel is read.
            int start = d[pos], n = pos + 1 < length ? d[pos + 1] : 0;
            ok = pos + 4 + n <= length;
            // Rows below the picture are cut off. A pixel byte of 255 is expected as
            // pal_trans_sub, so that it stays a drawn pixel and is not mistaken for a gap between
            // posts.
            for (int i = 0; ok && i < n && start + i < h; i++)
                (*out)[(size_t)(start + i) * w + c] = d[pos + 3 + i] == 255 ? pal_trans_sub : d[pos + 3 + i];
            pos += n + 4;
        }
    }
    W_FreeLumpData(&raw);
    *width = w, *height = h;
    return ok;
}

TEST_P(FreedoomPictures, EveryPatchAndSpriteDrawsAsItsPostsSay)
{
    Wad_file *w = AddIwad();
    if (!w) return;

    std::vector<int16_t> lumps(w->Sprites());
    lumps.insert(lumps.end(), w->Patches().begin(), w->Patches().end());
    ASSERT_GT(lumps.size(), 800u);
    int compared = 0;
    for (int16_t k : lumps)
    {
        Lump_c *lump = w->GetLump(k);
        if (W_SniffImageFormat(lump) != 'd') continue;
        std::vector<uint16_t> want;
        int pw = 0, ph = 0;
        ASSERT_TRUE(PlainPatchPixels(lump, &want, &pw, &ph)) << lump->Name();
        Image16_c img;
        ASSERT_TRUE(W_DrawLumpPicture(img, lump, lump->Name(), 0, 0, nullptr, nullptr)) << lump->Name();
        // Both sizes must agree before the comparison, which reads as many pixels from the raw
        // img.pixels pointer as want holds.
        ASSERT_EQ(img.width, pw);
        ASSERT_EQ(img.height, ph);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), img.pixels)) << lump->Name();
        compared++;
    }
    // Lumps in other formats were skipped, so this makes sure that the skipping did not leave the
    // test with little to compare.
    EXPECT_GT(compared, 800);
}

INSTANTIATE_TEST_SUITE_P(IWADs, FreedoomPictures, testing::Values("freedoom1", "freedoom2"));
