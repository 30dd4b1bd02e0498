// Fuzzes the picture-format sniffer and what it leads to: any bytes are sniffed, then drawn as a patch
// or decoded as PNG, JPEG or TGA the way a picture lump is.
#include "document/m_log.h"
#include "document/main.h"
#include "game/im_img.h"
#include "game/w_loadpic.h"

#include <FL/Fl.H>

#include <cstddef>
#include <cstdint>

static void Quiet(const char *, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    opt_quiet = true;
    log_window_ready = true; // log lines are dropped instead of kept
    Fl::warning = Quiet;     // the toolkit's decoders report broken files on stderr
    Fl::error = Quiet;
    if (size > (1 << 20)) return 0;
    int length = (int)size;

    ImageFormat fmt = W_SniffImageBytes(data, length);
    if (length < 20 && fmt != 0) __builtin_trap(); // fewer than 20 bytes are never a known format

    Image16_c img;
    switch (fmt)
    {
    case 'd':
        W_DrawPatchData(img, data, length, "FUZZ", 0, 0, nullptr, nullptr);
        break;
    case 'p':
        PasteDecodedImage(img, W_DecodePNGData(data, length, "FUZZ"), 0, 0, nullptr, nullptr);
        break;
    case 'j':
        PasteDecodedImage(img, W_DecodeJPEGData(data, length, "FUZZ"), 0, 0, nullptr, nullptr);
        break;
    case 't':
        PasteDecodedImage(img, W_DecodeTGAData(data, length, "FUZZ"), 0, 0, nullptr, nullptr);
        break;
    default:
        break;
    }
    return 0;
}
