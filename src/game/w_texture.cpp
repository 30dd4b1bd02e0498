// Texture, flat and sprite names in their stored form, and the picture caches. Every read of a
// TEXTURE1/2 or PNAMES lump is bounded by the lump; a bad lump, entry or flat is logged and skipped.
#include "game/w_texture.h"

#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_loadpic.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

//------------------------------------------------------------------------
//  The caches
//------------------------------------------------------------------------

std::map<std::string, Image16_c *> texture_cache;
std::map<std::string, Image16_c *> flat_cache;
std::map<std::string, int> multipatch_cache;
std::map<int, Image16_c *> sprite_cache;

// Bytes of a flat: 64 x 64 palette indices.
static const int FLAT_SIZE = 64 * 64;

// The most entries a TEXTURE1/2 lump may claim.
static const int32_t TEXTURE_MAX_COUNT = 1048576;

// Sizes of a TEXTURE1/2 entry's header and of one patch record in the DOOM and Strife layouts.
static const int DOOM_ENTRY_SIZE = 22;
static const int DOOM_PATCH_SIZE = 10;
static const int STRIFE_ENTRY_SIZE = 18;
static const int STRIFE_PATCH_SIZE = 6;

static inline int LE16(const uint8_t *p)
{
    return (int16_t)(p[0] | (p[1] << 8));
}
static inline int32_t LE32(const uint8_t *p)
{
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

static void DeletePictures(std::map<std::string, Image16_c *> &cache)
{
    for (auto &entry : cache)
        IM_DeletePicture(entry.second);
    cache.clear();
}

void W_LoadFlats()
{
    DeletePictures(flat_cache);

    for (size_t i = 0; i < master_dir.size(); i++)
    {
        LogPrintf("Loading Flats from WAD #%d\n", (int)i + 1);
        Wad_file *wad = master_dir[i];
        const std::vector<int16_t> &flats = wad->Flats();
        for (size_t k = 0; k < flats.size(); k++)
        {
            Lump_c *lump = wad->GetLump(flats[k]);
            DebugPrintf("  Flat %d : '%s'\n", (int)k, lump->Name());

            // A short flat is logged and passed over: a bad resource WAD must not end the session.
            uint8_t raw[FLAT_SIZE];
            if (!lump->Seek() || !lump->Read(raw, FLAT_SIZE))
            {
                LogPrintf("WARNING: error reading flat '%s' from WAD, skipped.\n", lump->Name());
                continue;
            }
            Image16_c *img = new Image16_c(64, 64);
            for (int p = 0; p < FLAT_SIZE; p++)
                img->pixels[p] = (raw[p] == 255) ? pal_trans_sub : raw[p];

            Image16_c *&slot = flat_cache[lump->Name()];
            IM_DeletePicture(slot);
            slot = img;
        }
    }
}

// How many names of PNAMES can be used: its own count, but never more than the lump holds.
static int PnamesUsable(const uint8_t *pnames, int pnames_length)
{
    if (!pnames || pnames_length < 4) return 0;
    int32_t count = LE32(pnames);
    int fit = (pnames_length - 4) / 8;
    return count < 0 ? 0 : (count > fit ? fit : (int)count);
}

void W_ReloadTextures()
{
    DeletePictures(texture_cache);
    multipatch_cache.clear();

    for (size_t i = 0; i < master_dir.size(); i++)
    {
        LogPrintf("Loading Textures from WAD #%d\n", (int)i + 1);
        Wad_file *wad = master_dir[i];

        Lump_c *pnames = wad->FindLump("PNAMES");
        Lump_c *tex1 = wad->FindLump("TEXTURE1");
        Lump_c *tex2 = wad->FindLump("TEXTURE2");

        // A TEXTURE lump without PNAMES in the same WAD is ignored.
        if (pnames)
        {
            char *names = nullptr;
            int length = W_LoadLumpData(pnames, &names);
            int count = length >= 4 ? LE32((const uint8_t *)names) : 0;
            if (count != PnamesUsable((const uint8_t *)names, length))
                LogPrintf("WARNING: PNAMES lump is corrupt: %d names claimed, %d usable.\n", count,
                          PnamesUsable((const uint8_t *)names, length));

            if (tex1) W_LoadTextures(tex1, (const uint8_t *)names, length, true);
            if (tex2) W_LoadTextures(tex2, (const uint8_t *)names, length, false);
            W_FreeLumpData(&names);
        }

        if (feature_set.tx_start) W_LoadTXGroup(wad);
    }
}

void W_LoadTextures(Lump_c *lump, const uint8_t *pnames, int pnames_length, bool skip_first)
{
    char *data = nullptr;
    int length = W_LoadLumpData(lump, &data);
    W_LoadTexturesData((const uint8_t *)data, length, pnames, pnames_length, skip_first);
    W_FreeLumpData(&data);
}

// The lump is in the Strife layout when an entry in reach has a patch count (DOOM layout) below 1
// or a non-zero upper half of the column directory; entries too short to tell are passed over.
static bool ProbeStrifeLayout(const uint8_t *data, int length, int32_t count, int first)
{
    for (int32_t i = first; i < count; i++)
    {
        int32_t offset = LE32(data + 4 + 4 * i);
        if (offset < count * 4 || offset >= length || length - offset < DOOM_ENTRY_SIZE) continue;
        if (LE16(data + offset + 20) < 1 || LE16(data + offset + 18) != 0) return true;
    }
    return false;
}

// The name in lower case as y_stricmp compares it (the C locale's, whatever locale is set).
static std::string LowerName(const char *name)
{
    std::string key(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return key;
}

// The patch lumps of the loaded WADs by name, found as W_FindPatchLump finds them (the last WAD's patch
// namespace first, the first of equal names in it): a texture lump names thousands of patches, and
// searching the namespaces for each took longer than drawing them.
struct PatchIndex
{
    std::unordered_map<std::string, Lump_c *> lumps;

    PatchIndex()
    {
        for (int i = (int)master_dir.size() - 1; i >= 0; i--)
            for (int16_t k : master_dir[i]->Patches())
            {
                Lump_c *lump = master_dir[i]->GetLump(k);
                lumps.emplace(LowerName(lump->Name()), lump);
            }
    }

    Lump_c *Find(const char *name) const
    {
        auto it = lumps.find(LowerName(name));
        return it != lumps.end() ? it->second : W_FindLump(name);
    }
};

// Draws one patch of a texture at its origin; false when it is missing or cannot be drawn.
static bool DrawTexturePatch(Image16_c *img, const PatchIndex &index, const char *patch_name, int x, int y)
{
    Lump_c *lump = index.Find(patch_name);
    if (!lump) return false;
    // A negative y origin counts as 0.
    if (y < 0) y = 0;

    // A patch in the Doom format is read once, and drawn from the bytes that told its format.
    int length = lump->Length();
    std::vector<uint8_t> data(length > 0 ? length : 0);
    if (length < 20 || !lump->Seek() || !lump->Read(data.data(), length) ||
        W_SniffImageBytes(data.data(), length) != 'd')
        return W_DrawLumpPicture(*img, lump, patch_name, x, y, nullptr, nullptr);
    return W_DrawPatchData(*img, data.data(), length, patch_name, x, y, nullptr, nullptr);
}

// The bytes of a patch that W_DrawPatchData draws without a complaint (read, in the Doom format, with a
// sound header and column directory), or null: read once per lump for all the textures that use it.
static const std::vector<uint8_t> *CleanPatchData(Lump_c *lump,
                                                  std::unordered_map<Lump_c *, std::vector<uint8_t>> &read)
{
    auto found = read.find(lump);
    if (found == read.end())
    {
        std::vector<uint8_t> &d = read[lump];
        int length = lump->Length();
        d.resize(length > 0 ? length : 0);
        bool clean = length >= 20 && lump->Seek() && lump->Read(d.data(), length) &&
                     W_SniffImageBytes(d.data(), length) == 'd';
        int width = clean ? LE16(d.data()) : 0;
        clean = clean && width >= 1 && LE16(d.data() + 2) >= 1 && 8 + 4 * (int64_t)width <= length;
        for (int c = 0; clean && c < width; c++)
        {
            int32_t offset = LE32(d.data() + 8 + 4 * c);
            clean = offset >= 0 && offset < length;
        }
        if (!clean) d.clear();
        found = read.find(lump);
    }
    return found->second.empty() ? nullptr : &found->second;
}

// A texture whose every patch draws cleanly, composed once the whole lump has been read.
struct CleanTexture
{
    struct Patch
    {
        const std::vector<uint8_t> *data;
        int x, y;
        char name[9];
    };
    Image16_c *img;
    int width, height;
    std::vector<Patch> patches;
};

// Composes the clean textures on a few threads: they draw without messages (the others were composed,
// with their messages in order, as the lump was read), each into its own picture, from patch bytes that
// no thread changes; filling and drawing the pictures was most of the time of loading the textures.
static void ComposeCleanTextures(std::vector<CleanTexture> &jobs)
{
    std::atomic<size_t> next{0};
    auto work = [&jobs, &next]()
    {
        for (size_t i; (i = next++) < jobs.size();)
        {
            CleanTexture &job = jobs[i];
            job.img->set_size(job.width, job.height);
            for (const CleanTexture::Patch &p : job.patches)
                W_DrawPatchData(*job.img, p.data->data(), (int)p.data->size(), p.name, p.x, p.y, nullptr,
                                nullptr);
        }
    };
    size_t helpers = std::min<size_t>(std::min(std::thread::hardware_concurrency(), 8u), jobs.size() / 32);
    std::vector<std::thread> threads;
    try
    {
        for (size_t k = 1; k < helpers; k++)
            threads.emplace_back(work);
    }
    catch (const std::system_error &)
    {
        // fewer helpers, or none: the jobs left are done here
    }
    work();
    for (std::thread &t : threads)
        t.join();
}

static void LoadTexturesData(const uint8_t *data, int length, const uint8_t *pnames, int pnames_length,
                             bool skip_first, const PatchIndex &index);

void W_LoadTexturesData(const uint8_t *data, int length, const uint8_t *pnames, int pnames_length,
                        bool skip_first)
{
    LoadTexturesData(data, length, pnames, pnames_length, skip_first, PatchIndex());
}

static void LoadTexturesData(const uint8_t *data, int length, const uint8_t *pnames, int pnames_length,
                             bool skip_first, const PatchIndex &index)
{
    // Every failure below is logged and skips the lump or the entry: a corrupt TEXTURE lump in a
    // resource WAD must not end the session, and nothing is read beyond the lump's end.
    if (length < 4)
    {
        if (length > 0) LogPrintf("W_LoadTextures: TEXTURE1/2 lump is corrupt, bad count.\n");
        return;
    }
    int32_t count = LE32(data);
    if (count == 0) return;
    if (count < 0 || count > TEXTURE_MAX_COUNT || 4 + 4 * (int64_t)count > length)
    {
        LogPrintf("W_LoadTextures: TEXTURE1/2 lump is corrupt, bad count.\n");
        return;
    }

    int num_pnames = PnamesUsable(pnames, pnames_length);
    int first = skip_first ? 1 : 0;
    bool strife = ProbeStrifeLayout(data, length, count, first);
    int head_size = strife ? STRIFE_ENTRY_SIZE : DOOM_ENTRY_SIZE;
    int patch_size = strife ? STRIFE_PATCH_SIZE : DOOM_PATCH_SIZE;
    int64_t budget = TEXTURE_LUMP_PIXEL_BUDGET;

    // every texture in lump order, stored after the clean ones are composed, so a later entry of the
    // same name still replaces an earlier one
    struct Stored
    {
        char name[9];
        Image16_c *img;
        bool multipatch;
    };
    std::vector<Stored> stored;
    std::vector<CleanTexture> clean;
    std::unordered_map<Lump_c *, std::vector<uint8_t>> patch_bytes;

    for (int32_t i = first; i < count; i++)
    {
        int32_t offset = LE32(data + 4 + 4 * i);
        if (offset < count * 4 || offset >= length)
        {
            LogPrintf("W_LoadTextures: TEXTURE1/2 lump is corrupt, bad offset.\n");
            continue;
        }
        const uint8_t *entry = data + offset;
        if (length - offset < head_size)
        {
            LogPrintf("W_LoadTextures: TEXTURE1/2 lump is corrupt, entry %d is cut short.\n", (int)i);
            continue;
        }
        const char *name = (const char *)entry;
        int width = LE16(entry + 12);
        int height = LE16(entry + 14);
        int patch_count = LE16(entry + (strife ? 16 : 20));

        DebugPrintf("Texture [%.8s] : %dx%d\n", name, width, height);

        if (width == 0 || height == 0)
        {
            LogPrintf("W_LoadTextures: Texture '%.8s' has zero size\n", name);
            continue;
        }
        if (width < 0 || height < 0)
        {
            LogPrintf("W_LoadTextures: Texture '%.8s' has a bad size %dx%d\n", name, width, height);
            continue;
        }
        if (patch_count < 1)
        {
            LogPrintf("W_LoadTextures: Texture '%.8s' has no patches\n", name);
            continue;
        }
        if ((int64_t)head_size + (int64_t)patch_count * patch_size > length - offset)
        {
            LogPrintf("W_LoadTextures: Texture '%.8s' runs past the end of its lump\n", name);
            continue;
        }
        if ((int64_t)width * height > budget)
        {
            LogPrintf("W_LoadTextures: TEXTURE1/2 lump asks for too many pixels, the rest is skipped.\n");
            break;
        }
        budget -= (int64_t)width * height;

        Stored entry_out;
        memcpy(entry_out.name, name, 8);
        entry_out.name[8] = 0;
        entry_out.multipatch = patch_count > 1;

        CleanTexture job{nullptr, width, height, {}};
        bool is_clean = true;
        for (int p = 0; p < patch_count && is_clean; p++)
        {
            const uint8_t *rec = entry + head_size + p * patch_size;
            int pnum = LE16(rec + 4);
            CleanTexture::Patch patch;
            patch.data = nullptr;
            if (pnum >= 0 && pnum < num_pnames)
            {
                memcpy(patch.name, pnames + 4 + 8 * pnum, 8);
                patch.name[8] = 0;
                if (Lump_c *lump = index.Find(patch.name)) patch.data = CleanPatchData(lump, patch_bytes);
            }
            patch.x = LE16(rec);
            // A negative y origin counts as 0.
            patch.y = std::max(0, LE16(rec + 2));
            is_clean = patch.data != nullptr;
            job.patches.push_back(patch);
        }
        if (is_clean)
        {
            job.img = entry_out.img = new Image16_c();
            stored.push_back(entry_out);
            clean.push_back(std::move(job));
            continue;
        }

        // a patch that is missing, of another format or damaged: composed now, its messages in order
        Image16_c *img = new Image16_c(width, height);
        for (int p = 0; p < patch_count; p++)
        {
            const uint8_t *rec = entry + head_size + p * patch_size;
            int x_origin = LE16(rec);
            int y_origin = LE16(rec + 2);
            int pnum = LE16(rec + 4);
            if (pnum < 0 || pnum >= num_pnames)
            {
                LogPrintf("Invalid pname in texture '%.8s'\n", name);
                continue;
            }
            char patch_name[9];
            memcpy(patch_name, pnames + 4 + 8 * pnum, 8);
            patch_name[8] = 0;
            if (!DrawTexturePatch(img, index, patch_name, x_origin, y_origin))
                LogPrintf("texture '%.8s': patch '%.8s' not found.\n", name, patch_name);
        }

        entry_out.img = img;
        stored.push_back(entry_out);
    }

    ComposeCleanTextures(clean);
    for (const Stored &t : stored)
        W_StoreTexture(t.name, t.img, t.multipatch);
}

void W_LoadTXGroup(Wad_file *wad)
{
    const std::vector<int16_t> &group = wad->TxTextures();
    for (size_t k = 0; k < group.size(); k++)
    {
        Lump_c *lump = wad->GetLump(group[k]);
        const char *name = lump->Name();
        ImageFormat fmt = W_SniffImageFormat(lump);
        DebugPrintf("TX_TEX %d : '%s' type=%c\n", (int)k, name, fmt ? fmt : '?');

        Image16_c *img = nullptr;
        switch (fmt)
        {
        case 0:
            LogPrintf("Unknown texture format in '%s' lump\n", name);
            break;
        case 'd':
            img = new Image16_c();
            if (!W_DrawLumpPicture(*img, lump, name, 0, 0, nullptr, nullptr))
            {
                delete img;
                img = nullptr;
            }
            break;
        case 'j':
            img = W_DecodeJPEG(lump, name);
            break;
        case 'p':
            img = W_DecodePNG(lump, name);
            break;
        case 't':
            img = W_DecodeTGA(lump, name);
            break;
        default:
            LogPrintf("Unsupported texture format in '%s' lump\n", name);
            break;
        }
        if (img) W_StoreTexture(name, img, false);
    }
}

void W_StoreTexture(const char *name, Image16_c *img, bool multipatch)
{
    std::string key(name, strnlen(name, 8));
    Image16_c *&slot = texture_cache[key];
    if (slot != img) IM_DeletePicture(slot);
    slot = img;
    multipatch_cache[key] = multipatch ? 1 : 0;
}

void W_FlushSprites()
{
    for (auto &entry : sprite_cache)
        IM_DeletePicture(entry.second);
    sprite_cache.clear();
}

void W_DropGLTextures(bool can_delete)
{
    for (auto *cache : {&texture_cache, &flat_cache})
        for (auto &entry : *cache)
            entry.second->drop_gl(can_delete);
    for (auto &entry : sprite_cache)
        if (entry.second) entry.second->drop_gl(can_delete);
    IM_DropBuiltinGLIds(can_delete);
}

//------------------------------------------------------------------------
//  Lookups
//------------------------------------------------------------------------

static Image16_c *CacheFind(const std::map<std::string, Image16_c *> &cache, const char *name)
{
    auto it = cache.find(name);
    return it == cache.end() ? nullptr : it->second;
}

Image16_c *W_GetTexture(const char *name, bool try_upper)
{
    if (name[0] == 0 || M_TexIsDash(name)) return nullptr;
    if (Image16_c *img = CacheFind(texture_cache, name)) return img;
    if (try_upper)
    {
        std::string canon = W_CanonTexName(name);
        return W_GetTexture(canon.c_str(), false);
    }
    if (feature_set.mix_textures_flats) return CacheFind(flat_cache, name);
    return nullptr;
}

Image16_c *W_GetFlat(const char *name, bool try_upper)
{
    Image16_c *img = CacheFind(flat_cache, name);
    if (!img && feature_set.mix_textures_flats) img = CacheFind(texture_cache, name);
    if (!img && try_upper)
    {
        std::string canon = W_CanonTexName(name);
        return W_GetFlat(canon.c_str(), false);
    }
    return img;
}

int W_TextureHeight(const char *name)
{
    Image16_c *img = W_GetTexture(name);
    return img ? img->height : 128;
}

bool W_HasTexture(const char *name)
{
    if (M_TexIsDash(name) || M_TexIsHash(name)) return true;
    if (name[0] == 0) return false;
    if (texture_cache.count(name)) return true;
    return feature_set.mix_textures_flats && flat_cache.count(name);
}

bool W_HasFlat(const char *name)
{
    if (name[0] == 0 || M_TexIsDash(name)) return false;
    if (flat_cache.count(name)) return true;
    return feature_set.mix_textures_flats && texture_cache.count(name);
}

bool W_TextureIsMultiPatch(const char *name)
{
    auto it = multipatch_cache.find(name);
    return it != multipatch_cache.end() && it->second != 0;
}

//------------------------------------------------------------------------
//  Sprites
//------------------------------------------------------------------------

Lump_c *W_FindSpriteByName(const char *sprite)
{
    // Lump names have at most 8 characters, so longer text can never match; the buffers leave room
    // for every completion below without writing past a short name.
    char name[16];
    size_t len = strnlen(sprite, 8);
    memcpy(name, sprite, len);
    name[len] = 0;
    if (len == 4)
        strcat(name, "A0");
    else if (len == 5)
        strcat(name, "0");
    len = strlen(name);

    // The variant with rotation '1' needs a sixth character to change; "D1" is added only while the
    // result still fits a lump name.
    bool has_alt = len >= 6;
    char alt[16];
    if (has_alt)
    {
        memcpy(alt, name, len + 1);
        alt[5] = '1';
    }

    Lump_c *lump = W_FindSpriteLump(name);
    if (!lump && has_alt) lump = W_FindSpriteLump(alt);
    if (!lump && has_alt && len <= 6)
    {
        char d1[16];
        memcpy(d1, alt, len);
        memcpy(d1 + len, "D1", 3);
        lump = W_FindSpriteLump(d1);
    }
    if (lump || !feature_set.lax_sprites) return lump;

    lump = W_FindLump(name);
    if (!lump && has_alt) lump = W_FindLump(alt);
    if (lump) LogPrintf("WARNING: using sprite '%s' outside of S_START..S_END\n", sprite);
    return lump;
}

// The palette range recoloured in the sprites of player starts, and where each player's goes.
static const int PLAYER_SRC1 = 112;
static const int PLAYER_SRC2 = 127;

static Image16_c *RemapPlayer(Image16_c *img, int type)
{
    int targ1, targ2;
    if (type == 2)
        targ1 = 96, targ2 = 111;
    else if (type == 3)
        targ1 = 64, targ2 = 79;
    else if (type == 4)
        targ1 = 32, targ2 = 47;
    else if (type >= 4001 && type <= 4004)
        targ1 = 196, targ2 = 207;
    else
        return img;
    Image16_c *remapped = img->color_remap(PLAYER_SRC1, PLAYER_SRC2, targ1, targ2);
    delete img;
    return remapped;
}

static Image16_c *LoadSpritePicture(const char *sprite)
{
    if (y_stricmp(sprite, "_LYT") == 0) return IM_BuiltinLightMarker();
    if (y_stricmp(sprite, "_MSP") == 0) return IM_BuiltinTriangle(0, 255, 0);
    if (y_stricmp(sprite, "NULL") == 0) return IM_BuiltinTriangle(70, 70, 255);

    Lump_c *lump = W_FindSpriteByName(sprite);
    if (!lump)
    {
        if (y_stricmp(sprite, "DOGS") == 0) return IM_BuiltinDogs();
        LogPrintf("Sprite not found: '%s'\n", sprite);
        return nullptr;
    }
    Image16_c *img = new Image16_c();
    if (!W_DrawLumpPicture(*img, lump, lump->Name(), 0, 0, nullptr, nullptr))
    {
        delete img;
        return nullptr;
    }
    return img;
}

Image16_c *W_GetSprite(int type)
{
    auto it = sprite_cache.find(type);
    if (it != sprite_cache.end()) return it->second;

    const thing_type_c *info = M_ThingTypeInfo(type);
    Image16_c *result = nullptr;
    // The default record of numbers the definitions do not know has no picture.
    if (strncmp(info->desc, "UNKNOWN", 7) != 0)
    {
        result = LoadSpritePicture(info->sprite ? info->sprite : "NULL");
        if (result && info->group == 'p') result = RemapPlayer(result, type);
    }
    sprite_cache[type] = result;
    return result;
}

void W_ClearCaches()
{
    DeletePictures(texture_cache);
    DeletePictures(flat_cache);
    multipatch_cache.clear();
    W_FlushSprites();
}
