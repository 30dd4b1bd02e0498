// A little-endian byte buffer in which the node builder assembles a lump before writing it.
#ifndef VARNEL_BSP_OUT_H
#define VARNEL_BSP_OUT_H

#include <cstdint>
#include <cstring>
#include <vector>

class Lump_c;

class bsp_out_c
{
  public:
    std::vector<uint8_t> bytes;

    // values are cut to their field width, as the formats store them
    void U8(int v) { bytes.push_back((uint8_t)v); }
    void U16(int v)
    {
        bytes.push_back((uint8_t)(v & 0xFF));
        bytes.push_back((uint8_t)((v >> 8) & 0xFF));
    }
    void I16(int v) { U16(v); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back((uint8_t)((v >> (8 * i)) & 0xFF));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void Raw(const void *data, size_t len)
    {
        const uint8_t *p = (const uint8_t *)data;
        bytes.insert(bytes.end(), p, p + len);
    }

    // Writes the bytes into the lump (nothing for an empty buffer).
    void WriteTo(Lump_c *lump) const;
};

#endif
