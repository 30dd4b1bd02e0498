// Key bindings: the installation and home files, the writer, exact and lax search, and the
// preferences' working copy.
#include "edit/m_keys.h"

#include "document/main.h"
#include "edit/e_commands.h"
#include "support/option_state.h"
#include "support/test_commands.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Install and home folders of their own for the test's run.
class BindingFiles : public testing::Test
{
  protected:
    // Registers the test commands that the binding lines name, then points the global install and
    // home folders at temporary ones. The old values are kept for TearDown().
    void SetUp() override
    {
        RegisterTestCommands();
        old_install = install_dir;
        old_home = home_dir;
        install_dir = install.path();
        home_dir = home.path();
    }
    void TearDown() override
    {
        install_dir = old_install;
        home_dir = old_home;
        // These lists are globals too, so they are emptied to keep one test's bindings out of the
        // next.
        all_bindings.clear();
        install_binds.clear();
        pref_binds.clear();
    }

    // One line per binding in list order, so a comparison covers order as well as content.
    // Parameters end at the first empty one or at MAX_BIND_PARAMS.
    std::string Summary(const std::vector<binding_rec_t> &list)
    {
        std::string s;
        for (const binding_rec_t &b : list)
        {
            s += std::string(M_KeyContextString(b.context)) + " " + M_KeyToString(b.key) + " " + b.cmd->name;
            for (int i = 0; i < MAX_BIND_PARAMS && b.param[i][0]; i++)
                s += std::string(" ") + b.param[i];
            s += "\n";
        }
        return s;
    }

    OptionState options;
    TempDir install, home;
    std::string old_install, old_home;
};

// Gives five bindings once the comment and the blank line are skipped. Tests below rely on their
// positions: 0 is z, 1 is CTRL-z and 4 is q.
const char *install_text = "# defaults\n"
                           "general\tz\tT_Record\t1\n"
                           "general\tCTRL-z\tT_Other\n"
                           "\n"
                           "line\tf\tLIN_T_Line\t/force\n"
                           "browser\tSPACE\tT_Record\n"
                           "general\tq\tT_Other\n";

// The home file is laid over the installed one: the same context and key replaces, "unbound"
// removes, and a new pair is added. Upper-case GENERAL and lower-case unbound show that case
// doesn't matter for these words.
TEST_F(BindingFiles, HomeDifferencesReplaceAndUnbind)
{
    WriteFile(install.file("bindings.cfg"), install_text);
    WriteFile(home.file("bindings.cfg"), "general\tz\tT_Other\t2\n"
                                         "GENERAL\tq\tunbound\n"
                                         "line\tSHIFT-TAB\tLIN_T_Line\n");
    M_LoadBindings();

    // The installed list must stay as read, since saving compares against it to find the
    // differences.
    EXPECT_EQ(Summary(install_binds), "general z T_Record 1\n"
                                      "general CTRL-z T_Other\n"
                                      "line f LIN_T_Line /force\n"
                                      "browser SPACE T_Record\n"
                                      "general q T_Other\n");
    // the replaced binding moves to the end; the unbound one is gone
    EXPECT_EQ(Summary(all_bindings), "general CTRL-z T_Other\n"
                                     "line f LIN_T_Line /force\n"
                                     "browser SPACE T_Record\n"
                                     "general z T_Other 2\n"
                                     "line SHIFT-TAB LIN_T_Line\n");
}

TEST_F(BindingFiles, SavingWritesOnlyDifferencesAndReadsBackTheSame)
{
    WriteFile(install.file("bindings.cfg"), install_text);
    M_LoadBindings();

    M_SaveBindings();
    // With no differences the file holds nothing but its heading.
    EXPECT_EQ(ReadFile(home.file("bindings.cfg")),
              "# Varnel key bindings (local)\n# vi:ts=16:noexpandtab\n\n");

    // change a parameter only, drop one, add one in another context
    snprintf(all_bindings[0].param[0], MAX_BIND_LENGTH, "%s", "9");
    // Index 4 is the installed q binding. Leaving it out of the file would bring it back at the
    // next load, so it has to be written as UNBOUND.
    all_bindings.erase(all_bindings.begin() + 4);
    // A copy of CTRL-z T_Other, so the new binding has a valid command pointer. Its new key and
    // context make it an addition, written as LAX-MOUSE1 under browser.
    binding_rec_t extra = all_bindings[1];
    extra.key = MOD_LAX | 0xFEE9;
    extra.context = KCTX_Browser;
    all_bindings.push_back(extra);

    std::string expected_state = Summary(all_bindings);
    M_SaveBindings();
    // Each context with differences forms a block ended by a blank line. The line context has none
    // and so doesn't appear.
    EXPECT_EQ(ReadFile(home.file("bindings.cfg")), "# Varnel key bindings (local)\n"
                                                   "# vi:ts=16:noexpandtab\n\n"
                                                   "browser\tLAX-MOUSE1\tT_Other\n"
                                                   "\n"
                                                   "general\tz\tT_Record\t9\n"
                                                   "general\tq\tUNBOUND\n"
                                                   "\n");

    // order may differ, but the same bindings come back
    M_LoadBindings();
    // Five installed, less the dropped q, plus the added mouse binding.
    EXPECT_EQ(all_bindings.size(), 5u);
    // Loading moves the changed z to the end, so each binding is looked up by its own one-line
    // summary instead of comparing whole lists.
    for (const binding_rec_t &b : all_bindings)
        EXPECT_NE(expected_state.find(Summary({b})), std::string::npos) << Summary({b});

    // and saving again gives the same file
    std::string first = ReadFile(home.file("bindings.cfg"));
    M_SaveBindings();
    EXPECT_EQ(ReadFile(home.file("bindings.cfg")), first);
}

TEST_F(BindingFiles, ParametersWithControlCharactersAreNotWritten)
{
    WriteFile(install.file("bindings.cfg"), install_text);
    M_LoadBindings();
    // Written as it stands, the newline would end the line early and the rest would be read back
    // as a binding of q to T_Other.
    snprintf(all_bindings[0].param[0], MAX_BIND_LENGTH, "%s", "9\ngeneral\tq\tT_Other");
    M_SaveBindings();
    std::string text = ReadFile(home.file("bindings.cfg"));
    // The installed T_Other bindings are unchanged and so not written, which means this name could
    // get into the file just by way of the parameter.
    EXPECT_EQ(text.find("T_Other"), std::string::npos);
    EXPECT_EQ(text.find("\n9"), std::string::npos);
}

TEST_F(BindingFiles, EveryBadLineIsLoggedAndSkipped)
{
    // 3 words and 22 parameters make 25 words, one more than the 24-word line that the next test
    // loads successfully.
    std::string many_words = "general w T_Record";
    for (int i = 0; i < 22; i++)
        many_words += " p";
    // The bad lines stand in the order of the messages expected below: too few words, an open
    // quote, too many words, then an unknown key, context and command, and last a line command in
    // the thing context. The good line at the end shows that reading goes on after errors.
    WriteFile(install.file("bindings.cfg"), "general z\n"
                                            "general z T_Record \"open\n" +
                                                many_words +
                                                "\n"
                                                "general NOKEY T_Record\n"
                                                "nowhere z T_Record\n"
                                                "general z NoSuchCmd\n"
                                                "thing f LIN_T_Line\n"
                                                "general a T_Record\n");
    // Taken just before loading, so the comparison covers the messages of this load alone.
    int before = LogKeptCount();
    M_LoadBindings();
    std::string path = install.file("bindings.cfg");
    EXPECT_EQ(LogLinesSince(before), "Reading key bindings from: " + path + "\n" +
                                         "Syntax error in bindings: general z\n"
                                         "Syntax error in bindings: general z T_Record \"open\n"
                                         "Syntax error in bindings: " +
                                         many_words +
                                         "\n"
                                         "bindings.cfg: cannot parse key name: NOKEY\n"
                                         "bindings.cfg: unknown context: nowhere\n"
                                         "bindings.cfg: unknown function: NoSuchCmd\n"
                                         "bindings.cfg: function 'LIN_T_Line' in wrong context 'thing'\n");
    EXPECT_EQ(Summary(all_bindings), "general a T_Record\n");
}

TEST_F(BindingFiles, ParametersAreCutAndLateWordsIgnored)
{
    // 80 characters are longer than a stored parameter, which keeps 63.
    std::string long_param(80, 'x');
    std::string line = "general z T_Record " + long_param + " \"a b\"";
    // The long word and the quoted one take parameters 0 and 1, so w3 lands in 2 and, in general,
    // w(n + 1) in n. That puts w16 in parameter 15.
    for (int i = 3; i <= 21; i++)
        line += " w" + std::to_string(i);
    SetBindings(line + "\n");
    ASSERT_EQ(all_bindings.size(), 1u);
    EXPECT_EQ(std::string(all_bindings[0].param[0]), long_param.substr(0, 63));
    // The quotes hold the two words together and stay part of the stored text.
    EXPECT_STREQ(all_bindings[0].param[1], "\"a b\"");
    EXPECT_STREQ(all_bindings[0].param[15], "w16");
}

TEST_F(BindingFiles, MissingInstallFileIsFatalAndHomeFileOptional)
{
    std::string path = install.file("bindings.cfg");
    // EXPECT_EXIT runs the call in a child process, so the fatal exit with code 2 doesn't end the
    // test run.
    EXPECT_EXIT(M_LoadBindings(), testing::ExitedWithCode(2), "Missing key bindings file:\n\n" + path);

    WriteFile(path, install_text);
    // No home file has been written here, and the load still succeeds with the five installed
    // bindings.
    M_LoadBindings();
    EXPECT_EQ(all_bindings.size(), 5u);
}

TEST_F(BindingFiles, UnwritableHomeIsReportedAndChangesNothing)
{
    WriteFile(install.file("bindings.cfg"), install_text);
    M_LoadBindings();
    // The folders on this path don't exist, so the file can't be opened for writing. TearDown()
    // puts the old home_dir back.
    home_dir = home.file("no/such/folder");
    int before = LogKeptCount();
    M_SaveBindings();
    EXPECT_EQ(LogLinesSince(before), "Failed to save key bindings to: " + home_dir + "/bindings.cfg\n");
    EXPECT_EQ(all_bindings.size(), 5u);
}

TEST_F(BindingFiles, SearchIsExactFirstThenLaxWithoutAlt)
{
    // Index 0 is lax a, 1 is Shift with a (written as A), and 2 is lax b in the line context.
    SetBindings("general LAX-a T_Record\n"
                "general A T_Other\n"
                "line LAX-b LIN_T_Line\n");
    // An exact search takes the lax flag as part of the key, so plain a doesn't match LAX-a.
    EXPECT_EQ(FindBinding('a', KCTX_General, false), -1);
    EXPECT_EQ(FindBinding('a', KCTX_General, true), 0);
    // Lax matching overlooks Ctrl and Shift but not Alt, so the next search finds nothing.
    EXPECT_EQ(FindBinding(MOD_CTRL | 'a', KCTX_General, true), 0);
    EXPECT_EQ(FindBinding(MOD_ALT | 'a', KCTX_General, true), -1);
    EXPECT_EQ(FindBinding(MOD_SHIFT | 'a', KCTX_General, false), 1);
    // Lax b is bound in the line context, and a search doesn't cross over to another context.
    EXPECT_EQ(FindBinding(MOD_SHIFT | 'b', KCTX_General, true), -1);
    EXPECT_EQ(FindBinding(MOD_SHIFT | 'b', KCTX_Line, true), 2);

    // the executor finds the exact Shift binding before the lax one
    recorded_calls.clear();
    // The lax binding stands first in the list, yet Shift with a runs T_Other: the whole list is
    // searched for an exact match before a lax one is tried. Ctrl with a has no exact match and
    // falls back to T_Record.
    EXPECT_TRUE(ExecuteKey(MOD_SHIFT | 'a', KCTX_General));
    EXPECT_TRUE(ExecuteKey(MOD_CTRL | 'a', KCTX_General));
    ASSERT_EQ(recorded_calls.size(), 2u);
    EXPECT_EQ(recorded_calls[0].name, "T_Other");
    EXPECT_EQ(recorded_calls[1].name, "T_Record");

    // The lax flag counts here as well: the key is bound as LAX-a, not as plain a.
    EXPECT_TRUE(M_IsKeyBound(MOD_LAX | 'a', KCTX_General));
    EXPECT_FALSE(M_IsKeyBound('a', KCTX_General));
}

TEST(BindingContexts, NamesAndModes)
{
    EXPECT_EQ(M_ParseKeyContext("Render"), KCTX_Render);
    EXPECT_EQ(M_ParseKeyContext("general"), KCTX_General);
    // "3D view" is the label shown in the preferences rows; binding files use "render".
    EXPECT_EQ(M_ParseKeyContext("3D view"), KCTX_NONE);
    EXPECT_STREQ(M_KeyContextString(KCTX_NONE), "INVALID");
    EXPECT_STREQ(M_KeyContextString((bind_context_e)8), "INVALID");
    EXPECT_EQ(M_ModeToKeyContext(0), KCTX_Thing);
    EXPECT_EQ(M_ModeToKeyContext(1), KCTX_Line);
    EXPECT_EQ(M_ModeToKeyContext(2), KCTX_NONE);
    EXPECT_EQ(M_ModeToKeyContext(3), KCTX_Vertex);
    EXPECT_EQ(M_ModeToKeyContext(4), KCTX_Sector);
}

TEST_F(BindingFiles, WorkingCopyRowsAndFunctionTexts)
{
    SetBindings("general A T_Record one two\n"
                "render CTRL-DEL T_Other\n"
                "line LAX-f LIN_T_Line\n"
                "browser F5 T_Record " +
                std::string(40, 'p') + "\n");
    // false copies the bindings in force, true the installed ones.
    M_CopyBindings(false);
    ASSERT_EQ(M_NumBindings(), 4);

    EXPECT_STREQ(M_StringForFunc(0), "T_Record: one two");
    // The columns are key, context and function. Shift with a letter shows as the capital alone,
    // while CTRL and LAX are spelled out before the key.
    EXPECT_STREQ(M_StringForBinding(0), "      A          general   T_Record: one two");
    EXPECT_STREQ(M_StringForBinding(1), " CTRL DEL        3D view   T_Other");
    EXPECT_STREQ(M_StringForBinding(2), "  LAX f          line      LIN_T_Line");
    // The second argument puts a placeholder in the key column. The literal is split and one
    // question mark escaped because two of them followed by > would form a trigraph.
    EXPECT_STREQ(M_StringForBinding(2, true), "    <?"
                                              "?\?>        line      LIN_T_Line");
    // The text is cut to 40 characters: "T_Record: " takes 10, leaving 30 of the 40 letters.
    EXPECT_EQ(std::string(M_StringForFunc(3)), "T_Record: " + std::string(30, 'p'));

    keyval_t key;
    bind_context_e context;
    M_GetBindingInfo(1, &key, &context);
    EXPECT_EQ(key, MOD_CTRL | 0xFFFF);
    EXPECT_EQ(context, KCTX_Render);
}

// Edits touch pref_binds alone until M_ApplyBindings(). A null return means the edit was accepted,
// otherwise the result is the message to show.
TEST_F(BindingFiles, WorkingCopyEdits)
{
    SetBindings("general z T_Record 1\n"
                "general x T_Other\n");
    M_CopyBindings(false);

    // commas and colons separate words like blanks
    EXPECT_EQ(M_SetLocalBinding(0, 'y', KCTX_General, "T_Other: 3,4"), nullptr);
    EXPECT_STREQ(M_StringForFunc(0), "T_Other: 3 4");

    // a refused text leaves the whole binding as it was: key, context and command
    EXPECT_STREQ(M_SetLocalBinding(0, 'w', KCTX_Thing, "LIN_T_Line"),
                 "LIN_T_Line can only be used in LINE mode");
    EXPECT_STREQ(M_StringForBinding(0), "      y          general   T_Other: 3 4");
    EXPECT_STREQ(M_SetLocalBinding(0, 'w', KCTX_Line, "Bogus 1"), "Unknown function name: Bogus");
    EXPECT_STREQ(M_SetLocalBinding(0, 'w', KCTX_Line, " , : "), "Missing function name");
    EXPECT_TRUE(M_IsBindingFuncValid(KCTX_Line, "LIN_T_Line /x"));
    EXPECT_FALSE(M_IsBindingFuncValid(KCTX_Sector, "LIN_T_Line"));

    // An index inserts after that row and -1 appends. The rows y, x become y, v, x and then y, v,
    // x, u; the refused "nope" adds nothing.
    EXPECT_EQ(M_AddLocalBinding(0, 'v', KCTX_General, "T_Record"), nullptr);
    EXPECT_EQ(M_AddLocalBinding(-1, 'u', KCTX_General, "T_Record"), nullptr);
    EXPECT_NE(M_AddLocalBinding(-1, 't', KCTX_General, "nope"), nullptr);
    ASSERT_EQ(M_NumBindings(), 4);
    EXPECT_EQ(pref_binds[1].key, (keyval_t)'v');
    EXPECT_EQ(pref_binds[3].key, (keyval_t)'u');

    // Row 3 changes from u to s, then deleting row 2 (x) moves it up, leaving y, v, s.
    M_ChangeBindingKey(3, 's');
    M_DeleteLocalBinding(2);
    EXPECT_EQ(M_NumBindings(), 3);
    EXPECT_EQ(pref_binds[2].key, (keyval_t)'s');

    // applying puts the working copy in force; defaults bring back the installation state
    M_ApplyBindings();
    EXPECT_EQ(all_bindings.size(), 3u);
    // Emptied so that the copy's source shows: all_bindings still holds three, so zero rows must
    // come from install_binds.
    install_binds = {};
    M_CopyBindings(true);
    EXPECT_EQ(M_NumBindings(), 0);
}

TEST_F(BindingFiles, ConflictsFoundWhereverTheyStand)
{
    SetBindings("general z T_Record\n"
                "line z LIN_T_Line\n"
                "browser a T_Record\n");
    M_CopyBindings(false);
    // a second z in general, separated from the first by other contexts and keys
    ASSERT_EQ(M_AddLocalBinding(-1, 'z', KCTX_General, "T_Other"), nullptr);
    // The rows are now general z, line z, browser a, general z, browser b, so the one clashing
    // pair is 0 and 3.
    ASSERT_EQ(M_AddLocalBinding(-1, 'b', KCTX_Browser, "T_Other"), nullptr);
    M_DetectConflictingBinds();

    EXPECT_TRUE(pref_binds[0].conflict);
    EXPECT_FALSE(pref_binds[1].conflict); // the same key in another context is no conflict
    EXPECT_FALSE(pref_binds[2].conflict);
    EXPECT_TRUE(pref_binds[3].conflict);
    EXPECT_FALSE(pref_binds[4].conflict);
    // A row in conflict starts with the colour code @C1, so the flags have to be set before the
    // text is asked for.
    EXPECT_EQ(std::string(M_StringForBinding(3)).substr(0, 3), "@C1");
}

TEST_F(BindingFiles, SortByKeyContextAndFunction)
{
    SetBindings("general MOUSE1 T_Other\n"
                "line z LIN_T_Line\n"
                "general z T_Record b\n"
                "browser A T_Record a\n"
                "general DEL T_Record a\n");
    M_CopyBindings(false);
    // Reads pref_binds afresh at each call, so one lambda shows the result of every sort.
    auto order = [&]()
    {
        std::string s;
        for (int i = 0; i < M_NumBindings(); i++)
            s += std::string(M_KeyToString(pref_binds[i].key)) + "/" +
                 M_KeyContextString(pref_binds[i].context) + " ";
        return s;
    };

    M_SortBindings('k', false);
    // Key order isn't plain code order: MOUSE1 (0xFEE9) comes after DEL (0xFFFF), and A before z
    // in spite of its Shift flag. Equal keys go by context, line before general.
    EXPECT_EQ(order(), "A/browser z/line z/general DEL/general MOUSE1/general ");
    M_SortBindings('c', false);
    // Contexts run browser, line, general, and the three general rows are ordered by key. The
    // result happens to equal the key sort.
    EXPECT_EQ(order(), "A/browser z/line z/general DEL/general MOUSE1/general ");
    M_SortBindings('f', false);
    // Commands come first, then parameters: T_Record a stands before T_Record b. The two rows with
    // T_Record a are settled by key, A before DEL.
    EXPECT_EQ(order(), "z/line MOUSE1/general A/browser DEL/general z/general ");
    M_SortBindings('f', true);
    // Reversing turns the tie-breaks round too, so this is the exact mirror of the line above.
    EXPECT_EQ(order(), "z/general DEL/general A/browser MOUSE1/general z/line ");
}

// An index outside the working copy is a fatal error with exit code 2, and the failed condition is
// matched in the output as a regular expression, hence the escaped brackets.
TEST(BindingsDeath, WorkingCopyIndexOutsideTheList)
{
    pref_binds.clear();
    EXPECT_EXIT(M_StringForFunc(0), testing::ExitedWithCode(2),
                "0 <= index && index < \\(int\\)pref_binds.size\\(\\)");
    // Adding accepts -1 for the end of the list, so its check has an upper bound and no 0 <= index
    // part.
    EXPECT_EXIT(M_AddLocalBinding(0, 'a', KCTX_General, "x"), testing::ExitedWithCode(2),
                "index < \\(int\\)pref_binds.size\\(\\)");
    // The row is made inside the statement, in the child process, so index 0 is valid there and
    // the zero key is what fails. The parent's list stays empty.
    EXPECT_EXIT(
        {
            pref_binds.resize(1);
            M_ChangeBindingKey(0, 0);
        },
        testing::ExitedWithCode(2), "key != 0");
}

} // namespace
