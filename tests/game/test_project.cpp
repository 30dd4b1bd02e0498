// The project lump "__VARNEL" (round trip, the reader's edge cases, hostile lumps) and the numbered
// PWAD backups (keep arithmetic, deletions, shared folders, a full disk).
#include "document/lib_file.h"
#include "document/m_config.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"
#include "support/def_files.h"
#include "support/option_state.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace
{
// Runs the project lump reader and writer and the backup code against real files in a temporary
// folder. M_WriteProjectLump takes its values from Game_name, Port_name and Resource_list;
// M_ReadProjectLump puts what it accepts into Iwad_name, Port_name and Resource_list, and
// iwad_paths supplies the IWAD path for a game. A test sets these globals, makes the call and then
// looks at them, at the log or at the file. The fixture clears the names and the resource list
// first and points cache_dir at the temporary folder, so that backups land there.
class ProjectEnv : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        inst.Def("games", "doom2", "base_game doom2\n");
        inst.Def("games", "heretic", "base_game heretic\n");
        inst.Def("ports", "boom", "supported_games doom2\n");
        inst.Def("ports", "vanilla", "supported_games doom2\n");
        M_ResetFilesState();
        // cache_dir is a global that outlives the test, so its old value is kept here for TearDown
        // to put back.
        saved_cache = cache_dir;
        cache_dir = tmp.file("cache");
        EXPECT_EQ(system(("mkdir -p " + cache_dir + "/backups").c_str()), 0);
        Iwad_name.clear();
        Port_name.clear();
        Game_name.clear();
        Resource_list.clear();
    }
    void TearDown() override
    {
        M_ResetFilesState();
        cache_dir = saved_cache;
    }
    // A PWAD holding one lump "__VARNEL" with that text, opened for reading.
    Wad_file *LumpWad(const std::string &text, const char *name = "p.wad")
    {
        std::string path = tmp.file(name);
        WriteFile(path, BuildWad({{"MAP01", ""}, {"__VARNEL", text}}));
        // The fixture owns this WAD and deletes it at the end, so a test must not delete it. A
        // second lump in the same test needs another file name, because the first WAD is still
        // open.
        wads.push_back(Wad_file::Open(path.c_str(), 'r'));
        return wads.back();
    }
    // The body runs before the members are destroyed, so the WADs are deleted while the temporary
    // folder object still exists.
    ~ProjectEnv() override
    {
        for (Wad_file *w : wads)
            delete w;
    }

    OptionState options;
    TempInstall inst;
    TempDir tmp;
    std::string saved_cache;
    std::vector<Wad_file *> wads;
};
} // namespace

TEST_F(ProjectEnv, WrittenLumpRestoresGamePortAndResources)
{
    std::string iwad = tmp.file("doom2.wad");
    WriteFile(iwad, BuildWad({}, "IWAD"));
    // The lump stores only the game name; the reader finds the IWAD path again through this map.
    iwad_paths["doom2"] = iwad;
    std::string r1 = tmp.file("r1.wad"), r2 = tmp.file("defs.ugh");
    WriteFile(r1, BuildWad({}));
    WriteFile(r2, "# defs\n");

    std::string path = tmp.file("proj.wad");
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    ASSERT_NE(wad, nullptr);
    Game_name = "doom2";
    Port_name = "boom";
    Resource_list = {r1, r2};
    M_WriteProjectLump(wad);
    M_WriteProjectLump(wad); // rewriting leaves one lump
    // The WAD object is deleted before the file is read back, so the comparison sees the finished
    // file on disk.
    delete wad;

    std::string bytes = ReadFile(path);
    disk_wad_t disk = ParseWad(bytes);
    ASSERT_EQ(disk.entries.size(), 1u);
    EXPECT_EQ(EntryData(bytes, disk.entries[0]),
              "# Varnel project info\ngame doom2\nport boom\nresource " + r1 + "\nresource " + r2 + "\n");

    // The port is set to another valid value and the rest emptied, so the checks after reading can
    // pass only with values taken from the lump.
    Port_name = "vanilla";
    Resource_list.clear();
    Iwad_name.clear();
    wad = Wad_file::Open(path.c_str(), 'r');
    // With false, the lump's values replace those already set: "vanilla" gives way to "boom".
    EXPECT_TRUE(M_ReadProjectLump(wad, false));
    delete wad;
    EXPECT_EQ(Iwad_name, iwad);
    EXPECT_EQ(Port_name, "boom");
    EXPECT_EQ(Resource_list, (std::vector<std::string>{r1, r2}));
}

TEST_F(ProjectEnv, GivenValuesWinWithKeepGiven)
{
    iwad_paths["doom2"] = "/i/doom2.wad";
    std::string r = tmp.file("R.WAD");
    WriteFile(r, BuildWad({}));
    Wad_file *wad = LumpWad("game doom2\nport boom\nresource " + r + "\n");

    Iwad_name = "/given/heretic.wad";
    Port_name = "vanilla";
    // Resources are compared by file name without the folder and without regard to case, so R.WAD
    // in the lump counts as already present.
    Resource_list = {"/elsewhere/r.wad"}; // same file name in other case: not added twice
    EXPECT_TRUE(M_ReadProjectLump(wad, true));
    EXPECT_EQ(Iwad_name, "/given/heretic.wad");
    EXPECT_EQ(Port_name, "vanilla");
    EXPECT_EQ(Resource_list.size(), 1u);

    // Keeping given values protects only those that are set; an empty port or IWAD name is still
    // filled from the lump.
    Port_name.clear();
    Iwad_name.clear();
    EXPECT_TRUE(M_ReadProjectLump(wad, true));
    EXPECT_EQ(Port_name, "boom");
    EXPECT_EQ(Iwad_name, "/i/doom2.wad");
}

TEST_F(ProjectEnv, ReaderEdgeCases)
{
    // a resource that moved next to the PWAD
    std::string moved = tmp.file("moved.wad");
    WriteFile(moved, BuildWad({}));
    LogWatch log;
    // Each line here tests one rule: the empty first line is bad syntax, keywords are
    // case-sensitive, and exactly one blank separates keyword and value. A bad line is skipped and
    // reading goes on, so the call still returns true.
    Wad_file *wad =
        LumpWad("\nGame doom2\ngame  doom2\nresource /old/place/moved.wad\nport nosuch\nfoo bar\n");
    Port_name = "vanilla";
    EXPECT_TRUE(M_ReadProjectLump(wad, false));
    EXPECT_EQ(log.Count("WARNING: bad syntax in __VARNEL lump"), 1);
    EXPECT_TRUE(log.Has("WARNING: unknown keyword 'Game' in __VARNEL lump"));
    EXPECT_TRUE(log.Has("  unknown game:  doom2")); // two blanks: the value begins with one
    // When the stored path does not exist, the same file name is tried in the PWAD's own folder,
    // and that path is the one added to the list.
    EXPECT_TRUE(log.Has("  file not found: /old/place/moved.wad"));
    EXPECT_TRUE(log.Has("  trying: " + moved));
    EXPECT_TRUE(log.Has("  unknown port: nosuch"));
    EXPECT_TRUE(log.Has("WARNING: unknown keyword 'foo' in __VARNEL lump"));
    EXPECT_EQ(Resource_list, (std::vector<std::string>{moved}));
    EXPECT_EQ(Port_name, "vanilla");
    EXPECT_TRUE(Iwad_name.empty());

    std::string path = tmp.file("none.wad");
    WriteFile(path, BuildWad({{"MAP01", ""}}));
    Wad_file *plain = Wad_file::Open(path.c_str(), 'r');
    // A PWAD without the lump is not an error: the reader logs it and returns true.
    EXPECT_TRUE(M_ReadProjectLump(plain, false));
    EXPECT_TRUE(log.Has("--> does not exist."));
    delete plain;
}

TEST_F(ProjectEnv, HostileLumpsAreRefusedCleanly)
{
    // path values for game and port never reach a file name
    inst.Def("games", "evil", "base_game doom2\n");
    iwad_paths["../games/evil"] = "/i/evil.wad";
    LogWatch log;
    Port_name = "vanilla";
    Wad_file *wad = LumpWad("game ../games/evil\nport /etc/passwd\nport ..\\boom\nresource " +
                            tmp.file("notawad.txt") + "\n");
    // The file exists, so the resource is skipped for its content and not for being absent.
    WriteFile(tmp.file("notawad.txt"), "hello");
    EXPECT_TRUE(M_ReadProjectLump(wad, false));
    EXPECT_EQ(log.Count("is not a plain name, ignored"), 3);
    EXPECT_TRUE(log.Has("resource is not a WAD or definition file, skipped"));
    EXPECT_TRUE(Iwad_name.empty());
    EXPECT_EQ(Port_name, "vanilla");
    EXPECT_TRUE(Resource_list.empty());

    // control characters inside a line
    wad = LumpWad(std::string("port bo\x01om\ngame doom2\x1b[2J\n"), "ctl.wad");
    EXPECT_TRUE(M_ReadProjectLump(wad, false));
    EXPECT_EQ(Port_name, "vanilla");
    EXPECT_GE(log.Count("WARNING: bad syntax in __VARNEL lump"), 2);

    // ten megabytes of text
    std::string big;
    // Every line is valid and would set the port to "boom", so a port still at "vanilla" shows
    // that an oversized lump is dropped whole, not read up to a limit.
    while (big.size() < 10 * 1024 * 1024)
        big += "port boom\n";
    wad = LumpWad(big, "big.wad");
    EXPECT_TRUE(M_ReadProjectLump(wad, false));
    EXPECT_TRUE(log.Has("__VARNEL lump is too large"));
    EXPECT_EQ(Port_name, "vanilla");
}

TEST_F(ProjectEnv, WriterDropsValuesWithControlCharacters)
{
    std::string path = tmp.file("w.wad");
    Wad_file *wad = Wad_file::Open(path.c_str(), 'w');
    // Written as it stands, this value would add a resource line of its own to the lump. The
    // writer leaves out the whole game line and still writes the port.
    Game_name = "doom2\nresource /x";
    Port_name = "boom";
    M_WriteProjectLump(wad);
    delete wad;
    std::string bytes = ReadFile(path);
    EXPECT_EQ(EntryData(bytes, ParseWad(bytes).entries[0]), "# Varnel project info\nport boom\n");
}

// ---- backups ----

static std::vector<int> BackupNumbers(const std::string &dir)
{
    // Numbers are probed in rising order, so the result is sorted, but copies numbered 100 or more
    // are not seen. A folder that does not exist gives an empty list.
    std::vector<int> out;
    for (int n = 0; n < 100; n++)
        if (FileExists((dir + "/" + std::to_string(n) + ".wad").c_str())) out.push_back(n);
    return out;
}

TEST_F(ProjectEnv, BackupKeepArithmetic)
{
    struct
    {
        int files, space, kb, keep;
    } cases[] = {
        {30, 60, 100, 30},  // 60 * 1024 / 101 + 2 = 610, then the file limit
        {30, 60, 10240, 7}, // 61440 / 10241 + 2
        {1, 60, 0, 1},      {30, 1, 2048, 2}, {100, 1, 0, 100},
    };
    for (const auto &c : cases)
    {
        backup_max_files = c.files;
        backup_max_space = c.space;
        // The extra 1000 bytes are less than a kilobyte and must be lost in the rounding down, so
        // the expected counts depend on c.kb alone.
        EXPECT_EQ(M_BackupKeepCount(c.kb * 1024 + 1000), c.keep) << c.files << " " << c.space << " " << c.kb;
    }
}

TEST_F(ProjectEnv, BackupsNumberDeleteAndShareAFolder)
{
    backup_max_files = 30;
    backup_max_space = 60;
    std::string path = tmp.file("a/mymod.wad");
    ASSERT_EQ(system(("mkdir -p " + tmp.file("a") + " " + tmp.file("b")).c_str()), 0);
    WriteFile(path, BuildWad({{"MAP01", std::string(3000, 'x')}}));
    Wad_file *wad = Wad_file::Open(path.c_str(), 'a');
    std::string dir = cache_dir + "/backups/mymod";

    M_MakeWadBackup(wad); // the first creates the folder and copy 1
    EXPECT_EQ(BackupNumbers(dir), (std::vector<int>{1}));
    EXPECT_EQ(ReadFile(dir + "/1.wad"), ReadFile(path));

    for (int n = 2; n <= 30; n++)
        WriteFile(dir + "/" + std::to_string(n) + ".wad", "x");
    WriteFile(dir + "/notes.txt", "ignored");
    M_MakeWadBackup(wad); // copies 1 to 30: copy 1 goes, 31 comes
    std::vector<int> expect;
    for (int n = 2; n <= 31; n++)
        expect.push_back(n);
    EXPECT_EQ(BackupNumbers(dir), expect);
    EXPECT_TRUE(FileExists((dir + "/notes.txt").c_str()));

    // a PWAD of the same name elsewhere continues the numbering
    std::string other = tmp.file("b/mymod.wad");
    WriteFile(other, BuildWad({}));
    Wad_file *wad2 = Wad_file::Open(other.c_str(), 'a');
    M_MakeWadBackup(wad2);
    EXPECT_TRUE(FileExists((dir + "/32.wad").c_str()));
    delete wad2;
    delete wad;
}

TEST_F(ProjectEnv, BackupLimitOfOneAndStrayNumbers)
{
    backup_max_files = 1;
    backup_max_space = 60;
    std::string path = tmp.file("m.wad");
    WriteFile(path, BuildWad({}));
    Wad_file *wad = Wad_file::Open(path.c_str(), 'a');
    std::string dir = cache_dir + "/backups/m";

    M_MakeWadBackup(wad);
    M_MakeWadBackup(wad); // one copy present: nothing deleted
    EXPECT_EQ(BackupNumbers(dir), (std::vector<int>{1, 2}));
    // Now two copies are present and both go, leaving only the new number 3.
    M_MakeWadBackup(wad);
    EXPECT_EQ(BackupNumbers(dir), (std::vector<int>{3}));

    // "7abc" counts as 7; a huge number is clamped and only numbers found are deleted
    WriteFile(dir + "/7abc", "");
    WriteFile(dir + "/99999999999999.wad", "");
    WriteFile(dir + "/zz.wad", "");
    M_MakeWadBackup(wad);
    EXPECT_FALSE(FileExists((dir + "/3.wad").c_str()));
    EXPECT_TRUE(FileExists((dir + "/7abc").c_str())); // "7.wad" is what number 7 deletes
    EXPECT_TRUE(FileExists((dir + "/zz.wad").c_str()));
    // The new copy gets the highest number found plus 1, so the huge name counted as 1073741823.
    // The file is checked directly because BackupNumbers stops at 99.
    EXPECT_TRUE(FileExists((dir + "/1073741824.wad").c_str()));

    // A limit of 0 turns backups off: the next number, 1073741825, must not appear.
    backup_max_files = 0;
    M_MakeWadBackup(wad);
    EXPECT_FALSE(FileExists((dir + "/1073741825.wad").c_str()));
    delete wad;
}

TEST_F(ProjectEnv, FullDiskDuringABackupLeavesThePwadAndNoPartCopy)
{
    backup_max_files = 30;
    backup_max_space = 60;
    std::string path = tmp.file("full.wad");
    WriteFile(path, BuildWad({{"MAP01", std::string(20000, 'q')}}));
    std::string before = ReadFile(path);
    std::string dir = cache_dir + "/backups/full";

    // The child may write only 4 KB per file, as if the disk filled up during the copy.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Going over the limit raises SIGXFSZ, which would kill the child; with the signal
        // ignored, the write fails with an error that the backup code can handle.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        Wad_file *wad = Wad_file::Open(path.c_str(), 'a');
        LogWatch log;
        M_MakeWadBackup(wad);
        bool logged = log.Has("WARNING: backup failed (cannot copy file)");
        delete wad;
        // _exit ends the child at once, without going back into the test runner or running the
        // fixture's cleanup on the folder the parent still needs. The exit code carries the result
        // to the parent.
        _exit(logged ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(FileExists((dir + "/1.wad").c_str()));
}
