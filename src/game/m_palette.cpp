// The game's palette and light tables, and the shared colour helpers.
#include "game/m_palette.h"

#include <cstdlib>
#include <cstring>

uint32_t PAL_ParseColorText(const char *text)
{
    if (*text == '#') text++;

    uint32_t value = (uint32_t)strtol(text, nullptr, 16);
    uint32_t rgb;
    if (strlen(text) < 6)
    {
        // three digits, each doubled into a byte
        uint32_t r = (value >> 8) & 15, g = (value >> 4) & 15, b = value & 15;
        rgb = (r * 17 << 16) | (g * 17 << 8) | (b * 17);
    }
    else
        rgb = value & 0xFFFFFF;

    return rgb ? (rgb << 8) : 56;
}
