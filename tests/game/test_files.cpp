// The recent-files list and "misc.cfg", the IWAD search and default choice, on temporary folders with
// small WAD files.
#include "document/lib_file.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"
#include "support/def_files.h"
#include "support/option_state.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace
{
// The lumps of an empty binary level under that name.
std::vector<test_lump_t> Level(const char *name)
{
    // The level's name is a marker lump; the map lumps belong to it by standing directly after it,
    // so this order matters.
    return EmptyLumps({name, "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"});
}

// A temporary installation with a few game definitions, empty stores and no open PWAD.
class FilesEnv : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each stub is a minimal definition under a name the tests use as a key, with no shipped
        // definitions needed.
        for (const char *g : {"doom", "doom2", "freedoom1", "freedoom2", "heretic"})
            inst.Def("games", g, "base_game doom2\n");
        inst.Def("ports", "vanilla", "supported_games doom2\n");
        // The recent list, known IWADs and port paths are globals, so they are reset before and
        // after each test to keep entries from leaking into the next.
        M_ResetFilesState();
        saved_cache = cache_dir;
        cache_dir = inst.home() + "/cache";
        edit_wad = nullptr;
        Level_name.clear();
    }
    void TearDown() override
    {
        M_ResetFilesState();
        cache_dir = saved_cache;
        // DOOMWADPATH is set by the search test and would otherwise steer IWAD searches in later
        // tests of this process.
        unsetenv("DOOMWADPATH");
        unsetenv("DOOMWADDIR");
    }
    // A valid, empty PWAD at that path (folders made as needed).
    std::string Wad(const std::string &path, const std::vector<test_lump_t> &lumps = {})
    {
        // The path needs a slash: without one, rfind finds nothing and the whole file name would
        // be made as a folder.
        std::string dir = path.substr(0, path.rfind('/'));
        // The quotes let folder names with spaces through the shell, but a path with a single
        // quote in it would break the command.
        std::string cmd = "mkdir -p '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        WriteFile(path, BuildWad(lumps));
        return path;
    }

    // Members are destroyed after TearDown has run, so the temporary folders still exist while it
    // restores the globals.
    OptionState options;
    TempInstall inst;
    TempDir tmp;
    std::string saved_cache;
};
} // namespace

TEST_F(FilesEnv, RecentListKeepsOneEntryPerFileNameAndAtMost24)
{
    recent_files.insert("/a/one.wad", "MAP01");
    recent_files.insert("/b/ONE.WAD", "MAP02"); // same name in another folder replaces it
    ASSERT_EQ(recent_files.getSize(), 1);
    EXPECT_EQ(recent_files.file(0), "/b/ONE.WAD");
    EXPECT_EQ(recent_files.map(0), "MAP02");

    // Each insert goes to the front, so 23.wad ends at index 0 and 0.wad, the first of the loop,
    // at index 23.
    for (int i = 0; i < 24; i++)
        recent_files.insert(("/f/" + std::to_string(i) + ".wad").c_str(), "MAP01");
    ASSERT_EQ(recent_files.getSize(), 24);
    EXPECT_EQ(recent_files.file(23), "/f/0.wad"); // ONE.WAD was the 25th, the oldest, and went

    // The old 5.wad sat at index 18. Taking it out and putting the new one in front shifts entries
    // 0 to 17 down by one and leaves those behind it in place.
    recent_files.insert("/g/5.wad", "E1M1"); // already listed: only moves to the front
    EXPECT_EQ(recent_files.getSize(), 24);
    EXPECT_EQ(recent_files.file(0), "/g/5.wad");
    EXPECT_EQ(recent_files.map(0), "E1M1");
    EXPECT_EQ(recent_files.file(23), "/f/0.wad");
}

TEST_F(FilesEnv, RecentLabels)
{
    std::string long_name(50, 'x');
    // The long name goes in first and so ends at index 9, while 9.wad is at index 0.
    for (int i = 0; i < 10; i++)
        recent_files.insert(("/d/" + (i == 0 ? long_name : std::to_string(i)) + ".wad").c_str(), "MAP01");
    // Labels count from 1. The tenth has no "&" shortcut, and its 54-character file name is cut to
    // 42, which drops the extension too.
    EXPECT_EQ(recent_files.Format(0), "  &1:  9.wad");
    EXPECT_EQ(recent_files.Format(9), "10:  " + long_name.substr(0, 42));
    // getData hands over a heap object that the caller must delete.
    recent_pick_c *pick = recent_files.getData(1);
    EXPECT_EQ(pick->file, "/d/8.wad");
    delete pick;
}

TEST_F(FilesEnv, MiscConfigRoundTripAndOddLines)
{
    // Both files must really exist, because loading drops recent entries whose file is gone.
    std::string a = Wad(tmp.file("dir one/a.wad")); // a folder with a space
    std::string b = Wad(tmp.file("b.wad"));
    recent_files.insert(a.c_str(), "MAP03");
    recent_files.insert(b.c_str(), "E1M2");
    iwad_paths["doom2"] = b;
    // With true, an entry is made for an unknown port and its buffer returned for writing; with
    // false, an unknown port gives null.
    snprintf(M_PortExePath("boom", true), 2048, "%s", "/opt/boom dir/boom");
    M_SaveMiscConfig();

    // Emptying the state first means that whatever is found after the load came from the file.
    M_ResetFilesState();
    M_LoadMiscConfig();
    ASSERT_EQ(recent_files.getSize(), 2);
    EXPECT_EQ(recent_files.file(0), b);
    EXPECT_EQ(recent_files.file(1), a);
    EXPECT_EQ(recent_files.map(1), "MAP03");
    EXPECT_EQ(iwad_paths.at("doom2"), b);
    ASSERT_NE(M_PortExePath("boom", false), nullptr);
    EXPECT_STREQ(M_PortExePath("boom", false), "/opt/boom dir/boom");
    EXPECT_EQ(M_PortExePath("zdoom", false), nullptr);

    // The keyword is case-sensitive: file a exists, yet its "RECENT" line adds nothing. A
    // port_path line needs its bar; spaces before the bar are dropped, those inside the path are
    // kept.
    WriteFile(inst.home() + "/misc.cfg", "# c\n"
                                         "RECENT MAP01 " +
                                             a +
                                             "\n"
                                             "recent MAP01\n"
                                             "recent MAP01 /no/such.wad\n"
                                             "known_iwad FreeDoom " +
                                             b +
                                             "\n"
                                             "known_iwad ../../evil " +
                                             b + "\n" + "known_iwad a|b " + b +
                                             "\n"
                                             "port_path x nobar\n"
                                             "port_path y |\n"
                                             "port_path z    |/p q\n");
    LogWatch log;
    // No reset comes before this load. The entries of the first half are still in memory, so the
    // empty results below also show that loading clears the old lists.
    M_LoadMiscConfig();
    EXPECT_EQ(recent_files.getSize(), 0);
    EXPECT_TRUE(iwad_paths.empty());
    EXPECT_TRUE(log.Has("  ignoring for compatibility: " + b));
    // a game name is a definition file's name, never a path or a list
    EXPECT_TRUE(log.Has("WARNING: misc.cfg: '../../evil' is not a game name, ignored"));
    EXPECT_TRUE(log.Has("WARNING: misc.cfg: 'a|b' is not a game name, ignored"));
    EXPECT_TRUE(log.Has("  no longer exists: /no/such.wad"));
    EXPECT_EQ(M_PortExePath("x", false), nullptr);
    // Nothing after the bar still makes an entry, with an empty path, unlike port x, which gets
    // none.
    ASSERT_NE(M_PortExePath("y", false), nullptr);
    EXPECT_STREQ(M_PortExePath("y", false), "");
    EXPECT_STREQ(M_PortExePath("z", false), "/p q");
}

TEST_F(FilesEnv, MiscConfigWriterRefusesControlCharacters)
{
    // A newline in a stored path would add a line of its own to the file.
    std::string b = Wad(tmp.file("b.wad"));
    iwad_paths["doom2"] = b;
    snprintf(M_PortExePath("boom", true), 2048, "/x\nport_path evil |/bin/sh");
    // The path is fine here and the map name holds the newline; the whole entry must still be left
    // out.
    recent_files.insert(b.c_str(), "MAP01\nrecent");
    M_SaveMiscConfig();
    std::string text = ReadFile(inst.home() + "/misc.cfg");
    // Comparing the full text shows that refused entries are dropped whole, not cut off at the
    // newline.
    EXPECT_EQ(text, "# Varnel miscellaneous stuff\nknown_iwad doom2 " + b + "\n");
}

TEST_F(FilesEnv, ReopenLastPwadNeverCreatesAMissingFile)
{
    // This only forms a path; no file is made there.
    std::string gone = tmp.file("gone.wad");
    recent_files.insert(gone.c_str(), "MAP01");
    LogWatch log;
    EXPECT_FALSE(M_ReopenLastPwad());
    EXPECT_FALSE(FileExists(gone.c_str()));
    EXPECT_TRUE(log.Has("Failed to load most recent pwad: " + gone));

    // A WAD without lumps opens properly but has no level to go to, which is a separate failure
    // with its own message.
    std::string empty = Wad(tmp.file("empty.wad"));
    recent_files.insert(empty.c_str(), "MAP01");
    EXPECT_FALSE(M_ReopenLastPwad());
    EXPECT_TRUE(log.Has("No levels in most recent pwad: " + empty));

    std::string maps = Wad(tmp.file("maps.wad"),
                           []
                           {
                               std::vector<test_lump_t> l = Level("MAP01"), m = Level("MAP02");
                               l.insert(l.end(), m.begin(), m.end());
                               return l;
                           }());
    // MAP02 is the second level in the file, so landing on it shows that the remembered map is
    // used and not simply the first one.
    recent_files.insert(maps.c_str(), "MAP02");
    ASSERT_TRUE(M_ReopenLastPwad());
    EXPECT_EQ(Level_name, "MAP02");
    EXPECT_EQ(Pwad_name, maps);
    // A successful reopen leaves the WAD open in edit_wad. TearDown does not close it, so the test
    // deletes it and clears the pointer.
    delete edit_wad;
    edit_wad = nullptr;
    Pwad_name.clear();
}

TEST_F(FilesEnv, IwadSearchFoldersAndCandidates)
{
    // DOOMWADPATH split at ':' and ';', an empty entry and a trailing backslash passed over
    std::string d1 = tmp.file("p1"), d2 = tmp.file("p2");
    Wad(d1 + "/heretic.wad");
    Wad(d2 + "/DOOM.WAD"); // upper-case name and extension
    // This reads as p1 with two backslashes, an empty entry between the semicolons, p2, and
    // another empty entry after the colon.
    std::string wadpath = d1 + "\\\\;;" + d2 + ":";
    setenv("DOOMWADPATH", wadpath.c_str(), 1);
    iwad_paths["doom2"] = "/known/doom2.wad"; // known games are not searched again

    M_SearchIwads();
    EXPECT_EQ(iwad_paths.at("heretic"), d1 + "/heretic.wad");
    EXPECT_EQ(iwad_paths.at("doom"), d2 + "/DOOM.WAD");
    EXPECT_EQ(iwad_paths.at("doom2"), "/known/doom2.wad");
    // The search also saves what it found.
    EXPECT_TRUE(FileExists((inst.home() + "/misc.cfg").c_str()));

    // the home folder's "iwads" comes first
    M_ResetFilesState();
    // DOOMWADPATH still leads to the heretic.wad in p1, so two folders offer the game and the
    // search order decides.
    Wad(inst.home() + "/iwads/heretic.wad");
    M_SearchIwads();
    EXPECT_EQ(iwad_paths.at("heretic"), inst.home() + "/iwads/heretic.wad");
}

TEST_F(FilesEnv, FreedoomFromTheSystemFolderIsFound)
{
    if (!FileExists("/usr/share/games/doom/freedoom2.wad")) GTEST_SKIP() << "Freedoom not installed";
    M_SearchIwads();
    EXPECT_EQ(iwad_paths.at("freedoom2"), "/usr/share/games/doom/freedoom2.wad");
    EXPECT_EQ(M_ChooseDefaultIwad(), "/usr/share/games/doom/freedoom2.wad");
}

TEST_F(FilesEnv, DefaultIwadChoice)
{
    // The edited PWAD's first level outranks Level_name: MAP01 with a PWAD starting at E1M1 gives
    // doom. Letter case does not matter, an empty name counts as a MAPxx level, a lone known game
    // is taken even if it does not fit, and no known game gives an empty string.
    struct
    {
        std::vector<std::string> known;
        const char *level;
        const char *pwad_first; // first level of the edited PWAD, or null for none
        const char *expect;
    } cases[] = {
        {{"doom", "doom2"}, "E2M3", nullptr, "doom"},
        {{"doom", "doom2"}, "MAP01", "E1M1", "doom"},
        {{"doom", "doom2"}, "", nullptr, "doom2"},
        {{"freedoom1", "freedoom2"}, "e1m1", nullptr, "freedoom1"},
        {{"freedoom1", "freedoom2"}, "MAP01", nullptr, "freedoom2"},
        {{"heretic"}, "MAP01", nullptr, "heretic"},
        {{}, "MAP01", nullptr, ""},
    };
    for (const auto &c : cases)
    {
        // Without this, games of earlier rows would stay known and the row with heretic alone
        // would have others to choose from.
        M_ResetFilesState();
        for (const std::string &g : c.known)
            iwad_paths[g] = "/i/" + g + ".wad";
        Level_name = c.level;
        Wad_file *wad = nullptr;
        if (c.pwad_first)
        {
            std::string p = Wad(tmp.file("first.wad"), Level(c.pwad_first));
            wad = Wad_file::Open(p.c_str(), 'r');
        }
        edit_wad = wad;
        std::string expect = c.expect[0] ? std::string("/i/") + c.expect + ".wad" : "";
        EXPECT_EQ(M_ChooseDefaultIwad(), expect) << c.level;
        // The global is cleared before the delete so that it does not point at a freed WAD when
        // the next row starts.
        edit_wad = nullptr;
        delete wad;
    }
}

TEST_F(FilesEnv, IwadChoicesAndRemember)
{
    // Making the folder "sub/.." also creates "sub", which must exist for this path to resolve.
    std::string p = Wad(tmp.file("sub/../Heretic.WAD"));
    // The key comes from the file name, without its extension and in lower case: Heretic.WAD
    // becomes "heretic".
    M_RememberIwad(p.c_str());
    EXPECT_STREQ(M_IwadPathFor("heretic"), tmp.file("Heretic.WAD").c_str()); // absolute and tidied
    iwad_paths["doom2"] = "/x";
    int index = -1;
    // The names come back sorted, and index receives the position of the wanted game, matched
    // without regard to case.
    EXPECT_EQ(M_IwadChoices(&index, "HERETIC"), (std::vector<std::string>{"doom2", "heretic"}));
    EXPECT_EQ(index, 1);
    index = 7;
    M_IwadChoices(&index, "strife");
    // A game that is not among the choices leaves index as it was, so a caller must set it
    // beforehand.
    EXPECT_EQ(index, 7);
}

TEST_F(FilesEnv, GivenPwadServices)
{
    Pwad_list = {"a.wad", "dir/b.wad"};
    // The whole string as given must match; a bare file name does not find an entry that has a
    // folder.
    EXPECT_EQ(M_PwadListIndex("dir/b.wad"), 1);
    EXPECT_EQ(M_PwadListIndex("b.wad"), -1);
    Pwad_list.clear();
}
