// The shipped definitions against the games' own tables (tests/fixtures/engine_tables: the sprite names
// of Heretic, Hexen and Strife, the Strife line types with their triggers, the Hexen and Strife things
// with sprite, radius, solidity and ceiling placement) and, for DOOM and DOOM II, against the sprites
// and pictures of the Freedoom IWADs.
#include "document/e_basis.h"
#include "document/m_loadsave.h"
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/def_files.h"
#include "support/level_builder.h"
#include "support/pic_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::string TablePath(const char *name)
{
    return std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/engine_tables/" + name;
}

// The rows of a tab-separated table after its header row, each split into its columns.
std::vector<std::vector<std::string>> ReadTable(const char *name)
{
    std::ifstream in(TablePath(name));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
    {
        std::vector<std::string> cols;
        std::stringstream ss(line);
        std::string col;
        while (std::getline(ss, col, '\t'))
            cols.push_back(col);
        rows.push_back(cols);
    }
    return rows;
}

std::set<std::string> ReadSpriteList(const char *name)
{
    std::ifstream in(TablePath(name));
    std::set<std::string> names;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) names.insert(line);
    return names;
}

// The four-letter names of the sprite lumps of an IWAD; empty when it is not installed.
std::set<std::string> IwadSprites(const char *iwad)
{
    std::set<std::string> names;
    std::string path = FreedoomPath(iwad);
    if (path.empty()) return names;
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    if (!wad) return names;
    for (int16_t k : wad->Sprites())
        names.insert(std::string(wad->GetLump(k)->Name()).substr(0, 4));
    return names;
}

bool IsBuiltinSprite(const char *sprite)
{
    for (const char *b : {"NULL", "_LYT", "_MSP", "DOGS"})
        if (strcmp(sprite, b) == 0) return true;
    return false;
}

bool IsUnknown(const char *desc)
{
    return strncmp(desc, "UNKNOWN", 7) == 0;
}

class EngineTables : public testing::Test
{
  protected:
    void SetUp() override
    {
        opt_quiet = true;
        install_dir = VARNEL_BINARY_DIR;
    }
    TempInstall inst_; // an empty home, so only the shipped files are seen
};

} // namespace

TEST_F(EngineTables, EveryThingSpriteIsOneOfItsGamesSprites)
{
    struct Game
    {
        const char *game;
        std::set<std::string> sprites;
    };
    std::vector<Game> games = {{"heretic", ReadSpriteList("heretic_sprites.txt")},
                               {"hexen", ReadSpriteList("hexen_sprites.txt")},
                               {"strife", ReadSpriteList("strife_sprites.txt")}};
    for (const Game &g : games)
        ASSERT_GT(g.sprites.size(), 100u) << g.game;
    std::set<std::string> fd1 = IwadSprites("freedoom1.wad"), fd2 = IwadSprites("freedoom2.wad");
    if (!fd1.empty()) games.push_back({"doom", fd1}), games.push_back({"freedoom1", fd1});
    if (!fd2.empty()) games.push_back({"doom2", fd2}), games.push_back({"freedoom2", fd2});

    int checked = 0;
    for (const Game &g : games)
    {
        const char *base = M_GetBaseGame(g.game);
        for (const char *port : {"vanilla", "boom", "mbf", "zdoom"})
        {
            if (!M_PortFitsGame(base, port)) continue;
            const int formats = M_PortMapFormats(base, port);
            for (map_format_e f : {MAPF_Doom, MAPF_Hexen, MAPF_UDMF})
            {
                if (!(formats & (1 << f))) continue;
                LoadGameAndPort(g.game, port, f);
                for (const auto &t : thing_type_table)
                {
                    const char *sprite = t.second->sprite;
                    if (IsBuiltinSprite(sprite)) continue;
                    EXPECT_TRUE(g.sprites.count(std::string(sprite).substr(0, 4)))
                        << g.game << " + " << port << " format " << (int)f << ": thing " << t.first
                        << " names " << sprite;
                    checked++;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST_F(EngineTables, StrifeDefinesExactlyTheLineTypesItsEngineHandlesWithTheirTriggers)
{
    LoadGameAndPort("strife", "vanilla");
    std::set<int> handled;
    for (const auto &row : ReadTable("strife_line_triggers.tsv"))
    {
        const int type = std::stoi(row[0]);
        const std::string &trigger = row[1];
        handled.insert(type);
        const char *desc = M_LineTypeInfo(type)->desc;
        ASSERT_FALSE(IsUnknown(desc)) << "line type " << type;
        // Descriptions open with their trigger, in lower case for a type that needs no tag; scrollers
        // and the force field have none.
        if (trigger == "special")
            EXPECT_FALSE(desc[0] && strchr("WSGD", desc[0]) && (desc[1] == '1' || desc[1] == 'R') &&
                         desc[2] == ' ')
                << type << ": " << desc;
        else
        {
            std::string opening = std::string(desc).substr(0, trigger.size() + 1);
            for (char &c : opening)
                c = (char)toupper((unsigned char)c);
            EXPECT_EQ(opening, trigger + " ") << type << ": " << desc;
        }
    }
    EXPECT_EQ(handled.size(), 232u);
    for (const auto &entry : line_type_table)
        EXPECT_TRUE(entry.first == 0 || handled.count(entry.first)) // 0 names the line without a special
            << "line type " << entry.first << " is not one of Strife's: " << entry.second->desc;
}

TEST_F(EngineTables, HexenAndStrifeThingsHaveTheEnginesSpriteSizeAndPlacement)
{
    struct Case
    {
        const char *game, *table;
        map_format_e format;
    };
    for (const Case &c :
         {Case{"hexen", "hexen_things.tsv", MAPF_Hexen}, Case{"strife", "strife_things.tsv", MAPF_Doom}})
    {
        LoadGameAndPort(c.game, "vanilla", c.format);
        std::set<int> seen;
        auto rows = ReadTable(c.table);
        ASSERT_GT(rows.size(), 200u) << c.table;
        for (const auto &row : rows)
        {
            const int type = std::stoi(row[0]);
            if (!seen.insert(type).second)
                continue; // the game spawns the first row of a number; later ones are never reached
            const std::string &sprite = row[1];
            const int radius = std::stoi(row[2]);
            const bool drawn = row[3] == "1";
            const thing_type_c *info = M_ThingTypeInfo(type);
            SCOPED_TRACE(std::string(c.game) + " thing " + row[0] + " (" + info->desc + ")");
            ASSERT_FALSE(IsUnknown(info->desc));
            // A thing the game never draws may show the editor's marker instead.
            if (!(strcmp(info->sprite, "NULL") == 0 && !drawn))
            {
                EXPECT_EQ(std::string(info->sprite).substr(0, 4), sprite);
            }
            // A radius of 0 still needs a box to pick the thing by.
            if (radius > 0)
                EXPECT_EQ(info->radius, radius);
            else
                EXPECT_GT(info->radius, 0);
            // What the stuck-things check and the 3D view read: only solid things block, and things
            // that spawn on the ceiling hang from it.
            EXPECT_EQ((info->flags & TF_NONBLOCKING) == 0, row[4] == "1");
            EXPECT_EQ((info->flags & TF_ON_CEILING) != 0, row[5] == "1");
        }
    }
}

// Every thing the Freedoom maps place has a picture, not the unknown-sprite marker.
TEST_F(EngineTables, EveryThingOfFreedoomsMapsGetsAPicture)
{
    for (const char *game : {"freedoom1", "freedoom2"})
    {
        std::string path = FreedoomPath((std::string(game) + ".wad").c_str());
        if (path.empty()) continue;
        std::set<int> placed;
        {
            std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
            ASSERT_NE(wad, nullptr);
            TestLevelGuard guard;
            for (int16_t lev = 0; lev < wad->LevelCount(); lev++)
            {
                LoadLevel(wad.get(), lev);
                for (const Thing *t : Things)
                    placed.insert(t->type);
            }
        }
        ASSERT_GT(placed.size(), 50u) << game;

        TestWads wads;
        ASSERT_NE(wads.AddFile(path), nullptr);
        PAL_ReadPlaypalLump();
        for (const char *port : {"vanilla", "boom", "zdoom"})
        {
            LoadGameAndPort(game, port);
            W_FlushSprites();
            for (int type : placed)
                EXPECT_NE(W_GetSprite(type), nullptr) << game << " + " << port << ": thing " << type;
        }
        W_FlushSprites();
        M_ResetDefinitions();
    }
}

// The browser files every picture of the Freedoom IWADs under a group of its own: none is left to "Other".
TEST_F(EngineTables, EveryFreedoomFlatAndTextureHasABrowserGroup)
{
    for (const char *game : {"freedoom1", "freedoom2"})
    {
        std::string path = FreedoomPath((std::string(game) + ".wad").c_str());
        if (path.empty()) continue;
        auto wads = std::make_unique<TestWads>();
        Wad_file *wad = wads->AddFile(path);
        ASSERT_NE(wad, nullptr);
        LoadGameAndPort(game, "vanilla");
        int flats = 0;
        for (int16_t k : wad->Flats())
        {
            const char *name = wad->GetLump(k)->Name();
            EXPECT_NE(M_FlatGroupOf(name), '-') << game << " flat " << name;
            flats++;
        }
        EXPECT_GT(flats, 200) << game;
        W_ReloadTextures();
        EXPECT_GT(texture_cache.size(), 800u) << game;
        for (const auto &t : texture_cache)
            EXPECT_NE(M_TextureGroupOf(t.first.c_str()), '-') << game << " texture " << t.first;
        M_ResetDefinitions();
        wads.reset();
        W_ReloadTextures(); // no WAD is open: the cache ends empty
    }
}
