// A few commands of the tests' own that record how they were called, registered once into the
// command registry, and helpers that install bindings from file text or the shipped file.
#ifndef VARNEL_TEST_COMMANDS_H
#define VARNEL_TEST_COMMANDS_H

#include "edit/m_keys.h"

#include <string>
#include <vector>

struct cmd_call_t
{
    std::string name;
    std::vector<std::string> params;
    std::vector<std::string> flags;
    keyval_t key;
};

// Calls of the commands "T_Record", "T_Other" and "LIN_T_Line" since the last clear.
extern std::vector<cmd_call_t> recorded_calls;

// Registers the test commands (only the first call does anything) and clears recorded_calls.
void RegisterTestCommands();

// all_bindings := the bindings of this "bindings.cfg" text (read as the installation file).
void SetBindings(const std::string &text);

// The editor's commands and the 3D view's registered, and all_bindings read from the shipped
// bindings.cfg (the installation folder the source tree's data, no home folder's changes).
void UseShippedBindings();

#endif
