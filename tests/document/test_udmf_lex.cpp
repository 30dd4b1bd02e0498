// The text map token reader: token forms, comments, the window refills, read failures, and the number
// conversions in any locale.
#include "document/e_basis.h"
#include "document/m_udmf.h"
#include "support/test_support.h"
#include "support/udmf_levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every token of a text, read through a memory source.
static std::vector<std::string> Tokens(const std::string &text)
{
    // The source points into the caller's text without copying it here, so the text has to outlive
    // the reader.
    udmf_memory_t mem{(const unsigned char *)text.data(), text.size(), 0};
    udmf_lexer_c lex((long long)text.size(), UDMF_ReadMemory, &mem);
    std::vector<std::string> out;
    for (;;)
    {
        std::string tok = UDMF_NextToken(lex);
        // An empty string marks the end of input. An empty quoted string cannot be mistaken for
        // it, since tokens keep their quotes and it arrives as two characters.
        if (tok.empty()) break;
        out.push_back(tok);
    }
    // once used up the reader stays at the end
    EXPECT_EQ(UDMF_NextToken(lex), "");
    return out;
}

static std::string Joined(const std::string &text)
{
    std::string out;
    for (const std::string &t : Tokens(text))
        out += (out.empty() ? "" : "|") + t;
    return out;
}

TEST(UdmfLexer, TokenForms)
{
    struct Row
    {
        // A std::string rather than a C string, because one row contains a zero byte and gives its
        // length explicitly; that length also takes in the literal's closing zero.
        std::string text;
        const char *tokens;
    } rows[] = {
        {"x = 1.5;", "x|=|1.5|;"},
        {"a.b+c-d_e9", "a.b+c-d_e9"},
        {".5", ".|5"},
        {"-12.5e3}", "-12.5e3|}"},
        {"{}", "{|}"},
        {"\"quo\\\"ted\" z", "\"quo\\\"ted\"|z"},
        {"\"two words\"", "\"two words\""},
        {"\"unterminated", "\"unterminated"},
        {"\"\"", "\"\""},
        {"/* c */x/**/y", "x|y"},
        {"/* a\n * b\n */ x /* unterminated", "x"},
        {"a // rest of line = 5;\nb", "a|b"},
        {"a // at the end", "a"},
        {"a/b /", "a|/|b|/"},
        {"*/", "*|/"},
        {std::string("a\0b\x7f"
                     "c\xa0"
                     "d",
                     8),
         "a|b|c|d"},
        {"a\xa1"
         "b\xff",
         "a|\xa1|b|\xff"},
        {"\t\r\n  ", ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Joined(r.text), r.tokens) << "text: " << r.text;
}

// Tokens and comments laid across the points where the window moves and refills: the reader must see
// each whole, whichever half of the window it starts in.
TEST(UdmfLexer, TokensAndCommentsStraddleRefills)
{
    std::string text;
    std::vector<std::string> expect;
    // Fills with spaces up to an absolute offset. Offsets must not go backwards: the subtraction
    // is unsigned and would wrap to a huge count.
    auto pad_to = [&](size_t offset)
    {
        ASSERT_LE(text.size(), offset);
        text.append(offset - text.size(), ' ');
    };
    auto add = [&](const std::string &tok)
    {
        text += tok;
        expect.push_back(tok);
    };

    for (size_t edge = 8192; edge <= 8192 * 7; edge += 8192)
    {
        // Three characters of the identifier fall before the 8192-byte boundary and the rest after
        // it, yet it must come back as one token.
        pad_to(edge - 3);
        add("straddling_identifier");
        text += ' ';
        pad_to(edge + 2000 - 4);
        add("\"a quoted string across\"");
        text += ' ';
        pad_to(edge + 4000 - 5);
        text += "/* a block comment with a * and a / inside */";
        add("after_block");
        text += '\n';
        pad_to(edge + 6000 - 6);
        text += "// a line comment that runs on { x = 1; }\n";
        add("after_line");
        text += ' ';
    }
    // a block comment whose closing "*/" is split exactly at a refill point
    pad_to(8192 * 8 - 1 - 3 - 15);
    // Padding stopped at 65517. Three opening characters and 15 dots bring the closing star to
    // 65535 and the slash to 65536, on either side of the boundary.
    text += "/* " + std::string(15, '.') + "*/";
    // Guards the arithmetic above: if the offsets drifted, the test would still pass without
    // covering the split.
    ASSERT_EQ(text.substr(8192 * 8 - 1, 2), "*/");
    add("last");

    EXPECT_EQ(Tokens(text), expect);
}

// Tokens longer than the window are cut at its end; the reader goes on from there.
TEST(UdmfLexer, OverlongTokenIsCutAtTheWindowEnd)
{
    std::string text(20000, 'a');
    std::vector<std::string> toks = Tokens(text + " b");
    ASSERT_EQ(toks.size(), 3u);
    EXPECT_EQ(toks[0].size(), 16384u);
    // The remaining 3616 characters come back as a token of their own instead of being dropped.
    EXPECT_EQ(toks[1].size(), 20000u - 16384u);
    EXPECT_EQ(toks[2], "b");
}

struct failing_source_t
{
    // Number of reads that succeed before every later one fails; 0 makes the very first fail.
    int reads_left;
    char fill;
};

static bool FailingRead(void *ctx, void *data, int len)
{
    failing_source_t *src = (failing_source_t *)ctx;
    if (src->reads_left-- <= 0) return false;
    memset(data, src->fill, len);
    // Blanks every even byte, so each fill character stands alone and each token costs exactly two
    // bytes.
    for (int i = 0; i < len; i += 2)
        ((char *)data)[i] = ' ';
    return true;
}

TEST(UdmfLexer, ReadFailureEndsTheInput)
{
    failing_source_t src{1, 'q'};
    // The promised length is far more than the single successful read supplies, so the input can
    // end only through the failure.
    udmf_lexer_c lex(100000, FailingRead, &src);
    int count = 0;
    // At two bytes a token, 4096 tokens use up 8192 bytes, the first half of the window. The
    // second half was loaded too, but is not handed out once the refill has failed.
    while (!UDMF_NextToken(lex).empty())
        count++;
    // the first window (16384 bytes of " q") is read; the refill when reading passes its middle fails
    EXPECT_EQ(count, 4096);
    EXPECT_TRUE(lex.at_eof);
    EXPECT_EQ(UDMF_NextToken(lex), "");

    failing_source_t none{0, 'q'};
    udmf_lexer_c lex2(10, FailingRead, &none);
    EXPECT_EQ(UDMF_NextToken(lex2), "");
}

TEST(UdmfLexer, SkipToEolnStopsAtNewlineOrWindowEnd)
{
    std::string text = "a b c\nd e";
    udmf_memory_t mem{(const unsigned char *)text.data(), text.size(), 0};
    udmf_lexer_c lex((long long)text.size(), UDMF_ReadMemory, &mem);
    EXPECT_EQ(UDMF_NextToken(lex), "a");
    // Discards the rest of the first line, b and c included, so the next token is d.
    UDMF_SkipToEOLN(lex);
    EXPECT_EQ(UDMF_NextToken(lex), "d");
    // No newline follows, so the skip stops where the valid data ends.
    UDMF_SkipToEOLN(lex);
    EXPECT_EQ(lex.pos, lex.valid);
    EXPECT_EQ(UDMF_NextToken(lex), "");
}

TEST(UdmfNumbers, Integers)
{
    // Conversion takes the longest leading number and ignores what follows, gives 0 when there is
    // none, and clamps to the int range instead of wrapping: 2147483648 becomes INT_MAX.
    struct Row
    {
        const char *text;
        int value;
    } rows[] = {
        {"12", 12},
        {"-7", -7},
        {"+3", 3},
        {"12abc", 12},
        {"1.9", 1},
        {"abc", 0},
        {"\"5\"", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const Row &r : rows)
        EXPECT_EQ(UDMF_ParseInt(r.text, (int)strlen(r.text)), r.value) << r.text;
}

// Kept apart from its test so that it can run again under a comma locale. There the row "1,5"
// matters most: the comma must still end the number and give 1.0.
static void CheckDoubles()
{
    struct Row
    {
        const char *text;
        double value;
    } rows[] = {
        {"64.5", 64.5},
        {"-0.25", -0.25},
        {"1.000", 1.0},
        {"+2.", 2.0},
        {"-.5", -0.5},
        {"1e3", 1000.0},
        {"1.5abc", 1.5},
        {"abc", 0.0},
        {"0.1", 0.1},
        {"123456.789", 123456.789},
        {"1.2345678901234567", 1.2345678901234567},
        {"1,5", 1.0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(UDMF_ParseDouble(r.text, (int)strlen(r.text)), r.value) << r.text;
    // NaN compares unequal even to itself, so it cannot be a row in the table.
    EXPECT_TRUE(std::isnan(UDMF_ParseDouble("nan", 3)));
    EXPECT_TRUE(std::isinf(UDMF_ParseDouble("1e999", 5)));
}

static void CheckCoordsMatchCFormat()
{
    // the C library's own "%1.3f" is the reference, formatted here in the C locale
    std::vector<int> values = {0,    1,    -1,   2048,     4096,    6144,    -6144,       256,       768,
                               -256, 4095, 4097, 12345678, INT_MAX, INT_MIN, INT_MIN + 1, 2147479552};
    for (int v = -70000; v <= 70000; v += 7)
        values.push_back(v);
    // A step of 256 is 0.0625, halfway between 0.062 and 0.063. The reference rounds such ties to
    // the even digit, giving 0.062, while 768 (0.1875) gives 0.188.
    for (int k = -2000; k <= 2000; k++)
        values.push_back(k * 256); // every exact tie at the third decimal
    for (int v : values)
    {
        char mine[32], ref[64];
        UDMF_FormatCoord(mine, v);
        // The reference needs a decimal point even while the process runs under a comma locale.
        // uselocale switches only the calling thread and leaves the global setting under test
        // alone.
        locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
        locale_t old = uselocale(c);
        snprintf(ref, sizeof(ref), "%1.3f", v / 4096.0);
        // The previous locale must be back in place before the temporary one is freed, as a locale
        // still in use may not be released.
        uselocale(old);
        freelocale(c);
        ASSERT_STREQ(mine, ref) << v;
    }
}

TEST(UdmfNumbers, DoublesAndCoordinates)
{
    CheckDoubles();
    CheckCoordsMatchCFormat();
}

TEST(UdmfNumbers, CommaDecimalLocaleChangesNothing)
{
    MakeRandomUdmfLevel(7, 50, 60, 40, 50, 10);
    std::string before = DescribeLevel();
    // Level description and text are both taken before the locale changes, as the reference for
    // what follows.
    std::string c_text = WriteUdmfText();

    TempDir tmp;
    std::string name = SetCommaLocale(tmp);
    if (name.empty())
    {
        // The locale is process-wide, so it is reset before the skip leaves the test.
        setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma is available";
    }
    char probe[16];
    snprintf(probe, sizeof(probe), "%.1f", 1.5);
    // Proves that the comma is really in effect; otherwise the checks below would pass without
    // testing anything.
    ASSERT_STREQ(probe, "1,5") << name;

    CheckDoubles();
    CheckCoordsMatchCFormat();
    // Writing is compared first, while the original level is still loaded; the read after it
    // replaces that level, and its description must match the one taken at the start.
    EXPECT_EQ(WriteUdmfText(), c_text);
    ReadUdmfText(c_text);
    EXPECT_EQ(DescribeLevel(), before);
    setlocale(LC_NUMERIC, "C");
    BA_ClearAll();
}
