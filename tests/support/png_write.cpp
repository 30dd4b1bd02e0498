// A minimal PNG writer: one IDAT chunk of zlib-compressed rows, each with filter byte 0.
#include "support/png_write.h"

#include <zlib.h>

#include <cstdio>

// PNG numbers are big-endian: 258 is written as 0, 0, 1, 2.
static void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back((uint8_t)(v >> s));
}

static void Chunk(FILE *fp, const char *type, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> buf;
    Put32(buf, (uint32_t)data.size());
    buf.insert(buf.end(), type, type + 4);
    buf.insert(buf.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, hence the 4 bytes skipped.
    uLong crc = crc32(0, buf.data() + 4, (uInt)(buf.size() - 4));
    Put32(buf, (uint32_t)crc);
    fwrite(buf.data(), 1, buf.size(), fp);
}

bool WritePNG(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb)
{
    if (w <= 0 || h <= 0 || rgb.size() < (size_t)w * h * 3) return false;
    std::vector<uint8_t> raw;
    raw.reserve((size_t)(w * 3 + 1) * h);
    // The input starts with the bottom row and PNG with the top one, so the rows are taken from
    // last to first.
    for (int y = h - 1; y >= 0; y--)
    {
        raw.push_back(0);
        const uint8_t *row = rgb.data() + (size_t)y * w * 3;
        raw.insert(raw.end(), row, row + w * 3);
    }
    // compressBound gives the worst-case size; compress then sets size to the bytes really used,
    // and the buffer is cut to that.
    uLongf size = compressBound((uLong)raw.size());
    std::vector<uint8_t> packed(size);
    if (compress(packed.data(), &size, raw.data(), (uLong)raw.size()) != Z_OK) return false;
    packed.resize(size);

    // Opened only after the compression has succeeded, so a failure there leaves an existing file
    // alone.
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return false;
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    fwrite(sig, 1, 8, fp);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, (uint32_t)w);
    Put32(ihdr, (uint32_t)h);
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    Chunk(fp, "IHDR", ihdr);
    Chunk(fp, "IDAT", packed);
    Chunk(fp, "IEND", {});
    // Closing flushes the buffered bytes, so a write error at that point also returns false.
    return fclose(fp) == 0;
}
