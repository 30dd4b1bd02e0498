// Fuzzes the TGA reader: any bytes as a TGA file; a picture that comes out is turned into an Image16_c.
#include "document/m_log.h"
#include "document/main.h"
#include "game/im_img.h"
#include "game/lib_tga.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    opt_quiet = true;
    log_window_ready = true; // log lines are dropped instead of kept
    if (size > (1 << 22)) return 0;
    int w = 0, h = 0;
    uint32_t *pixels = TGA_ReadPixels(data, (int)size, &w, &h);
    if (pixels)
    {
        if (w < 1 || h < 1) __builtin_trap(); // a picture always has a size
        delete IM_FromRGBA32(pixels, w, h);
        TGA_FreeImage(pixels);
    }
    return 0;
}
