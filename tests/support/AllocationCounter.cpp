#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>

namespace
{
thread_local bool armed = false;
// Set while the first allocation's stack is taken, so the capture's own
// allocations are not counted.
thread_local bool capturing = false;
std::atomic<juce::int64> count{ 0 };
std::atomic<bool> firstTaken{ false };
constexpr int maxFrames = 48;
void* firstFrames[maxFrames];
std::atomic<int> numFirstFrames{ 0 };

void noteAllocation()
{
    if (!armed || capturing)
        return;
    count.fetch_add (1, std::memory_order_relaxed);
    if (firstTaken.exchange (true))
        return;
    capturing = true;
    numFirstFrames.store (backtrace (firstFrames, maxFrames));
    capturing = false;
}

#ifdef TAVORI_SANITIZER_BUILD
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                          void (*freeHook) (const volatile void*));

void onMalloc (const volatile void*, size_t)
{
    noteAllocation();
}

void onFree (const volatile void*) {}

bool installHooks()
{
    return __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
}

const bool hooksInstalled = installHooks();
#endif
} // namespace

#ifndef TAVORI_SANITIZER_BUILD
// The C library's own allocator behind its public names; free needs no
// wrapper, the blocks are the C library's.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t n, size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

namespace tavori::test
{
AllocationCounter::ScopedAudioThread::ScopedAudioThread()
    : wasArmed (armed)
{
    armed = true;
}

AllocationCounter::ScopedAudioThread::~ScopedAudioThread()
{
    armed = wasArmed;
}

juce::int64 AllocationCounter::getCount()
{
    return count.load();
}

void AllocationCounter::reset()
{
    // The first stack capture loads the unwinder, which allocates: done here, unarmed.
    void* warmUp[2];
    backtrace (warmUp, 2);
    count = 0;
    numFirstFrames = 0;
    firstTaken = false;
}

juce::String AllocationCounter::describeFirst()
{
    const int n = numFirstFrames.load();
    if (n <= 0)
        return {};
    juce::String text;
    if (char** symbols = backtrace_symbols (firstFrames, n))
    {
        for (int i = 0; i < n; ++i)
            text << symbols[i] << "\n";
        std::free (symbols);
    }
    return text;
}

bool AllocationCounter::isActive()
{
#ifdef TAVORI_SANITIZER_BUILD
    return hooksInstalled;
#else
    return true;
#endif
}
} // namespace tavori::test
