// Linux forms of the worker-process services: fork with a pipe, poll, wait4, kill, _exit, descriptors
// reopened through /proc and files in memory.
#include "platform/pl_worker.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

// Worker traffic runs over two one-way pipes per worker, and PL_ForkWorker gives each process only
// the ends it needs. The parent can poll the result descriptors, read from those that are ready,
// and finally reap the worker for its exit status and peak memory. Calls interrupted by a signal
// are repeated, so EINTR does not reach a caller as a failure.
int PL_HardwareThreads()
{
    // The affinity mask counts the processors this process may run on: confined to 4 of 16, it
    // gives 4. The library's count is the fallback when the mask cannot be read, and its 0 for
    // unknown becomes 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? (int)n : 1;
}

// Returns true in both processes, so the caller must branch on worker->pid. On failure every
// descriptor made so far is closed and *worker is left untouched.
bool PL_ForkWorker(pl_worker_t *worker)
{
    int fds[2], orders[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    if (pipe2(orders, O_CLOEXEC) != 0)
    {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0)
    {
        for (int fd : {fds[0], fds[1], orders[0], orders[1]})
            close(fd);
        return false;
    }
    if (pid == 0)
    {
        // a worker outliving its parent would wait for orders for ever
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after the prctl call; a changed parent
        // id shows that it ended before.
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        close(orders[1]);
        worker->pid = 0;
        worker->fd = fds[1];
        worker->order_fd = orders[0];
        return true;
    }
    // The parent must drop its copy of the result pipe's write end, or reading would not reach the
    // end of the data when the worker exits.
    close(fds[1]);
    close(orders[0]);
    worker->pid = pid;
    worker->fd = fds[0];
    worker->order_fd = orders[1];
    return true;
}

bool PL_WaitReadable(const std::vector<int> &fds, int timeout_ms, std::vector<char> &ready)
{
    std::vector<pollfd> polls(fds.size());
    for (size_t i = 0; i < fds.size(); i++)
        polls[i] = {fds[i], POLLIN, 0};
    ready.assign(fds.size(), 0);
    int n;
    while ((n = poll(polls.data(), polls.size(), timeout_ms)) < 0 && errno == EINTR)
    {
    }
    if (n <= 0) return false;
    // A hang-up or an error counts as ready too, so that the caller's next read returns at once
    // and reports the end or the failure.
    for (size_t i = 0; i < fds.size(); i++)
        ready[i] = (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
}

long PL_ReadSome(int fd, void *data, size_t len)
{
    ssize_t got;
    while ((got = read(fd, data, len)) < 0 && errno == EINTR)
    {
    }
    return (long)got;
}

bool PL_ReadAll(int fd, void *data, size_t len)
{
    char *p = (char *)data;
    // A pipe may deliver less than was asked: with len 10 and a first read of 4, p moves on by 4
    // and 6 bytes remain.
    while (len > 0)
    {
        ssize_t got = read(fd, p, len);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        len -= (size_t)got;
    }
    return true;
}

bool PL_WriteAll(int fd, const void *data, size_t len)
{
    // a reader that is gone is a failed write here, not the end of this process by SIGPIPE
    sigset_t pipe_set, old;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
    const char *p = (const char *)data;
    bool ok = true;
    while (len > 0)
    {
        ssize_t put = write(fd, p, len);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
        {
            ok = false;
            break;
        }
        p += put;
        len -= (size_t)put;
    }
    // A failed write can leave SIGPIPE pending on this thread, and it would strike as soon as the
    // old mask returns. It is taken off here without waiting, unless the caller had it blocked
    // already and so keeps its own pending signal.
    if (!ok && !sigismember(&old, SIGPIPE))
    {
        sigset_t pending;
        sigpending(&pending);
        timespec now = {0, 0};
        if (sigismember(&pending, SIGPIPE)) sigtimedwait(&pipe_set, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

void PL_CloseFd(int fd)
{
    if (fd >= 0) close(fd);
}

pl_reaped_t PL_ReapWorker(int pid)
{
    pl_reaped_t out;
    int status = 0;
    struct rusage ru = {};
    pid_t got;
    while ((got = wait4(pid, &status, 0, &ru)) < 0 && errno == EINTR)
    {
    }
    if (got < 0)
    {
        out.signalled = true; // nothing to reap: it did not end as a worker should
        return out;
    }
    out.max_rss_kib = ru.ru_maxrss;
    if (WIFSIGNALED(status))
    {
        out.signalled = true;
        out.signal = WTERMSIG(status);
    }
    else
        out.code = WEXITSTATUS(status);
    return out;
}

void PL_KillWorker(int pid)
{
    if (pid > 0) kill(pid, SIGKILL);
}

void PL_ExitNow(int code)
{
    _exit(code);
}

FILE *PL_ReopenForReading(FILE *fp)
{
    char path[64];
    // Opening the /proc entry makes a new open file description with its own offset, starting at
    // 0, whereas dup would share the offset.
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fileno(fp));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE *out = fdopen(fd, "rb");
    if (!out) close(fd);
    return out;
}

std::string PL_MemoryFilePath()
{
    // The descriptor stays open on purpose of the returned path, which names it by number and is
    // valid only while it is open.
    int fd = memfd_create("varnel-worker", 0);
    if (fd < 0) return "";
    return "/proc/self/fd/" + std::to_string(fd);
}
