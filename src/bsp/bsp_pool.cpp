// The helper threads the partition search shares its big passes with: started at the first search that
// asks for them, they look for the next run while a search holds them awake and a little while after
// (waking from sleep takes a helper a hundred microseconds or more, as long as a whole pass), then sleep;
// a wake-up goes to the first sleeper, which wakes the next, so that the caller pays for one alone.
#include "bsp/bsp_local.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// how long a helper keeps looking for the next run before it sleeps (spinning longer keeps cores busy
// that the calling thread's own work runs faster without)
const std::chrono::microseconds POOL_SPIN(50);

// One helper's bed: each has its own, so that a wake-up always reaches the helper it is meant for.
struct helper_t
{
    std::mutex mutex;
    std::condition_variable wake;
    bool asleep = false;
    bool poked = false;
};

struct pool_t
{
    // the run going on: its number times two, plus one while it still takes helpers
    std::atomic<uint64_t> state{0};
    std::atomic<int> inside{0};    // helpers that joined the run and are not done with it
    std::atomic<int> ran{0};       // helpers that ran the job of the run
    std::atomic<bool> held{false}; // a search keeps the helpers looking for runs instead of sleeping
    std::atomic<bool> quit{false}; // the helpers end (BspPoolEnd)
    // the run's work: written before it opens, read by a helper only once it has joined it
    bsp_pool_job_f job = nullptr;
    void *ctx = nullptr;
    int active = 0;
    std::atomic<int> started{0}; // helper threads running (1..started); grown by the runner alone
    pid_t owner = 0;             // the process whose threads they are
    helper_t helpers[BSP_POOL_MAX_HELPERS + 1];
    std::thread threads[BSP_POOL_MAX_HELPERS + 1];
};

// its threads wait for work until the program ends, or until BspPoolEnd
pool_t *pool;

// The pool of this process. A child forked from a process that had started helpers has none of their
// threads (only the forking one goes on in it), and waiting for them would never end: the child starts
// a pool of its own, leaving the parent's record (whose locks a helper may have held at the fork) be.
pool_t *OwnPool()
{
    if (pool && pool->owner != getpid()) pool = nullptr;
    return pool;
}

inline void Pause()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

inline bool Opened(uint64_t s, uint64_t seen)
{
    return (s & 1) && s != seen;
}

// Wakes the first helper from number `from` on that sleeps (it wakes the next in turn). Called once the
// state changed: a helper that is not asleep yet looks at the state before it sleeps.
void WakeNext(pool_t &P, int from)
{
    const int started = P.started.load(std::memory_order_relaxed);
    for (int id = from; id <= started; id++)
    {
        helper_t &h = P.helpers[id];
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.asleep)
        {
            h.poked = true;
            h.wake.notify_one();
            return;
        }
    }
}

void Serve(int id)
{
    pool_t &P = *pool;
    helper_t &me = P.helpers[id];
    uint64_t seen = 0;
    for (;;)
    {
        uint64_t s = 0;
        auto until = std::chrono::steady_clock::now() + POOL_SPIN;
        for (int spin = 1;; spin++)
        {
            s = P.state.load(std::memory_order_acquire);
            if (Opened(s, seen)) break;
            if (P.quit.load(std::memory_order_relaxed)) return;
            if (spin % 64 == 0)
            {
                const auto now = std::chrono::steady_clock::now();
                if (P.held.load(std::memory_order_relaxed))
                    until = now + POOL_SPIN;
                else if (now >= until)
                    break;
            }
            Pause();
        }
        if (!Opened(s, seen))
        {
            {
                std::unique_lock<std::mutex> lock(me.mutex);
                me.asleep = true;
                me.wake.wait(lock,
                             [&]
                             {
                                 s = P.state.load();
                                 return me.poked || Opened(s, seen) || P.held.load() || P.quit.load();
                             });
                me.asleep = me.poked = false;
            }
            if (P.quit.load()) return;
            // passed on whether or not this helper has a run to join: it may have had its share of it
            WakeNext(P, id + 1);
            if (!Opened(s, seen)) continue;
        }
        seen = s;
        // joined first, checked after: the runner closes the run before it waits for those inside, so
        // either it waits for this helper or this helper sees the run closed
        P.inside.fetch_add(1);
        if (P.state.load() == s && id <= P.active)
        {
            P.job(P.ctx, id);
            P.ran.fetch_add(1, std::memory_order_relaxed);
        }
        P.inside.fetch_sub(1, std::memory_order_release);
    }
}

void Start(int helpers)
{
    if (!OwnPool())
    {
        pool = new pool_t;
        pool->owner = getpid();
    }
    for (int id = pool->started.load() + 1; id <= helpers; id++)
    {
        pool->threads[id] = std::thread(Serve, id);
        pool->started.store(id);
    }
}

// Opens a run of job on helpers 1..helpers, runs job(ctx, 0), waits for `every` helpers to have run
// it (0: none), closes the run and waits for those inside.
void Run(int helpers, bsp_pool_job_f job, void *ctx, int every)
{
    Start(helpers);
    pool_t &P = *pool;
    P.job = job;
    P.ctx = ctx;
    P.active = helpers;
    P.ran.store(0, std::memory_order_relaxed);
    const uint64_t s = ((P.state.load(std::memory_order_relaxed) >> 1) + 1) << 1 | 1;
    P.state.store(s);
    WakeNext(P, 1);
    job(ctx, 0);
    while (P.ran.load(std::memory_order_relaxed) < every)
        std::this_thread::yield();
    P.state.store(s & ~(uint64_t)1);
    while (P.inside.load(std::memory_order_acquire) != 0)
        Pause();
}

} // namespace

void BspPoolRun(int helpers, bsp_pool_job_f job, void *ctx)
{
    helpers = std::min(helpers, BSP_POOL_MAX_HELPERS);
    if (helpers <= 0)
    {
        job(ctx, 0);
        return;
    }
    Run(helpers, job, ctx, 0);
}

void BspPoolHold(int helpers)
{
    helpers = std::min(helpers, BSP_POOL_MAX_HELPERS);
    if (helpers <= 0) return;
    Start(helpers);
    // set before the wake-up: a helper about to sleep sees it under its own lock
    pool->held.store(true);
    WakeNext(*pool, 1);
}

void BspPoolLetSleep()
{
    if (OwnPool()) pool->held.store(false, std::memory_order_relaxed);
}

void BspPoolEnd()
{
    if (!OwnPool()) return;
    pool_t &P = *pool;
    P.quit.store(true);
    const int started = P.started.load();
    for (int id = 1; id <= started; id++)
    {
        helper_t &h = P.helpers[id];
        {
            std::lock_guard<std::mutex> lock(h.mutex);
            h.poked = true;
            h.wake.notify_one();
        }
        P.threads[id].join();
    }
    delete pool;
    pool = nullptr;
}

void BspPoolOnEveryHelper(bsp_pool_job_f job, void *ctx)
{
    const int started = OwnPool() ? pool->started.load() : 0;
    if (started > 0)
        Run(started, job, ctx, started);
    else
        job(ctx, 0);
}
