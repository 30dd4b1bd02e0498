// Fuzzes the DOOM patch drawer: bytes that pass the patch test of the format sniffer are drawn into a
// picture sized by them and into a fixed 16 x 16 picture at an offset taken from the last bytes.
#include "document/m_log.h"
#include "document/main.h"
#include "game/im_img.h"
#include "game/w_loadpic.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    opt_quiet = true;
    log_window_ready = true; // log lines are dropped instead of kept
    if (size > (1 << 20)) return 0;
    int length = (int)size;
    if (W_SniffImageBytes(data, length) != 'd') return 0;

    Image16_c sized;
    int w = 0, h = 0;
    W_DrawPatchData(sized, data, length, "FUZZ", 0, 0, &w, &h);
    if (sized.pixels && (sized.width != w || sized.height != h))
        __builtin_trap(); // an empty picture takes the patch's size

    Image16_c fixed(16, 16);
    int x = (int8_t)data[length - 1];
    int y = data[length - 2] & 31;
    W_DrawPatchData(fixed, data, length, "FUZZ", x, y, nullptr, nullptr);
    return 0;
}
