// Running programs from the tests: the editor itself or helpers such as xdotool, from an argument
// vector (never a shell), with their output captured and the window names they show looked up.
#ifndef VARNEL_TEST_CHILD_PROCESS_H
#define VARNEL_TEST_CHILD_PROCESS_H

#include <string>
#include <vector>

// A running child whose standard output and error go to one file.
class ChildProcess
{
  public:
    // env: extra "NAME=value" entries; unset: names removed from the environment.
    ChildProcess(const std::vector<std::string> &argv, const std::string &output_file,
                 const std::vector<std::string> &env = {}, const std::vector<std::string> &unset = {});
    ~ChildProcess();

    bool Running();
    // Waits up to timeout seconds; the exit code, 128 + signal, or -1 when still running.
    int Wait(double timeout);
    void Terminate();
    int pid() const { return pid_; }
    std::string Output() const;

  private:
    int pid_ = -1;
    int status_ = -1;
    int owner_ = -1; // the process that started it: a forked copy (a death test) leaves it alone
    std::string output_;
};

// Runs a program to its end and returns its standard output ("" when it cannot run); display, when not
// empty, becomes its DISPLAY.
std::string RunAndCapture(const std::vector<std::string> &argv, int *exit_code = nullptr,
                          const std::string &display = "");
// A program of that name on PATH, "" when none.
std::string FindProgram(const char *name);
// A private X server (Xvfb) for one test, so that window names of parallel tests never meet.
class PrivateDisplay
{
  public:
    PrivateDisplay();
    ~PrivateDisplay();
    // ":N", or "" when no server could be started (Xvfb or xdotool missing).
    const std::string &name() const { return name_; }
    std::string env() const { return "DISPLAY=" + name_; }

    // Names of the visible windows whose name matches the pattern, polled for up to timeout seconds
    // until one is found.
    std::vector<std::string> WaitForWindow(const std::string &pattern, double timeout) const;
    // Sends one key (an xdotool key name) to the first window whose name matches the pattern.
    bool SendKey(const std::string &pattern, const char *key) const;

  private:
    ChildProcess *server_ = nullptr;
    int server_owner_ = -1;
    std::string name_;
    std::string log_;
};

// Makes this process's toolkit windows open on a private X server when the toolkit has not opened its
// display yet, so that key and pointer events of tests running beside it never reach them. True when
// the toolkit has a display to use (private or not).
bool UseOwnDisplayForToolkit();
// True only when this process's toolkit windows are on its own private X server (none opened before).
bool ToolkitOnOwnDisplay();
// True once UseOwnDisplayForToolkit has chosen the toolkit's server (its own, or the shared one when
// none could be started).
bool ToolkitDisplayChosen();
// Puts this process's private X server's input back as a test found it: no grab, no key or button
// held, and the pointer in the screen's far corner, over no window (a test that moved it there left
// the next test's window hovered). Nothing when the toolkit has no private display open.
void ResetOwnDisplayInput();

#endif
