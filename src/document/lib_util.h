// Strings with owned results, the program's case-insensitive comparison, time helpers and the two
// point-to-line distances. A returned new string belongs to the caller, who frees it with StringFree.
#ifndef VARNEL_LIB_UTIL_H
#define VARNEL_LIB_UTIL_H

#include "document/m_log.h"

#include <cstdint>

char *y_strdup(const char *s);
// Case-insensitive comparison of names, keywords and option words.
int y_stricmp(const char *a, const char *b);
int y_strnicmp(const char *a, const char *b, size_t len);
void y_strupr(char *s);
void y_strlowr(char *s);

char *StringNew(int length);
char *StringDup(const char *s, int limit = -1);
char *StringUpper(const char *s);
char *StringLower(const char *s);
char *StringPrintf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
void StringFree(const char *s);
// Removes one final "\n" (with a "\r" before it) or one final "\r".
void StringRemoveCRLF(char *s);
// New copy without non-printable characters and without any character of bad_chars.
char *StringTidy(const char *s, const char *bad_chars = "\"");

// "%d" of n in a static buffer overwritten by the next call.
const char *IntToTempString(int n);
int RoundUpPow2(int n);

void TimeDelay(unsigned int millies);
unsigned int TimeGetMillies();

// Angle of a vector in 1/65536 of a turn.
int ComputeAngle(double dx, double dy);
// Signed distance of (x, y) from the line through the two points, positive on the right.
double PerpDist(double x, double y, double x1, double y1, double x2, double y2);
// Distance from the first point of the projection of (x, y) onto the line, toward the second point.
double AlongDist(double x, double y, double x1, double y1, double x2, double y2);

// ---- Texture and flat names ----

// The first 8 characters upper-cased, each '"' replaced by '_', in a static buffer valid until the
// next call.
const char *W_UpperTexName(const char *name);
// "-" for the empty name, else W_UpperTexName.
const char *W_CanonTexName(const char *name);

#endif
