// The option table: command line, settings files, usage text, line reader and tokenizer.
#include "document/m_config.h"
#include "document/lib_file.h"
#include "document/m_log.h"
#include "document/main.h"
#include "support/option_state.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <sys/wait.h>

namespace
{

// Splits on white space alone and knows no quotes, so a test word can be neither empty nor hold a
// space.
std::vector<std::string> Split(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The bar makes list borders visible in one comparison: {"x", "", "y"} gives "x||y". An empty list
// gives "".
std::string Join(const std::vector<std::string> &list)
{
    std::string s;
    for (const std::string &w : list)
        s += (s.empty() ? "" : "|") + w;
    return s;
}

// The argv pointers borrow from words, which lives until the parser returns. No program name goes
// in front: the first word is already an argument.
void ParseWords(const std::string &text, int pass)
{
    std::vector<std::string> words = Split(text);
    std::vector<const char *> argv;
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    M_ParseCommandLine((int)argv.size(), argv.data(), pass);
}

// A code of -1 means that the program could not be started through the pipe or did not exit
// normally, for instance because a signal ended it.
struct run_result_t
{
    int code;
    std::string out;
};

// The command goes through the shell, so args may hold redirections such as "2>&1"; without one,
// only standard output is collected. The quotes keep a program path with spaces in one piece.
run_result_t RunProgram(const std::string &args)
{
    std::string cmd = std::string("'") + VARNEL_PROGRAM + "' " + args;
    FILE *fp = popen(cmd.c_str(), "r");
    run_result_t res{-1, ""};
    if (!fp) return res;
    char buf[4096];
    size_t n;
    // The pipe is drained to its end before pclose, which waits for the child: a child with more
    // output than the pipe holds would otherwise be cut off.
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        res.out.append(buf, n);
    int status = pclose(fp);
    res.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return res;
}

} // namespace

//------------------------------------------------------------------------
//  The program's own help and version
//------------------------------------------------------------------------

TEST(Program, HelpPrintsTheUsageTextExactly)
{
    const char *expected = "*** Varnel v" VARNEL_VERSION " ***\n"
                           "This program is free software, and comes with ABSOLUTELY NO WARRANTY.\n"
                           "USAGE: varnel [options...] [FILE...]\n"
                           "\n"
                           "Available options are:\n"
                           "  -f   --file      <file>...    Wad file(s) to edit\n"
                           "  -m   --merge     <file>...    Resource file(s) to load\n"
                           "  -i   --iwad      <file>       The name of the IWAD (game data)\n"
                           "  -p   --port      <name>       Port (engine) name\n"
                           "  -w   --warp      <map>        Select level to edit\n"
                           "\n"
                           "       --home      <dir>        Home directory\n"
                           "       --install   <dir>        Installation directory\n"
                           "       --log       <file>       Log messages to specified file\n"
                           "       --config    <file>       Config file to load / save\n"
                           "\n"
                           "  -h   --help                   Show usage summary\n"
                           "  -v   --version                Show the version\n"
                           "  -d   --debug                  Enable debugging messages\n"
                           "  -q   --quiet                  Quiet mode (no messages on stdout)\n";
    // The long name works with one dash or two. In the last row the words after the option, "yes"
    // as well as a file and a map, do not change the output or the exit code.
    for (const char *word : {"--help", "-h", "-help", "-help yes map.wad -warp 1 2"})
    {
        SCOPED_TRACE(word);
        run_result_t res = RunProgram(word);
        EXPECT_EQ(res.code, 0);
        EXPECT_EQ(res.out, expected);
    }
}

TEST(Program, VersionPrintsTheVersionLine)
{
    run_result_t res = RunProgram("--version");
    EXPECT_EQ(res.code, 0);
    // The parentheses are escaped to match as plain characters. The day may be padded with a
    // space, as in the compiler's __DATE__.
    EXPECT_TRUE(testing::internal::RE::FullMatch(res.out,
                                                 "Varnel version " VARNEL_VERSION
                                                 " \\([A-Z][a-z][a-z] [ 0-9][0-9] [0-9][0-9][0-9][0-9]\\)\n"))
        << res.out;
}

TEST(Program, UnknownOptionEndsWithCodeTwoBeforeAnythingElse)
{
    // The valid --help stands first, yet no usage text may appear: the whole command line has to
    // be checked before help is acted on. The redirection brings the error message into the
    // captured output.
    run_result_t res = RunProgram("--help --Help 2>&1");
    EXPECT_EQ(res.code, 2);
    EXPECT_NE(res.out.find("\nFATAL ERROR: unknown option: '--Help'\n"), std::string::npos) << res.out;
    EXPECT_EQ(res.out.find("USAGE"), std::string::npos);
}

//------------------------------------------------------------------------
//  Command line
//------------------------------------------------------------------------

TEST(CommandLine, BothPassesTogether)
{
    struct case_t
    {
        const char *words;
        bool quiet, debug;
        const char *pwads, *resources, *level;
    };
    // In the first row "-q" swallows "map.wad", so no file is left; in the third, "-f" stands
    // between and the file counts. "-warp 1 2" joins two numbers into "12", but "3 file.wad" and
    // "E1 2" leave the second word as a file. "-file -q" gives an empty list without an error, and
    // in the last row "+x" is not taken by "-m" but lands among the files to edit.
    const case_t cases[] = {
        // a boolean takes the next word as its value unless that begins with '-'
        {"-q map.wad", true, false, "", "", ""},
        {"-q -d map.wad", true, true, "", "", ""},
        {"-q -d -f map.wad", true, true, "map.wad", "", ""},
        {"--debug no", false, false, "", "", ""},
        {"-d off", false, false, "", "", ""},
        {"-d FALSE -q 0", false, false, "", "", ""},
        {"-debug yes", false, true, "", "", ""},
        {"-warp 1 2", false, false, "", "", "12"},
        {"-warp 3 file.wad", false, false, "file.wad", "", "3"},
        {"-warp MAP07", false, false, "", "", "MAP07"},
        {"--warp 1", false, false, "", "", "1"},
        {"-w E1 2", false, false, "2", "", "E1"},
        {"-file a.wad b.wad -merge r.wad", false, false, "a.wad|b.wad", "r.wad", ""},
        {"-file -q", true, false, "", "", ""},
        {"-f a.wad +b.wad c.wad", false, false, "a.wad|+b.wad|c.wad", "", ""},
        {"x.wad -f y.wad z.wad", false, false, "x.wad|y.wad|z.wad", "", ""},
        {"-m +x -merge r1 r2", false, false, "+x", "r1|r2", ""},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(c.words);
        OptionState keep;
        // File options append to their lists, so without clearing them a row would also see the
        // files of the rows before it.
        opt_quiet = opt_debug = false;
        Pwad_list.clear();
        Resource_list.clear();
        Level_name.clear();

        // The passes run in the program's order over the same words. Each has to step over the
        // other's options and their values, or a value would be mistaken for a loose file.
        ParseWords(c.words, 1);
        ParseWords(c.words, 2);

        EXPECT_EQ(opt_quiet, c.quiet);
        EXPECT_EQ(opt_debug, c.debug);
        EXPECT_EQ(Join(Pwad_list), c.pwads);
        EXPECT_EQ(Join(Resource_list), c.resources);
        EXPECT_EQ(Level_name, c.level);
    }
}

TEST(CommandLine, EachOptionIsAppliedOnlyInItsOwnPass)
{
    OptionState keep;
    // "-q" and "-home" belong to pass 1, the rest and the loose file to pass 2. The value "-8"
    // begins with a dash and must still be taken as a number, not as an option.
    const char *words =
        "-q -home /h --bsp_on_save 0 -iwad doom2 --gui_custom_bg #f80 --grid_default_size -8 a.wad";
    // The starting values differ from what the words ask for, so an option applied in the wrong
    // pass shows up.
    opt_quiet = false;
    bsp_on_save = true;
    Pwad_list.clear();
    Iwad_name.clear();
    home_dir.clear();

    ParseWords(words, 1);
    EXPECT_TRUE(opt_quiet);
    EXPECT_EQ(home_dir, "/h");
    EXPECT_TRUE(bsp_on_save);
    EXPECT_EQ(Iwad_name, "");
    EXPECT_TRUE(Pwad_list.empty());

    // pass 2 comes after "config.cfg", which may have changed anything
    opt_quiet = false;
    // Pass 2 must leave these two alone. Were it to apply pass 1's options again, "-q" would turn
    // quiet back on and "/h" would replace this folder.
    home_dir = "/other";
    ParseWords(words, 2);
    EXPECT_FALSE(opt_quiet);
    EXPECT_EQ(home_dir, "/other");
    EXPECT_FALSE(bsp_on_save);
    EXPECT_EQ(Iwad_name, "doom2");
    // Each digit of "#f80" is doubled to ff, 88, 00 and fills the upper three bytes; the lowest
    // byte stays zero.
    EXPECT_EQ(gui_custom_bg, 0xff880000u);
    EXPECT_EQ(grid_default_size, -8);
    EXPECT_EQ(Join(Pwad_list), "a.wad");
}

TEST(CommandLineDeath, BadWordsAreFatal)
{
    struct case_t
    {
        const char *words, *message;
    };
    // Names are case-sensitive, and a one-letter name takes a single dash, so "-H" and "--v" are
    // both unknown. A list option at the very end lacks its argument, unlike "-file -q", which is
    // accepted. In the last row "-q" does not take "-home" as its value, so it is "-home" that is
    // reported.
    const case_t cases[] = {
        {"-H", "unknown option: '-H'"},
        {"--Help", "unknown option: '--Help'"},
        {"--v", "unknown option: '--v'"},
        {"---help", "unknown option: '---help'"},
        {"-", "unknown option: '-'"},
        {"a.wad -nosuch", "unknown option: '-nosuch'"},
        {"-file", "missing argument after '-file'"},
        {"-iwad", "missing argument after '-iwad'"},
        {"-q -home", "missing argument after '-home'"},
    };
    for (const case_t &c : cases)
    {
        // Both passes must refuse each row, even where the option is applied in the other one:
        // "-iwad" without a value already ends pass 1.
        for (int pass = 1; pass <= 2; pass++)
        {
            SCOPED_TRACE(testing::Message() << c.words << " pass " << pass);
            // The death test runs the parser in a child process, so its exit and any options it
            // set do not reach this one.
            EXPECT_EXIT(ParseWords(c.words, pass), testing::ExitedWithCode(2), c.message);
        }
    }
}

//------------------------------------------------------------------------
//  Settings files
//------------------------------------------------------------------------

TEST(ConfigFile, WriteReadWriteGivesTheSameFile)
{
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    config_file = tmp.file("config.cfg");

    // values a simple writer or reader could get wrong
    default_port = "";
    // The file holds only the upper three bytes, so 56 is written as 000000, and the reader has to
    // turn that back into 56, not 0.
    gui_custom_bg = 56;
    // The first digit of each byte is zero, which a writer without zero padding would lose: 0a0b0c
    // must keep all six digits.
    gui_custom_fg = 0x0a0b0c00;
    grid_default_size = -17;
    bsp_on_save = false;
    begin_maximized = true;
    ASSERT_EQ(M_WriteConfigFile(), 0);
    std::string first = ReadFile(config_file);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first.rfind("# Varnel configuration (local)\n", 0), 0u);
    // The newlines on both sides pin the match to a whole line; an empty string has to be written
    // as '' so that the line still carries a value.
    EXPECT_NE(first.find("\ndefault_port ''\n"), std::string::npos);
    EXPECT_NE(first.find("\ngui_custom_bg 000000\n"), std::string::npos);
    EXPECT_NE(first.find("\ngui_custom_fg 0a0b0c\n"), std::string::npos);
    EXPECT_NE(first.find("\ngrid_default_size -17\n"), std::string::npos);
    EXPECT_EQ(first.find("home"), std::string::npos); // only the 'v' settings

    // Changing the values before reading proves that they come from the file and were not merely
    // left over from the write.
    default_port = "zdoom";
    gui_custom_bg = gui_custom_fg = 0x12345600;
    grid_default_size = 1;
    bsp_on_save = true;
    begin_maximized = false;
    // The mark remembers how much log text there was, so the next check sees only what this read
    // logged.
    int mark = LogKeptCount();
    ASSERT_EQ(M_ParseConfigFile(), 0);
    EXPECT_EQ(LogLinesSince(mark), "Reading config file: " + config_file + "\n");
    EXPECT_EQ(default_port, "");
    EXPECT_EQ(gui_custom_bg, 56u);
    EXPECT_EQ(grid_default_size, -17);

    ASSERT_EQ(M_WriteConfigFile(), 0);
    EXPECT_EQ(ReadFile(config_file), first);
    // The name with ".tmp" added must not be left behind once the write has succeeded.
    EXPECT_FALSE(FileExists((config_file + ".tmp").c_str()));
}

TEST(ConfigFile, WritingOverAnOldFileReplacesIt)
{
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    config_file = tmp.file("config.cfg");
    // The old content is far longer than the new, so a writer that did not replace the whole file
    // would leave a tail of '@' behind.
    WriteFile(config_file, std::string(100000, '@'));
    ASSERT_EQ(M_WriteConfigFile(), 0);
    EXPECT_EQ(ReadFile(config_file).find('@'), std::string::npos);

    // The folder does not exist, so the write returns -1 and logs the attempt first and the reason
    // after it.
    config_file = tmp.file("no/such/folder/config.cfg");
    int mark = LogKeptCount();
    EXPECT_EQ(M_WriteConfigFile(), -1);
    EXPECT_EQ(LogLinesSince(mark),
              "Writing config file: " + config_file + "\n--> " + strerror(ENOENT) + "\n");
}

TEST(ConfigFile, MissingFileLogsTheErrorAndDefaultsToTheHomeFolder)
{
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    // With no file named, the reader builds the path from the home folder and stores it in
    // config_file. That has to happen even though the open then fails, as the path is checked
    // below.
    config_file.clear();
    home_dir = tmp.path();
    int mark = LogKeptCount();
    EXPECT_EQ(M_ParseConfigFile(), -1);
    EXPECT_EQ(config_file, tmp.path() + "/config.cfg");
    EXPECT_EQ(LogLinesSince(mark),
              "Reading config file: " + config_file + "\n--> " + strerror(ENOENT) + "\n");

    // the reason stays the open's even when logging the attempt fails (a full log disk)
    if (FileExists("/dev/full"))
    {
        // Writes to /dev/full fail with ENOSPC. The attempt is logged between the open and the
        // report of its error, so the reader must save errno first or the log would show the wrong
        // reason.
        LogOpenFile("/dev/full");
        mark = LogKeptCount();
        EXPECT_EQ(M_ParseConfigFile(), -1);
        LogClose();
        EXPECT_EQ(LogLinesSince(mark),
                  "Reading config file: " + config_file + "\n--> " + strerror(ENOENT) + "\n");
    }
}

TEST(ConfigFileDeath, NoHomeFolderIsAnAssertion)
{
    OptionState keep;
    // With both empty there is nothing to build a default path from, and the program ends with
    // code 2.
    config_file.clear();
    home_dir.clear();
    EXPECT_EXIT(M_ParseConfigFile(), testing::ExitedWithCode(2), "Assertion \\(home_dir\\) failed");
}

TEST(ConfigFile, LinesAreReadOrWarnedAbout)
{
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    std::string path = tmp.file("my.cfg");
    std::string long_line = "grid_style 7" + std::string(1100, ' ') + "x\n";
    // The byte order mark is a literal of its own because a hex escape runs on as long as hex
    // digits follow: the "d" of "default_port" would become part of it.
    WriteFile(path, "\xEF\xBB\xBF"
                    "default_port ''\n"            // 1
                    "  # a comment\n"              // 2
                    "\n"                           // 3
                    "grid_default_size 32 extra\n" // 4
                    "bsp_fast yes\r\n"             // 5
                    "udmftest=1\n"                 // 6
                    "home /x\n"                    // 7
                    "nosuch 1\n"                   // 8
                    "\tgui_custom_ig   #f80   \n"  // 9
                    "render_far_clip 12abc\n"      // 10
                    "panel_gamma word\n"           // 11
                    "merge a.wad  b.wad\n"         // 12
                    "merge c.wad\n"                // 13
                    "bsp_warnings\n"               // 14
                    "backup_max_files\t9\n"        // 15
                    "file {}\n"                    // 16
                        + long_line +              // 17, 18
                        "map_scroll_bars off");    // 19, no line end
    // Most of these start out different from what the file says, so a line that was skipped and a
    // line that was read can be told apart.
    default_port = "zdoom";
    bsp_fast = false;
    bsp_warnings = false;
    map_scroll_bars = true;
    opt_udmftest = false;
    Resource_list = {"first.wad"};
    Pwad_list.clear();
    home_dir = "/home";

    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_TRUE(fp);
    int mark = LogKeptCount();
    // The parser gets an open stream, so it logs no "Reading config file" line. It takes the full
    // path, but the warnings show only the file name.
    parse_config_file(fp, path.c_str());
    fclose(fp);

    EXPECT_EQ(LogLinesSince(mark), "WARNING: my.cfg(6): bad line, no space after keyword.\n"
                                   "WARNING: my.cfg(7): cannot use option 'home' in config files.\n"
                                   "WARNING: my.cfg(8): invalid option 'nosuch', skipping\n"
                                   "WARNING: my.cfg(14): bad line, no space after keyword.\n"
                                   "WARNING: my.cfg(18): bad line, no space after keyword.\n");
    EXPECT_EQ(default_port, "");
    // The word after the number is ignored without a warning.
    EXPECT_EQ(grid_default_size, 32);
    EXPECT_TRUE(bsp_fast);
    EXPECT_FALSE(opt_udmftest);
    // The home folder may be set on the command line only, so the earlier value stays.
    EXPECT_EQ(home_dir, "/home");
    EXPECT_EQ(gui_custom_ig, 0xff880000u);
    // Numbers are read up to the first character that does not fit: "12abc" gives 12, and "word"
    // below gives 0, both without a warning.
    EXPECT_EQ(render_far_clip, 12);
    EXPECT_EQ(panel_gamma, 0);
    // Files are added to what the list already holds, over several lines too, and the double space
    // yields no empty name.
    EXPECT_EQ(Join(Resource_list), "first.wad|a.wad|b.wad|c.wad");
    EXPECT_FALSE(bsp_warnings);
    EXPECT_EQ(backup_max_files, 9);
    // "{}" stands for an empty list and must not be taken for the name of a file.
    EXPECT_TRUE(Pwad_list.empty());
    EXPECT_EQ(grid_style, 7);
    // The last line counts although no line end follows it.
    EXPECT_FALSE(map_scroll_bars);
}

TEST(ConfigFile, ShippedDefaultsAreWhatTheWriterMakesOfTheDefaults)
{
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    config_file = tmp.file("written.cfg");
    // The writer takes the option variables as they stand, so this relies on the tests run before
    // it having put their options back.
    ASSERT_EQ(M_WriteConfigFile(), 0);
    std::string written = ReadFile(config_file);
    // Changing a default, or adding an option that is saved, means data/defaults.cfg has to change
    // with it, byte for byte.
    EXPECT_EQ(ReadFile(VARNEL_SOURCE_DIR "/data/defaults.cfg"), written);

    // the copy beside the built program reads back without a warning and changes nothing
    install_dir = VARNEL_BINARY_DIR;
    int mark = LogKeptCount();
    ASSERT_EQ(M_ParseDefaultConfigFile(), 0);
    EXPECT_EQ(LogLinesSince(mark), "Reading config file: " VARNEL_BINARY_DIR "/defaults.cfg\n");
    // config_file still names the file written above; only the source of the settings was
    // different.
    ASSERT_EQ(M_WriteConfigFile(), 0);
    EXPECT_EQ(ReadFile(config_file), written);
}

TEST(ConfigFile, TableHoldsEveryOption)
{
    int rows = 0, settings = 0;
    // The table has no count: a row without a long name ends it.
    for (const config_option_t *opt = config_options; opt->long_name; opt++)
    {
        rows++;
        // Options flagged 'v' are the ones saved to the settings file.
        settings += strchr(opt->flags, 'v') != nullptr;
        EXPECT_TRUE(opt->var) << opt->long_name;
        EXPECT_TRUE(opt->type >= OPTT_BOOL && opt->type <= OPTT_STRING_LIST) << opt->long_name;
    }
    // Both counts are fixed on purpose of the check: adding or removing an option, or its 'v'
    // flag, has to be matched here.
    EXPECT_EQ(rows, 77);
    EXPECT_EQ(settings, 63);
}

//------------------------------------------------------------------------
//  Line reader and tokenizer
//------------------------------------------------------------------------

TEST(ReadTextLine, DropsByteOrderMarkAndLineEndsAndSplitsLongLines)
{
    TempDir tmp;
    std::string path = tmp.file("t.txt");
    WriteFile(path, "\xEF\xBB\xBF"
                    "one\r\ntwo\rthree\n\xEF\xBB\xBF"
                    "abcdefghij\nlast");
    FILE *fp = fopen(path.c_str(), "r");
    ASSERT_TRUE(fp);
    // Eleven bytes fit beside the terminator. The third line's byte order mark uses three of them,
    // so after it is dropped "abcdefgh" remains and "ij" arrives as the next line.
    char buf[12];
    std::vector<std::string> lines;
    while (M_ReadTextLine(buf, sizeof(buf), fp))
        lines.push_back(buf);
    // At the end of the file the buffer is left as an empty string, not with the last line still
    // in it.
    EXPECT_EQ(buf[0], 0);
    fclose(fp);
    // a lone "\r" is no line end for the reader; only a final one goes
    EXPECT_EQ(Join(lines), "one|two\rthree|abcdefgh|ij|last");
}

TEST(ParseLine, Cases)
{
    struct case_t
    {
        const char *line;
        int do_strings, max_tokens;
        int result;
        const char *tokens;
    };
    // The table keeps bare pointers into these strings, so they have to outlive it.
    const std::string long250(250, 'x'), long251(251, 'x');
    const std::string q251 = "a \"" + std::string(251, 'y') + "\"";
    // A result of zero or more is the number of tokens; -1 means a token over 250 characters, -2
    // too many tokens, -3 a quote left open. With do_strings 1 quoted text is one token without
    // its quotes, with 2 the quotes stay, and with 0 they are plain characters. A "#" starts a
    // comment only as the first thing on the line, and a quote counts only at the start of a
    // token. In "a b \"c" the limit of two is met before the open quote is noticed, hence -2.
    const case_t cases[] = {
        {"alpha \"b c\" d", 1, 10, 3, "alpha|b c|d"},
        {"alpha \"b c\" d", 2, 10, 3, "alpha|\"b c\"|d"},
        {"alpha \"b c\" d", 0, 10, 4, "alpha|\"b|c\"|d"},
        {"", 1, 10, 0, ""},
        {"   \t ", 1, 10, 0, ""},
        {"  # comment \"", 1, 10, 0, ""},
        {"a # b", 1, 10, 3, "a|#|b"},
        {"x \"\" y", 1, 10, 3, "x||y"},
        {"\"a\"b", 1, 10, 2, "a|b"},
        {"\"a\"b", 2, 10, 2, "\"a\"|b"},
        {"ab\"c d\"", 1, 10, 2, "ab\"c|d\""},
        {"a\tb  ", 0, 2, 2, "a|b"},
        {"a b c", 0, 2, -2, ""},
        {"a \"b c", 1, 10, -3, ""},
        {"a b \"c", 1, 2, -2, ""},
        {long250.c_str(), 0, 10, 1, long250.c_str()},
        {long251.c_str(), 0, 10, -1, ""},
        {q251.c_str(), 1, 10, -1, ""},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "[" << c.line << "] do_strings " << c.do_strings);
        // Ten slots match the largest max_tokens in the table, and they start out null for the
        // check at the end.
        char *tokens[10] = {};
        int n = M_ParseLine(c.line, tokens, c.max_tokens, c.do_strings);
        ASSERT_EQ(n, c.result);
        std::vector<std::string> got;
        for (int i = 0; i < std::max(n, 0); i++)
            got.push_back(tokens[i]);
        EXPECT_EQ(Join(got), c.tokens);
        // After a failure this frees nothing, since the count is zero. The parser must then have
        // cleared the slots it had already filled, as with "a" and "b" in the row that fails with
        // -2.
        M_FreeLine(tokens, std::max(n, 0));
        for (char *t : tokens)
            EXPECT_EQ(t, nullptr);
    }
}

TEST(Config, ParseColorText)
{
    struct case_t
    {
        const char *text;
        uint32_t colour;
    };
    // Three digits are doubled and six are taken as they are. Black and unreadable text both give
    // 56. Seven characters lose the first, whatever it is, so "1234567" is read as 234567, while
    // five characters fit no form.
    const case_t cases[] = {
        {"#f80", 0xff880000},
        {"ff8800", 0xff880000},
        {"#FF8800", 0xff880000},
        {"#000", 56},
        {"zz", 56},
        {"", 56},
        {"000000", 56},
        {"123", 0x11223300},
        {"#0080ff", 0x0080ff00},
        {"fff", 0xffffff00},
        {"1234567", 0x23456700},
        {"##fff", 56},
    };
    for (const case_t &c : cases)
        EXPECT_EQ(M_ParseColorText(c.text), c.colour) << c.text;
}

TEST(ConfigFile, ValuesWithControlCharactersAreNotWritten)
{
    // A newline in a value would put a line of its own into the file, read back as a setting.
    OptionState keep;
    TempDir tmp;
    opt_quiet = true;
    config_file = tmp.file("config.cfg");
    // Written as it is, this value would add a second line that turns bsp_on_save off at the next
    // read.
    default_port = "boom\nbsp_on_save 0";
    ASSERT_EQ(M_WriteConfigFile(), 0);
    std::string text = ReadFile(config_file);
    // The whole option is left out, not just the part after the newline, and the write still
    // reports success.
    EXPECT_EQ(text.find("default_port"), std::string::npos);
    EXPECT_EQ(text.find("boom"), std::string::npos);
    // The option's own line is still written with its real value, 1, not the 0 from the text
    // above.
    EXPECT_NE(text.find("\nbsp_on_save 1\n"), std::string::npos);
}
