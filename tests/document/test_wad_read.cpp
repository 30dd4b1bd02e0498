// Reading WAD files: the directory checks, level detection and formats, namespaces and bounded lump reads.
#include "document/main.h"
#include "document/w_wad.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Gives a test its own temporary folder for one WAD file. The tests declare the opened Wad_file
// after the fixture, so it is destroyed, and its file closed, before the folder goes.
struct WadFixture
{
    TempDir tmp;
    std::string path;

    // The file name is fixed, so a second call would overwrite the file of the first; tests that
    // need two WADs at once use two fixtures. A failed open comes back as an empty pointer for the
    // caller to check.
    std::unique_ptr<Wad_file> Open(const std::string &bytes, char mode = 'r')
    {
        path = tmp.file("test.wad");
        WriteFile(path, bytes);
        return std::unique_ptr<Wad_file>(Wad_file::Open(path.c_str(), mode));
    }
};

// Builds the 12-byte header: four magic characters, entry count, directory offset. The numbers are
// 64-bit so that cases can pass both negative values and ones near the 32-bit limit. The magic
// must have at least four characters, as exactly four are read.
std::string Header(const char *magic, int64_t count, int64_t dir_start)
{
    return std::string(magic, 4) + LE32(count) + LE32(dir_start);
}

// Goes from level number to the directory index of its header lump to that lump's name, so the
// result is in the WAD's level order, not necessarily in directory order.
std::vector<std::string> LevelNames(Wad_file *w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w->LevelCount(); i++)
        names.push_back(w->GetLump(w->LevelHeader((int16_t)i))->Name());
    return names;
}

} // namespace

TEST(WadRead, EntryCountLimitIsCheckedUnsigned)
{
    // A count of -1 is stored as 0xFFFFFFFF; compared as a signed number it would pass an upper
    // limit of 32000.
    struct
    {
        int64_t count;
        bool opens;
    } cases[] = {{32000, true}, {32001, false}, {-1, false}};

    for (auto &c : cases)
    {
        WadFixture f;
        std::string bytes = Header("PWAD", c.count, 12);
        // A directory entry takes 16 bytes, so 32000 entries need 512000 zero bytes. The rejected
        // counts get no directory at all, and the log check below makes sure that the count is
        // what stopped them.
        if (c.opens) bytes += std::string((size_t)c.count * 16, '\0');
        LogWatch log;
        auto w = f.Open(bytes);
        EXPECT_EQ(w != nullptr, c.opens) << c.count;
        if (w)
            EXPECT_EQ(w->NumLumps(), c.count);
        else
            EXPECT_TRUE(log.Has("Bad WAD header, too many entries")) << c.count;
    }
}

TEST(WadRead, DamagedHeaderOrDirectoryDoesNotOpen)
{
    // In the second case two entries need 32 bytes but only 20 follow. In the last, 0x7FFFFFF0
    // plus one 16-byte entry is 0x80000000, which no longer fits a signed 32-bit number.
    const std::string cases[] = {
        "PWAD\x01",                                    // shorter than a header
        Header("PWAD", 2, 12) + std::string(20, 'x'),  // directory runs past the end
        Header("PWAD", 1, -8) + std::string(16, '\0'), // directory before the start
        Header("PWAD", 1, 0x7FFFFFF0),                 // directory far beyond the end
    };
    for (const std::string &bytes : cases)
    {
        WadFixture f;
        LogWatch log;
        EXPECT_EQ(f.Open(bytes), nullptr);
        EXPECT_TRUE(log.Has("Open wad failed (reading directory)"));
    }
}

// Entries that point outside the file stay in the directory, emptied, with a warning naming them; the
// sum of position and length must not wrap in 32 bits.
TEST(WadRead, EntriesOutsideTheFileAreCleared)
{
    std::string data = "0123456789ABCDEF"; // file bytes 12..27
    // The directory starts at 28 and its seven entries take 112 bytes, which gives the 140.
    // PASTEND would end at 141, a single byte too far. The kept flag means that no clearing
    // warning is expected, not that the position survives.
    struct
    {
        const char *name;
        int64_t pos, len;
        bool kept;
    } entries[] = {
        {"GOOD", 12, 16, true},
        {"PASTEND", 100, 41, false},        // the file is 140 bytes
        {"WRAPS", 0x7FFFFFF0, 0x20, false}, // wraps to a small negative sum in 32 bits
        {"NEGPOS", -4, 4, false},
        {"HUGE", 12, 100000000, false},
        {"NEGLEN", 12, -1, false},
        {"EMPTY", 999999, 0, true}, // empty: position becomes 0, no warning
    };
    std::string dir;
    for (auto &e : entries)
    {
        std::string name = e.name;
        // The name field on disk is exactly eight bytes, so shorter names are filled up with NULs
        // to keep the entries 16 bytes long.
        name.resize(8, '\0');
        dir += LE32(e.pos) + LE32(e.len) + name;
    }
    std::string bytes = Header("PWAD", 7, 12 + (int64_t)data.size()) + data + dir;

    WadFixture f;
    LogWatch log;
    auto w = f.Open(bytes);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->NumLumps(), 7);
    for (int i = 0; i < 7; i++)
    {
        Lump_c *lump = w->GetLump((int16_t)i);
        EXPECT_STREQ(lump->Name(), entries[i].name);
        // EMPTY is checked in the other branch although it is kept: its position is reset too, and
        // only the absence of a warning tells it from a cleared entry.
        if (entries[i].kept && entries[i].len)
        {
            EXPECT_EQ(lump->Position(), entries[i].pos);
            EXPECT_EQ(lump->Length(), entries[i].len);
        }
        else
        {
            EXPECT_EQ(lump->Position(), 0) << entries[i].name;
            EXPECT_EQ(lump->Length(), 0) << entries[i].name;
        }
        EXPECT_EQ(log.Has(std::string("clearing lump '") + entries[i].name + "'"), !entries[i].kept)
            << entries[i].name;
    }
}

TEST(WadRead, NamesAreKeptAsStoredAndFullEightCharacterNamesWork)
{
    // EIGHTCHR fills its field on disk and leaves no room for a terminator, yet Name() must still
    // give a proper C string. Lookups ignore case in both directions.
    WadFixture f;
    auto w = f.Open(BuildWad({{"lowcase", "x"}, {"EIGHTCHR", "y"}}));
    ASSERT_TRUE(w);
    EXPECT_STREQ(w->GetLump(0)->Name(), "lowcase");
    EXPECT_STREQ(w->GetLump(1)->Name(), "EIGHTCHR");
    EXPECT_EQ(w->FindLumpNum("LOWCASE"), 0);
    EXPECT_EQ(w->FindLump("eightchr"), w->GetLump(1));
    EXPECT_EQ(w->FindLump("MISSING"), nullptr);
    EXPECT_EQ(w->FindLumpNum("MISSING"), -1);
}

TEST(WadRead, LevelDetection)
{
    // Four different basic lumps after the header are enough here, in another order and even
    // without SIDEDEFS as in the second case. Three are not, and a repeated THINGS counts once, so
    // the third case stops at three.
    struct
    {
        std::vector<std::string> lumps;
        std::vector<std::string> levels;
    } cases[] = {
        {{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS"}, {"MAP01"}},
        {{"MAP01", "SECTORS", "THINGS", "VERTEXES", "LINEDEFS"}, {"MAP01"}},
        {{"MAP01", "THINGS", "THINGS", "LINEDEFS", "SIDEDEFS"}, {}},
        {{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS"}, {}},
        // nodeless: the THINGS lump has four different basic lumps after it but is no level
        {{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"}, {"MAP01"}},
        // sorted by plain byte order: upper case before lower case
        {{"map01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "MAP02", "THINGS", "LINEDEFS", "SIDEDEFS",
          "VERTEXES"},
         {"MAP02", "map01"}},
        {{"MAP01", "TEXTMAP", "ENDMAP"}, {}},
    };
    for (auto &c : cases)
    {
        WadFixture f;
        auto w = f.Open(BuildWad(EmptyLumps(c.lumps)));
        ASSERT_TRUE(w);
        EXPECT_EQ(LevelNames(w.get()), c.levels) << c.lumps[1];
    }
}

TEST(WadRead, UdmfLevelsNeedTheTestOption)
{
    bool saved = opt_udmftest;
    // The option has to be on before the file is opened, because the levels are detected then.
    opt_udmftest = true;
    WadFixture f;
    auto w = f.Open(BuildWad(EmptyLumps({"MAP01", "TEXTMAP", "ZNODES", "ENDMAP", "MAP02", "TEXTMAP"})));
    // Restored before the first assertion, since a failing ASSERT returns from the test and would
    // leave the option on for later ones. The level queries below run on what the open call found.
    opt_udmftest = saved;
    ASSERT_TRUE(w);
    ASSERT_EQ(LevelNames(w.get()), (std::vector<std::string>{"MAP01", "MAP02"}));
    EXPECT_EQ(w->LevelFormat(0), MAPF_UDMF);
    EXPECT_EQ(w->LevelLastLump(0), 3);
    EXPECT_EQ(w->LevelLookupLump(0, "ZNODES"), 2);
    // no ENDMAP: the directory's last lump
    EXPECT_EQ(w->LevelLastLump(1), 5);
}

TEST(WadRead, FormatAndLastLumpOfBinaryLevels)
{
    // MAP01 is at index 0, BEHAVIOR at 11, GL_VERT at 14, MAP02 at 16 and its SECTORS at 21. The
    // expected last lumps are such directory indices, not counts.
    std::vector<std::string> hexen = {"MAP01",    "THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                      "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR",
                                      "SCRIPTS",  "GL_MAP01", "GL_VERT",  "ZNODES",   "MAP02",    "THINGS",
                                      "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS",  "DEHACKED"};
    WadFixture f;
    auto w = f.Open(BuildWad(EmptyLumps(hexen)));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->LevelCount(), 2);
    // BEHAVIOR is what marks a binary level as Hexen format; MAP02 has none and counts as Doom.
    EXPECT_EQ(w->LevelFormat(0), MAPF_Hexen);
    EXPECT_EQ(w->LevelFormat(1), MAPF_Doom);
    EXPECT_EQ(w->LevelLastLump(0), 14); // GL_ lumps belong to the level, ZNODES ends it
    EXPECT_EQ(w->LevelLastLump(1), 21);
    EXPECT_EQ(w->LevelLookupLump(0, "scripts"), 12);
    // Both lumps exist in the file, at 11 and 22, but outside MAP02's range of 16 to 21, so a
    // lookup within that level must not find them.
    EXPECT_EQ(w->LevelLookupLump(1, "BEHAVIOR"), -1);
    EXPECT_EQ(w->LevelLookupLump(1, "DEHACKED"), -1);
    // The result is a level number, not the header's directory index, which would be 16.
    EXPECT_EQ(w->LevelFind("map02"), 1);
    EXPECT_EQ(w->LevelFind("MAP03"), -1);
    EXPECT_EQ(w->LevelFindFirst(), 0);

    // a run of level lumps stops after 20
    std::vector<std::string> longrun = {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"};
    // The 30 extra lumps would carry the level on to index 34 if the run had no limit.
    for (int i = 0; i < 30; i++)
        longrun.push_back("GL_X");
    WadFixture g;
    auto w2 = g.Open(BuildWad(EmptyLumps(longrun)));
    ASSERT_TRUE(w2);
    EXPECT_EQ(w2->LevelLastLump(0), 20);
}

TEST(WadRead, LevelFindByNumber)
{
    WadFixture f;
    std::vector<std::string> names;
    // Five lumps per map are the least that make it a level: the header and four different basic
    // lumps.
    for (const char *map : {"MAP10", "E1M0", "E1M5", "E2M3", "MAP07"})
        for (const char *n : {map, "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"})
            names.push_back(n);
    auto w = f.Open(BuildWad(EmptyLumps(names)));
    ASSERT_TRUE(w);
    auto name_of = [&](int number) -> std::string
    {
        int16_t lev = w->LevelFindByNumber(number);
        return lev < 0 ? "-" : w->GetLump(w->LevelHeader(lev))->Name();
    };
    // Both MAP10 and E1M0 fit the number 10, the latter as episode 1, map 0. The MAP name wins,
    // although E1M0 comes first in the file's directory order only after it and sorts before it by
    // name.
    EXPECT_EQ(name_of(10), "MAP10");
    EXPECT_EQ(name_of(7), "MAP07");
    // With no MAP05, a single digit falls back to episode 1; 23 likewise becomes episode 2, map 3.
    EXPECT_EQ(name_of(5), "E1M5");
    EXPECT_EQ(name_of(23), "E2M3");
    EXPECT_EQ(name_of(24), "-");
    EXPECT_EQ(name_of(0), "-");
    EXPECT_EQ(name_of(100), "-");

    // Without a MAP10 to take precedence, 10 does reach E1M0.
    WadFixture g;
    auto w2 = g.Open(BuildWad(EmptyLumps({"E1M0", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"})));
    ASSERT_TRUE(w2);
    EXPECT_EQ(w2->LevelFindByNumber(10), 0);
}

TEST(WadRead, Namespaces)
{
    WadFixture f;
    LogWatch log;
    // The expected numbers are directory indices. The inner P1 markers neither end the patch group
    // nor join it, and PP_END closes what P_START opened, so WALL2 at 5 still belongs. F_START
    // ends the unclosed sprite group, which keeps FLAT1 out of the sprites.
    auto w = f.Open(BuildWad({{"P_START", ""},
                              {"P1_START", ""},
                              {"WALL1", "aa"},
                              {"EMPTY", ""},
                              {"P1_END", ""},
                              {"WALL2", "bb"},
                              {"PP_END", ""},
                              {"S_START", ""},
                              {"TROOA1", "cc"},
                              {"F_START", ""}, // S_END missing
                              {"FLAT1", "dd"},
                              {"F_END", ""},
                              {"S_END", ""}, // stray
                              {"WALL1", "ee"},
                              {"TX_START", ""},
                              {"BRICK", "ff"}}));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Patches(), (std::vector<int16_t>{2, 5}));
    EXPECT_EQ(w->Sprites(), (std::vector<int16_t>{8}));
    EXPECT_EQ(w->Flats(), (std::vector<int16_t>{10}));
    EXPECT_EQ(w->TxTextures(), (std::vector<int16_t>{15}));
    EXPECT_TRUE(log.Has("WARNING: skipping empty lump EMPTY in P_START"));
    EXPECT_TRUE(log.Has("WARNING: missing S_END marker."));
    EXPECT_TRUE(log.Has("WARNING: stray S_END marker found."));
    EXPECT_TRUE(log.Has("WARNING: Missing T_END marker (at EOF)"));

    // A second WALL1 sits at 13 outside the groups; the namespace search must return the one at 2.
    EXPECT_EQ(w->FindLumpInNamespace("wall1", 'P'), w->GetLump(2));
    EXPECT_EQ(w->FindLumpInNamespace("FLAT1", 'S'), nullptr);
    EXPECT_EQ(w->FindLumpInNamespace("FLAT1", 'F'), w->GetLump(10));
    // The death test runs the call in a child process, so the exit does not end this test.
    EXPECT_EXIT(w->FindLumpInNamespace("FLAT1", 'X'), testing::ExitedWithCode(2), "bad group 'X'");
}

TEST(WadRead, OpenModes)
{
    TempDir tmp;
    std::string missing = tmp.file("missing.wad");
    LogWatch log;
    EXPECT_EQ(Wad_file::Open(missing.c_str(), 'r'), nullptr);
    EXPECT_TRUE(log.Has("Open failed: "));

    // Unlike 'r', mode 'a' creates a missing file, and the header is already on disk while the WAD
    // is still open.
    std::unique_ptr<Wad_file> w(Wad_file::Open(missing.c_str(), 'a'));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Mode(), 'a');
    EXPECT_EQ(w->NumLumps(), 0);
    EXPECT_EQ(ReadFile(missing), Header("PWAD", 0, 0));
    EXPECT_TRUE(Wad_file::Validate(missing.c_str()));
    w.reset();
    EXPECT_TRUE(log.Has("Closing WAD file: " + missing));

    WriteFile(tmp.file("junk.wad"), "JUNKJUNKJUNKJUNK");
    EXPECT_FALSE(Wad_file::Validate(tmp.file("junk.wad").c_str()));
    EXPECT_FALSE(Wad_file::Validate(tmp.file("none.wad").c_str()));
    // The file exists by now, so it is the unknown mode that stops the program.
    EXPECT_EXIT(Wad_file::Open(missing.c_str(), 'x'), testing::ExitedWithCode(2), "mode == 'r'");
}

// Reads are confined to the lump: a caller reading a fixed-size record from a short lump gets a failure,
// not the bytes of the next lump.
TEST(WadRead, LumpReadsStayInsideTheLump)
{
    // TEXT is 13 bytes long: reading 14 from the start is one too many, while 9 from offset 4 ends
    // exactly at its end.
    WadFixture f;
    auto w = f.Open(BuildWad({{"TEXT", "one\ntwo\nthree"}, {"NEXT", "XXXX"}}));
    ASSERT_TRUE(w);
    Lump_c *text = w->FindLump("TEXT");
    char buf[64];
    ASSERT_TRUE(text->Seek());
    EXPECT_FALSE(text->Read(buf, 14));
    ASSERT_TRUE(text->Seek(4));
    EXPECT_TRUE(text->Read(buf, 9));
    EXPECT_EQ(std::string(buf, 9), "two\nthree");

    ASSERT_TRUE(text->Seek());
    std::vector<std::string> lines;
    while (text->GetLine(buf, sizeof(buf)))
        lines.push_back(buf);
    // Line ends are kept, and a last line without one is still returned before GetLine reports the
    // end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three"}));

    // a small buffer splits a line
    ASSERT_TRUE(text->Seek());
    // A size of 3 leaves two characters and the terminator.
    ASSERT_TRUE(text->GetLine(buf, 3));
    EXPECT_STREQ(buf, "on");

    char *data = nullptr;
    EXPECT_EQ(W_LoadLumpData(w->FindLump("NEXT"), &data), 4);
    // The string comparison relies on a NUL after the four data bytes, which the returned length
    // does not count.
    EXPECT_STREQ(data, "XXXX");
    W_FreeLumpData(&data);
    EXPECT_EQ(data, nullptr);
}
