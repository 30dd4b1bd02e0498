// The text map writer: the exact text of each block, the keys it leaves out, and round trips of large
// generated levels through the writer and the reader.
#include "document/e_basis.h"
#include "document/m_udmf.h"
#include "document/main.h"
#include "document/m_features.h"
#include "support/udmf_levels.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

// These tests build small levels by pushing objects straight into the global lists, without an
// undo group, and compare what the text writer makes of them with literal text. Larger generated
// levels check a failing sink and the way through writer and reader. The writer reads only global
// state, namely the object lists, the namespace and the feature set, so SetUp and TearDown both
// reset it. The expected strings pin down key order, number format and which keys are dropped, so
// a change to the writer's output shows up here.
class UdmfWriter : public testing::Test
{
  protected:
    void SetUp() override
    {
        BA_ClearAll();
        M_ClearFeatures();
        Level_format = MAPF_UDMF;
        Level_namespace = "zdoom";
    }
    void TearDown() override
    {
        BA_ClearAll();
        M_ClearFeatures();
        Level_namespace.clear();
    }

    // Coordinates are given in 4096ths of a map unit, as the level stores them: 2048 is written as
    // 0.500. The new thing is zeroed, so the fields not set here start at their defaults.
    static Thing *AddThing(int x, int y, int type, int options)
    {
        Thing *t = new Thing{};
        t->x = x;
        t->y = y;
        t->type = type;
        t->options = options;
        Things.push_back(t);
        return t;
    }
    static LineDef *AddLine(int start, int end, int right, int left, int flags)
    {
        LineDef *l = new LineDef{start, end, right, left, flags, 0, 0, {0, 0, 0, 0}};
        LineDefs.push_back(l);
        return l;
    }
    // Texture fields hold string pool offsets, so the names are interned first. The pointer is
    // returned to let a caller set further fields.
    static SideDef *AddSide(int sector, const char *upper, const char *mid, const char *lower)
    {
        SideDef *d = new SideDef{};
        d->sector = sector;
        d->upper_tex = BA_InternString(upper);
        d->mid_tex = BA_InternString(mid);
        d->lower_tex = BA_InternString(lower);
        SideDefs.push_back(d);
        return d;
    }

    // The lines of block `kind // index` without its braces.
    static std::string Block(const std::string &text, const std::string &kind, int index)
    {
        // The line break after the number belongs to the search text, so that index 1 does not
        // match block 10.
        std::string head = kind + " // " + std::to_string(index) + "\n{\n";
        size_t at = text.find(head);
        if (at == std::string::npos) return "(no block)";
        at += head.size();
        return text.substr(at, text.find("}\n", at) - at);
    }
};

TEST_F(UdmfWriter, ExactTextOfASmallLevel)
{
    Thing *t = AddThing(2048, -4096, 1, 0x7);
    t->angle = 90;
    t->args[2] = 5;
    // 0xF8 has no skill bits, 0x70 switches off single, coop and dm, and 0x08 gives ambush. The
    // remaining 0x80 is the friend bit, which is not written while the feature is off.
    t = AddThing(64 * 4096, 0, 3004, 0xF8);
    t->height = 6144;
    t->tid = 3;
    t->special = 80;
    Vertices.push_back(new Vertex{0, 0});
    Vertices.push_back(new Vertex{64 * 4096 + 1024, -8 * 4096});
    // Of 0x601 only blocking appears, because 0x200 and 0x400 belong to features that are off. The
    // left side of -1 gives no sideback key.
    LineDef *l = AddLine(0, 1, 0, -1, 0x601);
    // A linedef's tag is written as arg0.
    l->tag = 7;
    AddSide(0, "-", "-", "-");
    AddSide(0, "startan3", "-", "")->x_offset = -3;
    // A name offset of 0 comes out as "-" for the ceiling. The last two zeros, special and id, are
    // left out, while heights and light are written even when 0.
    Sector *e = new Sector{0, 128, BA_InternString("FLAT1"), 0, 160, 0, 0};
    Sectors.push_back(e);

    EXPECT_EQ(WriteUdmfText(),
              "namespace = \"zdoom\";\n\n"
              "thing // 0\n{\nx = 0.500;\ny = -1.000;\nangle = 90;\ntype = 1;\narg2 = 5;\n"
              "skill1 = true;\nskill2 = true;\nskill3 = true;\nskill4 = true;\nskill5 = true;\n"
              "single = true;\ncoop = true;\ndm = true;\n}\n\n"
              "thing // 1\n{\nx = 64.000;\ny = 0.000;\nheight = 1.500;\nangle = 0;\n"
              "type = 3004;\nid = 3;\nspecial = 80;\nambush = true;\n}\n\n"
              "vertex // 0\n{\nx = 0.000;\ny = 0.000;\n}\n\n"
              "vertex // 1\n{\nx = 64.250;\ny = -8.000;\n}\n\n"
              "linedef // 0\n{\nv1 = 0;\nv2 = 1;\nsidefront = 0;\narg0 = 7;\nblocking = true;\n}\n\n"
              "sidedef // 0\n{\nsector = 0;\n}\n\n"
              "sidedef // 1\n{\nsector = 0;\noffsetx = -3;\ntexturetop = \"STARTAN3\";\n"
              "texturebottom = \"-\";\n}\n\n"
              "sector // 0\n{\nheightfloor = 0;\nheightceiling = 128;\ntexturefloor = \"FLAT1\";\n"
              "textureceiling = \"-\";\nlightlevel = 160;\n}\n\n");
}

TEST_F(UdmfWriter, OptionalKeysAndFeatures)
{
    Level_namespace.clear();
    Vertices.push_back(new Vertex{0, 0});
    // The namespace line is written even when empty. The 40 characters end right after the first x
    // value, which shows that no other block comes before the vertex.
    EXPECT_EQ(WriteUdmfText().substr(0, 40), "namespace = \"\";\n\nvertex // 0\n{\nx = 0.000");

    AddThing(0, 0, 1, 0x70);
    Thing *t = AddThing(0, 0, 1, 0x70 | 0x80);
    t->args[4] = -1;
    // The lowest int cannot be negated, so it tests the sign handling of the number output.
    t->tid = INT_MIN;
    // Sidedef 2 does not exist in this level; the writer passes references on as they stand and
    // does not check them.
    AddLine(0, 0, -1, 2, 0x7FF);
    LineDef *l = AddLine(0, 0, 1, 0, 0x4);
    l->type = 226;
    // The tag takes arg0, so args[0] is written as arg1 and args[3] as arg4.
    l->args[0] = 1;
    l->args[3] = 9;
    AddSide(2, "\"q\"", "a\"b", "");
    Sector *e = new Sector{-5, 0, BA_InternString("f_sky1"), BA_InternString("LONGERTHAN8"), 0, 9, 3};
    Sectors.push_back(e);

    std::string text = WriteUdmfText();
    EXPECT_EQ(Block(text, "thing", 0), "x = 0.000;\ny = 0.000;\nangle = 0;\ntype = 1;\n");
    EXPECT_EQ(Block(text, "thing", 1), "x = 0.000;\ny = 0.000;\nangle = 0;\ntype = 1;\nid = -2147483648;\n"
                                       "arg4 = -1;\n");
    EXPECT_EQ(Block(text, "linedef", 0), "v1 = 0;\nv2 = 0;\nsideback = 2;\nblocking = true;\n"
                                         "blockmonsters = true;\ntwosided = true;\ndontpegtop = true;\n"
                                         "dontpegbottom = true;\nsecret = true;\nblocksound = true;\n"
                                         "dontdraw = true;\nmapped = true;\n");
    EXPECT_EQ(Block(text, "linedef", 1), "v1 = 0;\nv2 = 0;\nsidefront = 1;\nsideback = 0;\nspecial = 226;\n"
                                         "arg1 = 1;\narg4 = 9;\ntwosided = true;\n");
    // names are written upper-cased, cut at 8, with a quote made harmless
    EXPECT_EQ(Block(text, "sidedef", 0), "sector = 2;\ntexturetop = \"_Q_\";\ntexturebottom = \"-\";\n"
                                         "texturemiddle = \"A_B\";\n");
    EXPECT_EQ(Block(text, "sector", 0),
              "heightfloor = -5;\nheightceiling = 0;\ntexturefloor = \"F_SKY1\";\n"
              "textureceiling = \"LONGERTH\";\nlightlevel = 0;\nspecial = 9;\nid = 3;\n");

    // the flags of features the game has are written too
    feature_set.friend_flag = 1;
    feature_set.pass_through = 1;
    feature_set.midtex_3d = 1;
    // The level is the same as before; the bits 0x80, 0x200 and 0x400 were set all along and only
    // now pass the feature check.
    text = WriteUdmfText();
    EXPECT_EQ(Block(text, "thing", 1), "x = 0.000;\ny = 0.000;\nangle = 0;\ntype = 1;\nid = -2147483648;\n"
                                       "arg4 = -1;\nfriend = true;\n");
    EXPECT_NE(Block(text, "linedef", 0).find("mapped = true;\npassuse = true;\nmidtex3d = true;\n"),
              std::string::npos);
}

// A sink that takes the first piece and refuses the later ones. The context counts the calls: the
// first finds 0 and succeeds, the second finds 1 and fails.
static bool FailAfterOne(void *ctx, const void *, int)
{
    int *calls = (int *)ctx;
    return (*calls)++ == 0;
}

TEST_F(UdmfWriter, SinkFailureIsReported)
{
    // The text has to be long enough to be handed on in more than one piece, or the sink would
    // never refuse.
    MakeRandomUdmfLevel(3, 2000, 100, 100, 100, 10);
    int calls = 0;
    EXPECT_FALSE(UDMF_WriteText(FailAfterOne, &calls));
    // after the failure nothing more is handed on
    EXPECT_EQ(calls, 2);
}

// Inserts comments and padding so that every point where the reader's window moves lies inside a block
// comment, a line comment or a key token, in turn; counts what was placed.
static std::string WithStraddles(std::string s, int *placed)
{
    *placed = 0;
    // The size is read anew each round because the insertions lengthen the text. Working from
    // front to back keeps earlier edges in place, since an insertion moves only what follows it.
    for (size_t k = 1; k * 8192 + 100 < s.size(); k++)
    {
        size_t edge = k * 8192;
        // The start of the line around 40 bytes before the edge, so an insertion falls between
        // lines and never splits a token.
        size_t line = s.rfind('\n', edge - 40) + 1;
        if (k % 3 == 0)
        {
            // The comment reaches past the edge: with the line starting 50 bytes before it, 60
            // stars follow the opening, and the closing mark begins 12 bytes after the edge.
            s.insert(line, "/*" + std::string(edge - line + 10, '*') + "*/\n");
        }
        else if (k % 3 == 1)
        {
            s.insert(line, "//" + std::string(edge - line + 10, '/') + "\n");
        }
        else
        {
            // a line whose first word is long enough to be split two bytes into it
            while (s.find_first_of(" =;{}\n", line) - line < 4 || line + 2 > edge)
                line = s.rfind('\n', line - 2) + 1;
            // Blanks push the word to two bytes before the edge. Of "type", "ty" then lies before
            // the edge and "pe" after it.
            s.insert(line, std::string(edge - 2 - line, ' '));
            EXPECT_TRUE(isalpha((unsigned char)s[edge - 2]) && isalnum((unsigned char)s[edge + 1])) << edge;
        }
        (*placed)++;
    }
    return s;
}

TEST(UdmfRoundTrip, LargeLevelThroughWriterAndReader)
{
    Level_namespace = "zdoom";

    MakeRandomUdmfLevel(42, 300, 400, 500, 700, 60);
    std::string original = DescribeLevel();
    std::string text = WriteUdmfText();
    // Over 49152 bytes leaves room for six edges of 8192, two for each kind of straddle.
    ASSERT_GT(text.size(), 3u * 16384u);

    Level_namespace.clear();
    ReadUdmfText(text);
    EXPECT_EQ(Level_namespace, "zdoom");
    EXPECT_EQ(DescribeLevel(), original);
    // Writing what was read must give the identical text, which also catches losses that the level
    // description might not show.
    EXPECT_EQ(WriteUdmfText(), text);

    int placed = 0;
    std::string laid = WithStraddles(text, &placed);
    EXPECT_GE(placed, 6);
    ReadUdmfText(laid);
    EXPECT_EQ(DescribeLevel(), original);

    // This test runs without the fixture and has to reset the shared state itself.
    BA_ClearAll();
    M_ClearFeatures();
    Level_namespace.clear();
}
