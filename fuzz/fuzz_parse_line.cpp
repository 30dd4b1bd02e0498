// Feeds arbitrary lines to the tokenizer of the line-oriented files, in all three quote modes.
#include "document/m_config.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    int do_strings = data[0] % 3;
    int max_tokens = 1 + (data[0] >> 2) % 32;
    std::string line((const char *)data + 1, size - 1);

    char *tokens[32] = {};
    int n = M_ParseLine(line.c_str(), tokens, max_tokens, do_strings);
    if (n > max_tokens || n < -3) abort();
    for (int i = n > 0 ? n : 0; i < 32; i++)
        if (tokens[i]) abort();
    if (n > 0) M_FreeLine(tokens, n);
    return 0;
}
