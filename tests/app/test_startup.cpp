// The real program started as a child on a private X server with fresh per-user folders: the map it
// opens first (window title), how "-iwad" and "-warp" resolve, and every fatal message of start-up
// with its exit code.
#include "support/child_process.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A fresh user: home, data and cache folders of its own, no DOOMWADPATH.
struct FreshUser
{
    TempDir tmp;
    std::vector<std::string> Env(const PrivateDisplay &d) const
    {
        // a fatal exit leaves the program's objects to the system: no leak report changes its exit code
        return {d.env(),
                "ASAN_OPTIONS=detect_leaks=0",
                "HOME=" + tmp.path(),
                "XDG_DATA_HOME=" + tmp.file("data"),
                "XDG_CACHE_HOME=" + tmp.file("cache"),
                "XDG_CONFIG_HOME=" + tmp.file("config")};
    }
};

std::vector<std::string> Program(std::vector<std::string> args)
{
    args.insert(args.begin(), VARNEL_PROGRAM);
    return args;
}
} // namespace

TEST(StartUp, OpensTheRightMapOfFreedoom)
{
    if (FreedoomPath("freedoom2.wad").empty() || FreedoomPath("freedoom1.wad").empty())
        GTEST_SKIP() << "Freedoom not installed";
    std::string fd1 = FreedoomPath("freedoom1.wad");
    struct
    {
        std::vector<std::string> args;
        const char *title;
    } cases[] = {
        {{}, "freedoom2.wad (MAP01) [Read-Only]"}, // no settings at all: freedoom2 without a question
        {{"-warp", "1", "2"}, "freedoom2.wad (MAP12) [Read-Only]"},
        {{"-iwad", "FreeDoom1"}, "freedoom1.wad (E1M1) [Read-Only]"}, // a game name, any case
        {{"-iwad", fd1.substr(0, fd1.size() - 4)}, "freedoom1.wad (E1M1) [Read-Only]"}, // ".wad" is added
        {{"-iwad", "freedoom1", "-warp", "E2M3"}, "freedoom1.wad (E2M3) [Read-Only]"},
    };
    for (const auto &c : cases)
    {
        // a server that went away under a loaded machine is replaced once
        for (int attempt = 0; attempt < 2; attempt++)
        {
            PrivateDisplay display;
            if (display.name().empty()) GTEST_SKIP() << "no Xvfb or xdotool";
            FreshUser user;
            ChildProcess editor(Program(c.args), user.tmp.file("out.txt"), user.Env(display),
                                {"DOOMWADPATH", "DOOMWADDIR"});
            std::vector<std::string> names = display.WaitForWindow("\\(", 30);
            if (names.empty() && attempt == 0 &&
                editor.Output().find("Can't open display") != std::string::npos)
                continue;
            ASSERT_EQ(names.size(), 1u) << editor.Output();
            EXPECT_EQ(names[0], c.title);
            EXPECT_TRUE(editor.Running());
            editor.Terminate();
            break;
        }
    }
}

TEST(StartUp, FatalMessagesExitWithCodeTwo)
{
    TempDir files;
    std::string empty_pwad = files.file("empty.wad");
    WriteFile(empty_pwad, BuildWad({{"README", "no maps here"}}));
    std::string junk = files.file("junk.wad");
    WriteFile(junk, "this is not a WAD file at all");
    std::string unknown = files.file("mygame.wad");
    WriteFile(unknown, BuildWad({}, "IWAD"));
    bool freedoom = !FreedoomPath("freedoom2.wad").empty();

    struct
    {
        std::vector<std::string> args;
        std::string text;
        bool needs_freedoom;
    } cases[] = {
        {{"-iwad", "nosuchgame"}, "Unknown game 'nosuchgame' (no definition file)", false},
        {{"-iwad", unknown}, "Unknown game 'mygame' (no definition file)", false}, // the game, not the path
        {{"-port", "nosuchport"}, "Unknown port 'nosuchport' (no definition file)", true},
        {{"-iwad", "doom2"}, "Cannot find IWAD for game 'doom2'", false},
        {{"-iwad", "/no/such/place/doom2.wad"},
         "IWAD does not exist or is invalid: /no/such/place/doom2.wad",
         false},
        {{"-iwad", junk}, "IWAD does not exist or is invalid: " + junk, false},
        {{empty_pwad}, "No levels found in the PWAD!", true},
        {{junk}, "Given pwad does not exist or is invalid: " + junk, false},
        {{"-warp", "77"}, "Level '77' not found (no matches)", true},
    };
    for (const auto &c : cases)
    {
        if (c.needs_freedoom && !freedoom) continue;
        std::unique_ptr<PrivateDisplay> display;
        std::unique_ptr<FreshUser> user;
        std::unique_ptr<ChildProcess> child;
        std::vector<std::string> box;
        // a server that went away under a loaded machine is replaced once
        for (int attempt = 0; attempt < 2 && box.empty(); attempt++)
        {
            child.reset();
            display.reset(new PrivateDisplay);
            if (display->name().empty()) GTEST_SKIP() << "no Xvfb or xdotool";
            user.reset(new FreshUser);
            std::vector<std::string> args = c.args;
            args.push_back("--log");
            args.push_back(user->tmp.file("log.txt"));
            child.reset(new ChildProcess(Program(args), user->tmp.file("out.txt"), user->Env(*display),
                                         {"DOOMWADPATH", "DOOMWADDIR"}));
            // The error box waits for the user once the window is up: Escape closes it.
            box = display->WaitForWindow("Varnel - Fatal Error", 30);
            if (box.empty() && child->Output().find("Can't open display") == std::string::npos) break;
        }
        ChildProcess &editor = *child;
        ASSERT_EQ(box.size(), 1u) << c.text << "\n" << editor.Output();
        EXPECT_TRUE(display->SendKey("Varnel - Fatal Error", "Escape"));
        EXPECT_EQ(editor.Wait(20), 2) << c.text;
        std::string out = editor.Output();
        EXPECT_NE(out.find("FATAL ERROR: " + c.text + "\n"), std::string::npos) << out;
        EXPECT_NE(ReadFile(user->tmp.file("log.txt")).find("FATAL ERROR: " + c.text), std::string::npos);
    }
}

// A log file that cannot be made (here its folder is a plain file) ends the program before the main
// window: the message is shown in a box on the screen, not only on standard error.
TEST(StartUp, ALogFileThatCannotBeOpenedIsShownInABox)
{
    for (int attempt = 0; attempt < 2; attempt++)
    {
        PrivateDisplay display;
        if (display.name().empty()) GTEST_SKIP() << "no Xvfb or xdotool";
        FreshUser user;
        WriteFile(user.tmp.file("plain"), "a file, not a folder");
        std::string log = user.tmp.file("plain/logs.txt");
        ChildProcess editor(Program({"--log", log}), user.tmp.file("out.txt"), user.Env(display),
                            {"DOOMWADPATH", "DOOMWADDIR"});
        std::vector<std::string> box = display.WaitForWindow("Varnel : Error", 30);
        if (box.empty() && attempt == 0 && editor.Output().find("Can't open display") != std::string::npos)
            continue;
        ASSERT_EQ(box.size(), 1u) << editor.Output();
        EXPECT_TRUE(display.SendKey("Varnel : Error", "Return"));
        EXPECT_EQ(editor.Wait(20), 2);
        EXPECT_NE(editor.Output().find("Cannot open log file: " + log), std::string::npos) << editor.Output();
        break;
    }
}
