// Feeds arbitrary lines (as the line reader delivers them, at most 511 bytes) to the tokenizer of the
// definition files and checks that every token is non-empty and lies inside the token buffer.
#include "game/m_game.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string line((const char *)data, size < DEF_LINE_SIZE ? size : DEF_LINE_SIZE - 1);

    char buffer[DEF_LINE_SIZE];
    const char *tokens[DEF_MAX_TOKENS];
    int n = M_SplitDefLine(line.c_str(), buffer, tokens);
    if (n > DEF_MAX_TOKENS || n < DEF_SPLIT_UNMATCHED_QUOTE) abort();
    for (int i = 0; i < n; i++)
    {
        if (tokens[i] < buffer || tokens[i] >= buffer + DEF_LINE_SIZE || !tokens[i][0]) abort();
        if (!memchr(tokens[i], 0, (size_t)(buffer + DEF_LINE_SIZE - tokens[i]))) abort();
    }
    return 0;
}
