// Recording test commands and a bindings installer for the editing tests.
#include "support/test_commands.h"

#include "document/main.h"
#include "edit/e_commands.h"
#include "view/r_commands.h"
#include "support/test_support.h"

std::vector<cmd_call_t> recorded_calls;

// Copies the arguments into the record's own strings, because the next command overwrites the
// shared arrays. Each array is read up to its first empty entry or MAX_BIND_PARAMS, so an empty
// argument ends the list.
static void Record(const char *name)
{
    cmd_call_t call;
    call.name = name;
    for (int i = 0; i < MAX_BIND_PARAMS && CmdArg_Param[i][0]; i++)
        call.params.push_back(CmdArg_Param[i]);
    for (int i = 0; i < MAX_BIND_PARAMS && CmdArg_Flags[i][0]; i++)
        call.flags.push_back(CmdArg_Flags[i]);
    call.key = CmdArg_Key;
    recorded_calls.push_back(call);
}

static void CMD_T_Record()
{
    Record("T_Record");
}
static void CMD_T_Other()
{
    Record("T_Other");
}
static void CMD_T_Line()
{
    Record("LIN_T_Line");
}

// Three rows share CMD_T_Line, so running LIN_T_Grouped or SEC_T_Blank is recorded under the name
// LIN_T_Line too.
static command_entry_t test_commands[] = {
    {"T_Record", "Test", &CMD_T_Record, "/a /b", "one two", KCTX_NONE},
    {"T_Other", nullptr, &CMD_T_Other, nullptr, nullptr, KCTX_NONE},
    {"LIN_T_Line", nullptr, &CMD_T_Line, nullptr, nullptr, KCTX_NONE},
    {"LIN_T_Grouped", "Mine", &CMD_T_Line, nullptr, nullptr, KCTX_NONE},
    {"SEC_T_Blank", "", &CMD_T_Line, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

void RegisterTestCommands()
{
    static bool done = false;
    if (!done)
    {
        M_RegisterCommandList(test_commands);
        done = true;
    }
    // Outside the guard, so a repeated call still starts with no recorded calls.
    recorded_calls.clear();
}

void SetBindings(const std::string &text)
{
    TempDir tmp;
    std::string path = tmp.file("bindings.cfg");
    WriteFile(path, text);
    // Bindings left by an earlier test must go before the text is parsed. The folder in tmp lasts
    // until this function returns, after the parse.
    all_bindings.clear();
    M_ParseBindingsFile(path.c_str(), true);
}

void UseShippedBindings()
{
    // Finding SelectAll is taken as proof that the editor's commands are already registered.
    if (!FindEditorCommand("SelectAll")) Commands_Register();
    R3D_AddCommands();
    install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";
    home_dir = "/nonexistent";
    M_LoadBindings();
}
