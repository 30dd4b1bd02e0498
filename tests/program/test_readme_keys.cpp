// The README's key tables against the shipped bindings.cfg: every row names a binding that exists, so
// the first page a mapper reads cannot drift from what the keys do.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The text of a cell holding one code span: `x`, or `` x `` when x holds a backtick.
std::string CodeText(const std::string &cell)
{
    size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
    if (a == std::string::npos) return "";
    std::string s = cell.substr(a, b - a + 1);
    size_t ticks = s.find_first_not_of('`');
    if (ticks == std::string::npos || ticks == 0 || s.size() < 2 * ticks) return s;
    s = s.substr(ticks, s.size() - 2 * ticks);
    a = s.find_first_not_of(' ');
    b = s.find_last_not_of(' ');
    return a == std::string::npos ? s : s.substr(a, b - a + 1);
}

std::vector<std::string> Cells(const std::string &row)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++)
    {
        if (row[i] == '|')
        {
            cells.push_back(cell);
            cell.clear();
        }
        else
            cell += row[i];
    }
    return cells;
}

} // namespace

TEST(Readme, EveryKeyRowIsAShippedBinding)
{
    std::set<std::string> bindings; // "context key command params...", words joined by one blank
    std::istringstream cfg(ReadFile(std::string(VARNEL_SOURCE_DIR) + "/data/bindings.cfg"));
    for (std::string line; std::getline(cfg, line);)
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string w, joined;
        while (words >> w)
            joined += (joined.empty() ? "" : " ") + w;
        if (!joined.empty()) bindings.insert(joined);
    }
    ASSERT_GT(bindings.size(), 100u);

    std::istringstream readme(ReadFile(std::string(VARNEL_SOURCE_DIR) + "/README.md"));
    std::string context;
    int rows = 0;
    for (std::string line; std::getline(readme, line);)
    {
        if (line.rfind("| key (", 0) == 0)
        {
            context = line.substr(7, line.find(')') - 7);
            continue;
        }
        if (line.rfind("| `", 0) != 0 || context.empty()) continue;
        std::vector<std::string> cells = Cells(line);
        ASSERT_GE(cells.size(), 3u) << line;
        std::string key = CodeText(cells[0]), command = CodeText(cells[1]);
        EXPECT_TRUE(bindings.count(context + " " + key + " " + command))
            << "README row not in bindings.cfg: " << context << " " << key << " " << command;
        rows++;
    }
    EXPECT_GT(rows, 40);
}
