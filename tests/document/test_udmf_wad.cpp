// Text maps in a WAD: saved and loaded through the editor's own save and load, with the reader going
// through the lump in its window and the loader's checks repairing what does not fit.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/m_udmf.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "document/m_features.h"
#include "support/test_support.h"
#include "support/udmf_levels.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

// These tests take a text map through a WAD on disk and back, once with a level that fits and
// twice with text built to break the loader's assumptions. A level is generated or its text put
// together, stored as the TEXTMAP lump between a map header and ENDMAP, and then opened again as a
// Wad_file and handed to LoadLevel. The results land in globals: the object lists, the format, the
// namespace and the counters of bad references. SetUp therefore remembers the options and the
// current WAD before changing them, and TearDown puts them back and empties the level.
class UdmfWad : public testing::Test
{
  protected:
    void SetUp() override
    {
        quiet = opt_quiet;
        udmftest = opt_udmftest;
        opt_quiet = true;
        opt_udmftest = true;
        saved_edit = edit_wad;
        bsp = bsp_on_save;
        // With this off, the save test can expect ENDMAP directly behind TEXTMAP.
        bsp_on_save = false;
    }
    void TearDown() override
    {
        edit_wad = saved_edit;
        opt_quiet = quiet;
        opt_udmftest = udmftest;
        bsp_on_save = bsp;
        Level_namespace.clear();
        M_ClearFeatures();
        BA_ClearAll();
    }

    bool quiet = false, udmftest = false, bsp = false;
    Wad_file *saved_edit = nullptr;
    TempDir tmp;
};

TEST_F(UdmfWad, LargeLevelSavesAndLoadsBack)
{
    MakeRandomUdmfLevel(11, 200, 300, 400, 300, 40, true);
    Level_format = MAPF_UDMF;
    Level_namespace = "zdoom";
    std::string original = DescribeLevel();
    std::string text = WriteUdmfText();
    // More than 65536 bytes, so the text cannot be read in one small piece and the reader has to
    // move on repeatedly.
    ASSERT_GT(text.size(), 16384u * 4);

    std::string path = tmp.file("udmf.wad");
    edit_wad = Wad_file::Open(path.c_str(), 'w');
    ASSERT_TRUE(edit_wad);
    ASSERT_TRUE(SaveLevel("MAP01"));
    // The WAD is closed before the file is read back by other means, and the global keeps no
    // pointer to the deleted object.
    delete edit_wad;
    edit_wad = nullptr;

    std::string bytes = ReadFile(path);
    disk_wad_t disk = ParseWad(bytes);
    ASSERT_GE(disk.entries.size(), 3u);
    EXPECT_EQ(disk.entries[0].name, "MAP01");
    EXPECT_EQ(disk.entries[1].name, "TEXTMAP");
    EXPECT_EQ(disk.entries[2].name, "ENDMAP");
    EXPECT_EQ(disk.entries[2].length, 0);
    // The lump must match the writer's text byte for byte, so saving may neither add nor convert
    // anything.
    EXPECT_EQ(EntryData(bytes, disk.entries[1]), text);

    // Cleared so that the "zdoom" expected after loading can only come from the lump.
    Level_namespace.clear();
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);
    ASSERT_EQ(wad->LevelFormat(wad->LevelFind("MAP01")), MAPF_UDMF);
    LoadLevel(wad.get(), wad->LevelFind("MAP01"));
    EXPECT_EQ(Level_format, MAPF_UDMF);
    EXPECT_EQ(Level_namespace, "zdoom");
    EXPECT_EQ(bad_vertex_refs + bad_sidedef_refs + bad_sector_refs, 0);
    EXPECT_EQ(DescribeLevel(), original);
}

TEST_F(UdmfWad, BadReferencesAreRepairedAndCounted)
{
    std::string text = "namespace = \"doom\";\n"
                       "vertex { x = 0; y = 0; } vertex { x = 64; y = 0; }\n"
                       "sector { texturefloor = \"FLAT1\"; }\n";
    for (int i = 0; i < 10; i++)
        text += "sidedef { sector = 0; }\n";
    // Sidedef 10 names sector 5 where only sector 0 exists, linedef 0 names sidedef 99 of eleven,
    // and linedef 1 names vertex 7 of two.
    text += "sidedef { sector = 5; }\n"
            "linedef { v1 = 0; v2 = 1; sidefront = 99; }\n"
            "linedef { v1 = 1; v2 = 7; sidefront = 1; sideback = 2; }\n";
    for (int i = 3; i < 11; i++)
        text += "linedef { v1 = 0; v2 = 1; sidefront = " + std::to_string(i) + "; }\n";
    std::string path = tmp.file("bad.wad");
    WriteFile(path, BuildWad({{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}));

    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);
    LogWatch log;
    LoadLevel(wad.get(), 0);
    EXPECT_EQ(LineDefs[0]->right, 0);
    EXPECT_EQ(SideDefs[10]->sector, 0);
    // Both ends are replaced although v1 = 1 was valid: the pair 1 and 7 becomes 0 and 1.
    EXPECT_EQ(LineDefs[1]->start, 0);
    EXPECT_EQ(LineDefs[1]->end, 1);
    EXPECT_EQ(bad_sidedef_refs, 1);
    EXPECT_EQ(bad_sector_refs, 1);
    EXPECT_EQ(bad_vertex_refs, 1);
    // The absent sideback reads as -1, which means no side and is not counted as bad.
    EXPECT_TRUE(log.Has("WARNING: linedef #0 has invalid sidedefs (99 / -1)"));
    EXPECT_TRUE(log.Has("WARNING: sidedef #10 has invalid sector (5)"));
}

// An empty text gives an empty level; rubbish made of the format's own words gives some level whose
// every reference fits once loaded.
TEST_F(UdmfWad, EmptyAndRubbishTextLoadSafely)
{
    static const char *const kinds[] = {"thing", "vertex", "linedef", "sidedef", "sector", "foo"};
    static const char *const keys[] = {"v1", "v2", "sidefront", "sideback", "sector", "x", "y", "type"};
    // Among these are an integer too large for 32 bits, a number beyond the range of a double, and
    // a string where numbers belong.
    static const char *const values[] = {"7",      "-3",    "0",   "1",    "99999999999",
                                         "\"AB\"", "1e999", "nan", "false"};
    static const char *const noise[] = {"{", "}", "=", ";", "/* */", "// x\n", "\n", "\xff", "\"", "*/"};
    std::mt19937 rng(5);
    // The array is taken by reference so that sizeof sees its full length; a pointer would give a
    // wrong count.
    auto any = [&](auto &list) { return std::string(list[rng() % (sizeof(list) / sizeof(list[0]))]); };
    std::string rubbish;
    while (rubbish.size() < 60000)
    {
        rubbish += any(kinds) + " {\n";
        for (int n = rng() % 6; n > 0; n--)
            rubbish += any(keys) + " = " + any(values) + ";" + (rng() % 8 ? " " : any(noise)) + "\n";
        // About one block in five gets noise instead of its closing brace and runs into the next
        // one.
        rubbish += rng() % 5 ? "}\n" : any(noise);
    }

    std::string path = tmp.file("odd.wad");
    WriteFile(path, BuildWad({{"MAP01", ""},
                              {"TEXTMAP", ""},
                              {"ENDMAP", ""},
                              {"MAP02", "head"},
                              {"TEXTMAP", rubbish},
                              {"ENDMAP", ""}}));
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);

    LoadLevel(wad.get(), wad->LevelFind("MAP01"));
    EXPECT_EQ(Level_format, MAPF_UDMF);
    EXPECT_EQ(NumThings + NumVertices + NumLineDefs + NumSideDefs + NumSectors, 0);

    LoadLevel(wad.get(), wad->LevelFind("MAP02"));
    EXPECT_EQ(std::string(HeaderData.begin(), HeaderData.end()), "head");
    // Without at least one linedef the loop below would check nothing.
    EXPECT_GT(NumLineDefs, 0);
    for (const LineDef *l : LineDefs)
    {
        EXPECT_TRUE(is_vertex(l->start) && is_vertex(l->end));
        EXPECT_TRUE(l->right == -1 || is_sidedef(l->right));
        EXPECT_TRUE(l->left == -1 || is_sidedef(l->left));
    }
    for (const SideDef *d : SideDefs)
        EXPECT_TRUE(is_sector(d->sector));
}
