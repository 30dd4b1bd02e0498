// Game and port records: scans, caching, fitting, map formats, file lists, port choices and loading
// the full definitions, on a temporary installation and home folder.
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/main.h"
#include "game/m_game.h"
#include "support/def_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

// Joins the offered ports with "|", so one string comparison checks both the names and their
// order. The index goes straight through to M_PortChoices, which lets a test see whether it was
// written.
static std::string Choices(const char *base_game, int *index, const char *cur)
{
    std::string out;
    for (const std::string &name : M_PortChoices(base_game, index, cur))
        out += (out.empty() ? "" : "|") + name;
    return out;
}

TEST(GameRecords, BaseGameFromTheScanInLowerCase)
{
    TempInstall inst;
    inst.Def("games", "freedoom2",
             "include doom2_things\nbase_game DOOM2\n# later one wins\nbase_game Doom2\n");
    // The scan has to get past this included file, with its thing group and thing, and still leave
    // the thing table empty.
    inst.Def("common", "doom2_things", "thinggroup p 00ff00 P\nthing 1 p - 16 PLAY P1\n");

    game_def_c *g = M_LookupGameDef("freedoom2");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->name, "freedoom2");
    EXPECT_EQ(g->base_game, "doom2");
    EXPECT_STREQ(M_GetBaseGame("freedoom2"), "doom2");
    // a scan fills no tables
    EXPECT_TRUE(thing_type_table.empty());
    // A failed lookup returns null and leaves no record behind in the cache.
    EXPECT_EQ(M_LookupGameDef("nosuchgame"), nullptr);
    EXPECT_EQ(game_def_cache.count("nosuchgame"), 0u);

    // the name is cached as asked for: another case is a second record (of its own file here)
    inst.Def("games", "FREEDOOM2", "base_game heretic\n");
    ASSERT_NE(M_LookupGameDef("FREEDOOM2"), nullptr);
    EXPECT_STREQ(M_GetBaseGame("FREEDOOM2"), "heretic");
    EXPECT_EQ(game_def_cache.size(), 2u);

    // records do not follow later changes of the file
    inst.Def("games", "freedoom2", "base_game heretic\n");
    EXPECT_STREQ(M_GetBaseGame("freedoom2"), "doom2");
}

TEST(GameRecords, ScanSeesTheCurrentVariables)
{
    TempInstall inst;
    inst.Def("games", "g", "if $FLAVOUR is dark\nbase_game heretic\nelse\nbase_game doom\nendif\n");
    // Set before the first lookup, because the record made then is kept. The value matches "dark"
    // in spite of its case, so the first branch is taken and gives heretic.
    def_vars["$FLAVOUR"] = "DARK";
    EXPECT_STREQ(M_GetBaseGame("g"), "heretic");
}

TEST(GameRecordsDeath, GameWithoutBaseGameOrFile)
{
    TempInstall inst;
    inst.Def("games", "nobase", "# nothing here\nsky_flat F_SKY1\n");
    // EXPECT_EXIT runs its statement in a child process, so the fatal exit with code 2 ends only
    // the child and the test carries on with the next case.
    EXPECT_EXIT(M_LookupGameDef("nobase"), testing::ExitedWithCode(2),
                "Game definition for 'nobase' does not set base_game\n");
    // M_LookupGameDef returns null for a game without a file, but M_GetBaseGame needs a record and
    // ends the program. The pattern accepts any line number, so edits to m_game.cpp do not break
    // it.
    EXPECT_EXIT(M_GetBaseGame("missing"), testing::ExitedWithCode(2),
                "Assertion \\(ginfo\\) failed\nIn function M_GetBaseGame \\(game/m_game\\.cpp:[0-9]+\\)");
    inst.Def("games", "empty", "base_game\n");
    EXPECT_EXIT(M_LookupGameDef("empty"), testing::ExitedWithCode(2),
                "empty\\.ugh\\(1\\): directive \"base_game\" takes 1 parameters\n");
}

TEST(PortRecords, DirectivesOfThePortScan)
{
    TempInstall inst;
    inst.Def("ports", "plain", "map_formats DOOM udmf\n");
    // The thing line names a group that is defined nowhere in this test; the port scan passes over
    // it without an error.
    inst.Def("ports", "multi",
             "supported_games Doom2 HERETIC\nsupported_games heretic hexen\n"
             "map_formats UDMF\nmap_formats hexen doom\nudmf_namespace ZDoomTranslated\n"
             "thing 1 p - 16 PLAY P1\n");

    port_def_c *p = M_LookupPortDef("plain");
    ASSERT_NE(p, nullptr);
    // The formats are bits: 2 for doom, 4 for hexen and 8 for udmf, so "DOOM udmf" gives 2 + 8 =
    // 10 whatever the case of the words.
    EXPECT_EQ(p->formats, 10);
    // A port that names no games is taken to support doom and doom2.
    EXPECT_EQ(p->supported_games, (std::vector<std::string>{"doom", "doom2"}));
    EXPECT_TRUE(p->udmf_namespace.empty());

    p = M_LookupPortDef("multi");
    ASSERT_NE(p, nullptr);
    // Unlike map_formats, repeated supported_games lines add up. Names are put in lower case and
    // heretic, given twice, is listed once.
    EXPECT_EQ(p->supported_games, (std::vector<std::string>{"doom2", "heretic", "hexen"}));
    EXPECT_TRUE(p->supports_game("HeReTiC"));
    EXPECT_FALSE(p->supports_game("doom"));
    // "hexen doom" gives 4 + 2 = 6; adding up both lines would have given 14.
    EXPECT_EQ(p->formats, 6); // the last map_formats replaces the first
    EXPECT_EQ(p->udmf_namespace, "ZDoomTranslated");

    EXPECT_EQ(M_LookupPortDef("gone"), nullptr);
    EXPECT_EQ(port_def_cache.count("gone"), 0u);
}

TEST(PortRecordsDeath, UnknownMapFormat)
{
    TempInstall inst;
    inst.Def("ports", "bad", "map_formats doom ZDOOM\n");
    // The first word is valid, so the error comes from the second, which the message quotes in the
    // case it was written.
    EXPECT_EXIT(M_LookupPortDef("bad"), testing::ExitedWithCode(2),
                "Unknown map format 'ZDOOM' in definition file\\.\n");
    inst.Def("ports", "bad2", "udmf_namespace a b\n");
    EXPECT_EXIT(M_LookupPortDef("bad2"), testing::ExitedWithCode(2),
                "bad2\\.ugh\\(1\\): directive \"udmf_namespace\" takes 1 parameters\n");
}

TEST(PortRecords, FittingAndMapFormats)
{
    TempInstall inst;
    inst.Def("ports", "boom", "supported_games doom doom2\nmap_formats DOOM\n");
    inst.Def("ports", "Vanilla", "supported_games heretic\n");
    inst.Def("ports", "noformats", "supported_games hexen\n");

    // "vanilla" needs no file; "Vanilla" is just another port
    EXPECT_TRUE(M_PortFitsGame("strife", "vanilla"));
    // The port name is matched by exact case, while the game name is not, as "DOOM2" shows below.
    EXPECT_TRUE(M_PortFitsGame("heretic", "Vanilla"));
    EXPECT_FALSE(M_PortFitsGame("doom", "Vanilla"));
    EXPECT_TRUE(M_PortFitsGame("DOOM2", "boom"));
    EXPECT_FALSE(M_PortFitsGame("heretic", "boom"));
    EXPECT_FALSE(M_PortFitsGame("doom", "nofile"));

    EXPECT_EQ(M_PortMapFormats("doom", "boom"), 2);
    // Without a port file, or with one that sets no map_formats, the game decides: 4 for hexen and
    // 2 for the others tried here.
    EXPECT_EQ(M_PortMapFormats("hexen", "nofile"), 4);
    EXPECT_EQ(M_PortMapFormats("hexen", "noformats"), 4);
    EXPECT_EQ(M_PortMapFormats("Hexen", "nofile"), 2); // exactly "hexen"
    EXPECT_EQ(M_PortMapFormats("heretic", "vanilla"), 2);
}

TEST(DefNames, ListedOnceSortedFromBothFolders)
{
    TempInstall inst;
    inst.Def("ports", "zdoom", "");
    inst.Def("ports", "Boom", "");
    inst.Def("ports", "boom", "", true);
    inst.Def("ports", "vanilla", "", true);
    inst.Def("ports", "vanilla", "");
    // Only visible regular files with the .ugh extension, in either case, give a name. The text
    // file, the hidden file and the directory must all be left out.
    WriteFile(inst.install() + "/ports/readme.txt", "");
    WriteFile(inst.install() + "/ports/.hidden.ugh", "");
    WriteFile(inst.install() + "/ports/UPPER.UGH", "");
    mkdir((inst.install() + "/ports/dir.ugh").c_str(), 0755);

    std::vector<std::string> names = {"kept"};
    // New names are added after those already in the vector, and only the new ones are sorted, so
    // "kept" stays in front.
    M_ListDefNames("ports", &names);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "boom"); // the home copy comes last in its run and stays
    // The order ignores case; plain byte order would put "UPPER" before "boom".
    EXPECT_EQ(names[2], "UPPER");
    EXPECT_EQ(names[3], "vanilla");
    EXPECT_EQ(names[4], "zdoom");

    names.clear();
    M_ListDefNames("nosuchfolder", &names);
    EXPECT_TRUE(names.empty());
}

TEST(PortChoices, FittingPortsInListOrder)
{
    TempInstall inst;
    // A value no call would give, so finding 77 afterwards proves that an empty list leaves the
    // index alone.
    int index = 77;
    // no port files at all
    EXPECT_EQ(Choices("doom2", &index, "boom"), "");
    EXPECT_EQ(index, 77);

    inst.Def("ports", "zdoom", "supported_games doom doom2 heretic hexen\n");
    inst.Def("ports", "boom", "map_formats DOOM\n");
    inst.Def("ports", "edge", "supported_games doom\n");

    // no port fits and there is no "vanilla" file
    EXPECT_EQ(Choices("strife", &index, "zdoom"), "");
    EXPECT_EQ(index, 77);

    // "edge" supports only doom and drops out, while "boom" fits through the default games. The
    // current port is found without regard to case, at position 1.
    EXPECT_EQ(Choices("doom2", &index, "ZDOOM"), "boom|zdoom");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Choices("doom", &index, "nothere"), "boom|edge|zdoom");
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Choices("doom", &index, nullptr), "boom|edge|zdoom");

    // Once its file exists, "vanilla" is offered for every game tried, even though the file
    // supports none of them. Before that, strife had no choices at all.
    inst.Def("ports", "vanilla", "supported_games nothing\n");
    EXPECT_EQ(Choices("strife", &index, "vanilla"), "vanilla");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Choices("hexen", &index, "Vanilla"), "vanilla|zdoom");
    EXPECT_EQ(index, 0);
}

TEST(ReadDefinition, LoadsTheFullDefinitionsUnderItsDisplayName)
{
    TempInstall inst;
    inst.Def("games", "doom2", "base_game doom2\nlinegroup d Doors\nline 1 d \"DR Door\"\n");
    bool quiet = opt_quiet;
    opt_quiet = true;
    // Remembers where the new log lines will begin. The count must be seen to grow before the line
    // at this index is read.
    int before = LogKeptCount();
    M_ReadDefinition("games", "doom2");
    opt_quiet = quiet;
    ASSERT_GT(LogKeptCount(), before);
    EXPECT_STREQ(LogKeptLine(before), "Loading Definitions : games/doom2.ugh\n");
    EXPECT_STREQ(M_LineTypeInfo(1)->desc, "DR Door");
    // a full load makes no records
    EXPECT_TRUE(game_def_cache.empty());

    inst.Def("ports", "boom", "\nendif\n");
    EXPECT_EXIT(M_ReadDefinition("ports", "boom"), testing::ExitedWithCode(2),
                "ports/boom\\.ugh\\(2\\): endif without if\n");
    EXPECT_EXIT(M_ReadDefinition("ports", "missing"), testing::ExitedWithCode(2),
                "Cannot find definition file: ports/missing\\.ugh\n");
}

TEST(DefFiles, HomeFolderFirstThenInstallation)
{
    TempInstall inst;
    std::string in_install = inst.Def("games", "doom", "");
    EXPECT_STREQ(M_FindDefFile("games", "doom"), in_install.c_str());
    // Def returns the path it wrote, and its last argument puts the file in the home folder. The
    // installed copy still exists but is now hidden by this one.
    std::string in_home = inst.Def("games", "doom", "", true);
    EXPECT_STREQ(M_FindDefFile("games", "doom"), in_home.c_str());
    EXPECT_TRUE(M_DefFileExists("games", "doom"));
    EXPECT_FALSE(M_DefFileExists("ports", "doom"));

    // a folder that is not set is passed over
    std::string saved = home_dir;
    // The home copy is still on disk, so getting the installed path shows that the empty folder
    // name was skipped. The variable is global and is put back afterwards.
    home_dir.clear();
    EXPECT_STREQ(M_FindDefFile("games", "doom"), in_install.c_str());
    home_dir = saved;
}
