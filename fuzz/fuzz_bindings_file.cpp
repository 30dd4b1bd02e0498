// Feeds arbitrary bytes to the reader of "bindings.cfg", with the editor's own command table
// registered: no crash, no sanitizer report; the bindings read are dropped after every input.
#include "document/m_log.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/m_keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty())
    {
        opt_quiet = true;
        log_window_ready = true;
        Commands_Register();
        path = "/tmp/fuzz_bindings_" + std::to_string(getpid()) + ".cfg";
    }

    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return 0;
    if (size) fwrite(data, size, 1, fp);
    fclose(fp);

    M_ParseBindingsFile(path.c_str(), false);
    all_bindings.clear();
    return 0;
}
