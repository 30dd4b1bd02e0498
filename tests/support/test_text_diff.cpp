// The unified diff the expectation tests print: hunks with three lines of context, removals before
// additions, line numbers of both sides, nearby changes merged into one hunk and distant ones apart.
#include "support/text_diff.h"

#include <gtest/gtest.h>

namespace
{

// "line FROM\n" ... "line TO\n"
std::string Lines(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; i++)
        s += "line " + std::to_string(i) + "\n";
    return s;
}

// Lines(1, n) with the given line numbers replaced by the texts.
std::string Changed(int n, std::initializer_list<std::pair<int, const char *>> changes)
{
    std::string s;
    for (int i = 1; i <= n; i++)
    {
        std::string line = "line " + std::to_string(i);
        for (const auto &c : changes)
            if (c.first == i) line = c.second;
        s += line + "\n";
    }
    return s;
}

} // namespace

TEST(TextDiff, ShowsChangesWithContextAndLineNumbers)
{
    struct case_t
    {
        const char *what;
        std::string expected, actual, hunks;
    };
    const case_t cases[] = {
        {"equal texts", Lines(1, 5), Lines(1, 5), ""},
        {"one changed line", Lines(1, 20), Changed(20, {{10, "new"}}),
         "@@ -7,7 +7,7 @@\n line 7\n line 8\n line 9\n-line 10\n+new\n line 11\n line 12\n line 13\n"},
        {"a line added at the end", Lines(1, 5), Lines(1, 6),
         "@@ -3,3 +3,4 @@\n line 3\n line 4\n line 5\n+line 6\n"},
        {"a line removed at the start", Lines(1, 5), Lines(2, 5),
         "@@ -1,4 +1,3 @@\n-line 1\n line 2\n line 3\n line 4\n"},
        {"everything from nothing", "", Lines(1, 2), "@@ -0,0 +1,2 @@\n+line 1\n+line 2\n"},
        {"changes six lines apart share a hunk", Lines(1, 20), Changed(20, {{5, "x"}, {12, "y"}}),
         "@@ -2,14 +2,14 @@\n line 2\n line 3\n line 4\n-line 5\n+x\n line 6\n line 7\n line 8\n line 9\n"
         " line 10\n line 11\n-line 12\n+y\n line 13\n line 14\n line 15\n"},
        {"changes far apart make two hunks", Lines(1, 30), Changed(30, {{3, "a"}, {25, "b"}}),
         "@@ -1,6 +1,6 @@\n line 1\n line 2\n-line 3\n+a\n line 4\n line 5\n line 6\n"
         "@@ -22,7 +22,7 @@\n line 22\n line 23\n line 24\n-line 25\n+b\n line 26\n line 27\n line 28\n"},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnifiedDiff(c.expected, c.actual, "old", "new"),
                  c.hunks.empty() ? "" : "--- old\n+++ new\n" + c.hunks);
    }
}
