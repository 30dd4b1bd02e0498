// The node builder's public face: the options and tallies of one run, the result of building one level,
// and the entry point that builds one level of edit_wad (nodes, blockmap and reject).
#ifndef VARNEL_BSP_H
#define VARNEL_BSP_H

#include <cstdint>

// Options of one run (one save, or one build of every level), with the totals counted over the run.
class bsp_options_c
{
  public:
    int factor = 11;             // seg-splitting cost factor, 1..31
    bool gl_nodes = true;        // also write GL nodes
    bool do_blockmap = true;     // write a real BLOCKMAP
    bool do_reject = true;       // write a real REJECT
    bool fast = false;           // fast partition choice on big seg lists
    bool warnings = false;       // show warnings and failures in the message sink
    bool force_v5 = false;       // GL nodes in version 5
    bool force_xnod = false;     // normal nodes in the extended format
    bool force_compress = false; // compress extended normal nodes
    bool cancelled = false;      // set by the caller to stop the build
    int total_failed_maps = 0;   // levels whose lumps overflowed their format
    int total_warnings = 0;      // warnings and failures over the run
};

enum bsp_result_e
{
    BUILD_OK = 0,           // lumps written
    BUILD_Cancelled = 1,    // stopped before or during the tree build; nothing written
    BUILD_LumpOverflow = 2, // lumps written, but at least one exceeded its format (or there were no segs,
                            // or the map was not found)
    BUILD_WriteFailed = 3,  // writing the lumps failed: the file and its directory are as before the build
};

// Builds level number `level` of edit_wad, which must be the level loaded in the editor.
bsp_result_e BSP_BuildLevel(bsp_options_c *info, int16_t level);

// The per-map step of building every map of the PWAD: loads the map called map_name from edit_wad with
// the editor's loader (replacing the level in the editor) and builds its nodes, blockmap and reject into
// edit_wad. A name edit_wad lacks is reported and counted as a failed map.
bsp_result_e BSP_LoadAndBuildMap(bsp_options_c *info, const char *map_name);

#endif
