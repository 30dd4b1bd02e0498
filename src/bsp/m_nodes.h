// Node-building commands: the builder's message sink, the build that follows each save of a map, and the
// flag that keeps the map saver from building while the build-all command saves first.
#ifndef VARNEL_M_NODES_H
#define VARNEL_M_NODES_H

#include <cstdint>

#include "document/m_log.h"

// Set while the build-all command saves the map before building every level: the saver then builds nothing.
extern bool skip_nodes_after_save;

// Where Nodes_Printf also sends its text while the progress window is open (null: only the log).
extern void (*nodes_message_window)(const char *text);

// Set in a worker process that builds a map for its parent: Nodes_Printf hands its text to it alone, and
// the parent says it in map order.
extern void (*nodes_message_journal)(const char *text);

// The builder's options of the command now running (null between commands).
class bsp_options_c;
extern bsp_options_c *node_options;

// A fresh options record filled from the "bsp_" configuration variables (the caller deletes it).
bsp_options_c *Nodes_OptionsFromConfig();

// The builder's message sink: the progress window's list when one is open, and the log as "BSP: text".
void Nodes_Printf(const char *fmt, ...) VARNEL_PRINTF(1, 2);

// Builds nodes, blockmap and reject of level lev_num of edit_wad with the "bsp_" options, without a window.
void BuildNodesAfterSave(int16_t lev_num);
// The run's node-building state as at start-up: no build-all in progress, no message sinks, no options,
// the builder's own switches at their defaults (tests).
void Nodes_ResetState();
// The saver's hook: builds level lev_num after the save when "bsp_on_save" is on and no build-all runs.
void Nodes_AfterSave(int16_t lev_num);

#endif
