/*
 * Gives tests scratch folders that vanish with their TempDir, whole-file reads and writes in
 * binary mode, and the text a FILE-based writer produces.
 */
#include "support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

TempDir::TempDir()
{
    char templ[] = "/tmp/varnel-test-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    // The quotes keep the path one word for the shell; a failed removal is ignored.
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0)
    {
    }
}

void WriteFile(const std::string &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string TextWrittenBy(const std::function<void(FILE *)> &write)
{
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    write(fp);
    // Closing flushes the stream and sets buf and len to their final values, so both are read only
    // afterwards. The buffer is malloc memory, hence free.
    fclose(fp);
    std::string text(buf, len);
    free(buf);
    return text;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FreedoomPath(const char *name)
{
    std::string p = std::string("/usr/share/games/doom/") + name;
    return access(p.c_str(), R_OK) == 0 ? p : "";
}
