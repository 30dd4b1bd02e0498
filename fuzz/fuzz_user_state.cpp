// Feeds arbitrary bytes to the reader of the per-map user-state file, every owner's line reader
// included (edit state, grid, 3D view, browser, default properties, recent lists): no crash, no
// sanitizer report.
#include "document/m_log.h"
#include "document/m_userstate.h"
#include "document/main.h"
#include "edit/e_main.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::string path;
    if (path.empty())
    {
        opt_quiet = true;
        log_window_ready = true;
        Edit_InitState();
        cache_dir = "/tmp/fuzz_userstate_" + std::to_string(getpid());
        mkdir(cache_dir.c_str(), 0700);
        mkdir((cache_dir + "/cache").c_str(), 0700);
        // the level stays empty, so the file's name stays the same
        path = M_UserStatePath();
    }

    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return 0;
    if (size) fwrite(data, size, 1, fp);
    fclose(fp);

    M_LoadUserState();
    return 0;
}
