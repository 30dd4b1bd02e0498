// Reader of Truevision TGA pictures held in memory (a lump read whole).
#ifndef VARNEL_LIB_TGA_H
#define VARNEL_LIB_TGA_H

#include <cstdint>

// Decodes a TGA picture into width * height 0xRRGGBBAA pixels, top row first; null after a log line.
uint32_t *TGA_ReadPixels(const uint8_t *data, int length, int *width, int *height);
// Releases pixels returned by TGA_ReadPixels.
void TGA_FreeImage(uint32_t *pixels);

#endif
