// Name patterns of the browser's search and of find and replace: file-name style matching ('*', '?',
// '[...]', '{a|b}', '\'), the browser's search rule around it, and the texture pattern lists of find
// and replace. Nothing is read past the end of a name or a pattern, whatever their length.
#ifndef VARNEL_UI_MATCH_H
#define VARNEL_UI_MATCH_H

#include <string>

// File-name pattern matching of the whole name: ordinary characters ignore case, sets do not; a ',' or
// '|' outside braces ends the pattern there. A pattern that would take too long matches nothing.
bool UI_PatternMatch(const char *name, const char *pattern);

// The browser's search: a leading '!' negates, then '^' anchors the start (else "*" goes before), a
// trailing '$' anchors the end (else "*" goes after); "^" and "!^" match nothing.
bool Browser_SearchMatch(const char *name, const char *search);

// Find and replace's texture test: the list is split at ',', '/' and '|' and each piece matched against
// the whole name; in a middle slot a piece beginning with '*' skips the no-texture name.
bool MatchTexPatterns(const char *name, const char *patterns, bool is_middle);

// The text with every '&' doubled, so that a menu entry or label shows it as written.
std::string UI_DoubleAmpersands(const char *text);

#endif
