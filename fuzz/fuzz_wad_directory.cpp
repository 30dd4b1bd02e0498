// Fuzzes the WAD directory reader: any bytes are opened as a WAD; what opens is walked (levels, their
// formats and lumps, namespaces, every lump's data and text lines) and then rewritten in one batch and
// opened again. A file that does not open is a clean rejection.
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

static std::string TempPath()
{
    return "/tmp/varnel-fuzz-wad-" + std::to_string(getpid()) + ".wad";
}

static void Walk(Wad_file *w)
{
    for (int i = 0; i < w->LevelCount(); i++)
    {
        w->LevelFormat((int16_t)i);
        w->LevelLookupLump((int16_t)i, "SECTORS");
    }
    w->LevelFindByNumber(1);
    w->FindLumpInNamespace("A", 'P');
    for (int k = 0; k < w->NumLumps(); k++)
    {
        Lump_c *lump = w->GetLump((int16_t)k);
        char *data = nullptr;
        W_LoadLumpData(lump, &data);
        W_FreeLumpData(&data);
        char line[64];
        if (lump->Seek())
            for (int n = 0; n < 8 && lump->GetLine(line, sizeof(line)); n++)
            {
            }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    opt_quiet = true;
    log_window_ready = true; // log lines are dropped instead of kept
    opt_udmftest = size > 0 && (data[size - 1] & 1);

    std::string path = TempPath();
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return 0;
    fwrite(data, 1, size, fp);
    fclose(fp);

    Wad_file *w = Wad_file::Open(path.c_str(), 'a');
    if (w)
    {
        Walk(w);
        w->BeginWrite();
        if (w->LevelCount() > 0) w->RemoveLevel(0);
        if (w->NumLumps() > 0)
        {
            Lump_c *lump = w->GetLump(0);
            w->RecreateLump(lump, 6);
            lump->Write("abcdef", 6);
            lump->Finish();
        }
        Lump_c *added = w->AddLump("ADDED");
        added->Write("xyz", 3);
        added->Finish();
        w->EndWrite();
        delete w;

        w = Wad_file::Open(path.c_str(), 'r');
        if (!w) __builtin_trap(); // what was written must open again
        Walk(w);
        delete w;
    }
    unlink(path.c_str());
    return 0;
}
