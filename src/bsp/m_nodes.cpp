// Node-building commands: the builder's message sink and the build that follows a save, with the
// options taken from the "bsp_" configuration variables.
#include "bsp/m_nodes.h"

#include <cstdarg>
#include <cstdio>

#include "bsp/bsp.h"
#include "bsp/bsp_local.h"
#include "document/m_config.h"

bool skip_nodes_after_save = false;

// The options record of the command now running, null between commands.
bsp_options_c *node_options = nullptr;

void (*nodes_message_window)(const char *text) = nullptr;
void (*nodes_message_journal)(const char *text) = nullptr;

void Nodes_Printf(const char *fmt, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    if (nodes_message_journal)
    {
        nodes_message_journal(buffer);
        return;
    }
    if (nodes_message_window) nodes_message_window(buffer);
    LogPrintf("BSP: %s", buffer);
}

bsp_options_c *Nodes_OptionsFromConfig()
{
    bsp_options_c *opts = new bsp_options_c;
    opts->factor = bsp_split_factor < 1 ? 1 : (bsp_split_factor > 31 ? 31 : bsp_split_factor);
    opts->gl_nodes = bsp_gl_nodes;
    opts->do_blockmap = true;
    opts->do_reject = true;
    opts->fast = bsp_fast;
    opts->warnings = bsp_warnings;
    opts->force_v5 = bsp_force_v5;
    opts->force_xnod = bsp_force_zdoom;
    opts->force_compress = bsp_compressed;
    return opts;
}

void BuildNodesAfterSave(int16_t lev_num)
{
    node_options = Nodes_OptionsFromConfig();
    if (BSP_BuildLevel(node_options, lev_num) != BUILD_OK) LogPrintf("NODES FAILED TO FAILED.\n");
    delete node_options;
    node_options = nullptr;
}

void Nodes_AfterSave(int16_t lev_num)
{
    if (bsp_on_save && !skip_nodes_after_save) BuildNodesAfterSave(lev_num);
}

void Nodes_ResetState()
{
    skip_nodes_after_save = false;
    nodes_message_window = nullptr;
    nodes_message_journal = nullptr;
    node_options = nullptr;
    // the builder's switches and counts that tests and tools set
    build_name = "";
    bsp_overlaps_by_sort = false;
    bsp_verify_search = false;
    bsp_search_threads = 1;
    bsp_search_parallel_passes = 0;
    bsp_search_mismatches = 0;
    bsp_worker_test_hook = nullptr;
}
