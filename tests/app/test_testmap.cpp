// Test map: port keys, warp and file arguments as tables; the whole command against a stand-in port (a
// script that records what it was given) for the argument vector, the folder and the exit status; and
// one real launch each of chocolate-doom and dsda-doom on a map saved by the editor, ended by the test
// once the port has been running the map for a while.
#include "app/m_mapfiles.h"

#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/m_loadsave.h"
#include "document/m_config.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_commands.h"
#include "game/m_files.h"
#include "game/m_testmap.h"
#include "support/child_process.h"
#include "support/editor_session.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(TestMap, PortKeysAndDisplayNames)
{
    EXPECT_STREQ(QueryName("vanilla", "doom"), "vanilla_doom");
    EXPECT_STREQ(QueryName("Vanilla", ""), "vanilla_doom2");
    EXPECT_STREQ(QueryName("boom", "doom"), "boom");
    EXPECT_EQ(M_PortDisplayName("vanilla", "freedoom2"), "Vanilla Freedoom2\n");
    EXPECT_EQ(M_PortDisplayName("MBF", "doom"), "MBF");
    EXPECT_EQ(M_PortDisplayName("zdoom", "doom"), "Zdoom");
    EXPECT_FALSE(M_ExePathUsable("x"));
    EXPECT_FALSE(M_ExePathUsable("sh")); // a bare name is never looked up in the current folder
    EXPECT_TRUE(M_ExePathUsable("/bin/sh"));
}

TEST(TestMap, WarpArguments)
{
    struct
    {
        const char *map;
        std::vector<std::string> args;
    } cases[] = {
        {"MAP07", {"-warp", "7"}},
        {"MAP01", {"-warp", "1"}},
        {"MAP10", {"-warp", "10"}},
        {"MAP00", {"-warp", "0"}},
        {"MAP003", {"-warp", "3"}},
        {"E3M2", {"-warp", "3", "2"}},
        {"E2M10", {"-warp", "2", "10"}},
        {"START", {}},
        {"3", {"-warp", "3"}},
        {"A1", {"-warp", "1"}},
        {"12AB", {"-warp", "12"}},
        {"LEVEL5", {"-warp", "5"}},
        // only digits ever reach the port, whatever follows them in the name
        {"MAP1;RM", {"-warp", "1"}},
        {"E1M1$(X)", {"-warp", "1", "1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(M_CalcWarpArgs(c.map), c.args) << c.map;
}

TEST(TestMap, FileArguments)
{
    std::vector<std::string> one = {"/r/one.wad"}, two = {"/r/one.wad", "/r/two.wad"};
    EXPECT_EQ(M_BuildFileArgs("boom", "/i/doom2.wad", one, "/p/my map.wad"),
              (std::vector<std::string>{"-iwad", "/i/doom2.wad", "-file", "/r/one.wad", "/p/my map.wad"}));
    EXPECT_EQ(M_BuildFileArgs("vanilla", "/i/doom2.wad", two, "/p/x.wad"),
              (std::vector<std::string>{"-iwad", "/i/doom2.wad", "-merge", "/r/one.wad", "/r/two.wad",
                                        "-file", "/p/x.wad"}));
    for (const char *port : {"vanilla", "zdoom"})
        EXPECT_EQ(M_BuildFileArgs(port, "/i/doom2.wad", {}, "/p/x.wad"),
                  (std::vector<std::string>{"-iwad", "/i/doom2.wad", "-file", "/p/x.wad"}));
    EXPECT_EQ(M_BuildFileArgs("zdoom", "/i/doom2.wad", {}, nullptr),
              (std::vector<std::string>{"-iwad", "/i/doom2.wad"}));
}

namespace
{
// A saved map of Freedoom in a PWAD whose folder name holds a blank, being edited.
std::string SaveFreedoomMap(EditorSession &s, const char *map)
{
    std::string dir = s.dir().file("files/my maps");
    mkdir(dir.c_str(), 0755);
    LoadLevelByName(game_wad, map);
    bsp_on_save = true;
    s.files.files.push_back({0, dir + "/test.wad"});
    s.files.maps.push_back(map);
    EXPECT_TRUE(M_ExportMap());
    return dir + "/test.wad";
}

// A port program that is a script: it records its arguments, folder and process id, then runs body.
std::string PortScript(const TempDir &tmp, const std::string &body)
{
    std::string path = tmp.file("bin dir/port");
    mkdir(tmp.file("bin dir").c_str(), 0755);
    WriteFile(path, "#!/bin/sh\n"
                    "echo $$ > '" +
                        tmp.file("pid") +
                        "'\n"
                        "printf '%s\\n' \"$@\" > '" +
                        tmp.file("args") +
                        "'\n"
                        "pwd > '" +
                        tmp.file("cwd") + "'\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size())
    {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        out.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return out;
}
} // namespace

TEST(TestMap, StandInPortGetsTheArgumentVectorAndItsStatusIsShown)
{
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    TempDir tmp;
    std::string pwad = SaveFreedoomMap(s, "MAP07");
    std::string iwad = game_wad->PathName();

    struct
    {
        const char *body;
        const char *status;
    } cases[] = {
        {"exit 0", "Result: OK"},
        {"exit 3", "Result code: 3"},
        {"kill -TERM $$", "Result: ended by signal 15 (Terminated)"},
    };
    for (const auto &c : cases)
    {
        std::string exe = PortScript(tmp, c.body);
        snprintf(M_PortExePath(QueryName(Port_name.c_str(), Game_name.c_str()), true), 2048, "%s",
                 exe.c_str());
        ExecuteCommandByName("TestMap");
        EXPECT_EQ(s.ui.status, c.status);
        EXPECT_EQ(Lines(ReadFile(tmp.file("args"))),
                  (std::vector<std::string>{"-iwad", iwad, "-file", pwad, "-warp", "7"}));
        EXPECT_EQ(ReadFile(tmp.file("cwd")), tmp.file("bin dir") + "\n"); // run from its own folder
    }

    // unsaved changes: Cancel runs nothing
    unlink(tmp.file("args").c_str());
    level_modified = 1;
    ExecuteCommandByName("TestMap");
    EXPECT_EQ(s.ui.questions.back(),
              "Cancel|&Save: You have unsaved changes, do you want to save them now and build the nodes?");
    EXPECT_FALSE(FileExists(tmp.file("args").c_str()));
    level_modified = 0;

    // no usable executable: the port dialog is asked (and cancelled here), nothing runs
    snprintf(M_PortExePath(QueryName(Port_name.c_str(), Game_name.c_str()), true), 2048, "%s", "port");
    ExecuteCommandByName("TestMap");
    EXPECT_EQ(s.files.asked.back(), "portexe:vanilla/freedoom2");
    EXPECT_FALSE(FileExists(tmp.file("args").c_str()));
}

namespace
{
// Runs the real port through the TestMap command; a watcher ends it once it has run the map for a few
// seconds after printing ready_text. Returns whether the port was still running when ended.
bool RunRealPort(EditorSession &s, const TempDir &tmp, const std::string &port_exe, const char *port_name,
                 const char *ready_text, std::string *output)
{
    PrivateDisplay display;
    if (display.name().empty()) return false;
    std::string out = tmp.file("port.txt");
    std::string exe =
        PortScript(tmp, "HOME='" + tmp.path() + "' SDL_AUDIODRIVER=dummy exec stdbuf -oL -eL '" + port_exe +
                            "' \"$@\" -nosound -nomusic -window > '" + out + "' 2>&1");
    Port_name = port_name;
    snprintf(M_PortExePath(QueryName(Port_name.c_str(), Game_name.c_str()), true), 2048, "%s", exe.c_str());

    std::string saved_display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    setenv("DISPLAY", display.name().c_str(), 1);

    std::atomic<bool> alive_at_end{false};
    std::thread watcher(
        [&]()
        {
            auto start = std::chrono::steady_clock::now();
            bool ready = false;
            while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                std::string pid_text = ReadFile(tmp.file("pid"));
                if (pid_text.empty()) continue;
                int pid = atoi(pid_text.c_str());
                if (kill(pid, 0) != 0) return; // it ended by itself: an error
                if (!ready && ReadFile(out).find(ready_text) != std::string::npos)
                {
                    ready = true;
                    start = std::chrono::steady_clock::now() - std::chrono::seconds(55); // 5 seconds more
                }
                if (ready && std::chrono::steady_clock::now() - start >= std::chrono::seconds(60)) break;
            }
            std::string pid_text = ReadFile(tmp.file("pid"));
            int pid = atoi(pid_text.c_str());
            if (pid > 0 && kill(pid, 0) == 0)
            {
                alive_at_end = ready;
                kill(pid, SIGTERM);
                // a port that answers the signal with an error box of its own is ended for good
                for (int i = 0; i < 30 && kill(pid, 0) == 0; i++)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                kill(pid, SIGKILL);
            }
        });
    ExecuteCommandByName("TestMap");
    watcher.join();
    if (saved_display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", saved_display.c_str(), 1);
    *output = ReadFile(out);
    EXPECT_EQ(s.ui.status.rfind("Result", 0), 0u) << s.ui.status; // ended by the test, however it takes that
    return alive_at_end;
}
} // namespace

TEST(TestMap, ChocolateDoomPlaysTheSavedMap)
{
    std::string port = FindProgram("chocolate-doom");
    if (port.empty() || FindProgram("stdbuf").empty()) GTEST_SKIP() << "chocolate-doom not installed";
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    TempDir tmp;
    std::string pwad = SaveFreedoomMap(s, "MAP02");
    std::string output;
    EXPECT_TRUE(RunRealPort(s, tmp, port, "vanilla", "ST_Init", &output)) << output;
    EXPECT_NE(output.find(" adding " + pwad), std::string::npos) << output;
    EXPECT_NE(output.find("startmap: 2"), std::string::npos) << output;
}

TEST(TestMap, DsdaDoomPlaysTheSavedMap)
{
    std::string port = FindProgram("dsda-doom");
    if (port.empty() || FindProgram("stdbuf").empty()) GTEST_SKIP() << "dsda-doom not installed";
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    TempDir tmp;
    std::string pwad = SaveFreedoomMap(s, "MAP02");
    std::string output;
    EXPECT_TRUE(RunRealPort(s, tmp, port, "boom", "Loading DEH", &output)) << output;
    EXPECT_NE(output.find(" adding " + pwad), std::string::npos) << output;
}
