// Loading and saving maps: record decoding, the reference checks and their fall-backs, vertex trimming,
// shared sidedefs, the Hexen lumps, the place of a replaced level and the conversions of the saver.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/level_builder.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"
#include "support/map_lumps.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

struct map_lumps_t
{
    std::string things, linedefs, sidedefs, vertexes, sectors;
};

std::vector<test_lump_t> DoomMap(const char *name, const map_lumps_t &m)
{
    return {{name, ""},
            {"THINGS", m.things},
            {"LINEDEFS", m.linedefs},
            {"SIDEDEFS", m.sidedefs},
            {"VERTEXES", m.vertexes},
            {"SEGS", ""},
            {"SSECTORS", ""},
            {"NODES", ""},
            {"SECTORS", m.sectors},
            {"REJECT", ""},
            {"BLOCKMAP", ""}};
}

// A square room: four vertices, four one-sided linedefs, one sector.
map_lumps_t SquareRoom()
{
    map_lumps_t m;
    m.things = DoomThing(32, 32, 90, 1, 7);
    for (auto v : {std::pair<int, int>{0, 0}, {0, 128}, {128, 128}, {128, 0}})
        m.vertexes += VertexRec(v.first, v.second);
    for (int i = 0; i < 4; i++)
    {
        m.linedefs += DoomLineDef(i, (i + 1) % 4, 1, 0, 0, i, 0xFFFF);
        m.sidedefs += SideDefRec(0, 0, "-", "-", "STARTAN3", 0);
    }
    m.sectors = SectorRec(0, 128, "FLOOR4_8", "CEIL3_5", 160, 0, 0);
    return m;
}

struct MapTest : public testing::Test
{
    TestLevelGuard guard;
    TempDir tmp;
    bool quiet = opt_quiet;
    Wad_file *saved_edit = edit_wad;
    std::unique_ptr<Wad_file> src;

    bool on_save = bsp_on_save;

    // the saver alone is under test: no node build after each save
    MapTest()
    {
        opt_quiet = true;
        bsp_on_save = false;
    }
    ~MapTest() override
    {
        if (edit_wad != saved_edit) delete edit_wad;
        edit_wad = saved_edit;
        opt_quiet = quiet;
        bsp_on_save = on_save;
    }

    Wad_file *OpenBytes(const std::string &bytes, const char *file = "src.wad")
    {
        WriteFile(tmp.file(file), bytes);
        src.reset(Wad_file::Open(tmp.file(file).c_str(), 'r'));
        return src.get();
    }
    void Load(const std::vector<test_lump_t> &lumps)
    {
        Wad_file *w = OpenBytes(BuildWad(lumps));
        ASSERT_TRUE(w);
        ASSERT_GE(w->LevelCount(), 1);
        LoadLevel(w, 0);
    }
    // A new PWAD as edit_wad.
    void NewEditWad(const char *file = "edit.wad")
    {
        if (edit_wad != saved_edit) delete edit_wad;
        edit_wad = Wad_file::Open(tmp.file(file).c_str(), 'w');
        ASSERT_TRUE(edit_wad);
    }
    std::vector<std::string> EditNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < edit_wad->NumLumps(); i++)
            names.push_back(edit_wad->GetLump((int16_t)i)->Name());
        return names;
    }
    std::string EditLump(const char *name)
    {
        Lump_c *lump = edit_wad->FindLump(name);
        if (!lump) return "<none>";
        char *data = nullptr;
        int len = W_LoadLumpData(lump, &data);
        std::string s(data, (size_t)len);
        W_FreeLumpData(&data);
        return s;
    }
};

} // namespace

TEST_F(MapTest, DoomRecordsDecode)
{
    map_lumps_t m = SquareRoom();
    m.things =
        DoomThing(-1, 5, 0xFFFF, 3004, 0x8007) + DoomThing(1, 2, 3, 4, 5) + "12345"; // 25 bytes: 2 things
    m.sidedefs = SideDefRec(-3, 7, "bigdoor2", "", "", 0) + m.sidedefs.substr(30);
    m.sectors = SectorRec(-8, 200, "", "f_sky1", 255, 9, -5);
    m.linedefs = DoomLineDef(0, 1, 0x1FF, 0xFFFE, -2, 0, 0xFFFF) + m.linedefs.substr(14);
    LogWatch log;
    Load(DoomMap("MAP01", m));

    ASSERT_EQ(NumThings, 2);
    EXPECT_EQ(Things[0]->x, -4096);
    EXPECT_EQ(Things[0]->y, 5 * 4096);
    EXPECT_EQ(Things[0]->angle, 65535);
    EXPECT_EQ(Things[0]->type, 3004);
    EXPECT_EQ(Things[0]->options, 0x8007);
    EXPECT_EQ(Things[0]->height, 0);

    EXPECT_EQ(SideDefs[0]->x_offset, -3);
    EXPECT_EQ(SideDefs[0]->y_offset, 7);
    EXPECT_STREQ(SideDefs[0]->UpperTex(), "BIGDOOR2");
    EXPECT_STREQ(SideDefs[0]->LowerTex(), "-");
    EXPECT_STREQ(SideDefs[0]->MidTex(), "-");
    EXPECT_STREQ(Sectors[0]->FloorTex(), "");
    EXPECT_STREQ(Sectors[0]->CeilTex(), "F_SKY1");
    EXPECT_EQ(Sectors[0]->floor_h, -8);
    EXPECT_EQ(Sectors[0]->light, 255);
    EXPECT_EQ(Sectors[0]->type, 9);
    EXPECT_EQ(Sectors[0]->tag, -5);

    EXPECT_EQ(LineDefs[0]->flags, 0x1FF);
    EXPECT_EQ(LineDefs[0]->type, 0xFFFE);
    EXPECT_EQ(LineDefs[0]->tag, -2);
    EXPECT_EQ(LineDefs[0]->left, -1);
    EXPECT_EQ(bad_sidedef_refs, 0);
    EXPECT_EQ(Level_format, MAPF_Doom);
    EXPECT_EQ(level_modified, 0);
    EXPECT_TRUE(undo_history.empty());
    EXPECT_FALSE(log.Has("Map load problems"));
}

// Name fields are read through a cache of their raw bytes: spellings that differ only in case or after
// the terminating NUL give the one stored name, and emptying the name pool between loads gives no stale
// names.
TEST_F(MapTest, NameFieldsReadTheSameWhateverTheirRawBytes)
{
    map_lumps_t m = SquareRoom();
    m.sidedefs = SideDefRec(0, 0, "-", "-", "STARTAN3", 0);
    m.sidedefs.replace(4, 8, std::string("abc\0zzzz", 8));
    m.sidedefs.replace(12, 8, Name8("ABC"));
    m.sidedefs.replace(20, 8, std::string("Abc\0\0\0\0\0", 8));
    m.sidedefs += m.sidedefs + m.sidedefs + m.sidedefs;
    m.sectors.replace(4, 8, std::string("abc\0qqqq", 8));
    std::vector<test_lump_t> lumps = DoomMap("MAP01", m);

    for (int pass = 0; pass < 2; pass++)
    {
        Load(lumps);
        ASSERT_EQ(NumSideDefs, 4);
        for (const SideDef *sd : SideDefs)
        {
            EXPECT_STREQ(sd->UpperTex(), "ABC") << pass;
            EXPECT_EQ(sd->lower_tex, sd->upper_tex);
            EXPECT_EQ(sd->mid_tex, sd->upper_tex);
        }
        EXPECT_STREQ(Sectors[0]->FloorTex(), "ABC");
        EXPECT_STREQ(Sectors[0]->CeilTex(), "CEIL3_5");

        // the saver writes the stored form, however the name was spelt
        NewEditWad();
        ASSERT_TRUE(SaveLevel("MAP01"));
        EXPECT_EQ(EditLump("SIDEDEFS").substr(4, 24), Name8("ABC") + Name8("ABC") + Name8("ABC"));
        EXPECT_EQ(EditLump("SECTORS").substr(4, 8), Name8("ABC"));

        // other names take the offsets the old ones had
        BA_ClearAll();
        basis_strtab.clear();
        BA_InternString("ZZZZZZZZ");
        BA_InternString("YYYYY");
    }
}

// Bad references are replaced, counted once each and summarised; fall-back objects are made once.
TEST_F(MapTest, BadReferencesAreRepaired)
{
    struct
    {
        const char *what;
        map_lumps_t m;
        int vertex_refs, sidedef_refs, sector_refs;
        int vertices, sidedefs, sectors;
        std::vector<const char *> log_lines;
    } cases[] = {
        {"sector 0xFFFF",
         []
         {
             auto m = SquareRoom();
             m.sidedefs.replace(28, 2, LE16(0xFFFF));
             return m;
         }(),
         0,
         0,
         1,
         4,
         4,
         1,
         {"WARNING: sidedef #0 has invalid sector (65535)"}},
        {"no sectors at all",
         []
         {
             auto m = SquareRoom();
             m.sectors = "";
             m.sidedefs = SideDefRec(0, 0, "-", "-", "X", 3);
             m.linedefs = DoomLineDef(0, 1, 0, 0, 0, 0, 0xFFFF);
             return m;
         }(),
         0,
         0,
         1,
         2,
         1,
         1,
         {"Creating a fallback sector.", "invalid sector (3)"}},
        {"no vertices",
         []
         {
             auto m = SquareRoom();
             m.vertexes = "";
             return m;
         }(),
         4,
         0,
         0,
         2,
         4,
         1,
         {"Creating two fallback vertices.", "linedef #3 has invalid vertices (3 -> 0)"}},
        {"no sidedefs",
         []
         {
             auto m = SquareRoom();
             m.sidedefs = "";
             m.sectors = "";
             return m;
         }(),
         // all four then share the fallback sidedef, which is unpacked into copies
         0,
         4,
         0,
         4,
         4,
         1,
         {"Creating a fallback sector.", "Creating a fallback sidedef.", "invalid sidedefs (3 / -1)"}},
        {"left side past the end",
         []
         {
             auto m = SquareRoom();
             m.linedefs.replace(12, 2, LE16(9));
             return m;
         }(),
         0,
         1,
         0,
         4,
         5,
         1,
         {"linedef #0 has invalid sidedefs (0 / 9)"}},
    };

    for (auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        LogWatch log;
        Load(DoomMap("MAP01", c.m));
        EXPECT_EQ(bad_vertex_refs, c.vertex_refs);
        EXPECT_EQ(bad_sidedef_refs, c.sidedef_refs);
        EXPECT_EQ(bad_sector_refs, c.sector_refs);
        EXPECT_EQ(NumVertices, c.vertices);
        EXPECT_EQ(NumSideDefs, c.sidedefs);
        EXPECT_EQ(NumSectors, c.sectors);
        for (const char *line : c.log_lines)
            EXPECT_EQ(log.Count(line), 1) << line;
        EXPECT_TRUE(log.Has("Map load problems:"));
        for (const LineDef *L : LineDefs)
        {
            EXPECT_TRUE(is_vertex(L->start) && is_vertex(L->end));
            EXPECT_TRUE(is_sidedef(L->right));
            EXPECT_TRUE(L->left == -1 || is_sidedef(L->left));
        }
        for (const SideDef *S : SideDefs)
            EXPECT_TRUE(is_sector(S->sector));
    }

    // the fallback vertices run from vertex 0 to vertex 1
    auto m = SquareRoom();
    m.vertexes = "";
    Load(DoomMap("MAP01", m));
    EXPECT_EQ(Vertices[0]->x, -777 * 4096);
    EXPECT_EQ(Vertices[1]->y, 555 * 4096);
    EXPECT_EQ(LineDefs[2]->start, 0);
    EXPECT_EQ(LineDefs[2]->end, 1);
}

// A linedef from a vertex to itself is a zero-length line, not a bad reference: it is kept as it is,
// nothing is reported at load, and a save writes the file back unchanged.
TEST_F(MapTest, ALinedefFromAVertexToItselfIsKept)
{
    map_lumps_t m = SquareRoom();
    m.linedefs += DoomLineDef(2, 2, 1, 0, 0, 4, 0xFFFF);
    m.sidedefs += SideDefRec(0, 0, "-", "-", "STARTAN3", 0);
    std::vector<test_lump_t> lumps = DoomMap("MAP01", m);
    LogWatch log;
    Load(lumps);
    EXPECT_EQ(bad_vertex_refs + bad_sidedef_refs + bad_sector_refs, 0);
    EXPECT_FALSE(log.Has("Map load problems:"));
    ASSERT_EQ(NumLineDefs, 5);
    EXPECT_EQ(LineDefs[4]->start, 2);
    EXPECT_EQ(LineDefs[4]->end, 2);
    EXPECT_EQ(NumVertices, 4);

    NewEditWad();
    ASSERT_TRUE(SaveLevel("MAP01"));
    for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"})
    {
        std::string want;
        for (auto &l : lumps)
            if (l.name == name) want = l.data;
        EXPECT_EQ(EditLump(name), want) << name;
    }
    // the node builder leaves it out: the room's four walls make the segs
    bsp_on_save = true;
    ASSERT_TRUE(SaveLevel("MAP01"));
    EXPECT_EQ(EditLump("SEGS").size(), 4u * 12);
    EXPECT_EQ(EditLump("LINEDEFS"), lumps[2].data);
}

TEST_F(MapTest, TrailingUnusedVerticesAreRemoved)
{
    struct
    {
        int vertices;
        std::vector<std::pair<int, int>> lines;
        int kept;
    } cases[] = {
        {10, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 5},
        {5, {{2, 3}, {3, 4}}, 5},
        {2, {}, 2},
        {6, {}, 2},
    };
    for (auto &c : cases)
    {
        map_lumps_t m = SquareRoom();
        m.vertexes.clear();
        m.linedefs.clear();
        for (int i = 0; i < c.vertices; i++)
            m.vertexes += VertexRec(i, i * 2);
        for (auto &l : c.lines)
            m.linedefs += DoomLineDef(l.first, l.second, 0, 0, 0, 0, 0xFFFF);
        LogWatch log;
        Load(DoomMap("MAP01", m));
        EXPECT_EQ(NumVertices, c.kept) << c.vertices;
        EXPECT_EQ(log.Has("Removing " + std::to_string(c.vertices - c.kept) + " unused vertices at end"),
                  c.kept < c.vertices);
    }
}

TEST_F(MapTest, SharedSidedefsAreUnpackedWithoutAnUndoStep)
{
    map_lumps_t m = SquareRoom();
    // linedefs 1 and 3 use sidedef 0 as well; linedef 2 uses sidedef 2 on both sides
    m.linedefs = DoomLineDef(0, 1, 0, 0, 0, 0, 0xFFFF) + DoomLineDef(1, 2, 0, 0, 0, 0, 0xFFFF) +
                 DoomLineDef(2, 3, 4, 0, 0, 2, 2) + DoomLineDef(3, 0, 4, 0, 0, 1, 0);
    m.sidedefs = SideDefRec(1, 2, "A", "B", "C", 0) + SideDefRec(0, 0, "-", "-", "D", 0) +
                 SideDefRec(5, 6, "E", "F", "G", 0);
    LogWatch log;
    Load(DoomMap("MAP01", m));

    EXPECT_TRUE(log.Has("Unpacked 2 shared sidedefs --> 6"));
    ASSERT_EQ(NumSideDefs, 6);
    EXPECT_EQ(LineDefs[0]->right, 0); // the lowest user keeps it
    EXPECT_EQ(LineDefs[1]->right, 3);
    EXPECT_EQ(LineDefs[3]->left, 4);
    EXPECT_EQ(LineDefs[3]->right, 1);
    EXPECT_EQ(LineDefs[2]->right, 2);
    EXPECT_EQ(LineDefs[2]->left, 5);
    EXPECT_EQ(SideDefs[3]->x_offset, 1);
    EXPECT_STREQ(SideDefs[4]->MidTex(), "C");
    EXPECT_STREQ(SideDefs[5]->UpperTex(), "E");
    EXPECT_EQ(level_modified, 0);
    EXPECT_TRUE(undo_history.empty());
    EXPECT_TRUE(redo_future.empty());
}

TEST_F(MapTest, MissingLumpsAreFatal)
{
    struct
    {
        const char *drop;
        const char *message;
    } cases[] = {
        {"THINGS", "No things lump!"},     {"VERTEXES", "No vertex lump!"},   {"SECTORS", "No sector lump!"},
        {"SIDEDEFS", "No sidedefs lump!"}, {"LINEDEFS", "No linedefs lump!"},
    };
    for (auto &c : cases)
    {
        // without node lumps the four remaining basic lumps still make a level
        map_lumps_t m = SquareRoom();
        std::vector<test_lump_t> lumps = {{"MAP01", ""}};
        for (test_lump_t l : std::vector<test_lump_t>{{"THINGS", m.things},
                                                      {"LINEDEFS", m.linedefs},
                                                      {"SIDEDEFS", m.sidedefs},
                                                      {"VERTEXES", m.vertexes},
                                                      {"SECTORS", m.sectors}})
            if (l.name != c.drop) lumps.push_back(l);
        Wad_file *w = OpenBytes(BuildWad(lumps));
        ASSERT_TRUE(w);
        ASSERT_EQ(w->LevelCount(), 1) << c.drop;
        EXPECT_EXIT(LoadLevel(w, 0), testing::ExitedWithCode(2), c.message);
    }
    Wad_file *w = OpenBytes(BuildWad(DoomMap("MAP01", SquareRoom())));
    EXPECT_EXIT(LoadLevelByName(w, "MAP02"), testing::ExitedWithCode(2), "No such map: MAP02");
}

// A Hexen map keeps every byte of its records, BEHAVIOR and SCRIPTS; BEHAVIOR is the 11th lump after
// the header, which is how the format is recognised again.
TEST_F(MapTest, HexenMapRoundTripsByteForByte)
{
    map_lumps_t m = SquareRoom();
    m.things = HexenThing(7, -32, 48, 24, 270, 3001, 0x7E7, 80, {1, 2, 3, 255, 5}) +
               HexenThing(0, 0, 0, 0, 0, 1, 7, 0, {});
    m.linedefs.clear();
    for (int i = 0; i < 4; i++)
        m.linedefs += HexenLineDef(i, (i + 1) % 4, 0x201, 80 + i, {i, 200, 3, 4, 255}, i, 0xFFFF);
    std::string behavior = std::string("ACS\0", 4) + std::string("\x01\x02\xff\x00 compiled", 13);
    std::string scripts = "#include \"zcommon.acs\"\r\nscript 1 OPEN { print(s:\"hi\"); }\n";
    std::vector<test_lump_t> lumps = DoomMap("MAP07", m);
    lumps[0].data = "header text";
    lumps.push_back({"BEHAVIOR", behavior});
    lumps.push_back({"SCRIPTS", scripts});
    Load(lumps);

    ASSERT_EQ(Level_format, MAPF_Hexen);
    EXPECT_EQ(Things[0]->tid, 7);
    EXPECT_EQ(Things[0]->height, 24 * 4096);
    EXPECT_EQ(Things[0]->args[3], 255);
    EXPECT_EQ(LineDefs[1]->type, 81);
    EXPECT_EQ(LineDefs[1]->tag, 1);
    EXPECT_EQ(LineDefs[1]->args[0], 200);

    NewEditWad();
    ASSERT_TRUE(SaveLevel("MAP07"));
    EXPECT_EQ(EditNames(), (std::vector<std::string>{"MAP07", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                                     "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT",
                                                     "BLOCKMAP", "BEHAVIOR", "SCRIPTS", "__VARNEL"}));
    for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "BEHAVIOR", "SCRIPTS"})
    {
        std::string want;
        for (auto &l : lumps)
            if (l.name == name) want = l.data;
        EXPECT_EQ(EditLump(name), want) << name;
    }
    EXPECT_EQ(EditLump("MAP07"), "header text");
    EXPECT_EQ(edit_wad->LevelFormat(0), MAPF_Hexen);
}

// A Hexen map is known by a BEHAVIOR lump among its own lumps, wherever it stands: without the empty
// node lumps BEHAVIOR is not the 11th lump, and SCRIPTS may come before it. Read as a Doom map, its
// 20-byte things would become garbage and BEHAVIOR would be dropped by the next save.
TEST_F(MapTest, HexenMapIsKnownByItsBehaviorLumpWherever)
{
    map_lumps_t m = SquareRoom();
    m.things = HexenThing(7, -32, 48, 24, 270, 3001, 7, 80, {1, 2, 3, 4, 5});
    m.linedefs.clear();
    for (int i = 0; i < 4; i++)
        m.linedefs += HexenLineDef(i, (i + 1) % 4, 1, 80, {i, 0, 0, 0, 0}, i, 0xFFFF);
    const std::vector<test_lump_t> nodeless = {{"MAP01", ""},
                                               {"THINGS", m.things},
                                               {"LINEDEFS", m.linedefs},
                                               {"SIDEDEFS", m.sidedefs},
                                               {"VERTEXES", m.vertexes},
                                               {"SECTORS", m.sectors},
                                               {"BEHAVIOR", "acs"}};
    std::vector<test_lump_t> scripts_first = DoomMap("MAP01", m);
    scripts_first.push_back({"SCRIPTS", "script 1 OPEN {}"});
    scripts_first.push_back({"BEHAVIOR", "acs"});

    for (const auto &lumps : {nodeless, scripts_first})
    {
        SCOPED_TRACE(lumps.size() == nodeless.size() ? "without node lumps" : "SCRIPTS before BEHAVIOR");
        Load(lumps);
        ASSERT_EQ(Level_format, MAPF_Hexen);
        ASSERT_EQ(NumThings, 1);
        EXPECT_EQ(Things[0]->tid, 7);
        EXPECT_EQ(Things[0]->type, 3001);
        EXPECT_EQ(bad_vertex_refs + bad_sidedef_refs + bad_sector_refs, 0);
        EXPECT_EQ(std::string(BehaviorData.begin(), BehaviorData.end()), "acs");

        NewEditWad();
        ASSERT_TRUE(SaveLevel("MAP01"));
        EXPECT_EQ(EditLump("BEHAVIOR"), "acs");
        EXPECT_EQ(edit_wad->LevelFormat(0), MAPF_Hexen);
    }
}

TEST_F(MapTest, HexenSaveWritesBehaviorAlwaysAndScriptsOnlyWithText)
{
    std::vector<test_lump_t> lumps = DoomMap("MAP01", SquareRoom());
    lumps.push_back({"BEHAVIOR", "B"});
    Load(lumps);
    ASSERT_EQ(Level_format, MAPF_Hexen);
    EXPECT_TRUE(ScriptsData.empty());
    BehaviorData.clear();
    LineDefs[0]->args[0] = 200;
    LineDefs[0]->type = 255;

    NewEditWad();
    ASSERT_TRUE(SaveLevel("MAP01"));
    EXPECT_EQ(edit_wad->NumLumps(), 13); // with the project lump
    EXPECT_EQ(EditLump("BEHAVIOR"), "");
    EXPECT_EQ(EditLump("SCRIPTS"), "<none>");
    EXPECT_EQ((uint8_t)EditLump("LINEDEFS")[6], 255);
    EXPECT_EQ((uint8_t)EditLump("LINEDEFS")[8], 200);
    EXPECT_EQ(edit_wad->LevelFormat(0), MAPF_Hexen);
}

TEST_F(MapTest, DoomSaveConversions)
{
    Load(DoomMap("MAP01", SquareRoom()));
    Things[0]->height = 32 * 4096;
    Things[0]->tid = 5;
    Things[0]->x = -4097;           // -1.0002 units: -1
    Things[0]->y = -4095;           // 0
    Vertices[0]->x = -10240;        // -2.5 units: -2
    Vertices[0]->y = -32768 * 4096; // the lowest the format holds
    LineDefs[0]->args[0] = 9;
    SideDefs[0]->upper_tex = BA_InternString("LONGTEXTURENAME");
    Sectors[0]->floor_tex = BA_InternString("");
    level_modified = 1;

    NewEditWad();
    ASSERT_TRUE(SaveLevel("map01"));
    EXPECT_EQ(Level_name, "MAP01");
    EXPECT_EQ(level_modified, 0);
    EXPECT_STREQ(Rec_StatusText(), "Saved MAP01");
    EXPECT_EQ(EditNames(),
              (std::vector<std::string>{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                        "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP", "__VARNEL"}));
    for (const char *node_lump : {"SEGS", "SSECTORS", "NODES", "REJECT", "BLOCKMAP"})
        EXPECT_EQ(EditLump(node_lump), "") << node_lump;

    std::string things = EditLump("THINGS");
    EXPECT_EQ(things.size(), 10u);
    EXPECT_EQ(ReadLE16s(things, 0), -1);
    EXPECT_EQ(ReadLE16s(things, 2), 0);
    std::string verts = EditLump("VERTEXES");
    EXPECT_EQ(ReadLE16s(verts, 0), -2);
    EXPECT_EQ(ReadLE16s(verts, 2), -32768);
    EXPECT_EQ(EditLump("LINEDEFS").size(), 4u * 14);
    EXPECT_EQ(EditLump("SIDEDEFS").substr(4, 8), "LONGTEXT");
    EXPECT_EQ(EditLump("SECTORS").substr(4, 8), std::string(8, '\0'));

    LoadLevel(edit_wad, 0);
    EXPECT_EQ(Things[0]->height, 0);
    EXPECT_EQ(Things[0]->tid, 0);
    EXPECT_EQ(LineDefs[0]->args[0], 0);
}

// Each field is judged by how the loader reads it back: a value the layout would not give back equal is
// refused before anything is written, naming the first object and field, and the map stays modified;
// the extremes that do fit (a type of 40000, an angle of 65535, a tag of -1) are written.
TEST_F(MapTest, SaveRefusesWhatTheLayoutCannotGiveBack)
{
    struct case_t
    {
        bool hexen;
        void (*change)();
        const char *refusal; // null: the save goes through
    };
    const case_t cases[] = {
        {false, [] { Things[1]->y = 115776 * 4096; },
         "thing #1: its y is 115776, and the Doom format holds only -32768 to 32767"},
        {false, [] { Things[0]->x = 32768 * 4096; }, "thing #0: its x is 32768"},
        {false, [] { Things[0]->x = 32767 * 4096 + 4095; }, nullptr},
        {false, [] { Vertices[2]->x = -32769 * 4096; }, "vertex #2: its x is -32769"},
        {false,
         []
         {
             Things[0]->type = 40000;
             Things[0]->angle = 65535;
         },
         nullptr},
        {false, [] { Things[0]->type = 70000; }, "thing #0: its type is 70000"},
        {false, [] { Things[0]->angle = -1; }, "thing #0: its angle is -1"},
        {false,
         []
         {
             Sectors[0]->tag = -1;
             Sectors[0]->floor_h = -32768;
         },
         nullptr},
        {false, [] { Sectors[0]->tag = 40000; }, "sector #0: its tag is 40000"},
        {false, [] { Sectors[0]->light = -1; }, "sector #0: its light is -1"},
        {false, [] { SideDefs[3]->x_offset = 40000; }, "sidedef #3: its x offset is 40000"},
        {false, [] { LineDefs[1]->flags = 0x10000; }, "linedef #1: its flags is 65536"},
        {false,
         []
         {
             LineDefs[0]->tag = -1;
             LineDefs[0]->type = 65535;
         },
         nullptr},
        {true, [] { LineDefs[0]->args[0] = 300; },
         "linedef #0: its arg2 is 300, and the Hexen format holds only 0 to 255"},
        {true, [] { LineDefs[0]->type = 256; }, "linedef #0: its special is 256"},
        {true, [] { Things[0]->height = -40000 * 4096; }, "thing #0: its height is -40000"},
        {true,
         []
         {
             Things[0]->tid = -1;
             Things[0]->args[4] = 255;
         },
         nullptr},
        {true, [] { Things[0]->args[4] = -1; }, "thing #0: its arg5 is -1"},
    };
    for (const case_t &c : cases)
    {
        SCOPED_TRACE(c.refusal ? c.refusal : "fits");
        map_lumps_t m = SquareRoom();
        m.things += DoomThing(64, 64, 0, 1, 7);
        if (c.hexen)
        {
            // the Hexen layouts: 20-byte things, 16-byte linedefs, and a BEHAVIOR lump
            m.things = HexenThing(0, 32, 32, 0, 90, 1, 7, 0, {}) + HexenThing(0, 64, 64, 0, 0, 1, 7, 0, {});
            m.linedefs.clear();
            for (int i = 0; i < 4; i++)
                m.linedefs += HexenLineDef(i, (i + 1) % 4, 1, 0, {}, i, 0xFFFF);
        }
        std::vector<test_lump_t> lumps = DoomMap("MAP01", m);
        if (c.hexen) lumps.push_back({"BEHAVIOR", "B"});
        Load(lumps);
        ASSERT_EQ(Level_format, c.hexen ? MAPF_Hexen : MAPF_Doom);
        ASSERT_GE(NumThings, 2);
        c.change();
        level_modified = 1;
        NewEditWad();
        std::string before = ReadFile(tmp.file("edit.wad"));

        bool saved = SaveLevel("MAP01");
        EXPECT_EQ(saved, c.refusal == nullptr);
        if (!c.refusal) continue;
        EXPECT_EQ(level_modified, 1);
        EXPECT_STREQ(Rec_StatusText(), "Failed to save MAP01");
        EXPECT_NE(std::string(Rec_Notices()).find(c.refusal), std::string::npos) << Rec_Notices();
        EXPECT_EQ(edit_wad->NumLumps(), 0);
        EXPECT_EQ(ReadFile(tmp.file("edit.wad")), before);
    }
}

// A replaced level keeps its place in the directory; a new one is appended; the level list is sorted.
TEST_F(MapTest, SavedLevelKeepsItsPlace)
{
    std::vector<test_lump_t> lumps;
    for (const char *name : {"MAP01", "MAP03", "MAP05"})
        for (auto &l : DoomMap(name, SquareRoom()))
            lumps.push_back(l);
    // MAP03 had GL nodes, which go with it
    lumps.insert(lumps.begin() + 22, {"GL_MAP03", ""});
    lumps.insert(lumps.begin() + 23, {"GL_VERT", "gl"});
    WriteFile(tmp.file("three.wad"), BuildWad(lumps));
    edit_wad = Wad_file::Open(tmp.file("three.wad").c_str(), 'a');
    ASSERT_TRUE(edit_wad);
    ASSERT_EQ(edit_wad->LevelCount(), 3);

    LoadLevel(edit_wad, 1);
    Things[0]->type = 2001;
    ASSERT_TRUE(SaveLevel("MAP03"));
    std::vector<std::string> names = EditNames();
    ASSERT_EQ(names.size(), 34u); // the project lump last
    EXPECT_EQ(names[11], "MAP03");
    EXPECT_EQ(names[22], "MAP05");

    ASSERT_TRUE(SaveLevel("MAP04"));
    names = EditNames();
    EXPECT_EQ(names[33], "MAP04");
    std::vector<std::string> levels;
    for (int i = 0; i < edit_wad->LevelCount(); i++)
        levels.push_back(edit_wad->GetLump(edit_wad->LevelHeader((int16_t)i))->Name());
    EXPECT_EQ(levels, (std::vector<std::string>{"MAP01", "MAP03", "MAP04", "MAP05"}));

    // the file on disk says the same
    std::unique_ptr<Wad_file> again(Wad_file::Open(tmp.file("three.wad").c_str(), 'r'));
    ASSERT_EQ(again->LevelCount(), 4);
    EXPECT_EQ(again->GetLump(again->LevelHeader(1))->Name(), std::string("MAP03"));
    EXPECT_EQ(again->FindLump("GL_VERT"), nullptr);
    LoadLevel(again.get(), 1);
    EXPECT_EQ(Things[0]->type, 2001);
}

// The child's part of the full-disk test: 0 when everything went as it should.
static void FullDiskChild(const std::string &path, const std::vector<std::vector<std::string>> &before)
{
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit normal, low;
    getrlimit(RLIMIT_FSIZE, &normal);
    low = normal;
    low.rlim_cur = 600; // the file may not grow past 600 bytes
    setrlimit(RLIMIT_FSIZE, &low);

    LogWatch log;
    level_modified = 1;
    if (SaveLevel("MAP01")) _exit(10);
    if (level_modified != 1) _exit(11);
    if (strstr(Rec_StatusText(), "Saved")) _exit(12);
    if (!log.Has("Failed to save MAP01")) _exit(13);
    // the header on disk still describes the file as it was before the save
    if (ParseWad(ReadFile(path)).count != 0) _exit(14);

    setrlimit(RLIMIT_FSIZE, &normal);
    if (!SaveLevel("MAP01") || level_modified != 0) _exit(15);
    delete edit_wad;
    edit_wad = Wad_file::Open(path.c_str(), 'r');
    if (!edit_wad || edit_wad->LevelCount() != 1 || edit_wad->NumLumps() != 12) _exit(16);
    LoadLevel(edit_wad, 0);
    _exit(LevelSnapshotText() == before ? 0 : 17);
}

// A full disk, simulated by a file-size limit in a child process: the save reports the failure instead
// of "Saved", the program goes on with the level still modified, and once there is room again a second
// save writes a PWAD that loads back as the same level.
TEST_F(MapTest, FullDiskSaveFailsCleanlyAndCanBeRepeated)
{
    map_lumps_t m = SquareRoom();
    for (int i = 0; i < 200; i++)
        m.things += DoomThing(i, -i, i * 45, 2000 + i, 7);
    Load(DoomMap("MAP01", m));
    auto before = LevelSnapshotText();
    NewEditWad("full.wad");
    std::string path = tmp.file("full.wad");

    EXPECT_EXIT(FullDiskChild(path, before), testing::ExitedWithCode(0), "");
}

TEST_F(MapTest, LoadByNameRefreshesNameAndStatus)
{
    Wad_file *w = OpenBytes(BuildWad(DoomMap("MAP01", SquareRoom())));
    ASSERT_TRUE(w);
    LoadLevelByName(w, "map01");
    EXPECT_EQ(Level_name, "MAP01");
    EXPECT_STREQ(Rec_StatusText(), "Loaded MAP01");
    EXPECT_EQ(NumLineDefs, 4);
}
