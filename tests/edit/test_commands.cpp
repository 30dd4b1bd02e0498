// The command registry and executor: registration, lookup, argument arrays, flags and Beep.
#include "edit/e_commands.h"

#include "document/m_log.h"
#include "support/option_state.h"
#include "support/test_commands.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks how commands are registered, looked up and run, by key or by name, with test commands
// that note each call in recorded_calls. MakeBinding makes the entries that the key tests put in
// the global all_bindings, which they clear at the end so that later tests don't see them. Tests
// that read recorded_calls call RegisterTestCommands first and count on starting with no calls
// noted.
static binding_rec_t MakeBinding(keyval_t key, bind_context_e context, const char *cmd_name,
                                 std::vector<const char *> params)
{
    // Zeroing leaves the parameters that are not given as empty texts, and the first empty one
    // ends the list when the key runs.
    binding_rec_t bind{};
    bind.key = key;
    bind.context = context;
    bind.cmd = FindEditorCommand(cmd_name);
    for (size_t i = 0; i < params.size(); i++)
        snprintf(bind.param[i], MAX_BIND_LENGTH, "%s", params[i]);
    return bind;
}

TEST(Commands, RegistrationFillsContextAndGroup)
{
    RegisterTestCommands();

    const command_entry_t *rec = FindEditorCommand("t_record");
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec->name, "T_Record");
    EXPECT_STREQ(rec->group_name, "Test");
    EXPECT_EQ(rec->req_context, KCTX_NONE);
    // Lookup ignores case: both spellings must give the very same entry, not just an equal one.
    EXPECT_EQ(FindEditorCommand("T_RECORD"), rec);

    EXPECT_STREQ(FindEditorCommand("T_Other")->group_name, "General");

    const command_entry_t *line = FindEditorCommand("LIN_T_Line");
    EXPECT_EQ(line->req_context, KCTX_Line);
    EXPECT_STREQ(line->group_name, "Line");

    // a group of its own stays, the context still comes from the name
    const command_entry_t *grouped = FindEditorCommand("LIN_T_Grouped");
    EXPECT_EQ(grouped->req_context, KCTX_Line);
    EXPECT_STREQ(grouped->group_name, "Mine");
    // an empty group is no group
    EXPECT_STREQ(FindEditorCommand("SEC_T_Blank")->group_name, "Sector");
    EXPECT_EQ(FindEditorCommand("SEC_T_Blank")->req_context, KCTX_Sector);

    EXPECT_EQ(FindEditorCommand("NoSuchCommand"), nullptr);
}

TEST(Commands, LookupByIndexEndsWithNull)
{
    RegisterTestCommands();
    int count = 0;
    while (LookupEditorCommand(count))
        count++;
    EXPECT_GT(count, 0);
    EXPECT_EQ(LookupEditorCommand(count), nullptr);
    EXPECT_EQ(LookupEditorCommand(-1), nullptr);
    // Holds only if no earlier entry has the same name, since the lookup by name would find that
    // one instead.
    EXPECT_EQ(FindEditorCommand(LookupEditorCommand(count - 1)->name), LookupEditorCommand(count - 1));
}

TEST(Commands, ExecuteKeySplitsParametersAndStopsAtEmptyOne)
{
    RegisterTestCommands();
    all_bindings = {MakeBinding('z', KCTX_General, "T_Record", {"5", "/center", "", "7"})};

    EXPECT_TRUE(ExecuteKey('z', KCTX_General));
    ASSERT_EQ(recorded_calls.size(), 1u);
    // A leading slash makes a text a flag. The empty third text ends the list, so "7" is not
    // passed.
    EXPECT_EQ(recorded_calls[0].params, std::vector<std::string>({"5"}));
    EXPECT_EQ(recorded_calls[0].flags, std::vector<std::string>({"/center"}));
    EXPECT_EQ(recorded_calls[0].key, (keyval_t)'z');

    EXPECT_FALSE(ExecuteKey('z', KCTX_Line));
    EXPECT_FALSE(ExecuteKey('y', KCTX_General));
    EXPECT_EQ(recorded_calls.size(), 1u);
    all_bindings.clear();
}

TEST(Commands, LaxBindingAddsLaxFlagAndRecordsPressedKey)
{
    RegisterTestCommands();
    all_bindings = {MakeBinding(MOD_LAX | 'a', KCTX_General, "T_Record", {"x"})};

    EXPECT_TRUE(ExecuteKey(MOD_SHIFT | 'a', KCTX_General));
    ASSERT_EQ(recorded_calls.size(), 1u);
    EXPECT_EQ(recorded_calls[0].flags, std::vector<std::string>({"/LAX"}));
    // The key noted is the one pressed, with its SHIFT, not the MOD_LAX key of the binding.
    EXPECT_EQ(recorded_calls[0].key, MOD_SHIFT | 'a');
    EXPECT_TRUE(Exec_HasFlag("/lax"));
    EXPECT_FALSE(Exec_HasFlag("/center"));

    // with sixteen flags already there is no room for it
    std::vector<const char *> flags(16, "/f");
    all_bindings = {MakeBinding(MOD_LAX | 'b', KCTX_General, "T_Record", flags)};
    EXPECT_TRUE(ExecuteKey('b', KCTX_General));
    EXPECT_EQ(recorded_calls.back().flags.size(), 16u);
    EXPECT_FALSE(Exec_HasFlag("/LAX"));
    all_bindings.clear();
}

TEST(Commands, ExecuteByNameSkipsEmptyTextsAndHasNoKey)
{
    RegisterTestCommands();
    // Unlike in a binding, an empty text here is passed over and does not end the list, so "/keep"
    // and the rest still arrive.
    EXPECT_TRUE(ExecuteCommandByName("t_other", "", "/keep", "12", "fresh"));
    ASSERT_EQ(recorded_calls.size(), 1u);
    EXPECT_EQ(recorded_calls[0].name, "T_Other");
    EXPECT_EQ(recorded_calls[0].params, std::vector<std::string>({"12", "fresh"}));
    EXPECT_EQ(recorded_calls[0].flags, std::vector<std::string>({"/keep"}));
    EXPECT_EQ(recorded_calls[0].key, 0u);
    // Only two parameters were given; reading past them yields an empty text, so a command need
    // not check the count first.
    EXPECT_STREQ(CmdArg_Param[5], "");

    EXPECT_FALSE(ExecuteCommandByName("NoSuchCommand"));
    EXPECT_EQ(recorded_calls.size(), 1u);
}

TEST(Commands, BeepCutsLongMessages)
{
    OptionState keep;
    int before = LogKeptCount();
    std::string long_text(1500, 'q');
    Beep("%s", long_text.c_str());
    EXPECT_EQ(std::string(Rec_StatusText()), long_text.substr(0, 1023));
    // the log line has a length limit of its own; it never holds more than the cut message
    std::string logged = LogLinesSince(before);
    EXPECT_EQ(logged.rfind("BEEP: qqq", 0), 0u);
    // "BEEP: " takes places 0 to 5, so the last q's place less 5 is the number of q's: three of
    // them end at place 8, and 8 - 5 = 3.
    EXPECT_LE(logged.find_last_of('q') - 5, 1023u);

    Beep("Nothing to %s", "delete");
    EXPECT_STREQ(Rec_StatusText(), "Nothing to delete");
}

TEST(CommandsDeath, BindingWithoutCommandIsAProgrammingError)
{
    binding_rec_t bind{};
    bind.key = 'q';
    bind.context = KCTX_General;
    all_bindings = {bind};
    EXPECT_EXIT(ExecuteKey('q', KCTX_General), testing::ExitedWithCode(2), "Assertion \\(bind.cmd\\) failed");
    // EXPECT_EXIT runs the key in a child process, so the binding is still set in this one and has
    // to be cleared here.
    all_bindings.clear();
}
