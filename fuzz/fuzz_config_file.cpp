// Feeds arbitrary bytes to the reader of "config.cfg" as one settings file: no crash, no sanitizer
// report, and memory bounded by what the options can hold.
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // log lines are not kept in memory, nor echoed
    opt_quiet = true;
    log_window_ready = true;

    FILE *fp = fmemopen(const_cast<uint8_t *>(size ? data : (const uint8_t *)""), size ? size : 1, "r");
    if (!fp) return 0;
    parse_config_file(fp, "config.cfg");
    fclose(fp);
    // the file lists ("file", "merge") add to what the command line gave: not carried to the next input
    Pwad_list.clear();
    Resource_list.clear();
    return 0;
}
