// Texture, flat and sprite names as the level stores and shows them, and the caches of their pictures:
// wall textures composed from TEXTURE1/TEXTURE2 and PNAMES (or taken whole from the TX_ namespace),
// 64 x 64 flats, and sprites looked up per thing type on first use. The caches own their pictures.
#ifndef VARNEL_W_TEXTURE_H
#define VARNEL_W_TEXTURE_H

#include "document/lib_util.h"

#include <cstdint>
#include <map>
#include <string>

class Image16_c;
class Lump_c;
class Wad_file;

// Name to picture, case-sensitive keys as stored (at most 8 characters).
extern std::map<std::string, Image16_c *> texture_cache;
extern std::map<std::string, Image16_c *> flat_cache;
// Texture name to 1 when its TEXTURE1/2 definition has more than one patch, else 0.
extern std::map<std::string, int> multipatch_cache;
// Thing type to picture, or null for a type that has none (cached too).
extern std::map<int, Image16_c *> sprite_cache;

// The most pixels the textures of one TEXTURE1/2 lump may take; a lump asking for more is cut short.
const int64_t TEXTURE_LUMP_PIXEL_BUDGET = (int64_t)128 << 20;

// Rebuilds flat_cache from the flat namespaces of the open WADs, oldest first.
void W_LoadFlats();
// Rebuilds texture_cache and multipatch_cache from every open WAD, oldest first.
void W_ReloadTextures();
// Adds the textures of one TEXTURE1/TEXTURE2 lump; pnames is the whole PNAMES lump.
void W_LoadTextures(Lump_c *lump, const uint8_t *pnames, int pnames_length, bool skip_first);
// The same for the lump's bytes held in memory.
void W_LoadTexturesData(const uint8_t *data, int length, const uint8_t *pnames, int pnames_length,
                        bool skip_first);
// Adds every picture of the WAD's TX_ namespace.
void W_LoadTXGroup(Wad_file *wad);
// texture_cache[name] := img (deleting a picture it replaces), multipatch_cache[name] := multipatch.
void W_StoreTexture(const char *name, Image16_c *img, bool multipatch);
// Deletes every cached sprite picture and empties sprite_cache.
void W_FlushSprites();
// Empties the texture, flat and sprite caches (the module's reset; nothing is read again).
void W_ClearCaches();
// Forgets the GL textures of every cached and built-in picture: after a new GL context, or, deleting
// them in the current one (can_delete), before its context goes (its textures live on in the contexts
// it shares them with).
void W_DropGLTextures(bool can_delete = false);

// The texture's picture, or null ("-..." and "" are null); try_upper retries the canonical name;
// with mix_textures_flats a flat of that name serves.
Image16_c *W_GetTexture(const char *name, bool try_upper = false);
// The flat's picture, or null; with mix_textures_flats a texture serves; try_upper retries the
// canonical name.
Image16_c *W_GetFlat(const char *name, bool try_upper = false);
// Height of the texture, 128 when there is none.
int W_TextureHeight(const char *name);
// True for "-..." and "#..." names and known textures (or flats, with mix_textures_flats).
bool W_HasTexture(const char *name);
// True for known flats (or textures, with mix_textures_flats); false for "-..." and "".
bool W_HasFlat(const char *name);
// The texture was composed of more than one patch.
bool W_TextureIsMultiPatch(const char *name);

// The sprite lump for a sprite name or its first 4 or 5 letters, or null.
Lump_c *W_FindSpriteByName(const char *sprite);
// The picture of a thing type (owned by the cache), or null.
Image16_c *W_GetSprite(int type);

#endif
