// A unified diff of two texts, line by line, for tests that compare output with a committed expectation.
#ifndef VARNEL_TEXT_DIFF_H
#define VARNEL_TEXT_DIFF_H

#include <string>

// The differences from `expected` to `actual` in unified form with three lines of context under
// "--- from_name" / "+++ to_name" headers; "" when the texts are equal.
std::string UnifiedDiff(const std::string &expected, const std::string &actual, const std::string &from_name,
                        const std::string &to_name);

#endif
