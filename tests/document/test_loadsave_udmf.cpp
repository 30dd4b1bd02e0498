// Text maps saved among binary maps in one PWAD: a text map replaced in place keeps its place in the
// directory and leaves nothing of its old copy behind, and every map loads back through LoadLevel as
// it was saved.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "document/m_features.h"
#include "support/level_builder.h"
#include "support/test_support.h"
#include "support/udmf_levels.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

struct MixedWad : public testing::Test
{
    TestLevelGuard guard;
    TempDir tmp;
    bool quiet = opt_quiet, udmftest = opt_udmftest, on_save = bsp_on_save;
    Wad_file *saved_edit = edit_wad;

    MixedWad()
    {
        opt_quiet = true;
        opt_udmftest = true;
        bsp_on_save = false;
    }
    ~MixedWad() override
    {
        if (edit_wad != saved_edit) delete edit_wad;
        edit_wad = saved_edit;
        opt_quiet = quiet;
        opt_udmftest = udmftest;
        bsp_on_save = on_save;
        Level_namespace.clear();
        M_ClearFeatures();
    }

    // The TEXTMAP text of a room of n sides, with a namespace statement when ns is not empty.
    static std::string RoomText(int n, const char *ns)
    {
        BinaryRoom(n, 0);
        Level_namespace = ns;
        std::string text = WriteUdmfText();
        if (!*ns)
        {
            size_t at = text.find("namespace");
            if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
        }
        return text;
    }

    // A binary room of n sides, the thing at (x, 0).
    static void BinaryRoom(int n, int x)
    {
        TestLevel_Clear();
        Level_format = MAPF_Doom;
        int sec = TestLevel_AddSector(0, 128, 160);
        for (int i = 0; i < n; i++)
            TestLevel_AddVertex(i * 64, (i % 2) * 64 + i);
        for (int i = 0; i < n; i++)
            TestLevel_AddLineDef(i, (i + 1) % n, TestLevel_AddSideDef(sec));
        TestLevel_AddThing(x, 0, 1);
    }
};

} // namespace

TEST_F(MixedWad, TextMapReplacedInPlaceAmongBinaryMaps)
{
    std::string path = tmp.file("mixed.wad");
    edit_wad = Wad_file::Open(path.c_str(), 'w');
    ASSERT_TRUE(edit_wad);

    BinaryRoom(4, 32);
    ASSERT_TRUE(SaveLevel("MAP01"));
    std::string map01 = DescribeLevel();

    MakeRandomUdmfLevel(7, 60, 90, 120, 90, 12, true);
    Level_format = MAPF_UDMF;
    Level_namespace = "zdoom";
    ASSERT_TRUE(SaveLevel("MAP02"));

    BinaryRoom(6, -48);
    ASSERT_TRUE(SaveLevel("MAP03"));
    std::string map03 = DescribeLevel();

    // the text map again from the file, changed, saved over itself
    LoadLevel(edit_wad, edit_wad->LevelFind("MAP02"));
    ASSERT_EQ(Level_format, MAPF_UDMF);
    ASSERT_GT(NumThings, 0);
    Things[0]->x += 4096 * 3 + 512; // a fraction the text format keeps
    ASSERT_TRUE(SaveLevel("MAP02"));
    std::string map02 = DescribeLevel();

    std::vector<std::string> names;
    for (int i = 0; i < edit_wad->NumLumps(); i++)
        names.push_back(edit_wad->GetLump((int16_t)i)->Name());
    ASSERT_EQ(names.size(), 11u + 3 + 11 + 1); // and the project lump
    EXPECT_EQ(names[0], "MAP01");
    EXPECT_EQ(std::vector<std::string>(names.begin() + 11, names.begin() + 14),
              (std::vector<std::string>{"MAP02", "TEXTMAP", "ENDMAP"}));
    EXPECT_EQ(names[14], "MAP03");
    EXPECT_EQ(std::count(names.begin(), names.end(), "TEXTMAP"), 1);

    delete edit_wad;
    edit_wad = nullptr;
    Level_namespace.clear();

    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(wad);
    ASSERT_EQ(wad->LevelCount(), 3);
    struct
    {
        const char *name;
        map_format_e format;
        const std::string &level;
    } maps[] = {{"MAP01", MAPF_Doom, map01}, {"MAP02", MAPF_UDMF, map02}, {"MAP03", MAPF_Doom, map03}};
    for (auto &m : maps)
    {
        LoadLevel(wad.get(), wad->LevelFind(m.name));
        EXPECT_EQ(Level_format, m.format) << m.name;
        EXPECT_EQ(DescribeLevel(), m.level) << m.name;
        EXPECT_EQ(bad_vertex_refs + bad_sidedef_refs + bad_sector_refs, 0) << m.name;
        if (m.format == MAPF_UDMF)
        {
            EXPECT_EQ(Level_namespace, "zdoom");
        }
    }
}

// A text map without ENDMAP ends before the next map's header: loading it says so, and saving it
// neither takes the next map along nor drops it.
TEST_F(MixedWad, TextMapWithoutEndmapEndsBeforeTheNextMap)
{
    std::string path = tmp.file("noend.wad");
    WriteFile(path, BuildWad({{"MAP01", ""},
                              {"TEXTMAP", RoomText(4, "doom")},
                              {"MAP02", ""},
                              {"TEXTMAP", RoomText(6, "doom")},
                              {"ENDMAP", ""},
                              {"MAP03", ""},
                              {"TEXTMAP", RoomText(5, "doom")}}));
    edit_wad = Wad_file::Open(path.c_str(), 'a');
    ASSERT_TRUE(edit_wad);
    ASSERT_EQ(edit_wad->LevelCount(), 3);
    EXPECT_EQ(edit_wad->LevelLastLump(0), 1);
    EXPECT_EQ(edit_wad->LevelLastLump(2), 6); // the last lump of the file
    LoadLevel(edit_wad, edit_wad->LevelFind("MAP02"));
    std::string map02 = DescribeLevel();

    LogWatch log;
    LoadLevel(edit_wad, edit_wad->LevelFind("MAP01"));
    EXPECT_TRUE(log.Has("map MAP01 has no ENDMAP"));
    ASSERT_TRUE(SaveLevel("MAP01"));

    std::vector<std::string> names;
    for (int i = 0; i < edit_wad->NumLumps(); i++)
        names.push_back(edit_wad->GetLump((int16_t)i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"MAP01", "TEXTMAP", "ENDMAP", "MAP02", "TEXTMAP", "ENDMAP",
                                               "MAP03", "TEXTMAP", "__VARNEL"}));
    delete edit_wad;
    edit_wad = nullptr;
    std::unique_ptr<Wad_file> back(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_EQ(back->LevelCount(), 3);
    LoadLevel(back.get(), back->LevelFind("MAP02"));
    EXPECT_EQ(DescribeLevel(), map02);
}

// The lumps a text map has between TEXTMAP and ENDMAP (BEHAVIOR, SCRIPTS, DIALOGUE, anything else) are
// saved with it, in their order and with their bytes; only the old node lump is left to the node
// builder.
TEST_F(MixedWad, TextMapKeepsItsOtherLumpsInOrder)
{
    const std::vector<test_lump_t> extras = {{"SCRIPTS", "script 1 OPEN { }"},
                                             {"BEHAVIOR", std::string("ACS\0\x01", 5)},
                                             {"DIALOGUE", "talk"},
                                             {"ZNODES", "stale"},
                                             {"SNDINFO", ""}};
    std::vector<test_lump_t> lumps = {{"MAP01", ""}, {"TEXTMAP", RoomText(4, "zdoom")}};
    lumps.insert(lumps.end(), extras.begin(), extras.end());
    lumps.push_back({"ENDMAP", ""});
    std::string path = tmp.file("extras.wad");
    WriteFile(path, BuildWad(lumps));
    edit_wad = Wad_file::Open(path.c_str(), 'a');
    ASSERT_TRUE(edit_wad);
    LoadLevel(edit_wad, 0);
    ASSERT_EQ(Level_format, MAPF_UDMF);
    Things[0]->x += 4096;
    ASSERT_TRUE(SaveLevel("MAP01"));

    delete edit_wad;
    edit_wad = nullptr;
    std::unique_ptr<Wad_file> back(Wad_file::Open(path.c_str(), 'r'));
    std::vector<std::string> got;
    for (int16_t k = 2; k < back->NumLumps(); k++)
    {
        char *data = nullptr;
        int len = W_LoadLumpData(back->GetLump(k), &data);
        got.push_back(std::string(back->GetLump(k)->Name()) + "=" + std::string(data, (size_t)len));
        W_FreeLumpData(&data);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"SCRIPTS=script 1 OPEN { }", "BEHAVIOR=" + extras[1].data,
                                             "DIALOGUE=talk",
                                             "SNDINFO=", "ENDMAP=", "__VARNEL=# Varnel project info\n"}));
}

// The namespace belongs to the map it came with: a text map without a namespace statement loaded after
// one with "Doom" has none, and so has a binary map.
TEST_F(MixedWad, NamespaceIsResetByEveryLoad)
{
    std::string path = tmp.file("ns.wad");
    WriteFile(path, BuildWad({{"MAP01", ""},
                              {"TEXTMAP", RoomText(4, "Doom")},
                              {"ENDMAP", ""},
                              {"MAP02", ""},
                              {"TEXTMAP", RoomText(4, "")},
                              {"ENDMAP", ""}}));
    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_EQ(w->LevelCount(), 2);
    LoadLevel(w.get(), 0);
    EXPECT_EQ(Level_namespace, "Doom");
    LoadLevel(w.get(), 1);
    EXPECT_EQ(Level_namespace, "");

    LoadLevel(w.get(), 0);
    BinaryRoom(4, 0);
    edit_wad = Wad_file::Open(tmp.file("bin.wad").c_str(), 'w');
    ASSERT_TRUE(SaveLevel("MAP01"));
    LoadLevel(edit_wad, 0);
    EXPECT_EQ(Level_namespace, "");
}
