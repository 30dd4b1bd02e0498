// Test builders for WAD files: the bytes of a WAD from a list of lumps, little-endian fields, a reader of
// a WAD's header and directory from its bytes, and a watcher of the log lines written during a test.
#ifndef VARNEL_TEST_WAD_BUILDER_H
#define VARNEL_TEST_WAD_BUILDER_H

#include <cstdint>
#include <string>
#include <vector>

struct test_lump_t
{
    std::string name;
    std::string data;
};

std::string LE16(int v);
std::string LE32(int64_t v);
int ReadLE16s(const std::string &bytes, size_t offset);
int32_t ReadLE32s(const std::string &bytes, size_t offset);

// A WAD with the lumps stored one after the other from offset 12 (unpadded), the directory after them.
std::string BuildWad(const std::vector<test_lump_t> &lumps, const char *magic = "PWAD");

// Just the lump names, each with no data.
std::vector<test_lump_t> EmptyLumps(const std::vector<std::string> &names);

struct disk_entry_t
{
    int32_t position;
    int32_t length;
    std::string name;
};
struct disk_wad_t
{
    std::string magic;
    int32_t count = 0;
    int32_t dir_start = 0;
    std::vector<disk_entry_t> entries;
};
// The header and directory as stored in the bytes of a WAD (entries only when the directory fits).
disk_wad_t ParseWad(const std::string &bytes);
// The data of one entry.
std::string EntryData(const std::string &bytes, const disk_entry_t &entry);

// Watches the log lines written from its construction on.
class LogWatch
{
  public:
    LogWatch();
    // Number of lines since construction that contain text.
    int Count(const std::string &text) const;
    bool Has(const std::string &text) const { return Count(text) > 0; }

  private:
    int start_;
};

#endif
