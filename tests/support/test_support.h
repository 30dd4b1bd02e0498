// Shared helpers for the tests: temporary folders and small files.
#ifndef VARNEL_TEST_SUPPORT_H
#define VARNEL_TEST_SUPPORT_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void WriteFile(const std::string &path, const std::string &content);
std::string ReadFile(const std::string &path);
// What write puts into a stream (a per-map state file's lines, say), as text.
std::string TextWrittenBy(const std::function<void(FILE *)> &write);

// Path of a Freedoom IWAD ("freedoom1.wad" or "freedoom2.wad"), or "" when not installed.
std::string FreedoomPath(const char *name);

#endif
