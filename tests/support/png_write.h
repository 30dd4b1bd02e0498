// Writes RGB pixels as a PNG file, for the screenshots the window tests keep.
#ifndef VARNEL_TEST_PNG_WRITE_H
#define VARNEL_TEST_PNG_WRITE_H

#include <cstdint>
#include <string>
#include <vector>

// rgb holds w * h pixels of three bytes, bottom row first (as OpenGL reads them); false on failure.
bool WritePNG(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb);

#endif
