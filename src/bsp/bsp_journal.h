// The journal of one map's build: what the build does to edit_wad and what it says, kept by a worker
// process in place of doing it, for the parent to replay into edit_wad in map order through the same
// steps. The driver records while a journal is on and does the writes itself otherwise.
#ifndef VARNEL_BSP_JOURNAL_H
#define VARNEL_BSP_JOURNAL_H

#include <cstddef>
#include <cstdint>

#include "bsp/bsp.h"

class Lump_c;

// One entry: the operation byte, a 32-bit little-endian payload length, the payload.
enum journal_op_e : uint8_t
{
    JOP_LOG = 1,     // text: a line of the log
    JOP_DEBUG,       // text: a detail line of the log
    JOP_NODES,       // text: a message of the builder's sink
    JOP_NOTIFY,      // text: a notification box
    JOP_BEGIN,       // the write batch begins
    JOP_REMOVE_GL,   // the level's GL lumps are removed
    JOP_REMOVE_Z,    // the level's ZNODES lump is removed
    JOP_MISSING,     // name NUL after: a missing standard lump is added
    JOP_PLACE,       // 32-bit reserve, name: a lump is placed; the data and finish that follow are its
    JOP_DATA,        // bytes of the lump placed last
    JOP_FINISH,      // the lump placed last is finished
    JOP_MARKER_ADD,  // the GL marker is added
    JOP_MARKER_FILL, // the GL marker is filled in
    JOP_END,     // 32-bit overflow count and no-usable-linedefs flag: the batch ends, the result is reported
    JOP_RESULT,  // 32-bit result, 32-bit warnings counted: the build's own result
    JOP_FATAL,   // text: the build ended in a fatal error
    JOP_DONE,    // the journal is complete
    JOP_ABANDON, // text: the build failed inside its batch, which is undone
};

// True in a worker process while its build records instead of writing.
bool Journal_Recording();
// Adds an entry (a structural one first ends the lump being captured).
void Journal_Put(journal_op_e op, const void *data = nullptr, size_t len = 0);
// In a worker: records the placing of a lump and gives a lump of the worker's own scratch file that the
// writers fill; its bytes become the journal's data once it is finished.
Lump_c *Journal_PlaceLump(const char *name, int reserve);

// The batch's end on edit_wad with the result of a level whose build overflowed `overflows` lumps, or
// found no usable linedefs: the directory is written, the failure counted and reported by its reason.
// Shared by a build and the replay of one.
bsp_result_e BSP_EndWriteAndResult(int overflows, bool no_usable_lines);
// The lump-placing rule of the level being built needs its format (UDMF lumps go before ENDMAP).
void BSP_SetBuildFormat(int map_format);

#endif
