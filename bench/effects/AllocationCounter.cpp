// The benchmark's own malloc family: it forwards to glibc and counts calls
// made while the calling thread has armed the counter, so allocations inside
// a block's processing show up whatever allocated them. A sanitizer brings
// its own allocator, which these would bypass: under one nothing is counted.
#include "EffectBench.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
std::atomic<long long> allocations{ 0 };
std::atomic<long long> frees{ 0 };
__attribute__ ((tls_model ("initial-exec"))) thread_local bool armedHere = false;

inline void noteAllocation() noexcept
{
    if (armedHere)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

inline void noteFree (void* p) noexcept
{
    if (armedHere && p != nullptr)
        frees.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        noteFree (p);
        __libc_free (p);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        auto* p = __libc_memalign (alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }
}
#endif

namespace tavori::bench
{
void armAllocationCounter (bool armed) noexcept
{
    armedHere = armed;
}

long long countedAllocations() noexcept
{
    return allocations.load();
}

long long countedFrees() noexcept
{
    return frees.load();
}

void resetAllocationCounter() noexcept
{
    allocations = 0;
    frees = 0;
}
} // namespace tavori::bench
