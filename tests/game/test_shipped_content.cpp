// What the rest of the editor relies on in the shipped definition files: the group letters the
// thing checks read, the features each port switches on, the argument names of the Hexen-style
// specials, the shape of the generalised line tables, and the port records of the project dialog.
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "support/def_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace
{

class ShippedContent : public testing::Test
{
  protected:
    void SetUp() override
    {
        opt_quiet = true;
        install_dir = VARNEL_BINARY_DIR; // the copies beside the built program; the home stays empty
    }

    TempInstall inst_;
};

TEST_F(ShippedContent, EveryGameHasPlayerStartsAndMonstersInTheGroupsTheChecksRead)
{
    struct Case
    {
        const char *game;
        int monster;
    };
    const Case cases[] = {{"doom", 3001},  {"doom2", 66},  {"freedoom1", 3004}, {"freedoom2", 64},
                          {"heretic", 66}, {"hexen", 107}, {"strife", 3002}};
    for (const Case &c : cases)
    {
        LoadGameAndPort(c.game, "vanilla", strcmp(c.game, "hexen") == 0 ? MAPF_Hexen : MAPF_Doom);
        for (int start = 1; start <= 4; start++)
            EXPECT_EQ(M_ThingTypeInfo(start)->group, 'p') << c.game << " start " << start;
        EXPECT_EQ(M_ThingTypeInfo(c.monster)->group, 'm') << c.game;
        EXPECT_GT(M_ThingTypeInfo(c.monster)->radius, 0) << c.game;
        EXPECT_STRNE(game_misc.sky_flat, "") << c.game;
    }
}

// A thing line that lost a column shifts the rest: the sprite lands in the radius (0), the
// description in the sprite, or a number in the scale.  Every shipped thing must read whole.
TEST_F(ShippedContent, EveryThingLineReadsWithAllItsColumns)
{
    const char *games[] = {"doom2", "heretic", "hexen", "strife"};
    for (const char *game : games)
    {
        LoadGameAndPort(game, "vanilla", strcmp(game, "hexen") == 0 ? MAPF_Hexen : MAPF_Doom);
        EXPECT_GT(thing_type_table.size(), 90u) << game;
        for (const auto &entry : thing_type_table)
        {
            const thing_type_c *info = entry.second;
            SCOPED_TRACE(std::string(game) + " thing " + std::to_string(entry.first));
            EXPECT_GT(info->radius, 0);
            EXPECT_FLOAT_EQ(info->scale, 1.0f);
            const size_t len = strlen(info->sprite);
            EXPECT_TRUE(len >= 4 && len <= 5) << info->sprite;
            for (size_t i = 0; i < len; i++)
                EXPECT_TRUE(isupper((unsigned char)info->sprite[i]) ||
                            isdigit((unsigned char)info->sprite[i]))
                    << info->sprite;
        }
    }
}

TEST_F(ShippedContent, StartsAndPolyobjectSpotsOfHexenAndStrife)
{
    // Hexen: eight player starts carry the arrival position of Teleport_NewMap in their first
    // argument; the polyobject spots are special things that may sit outside the map.
    LoadGameAndPort("hexen", "vanilla", MAPF_Hexen);
    for (int type : {1, 2, 3, 4, 9100, 9101, 9102, 9103})
    {
        EXPECT_EQ(M_ThingTypeInfo(type)->group, 'p') << type;
        EXPECT_STREQ(M_ThingTypeInfo(type)->args[0], "position") << type;
    }
    EXPECT_EQ(M_ThingTypeInfo(11)->group, 'p');
    for (int type : {3000, 3001, 3002})
    {
        EXPECT_EQ(M_ThingTypeInfo(type)->group, 'x') << type;
        EXPECT_TRUE(M_ThingTypeInfo(type)->flags & TF_VOID_OK) << type;
        EXPECT_NE(strstr(M_ThingTypeInfo(type)->desc, "Polyobject"), nullptr) << type;
    }

    // Strife: eight player starts and ten arrival spots that the exits name by their tag.
    LoadGameAndPort("strife", "vanilla", MAPF_Doom);
    for (int type = 1; type <= 8; type++)
        EXPECT_EQ(M_ThingTypeInfo(type)->group, 'p') << type;
    for (int type = 118; type <= 127; type++)
        EXPECT_EQ(M_ThingTypeInfo(type)->group, 'p') << type;
    EXPECT_EQ(M_ThingTypeInfo(9)->group, 'm'); // a rebel, where DOOM has a former sergeant
    EXPECT_EQ(M_ThingTypeInfo(13)->group, 'k');
    EXPECT_NE(strstr(M_LineTypeInfo(182)->desc, "glass"), nullptr);
    EXPECT_NE(strstr(M_LineTypeInfo(52)->desc, "tag"), nullptr);
    EXPECT_EQ(M_TextureGroupOf("SKYMNT01"), 'u');
    EXPECT_EQ(M_FlatGroupOf("F_SKY001"), 'u');

    // Heretic keeps DOOM's keyed doors but its third key is green.
    LoadGameAndPort("heretic", "vanilla", MAPF_Doom);
    EXPECT_NE(strstr(M_LineTypeInfo(28)->desc, "green"), nullptr);
    EXPECT_NE(strstr(M_LineTypeInfo(26)->desc, "blue"), nullptr);
}

TEST_F(ShippedContent, EachPortSwitchesOnItsOwnFeatures)
{
    struct Case
    {
        const char *game, *port;
        map_format_e format;
        int gen_types, gen_sectors, friend_flag, strife_flags, tag_666, medusa_fixed;
    };
    const Case cases[] = {
        {"doom2", "vanilla", MAPF_Doom, 0, 0, 0, 0, 1, 0},
        {"doom2", "boom", MAPF_Doom, 1, 1, 0, 0, 1, 1},
        {"doom2", "mbf", MAPF_Doom, 1, 1, 1, 0, 1, 1},
        {"doom2", "zdoom", MAPF_Doom, 1, 1, 1, 0, 1, 1},
        {"doom2", "zdoom", MAPF_UDMF, 0, 2, 1, 0, 1, 1},
        {"hexen", "zdoom", MAPF_Hexen, 0, 2, 1, 0, 0, 1},
        {"strife", "vanilla", MAPF_Doom, 0, 0, 0, 1, 0, 0},
        {"heretic", "vanilla", MAPF_Doom, 0, 0, 0, 0, 2, 0},
        {"heretic", "zdoom", MAPF_Hexen, 0, 2, 1, 0, 2, 1},
    };
    for (const Case &c : cases)
    {
        LoadGameAndPort(c.game, c.port, c.format);
        SCOPED_TRACE(std::string(c.game) + " + " + c.port + " format " + std::to_string((int)c.format));
        EXPECT_EQ(feature_set.gen_types != 0, c.gen_types != 0);
        EXPECT_EQ(feature_set.gen_sectors, c.gen_sectors);
        EXPECT_EQ(feature_set.friend_flag != 0, c.friend_flag != 0);
        EXPECT_EQ(feature_set.strife_flags != 0, c.strife_flags != 0);
        EXPECT_EQ(feature_set.tag_666, c.tag_666); // 2: the ExM8 boss rule of Heretic
        EXPECT_EQ(feature_set.medusa_fixed != 0, c.medusa_fixed != 0);
        EXPECT_EQ(gen_line_count > 0, c.gen_types != 0);
    }
}

TEST_F(ShippedContent, HexenStyleSpecialsNameTheirArguments)
{
    struct Case
    {
        const char *game, *port;
        map_format_e format;
        int special;
        const char *desc, *arg0, *arg3;
    };
    const Case cases[] = {
        {"hexen", "vanilla", MAPF_Hexen, 1, "Polyobj_StartLine", "po_num", nullptr},
        {"hexen", "vanilla", MAPF_Hexen, 13, "Door_LockedRaise", "tag", "lock"},
        {"doom2", "zdoom", MAPF_UDMF, 12, "Door_Raise", "tag", "light_tag"},
        {"doom2", "zdoom", MAPF_Hexen, 160, "Sector_Set3DFloor", "tag", "alpha"},
        {"heretic", "zdoom", MAPF_Hexen, 80, "ACS_Execute", "script", "arg2"},
    };
    for (const Case &c : cases)
    {
        LoadGameAndPort(c.game, c.port, c.format);
        const line_type_c *info = M_LineTypeInfo(c.special);
        ASSERT_STREQ(info->desc, c.desc) << c.game << " + " << c.port;
        EXPECT_STREQ(info->args[0], c.arg0) << c.desc;
        if (c.arg3)
            EXPECT_STREQ(info->args[3], c.arg3) << c.desc;
        else
            EXPECT_EQ(info->args[3], nullptr) << c.desc;
    }

    // A DOOM-format map under the same port keeps the DOOM meaning of the numbers.
    LoadGameAndPort("doom2", "zdoom", MAPF_Doom);
    EXPECT_EQ(std::string(M_LineTypeInfo(12)->desc).rfind("W1 Light", 0), 0u);
}

TEST_F(ShippedContent, EveryGameAndFormatNamesTheLineWithoutASpecial)
{
    // Most lines of a map have type 0: the linedef panel and the browser show its description,
    // which must never be the default record's "UNKNOWN TYPE".
    struct Case
    {
        const char *game, *port;
        map_format_e format;
    };
    const Case cases[] = {
        {"doom2", "vanilla", MAPF_Doom},   {"doom", "boom", MAPF_Doom},      {"doom2", "mbf", MAPF_Doom},
        {"doom2", "zdoom", MAPF_Doom},     {"doom2", "zdoom", MAPF_Hexen},   {"doom2", "zdoom", MAPF_UDMF},
        {"heretic", "vanilla", MAPF_Doom}, {"hexen", "vanilla", MAPF_Hexen}, {"strife", "vanilla", MAPF_Doom},
    };
    for (const Case &c : cases)
    {
        LoadGameAndPort(c.game, c.port, c.format);
        EXPECT_STRNE(M_LineTypeInfo(0)->desc, "UNKNOWN TYPE")
            << c.game << " + " << c.port << ", format " << c.format;
    }
}

TEST_F(ShippedContent, GeneralisedRangesAreDisjointAndOpenWithATriggerField)
{
    LoadGameAndPort("doom2", "boom", MAPF_Doom);
    ASSERT_EQ(gen_line_count, 7);
    for (int i = 0; i < gen_line_count; i++)
    {
        const gen_line_c &g = gen_line_table[i];
        SCOPED_TRACE(g.name);
        // The panel names a generalised type by its first field when it has eight values.
        ASSERT_GT(g.num_fields, 0);
        EXPECT_EQ(g.fields[0].name, "Trigger");
        EXPECT_EQ(g.fields[0].mask, 7);
        EXPECT_EQ(g.fields[0].num_keywords, 8);
        for (int f = 0; f < g.num_fields; f++)
        {
            EXPECT_LT(g.fields[f].mask, g.length) << g.fields[f].name; // every field fits in the range
            EXPECT_LE(g.fields[f].num_keywords, 1 << g.fields[f].bits) << g.fields[f].name;
        }
        for (int j = i + 1; j < gen_line_count; j++)
        {
            const gen_line_c &h = gen_line_table[j];
            EXPECT_TRUE(g.base + g.length <= h.base || h.base + h.length <= g.base) << h.name;
        }
    }
}

TEST_F(ShippedContent, PortRecordsGiveTheGamesAndFormatsOfTheProjectDialog)
{
    EXPECT_TRUE(M_PortFitsGame("doom", "boom"));
    EXPECT_FALSE(M_PortFitsGame("heretic", "boom"));
    EXPECT_FALSE(M_PortFitsGame("hexen", "mbf"));
    EXPECT_TRUE(M_PortFitsGame("hexen", "zdoom"));
    EXPECT_TRUE(M_PortFitsGame("strife", "vanilla"));

    EXPECT_EQ(M_PortMapFormats("hexen", "vanilla"), 1 << MAPF_Hexen);
    EXPECT_EQ(M_PortMapFormats("doom", "vanilla"), 1 << MAPF_Doom);
    EXPECT_EQ(M_PortMapFormats("doom", "mbf"), 1 << MAPF_Doom);
    EXPECT_EQ(M_PortMapFormats("doom", "zdoom"), (1 << MAPF_Doom) | (1 << MAPF_Hexen) | (1 << MAPF_UDMF));
    ASSERT_NE(M_LookupPortDef("zdoom"), nullptr);
    EXPECT_EQ(M_LookupPortDef("zdoom")->udmf_namespace, "ZDoom");

    EXPECT_STREQ(M_GetBaseGame("freedoom1"), "doom");
    EXPECT_STREQ(M_GetBaseGame("freedoom2"), "doom");
    EXPECT_STREQ(M_GetBaseGame("hexen"), "hexen");

    int index = -1;
    EXPECT_EQ(M_PortChoices("heretic", &index, "zdoom"), (std::vector<std::string>{"vanilla", "zdoom"}));
    EXPECT_EQ(index, 1);
}

} // namespace
