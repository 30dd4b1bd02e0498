// A little-endian byte buffer in which the node builder assembles a lump. A buffer that streams hands
// its bytes on to a lump (or to a writer function) whenever a stretch of them has filled, so that a big
// lump is never held whole beside the build's records.
#ifndef VARNEL_BSP_OUT_H
#define VARNEL_BSP_OUT_H

#include <cstdint>
#include <cstring>
#include <vector>

class Lump_c;

// A value cut to 16 or 32 bits, stored little-endian.
inline void PutLE16(uint8_t *p, int v)
{
    p[0] = (uint8_t)(v & 0xFF);
    p[1] = (uint8_t)((v >> 8) & 0xFF);
}
inline void PutLE32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (uint8_t)((v >> (8 * i)) & 0xFF);
}

class bsp_out_c
{
  public:
    bsp_out_c() = default;
    // streams into the lump, which must be placed already
    explicit bsp_out_c(Lump_c *lump) : lump(lump) {}
    // streams into the writer function
    explicit bsp_out_c(void (*sink)(const void *data, int len)) : sink(sink) {}
    bsp_out_c(const bsp_out_c &) = delete;
    bsp_out_c &operator=(const bsp_out_c &) = delete;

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
    // The next len bytes, for a writer that stores a whole record at once (with PutLE16 and PutLE32).
    uint8_t *Take(size_t len) { return Grow(len); }

    // Room for `len` more bytes, so that a writer knowing its size grows the buffer once (a streaming
    // buffer takes no more than one stretch).
    void Reserve(size_t len)
    {
        if (Streams() && len > STRETCH) len = STRETCH;
        if (buf.size() - used < len) buf.resize(used + len);
    }

    // The bytes not yet handed on (all of them, for a buffer that does not stream).
    const uint8_t *Data() const { return buf.data(); }
    size_t Size() const { return used; }

    // Writes the bytes into the lump (nothing for an empty buffer).
    void WriteTo(Lump_c *lump) const;
    // Hands on the bytes not yet handed on, to the lump or writer function the buffer streams into.
    void Flush();

  private:
    // The storage runs ahead of the bytes written: most values are stored straight into it, without
    // the per-byte growth checks of pushing onto a vector.
    std::vector<uint8_t> buf;
    size_t used = 0;
    Lump_c *lump = nullptr;
    void (*sink)(const void *data, int len) = nullptr;
    static constexpr size_t STRETCH = 64 * 1024;

    bool Streams() const { return lump || sink; }
    // a full buffer: hands its bytes on when it streams, else grows
    void MakeRoom(size_t len);

    uint8_t *Grow(size_t len)
    {
        if (buf.size() - used < len) MakeRoom(len);
        uint8_t *p = buf.data() + used;
        used += len;
        return p;
    }
};

#endif
