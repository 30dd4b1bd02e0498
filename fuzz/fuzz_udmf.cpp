// Fuzzes the text map reader: any bytes as a TEXTMAP lump, read into a fresh level and checked.
#include "app/wiring.h"
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/m_udmf.h"
#include "document/main.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    App_RegisterLayers();
    static bool init = []
    {
        opt_quiet = true;
        // log lines go to the (headless) log viewer instead of piling up for a viewer that never opens
        LogOpenWindow();
        return true;
    }();
    (void)init;

    BA_ClearAll();
    Level_format = MAPF_UDMF;
    udmf_memory_t mem{data, size, 0};
    udmf_lexer_c lex((long long)size, UDMF_ReadMemory, &mem);
    UDMF_ReadFrom(lex);

    // the loader's checks after reading, as for a TEXTMAP lump
    for (int i = 0; i < NumSideDefs; i++)
        ValidateSidedef(SideDefs[i], i);
    for (int i = 0; i < NumLineDefs; i++)
    {
        ValidateLinedefVertices(LineDefs[i], i);
        ValidateLinedefSides(LineDefs[i], i);
    }
    BA_ClearAll();
    // the pool lives for the whole run in the editor; here it would only grow with every input's names
    basis_strtab.clear();
    return 0;
}
