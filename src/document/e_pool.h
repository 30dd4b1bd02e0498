// Fixed-size block pools for the level records. A level holds hundreds of thousands of small records
// that are all made at load and all freed at the next load, which the general heap does slowly; the
// records stay separate objects held by pointer, only their memory comes from here.
#ifndef VARNEL_E_POOL_H
#define VARNEL_E_POOL_H

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_POOL_BYPASS 1
#endif
#endif

class record_pool_c
{
  public:
    explicit constexpr record_pool_c(size_t size)
        : block_size((size + sizeof(void *) - 1) / sizeof(void *) * sizeof(void *))
    {
    }

    // One block of the pool's size, not initialised. Under AddressSanitizer every block comes from
    // the general heap instead, so that a stale record pointer is still caught.
    void *Alloc()
    {
#ifdef VARNEL_POOL_BYPASS
        return ::operator new(block_size);
#else
        if (free_list)
        {
            void *p = free_list;
            free_list = *(void **)p;
            return p;
        }
        if (slab_next == slab_end) NewSlab();
        void *p = slab_next;
        slab_next += block_size;
        return p;
#endif
    }

    // Gives a block back for reuse, newest first; null is ignored.
    void Free(void *p)
    {
        if (!p) return;
#ifdef VARNEL_POOL_BYPASS
        ::operator delete(p);
#else
        *(void **)p = free_list;
        free_list = p;
#endif
    }

  private:
    size_t block_size;
#ifndef VARNEL_POOL_BYPASS
    void *free_list = nullptr; // freed blocks, each holding the next one's address
    char *slab_next = nullptr; // the untouched rest of the newest slab
    char *slab_end = nullptr;

    void NewSlab();
#endif
};

#endif
