// The level checksum: an Adler-32 accumulator with a second running sum, and the fixed walk over the
// level that feeds it. The two results name the per-map user-state file.
#ifndef VARNEL_M_CHECKSUM_H
#define VARNEL_M_CHECKSUM_H

#include <cstdint>

class checksum_c
{
  public:
    uint32_t value = 1; // Adler-32: sum a in the low 16 bits, sum b in the high 16 bits
    uint32_t extra = 0; // sum of every new b, modulo 4294901753

    void add_byte(uint8_t b);
    // Every byte in order; nothing for a length of 0 or less.
    void add_block(const uint8_t *data, int length);
    // The four bytes of v, most significant first.
    void add_u32(uint32_t v);
};

// Feeds the things and the linedefs (with the vertices, sidedefs and sectors they reach) into checksum.
void BA_LevelChecksum(checksum_c &checksum);

#endif
