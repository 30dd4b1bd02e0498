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
    ASSERT_EQ(names.size(), 11u + 3 + 11);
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
