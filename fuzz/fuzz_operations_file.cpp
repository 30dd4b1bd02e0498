// Feeds arbitrary bytes to the reader of "operations.cfg" (read from the home folder), with the
// editor's own command table registered: no crash, no sanitizer report. The fatal errors the file's
// format calls for (an entry without its description or command, a menu without entries) are the
// reader's designed answers and end that input only.
#include "document/m_log.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/m_events.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

struct fuzz_fatal_t
{
};

static void ThrowOnFatal(const char *)
{
    throw fuzz_fatal_t();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty())
    {
        opt_quiet = true;
        log_window_ready = true;
        Commands_Register();
        fatal_error_trap = ThrowOnFatal;
        home_dir = "/tmp/fuzz_opmenu_" + std::to_string(getpid());
        mkdir(home_dir.c_str(), 0700);
        path = home_dir + "/operations.cfg";
    }

    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return 0;
    if (size) fwrite(data, size, 1, fp);
    fclose(fp);

    // a fatal error leaves the reader by throwing: the reader frees its file and half-made menu itself;
    // the menus of the input before go first
    M_FreeOperationMenus();
    try
    {
        M_LoadOperationMenus();
    }
    catch (const fuzz_fatal_t &)
    {
    }
    return 0;
}
