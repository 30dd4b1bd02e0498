// File-name style pattern matching for the browser's search and for find and replace. The matcher is a
// pure function of its two positions: a '*' whose rest fails at every later place tells the stars
// before it to give up (the rest could not fit a shorter tail either), and a budget of steps bounds
// the alternatives of many braces, so no typed or saved pattern can hang the program.
#include "ui/ui_match.h"

#include "game/m_game.h"

#include <cctype>
#include <string>

namespace
{
enum match_e
{
    M_NO = 0,
    M_YES = 1,
    M_ABORT = 2, // no match, and no later start of an enclosing '*' can give one
};

const long MATCH_BUDGET = 200000;

struct matcher_t
{
    long budget = MATCH_BUDGET;
};

// From just after a ',' or '|': past the '}' that closes the current braces, or to the end at top level.
const char *SkipAlternatives(const char *p)
{
    int depth = 0;
    while (*p)
    {
        char c = *p++;
        if (c == '\\')
        {
            if (*p) p++;
        }
        else if (c == '{')
            depth++;
        else if (c == '}' && depth-- == 0)
            break;
    }
    return p;
}

int Match(const char *s, const char *p, matcher_t &m)
{
    if (--m.budget < 0) return M_ABORT;

    for (;;)
    {
        char c = *p;
        if (c == 0) return *s ? M_NO : M_YES;
        p++;

        switch (c)
        {
        case '?':
            if (!*s) return M_NO;
            s++;
            break;

        case '*':
        {
            while (*p == '*')
                p++;
            if (!*p) return M_YES;
            for (;;)
            {
                int r = Match(s, p, m);
                if (r != M_NO) return r;
                if (!*s) return M_ABORT;
                s++;
            }
        }

        case '[':
        {
            if (!*s) return M_NO;
            unsigned char ch = (unsigned char)*s;
            bool negate = (*p == '^' || *p == '!');
            if (negate) p++;
            bool hit = false;
            bool first = true;
            while (*p && (first || *p != ']'))
            {
                first = false;
                unsigned char lo = (unsigned char)*p++;
                if (*p == '-' && p[1] && p[1] != ']')
                {
                    unsigned char hi = (unsigned char)p[1];
                    p += 2;
                    if (ch >= lo && ch <= hi) hit = true;
                }
                else if (ch == lo)
                    hit = true;
            }
            if (*p == ']') p++;
            if (hit == negate) return M_NO;
            s++;
            break;
        }

        case '{':
            // each alternative is tried with the rest of the pattern after the braces
            for (;;)
            {
                int r = Match(s, p, m);
                if (r == M_YES) return M_YES;
                if (m.budget < 0) return M_ABORT;
                int depth = 0;
                for (;;)
                {
                    char a = *p;
                    if (!a) return M_NO;
                    p++;
                    if (a == '\\')
                    {
                        if (*p) p++;
                    }
                    else if (a == '{')
                        depth++;
                    else if (a == '}')
                    {
                        if (depth-- == 0) return M_NO;
                    }
                    else if ((a == '|' || a == ',') && depth == 0)
                        break;
                }
            }

        case '|':
        case ',':
            p = SkipAlternatives(p);
            break;

        case '}':
            break;

        case '\\':
            // the quoted character is an ordinary one
            if (*p) c = *p++;
            [[fallthrough]];
        default:
            if (tolower((unsigned char)*s) != tolower((unsigned char)c)) return M_NO;
            s++;
            break;
        }
    }
}
} // namespace

bool UI_PatternMatch(const char *name, const char *pattern)
{
    matcher_t m;
    int r = Match(name ? name : "", pattern ? pattern : "", m);
    return r == M_YES && m.budget >= 0;
}

bool Browser_SearchMatch(const char *name, const char *search)
{
    const char *t = search;
    bool negate = false;
    if (*t == '!')
    {
        negate = true;
        t++;
    }
    std::string pat;
    if (*t == '^')
        t++;
    else
        pat = "*";
    pat += t;
    if (pat.empty()) return false;
    if (pat.back() == '$')
        pat.pop_back();
    else
        pat += '*';
    bool hit = UI_PatternMatch(name, pat.c_str());
    return negate ? !hit : hit;
}

bool MatchTexPatterns(const char *name, const char *patterns, bool is_middle)
{
    const char *p = patterns;
    for (;;)
    {
        const char *end = p;
        while (*end && *end != ',' && *end != '/' && *end != '|')
            end++;
        std::string piece(p, end - p);
        if (piece.size() > 253) return false;

        bool skip = is_middle && M_TexIsDash(name) && !piece.empty() && piece[0] == '*';
        if (!skip)
        {
            if (piece.empty())
            {
                if (!name[0]) return true;
            }
            else if (UI_PatternMatch(name, piece.c_str()))
                return true;
        }
        if (!*end) return false;
        p = end + 1;
    }
}

std::string UI_DoubleAmpersands(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p; p++)
    {
        out += *p;
        if (*p == '&') out += '&';
    }
    return out;
}
