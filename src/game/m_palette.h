// The game's palette and light tables: loaded from "PLAYPAL" and "COLORMAP", kept raw and as toolkit
// colours through the panel and view gamma curves; and the small colour helpers the whole editor shares.
// Colours passed between modules are uint32_t 0xRRGGBB00, with 56 (the toolkit's black) for black.
#ifndef VARNEL_M_PALETTE_H
#define VARNEL_M_PALETTE_H

#include <cstdint>

extern uint8_t pal_raw[256][3];       // the palette as read: R, G, B per index
extern uint8_t pal_colormap[32][256]; // the first 32 light tables, index 255 replaced by pal_trans_sub
extern uint8_t pal_trans_sub;         // the index 0..254 nearest in colour to entry 255
extern uint32_t pal_panel[256];       // through the panel_gamma curve: panels and browser
extern uint32_t pal_view[256];        // through the default_gamma curve: map views and textures
extern uint8_t ramp5_panel[32];       // a 5-bit channel to 8 bits through the panel curve
extern uint8_t ramp5_view[32];        // the same through the view curve

// The DOOM engine's gamma-correction curves: level 0 (near identity) to 4 (brightest).
extern const int pal_gamma_table[5][256];

// Loads "PLAYPAL" from the open WADs, newest first; fatal when there is none.
void PAL_ReadPlaypalLump();
// Loads "COLORMAP" from the open WADs, newest first; fatal when there is none.
void PAL_ReadColormapLump();

// Takes a palette from lump bytes; a lump shorter than 768 bytes is logged and changes nothing.
bool PAL_LoadPalette(const uint8_t *data, int length);
// Takes the light tables from lump bytes; a lump shorter than 8192 bytes is logged and changes nothing.
bool PAL_LoadColormap(const uint8_t *data, int length);

// Refills pal_panel, pal_view, ramp5_panel and ramp5_view from pal_raw with the current gammas.
void PAL_RebuildGammaTables();
// Every table back to its state at start-up (all zero), before any palette was read (tests).
void PAL_Reset();

// The palette index 0..254 nearest in colour (the lowest index on a tie).
uint8_t PAL_NearestIndex(int r, int g, int b);
// Each channel times 2/3; a black result is 56.
uint32_t PAL_DimColor(uint32_t colour);
// The grey that shows a sector's light level, through the view gamma; 0 for black.
uint32_t PAL_LightToGrey(int light);
// A palette index within range[0]..range[1] (either order) that is always the same for a name.
int PAL_HashNameInRange(const char *name, const int range[2]);

#endif
