// Linux forms of the worker-process services: fork with a pipe, poll, wait4, kill, _exit, descriptors
// reopened through /proc and files in memory.
#include "platform/pl_worker.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

int PL_HardwareThreads()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
    {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? (int)n : 1;
}

bool PL_ForkWorker(pl_worker_t *worker)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fflush(nullptr);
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
        worker->pid = 0;
        worker->fd = fds[1];
        return true;
    }
    close(fds[1]);
    worker->pid = pid;
    worker->fd = fds[0];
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

bool PL_WriteAll(int fd, const void *data, size_t len)
{
    const char *p = (const char *)data;
    while (len > 0)
    {
        ssize_t put = write(fd, p, len);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        len -= (size_t)put;
    }
    return true;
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
    snprintf(path, sizeof(path), "/proc/self/fd/%d", fileno(fp));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE *out = fdopen(fd, "rb");
    if (!out) close(fd);
    return out;
}

std::string PL_MemoryFilePath()
{
    int fd = memfd_create("varnel-worker", 0);
    if (fd < 0) return "";
    return "/proc/self/fd/" + std::to_string(fd);
}
