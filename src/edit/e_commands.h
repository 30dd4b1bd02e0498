// The registry of editing commands: the row type of the static command tables, the general table,
// lookup by name (with the old names), running a command from a key binding or by name with the
// argument arrays its handler reads, the flag test, and Beep, the user-error report of every command.
#ifndef VARNEL_E_COMMANDS_H
#define VARNEL_E_COMMANDS_H

#include "document/m_log.h"
#include "edit/m_keys.h"

typedef void (*command_func_t)();

// One row of a static command table; the registry keeps pointers to the rows.
struct command_entry_t
{
    const char *name;       // unique, matched without regard to case; null ends a table
    const char *group_name; // null: filled at registration
    command_func_t func;
    const char *flag_list;      // blank-separated flags, for the binding editor
    const char *keyword_list;   // blank-separated keywords of the first parameter, for the binding editor
    bind_context_e req_context; // 0 in the table; set at registration from the name's prefix
};

// The arguments of the command being run. Empty slots point to "", never to null.
extern const char *CmdArg_Param[MAX_BIND_PARAMS];
extern const char *CmdArg_Flags[MAX_BIND_PARAMS];
// The key that started the command; 0 when it was run by name.
extern keyval_t CmdArg_Key;

// Registers every row of a table ended by a row without a name, in order.
void M_RegisterCommandList(command_entry_t *table);
// Registers the general command table.
void Commands_Register();

// The registered command of that name (old names accepted), or null.
const command_entry_t *FindEditorCommand(const char *name);
// The index-th registered command, null past the end.
const command_entry_t *LookupEditorCommand(int index);

// Runs the command bound to key in one context (exact, then lax match); false when none matches.
bool ExecuteKey(keyval_t key, bind_context_e context);
// Runs a command with up to four parameter texts ("" for none); always true.
bool ExecuteCommand(const command_entry_t *cmd, const char *param1 = "", const char *param2 = "",
                    const char *param3 = "", const char *param4 = "");
// FindEditorCommand then ExecuteCommand; false when no command has the name.
bool ExecuteCommandByName(const char *name, const char *param1 = "", const char *param2 = "",
                          const char *param3 = "", const char *param4 = "");

// Is this flag among the current command's flags (any case)?
bool Exec_HasFlag(const char *flag);

// The user-error report of commands: status bar, log line "BEEP: ..." and the toolkit's beep.
void Beep(const char *fmt, ...) VARNEL_PRINTF(1, 2);

#endif
