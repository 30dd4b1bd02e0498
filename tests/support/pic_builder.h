// Test builders for pictures: DOOM patches from a pixel function, PNG files made with zlib, a small
// JPEG, and a test WAD opened onto the open-WAD list for the time a test runs.
#ifndef VARNEL_TEST_PIC_BUILDER_H
#define VARNEL_TEST_PIC_BUILDER_H

#include "support/test_support.h"
#include "support/wad_builder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Wad_file;

// A patch of w x h whose pixel (x, y) is pixel(x, y), -1 meaning transparent; every run of visible
// pixels of a column becomes one post (runs longer than 254 rows are not made).
std::string BuildPatch(int w, int h, const std::function<int(int, int)> &pixel, int left = 0, int top = 0);

// A non-interlaced 8-bit RGBA PNG from w * h * 4 bytes, row by row.
std::string BuildPNG(int w, int h, const std::vector<uint8_t> &rgba);

// The same with one grey byte per pixel.
std::string BuildGreyPNG(int w, int h, const std::vector<uint8_t> &grey);

// A 16 x 8 JPEG (quality 100, no chroma subsampling): left half (200, 40, 40), right half (40, 80, 200).
std::string SmallJPEG();

// Writes WAD files into a temporary folder and opens them onto master_dir, oldest first; closes and
// removes them from the list when it goes.
class TestWads
{
  public:
    TestWads() = default;
    ~TestWads();
    TestWads(const TestWads &) = delete;
    TestWads &operator=(const TestWads &) = delete;

    // Writes and opens one more WAD (read-only) at the newest end of master_dir.
    Wad_file *Add(const std::vector<test_lump_t> &lumps, const char *magic = "PWAD");
    // Opens an existing file the same way; null when it does not open.
    Wad_file *AddFile(const std::string &path);

  private:
    TempDir dir_;
    std::vector<Wad_file *> wads_;
};

#endif
