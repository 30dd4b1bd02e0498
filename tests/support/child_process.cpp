// Child processes of the tests.
#include "support/child_process.h"

#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/XKBlib.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

// Builds the null-terminated pointer array that execvp expects. The pointers borrow the strings'
// own buffers, so the argv passed in must outlive the returned vector and stay unchanged while it
// is in use.
static std::vector<char *> Argv(const std::vector<std::string> &argv)
{
    std::vector<char *> out;
    for (const std::string &a : argv)
        out.push_back(const_cast<char *>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// The parent comes back as soon as fork returns, without knowing whether the program could be
// started. A failed exec shows up later, as exit code 127 from Wait.
ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::string &output_file,
                           const std::vector<std::string> &env, const std::vector<std::string> &unset)
    : output_(output_file)
{
    // Taken before fork, so that the child's copy holds the parent's id and can compare it with
    // getppid().
    owner_ = getpid();
    std::vector<char *> args = Argv(argv);
    pid_ = fork();
    if (pid_ == 0)
    {
        // a test killed by ctest's timeout or a crash takes its editor and X server with it
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after the prctl call. If the parent was
        // gone before it, the child already has another parent and would outlive the test, so it
        // leaves here.
        if (getppid() != owner_) _exit(127);
        // One descriptor serves both streams, so they share a file offset and their text lands in
        // the order written. If the file cannot be opened, the child keeps the streams it
        // inherited.
        int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
        {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // Removal comes before the additions, so a name given in both lists ends up with its value
        // from env.
        for (const std::string &u : unset)
            unsetenv(u.c_str());
        for (const std::string &e : env)
        {
            // Splits at the first '=' only, so "A=b=c" sets A to "b=c".
            size_t eq = e.find('=');
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream flushing that
        // the child copied from the test process.
        _exit(127);
    }
}

// Kills a child that is still running, then waits so that it is reaped and leaves no zombie
// behind.
ChildProcess::~ChildProcess()
{
    if (getpid() != owner_) return;
    if (Running())
    {
        kill(pid_, SIGKILL);
        Wait(5);
    }
}

// Also reaps the child. waitpid hands over an exit status only once, so it is kept in status_ and
// later calls return before asking again.
bool ChildProcess::Running()
{
    if (pid_ <= 0 || status_ >= 0 || getpid() != owner_) return false;
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_)
    {
        // An exit with code 3 is stored as 3 and a death by SIGKILL (9) as 137, so a finished
        // child has a status of 0 or more and -1 can mean "not known yet".
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return false;
    }
    return true;
}

// Polls Running() every 20 ms, which is also what fills in status_. The child is checked before
// the deadline, so one that has already ended gives its code even with a timeout of 0.
int ChildProcess::Wait(double timeout)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds((int)(timeout * 1000));
    while (Running())
    {
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

// Asks with SIGTERM first, so the child can clean up, and uses SIGKILL only if it is still there
// after 5 seconds. The call can therefore block for about 10 seconds.
void ChildProcess::Terminate()
{
    if (getpid() != owner_) return;
    if (Running()) kill(pid_, SIGTERM);
    if (Wait(5) < 0)
    {
        kill(pid_, SIGKILL);
        Wait(5);
    }
}

std::string ChildProcess::Output() const
{
    return ReadFile(output_);
}

// Blocks until the program closes its output and ends; there is no timeout. Standard error is
// discarded, and a program that cannot be executed gives exit code 127.
std::string RunAndCapture(const std::vector<std::string> &argv, int *exit_code, const std::string &display)
{
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::vector<char *> args = Argv(argv);
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, 2);
        close(fds[0]);
        close(fds[1]);
        // Set in the child after the fork, so the test process keeps its own DISPLAY.
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its copy of the write end. While any copy is open the pipe never
    // reports end of file, and the loop below would hang.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // Drained before waitpid, because a child with more output than the pipe holds would block in
    // its write and never exit.
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out.append(buf, n);
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    // Death by a signal gives -1 here, unlike the 128 + signal that ChildProcess reports.
    if (exit_code) *exit_code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// Tries each folder in turn and returns the first executable match. /usr/games is appended last,
// so entries from PATH win.
std::string FindProgram(const char *name)
{
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    dirs += ":/usr/games";
    size_t i = 0;
    while (i <= dirs.size())
    {
        // With "/usr/bin:/bin", i is 0 and j is 8, then i is 9 and j is 13. The last entry has no
        // colon after it, so j becomes the size and the next i ends the loop.
        size_t j = dirs.find(':', i);
        if (j == std::string::npos) j = dirs.size();
        std::string cand = dirs.substr(i, j - i) + "/" + name;
        if (access(cand.c_str(), X_OK) == 0) return cand;
        i = j + 1;
    }
    return "";
}

PrivateDisplay::PrivateDisplay()
{
    server_owner_ = getpid();
    if (FindProgram("Xvfb").empty() || FindProgram("xdotool").empty()) return;
    char templ[] = "/tmp/varnel-xvfb-XXXXXX";
    // mkstemp reserves a unique file. The descriptor is closed because ChildProcess opens the file
    // again by name.
    int fd = mkstemp(templ);
    if (fd < 0) return;
    close(fd);
    log_ = templ;
    // A number of its own from the process id, so parallel tests never race for one; a number that
    // is taken (the server gives up) is passed over.
    for (int attempt = 0; attempt < 8 && name_.empty(); attempt++)
    {
        // Drops the server of the attempt before; on the first pass this is null.
        delete server_;
        // a number never used before by this process either: a server just ended may still hold its own
        static int made = 0;
        made++;
        // Gives a number from 200 to 3199. For process 1000 the first attempt has made = 1, so
        // 7017 % 3000 = 1017 and the name is ":1217"; a second attempt gives 7165 and ":1365".
        std::string name = ":" + std::to_string(200 + (getpid() * 7 + made * 17 + attempt * 131) % 3000);
        // -noreset: the server otherwise resets each time its last client leaves (each xdotool call
        // here), and a program connecting during a reset is refused
        server_ = new ChildProcess(
            {"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, log_);
        // Allows at least 5 seconds (100 steps of 50 ms) for the server to answer xdotool, and
        // stops early if it exits.
        for (int i = 0; i < 100 && server_->Running(); i++)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int code = -1;
            RunAndCapture({"xdotool", "getmouselocation"}, &code, name);
            if (code == 0)
            {
                // An answer shows only that some server holds this number. If it belongs to
                // another one, ours gets time to give up, and the name is taken only if ours still
                // runs.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (server_->Running()) name_ = name;
                break;
            }
        }
    }
}

PrivateDisplay::~PrivateDisplay()
{
    if (server_ && getpid() != server_owner_) return; // a forked copy (a death test) leaves it alone
    // ended politely, so that the server removes its lock and socket for the next one
    if (server_) server_->Terminate();
    delete server_;
    if (!log_.empty()) unlink(log_.c_str());
}

// Searches at least once, whatever the timeout, and returns an empty list when time runs out. Each
// visible match costs one more xdotool run to turn its id into a name.
std::vector<std::string> PrivateDisplay::WaitForWindow(const std::string &pattern, double timeout) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds((int)(timeout * 1000));
    for (;;)
    {
        std::string ids =
            RunAndCapture({"xdotool", "search", "--onlyvisible", "--name", pattern}, nullptr, name_);
        std::vector<std::string> names;
        size_t i = 0;
        while (i < ids.size())
        {
            size_t j = ids.find('\n', i);
            if (j == std::string::npos) j = ids.size();
            std::string id = ids.substr(i, j - i);
            if (!id.empty())
            {
                std::string name = RunAndCapture({"xdotool", "getwindowname", id}, nullptr, name_);
                if (!name.empty() && name.back() == '\n') name.pop_back();
                names.push_back(name);
            }
            i = j + 1;
        }
        if (!names.empty() || std::chrono::steady_clock::now() > end) return names;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

bool PrivateDisplay::SendKey(const std::string &pattern, const char *key) const
{
    std::string ids =
        RunAndCapture({"xdotool", "search", "--onlyvisible", "--name", pattern}, nullptr, name_);
    if (ids.empty()) return false;
    // The search prints one id per line, and only the first is used.
    std::string id = ids.substr(0, ids.find('\n'));
    int code = -1;
    RunAndCapture({"xdotool", "windowfocus", "--sync", id}, &code, name_);
    // The key goes to whichever window has the focus, hence the synchronous focus change before
    // it. The result reflects this command alone, since code is overwritten.
    RunAndCapture({"xdotool", "key", "--clearmodifiers", key}, &code, name_);
    return code == 0;
}

static std::unique_ptr<PrivateDisplay> own_display;

// DISPLAY matters only until the toolkit opens its connection, so nothing changes after that.
// own_display stays set even when no server could be started, so the attempt is made once per
// process. Children started later inherit the new DISPLAY.
bool UseOwnDisplayForToolkit()
{
    if (!fl_display && !own_display)
    {
        own_display.reset(new PrivateDisplay);
        if (!own_display->name().empty()) setenv("DISPLAY", own_display->name().c_str(), 1);
    }
    return getenv("DISPLAY") != nullptr;
}

bool ToolkitDisplayChosen()
{
    return own_display != nullptr;
}

// May start the server itself through the call below. DISPLAY is compared again because it could
// have been changed since.
bool ToolkitOnOwnDisplay()
{
    UseOwnDisplayForToolkit();
    return own_display && !own_display->name().empty() && getenv("DISPLAY") &&
           own_display->name() == getenv("DISPLAY");
}

void ResetOwnDisplayInput()
{
    if (!fl_display || !own_display || own_display->name().empty()) return;
    const char *display = getenv("DISPLAY");
    if (!display || own_display->name() != display) return;
    // The toolkit keeps its own record of grabs, pressed and hovered widgets and modifiers, apart
    // from the server's, so both sides are cleared.
    Fl::grab(nullptr);
    Fl::pushed(nullptr);
    Fl::belowmouse(nullptr);
    Fl::e_state = 0;
    XUngrabPointer(fl_display, CurrentTime);
    XUngrabKeyboard(fl_display, CurrentTime);

    // keys and buttons still down (a test that ended between its keydown and keyup) are let go
    std::vector<std::string> release;
    char keys[32];
    XQueryKeymap(fl_display, keys);
    // The map holds one bit per keycode, and X keycodes start at 8. Keycode 38 is bit 6 of byte 4.
    // Keys without a keysym name are skipped, as xdotool is given names.
    for (int code = 8; code < 256; code++)
        if (keys[code / 8] & (1 << (code % 8)))
            if (const char *name = XKeysymToString(XkbKeycodeToKeysym(fl_display, (KeyCode)code, 0, 0)))
                release.insert(release.end(), {"keyup", name});
    Window root = RootWindow(fl_display, fl_screen), child;
    int rx = 0, ry = 0, wx, wy;
    unsigned int mask = 0;
    XQueryPointer(fl_display, root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    // Shifting Button1Mask by b - 1 gives the mask of button b, so b = 3 tests Button3Mask.
    for (int b = 1; b <= 5; b++)
        if (mask & (Button1Mask << (b - 1))) release.insert(release.end(), {"mouseup", std::to_string(b)});
    if (!release.empty())
    {
        // The releases are chained into a single run, such as "xdotool keyup Shift_L mouseup 1".
        release.insert(release.begin(), "xdotool");
        RunAndCapture(release, nullptr, own_display->name());
    }

    const int far_x = DisplayWidth(fl_display, fl_screen) - 1,
              far_y = DisplayHeight(fl_display, fl_screen) - 1;
    // With no source window the target is a position in the root window, (1279, 1023) on a
    // 1280x1024 screen.
    if (rx != far_x || ry != far_y) XWarpPointer(fl_display, None, root, 0, 0, 0, 0, far_x, far_y);
    // Waits until the server has handled the requests above; False keeps events already queued.
    XSync(fl_display, False);
}
