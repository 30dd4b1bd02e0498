// The token reader of the text map format and its number conversions. Bytes are classified as
// unsigned; numbers are converted in the C locale, whatever locale the user runs in, and never overflow.
#include "document/m_udmf.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <locale.h>

// Character classes of the token reader.
enum
{
    CC_OTHER = 0,
    CC_SEPARATOR = 1, // bytes 0 to 32 and 127 to 160
    CC_START = 2,     // begins an identifier or number: ASCII letters, digits, '+', '-', '_'
    CC_CONTINUE = 4,  // continues one: the above and '.'
};

struct udmf_char_classes_t
{
    unsigned char cls[256];

    udmf_char_classes_t()
    {
        for (int c = 0; c < 256; c++)
        {
            unsigned char k = CC_OTHER;
            if (c <= 32 || (c >= 127 && c <= 160))
                k = CC_SEPARATOR;
            else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                     c == '-' || c == '_')
                k = CC_START | CC_CONTINUE;
            else if (c == '.')
                k = CC_CONTINUE;
            cls[c] = k;
        }
    }
};

static const udmf_char_classes_t char_classes;

udmf_lexer_c::udmf_lexer_c(long long length, udmf_read_func_t func, void *ctx)
    : remain(length > 0 ? length : 0), read_func(func), read_ctx(ctx)
{
}

void UDMF_SkipToEOLN(udmf_lexer_c &lex)
{
    if (lex.pos < lex.valid && lex.buffer[lex.pos] == '\n') return;
    const void *nl = memchr(lex.buffer + lex.pos, '\n', lex.valid - lex.pos);
    lex.pos = nl ? (int)((const unsigned char *)nl - lex.buffer) : lex.valid;
}

// Keeps at least half a window ahead of the read position when the lump has it; false when a read
// failed or the input is used up.
static bool UDMF_Refill(udmf_lexer_c &lex)
{
    if (lex.pos >= udmf_lexer_c::HALF)
    {
        memmove(lex.buffer, lex.buffer + udmf_lexer_c::HALF, lex.valid - udmf_lexer_c::HALF);
        lex.pos -= udmf_lexer_c::HALF;
        lex.valid -= udmf_lexer_c::HALF;
    }
    if (lex.remain > 0 && lex.valid < udmf_lexer_c::WINDOW)
    {
        int want = udmf_lexer_c::WINDOW - lex.valid;
        if (lex.remain < want) want = (int)lex.remain;
        if (!lex.read_func || !lex.read_func(lex.read_ctx, lex.buffer + lex.valid, want))
        {
            lex.at_eof = true;
            return false;
        }
        lex.valid += want;
        lex.remain -= want;
    }
    if (lex.remain <= 0 && lex.pos >= lex.valid)
    {
        lex.at_eof = true;
        return false;
    }
    return true;
}

std::string UDMF_NextToken(udmf_lexer_c &lex)
{
    const unsigned char *cls = char_classes.cls;

    for (;;)
    {
        if (lex.at_eof) return std::string();

        // The refill only has work to do once the position passes the middle or bytes remain unread
        // with room for them; testing that here keeps the common path short.
        if (lex.pos >= udmf_lexer_c::HALF || (lex.remain > 0 && lex.valid < udmf_lexer_c::WINDOW) ||
            lex.pos >= lex.valid)
        {
            if (!UDMF_Refill(lex)) return std::string();
        }

        const unsigned char *buf = lex.buffer;
        int pos = lex.pos;
        int valid = lex.valid;
        unsigned char ch = buf[pos];

        if (lex.in_comment)
        {
            // the whole comment can lie in the window: scan to its end or to the end of the window
            const unsigned char *p = buf + pos;
            const unsigned char *end = buf + valid;
            while (p < end)
            {
                const unsigned char *star = (const unsigned char *)memchr(p, '*', end - p);
                if (!star)
                {
                    p = end;
                    break;
                }
                if (star + 1 < end && star[1] == '/')
                {
                    lex.in_comment = false;
                    p = star + 2;
                    break;
                }
                if (star + 1 >= end)
                {
                    // "*" is the last valid byte: step to it, the next refill may bring the '/'
                    p = star;
                    if (p == buf + pos) p++;
                    break;
                }
                p = star + 1;
            }
            // never step past what the window's refill rule allows in one go
            lex.pos = (int)(p - buf);
            continue;
        }

        if (ch == '/' && pos + 1 < valid)
        {
            if (buf[pos + 1] == '*')
            {
                lex.in_comment = true;
                lex.pos = pos + 2;
                continue;
            }
            if (buf[pos + 1] == '/')
            {
                UDMF_SkipToEOLN(lex);
                continue;
            }
        }

        if (cls[ch] & CC_SEPARATOR)
        {
            pos++;
            while (pos < valid && (cls[buf[pos]] & CC_SEPARATOR))
                pos++;
            lex.pos = pos;
            continue;
        }

        int start = pos;
        if (ch == '"')
        {
            pos++;
            while (pos < valid)
            {
                unsigned char c = buf[pos];
                if (c == '\\')
                {
                    pos += 2;
                    continue;
                }
                pos++;
                if (c == '"') break;
            }
            if (pos > valid) pos = valid;
        }
        else if (cls[ch] & CC_START)
        {
            pos++;
            while (pos < valid && (cls[buf[pos]] & CC_CONTINUE))
                pos++;
        }
        else
        {
            pos++;
        }
        lex.pos = pos;
        return std::string((const char *)buf + start, pos - start);
    }
}

//------------------------------------------------------------------------
//  Numbers
//------------------------------------------------------------------------

static locale_t UDMF_CLocale()
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c_locale;
}

int UDMF_ParseInt(const char *s, int len)
{
    int i = 0;
    bool neg = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
    {
        neg = (s[i] == '-');
        i++;
    }
    long long value = 0;
    for (; i < len && s[i] >= '0' && s[i] <= '9'; i++)
    {
        if (value <= (long long)INT_MAX + 1) value = value * 10 + (s[i] - '0');
    }
    if (neg) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return (int)value;
}

double UDMF_ParseDouble(const char *s, int len)
{
    static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // Plain decimals with few digits (all that the writer makes) are exact as a whole number divided by
    // a power of ten: both are exact doubles, and one division rounds correctly.
    int i = 0;
    bool neg = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
    {
        neg = (s[i] == '-');
        i++;
    }
    long long mant = 0;
    int digits = 0;
    int frac = 0;
    bool fast = true;
    for (; i < len && s[i] >= '0' && s[i] <= '9'; i++, digits++)
        mant = (digits < 18) ? mant * 10 + (s[i] - '0') : mant;
    if (i < len && s[i] == '.')
    {
        for (i++; i < len && s[i] >= '0' && s[i] <= '9'; i++, digits++, frac++)
            mant = (digits < 18) ? mant * 10 + (s[i] - '0') : mant;
    }
    if (digits == 0 || digits > 15 || frac > 22) fast = false;
    if (i < len && (s[i] == 'e' || s[i] == 'E' || s[i] == 'x' || s[i] == 'X' || s[i] == 'p' || s[i] == 'P'))
        fast = false;
    if (fast)
    {
        double v = (double)mant / pow10[frac];
        return neg ? -v : v;
    }

    // everything else (exponents, long mantissas, hexadecimal, inf and nan) goes to the C library
    std::string copy(s, len);
    return strtod_l(copy.c_str(), nullptr, UDMF_CLocale());
}

int UDMF_FormatCoord(char *buf, int value)
{
    // value / 4096 to three decimals is value * 125 / 512 thousandths; a remainder of exactly half
    // rounds to even, as the C library's "%1.3f" does for such exact ties.
    long long mag = value < 0 ? -(long long)value : (long long)value;
    long long num = mag * 125;
    long long q = num / 512;
    long long r = num % 512;
    if (r > 256 || (r == 256 && (q & 1))) q++;

    char tmp[24];
    int n = 0;
    long long whole = q / 1000;
    int milli = (int)(q % 1000);
    tmp[n++] = (char)('0' + milli % 10);
    tmp[n++] = (char)('0' + (milli / 10) % 10);
    tmp[n++] = (char)('0' + milli / 100);
    tmp[n++] = '.';
    do
    {
        tmp[n++] = (char)('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (value < 0) tmp[n++] = '-';

    for (int i = 0; i < n; i++)
        buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return n;
}
