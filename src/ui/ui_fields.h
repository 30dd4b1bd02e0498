// Typed values of the panels: one reader for whole numbers, which detects overflow and saturates
// instead of wrapping, and the range each object field can hold in the map's format, so that a panel
// limits or refuses a value rather than letting the saver cut it short.
#ifndef VARNEL_UI_FIELDS_H
#define VARNEL_UI_FIELDS_H

#include "document/m_types.h"

#include <cstdint>
#include <functional>

#include <FL/Fl_Widget.H>

class Fl_Button;
class Fl_Image;
class Fl_Input;

// The whole number at the start of text (blanks, sign, digits; "0x" hexadecimal, as the number inputs
// accept it; base 0 also reads leading-0 octal), saturated to the 64-bit range; text without a number
// is 0.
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

// ---- What every panel's edits share ----

// With a non-empty selection: one undo group named "verb <selection>", change run for each selected
// object in turn; false (nothing done) when the selection is empty.
bool Panel_EditSelection(const char *verb, const std::function<void(int)> &change);
// The input shows value ("%d").
void Panel_ShowInt(Fl_Input *input, int value);
// A number input: its callback runs on Enter and when it loses the focus after a change.
void Panel_NumberInput(Fl_Input *input);
// The step of a +/- button or arrow by the modifier keys of the current event: Shift small, else Ctrl
// large, else medium.
int Panel_Step(int small, int medium, int large);
// A 30 x 22 "-" or "+" button with a bold label of size 16.
Fl_Button *Panel_BoldButton(int x, int y, const char *label, Fl_Callback *cb, void *data);
// The 12 x 12 black arrow of direction i (45 degrees each, 0 east, counter-clockwise); kept for the run.
Fl_Image *Panel_Arrow(int dir);

#endif
