// Test helpers for the text map format: reading and writing text in memory, a one-line-per-object
// description of the level, and generated levels that use every field the format keeps.
#ifndef VARNEL_TEST_UDMF_LEVELS_H
#define VARNEL_TEST_UDMF_LEVELS_H

#include <string>

class TempDir;

// Clears the level and reads a whole text into it as the loader would (format UDMF).
void ReadUdmfText(const std::string &text);

// The TEXTMAP text of the level in memory.
std::string WriteUdmfText();

// Every object of the level, one line each, fields in field order, names as text.
std::string DescribeLevel();

// Replaces the level by a random one of the given counts, with values the format keeps exactly:
// coordinates of at most three decimals, thing options of bits 0 to 7, linedef flags of bits 0 to 10,
// non-empty names of at most 8 upper-case characters, sides and references in range. Switches on the
// game features whose flags the writer keeps. With loadable every sidedef belongs to one linedef side
// and the last vertex is used, so that the loader's clean-up after reading changes nothing.
void MakeRandomUdmfLevel(unsigned seed, int things, int vertices, int linedefs, int sidedefs, int sectors,
                         bool loadable = false);

// Sets LC_NUMERIC to a locale whose decimal separator is a comma: an installed one, else one made
// with localedef into tmp; returns its name, or "" (the locale unchanged) when neither works.
std::string SetCommaLocale(TempDir &tmp);

#endif
