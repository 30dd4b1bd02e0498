// The shipped definitions know everything the Freedoom IWADs place in their maps: every thing type
// under the game freedoom1 or freedoom2, and every line special and sector type under the port that
// supports it (vanilla, Boom with its generalised types, or the ZDoom family).
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "support/def_files.h"
#include "support/level_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{

// The type numbers used by the maps of one IWAD.
struct MapUse
{
    std::set<int> things, specials, sectors;
    int maps = 0;
};

// Loads every map of the IWAD with the map loader and collects the numbers its objects use.
bool ScanIWAD(const std::string &path, MapUse *use)
{
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    if (!wad) return false;
    TestLevelGuard guard;
    for (int16_t lev = 0; lev < wad->LevelCount(); lev++)
    {
        LoadLevel(wad.get(), lev);
        use->maps++;
        for (const Thing *t : Things)
            use->things.insert(t->type);
        for (const LineDef *L : LineDefs)
            use->specials.insert(L->type);
        for (const Sector *S : Sectors)
            use->sectors.insert(S->type);
    }
    return true;
}

bool IsUnknown(const char *desc)
{
    return strncmp(desc, "UNKNOWN", 7) == 0;
}

// The special has a description of its own or lies in a generalised range while those are on.
bool LineTypeKnown(int special)
{
    if (!IsUnknown(M_LineTypeInfo(special)->desc)) return true;
    if (!feature_set.gen_types) return false;
    for (int i = 0; i < gen_line_count; i++)
    {
        const gen_line_c &g = gen_line_table[i];
        if (special >= g.base && special < g.base + g.length && g.num_fields > 0) return true;
    }
    return false;
}

// The sector type's description, read through the basic-type mask of generalised sectors.
bool SectorTypeKnown(int type)
{
    int basic = feature_set.gen_sectors == 1   ? (type & 31)
                : feature_set.gen_sectors == 2 ? (type & 255)
                                               : type;
    return !IsUnknown(M_SectorTypeInfo(basic)->desc);
}

class FreedoomCoverage : public testing::TestWithParam<const char *>
{
  protected:
    void SetUp() override
    {
        opt_quiet = true;
        install_dir = VARNEL_BINARY_DIR;
    }
    TempInstall inst_; // an empty home, so only the shipped files are seen
};

TEST_P(FreedoomCoverage, EveryPlacedThingSpecialAndSectorTypeIsDefined)
{
    const char *game = GetParam();
    std::string path = FreedoomPath((std::string(game) + ".wad").c_str());
    if (path.empty()) GTEST_SKIP() << game << ".wad is not installed";

    MapUse use;
    ASSERT_TRUE(ScanIWAD(path, &use));
    ASSERT_GT(use.maps, 0);

    // The game's own definitions know every thing; vanilla adds none.
    LoadGameAndPort(game, "vanilla");
    for (int t : use.things)
        EXPECT_FALSE(IsUnknown(M_ThingTypeInfo(t)->desc)) << "thing type " << t << " under " << game;

    // A special or sector type may need a port: each is looked up in the ports in turn.
    std::set<int> specials_left(use.specials), sectors_left(use.sectors);
    specials_left.erase(0);
    const char *ports[3] = {"vanilla", "boom", "zdoom"};
    for (int p = 0; p < 3; p++)
    {
        LoadGameAndPort(game, ports[p]);
        for (auto it = specials_left.begin(); it != specials_left.end();)
        {
            it = LineTypeKnown(*it) ? specials_left.erase(it) : std::next(it);
        }
        for (auto it = sectors_left.begin(); it != sectors_left.end();)
        {
            it = SectorTypeKnown(*it) ? sectors_left.erase(it) : std::next(it);
        }
    }
    for (int s : specials_left)
        ADD_FAILURE() << "line special " << s << " unknown to every port";
    for (int s : sectors_left)
        ADD_FAILURE() << "sector type " << s << " unknown to every port";
}

INSTANTIATE_TEST_SUITE_P(IWADs, FreedoomCoverage, testing::Values("freedoom1", "freedoom2"));

// The generalised specials the maps use decode through the Boom tables into real fields.
TEST_F(FreedoomCoverage, GeneralisedSpecialsDecodeIntoTheirFields)
{
    LoadGameAndPort("freedoom2", "boom");
    ASSERT_GT(feature_set.gen_types, 0);
    ASSERT_EQ(feature_set.gen_sectors, 1);

    struct Case
    {
        int special;
        const char *range;
        const char *field;
        const char *value;
    };
    const Case cases[] = {
        {0x3E11, "Door", "Trigger", "WR"}, // freedoom1: a door special packed in the door range
        {0x3E11, "Door", "Delay", "9 s"},
        {0x3413, "Lift", "Trigger", "SR"}, // freedoom2
        {0x6000 + 0x40 + 1, "Floor", "Direction", "Up"},
        {0x3800 + (3 << 6), "Locked door", "Lock", "Yellow card"},
    };
    for (const Case &c : cases)
    {
        const gen_line_c *range = nullptr;
        for (int i = 0; i < gen_line_count; i++)
            if (c.special >= gen_line_table[i].base &&
                c.special < gen_line_table[i].base + gen_line_table[i].length)
            {
                range = &gen_line_table[i];
                break;
            }
        ASSERT_NE(range, nullptr) << c.special;
        EXPECT_EQ(range->name, c.range) << c.special;

        const gen_field_c *field = nullptr;
        for (int f = 0; f < range->num_fields; f++)
            if (range->fields[f].name == c.field) field = &range->fields[f];
        ASSERT_NE(field, nullptr) << c.field;
        int v = ((c.special - range->base) & field->mask) >> field->shift;
        ASSERT_LT(v, field->num_keywords);
        EXPECT_EQ(field->keywords[v], c.value) << c.special << " " << c.field;
    }
}

} // namespace
