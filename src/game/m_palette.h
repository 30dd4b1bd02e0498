// The game's palette and light tables, and the small colour helpers the whole editor shares.
// Colours passed between modules are uint32_t 0xRRGGBB00, with 56 (the toolkit's black) for black.
#ifndef VARNEL_M_PALETTE_H
#define VARNEL_M_PALETTE_H

#include <cstdint>

// Colour text ("#rgb", "rrggbb", with or without "#") to 0xRRGGBB00; 56 for black or no number.
uint32_t PAL_ParseColorText(const char *text);

#endif
