// The text map reader: what each statement and block makes of the level, and how it treats text
// that is broken or hostile.
#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_udmf.h"
#include "document/main.h"
#include "support/test_support.h"
#include "support/udmf_levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

static void ReadText(const std::string &text)
{
    Level_namespace = "unset";
    ReadUdmfText(text);
}

static std::string Describe()
{
    return DescribeLevel();
}

TEST(UdmfReader, StatementsAndBlocks)
{
    struct Row
    {
        const char *text;
        const char *level;
    } rows[] = {
        // defaults of each block
        {"thing { x = 1; y = -2; }", "T 4096 -8192 0 0 112 0 0 0 0 0 0 0 0\n"},
        {"vertex {}", "V 0 0\n"},
        {"sidedef {}", "S 0 0 - - - 0\n"},
        {"sector {}", "E 0 0   160 0 0\n"},
        // every thing key, with case-insensitive names
        {"THING { X = 0.5; y = 3; Height = 2.25; type = 3004; angle = 90; id = 7; special = 80;"
         " arg0 = 1; arg1 = 2; arg2 = 3; arg3 = 4; arg4 = 5; }",
         "T 2048 12288 90 3004 112 9216 7 80 1 2 3 4 5\n"},
        // flags: set or clear whatever the value, except false
        {"thing { skill1 = true; }", "T 0 0 0 0 113 0 0 0 0 0 0 0 0\n"},
        {"thing { single = true; }", "T 0 0 0 0 96 0 0 0 0 0 0 0 0\n"},
        {"thing { skill2 = 0; skill3 = 1; skill5 = yes; ambush = true; friend = true; coop = true; }",
         "T 0 0 0 0 191 0 0 0 0 0 0 0 0\n"},
        {"thing { dm = false; skill1 = FALSE; type = false; }", "T 0 0 0 0 112 0 0 0 0 0 0 0 0\n"},
        {"linedef { v1 = 1; v2 = 2; sidefront = 0; sideback = 1; special = 12; arg0 = 7; arg1 = 8;"
         " arg2 = 9; arg3 = 10; arg4 = 11; blocking = true; blockmonsters = true; twosided = true;"
         " dontpegtop = true; dontpegbottom = true; secret = true; blocksound = true; dontdraw = true;"
         " mapped = true; passuse = true; midtex3d = true; }",
         "L 1 2 0 1 2047 12 7 8 9 10 11\n"},
        {"linedef { twosided = false; }", "L 0 0 -1 -1 0 0 0 0 0 0 0\n"},
        {"sidedef { sector = 3; offsetx = -4; offsety = 5; texturetop = \"STARTAN3\";"
         " texturemiddle = \"startan3\"; texturebottom = \"ABCDEFGHIJKLM\"; }",
         "S -4 5 STARTAN3 STARTAN3 ABCDEFGH 3\n"},
        {"sidedef { texturetop = \"\"; texturemiddle = STARTAN3; texturebottom = \"A\\\"B\"; }",
         "S 0 0 - - A\\_B 0\n"},
        {"sector { heightfloor = -8; heightceiling = 128; texturefloor = \"flat1\"; textureceiling = \"\";"
         " lightlevel = 255; special = 9; id = 3; }",
         "E -8 128 FLAT1 - 255 9 3\n"},
        {"vertex { x = 64.5; y = -0.000244140625; }", "V 264192 -1\n"},
        // a sector knows no flags, and false is a value like any other there
        {"sector { dm = false; light = 3; lightlevel = false; }", "E 0 0   0 0 0\n"},
        // comments anywhere between tokens
        {"thing /* a\nb */ { type /* c */ = 5 // d\n ; }", "T 0 0 0 5 112 0 0 0 0 0 0 0 0\n"},
        // a statement without its ";" goes with the rest of its line
        {"thing {\n type = 5 angle = 9;\n angle = 8;\n}", "T 0 0 8 0 112 0 0 0 0 0 0 0 0\n"},
        {"thing {\n type 5; angle = 9;\n angle = 8;\n}", "T 0 0 8 0 112 0 0 0 0 0 0 0 0\n"},
        // unknown blocks are read and dropped; stray text outside blocks is skipped by lines
        {"foo { x = 1; } 123 = 4;\n vertex { x = 1; }", "V 4096 0\n"},
        // (a lone word takes the next token as its second, and that token's line goes with it)
        {"= { \n vertex { x = 1; }\n stray\n vertex {}\n vertex {}", "V 4096 0\nV 0 0\n"},
        // numbers too big for a field clamp; no number reads as 0
        {"thing { type = 99999999999; angle = -99999999999; x = 1e300; y = -1e300; height = nan; }",
         "T 2147483647 -2147483648 -2147483648 2147483647 112 0 0 0 0 0 0 0 0\n"},
        {"thing { type = \"12\"; angle = abc; x = inf; }", "T 2147483647 0 0 0 112 0 0 0 0 0 0 0 0\n"},
        // the input ends inside a block or a statement
        {"vertex { x = 2", "V 0 0\n"},
        {"vertex { x = 2; y", "V 8192 0\n"},
        {"vertex { x = 2;", "V 8192 0\n"},
    };
    for (const Row &r : rows)
    {
        ReadText(r.text);
        EXPECT_EQ(Describe(), r.level) << "text: " << r.text;
    }
    BA_ClearAll();
}

TEST(UdmfReader, GlobalsAndMessages)
{
    struct Row
    {
        const char *text;
        const char *ns;
    } rows[] = {
        {"namespace = \"zdoom\";", "zdoom"}, {"NameSpace = \"Doom\";", "Doom"},
        {"namespace = zdoom;", ""},          {"namespace = \"\";", ""},
        {"namespace = \"zdoom\"", "unset"},  {"ee_compat = true; namespace = \"a b\";", "a b"},
    };
    for (const Row &r : rows)
    {
        ReadText(r.text);
        EXPECT_EQ(Level_namespace, r.ns) << r.text;
    }

    TempDir tmp;
    bool quiet = opt_quiet;
    opt_quiet = true;
    opt_debug = true;
    std::string log_path = tmp.file("logs.txt");
    LogOpenFile(log_path.c_str());
    LogPrintf("-- start --\n");
    ReadText("mystery = 3; ee_compat = 1;\n"
             "foo { x = 1; y = 2; }\n"
             "linedef {} linedef {} linedef { v1 = 1; Colour = 5; }\n"
             "sector { dm = false; }\n");
    LogClose();
    opt_debug = false;
    opt_quiet = quiet;
    std::string log = ReadFile(log_path);
    log = log.substr(log.find("-- start --\n") + 12);
    EXPECT_EQ(log, "skipping unknown global 'mystery' in UDMF\n"
                   "skipping unknown block 'foo' in UDMF\n"
                   "# linedef #2: unknown field 'Colour'\n"
                   "# sector #0: unknown field 'dm'\n"
                   "\n\n======== END OF LOGS ========\n");
    EXPECT_EQ(NumLineDefs, 3);
    EXPECT_EQ(LineDefs[2]->start, 1);
    BA_ClearAll();
}

// Bytes above 127 are classified as unsigned: a text full of them reads as stray characters, never as
// letters or separators of the wrong kind, and nothing is made of it.
TEST(UdmfReader, HighBytesAreNeitherLettersNorNumbers)
{
    std::string text = "vertex { x = 1; }\n";
    for (int c = 128; c < 256; c++)
        text += std::string("\xe9thing") + (char)c + "{ x = 2; }\n";
    text += "vertex { \xff = 1; y = 2; }\n";
    ReadText(text);
    EXPECT_EQ(Describe(), "V 4096 0\nV 0 8192\n");
    BA_ClearAll();
}
