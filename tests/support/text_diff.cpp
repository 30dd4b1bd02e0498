// Unified diff through a longest-common-subsequence table: quadratic, which suits expectation files of
// a few thousand lines.
#include "support/text_diff.h"

#include <algorithm>
#include <vector>

static std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string UnifiedDiff(const std::string &expected, const std::string &actual, const std::string &from_name,
                        const std::string &to_name)
{
    if (expected == actual) return "";
    const std::vector<std::string> a = SplitLines(expected), b = SplitLines(actual);
    const size_t n = a.size(), m = b.size();

    // lcs[i][j]: length of the longest common subsequence of a[i..] and b[j..]
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = (a[i] == b[j]) ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);

    // the edit script: ' ' kept, '-' only in expected, '+' only in actual, with both line numbers
    struct op_t
    {
        char kind;
        size_t ai, bi;
    };
    std::vector<op_t> ops;
    size_t i = 0, j = 0;
    while (i < n || j < m)
    {
        if (i < n && j < m && a[i] == b[j])
            ops.push_back({' ', i++, j++});
        else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1]))
            ops.push_back({'-', i++, j});
        else
            ops.push_back({'+', i, j++});
    }

    const size_t context = 3;
    std::string out = "--- " + from_name + "\n+++ " + to_name + "\n";
    size_t k = 0;
    while (k < ops.size())
    {
        if (ops[k].kind == ' ')
        {
            k++;
            continue;
        }
        // a hunk runs from `context` kept lines before the change to `context` after the last change
        // that lies within 2 * context kept lines of the one before it
        size_t begin = k >= context ? k - context : 0;
        size_t end = k;
        size_t kept_run = 0;
        for (size_t e = k; e < ops.size(); e++)
        {
            if (ops[e].kind == ' ')
            {
                if (++kept_run > 2 * context) break;
            }
            else
            {
                kept_run = 0;
                end = e + 1;
            }
        }
        end = std::min(ops.size(), end + context);

        size_t a_count = 0, b_count = 0;
        for (size_t e = begin; e < end; e++)
        {
            a_count += ops[e].kind != '+';
            b_count += ops[e].kind != '-';
        }
        size_t a_start = ops[begin].ai + (a_count ? 1 : 0), b_start = ops[begin].bi + (b_count ? 1 : 0);
        out += "@@ -" + std::to_string(a_start) + "," + std::to_string(a_count) + " +" +
               std::to_string(b_start) + "," + std::to_string(b_count) + " @@\n";
        for (size_t e = begin; e < end; e++)
        {
            const std::string &line = ops[e].kind == '+' ? b[ops[e].bi] : a[ops[e].ai];
            out += ops[e].kind;
            out += line;
            out += '\n';
        }
        k = end;
    }
    return out;
}
