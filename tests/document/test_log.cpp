// The log and fatal errors.
#include "document/m_log.h"
#include "document/main.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Standard error of a dead child holds `want` and not `unwanted`.
class StderrMatcher : public testing::MatcherInterface<const std::string &>
{
  public:
    StderrMatcher(std::string want, std::string unwanted)
        : want_(std::move(want)), unwanted_(std::move(unwanted))
    {
    }
    bool MatchAndExplain(const std::string &err, testing::MatchResultListener *) const override
    {
        return err.find(want_) != std::string::npos &&
               (unwanted_.empty() || err.find(unwanted_) == std::string::npos);
    }
    void DescribeTo(std::ostream *os) const override
    {
        *os << "holds [" << want_ << "] without [" << unwanted_ << "]";
    }

  private:
    std::string want_, unwanted_;
};

testing::Matcher<const std::string &> Stderr(const std::string &want, const std::string &unwanted = "")
{
    return testing::MakeMatcher(new StderrMatcher(want, unwanted));
}

} // namespace

TEST(LogDeath, FatalErrorExitsWithTwoAndReports)
{
    EXPECT_EXIT(
        {
            init_stage = 0;
            FatalError("bad %s\n", "thing");
        },
        testing::ExitedWithCode(2), "\nFATAL ERROR: bad thing\n");
}

// A fatal error raised while the first is being reported (here from the log file that cannot be
// opened inside the report) ends with the loop message and code 4.
TEST(LogDeath, FatalErrorWhileReportingOneLoops)
{
    EXPECT_EXIT(
        {
            in_fatal_error = true;
            FatalError("second");
        },
        testing::ExitedWithCode(4), "\nERROR LOOP DETECTED!\n");
}

TEST(LogDeath, AssertionNamesConditionFunctionAndModule)
{
    EXPECT_EXIT(SYS_ASSERT(1 + 1 == 3), testing::ExitedWithCode(2),
                "Assertion \\(1 \\+ 1 == 3\\) failed\nIn function TestBody \\(.*test_log.cpp:[0-9]+\\)");
}

TEST(Log, KeptLinesGoToTheFileAfterItsStartLine)
{
    TempDir tmp;
    bool quiet = opt_quiet;
    opt_quiet = true;
    int before = LogKeptCount();
    LogPrintf("early line %d\n", 1);
    EXPECT_EQ(LogKeptCount(), before + 1);
    std::string path = tmp.file("logs.txt");
    LogOpenFile(path.c_str());
    LogPrintf("later line\n");
    opt_debug = true;
    DebugPrintf("a\nb");
    DebugPrintf("c\n");
    opt_debug = false;
    DebugPrintf("hidden\n");

    std::string copy_path = tmp.file("copy.txt");
    FILE *copy = fopen(copy_path.c_str(), "w");
    LogSaveTo(copy);
    fclose(copy);
    LogClose();
    opt_quiet = quiet;

    std::string text = ReadFile(path);
    ASSERT_EQ(text.rfind("======= START OF LOGS =======\n\n", 0), 0u);
    EXPECT_NE(text.find("early line 1\n"), std::string::npos);
    EXPECT_LT(text.find("early line 1\n"), text.find("later line\n"));
    EXPECT_NE(text.find("# a\n# b\n# c\n"), std::string::npos);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_NE(text.find("\n\n======== END OF LOGS ========\n"), std::string::npos);
    EXPECT_EQ(ReadFile(copy_path), text.substr(0, text.find("\n\n======== END")));
}

// Before the toolkit is up the system message box reports (here it writes to standard error, so the
// message appears there once, never twice); from stage 2 on the program's dialog does. The
// standard-error line is left out only when the log echoes to standard output and there is no log file.
TEST(LogDeath, TheStartUpStageChoosesHowAFatalErrorIsShown)
{
    struct case_t
    {
        int stage;
        bool quiet;
        const char *want, *unwanted;
    };
    const case_t cases[] = {
        {0, false, "\nFATAL ERROR: broken\n", "[Varnel : Error]"},
        {1, true, "\nFATAL ERROR: broken\n", "[Varnel : Error]"},
        {1, false, "\n[Varnel : Error] broken\n", "FATAL ERROR"},
        {2, true, "\nFATAL ERROR: broken\n", "[Varnel : Error]"},
        {3, false, "", "FATAL ERROR"},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " quiet " << c.quiet);
        EXPECT_EXIT(
            {
                init_stage = c.stage;
                opt_quiet = c.quiet;
                log_file.clear();
                FatalError("%s\n", "broken");
            },
            testing::ExitedWithCode(2), Stderr(c.want, c.unwanted));
    }
}

// A log file that cannot be opened (a home folder that cannot be written) ends the program before the
// toolkit is up: the program's message box shows it, not only the standard error stream.
TEST(LogDeath, ALogFileThatCannotBeOpenedIsShownInTheMessageBox)
{
    EXPECT_EXIT(
        {
            init_stage = 1;
            opt_quiet = false;
            log_file.clear();
            early_message_box = [](const char *caption, const char *text)
            { fprintf(stderr, "BOX<%s>%s", caption, text); };
            LogOpenFile("/nonexistent-folder/logs.txt");
        },
        testing::ExitedWithCode(2),
        Stderr("BOX<Varnel : Error>Cannot open log file: /nonexistent-folder/logs.txt\n"));
}

TEST(Log, DialogTextJoinsSingleNewlinesOnly)
{
    struct case_t
    {
        const char *in, *out;
    } cases[] = {
        {"A\nB\n\nC\n", "A B\n\nC "},
        {"one\n\n\ntwo", "one\n\n\ntwo"},
        {"\nx", " x"},
        {"", ""},
    };
    for (const case_t &c : cases)
    {
        char buf[64];
        strcpy(buf, c.in);
        FatalDialogText(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(Log, QuietKeepsStandardStreamsSilentButNotTheFile)
{
    TempDir tmp;
    bool quiet = opt_quiet, debug = opt_debug;
    std::string path = tmp.file("logs.txt");
    opt_quiet = true;
    LogOpenFile(path.c_str());

    opt_debug = true;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogPrintf("hushed %d\n", 1);
    DebugPrintf("detail");
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    opt_quiet = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogPrintf("loud\n");
    DebugPrintf("shown\n\nagain");
    err = testing::internal::GetCapturedStderr();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "loud\n");
    EXPECT_EQ(err, "# shown\n# \n# again\n");

    // the detail buffer holds 1022 characters of text
    opt_quiet = true;
    DebugPrintf("%s", std::string(1200, 'z').c_str());
    LogClose();
    opt_quiet = quiet;
    opt_debug = debug;

    std::string text = ReadFile(path);
    EXPECT_NE(text.find("hushed 1\n# detail\nloud\n# shown\n# \n# again\n"), std::string::npos);
    EXPECT_NE(text.find("# " + std::string(1022, 'z') + "\n"), std::string::npos);
}
