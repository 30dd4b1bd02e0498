// Record pools: blocks are cut from large slabs and freed blocks are reused newest first. Slabs are
// never returned; the level's arrays live until the program ends.
#include "document/e_pool.h"

#include "document/m_log.h"

#include <cstdlib>

#ifndef VARNEL_POOL_BYPASS
// Bytes per slab: big enough that growing is rare, small enough not to matter for a tiny level.
static const size_t SLAB_BYTES = 256 * 1024;

void record_pool_c::NewSlab()
{
    slab_next = (char *)malloc(SLAB_BYTES);
    if (!slab_next) FatalError("Out of memory for level records.\n");
    slab_end = slab_next + SLAB_BYTES / block_size * block_size;
}
#endif
