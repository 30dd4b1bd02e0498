// Worker processes: forked copies of this process that do a piece of work and hand its result back
// through a pipe, with the waiting, reading, reaping and killing the parent needs, the machine's
// hardware thread count, and the descriptors a child takes so as not to share file offsets.
#ifndef VARNEL_PL_WORKER_H
#define VARNEL_PL_WORKER_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Hardware threads the system offers this process (at least 1).
int PL_HardwareThreads();

// One forked worker with its two pipes: the parent reads the worker's results from `fd` and writes
// its orders to `order_fd`; the worker (pid 0) writes to `fd` and reads `order_fd`.
struct pl_worker_t
{
    int pid = -1;
    int fd = -1;
    int order_fd = -1;
};
// Flushes every stdio stream (a child must not inherit bytes it could write twice), then forks. The
// worker is ended by the system when its parent ends. False when no pipe or process could be made.
bool PL_ForkWorker(pl_worker_t *worker);

// Waits up to timeout_ms for data or the end on any of fds; ready[i] tells which. False on timeout.
bool PL_WaitReadable(const std::vector<int> &fds, int timeout_ms, std::vector<char> &ready);
// Reads what one readable descriptor holds: the count, 0 at its end, -1 on an error.
long PL_ReadSome(int fd, void *data, size_t len);
// Reads exactly len bytes, waiting for them; false at the end or on an error.
bool PL_ReadAll(int fd, void *data, size_t len);
// Writes all of data; false when the reader is gone or the write failed.
bool PL_WriteAll(int fd, const void *data, size_t len);
void PL_CloseFd(int fd);

// How a reaped worker ended, and its peak memory.
struct pl_reaped_t
{
    bool signalled = false;
    int code = 0;         // exit code when not signalled
    int signal = 0;       // the signal that ended it
    long max_rss_kib = 0; // its peak resident memory
};
// Waits for the worker to end.
pl_reaped_t PL_ReapWorker(int pid);
// Ends the worker at once (it is reaped with PL_ReapWorker).
void PL_KillWorker(int pid);
// Ends this process at once: no exit handlers, no stream flushed (a worker's streams are its parent's).
[[noreturn]] void PL_ExitNow(int code);

// A new stream reading the file fp reads, through a descriptor of its own (a forked child's inherited
// descriptors share their offsets with the parent); null when it cannot be opened. fp is left alone.
FILE *PL_ReopenForReading(FILE *fp);
// The path of a new file that lives in memory only and goes with the process; "" when none can be made.
std::string PL_MemoryFilePath();

#endif
