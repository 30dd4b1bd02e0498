// The node builder's public face: the options and tallies of one run, the result of building one level,
// and the entry point that builds one level of edit_wad (nodes, blockmap and reject).
#ifndef VARNEL_BSP_H
#define VARNEL_BSP_H

#include <cstdint>
#include <vector>

// Options of one run (one save, or one build of every level), with the totals counted over the run.
class bsp_options_c
{
  public:
    int factor = 11;              // seg-splitting cost factor, 1..31
    bool gl_nodes = true;         // also write GL nodes
    bool do_blockmap = true;      // write a real BLOCKMAP
    bool do_reject = true;        // write a real REJECT
    bool fast = false;            // fast partition choice on big seg lists
    bool warnings = false;        // show warnings and failures in the message sink
    bool force_v5 = false;        // GL nodes in version 5
    bool force_xnod = false;      // normal nodes in the extended format
    bool force_compress = false;  // compress extended normal nodes
    bool cancelled = false;       // set by the caller to stop the build
    int workers = 0;              // worker processes building maps side by side (BSP_BuildMaps): 0 the
                                  // machine's hardware threads, at most 8; 1 builds in this process
    int total_failed_maps = 0;    // levels whose lumps overflowed their format
    int total_warnings = 0;       // warnings and failures over the run
    long worker_peak_kib = 0;     // the biggest peak memory of a worker process over the run
    long worker_peak_sum_kib = 0; // the peaks of the workers that ran at the same time, summed at most
};

enum bsp_result_e
{
    BUILD_OK = 0,           // lumps written
    BUILD_Cancelled = 1,    // stopped before or during the tree build; nothing written
    BUILD_LumpOverflow = 2, // lumps written, but at least one exceeded its format (or there were no segs,
                            // or the map was not found)
    BUILD_WriteFailed = 3,  // writing the lumps failed: the file and its directory are as before the build
    BUILD_MissingLumps = 4, // the level lacks lumps the loader needs: not loaded, not built
    BUILD_WorkerDied = 5,   // the worker process building the level ended without its whole journal:
                            // nothing of the level was written
    BUILD_Error = 6,        // the build met a broken internal state, a failed read or no memory left:
                            // nothing of the level was written
};

// Builds level number `level` of edit_wad, which must be the level loaded in the editor.
bsp_result_e BSP_BuildLevel(bsp_options_c *info, int16_t level);

// The per-map step of building every map of the PWAD: loads the map called map_name from edit_wad with
// the editor's loader (replacing the level in the editor) and builds its nodes, blockmap and reject into
// edit_wad. A name edit_wad lacks is reported and counted as a failed map.
bsp_result_e BSP_LoadAndBuildMap(bsp_options_c *info, const char *map_name);

// One map of BSP_BuildMaps once it is done (written, failed or cancelled), in map order.
struct bsp_map_done_t
{
    int index;           // into the list of levels
    int16_t level;       // level number in edit_wad
    bsp_result_e result; // the build's result
    bool failed;         // it counts as a failed map (overflow, missing lumps, failed write, dead worker)
    double seconds;      // what loading and building it took (in its worker when it had one)
};
// The caller's ear: each map once done (done non-null), and while workers build, every tenth of a second
// (done null) so that a window stays responsive. Setting info->cancelled there stops the run after the
// map in progress; the next map is then reported as cancelled.
typedef void (*bsp_maps_hear_f)(void *ctx, const bsp_map_done_t *done);

// Loads and builds the given levels of edit_wad into it, as building every map does. With several
// workers the maps are built side by side in worker processes and written in map order through the
// same steps, so the file is the same as a build one after another; messages come in map order too.
void BSP_BuildMaps(bsp_options_c *info, const std::vector<int16_t> &levels, bsp_maps_hear_f hear, void *ctx);
// The worker count BSP_BuildMaps uses for n maps with the option `workers`.
int BSP_WorkerCount(int workers, int n);

// For tests: called in each worker process before it loads its level (to make one die), null in use.
extern void (*bsp_worker_test_hook)(int16_t level);
// For tests: called at points of a build ("loaded", "built", "blockmap"; to make it fail there), null in
// use.
extern void (*bsp_phase_test_hook)(const char *phase);

#endif
