// Test builders for WAD files and the log watcher.
#include "support/wad_builder.h"

#include "document/m_log.h"

#include <cstring>

// Low byte first: 0x1234 gives the bytes 34 12. Higher bits are dropped, and -1 gives FF FF.
std::string LE16(int v)
{
    std::string s(2, 0);
    s[0] = (char)(v & 0xFF);
    s[1] = (char)((v >> 8) & 0xFF);
    return s;
}

std::string LE32(int64_t v)
{
    std::string s(4, 0);
    for (int i = 0; i < 4; i++)
        s[i] = (char)((v >> (8 * i)) & 0xFF);
    return s;
}

int ReadLE16s(const std::string &bytes, size_t offset)
{
    // The unsigned casts keep a byte of 0x80 or more from spreading its sign over the other; the
    // outer cast then restores the sign of the whole, so FE FF reads as -2.
    return (int16_t)((uint8_t)bytes[offset] | ((uint8_t)bytes[offset + 1] << 8));
}

int32_t ReadLE32s(const std::string &bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | (uint8_t)bytes[offset + i];
    return (int32_t)v;
}

std::string BuildWad(const std::vector<test_lump_t> &lumps, const char *magic)
{
    std::string data;
    std::string dir;
    // The header's 12 bytes: the magic and two 32-bit fields.
    int64_t pos = 12;
    for (const test_lump_t &lump : lumps)
    {
        data += lump.data;
        std::string name = lump.name;
        // Pads a short name with zeros and cuts a long one to the 8 bytes of the field.
        name.resize(8, '\0');
        // An empty lump gets position 0. Lumps of 5, 0 and 3 bytes are placed at 12, 0 and 17, and
        // pos ends at 20, where the directory starts.
        dir += LE32(lump.data.empty() ? 0 : pos) + LE32((int64_t)lump.data.size()) + name;
        pos += (int64_t)lump.data.size();
    }
    return std::string(magic, 4) + LE32((int64_t)lumps.size()) + LE32(pos) + data + dir;
}

std::vector<test_lump_t> EmptyLumps(const std::vector<std::string> &names)
{
    std::vector<test_lump_t> lumps;
    for (const std::string &name : names)
        lumps.push_back({name, ""});
    return lumps;
}

disk_wad_t ParseWad(const std::string &bytes)
{
    disk_wad_t w;
    if (bytes.size() < 12) return w;
    w.magic = bytes.substr(0, 4);
    w.count = ReadLE32s(bytes, 4);
    w.dir_start = ReadLE32s(bytes, 8);
    // When the directory does not fit, the header fields are still returned, with no entries.
    if (w.count < 0 || w.dir_start < 0 || (size_t)w.dir_start + (size_t)w.count * 16 > bytes.size()) return w;
    for (int i = 0; i < w.count; i++)
    {
        size_t at = (size_t)w.dir_start + (size_t)i * 16;
        disk_entry_t e;
        e.position = ReadLE32s(bytes, at);
        e.length = ReadLE32s(bytes, at + 4);
        // A name of full 8 characters has no terminating zero, so the length is capped at 8.
        e.name = std::string(bytes.c_str() + at + 8, strnlen(bytes.c_str() + at + 8, 8));
        w.entries.push_back(e);
    }
    return w;
}

std::string EntryData(const std::string &bytes, const disk_entry_t &entry)
{
    if (entry.length <= 0) return "";
    return bytes.substr((size_t)entry.position, (size_t)entry.length);
}

// Remembers how many lines were kept so far; Count starts at that index and counts a line once
// however often it holds the text.
LogWatch::LogWatch() : start_(LogKeptCount()) {}

int LogWatch::Count(const std::string &text) const
{
    int n = 0;
    for (int i = start_; i < LogKeptCount(); i++)
        if (strstr(LogKeptLine(i), text.c_str())) n++;
    return n;
}
