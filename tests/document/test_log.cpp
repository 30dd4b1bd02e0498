// The log and fatal errors.
#include "document/m_log.h"
#include "document/main.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
