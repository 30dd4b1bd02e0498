// String, time and geometry helpers shared by the whole program.
#include "document/lib_util.h"

#include "platform/platform.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Supplies owned C strings, name comparison, timing and line geometry to the rest of the program.
// Functions returning a char pointer allocate with malloc or calloc and end in FatalError when
// memory runs out, so callers get no null from a failed allocation. Those returning a const char
// pointer hand out a static buffer or a literal, which must not be freed and is not meant for use
// from several threads.
char *y_strdup(const char *s)
{
    size_t len = strlen(s);
    char *res = (char *)malloc(len + 1);
    if (!res) FatalError("Out of memory (copy string)\n");
    memcpy(res, s, len + 1);
    return res;
}

// The lower case of a byte as the C locale has it; names and keywords are compared the same way
// whatever locale the toolkit may have set, and without a library call per character.
static inline int LowerASCII(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int y_stricmp(const char *a, const char *b)
{
    for (;; a++, b++)
    {
        // Bytes are compared as unsigned, so those above 127 sort after all ASCII characters
        // whether or not char is signed.
        int ca = LowerASCII((unsigned char)*a);
        int cb = LowerASCII((unsigned char)*b);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

int y_strnicmp(const char *a, const char *b, size_t len)
{
    // A zero length is a caller's error here, not an empty match.
    SYS_ASSERT(len != 0);
    for (; len > 0; len--, a++, b++)
    {
        int ca = LowerASCII((unsigned char)*a);
        int cb = LowerASCII((unsigned char)*b);
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

void y_strupr(char *s)
{
    // Unlike the comparisons above, toupper follows the current locale. The cast is needed because
    // a negative char is not a valid argument.
    for (; *s; s++)
        *s = (char)toupper((unsigned char)*s);
}

void y_strlowr(char *s)
{
    for (; *s; s++)
        *s = (char)tolower((unsigned char)*s);
}

char *StringNew(int length)
{
    // calloc zeroes the whole block, so the string is terminated however much of it the caller
    // fills. A negative length takes the same fatal path as a failed allocation.
    char *s = (length >= 0) ? (char *)calloc((size_t)length + 1, 1) : nullptr;
    if (!s) FatalError("Out of memory (%d bytes for string)\n", length);
    return s;
}

char *StringDup(const char *s, int limit)
{
    if (!s) return nullptr;
    if (limit < 0) return y_strdup(s);
    int len = 0;
    // The limit is tested first, so s needs no terminator within its first limit characters.
    while (len < limit && s[len])
        len++;
    char *res = StringNew(len);
    memcpy(res, s, (size_t)len);
    return res;
}

char *StringUpper(const char *s)
{
    char *res = y_strdup(s);
    y_strupr(res);
    return res;
}

char *StringLower(const char *s)
{
    char *res = y_strdup(s);
    y_strlowr(res);
    return res;
}

char *StringPrintf(const char *fmt, ...)
{
    size_t size = 256;
    for (;;)
    {
        char *buf = (char *)malloc(size);
        if (!buf) FatalError("Out of memory (formatting string)\n");
        va_list ap;
        // The argument list is restarted on each pass, because vsnprintf uses it up.
        va_start(ap, fmt);
        int n = vsnprintf(buf, size, fmt, ap);
        va_end(ap);
        // n excludes the terminator, so a 256-character result does not fit the first buffer and
        // is formatted again with 512 bytes.
        if (n >= 0 && (size_t)n < size) return buf;
        free(buf);
        size *= 2;
    }
}

void StringFree(const char *s)
{
    free((void *)s);
}

void StringRemoveCRLF(char *s)
{
    size_t len = strlen(s);
    if (len > 0 && s[len - 1] == '\n')
    {
        s[--len] = 0;
        if (len > 0 && s[len - 1] == '\r') s[--len] = 0;
    }
    else if (len > 0 && s[len - 1] == '\r')
        s[len - 1] = 0;
}

char *StringTidy(const char *s, const char *bad_chars)
{
    // Characters are only dropped, so the source length is always enough.
    char *res = StringNew((int)strlen(s));
    char *dest = res;
    for (; *s; s++)
    {
        unsigned char c = (unsigned char)*s;
        if (!isprint(c)) continue;
        if (bad_chars && strchr(bad_chars, c)) continue;
        *dest++ = (char)c;
    }
    *dest = 0;
    return res;
}

const char *IntToTempString(int n)
{
    static char buffer[200];
    snprintf(buffer, sizeof(buffer), "%d", n);
    return buffer;
}

int RoundUpPow2(int n)
{
    // Values below 3, including zero and negatives, come back unchanged. Otherwise p doubles until
    // it reaches n: 5 gives 8 and 8 stays 8. n must not exceed 1 << 30, the largest power of two
    // an int holds.
    if (n < 3) return n;
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

void TimeDelay(unsigned int millies)
{
    SYS_ASSERT(millies < 300000);
    PL_SleepMillis(millies);
}

unsigned int TimeGetMillies()
{
    return (unsigned int)PL_TickMillis();
}

int ComputeAngle(double dx, double dy)
{
    // The factor is 65536 / (2 * pi), so the vector (0, 1) gives 16384, a quarter turn.
    return (int)(atan2(dy, dx) * 10430.37835 + 0.5);
}

double PerpDist(double x, double y, double x1, double y1, double x2, double y2)
{
    x -= x1;
    y -= y1;
    x2 -= x1;
    y2 -= y1;
    double len = sqrt(x2 * x2 + y2 * y2);
    SYS_ASSERT(len > 0);
    // The cross product over the line's length. For a line from (0, 0) to (0, 10), the point (3,
    // 5) gives 30 / 10 = 3.
    return (x * y2 - y * x2) / len;
}

double AlongDist(double x, double y, double x1, double y1, double x2, double y2)
{
    x -= x1;
    y -= y1;
    x2 -= x1;
    y2 -= y1;
    double len = sqrt(x2 * x2 + y2 * y2);
    SYS_ASSERT(len > 0);
    // The dot product over the length, 5 for that same point. It is not clamped: points behind the
    // start give negative values, and those past the end exceed the length.
    return (x * x2 + y * y2) / len;
}

const char *W_UpperTexName(const char *name)
{
    static char buffer[9];
    int len = 0;
    // The length test comes first because a full 8-character name may lack a terminator.
    for (; len < 8 && name[len]; len++)
    {
        char c = name[len];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        else if (c == '"')
            c = '_';
        buffer[len] = c;
    }
    buffer[len] = 0;
    return buffer;
}

const char *W_CanonTexName(const char *name)
{
    if (name[0] == 0) return "-";
    return W_UpperTexName(name);
}
