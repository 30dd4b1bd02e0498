// The few services Varnel asks of the operating system, in one place: per-user folders, the program's
// own path, the clock, directory listing, the pre-toolkit message box and process launching.
#ifndef VARNEL_PLATFORM_H
#define VARNEL_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Per-user data folder (XDG data home, default ~/.local/share) plus "/VarnelEditor"; "" when unknown.
std::string PL_UserDataDir();
// Per-user cache folder (XDG cache home, default ~/.cache) plus "/VarnelEditor"; "" when unknown.
std::string PL_UserCacheDir();
// Full path of the running program's file, or "" when the system cannot tell.
std::string PL_ExecutablePath();

// Milliseconds from a monotonic clock (since the system started).
uint64_t PL_TickMillis();
// Sleeps for the given number of milliseconds.
void PL_SleepMillis(unsigned int ms);

struct pl_utc_time_t
{
    int year, month, day, hour, minute, second;
    int millisecond;
};
// The current universal time, to the millisecond.
pl_utc_time_t PL_UtcNow();

enum
{
    PL_ATTR_DIR = 1,
    PL_ATTR_HIDDEN = 2,
    PL_ATTR_READONLY = 4,
};
struct pl_dir_entry_t
{
    std::string name;
    int attrs;
};
// Lists the entries of dir (without "." and ".."); false when the folder cannot be read.
bool PL_ListDirectory(const char *dir, std::vector<pl_dir_entry_t> &out);
// Creates one folder; false when it fails or already exists.
bool PL_MakeDirectory(const char *dir);

// What tells one file from another whatever its path: the device and the inode.
struct pl_file_id_t
{
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const pl_file_id_t &o) const { return device == o.device && inode == o.inode; }
};
// The file a path names (links followed); false when there is none.
bool PL_FileId(const char *path, pl_file_id_t *id);
// The file an open stream reads and writes; false when it cannot be told.
bool PL_StreamFileId(FILE *fp, pl_file_id_t *id);

// The system message box used before the toolkit is up: standard error only, never blocks.
void PL_MessageBox(const char *caption, const char *text);
// The message box writes to the standard error stream: a text already written there needs no box.
constexpr bool PL_MESSAGE_BOX_ON_STDERR = true;

// Starts a program from an argument vector (no shell is involved) in the given working folder
// (null: the current one) without waiting for it. Returns false when it cannot be started.
bool PL_LaunchProcess(const std::vector<std::string> &argv, const char *work_dir);

// How a program run to its end finished: its exit code, or the signal that ended it.
struct pl_exit_t
{
    bool started = false; // false: the program could not be started (code 127 from the child)
    bool signalled = false;
    int code = 0;   // exit code when not signalled
    int signal = 0; // signal number when signalled
};
// Runs a program from an argument vector (no shell, no search of PATH: argv[0] is the file run) in the
// given working folder (null: the current one) and waits for it to end.
pl_exit_t PL_RunProcessWait(const std::vector<std::string> &argv, const char *work_dir);

// The current working folder ("" when it cannot be read).
std::string PL_CurrentDir();
// Makes dir the current working folder; false when that failed.
bool PL_ChangeDir(const char *dir);
// Both paths name one existing file (through links and different spellings).
bool PL_SameFile(const char *a, const char *b);

#endif
