// Fuzzes TEXTURE1/TEXTURE2 and PNAMES parsing: the input is a flag byte (bit 0: skip the first entry),
// the PNAMES length (2 bytes), the PNAMES bytes and then the TEXTURE lump. Patches are looked up in a
// small WAD opened once, with a patch, a PNG, a TGA and a lump of no known format.
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "game/m_palette.h"
#include "game/w_texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

static std::string LE(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; i++)
        s += (char)(v >> (8 * i));
    return s;
}

// An 8 x 8 patch with one post per column.
static std::string Patch()
{
    std::string s = LE(8, 2) + LE(8, 2) + LE(0, 4);
    for (int c = 0; c < 8; c++)
        s += LE(8 + 32 + 13 * c, 4);
    for (int c = 0; c < 8; c++)
        s += std::string("\0\x08\0", 3) + std::string(8, (char)(c * 30)) + std::string("\0\xff", 2);
    return s;
}

static std::string Tga()
{
    std::string s(18, 0);
    s[2] = 2;
    s[12] = 2;
    s[14] = 2;
    s[16] = 32;
    return s + std::string(16, '\x40');
}

static void OpenPatchWad()
{
    std::vector<std::pair<std::string, std::string>> lumps = {
        {"P_START", ""}, {"PA", Patch()}, {"PB", Tga()}, {"P_END", ""}, {"PC", std::string(40, 1)}};
    std::string data, dir;
    for (auto &l : lumps)
    {
        dir += LE(12 + (uint32_t)data.size(), 4) + LE((uint32_t)l.second.size(), 4);
        std::string name = l.first;
        name.resize(8, '\0');
        dir += name;
        data += l.second;
    }
    std::string wad = "PWAD" + LE((uint32_t)lumps.size(), 4) + LE(12 + (uint32_t)data.size(), 4) + data + dir;
    std::string path = "/tmp/varnel-fuzz-tex-" + std::to_string(getpid()) + ".wad";
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return;
    fwrite(wad.data(), 1, wad.size(), fp);
    fclose(fp);
    Wad_file *w = Wad_file::Open(path.c_str(), 'r');
    unlink(path.c_str());
    if (w) MasterDir_Add(w);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool init = []
    {
        opt_quiet = true;
        log_window_ready = true; // log lines are dropped instead of kept
        pal_trans_sub = 7;
        OpenPatchWad();
        return true;
    }();
    (void)init;
    if (size < 3 || size > (1 << 20)) return 0;

    bool skip_first = data[0] & 1;
    size_t pn_len = data[1] | (data[2] << 8);
    if (pn_len > size - 3) pn_len = size - 3;
    // Each part in a buffer of exactly its size, so that any read past it is a sanitizer report.
    std::vector<uint8_t> pnames(data + 3, data + 3 + pn_len);
    std::vector<uint8_t> tex(data + 3 + pn_len, data + size);

    W_LoadTexturesData(tex.data(), (int)tex.size(), pnames.data(), (int)pnames.size(), skip_first);
    for (auto &t : texture_cache)
        if (!t.second || t.second->width < 1 || t.second->height < 1 || t.first.size() > 8)
            __builtin_trap(); // stored textures are real pictures under names of at most 8 bytes
    W_ReloadTextures();       // the patch WAD has no TEXTURE lumps: this empties the cache
    return 0;
}
