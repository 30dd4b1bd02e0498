// The helper threads the partition search shares its big passes with: started at the first pass that
// asks for them, they look for the next run a little while after each one (the passes of one search
// come close together) and then sleep; a run wakes one sleeper, which wakes the next, so that the
// caller pays for one wake-up and starts on its own share at once.
#include "bsp/bsp_local.h"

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

struct pool_t
{
    // the run going on: its number times two, plus one while it still takes helpers
    std::atomic<uint64_t> state{0};
    std::atomic<int> inside{0};   // helpers that joined the run and are not done with it
    std::atomic<int> sleepers{0}; // helpers asleep, or about to be
    // the run's work: written before it opens, read by a helper only once it has joined it
    bsp_pool_job_f job = nullptr;
    void *ctx = nullptr;
    int active = 0;
    std::mutex mutex;
    std::condition_variable wake;
    int started = 0; // helper threads running (1..started), only touched by the thread that runs jobs
};

// never torn down: its threads wait for work until the program ends
pool_t *pool;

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

// Wakes one sleeping helper, which wakes the next (so that the caller pays for one wake-up, not all).
void WakeOne(pool_t &P)
{
    if (P.sleepers.load() == 0) return;
    // taken once the state changed, so that no helper is between its look at the state and its sleep
    {
        std::lock_guard<std::mutex> lock(P.mutex);
    }
    P.wake.notify_one();
}

void Serve(int id)
{
    pool_t &P = *pool;
    uint64_t seen = 0;
    for (;;)
    {
        uint64_t s = 0;
        const auto until = std::chrono::steady_clock::now() + POOL_SPIN;
        for (int spin = 1;; spin++)
        {
            s = P.state.load(std::memory_order_acquire);
            if (Opened(s, seen)) break;
            if (spin % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
            Pause();
        }
        if (!Opened(s, seen))
        {
            std::unique_lock<std::mutex> lock(P.mutex);
            P.sleepers.fetch_add(1);
            P.wake.wait(lock,
                        [&]
                        {
                            s = P.state.load();
                            return Opened(s, seen);
                        });
            P.sleepers.fetch_sub(1);
            lock.unlock();
            if (P.sleepers.load() > 0) P.wake.notify_one();
        }
        seen = s;
        // joined first, checked after: the runner closes the run before it waits for those inside, so
        // either it waits for this helper or this helper sees the run closed
        P.inside.fetch_add(1);
        if (P.state.load() == s && id <= P.active) P.job(P.ctx, id);
        P.inside.fetch_sub(1, std::memory_order_release);
    }
}

void Start(int helpers)
{
    if (!pool) pool = new pool_t;
    for (; pool->started < helpers; pool->started++)
        std::thread(Serve, pool->started + 1).detach();
}

} // namespace

void BspPoolRun(int helpers, bsp_pool_job_f job, void *ctx)
{
    if (helpers <= 0)
    {
        job(ctx, 0);
        return;
    }
    Start(helpers);
    pool_t &P = *pool;
    P.job = job;
    P.ctx = ctx;
    P.active = helpers;
    const uint64_t s = ((P.state.load(std::memory_order_relaxed) >> 1) + 1) << 1 | 1;
    P.state.store(s);
    WakeOne(P);
    job(ctx, 0);
    P.state.store(s & ~(uint64_t)1);
    while (P.inside.load(std::memory_order_acquire) != 0)
        Pause();
}
