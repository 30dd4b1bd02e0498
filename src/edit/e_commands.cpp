// The command registry and the executor: registration of the static tables, lookup by name, the
// argument arrays filled before each handler runs, and Beep. The general table lists a row only for
// commands whose handler exists; the editing modules add their rows here as they come.
#include "edit/e_commands.h"

#include "document/lib_util.h"
#include "edit/e_align.h"
#include "edit/e_actions.h"
#include "edit/e_checks.h"
#include "edit/e_commands_general.h"
#include "edit/e_cutpaste.h"
#include "edit/e_dialogs.h"
#include "edit/e_checks_tags.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/e_path.h"
#include "edit/e_sector_ops.h"
#include "edit/e_things.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "document/m_ui_seam.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// Keeps a list of editor commands and runs them from a key or by name. Commands_Register puts the
// static table into all_commands, which the name and index lookups then search, so it has to run
// first. Handlers take no parameters: ExecuteKey and ExecuteCommand clear the shared CmdArg_
// arrays, sort the given words into parameters and flags, and then call the handler, which reads
// the arrays or asks Exec_HasFlag. As the arrays are global, a handler that starts another command
// loses its own arguments.
const char *CmdArg_Param[MAX_BIND_PARAMS];
// Words that start with a slash, packed from index 0. Both arrays hold pointers to text owned by
// the binding or the caller; nothing is copied, so a handler that needs a word after that text is
// gone has to copy it.
const char *CmdArg_Flags[MAX_BIND_PARAMS];
// The key that started the command, or 0 when it was run through ExecuteCommand. ClearArguments
// leaves it alone; both executors set it before the handler runs.
keyval_t CmdArg_Key;

// Pointers into the registered tables, in order of registration, so the tables have to live as
// long as the list. The position here is the index that LookupEditorCommand takes.
static std::vector<command_entry_t *> all_commands;

// The general table, in the order in which the binding editor lists it.
static command_entry_t command_table[] = {
    {"Nothing", "Misc", &CMD_Nothing, nullptr, nullptr, KCTX_NONE},
    {"Set", "Misc", &CMD_Set, nullptr, "3d browser gamma grid obj_nums ratio sec_render snap sprites",
     KCTX_NONE},
    {"Toggle", "Misc", &CMD_Toggle, nullptr,
     "3d browser gamma grid obj_nums ratio sec_render snap recent sprites", KCTX_NONE},
    {"MetaKey", "Misc", &CMD_MetaKey, nullptr, nullptr, KCTX_NONE},
    {"EditMode", "Misc", &CMD_EditMode, nullptr, "thing line sector vertex", KCTX_NONE},
    {"OpMenu", "Misc", &CMD_OperationMenu, nullptr, nullptr, KCTX_NONE},
    {"MapCheck", "Misc", &CMD_MapCheck, nullptr,
     "all major vertices sectors linedefs things textures tags current", KCTX_NONE},
    {"Scroll", "2D View", &CMD_Scroll, nullptr, nullptr, KCTX_NONE},
    {"GRID_Bump", "2D View", &CMD_GRID_Bump, nullptr, nullptr, KCTX_NONE},
    {"GRID_Set", "2D View", &CMD_GRID_Set, nullptr, nullptr, KCTX_NONE},
    {"GRID_Zoom", "2D View", &CMD_GRID_Zoom, nullptr, nullptr, KCTX_NONE},
    {"ACT_SelectBox", "2D View", &CMD_ACT_SelectBox, nullptr, nullptr, KCTX_NONE},
    {"WHEEL_Scroll", "2D View", &CMD_WHEEL_Scroll, nullptr, nullptr, KCTX_NONE},
    {"NAV_Scroll_Left", "2D View", &CMD_NAV_Scroll_Left, nullptr, nullptr, KCTX_NONE},
    {"NAV_Scroll_Right", "2D View", &CMD_NAV_Scroll_Right, nullptr, nullptr, KCTX_NONE},
    {"NAV_Scroll_Up", "2D View", &CMD_NAV_Scroll_Up, nullptr, nullptr, KCTX_NONE},
    {"NAV_Scroll_Down", "2D View", &CMD_NAV_Scroll_Down, nullptr, nullptr, KCTX_NONE},
    {"NAV_MouseScroll", "2D View", &CMD_NAV_MouseScroll, nullptr, nullptr, KCTX_NONE},
    {"Quit", "File", &CMD_Quit, nullptr, nullptr, KCTX_NONE},
    {"Undo", "Edit", &CMD_Undo, nullptr, nullptr, KCTX_NONE},
    {"Redo", "Edit", &CMD_Redo, nullptr, nullptr, KCTX_NONE},
    {"Insert", "Edit", &CMD_Insert, "/continue /nofill", nullptr, KCTX_NONE},
    {"Delete", "Edit", &CMD_Delete, "/keep", nullptr, KCTX_NONE},
    {"Clipboard_Cut", "Edit", &CMD_Clipboard_Cut, nullptr, nullptr, KCTX_NONE},
    {"Clipboard_Copy", "Edit", &CMD_Clipboard_Copy, nullptr, nullptr, KCTX_NONE},
    {"Clipboard_Paste", "Edit", &CMD_Clipboard_Paste, nullptr, nullptr, KCTX_NONE},
    {"Select", "Edit", &CMD_Select, nullptr, nullptr, KCTX_NONE},
    {"SelectAll", "Edit", &CMD_SelectAll, nullptr, nullptr, KCTX_NONE},
    {"UnselectAll", "Edit", &CMD_UnselectAll, nullptr, nullptr, KCTX_NONE},
    {"InvertSelection", "Edit", &CMD_InvertSelection, nullptr, nullptr, KCTX_NONE},
    {"LastSelection", "Edit", &CMD_LastSelection, nullptr, nullptr, KCTX_NONE},
    {"CopyAndPaste", "Edit", &CMD_CopyAndPaste, nullptr, nullptr, KCTX_NONE},
    {"CopyProperties", "Edit", &CMD_CopyProperties, "/reverse", nullptr, KCTX_NONE},
    {"Zoom", "View", &CMD_Zoom, "/center", nullptr, KCTX_NONE},
    {"ZoomWholeMap", "View", &CMD_ZoomWholeMap, nullptr, nullptr, KCTX_NONE},
    {"ZoomSelection", "View", &CMD_ZoomSelection, nullptr, nullptr, KCTX_NONE},
    {"GoToCamera", "View", &CMD_GoToCamera, nullptr, nullptr, KCTX_NONE},
    {"PlaceCamera", "View", &CMD_PlaceCamera, "/open3d", nullptr, KCTX_NONE},
    {"RecalcSectors", "Tools", &CMD_RecalcSectors, nullptr, nullptr, KCTX_NONE},
    {"OnlineDocs", "Help", &CMD_OnlineDocs, nullptr, nullptr, KCTX_NONE},
    {"AboutDialog", "Help", &CMD_AboutDialog, nullptr, nullptr, KCTX_NONE},
    {"Merge", "General", &CMD_Merge, "/keep", nullptr, KCTX_NONE},
    {"Disconnect", "General", &CMD_Disconnect, nullptr, nullptr, KCTX_NONE},
    {"Mirror", "General", &CMD_Mirror, nullptr, "horiz vert", KCTX_NONE},
    {"Rotate90", "General", &CMD_Rotate90, nullptr, "cw acw", KCTX_NONE},
    {"Enlarge", "General", &CMD_Enlarge, nullptr, nullptr, KCTX_NONE},
    {"Shrink", "General", &CMD_Shrink, nullptr, nullptr, KCTX_NONE},
    {"Quantize", "General", &CMD_Quantize, nullptr, nullptr, KCTX_NONE},
    {"ApplyTag", "General", &CMD_ApplyTag, nullptr, "fresh last", KCTX_NONE},
    {"ACT_Click", "General", &CMD_ACT_Click, "/noselect /nodrag /nosplit", nullptr, KCTX_NONE},
    {"ACT_Drag", "General", &CMD_ACT_Drag, nullptr, nullptr, KCTX_NONE},
    {"ACT_Transform", "General", &CMD_ACT_Transform, nullptr, "scale stretch rotate rotscale skew",
     KCTX_NONE},
    {"LIN_Flip", nullptr, &CMD_LIN_Flip, "/force", nullptr, KCTX_NONE},
    {"LIN_SwapSides", nullptr, &CMD_LIN_SwapSides, nullptr, nullptr, KCTX_NONE},
    {"LIN_SplitHalf", nullptr, &CMD_LIN_SplitHalf, nullptr, nullptr, KCTX_NONE},
    {"SEC_Floor", nullptr, &CMD_SEC_Floor, nullptr, nullptr, KCTX_NONE},
    {"SEC_Ceil", nullptr, &CMD_SEC_Ceil, nullptr, nullptr, KCTX_NONE},
    {"SEC_Light", nullptr, &CMD_SEC_Light, nullptr, nullptr, KCTX_NONE},
    {"SEC_SwapFlats", nullptr, &CMD_SEC_SwapFlats, nullptr, nullptr, KCTX_NONE},
    {"TH_Spin", nullptr, &CMD_TH_Spin, nullptr, nullptr, KCTX_NONE},
    {"VT_ShapeLine", nullptr, &CMD_VT_ShapeLine, nullptr, nullptr, KCTX_NONE},
    {"VT_ShapeArc", nullptr, &CMD_VT_ShapeArc, nullptr, nullptr, KCTX_NONE},
    {"LIN_Align", nullptr, &CMD_LIN_Align, "/x /y /right /clear", nullptr, KCTX_NONE},
    {"LIN_SelectPath", nullptr, &CMD_LIN_SelectPath, "/fresh /onesided /sametex", nullptr, KCTX_NONE},
    {"SEC_SelectGroup", nullptr, &CMD_SEC_SelectGroup,
     "/fresh /can_walk /doors /floor_h /floor_tex /ceil_h /ceil_tex /light /tag /special", nullptr,
     KCTX_NONE},
    {"PruneUnused", "Edit", &CMD_PruneUnused, nullptr, nullptr, KCTX_NONE},
    {"MoveObjectsDialog", "Edit", &CMD_MoveObjectsDialog, nullptr, nullptr, KCTX_NONE},
    {"ScaleObjectsDialog", "Edit", &CMD_ScaleObjectsDialog, nullptr, nullptr, KCTX_NONE},
    {"RotateObjectsDialog", "Edit", &CMD_RotateObjectsDialog, nullptr, nullptr, KCTX_NONE},
    {"JumpToObject", "View", &CMD_JumpToObject, nullptr, nullptr, KCTX_NONE},
    {"PreferenceDialog", "Tools", &CMD_PreferenceDialog, nullptr, nullptr, KCTX_NONE},
    {"EditLump", "Tools", &CMD_EditLump, "/header /scripts", nullptr, KCTX_NONE},
    {"AddBehavior", "Tools", &CMD_AddBehavior, nullptr, nullptr, KCTX_NONE},
    {"LogViewer", "Tools", &CMD_LogViewer, nullptr, nullptr, KCTX_NONE},
    {"FindDialog", "View", &CMD_FindDialog, nullptr, nullptr, KCTX_NONE},
    {"FindNext", "View", &CMD_FindNext, nullptr, nullptr, KCTX_NONE},
    {"BrowserMode", "Browser", &CMD_BrowserMode, "/recent", "obj tex flat line sec genline", KCTX_NONE},
    {"BR_CycleCategory", "Browser", &CMD_BR_CycleCategory, nullptr, nullptr, KCTX_NONE},
    {"BR_ClearSearch", "Browser", &CMD_BR_ClearSearch, nullptr, nullptr, KCTX_NONE},
    {"BR_Scroll", "Browser", &CMD_BR_Scroll, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

// Walks the table up to the row with a null name, so a table without that last row would be read
// past its end. Rows are completed in place and their addresses kept, which is why the table is
// neither const nor temporary. Names are not checked for duplicates; FindEditorCommand returns the
// one registered first.
void M_RegisterCommandList(command_entry_t *table)
{
    static const struct
    {
        const char *prefix;
        bind_context_e context;
        const char *group;
    } mode_prefixes[] = {
        {"LIN_", KCTX_Line, "Line"},
        {"SEC_", KCTX_Sector, "Sector"},
        {"TH_", KCTX_Thing, "Thing"},
        {"VT_", KCTX_Vertex, "Vertex"},
    };

    for (; table->name; table++)
    {
        // The context written in the table is overwritten: it comes from the name's prefix alone.
        // LIN_Flip gets KCTX_Line, while GRID_Bump matches no prefix and stays at KCTX_NONE.
        table->req_context = KCTX_NONE;
        const char *group = "General";

        for (const auto &p : mode_prefixes)
        {
            if (strncmp(table->name, p.prefix, strlen(p.prefix)) == 0)
            {
                table->req_context = p.context;
                group = p.group;
                break;
            }
        }

        // A group given in the table wins over the one from the prefix. LIN_Flip has none and is
        // filed under Line; a row with neither a group nor a known prefix goes under General.
        if (!table->group_name || !table->group_name[0]) table->group_name = group;

        all_commands.push_back(table);
    }
}

void Commands_Register()
{
    static bool done = false; // once per run: each start of the edit state calls it
    // A second pass would append each row of command_table again, and LookupEditorCommand would
    // then list the commands twice.
    if (done) return;
    done = true;
    M_RegisterCommandList(command_table);
}

// Translates a former name first and then searches the list from the front, so bindings that still
// say GRID_Step reach GRID_Bump. Returns null for an unknown name. A new command must not reuse
// one of the old names, because the translation would hide it.
const command_entry_t *FindEditorCommand(const char *name)
{
    static const struct
    {
        const char *old_name;
        const char *new_name;
    } renamed[] = {
        {"GRID_Step", "GRID_Bump"},  {"Check", "MapCheck"},
        {"3D_Click", "ACT_Click"},   {"3D_NAV_MouseMove", "NAV_MouseScroll"},
        {"OperationMenu", "OpMenu"},
    };

    for (const auto &r : renamed)
    {
        if (y_stricmp(name, r.old_name) == 0)
        {
            name = r.new_name;
            // One translation at most: the new name is not looked up in the table again, so each
            // entry has to point at a current name.
            break;
        }
    }

    for (const command_entry_t *cmd : all_commands)
        if (y_stricmp(cmd->name, name) == 0) return cmd;

    return nullptr;
}

// Null for an index outside the list lets a caller count up from 0 until nothing comes back.
const command_entry_t *LookupEditorCommand(int index)
{
    if (index < 0 || index >= (int)all_commands.size()) return nullptr;
    return all_commands[index];
}

// Unused slots hold an empty string rather than null, so a handler can look at the first character
// of a slot without a null test. Clearing all slots also keeps words of the previous command from
// showing up in the next.
static void ClearArguments()
{
    for (int i = 0; i < MAX_BIND_PARAMS; i++)
    {
        CmdArg_Param[i] = "";
        CmdArg_Flags[i] = "";
    }
}

// Returns whether a binding was found and its handler called, not whether the command achieved
// anything. The arguments are cleared even when there is no binding.
bool ExecuteKey(keyval_t key, bind_context_e context)
{
    ClearArguments();

    // The strict search goes first, so a binding made for exactly this key wins over one that only
    // matches loosely.
    int index = FindBinding(key, context, false);
    if (index < 0) index = FindBinding(key, context, true);
    if (index < 0) return false;

    const binding_rec_t &bind = all_bindings[index];
    SYS_ASSERT(bind.cmd);

    int num_params = 0;
    int num_flags = 0;

    // The first empty word ends the list. Parameters and flags are numbered separately: the words
    // "/x", "fresh", "/y" give parameter 0 "fresh" and flags 0 "/x" and 1 "/y". Neither count can
    // pass MAX_BIND_PARAMS, as each word goes to one array only.
    for (int i = 0; i < MAX_BIND_PARAMS && bind.param[i][0]; i++)
    {
        if (bind.param[i][0] == '/')
            CmdArg_Flags[num_flags++] = bind.param[i];
        else
            CmdArg_Param[num_params++] = bind.param[i];
    }

    // the key pressed, which may carry Shift or Control when the match was lax
    CmdArg_Key = key;

    // Tells the handler, through Exec_HasFlag("/LAX"), that the binding accepts extra modifiers.
    // The count is tested because a binding made up of flags alone may already have filled the
    // array.
    if ((bind.key & MOD_LAX) && num_flags < MAX_BIND_PARAMS) CmdArg_Flags[num_flags++] = "/LAX";

    // the handler may change all_bindings (the preferences), so the row is fetched first
    command_func_t func = bind.cmd->func;
    func();
    return true;
}

// Runs a command without a key. The command must not be null, and the result is always true,
// whatever the handler did.
bool ExecuteCommand(const command_entry_t *cmd, const char *param1, const char *param2, const char *param3,
                    const char *param4)
{
    ClearArguments();

    // Up to four words can land in one array and the loop does not test the bounds, so
    // MAX_BIND_PARAMS has to be at least 4.
    const char *given[4] = {param1, param2, param3, param4};
    int num_params = 0;
    int num_flags = 0;

    for (const char *p : given)
    {
        // A null or empty word is skipped and does not end the list as it does in ExecuteKey, so a
        // caller may leave the first word empty and pass a flag second.
        if (!p || !p[0]) continue;
        if (p[0] == '/')
            CmdArg_Flags[num_flags++] = p;
        else
            CmdArg_Param[num_params++] = p;
    }

    // Without this the handler would see the key of an earlier command.
    CmdArg_Key = 0;

    cmd->func();
    return true;
}

// False means only that the name is unknown; a command that was found gives true.
bool ExecuteCommandByName(const char *name, const char *param1, const char *param2, const char *param3,
                          const char *param4)
{
    const command_entry_t *cmd = FindEditorCommand(name);
    if (!cmd) return false;
    return ExecuteCommand(cmd, param1, param2, param3, param4);
}

// The flag is passed with its slash, as in "/keep".
bool Exec_HasFlag(const char *flag)
{
    for (int i = 0; i < MAX_BIND_PARAMS; i++)
    {
        // Flags are packed from the front, so the first empty slot ends the search. The null test
        // covers a call before any command has run, when the array still has its initial null
        // pointers.
        if (!CmdArg_Flags[i] || !CmdArg_Flags[i][0]) break;
        if (y_stricmp(CmdArg_Flags[i], flag) == 0) return true;
    }
    return false;
}

// Takes a printf format. Text beyond 1023 characters is cut off, and the same finished message
// goes to the status bar and the log before the sound.
void Beep(const char *fmt, ...)
{
    char buffer[1024];

    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, ap);
    va_end(ap);

    // Passed through "%s" because the finished message may contain a percent sign, for example
    // from a name, which must not be read as a format again.
    StatusBar_Printf("%s", buffer);
    LogPrintf("BEEP: %s\n", buffer);
    UI_Beep();
}
