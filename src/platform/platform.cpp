// Linux forms of the platform services.
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// These services wrap Linux and POSIX calls and report failure through a false, an empty string or
// an unset field. Each works on its own and keeps no state between calls, though changing the
// working folder affects the whole process. The two launchers share one scheme: a pipe that closes
// by itself on a successful exec tells the parent whether the program started. They differ in that
// one detaches the program while the other waits for its exit status.
extern char **environ;

// A value that is not an absolute path is ignored, as the XDG convention asks. With the variable
// unset, HOME=/home/me and fallback "/.cache", the result is /home/me/.cache/VarnelEditor. The
// folder is not created here.
static std::string XdgDir(const char *var, const char *fallback)
{
    const char *base = getenv(var);
    std::string dir;
    if (base && base[0] == '/')
        dir = base;
    else
    {
        const char *home = getenv("HOME");
        if (!home || !home[0]) return "";
        dir = std::string(home) + fallback;
    }
    return dir + "/VarnelEditor";
}

std::string PL_UserDataDir()
{
    return XdgDir("XDG_DATA_HOME", "/.local/share");
}

std::string PL_UserCacheDir()
{
    return XdgDir("XDG_CACHE_HOME", "/.cache");
}

std::string PL_ExecutablePath()
{
    char buf[PATH_MAX + 1];
    // readlink adds no terminating zero, so the buffer has one byte more than the length passed.
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0) return "";
    buf[n] = 0;
    return buf;
}

uint64_t PL_TickMillis()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 2 s and 345678901 ns give 2345.
    return (uint64_t)ts.tv_sec * 1000u + (uint64_t)(ts.tv_nsec / 1000000);
}

void PL_SleepMillis(unsigned int ms)
{
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (long)(ms % 1000) * 1000000L;
    // nanosleep stores the time left in ts when a signal interrupts it, so the loop sleeps only
    // the remainder. For 1500 ms the first request is 1 s and 500000000 ns.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

pl_utc_time_t PL_UtcNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t now = ts.tv_sec;
    struct tm t;
    gmtime_r(&now, &t);
    // struct tm counts years from 1900 and months from 0, hence the two corrections. The values
    // must follow the member order of pl_utc_time_t.
    return {t.tm_year + 1900,           t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            (int)(ts.tv_nsec / 1000000)};
}

std::string PL_CurrentDir()
{
    // With a null buffer getcwd allocates one of the size needed, which must be released with
    // free.
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return "";
    std::string dir = cwd;
    free(cwd);
    return dir;
}

bool PL_ChangeDir(const char *dir)
{
    return chdir(dir) == 0;
}

bool PL_SameFile(const char *a, const char *b)
{
    struct stat sa, sb;
    if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    // An inode number is unique only within its device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Entries are appended to out, which is not cleared first, and come in the order the system yields
// them, unsorted.
bool PL_ListDirectory(const char *dir, std::vector<pl_dir_entry_t> &out)
{
    DIR *d = opendir(dir);
    if (!d) return false;
    std::string base(dir);
    if (!base.empty() && base.back() != '/') base += '/';
    while (struct dirent *e = readdir(d))
    {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        std::string full = base + e->d_name;
        int attrs = 0;
        struct stat st;
        // stat follows links, so a link to a folder is listed as a folder. An entry whose target
        // is gone is still listed, with at most the hidden flag.
        if (stat(full.c_str(), &st) == 0)
        {
            if (S_ISDIR(st.st_mode)) attrs |= PL_ATTR_DIR;
            if (access(full.c_str(), W_OK) != 0) attrs |= PL_ATTR_READONLY;
        }
        if (e->d_name[0] == '.') attrs |= PL_ATTR_HIDDEN;
        out.push_back({e->d_name, attrs});
    }
    closedir(d);
    return true;
}

bool PL_MakeDirectory(const char *dir)
{
    // Missing parent folders are not created, and the process's umask may take away some of the
    // permissions.
    return mkdir(dir, 0755) == 0;
}

bool PL_FileId(const char *path, pl_file_id_t *id)
{
    struct stat st;
    if (stat(path, &st) != 0) return false;
    id->device = (uint64_t)st.st_dev;
    id->inode = (uint64_t)st.st_ino;
    return true;
}

bool PL_StreamFileId(FILE *fp, pl_file_id_t *id)
{
    struct stat st;
    // Asking the descriptor instead of a path gives the right file even after it was renamed or
    // replaced on disk.
    if (!fp || fstat(fileno(fp), &st) != 0) return false;
    id->device = (uint64_t)st.st_dev;
    id->inode = (uint64_t)st.st_ino;
    return true;
}

void PL_MessageBox(const char *caption, const char *text)
{
    fprintf(stderr, "\n[%s] %s\n", caption, text);
    fflush(stderr);
}

bool PL_LaunchProcess(const std::vector<std::string> &argv, const char *work_dir)
{
    if (argv.empty()) return false;
    // The pointers borrow the strings of argv, and execvp needs a null pointer after the last one.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // The child detaches into its own session so the editor never waits on it; a double fork
    // keeps it from lingering as a zombie. The grandchild reports a failed start through a
    // close-on-exec pipe, which closes without a word once the program runs.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0)
    {
        close(fds[0]);
        setsid();
        pid_t inner = fork();
        // The first child exits at once and hands the program over to the system; 127 tells the
        // parent that the second fork failed.
        if (inner != 0) _exit(inner < 0 ? 127 : 0);
        // A failed chdir skips the exec and falls through to the same error report. execvp looks
        // along PATH for a name without a slash.
        if (!work_dir || chdir(work_dir) == 0) execvp(args[0], args.data());
        int err = errno;
        if (write(fds[1], &err, sizeof(err)) < 0)
        {
        }
        _exit(127);
    }
    // Without this close the read below would never see the end of the pipe, since the parent
    // itself would still hold a write end.
    close(fds[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    int err = 0;
    ssize_t got;
    while ((got = read(fds[0], &err, sizeof(err))) < 0 && errno == EINTR)
    {
    }
    close(fds[0]);
    // An empty pipe alone does not prove a start: when the second fork fails nothing is written
    // either, and only the first child's status of 127 shows it.
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

pl_exit_t PL_RunProcessWait(const std::vector<std::string> &argv, const char *work_dir)
{
    pl_exit_t result;
    if (argv.empty()) return result;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // The child reports a failed start through a close-on-exec pipe, so an exit code of 127 from
    // the program itself is not mistaken for it.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return result;
    pid_t pid = fork();
    if (pid < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0)
    {
        close(fds[0]);
        if (!work_dir || chdir(work_dir) == 0) execv(args[0], args.data());
        int err = errno;
        if (write(fds[1], &err, sizeof(err)) < 0)
        {
        }
        _exit(127);
    }
    close(fds[1]);
    int err = 0;
    ssize_t got;
    // Blocks until the exec closes the pipe, giving 0, or the child's error number arrives.
    while ((got = read(fds[0], &err, sizeof(err))) < 0 && errno == EINTR)
    {
    }
    close(fds[0]);

    int status = 0;
    // The child is waited for even after a failed start, so that no zombie remains.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Bytes in the pipe mean that chdir or execv failed, so the result goes back with started
    // still false.
    if (got > 0) return result;
    result.started = true;
    if (WIFSIGNALED(status))
    {
        result.signalled = true;
        result.signal = WTERMSIG(status);
    }
    else if (WIFEXITED(status))
        result.code = WEXITSTATUS(status);
    return result;
}
