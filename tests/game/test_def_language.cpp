// The definition-file language: tokens, quotes and comments, conditions, variables, includes, and
// every fatal message of the reader.
#include "document/m_types.h"
#include "document/main.h"
#include "game/m_game.h"
#include "support/def_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the definition language from two sides: the line splitter is called directly through this
// helper, while the reader runs on files that a TempInstall provides. What the reader did is
// mostly seen through variables: a text sets $R or another name, and M_GetDefVariable shows which
// lines were taken. An error of the reader ends the process with code 2, so those tests run it
// inside EXPECT_EXIT and match the message. Variables last from one read to the next, so cases
// that must not see each other each need a TempInstall of their own.
static std::vector<std::string> Split(const std::string &line, int *result = nullptr)
{
    // The longest lines split here have DEF_LINE_SIZE - 1 characters, so with the closing zero
    // byte they need exactly this size.
    char buffer[DEF_LINE_SIZE];
    const char *tokens[DEF_MAX_TOKENS];
    int n = M_SplitDefLine(line.c_str(), buffer, tokens);
    // The raw return value goes out as well, because the vector alone cannot tell which error code
    // a refused line gave.
    if (result) *result = n;
    // The tokens are copied into strings, since both local arrays end with this call.
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(tokens[i]);
    return out;
}

// Joins n copies with nothing between them, so a separator has to be part of the piece: Repeat("t
// ", 3) gives "t t t " with a space at the end.
static std::string Repeat(const std::string &piece, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += piece;
    return s;
}

// Compares the whole list for each row, so a lost, extra or misplaced token fails just as a wrong
// text does.
TEST(DefTokens, SplitsQuotesAndCommentsAsTheLanguageSays)
{
    struct Case
    {
        const char *line;
        std::vector<std::string> want;
    } cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"# only a comment", {}},
        {"\"\"", {}},
        {"\"\" # quotes then a comment", {}},
        {"line 1 a \"Door open\"", {"line", "1", "a", "Door open"}},
        {"a\tb   c", {"a", "b", "c"}},
        {"a\"b c\"d", {"ab cd"}}, // quotes inside a token join the texts
        {"x \"\" y", {"x", "y"}}, // an empty pair yields nothing
        {"a#b #c", {"a#b"}},      // '#' inside a token stays; after space it comments
        {"\"#not comment\" z", {"#not comment", "z"}},
        {"\"  lead\"", {"  lead"}}, // quoted spaces are kept
        {"thing 1 p n 16 PLAY \"Player 1 start\" # rest",
         {"thing", "1", "p", "n", "16", "PLAY", "Player 1 start"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Split(c.line), c.want) << "line: " << c.line;
}

TEST(DefTokens, ThirtyTokensFitAndTheThirtyFirstIsRefused)
{
    int result = 0;
    // The space at the end adds no token itself, but it lets the pieces appended below start a new
    // one.
    std::string thirty = Repeat("t ", 30);
    EXPECT_EQ(Split(thirty, &result).size(), 30u);

    // The appended letter becomes token 31, one above the limit. Only the code is checked here,
    // not the returned list.
    Split(thirty + "u", &result);
    EXPECT_EQ(result, DEF_SPLIT_TOO_MANY);

    // a comment after the thirtieth token does not count
    Split(thirty + "# u v", &result);
    EXPECT_EQ(result, 30);

    // The quote opens before b and the line ends while it is still open.
    Split("a \"b c", &result);
    EXPECT_EQ(result, DEF_SPLIT_UNMATCHED_QUOTE);
}

TEST(DefTokens, LongestLineFitsTheTokenBuffer)
{
    // One character less than DEF_LINE_SIZE leaves room for the zero byte that ends the only
    // token.
    std::string token(DEF_LINE_SIZE - 1, 'x');
    std::vector<std::string> got = Split(token);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], token);

    // many one-letter tokens: every zero byte still fits
    std::string many = Repeat("a ", 15) + std::string(DEF_LINE_SIZE - 1 - 30, 'b');
    // The 15 pairs take 30 characters and the run of b takes the rest, so this line is as long as
    // the one above. Each space can give its place to the zero byte of the token before it, which
    // is why 16 tokens need no more room than one.
    got = Split(many);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[15].size(), (size_t)(DEF_LINE_SIZE - 1 - 30));
}

// Reads a file of the "games" folder for a full load.
static void ReadGameFile(TempInstall &inst, const std::string &text, const char *name = "t")
{
    std::string path = inst.Def("games", name, text);
    // The folder name decides where an include is looked for before "common". With a null display
    // name the messages show the file's own name, which is what the t.ugh patterns further down
    // match.
    M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0);
}

// "is" holds when one of the listed values matches, "not" when none does. With $A set to doom, "is
// HEXEN DooM" is taken; with heretic, "is hexen doom" goes to the else part. A variable that was
// never set matches none of the values, so "if $NEVER not a b c" is taken.
TEST(DefConditions, TakeAndSkipLines)
{
    struct Case
    {
        const char *text;
        const char *want_r; // value of $R afterwards
    } cases[] = {
        {"set $A doom\nif $a is HEXEN DooM\nset $R yes\nelse\nset $R no\nendif\n", "yes"},
        {"set $A heretic\nif $A is hexen doom\nset $R yes\nelse\nset $R no\nendif\n", "no"},
        {"if $NEVER not a b c\nset $R held\nendif\n", "held"},
        {"if $NEVER is a\nset $R wrong\nendif\n", ""},
        {"set $A x\nif $A not x\nset $R wrong\nelse extra words\nset $R else\nendif more\n", "else"},
        // nesting: an inner true part inside a skipped outer part is skipped
        {"set $A x\nif $A is y\nif $A is x\nset $R inner\nendif\nelse\nset $R outer\nendif\n", "outer"},
        // a set inside a skipped part changes nothing
        {"set $R before\nif $A is q\nset $R after\nendif\n", "before"},
        // keywords in any case
        {"SET $A x\nIF $A IS X\nSet $R upper\nElse\nSET $R no\nEndIf\n", "upper"},
        // values compare without case, and are stored as written
        {"set $R MiXed\n", "MiXed"},
        // unknown directives are ignored, and so are lines that only hold quotes
        {"no_such_directive 1 2 3\n\"\"\nset $R ok\n", "ok"},
    };
    for (const Case &c : cases)
    {
        // A new install for each row: a row that expects an empty $R would otherwise find the
        // value left by the row before.
        TempInstall inst;
        ReadGameFile(inst, c.text);
        // An unset variable reads as an empty string and not as null; EXPECT_STREQ would tell the
        // two apart.
        EXPECT_STREQ(M_GetDefVariable("$R"), c.want_r) << c.text;
    }
}

TEST(DefConditions, LineEndsAndByteOrderMarkAreDropped)
{
    TempInstall inst;
    // The last hex escape ends only because "s" is no hex digit; a directive starting with a
    // letter from a to f would be drawn into it. The third set has no newline after it, so the end
    // of the file must end a line too.
    ReadGameFile(inst, "\xEF\xBB\xBFset $A one\r\nset $B two\r\n\nset $C \"three\"");
    // Set as $A and read as $a: names are found without regard to case.
    EXPECT_STREQ(M_GetDefVariable("$a"), "one");
    EXPECT_STREQ(M_GetDefVariable("$B"), "two");
    EXPECT_STREQ(M_GetDefVariable("$C"), "three");
}

TEST(DefVariables, PresetsComeFromTheRun)
{
    TempInstall inst;
    // Written with a capital letter, while $BASE_GAME is expected below in lower case.
    inst.Def("games", "mygame", "base_game Doom2\n");

    // The presets are built from these globals, which other tests in the process share. They are
    // put back at the end, and the checks between are all EXPECT, which carry on after a failure
    // and so still reach the restoring lines.
    map_format_e saved_format = Level_format;
    std::string saved_ns = Level_namespace, saved_game = Game_name, saved_port = Port_name;

    Level_format = MAPF_UDMF;
    Level_namespace = "zdoom";
    Game_name = "mygame";
    Port_name = "boom";
    // Put straight into the map to show that M_SetDefVariables drops what was there before it adds
    // the presets.
    def_vars["$OLD"] = "gone";
    M_SetDefVariables();
    EXPECT_STREQ(M_GetDefVariable("$MAP_FORMAT"), "UDMF");
    EXPECT_STREQ(M_GetDefVariable("$UDMF_NAMESPACE"), "zdoom");
    EXPECT_STREQ(M_GetDefVariable("$GAME_NAME"), "mygame");
    EXPECT_STREQ(M_GetDefVariable("$BASE_GAME"), "doom2");
    EXPECT_STREQ(M_GetDefVariable("$PORT_NAME"), "boom");
    EXPECT_EQ(def_vars.count("$OLD"), 0u);

    // a game without a file has no base game; nothing is set for empty names or no format
    Level_format = MAPF_INVALID;
    Level_namespace.clear();
    Game_name = "nofile";
    Port_name.clear();
    M_SetDefVariables();
    // The size is checked because M_GetDefVariable gives an empty string both for a missing entry
    // and for an empty one. Only $GAME_NAME may be left.
    EXPECT_EQ(def_vars.size(), 1u);
    EXPECT_STREQ(M_GetDefVariable("$GAME_NAME"), "nofile");

    Level_format = MAPF_Hexen;
    Game_name.clear();
    M_SetDefVariables();
    EXPECT_STREQ(M_GetDefVariable("$MAP_FORMAT"), "HEXEN");

    Level_format = saved_format;
    Level_namespace = saved_ns;
    Game_name = saved_game;
    Port_name = saved_port;
}

// Both reads use the same install, and the second file finds the value although it writes the name
// and the value in another case.
TEST(DefVariables, SetInOneFileIsSeenByTheNext)
{
    TempInstall inst;
    ReadGameFile(inst, "set $flavour dark\n", "first");
    ReadGameFile(inst, "if $FLAVOUR is DARK\nset $R seen\nendif\n", "second");
    EXPECT_STREQ(M_GetDefVariable("$R"), "seen");
}

TEST(DefIncludes, LookInTheFolderThenCommon)
{
    TempInstall inst;
    inst.Def("games", "sib", "set $SIB games\n");
    // This file lies in "common" and includes another one from there, so the search is also tried
    // from an included file.
    inst.Def("common", "shared", "set $SHARED common\ninclude deeper\n");
    inst.Def("common", "deeper", "set $DEEPER common\n");
    // the home copy wins over the installed one
    inst.Def("common", "deeper", "set $DEEPER home\n", true);

    // "sib" is found in the including file's own folder; "shared" is not there and comes from
    // "common".
    ReadGameFile(inst, "include sib\ninclude shared\n");
    EXPECT_STREQ(M_GetDefVariable("$SIB"), "games");
    EXPECT_STREQ(M_GetDefVariable("$SHARED"), "common");
    EXPECT_STREQ(M_GetDefVariable("$DEEPER"), "home");
}

TEST(DefIncludes, TenDeepIsRead)
{
    TempInstall inst;
    for (int i = 1; i <= 10; i++)
    {
        // Each file sets $LEVEL before it includes the next, so the value left at the end is that
        // of the deepest file read. With the two lines swapped, inc1 would write last and leave 1.
        std::string body = "set $LEVEL " + std::to_string(i) + "\n";
        // The tenth file includes nothing, which ends the chain exactly at the limit.
        if (i < 10) body += "include inc" + std::to_string(i + 1) + "\n";
        inst.Def("common", ("inc" + std::to_string(i)).c_str(), body);
    }
    ReadGameFile(inst, "include inc1\n");
    EXPECT_STREQ(M_GetDefVariable("$LEVEL"), "10");
}

/* ---- fatal errors ---- */

struct FatalCase
{
    // Plain pointers: a text or pattern built at run time must outlive the case that points to it.
    const char *text;  // the file "games/t.ugh", read for a full load
    const char *regex; // of the message on the standard error stream
};

// The read happens in the death test's child process, so the exit does not stop the loop of cases.
// The pattern may match anywhere in the error output, which is why "t.ugh" is enough without its
// folder.
static void ExpectFatal(const FatalCase &c, int purpose = DEFLOAD_FULL, const char *folder = "games")
{
    TempInstall inst;
    std::string path = inst.Def(folder, "t", c.text);
    EXPECT_EXIT(M_InterpretDefFile(purpose, path.c_str(), folder, nullptr, 0), testing::ExitedWithCode(2),
                c.regex)
        << c.text;
}

TEST(DefLanguageDeath, EveryReaderErrorIsFatalWithItsMessage)
{
    std::string thirty_one = Repeat("w ", 31) + "\n";
    FatalCase cases[] = {
        {thirty_one.c_str(), "t\\.ugh\\(1\\): more than 30 tokens on the line\n"},
        // comment and blank lines still count
        {"# comment\n\n   \nset $A \"open\n", "t\\.ugh\\(4\\): unmatched double quote\n"},
        {"if $A is\n", "t\\.ugh\\(1\\): syntax error in if statement\n"},
        {"if $A maybe x\n", "t\\.ugh\\(1\\): syntax error in if statement\n"},
        {"if A is x\n", "t\\.ugh\\(1\\): expected variable in if statement\n"},
        {"if $ is x\n", "t\\.ugh\\(1\\): expected variable in if statement\n"},
        // an if inside a skipped part is still checked
        {"if $A is x\nif $B\nendif\nendif\n", "t\\.ugh\\(2\\): syntax error in if statement\n"},
        {"set $A 1\nelse\n", "t\\.ugh\\(2\\): else without if\n"},
        {"endif\n", "t\\.ugh\\(1\\): endif without if\n"},
        {"if $A is x\nif $B is y\nendif\n# end\n", "t\\.ugh\\(1\\): Missing endif statement\n"},
        {"if $A is x\nendif\nif $B is y\nif $C not z\n", "t\\.ugh\\(4\\): Missing endif statement\n"},
        {"set $A\n", "t\\.ugh\\(1\\): directive \"set\" takes 2 parameters\n"},
        {"SET $A b c\n", "t\\.ugh\\(1\\): directive \"SET\" takes 2 parameters\n"},
        {"set A b\n", "t\\.ugh\\(1\\): variable name too short or lacks '\\$' prefix\n"},
        {"set $ b\n", "t\\.ugh\\(1\\): variable name too short or lacks '\\$' prefix\n"},
        {"Include\n", "t\\.ugh\\(1\\): directive \"Include\" takes 1 parameters\n"},
        {"include a b\n", "t\\.ugh\\(1\\): directive \"include\" takes 1 parameters\n"},
        {"\ninclude nothere\n", "t\\.ugh\\(2\\): Cannot find include file: nothere\\.ugh\n"},
    };
    for (const FatalCase &c : cases)
        ExpectFatal(c);
}

TEST(DefLanguageDeath, ScansRejectDirectivesOfTheOtherKind)
{
    const char *port_words[] = {"map_formats DOOM", "Supported_Games doom", "udmf_namespace x"};
    for (const char *w : port_words)
    {
        std::string text = std::string("# a game\n") + w + "\n";
        // Cuts the directive out up to its first space, so each entry of port_words must contain
        // one. The message repeats the word as the file spells it, for example Supported_Games.
        std::string regex = std::string("t\\.ugh\\(2\\): ") + std::string(w, strchr(w, ' ') - w) +
                            " can only be used in port definitions\n";
        ExpectFatal({text.c_str(), regex.c_str()}, DEFLOAD_GAME_SCAN);
    }
    // The other direction: a port scan refuses the directive that belongs to games.
    ExpectFatal({"Base_Game doom\n", "t\\.ugh\\(1\\): Base_Game can only be used in game definitions\n"},
                DEFLOAD_PORT_SCAN, "ports");

    // a full load ignores all four
    TempInstall inst;
    // base_game has no parameter here and udmf_namespace has two, so a full load passes over these
    // lines without checking what follows the word.
    ReadGameFile(inst, "base_game\nmap_formats NOPE\nsupported_games\nudmf_namespace a b\nset $R ok\n");
    EXPECT_STREQ(M_GetDefVariable("$R"), "ok");
}

TEST(DefLanguageDeath, FileThatCannotBeOpened)
{
    // The end of the pattern is the system's own text for a missing file.
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, "/nonexistent/x.ugh", "games", nullptr, 0),
                testing::ExitedWithCode(2), "Cannot open /nonexistent/x\\.ugh: No such file or directory\n");
}

TEST(DefIncludesDeath, EleventhIncludeInAChainIsFatal)
{
    TempInstall inst;
    // inc11 exists, so the refusal in inc10 comes from the depth and not from a file that cannot
    // be found. inc12 is never looked for.
    for (int i = 1; i <= 11; i++)
        inst.Def("common", ("inc" + std::to_string(i)).c_str(),
                 "# level " + std::to_string(i) + "\ninclude inc" + std::to_string(i + 1) + "\n");
    std::string path = inst.Def("games", "t", "include inc1\n");
    // the tenth included file is the one whose include is refused
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0),
                testing::ExitedWithCode(2), "inc10\\.ugh\\(2\\): Too many includes \\(check for a loop\\)\n");

    // A file that includes itself is stopped by the same count; there is no other message for a
    // loop.
    std::string loop = inst.Def("common", "loop", "include loop\n");
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, loop.c_str(), "common", nullptr, 0),
                testing::ExitedWithCode(2), "loop\\.ugh\\(1\\): Too many includes");
}

TEST(DefIncludesDeath, FileFromCommonLooksOnlyInCommon)
{
    TempInstall inst;
    // The file does exist in "games", where the outermost file lies, yet the include in "shared"
    // must not find it.
    inst.Def("games", "sib", "set $X 1\n");
    inst.Def("common", "shared", "include sib\n");
    std::string path = inst.Def("games", "t", "include shared\n");
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0),
                testing::ExitedWithCode(2), "shared\\.ugh\\(1\\): Cannot find include file: sib\\.ugh\n");
}

TEST(DefIncludesDeath, ConditionsAndGenLinesStayInTheirFile)
{
    TempInstall inst;
    inst.Def("common", "open_if", "if $A is x\n");
    // The endif after the include cannot close the if of the included file, which is already
    // reported when that file ends.
    std::string path = inst.Def("games", "t", "include open_if\nendif\n");
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", nullptr, 0),
                testing::ExitedWithCode(2), "open_if\\.ugh\\(1\\): Missing endif statement\n");

    inst.Def("common", "fields", "gen_field 3 0 0 Trigger W1 WR\n");
    path = inst.Def("games", "g", "gen_line f 0x3000 0x1000 Floor\ninclude fields\n");
    // The display name is given for the outer file only; an error in the included file still
    // carries that file's own name.
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", "games/g.ugh", 0),
                testing::ExitedWithCode(2),
                "fields\\.ugh\\(1\\): gen_field used outside of a gen_line definition\n");
}

TEST(DefLanguageDeath, CallerGivenDisplayNameNamesTheFile)
{
    FatalCase c = {"\n\nendif\n", "games/doom2\\.ugh\\(3\\): endif without if\n"};
    TempInstall inst;
    // The file on disk is still t.ugh, so the name in the message can only come from the argument.
    // ExpectFatal passes no such name, hence the direct call.
    std::string path = inst.Def("games", "t", c.text);
    EXPECT_EXIT(M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), "games", "games/doom2.ugh", 0),
                testing::ExitedWithCode(2), c.regex);
}

TEST(DefLanguageDeath, OverlongLineIsReadInPieces)
{
    // 511 bytes make the first piece; the rest, an unclosed quote, is line 2
    FatalCase c = {nullptr, "t\\.ugh\\(2\\): unmatched double quote\n"};
    // "set $A " is 7 characters, so the run of x fills the first piece to DEF_LINE_SIZE - 1 and
    // the quote is the first character of the next.
    std::string text = "set $A " + std::string(DEF_LINE_SIZE - 1 - 7, 'x') + "\"tail\n";
    c.text = text.c_str();
    ExpectFatal(c);
}
