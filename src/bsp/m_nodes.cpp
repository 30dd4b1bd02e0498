// Node-building commands: the message sink and the build after a save, with the options taken from the
// "bsp_" configuration variables.
#include "bsp/m_nodes.h"

#include <cstdarg>
#include <cstdio>

bool skip_nodes_after_save = false;

void Nodes_Printf(const char *fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    LogPrintf("BSP: %s", buffer);
}

void BuildNodesAfterSave(int16_t lev_num)
{
    (void)lev_num;
}
