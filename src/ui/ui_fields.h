// Typed values of the panels: one reader for whole numbers, which detects overflow and saturates
// instead of wrapping, and the range each object field can hold in the map's format, so that a panel
// limits or refuses a value rather than letting the saver cut it short.
#ifndef VARNEL_UI_FIELDS_H
#define VARNEL_UI_FIELDS_H

#include "document/m_types.h"

#include <cstdint>

// The whole number at the start of text (blanks, sign, digits; base 0 also reads "0x" hexadecimal and
// leading-0 octal), saturated to the 64-bit range; text without a number is 0.
int64_t Field_ParseWhole(const char *text, int base = 10);
// The value limited to lo..hi.
int Field_Clamp(int64_t value, int64_t lo, int64_t hi);
// The text read as above and limited to lo..hi.
int Field_ReadClamped(const char *text, int64_t lo, int64_t hi, int base = 10);

// The range the map's format stores in that field of an object kind (coordinates and thing heights
// in whole map units, everything else as stored).
void Field_FormatRange(obj_kind_e kind, int field, int64_t *lo, int64_t *hi);
// Whether value fits the field in the map's format.
bool Field_Fits(obj_kind_e kind, int field, int64_t value);
// The value limited to what the field holds in the map's format.
int Field_LimitToFormat(obj_kind_e kind, int field, int64_t value);

#endif
