// The map file commands over small PWADs made by the editor's own saver, with Freedoom as the IWAD and
// the dialogs answered by scripts: refusals (files, level and edit_wad unchanged), the overwrite
// questions, deleting, flipping, given files, fresh maps and new projects.
#include "app/m_mapfiles.h"

#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "game/m_files.h"
#include "support/editor_session.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#define SESSION(name, ...)                                                                                   \
    EditorSession name{VARNEL_BINARY_DIR, ##__VA_ARGS__};                                                    \
    if (!name.ok()) GTEST_SKIP() << "Freedoom not installed"

// Opens the PWAD as the edited one, at its first map.
static void Edit(const std::string &path, char mode = 'a')
{
    if (mode == 'a')
    {
        OpenFileMap(path.c_str());
        return;
    }
    RemoveEditWad();
    edit_wad = Wad_file::Open(path.c_str(), mode);
    Pwad_name = path;
    MasterDir_Add(edit_wad);
    LoadLevelByName(edit_wad, edit_wad->GetLump(edit_wad->LevelHeader(0))->Name());
}

TEST(MapFiles, RefusalsLeaveEverythingAsItWas)
{
    SESSION(s);
    std::string one = s.MakePwad("one.wad", {"MAP01"});
    std::string three = s.MakePwad("three.wad", {"MAP01", "MAP02", "MAP03"});

    struct
    {
        const char *setup; // "none", "ro" (three.wad read-only), "one" (one.wad)
        const char *command;
        const char *notice;
    } cases[] = {
        {"none", "CopyMap", "Cannot copy a map unless editing a PWAD."},
        {"none", "RenameMap", "Cannot rename a map unless editing a PWAD."},
        {"none", "FreshMap", "Cannot create a fresh map unless editing a PWAD."},
        {"none", "DeleteMap", "Cannot delete a map unless editing a PWAD."},
        {"none", "BuildAllNodes", "Cannot build nodes unless you are editing a PWAD."},
        {"ro", "CopyMap", "Cannot copy map : file is read-only."},
        {"ro", "RenameMap", "Cannot rename map : file is read-only."},
        {"ro", "FreshMap", "Cannot create a fresh map : file is read-only."},
        {"ro", "DeleteMap", "Cannot delete map : file is read-only."},
        {"ro", "BuildAllNodes", "Cannot build nodes on a read-only file."},
        {"one", "DeleteMap", "Cannot delete the last map in a PWAD."},
    };
    for (const auto &c : cases)
    {
        if (std::string(c.setup) == "none")
            RemoveEditWad();
        else if (std::string(c.setup) == "ro")
            Edit(three, 'r');
        else
            Edit(one);
        Wad_file *before_wad = edit_wad;
        std::string before = s.Snapshot();
        s.ui.notices.clear();
        s.ui.questions.clear();
        s.files.asked.clear();

        ASSERT_TRUE(ExecuteCommandByName(c.command));
        ASSERT_EQ(s.ui.notices.size(), 1u) << c.command;
        EXPECT_EQ(s.ui.notices[0], c.notice);
        EXPECT_TRUE(s.ui.questions.empty()) << c.command; // refused before any question
        EXPECT_TRUE(s.files.asked.empty()) << c.command;
        EXPECT_EQ(edit_wad, before_wad);
        EXPECT_EQ(s.Snapshot(), before) << c.command;
    }
}

TEST(MapFiles, SaveWithoutAWritablePwadTurnsIntoExport)
{
    SESSION(s);
    RemoveEditWad();
    EXPECT_FALSE(M_SaveMap()); // no PWAD: straight to the chooser, cancelled
    EXPECT_EQ(s.files.asked, (std::vector<std::string>{"Pick file to export to"}));
    EXPECT_TRUE(s.ui.questions.empty());

    std::string three = s.MakePwad("three.wad", {"MAP01"});
    Edit(three, 'r');
    s.files.asked.clear();
    std::string before = s.Snapshot();
    EXPECT_FALSE(M_SaveMap()); // read-only: the export question first, answered Cancel
    ASSERT_EQ(s.ui.questions.size(), 1u);
    EXPECT_EQ(s.ui.questions[0],
              "Cancel|&Export: The current pwad is a READ-ONLY file. Do you want to export "
              "this map into a new file?");
    EXPECT_TRUE(s.files.asked.empty());
    EXPECT_EQ(s.Snapshot(), before);

    // a chooser error is reported with its text
    s.files.files.push_back({-1, "no display"});
    EXPECT_FALSE(M_ExportMap());
    EXPECT_EQ(s.ui.notices.back(), "Unable to export the map:\n\nno display");
}

TEST(MapFiles, ExportRefusesAFileInUseAndAsksBeforeOverwriting)
{
    SESSION(s);
    std::string mine = s.MakePwad("mine.wad", {"MAP01"});
    std::string target = s.MakePwad("target.wad", {"MAP01", "MAP02"});
    // the target's project lump names another port: it must not apply before the export is confirmed
    {
        Wad_file *t = Wad_file::Open(target.c_str(), 'a');
        std::string save_port = Port_name;
        Port_name = "boom";
        M_WriteProjectLump(t);
        Port_name = save_port;
        delete t;
    }
    Edit(mine);
    std::string before = s.Snapshot();

    // the file being edited, written another way
    s.files.files.push_back({0, s.dir().file("files/../files/mine")});
    EXPECT_FALSE(M_ExportMap());
    EXPECT_EQ(s.ui.notices.back(), "Unable to export the map:\n\nFile already in use");
    // the IWAD is in use too
    s.files.files.push_back({0, game_wad->PathName()});
    EXPECT_FALSE(M_ExportMap());
    EXPECT_EQ(s.ui.notices.back(), "Unable to export the map:\n\nFile already in use");
    EXPECT_EQ(s.Snapshot(), before);

    // a map that exists: the question names the selected PWAD; Cancel changes nothing
    s.files.files.push_back({0, target});
    s.files.maps.push_back("MAP02");
    EXPECT_FALSE(M_ExportMap());
    EXPECT_EQ(
        s.ui.questions.back(),
        "Cancel|&Overwrite: The selected PWAD already contains this map.  This operation will destroy that "
        "map (overwrite it).\n\nAre you sure you want to continue?");
    EXPECT_EQ(s.Snapshot(), before);
    EXPECT_EQ(Port_name, "vanilla");

    // Overwrite: the map goes into the target, which becomes the edited PWAD and takes its settings
    s.files.files.push_back({0, target});
    s.files.maps.push_back("MAP02");
    s.ui.answers.push_back(1);
    EXPECT_TRUE(M_ExportMap());
    EXPECT_STREQ(edit_wad->PathName(), target.c_str());
    EXPECT_EQ(Port_name, "boom");
    EXPECT_EQ(LevelNames(target), (std::vector<std::string>{"MAP01", "MAP02"}));
    EXPECT_TRUE(FileExists((cache_dir + "/backups/target/1.wad").c_str()));
    EXPECT_EQ(s.files.asked.back(), "map:MAP01/M");
}

TEST(MapFiles, FreshMapAsksWithCurrentAndWritesTheDefaultRoom)
{
    SESSION(s);
    std::string pw = s.MakePwad("p.wad", {"MAP01", "MAP02"});
    Edit(pw);
    Things[0]->angle = 999; // unsaved change
    level_modified = 1;
    s.files.maps.push_back("MAP02");
    std::string before = s.Snapshot();
    ExecuteCommandByName("FreshMap"); // unsaved changes not confirmed
    EXPECT_EQ(s.ui.questions.back(),
              "Cancel|&Create: You have unsaved changes.  Do you really want to create a "
              "fresh map?");
    EXPECT_EQ(s.Snapshot(), before);

    level_modified = 0;
    s.ui.answers = {0};
    ExecuteCommandByName("FreshMap");
    EXPECT_NE(s.ui.questions.back().find("The current PWAD already contains this map."), std::string::npos);
    EXPECT_EQ(s.Snapshot(), before);

    s.files.maps.push_back("MAP02");
    s.ui.answers = {1};
    ExecuteCommandByName("FreshMap");
    EXPECT_EQ(Level_name, "MAP02");
    EXPECT_EQ(LevelText(), "T4 V4 L4 S4 R1\n"
                           "t 0 48 90 1 0\nt -48 0 90 2 0\nt 0 -48 90 3 0\nt 48 0 90 4 0\n"
                           "v -256 -256\nv -256 256\nv 256 256\nv 256 -256\n"
                           "l 0 1 0 -1 1 0 0\nl 1 2 1 -1 1 0 0\nl 2 3 2 -1 1 0 0\nl 3 0 3 -1 1 0 0\n"
                           "d STARTAN3 STARTAN3 STARTAN3 0\nd STARTAN3 STARTAN3 STARTAN3 0\n"
                           "d STARTAN3 STARTAN3 STARTAN3 0\nd STARTAN3 STARTAN3 STARTAN3 0\n"
                           "r 0 128 FLOOR4_8 CEIL3_5 176\n"); // the level defaults
    EXPECT_EQ(level_modified, 0);
    EXPECT_TRUE(FileExists((cache_dir + "/backups/p/1.wad").c_str()));

    // the saved copy reads back the same
    std::string text = LevelText();
    LoadLevelByName(edit_wad, "MAP02");
    EXPECT_EQ(LevelText(), text);
}

TEST(MapFiles, CopyRenameAndDelete)
{
    SESSION(s);
    std::string pw = s.MakePwad("p.wad", {"MAP01", "MAP02", "MAP03"});
    Edit(pw);

    s.files.maps.push_back("map01");
    ExecuteCommandByName("CopyMap");
    EXPECT_EQ(s.ui.status, "Name is same!?!");

    s.files.maps.push_back("MAP07");
    ExecuteCommandByName("CopyMap");
    EXPECT_EQ(s.ui.status, "Copied to MAP07");
    EXPECT_EQ(Level_name, "MAP07");

    s.files.maps.push_back("MAP09");
    ExecuteCommandByName("RenameMap");
    EXPECT_EQ(s.ui.status, "Renamed to MAP09");
    EXPECT_EQ(s.ui.title, "p.wad (MAP09)");
    EXPECT_EQ(LevelNames(pw), (std::vector<std::string>{"MAP01", "MAP02", "MAP03", "MAP09"}));

    // the last of four levels: the new last level is loaded; a cancelled question deletes nothing
    std::string before = s.Snapshot();
    ExecuteCommandByName("DeleteMap");
    EXPECT_EQ(s.ui.questions.back(), "Cancel|&Delete: Are you sure you want to delete this map? It will be "
                                     "permanently removed from the current PWAD.");
    EXPECT_EQ(s.Snapshot(), before);
    s.ui.answers = {1};
    ExecuteCommandByName("DeleteMap");
    EXPECT_EQ(Level_name, "MAP03");
    EXPECT_EQ(Things[0]->angle, 2);

    // the first level: the new first level
    LoadLevelByName(edit_wad, "MAP01");
    s.ui.answers = {1};
    ExecuteCommandByName("DeleteMap");
    EXPECT_EQ(Level_name, "MAP02");
    EXPECT_EQ(Things[0]->angle, 1);
    EXPECT_EQ(LevelNames(pw), (std::vector<std::string>{"MAP02", "MAP03"}));
}

TEST(MapFiles, FlipMapKeywords)
{
    SESSION(s);
    std::string pw = s.MakePwad("p.wad", {"MAP01", "MAP02", "MAP03"});
    Edit(pw);
    struct
    {
        const char *from; // map loaded first ("" keeps the current one)
        const char *keyword;
        const char *map;  // map afterwards
        const char *beep; // status text, "" for none
    } cases[] = {
        {"MAP01", "next", "MAP02", ""},
        {"MAP03", "next", "MAP03", "No more maps"},
        {"MAP01", "prev", "MAP01", "No more maps"},
        {"MAP02", "prev", "MAP01", ""},
        {"MAP02", "last", "MAP03", ""},
        {"MAP03", "FIRST", "MAP01", ""},
        {"MAP02", "", "MAP02", "FlipMap: missing keyword"},
        {"MAP02", "sideways", "MAP02", "FlipMap: unknown keyword: sideways"},
    };
    for (const auto &c : cases)
    {
        LoadLevelByName(edit_wad, c.from);
        s.ui.status.clear();
        ExecuteCommandByName("FlipMap", c.keyword);
        EXPECT_EQ(Level_name, c.map) << c.from << " " << c.keyword;
        if (c.beep[0])
        {
            EXPECT_EQ(s.ui.status, c.beep) << c.from << " " << c.keyword;
        }
    }
    // a current map that is not in the file: "prev" gives the last level, "next" the first
    Level_name = "E1M1";
    ExecuteCommandByName("FlipMap", "prev");
    EXPECT_EQ(Level_name, "MAP03");
    Level_name = "E1M1";
    ExecuteCommandByName("FlipMap", "next");
    EXPECT_EQ(Level_name, "MAP01");
}

TEST(MapFiles, GivenFileKeywords)
{
    SESSION(s);
    std::string a = s.MakePwad("a.wad", {"MAP04"});
    std::string b = s.MakePwad("b.wad", {"MAP05"});
    Pwad_list = {a, b};
    given_file_index = 0;

    ExecuteCommandByName("GivenFile", "next");
    EXPECT_EQ(given_file_index, 1);
    EXPECT_STREQ(edit_wad->PathName(), b.c_str());
    EXPECT_EQ(Level_name, "MAP05");

    ExecuteCommandByName("GivenFile", "next");
    EXPECT_EQ(s.ui.status, "No more files");
    EXPECT_EQ(given_file_index, 1);

    ExecuteCommandByName("GivenFile", "first");
    EXPECT_EQ(Level_name, "MAP04");
    ExecuteCommandByName("GivenFile", "prev");
    EXPECT_EQ(s.ui.status, "No more files");
    ExecuteCommandByName("GivenFile", "onwards");
    EXPECT_EQ(s.ui.status, "GivenFile: unknown keyword: onwards");
    ExecuteCommandByName("GivenFile", "last");
    EXPECT_EQ(given_file_index, 1);
}

TEST(MapFiles, OpeningRefusesTheIwadAndHonoursCancelLoad)
{
    SESSION(s);
    std::string before = s.Snapshot();
    OpenFileMap(game_wad->PathName()); // a second, writable handle of the IWAD would write into it
    EXPECT_EQ(s.ui.notices.back(), "Unable to open that WAD file.");
    OpenFileMap(s.dir().file("files/none.wad").c_str());
    EXPECT_EQ(s.ui.notices.back(), "Unable to open that WAD file.");
    EXPECT_FALSE(FileExists(s.dir().file("files/none.wad").c_str()));
    EXPECT_EQ(s.Snapshot(), before);

    // a project lump naming a game without a known IWAD: "Cancel Load" leaves the PWAD closed
    std::string pw = s.MakePwad("p.wad", {"MAP01"});
    {
        Wad_file *w = Wad_file::Open(pw.c_str(), 'a');
        std::string g = Game_name;
        Game_name = "doom2";
        M_WriteProjectLump(w);
        Game_name = g;
        delete w;
    }
    before = s.Snapshot();
    s.ui.answers = {1};
    OpenFileMap(pw.c_str());
    EXPECT_EQ(s.ui.questions.back(), "&Ignore|&Cancel Load: Warning: the pwad specifies an IWAD which cannot "
                                     "be found:\n\n          doom2.wad");
    EXPECT_EQ(edit_wad, nullptr);
    EXPECT_EQ(s.Snapshot(), before);

    s.ui.answers = {0}; // Ignore
    OpenFileMap(pw.c_str());
    ASSERT_NE(edit_wad, nullptr);
    EXPECT_EQ(Level_name, "MAP01");
}

TEST(MapFiles, NewProjectTakesTheIwadsFirstMapName)
{
    for (const char *iwad : {"freedoom1.wad", "freedoom2.wad"})
    {
        SESSION(s, iwad);
        std::string game = std::string(iwad).substr(0, std::string(iwad).find('.'));
        std::string path = s.dir().file("files/new");
        project_setup_t setup;
        setup.game = game;
        setup.port = "vanilla";
        setup.map_format = MAPF_Doom;

        // the file being edited (or another open one) is never deleted to make room
        std::string open_one = s.MakePwad("open.wad", {"MAP01"});
        Edit(open_one);
        std::string before = s.Snapshot();
        s.files.files.push_back({0, open_one});
        s.files.projects.push_back(setup);
        ExecuteCommandByName("NewProject");
        EXPECT_EQ(s.ui.notices.back(), "Unable to create a new project:\n\nFile already in use");
        EXPECT_EQ(s.Snapshot(), before);
        s.files.projects.clear();

        // the chooser asked about "new" only: the file really written, "new.wad", is asked about before
        // anything else, and Cancel keeps it
        std::string old_pwad = s.MakePwad("new.wad", {"MAP07"});
        ASSERT_EQ(old_pwad, path + ".wad");
        before = s.Snapshot();
        s.files.files.push_back({0, path});
        s.files.projects.push_back(setup);
        s.ui.answers = {0};
        ExecuteCommandByName("NewProject");
        EXPECT_EQ(s.ui.questions.back(),
                  "Cancel|&Replace: The file new.wad already exists.\n\nDo you want to "
                  "replace it? Everything in it will be lost.");
        EXPECT_EQ(s.files.asked.back(), "Pick file to create"); // no project dialog after Cancel
        EXPECT_EQ(s.Snapshot(), before);
        EXPECT_EQ(LevelNames(old_pwad), (std::vector<std::string>{"MAP07"}));
        s.files.projects.clear();

        s.files.files.push_back({0, path});
        s.files.projects.push_back(setup);
        s.ui.answers = {1};
        ExecuteCommandByName("NewProject");
        ASSERT_NE(edit_wad, nullptr);
        EXPECT_STREQ(edit_wad->PathName(), (path + ".wad").c_str());
        std::string first = std::string(iwad) == "freedoom1.wad" ? "E1M1" : "MAP01";
        EXPECT_EQ(LevelNames(path + ".wad"), (std::vector<std::string>{first}));
        EXPECT_EQ(NumThings, 4);
        EXPECT_EQ(Game_name, game);
    }
}

// Export adds ".wad" too: a file of that name is asked about before the map goes into it.
TEST(MapFiles, ExportAsksAboutTheNameReallyWritten)
{
    SESSION(s);
    std::string target = s.MakePwad("target.wad", {"MAP01"});
    std::string before = s.Snapshot();
    s.files.files.push_back({0, s.dir().file("files/target")});
    s.ui.answers = {0};
    EXPECT_FALSE(M_ExportMap());
    EXPECT_EQ(s.ui.questions.back(), "Cancel|&Export: The file target.wad already exists.\n\nDo you want to "
                                     "export the map into it?");
    EXPECT_EQ(s.files.asked.back(), "Pick file to export to"); // no map question after Cancel
    EXPECT_EQ(s.Snapshot(), before);

    // a real name that does not exist yet: no question
    s.ui.questions.clear();
    s.files.files.push_back({0, s.dir().file("files/other")});
    s.files.maps.push_back("MAP02");
    EXPECT_TRUE(M_ExportMap());
    EXPECT_TRUE(s.ui.questions.empty());
    EXPECT_EQ(LevelNames(s.dir().file("files/other.wad")), (std::vector<std::string>{"MAP02"}));
}

// Every save into a PWAD writes the project lump and puts the file first among the recent files; both
// come back as a new start would read them.
TEST(MapFiles, SaveKeepsTheProjectAndTheRecentFile)
{
    SESSION(s);
    std::string pw = s.MakePwad("p.wad", {"MAP01", "MAP02"});
    std::string res = s.MakePwad("res.wad", {"MAP09"});
    M_ResetFilesState();
    Edit(pw);
    LoadLevelByName(edit_wad, "MAP02");
    Port_name = "boom";
    Resource_list = {res};
    ASSERT_TRUE(M_SaveMap());

    Lump_c *lump = edit_wad->FindLump("__VARNEL");
    ASSERT_NE(lump, nullptr);
    char *data = nullptr;
    int len = W_LoadLumpData(lump, &data);
    EXPECT_EQ(std::string(data, (size_t)len),
              "# Varnel project info\ngame freedoom2\nport boom\nresource " + res + "\n");
    W_FreeLumpData(&data);
    // one project lump, whatever the number of saves
    ASSERT_TRUE(M_SaveMap());
    int count = 0;
    for (int i = 0; i < edit_wad->NumLumps(); i++)
        count += std::string(edit_wad->GetLump((int16_t)i)->Name()) == "__VARNEL";
    EXPECT_EQ(count, 1);

    ASSERT_EQ(recent_files.getSize(), 1);
    EXPECT_EQ(recent_files.file(0), pw);
    EXPECT_EQ(recent_files.map(0), "MAP02");
    EXPECT_NE(ReadFile(home_dir + "/misc.cfg").find("recent MAP02 " + pw + "\n"), std::string::npos);

    // a new start: the settings as they were at start-up, the lists read from misc.cfg
    RemoveEditWad();
    M_ResetFilesState();
    Port_name.clear();
    Resource_list.clear();
    M_LoadMiscConfig();
    ASSERT_TRUE(M_ReopenLastPwad());
    EXPECT_STREQ(edit_wad->PathName(), pw.c_str());
    EXPECT_EQ(Level_name, "MAP02");
    EXPECT_TRUE(M_ReadProjectLump(edit_wad, true));
    EXPECT_EQ(Port_name, "boom");
    EXPECT_EQ(Resource_list, (std::vector<std::string>{res}));
}

// The child's part of the full-disk test of one map command: 0 when the command reported the failed
// write and left the file and the editor as they were, and a later save writes the right map.
static void FullDiskCommandChild(EditorSession &s, const std::string &pw, const char *command,
                                 const char *map)
{
    std::string before = s.Snapshot();
    std::vector<std::string> levels = LevelNames(pw);
    std::string level_name = Level_name;
    int count = edit_wad->LevelCount();

    signal(SIGXFSZ, SIG_IGN);
    struct rlimit normal, low;
    getrlimit(RLIMIT_FSIZE, &normal);
    low = normal;
    low.rlim_cur = (rlim_t)ReadFile(pw).size(); // no byte more than the file has
    setrlimit(RLIMIT_FSIZE, &low);

    s.files.maps.push_back(map);
    s.ui.answers = {1};
    s.ui.notices.clear();
    ExecuteCommandByName(command);
    if (s.ui.notices.empty() || s.ui.notices.back().find("could not be written") == std::string::npos)
        _exit(10);
    if (s.ui.status.find("Failed to") != 0) _exit(11);
    if (Level_name != level_name) _exit(12);
    if (s.Snapshot() != before) _exit(13);
    if (edit_wad->LevelCount() != count) _exit(14);

    // with room again the next save writes the map the editor shows, under its own name
    setrlimit(RLIMIT_FSIZE, &normal);
    if (!M_SaveMap()) _exit(15);
    if (LevelNames(pw) != levels) _exit(16);
    _exit(0);
}

// A full disk under every map command that writes the PWAD: the failure is reported, nothing says it
// succeeded, and the file, the level and its name are as before.
TEST(MapFiles, MapCommandsReportAFullDisk)
{
    SESSION(s);
    std::string made = s.MakePwad("made.wad", {"MAP01", "MAP02", "MAP03"});
    // the same lumps packed without holes, so that any write needs room past the file's end
    std::vector<test_lump_t> lumps;
    {
        std::string bytes = ReadFile(made);
        for (const disk_entry_t &e : ParseWad(bytes).entries)
            lumps.push_back({e.name, EntryData(bytes, e)});
    }
    std::string pw = s.dir().file("files/p.wad");
    struct
    {
        const char *command;
        const char *map;
    } cases[] = {{"RenameMap", "MAP09"},
                 {"DeleteMap", ""},
                 {"CopyMap", "MAP07"},
                 {"FreshMap", "MAP08"},
                 {"SaveMap", ""}};
    for (const auto &c : cases)
    {
        RemoveEditWad();
        WriteFile(pw, BuildWad(lumps)); // the child's last save changed it
        Edit(pw);
        LoadLevelByName(edit_wad, "MAP03");
        EXPECT_EXIT(FullDiskCommandChild(s, pw, c.command, c.map), testing::ExitedWithCode(0), "")
            << c.command;
    }
}

// Renaming a map renames its GL marker with it: short names live in the marker's name, long ones in
// the marker GL_LEVEL's "LEVEL=" line.
TEST(MapFiles, RenameMapTakesTheGLMarkerAlong)
{
    SESSION(s);
    std::string made = s.MakePwad("made.wad", {"MAP01", "MAP03"});
    std::vector<test_lump_t> base;
    {
        std::string bytes = ReadFile(made);
        for (const disk_entry_t &e : ParseWad(bytes).entries)
            base.push_back({e.name, EntryData(bytes, e)});
    }
    const std::string rest = "BUILDER=Varnel\nCHECKSUM=0x12345678\n";
    struct
    {
        const char *old_name, *old_marker, *old_text;
        const char *new_name, *new_marker, *new_text;
    } cases[] = {
        {"MAP03", "GL_MAP03", "", "MAP09", "GL_MAP09", ""},
        {"MAP03", "GL_MAP03", "", "E1M1X2", "GL_LEVEL", "LEVEL=E1M1X2\n"},
        {"LONGMAP3", "GL_LEVEL", "LEVEL=LONGMAP3\n", "MAP09", "GL_MAP09", ""},
        {"LONGMAP3", "GL_LEVEL", "LEVEL=LONGMAP3\n", "OTHERMAP", "GL_LEVEL", "LEVEL=OTHERMAP\n"},
    };
    for (const auto &c : cases)
    {
        std::vector<test_lump_t> lumps = base;
        lumps[11].name = c.old_name; // the second map's header
        lumps.insert(lumps.begin() + 22, {c.old_marker, c.old_text + rest});
        lumps.insert(lumps.begin() + 23, {"GL_VERT", "gNd2"});
        std::string pw = s.dir().file("files/gl.wad");
        RemoveEditWad();
        WriteFile(pw, BuildWad(lumps));
        Edit(pw);
        LoadLevelByName(edit_wad, c.old_name);

        s.files.maps.push_back(c.new_name);
        ExecuteCommandByName("RenameMap");
        EXPECT_EQ(s.ui.status, std::string("Renamed to ") + c.new_name);

        std::string bytes = ReadFile(pw);
        disk_wad_t disk = ParseWad(bytes);
        ASSERT_EQ(disk.entries.size(), lumps.size());
        EXPECT_EQ(disk.entries[11].name, c.new_name);
        EXPECT_EQ(disk.entries[22].name, c.new_marker) << c.old_name << " -> " << c.new_name;
        EXPECT_EQ(EntryData(bytes, disk.entries[22]), c.new_text + rest)
            << c.old_name << " -> " << c.new_name;
        EXPECT_EQ(disk.entries[23].name, "GL_VERT");
    }
}

// Project settings naming a game without a known IWAD are refused with a notice, never an assertion.
TEST(MapFiles, AProjectGameWithoutAnIwadIsRefused)
{
    SESSION(s);
    project_setup_t setup;
    setup.game = "../../evil";
    setup.port = "vanilla";
    setup.map_format = MAPF_Doom;
    std::string game = Game_name, iwad = Iwad_name;
    s.files.projects.push_back(setup);
    ExecuteCommandByName("ManageProject");
    ASSERT_FALSE(s.ui.notices.empty());
    EXPECT_EQ(s.ui.notices.back(),
              "The game '../../evil' has no known IWAD.\n\nThe project settings were not changed.");
    EXPECT_EQ(Game_name, game);
    EXPECT_EQ(Iwad_name, iwad);
    s.files.projects.push_back(setup);
    EXPECT_FALSE(MissingIWAD_Dialog());
}

// A fresh map replaces the old one as an opened map does: the old map's selection and highlight, which
// name objects the one-sector room lacks, are gone (an edit of the selection hit sector 9 of a level with
// one sector), and the last selection cannot bring them back.
TEST(MapFiles, AFreshMapForgetsTheOldMapsSelection)
{
    SESSION(s);
    for (const char *command : {"NewProject", "FreshMap"})
    {
        SCOPED_TRACE(command);
        ASSERT_GT(NumSectors, 11);
        Edit_SetMode(OBJ_SECTORS);
        for (int sec : {0, 9, 11})
            edit.Selected->set(sec);
        LastSel_Remember();
        edit.highlight = obj_ref_c(OBJ_SECTORS, 11);

        if (std::string(command) == "NewProject")
        {
            project_setup_t setup;
            setup.game = "freedoom2";
            setup.port = "vanilla";
            setup.map_format = MAPF_Doom;
            s.files.files.push_back({0, s.dir().file("files/fresh")});
            s.files.projects.push_back(setup);
        }
        else
        {
            s.files.maps.push_back("MAP02");
        }
        ExecuteCommandByName(command);
        ASSERT_EQ(NumSectors, 1);
        EXPECT_TRUE(edit.Selected->empty());
        EXPECT_FALSE(edit.highlight.valid());
        ExecuteCommandByName("LastSelection");
        EXPECT_TRUE(edit.Selected->empty());

        // the IWAD's map again, the new PWAD staying the edited one for FreshMap
        LoadLevelByName(game_wad, "MAP01");
    }
}
