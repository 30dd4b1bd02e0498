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
    // values are cut to their field width, as the formats store them
    void U8(int v) { Grow(1)[0] = (uint8_t)v; }
    void U16(int v)
    {
        uint8_t *p = Grow(2);
        p[0] = (uint8_t)(v & 0xFF);
        p[1] = (uint8_t)((v >> 8) & 0xFF);
    }
    void I16(int v) { U16(v); }
    void U32(uint32_t v)
    {
        uint8_t *p = Grow(4);
        for (int i = 0; i < 4; i++)
            p[i] = (uint8_t)((v >> (8 * i)) & 0xFF);
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void Raw(const void *data, size_t len)
    {
        if (len > 0) memcpy(Grow(len), data, len);
    }

    // Room for `len` more bytes, so that a writer knowing its size grows the buffer once.
    void Reserve(size_t len)
    {
        if (buf.size() - used < len) buf.resize(used + len);
    }

    const uint8_t *Data() const { return buf.data(); }
    size_t Size() const { return used; }

    // Writes the bytes into the lump (nothing for an empty buffer).
    void WriteTo(Lump_c *lump) const;

  private:
    // The storage runs ahead of the bytes written: most values are stored straight into it, without
    // the per-byte growth checks of pushing onto a vector.
    std::vector<uint8_t> buf;
    size_t used = 0;

    uint8_t *Grow(size_t len)
    {
        if (buf.size() - used < len) buf.resize(2 * buf.size() + len + 256);
        uint8_t *p = buf.data() + used;
        used += len;
        return p;
    }
};

#endif
