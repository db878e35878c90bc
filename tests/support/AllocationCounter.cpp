/*
 * Counts heap allocations on threads that have armed themselves and keeps the call stacks of the
 * first ones. Each allocation enters noteAllocation through the replaced C functions or the
 * sanitizer's hook; there it is ignored, counted as tolerated, or counted and recorded. The armed
 * flag belongs to a thread, while counts and stacks are shared by all. Call reset before the scope
 * to be measured and read the results after it.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>

namespace
{
thread_local bool armed = false;
// Set while the first allocation's stack is taken, so the capture's own
// allocations are not counted.
thread_local bool capturing = false;
std::atomic<juce::int64> count{ 0 };
std::atomic<juce::int64> toleratedCount{ 0 };
std::atomic<const char*> toleratedSymbol{ nullptr };
// Hands out slots and keeps rising past maxStacks, while numStacks counts only stacks that were
// stored.
std::atomic<int> stacksTaken{ 0 };
constexpr int maxFrames = 48;
constexpr int maxStacks = 16;
// Fixed storage, so recording a stack needs no allocation of its own.
void* frames[maxStacks][maxFrames];
int numFrames[maxStacks];
std::atomic<int> numStacks{ 0 };

// One matching frame anywhere in the stack is enough. Frames without a known symbol are skipped,
// and with no name set nothing is tolerated.
bool isTolerated (void* const* stack, int n)
{
    const char* part = toleratedSymbol.load();
    if (part == nullptr)
        return false;
    for (int i = 0; i < n; ++i)
    {
        Dl_info info;
        if (dladdr (stack[i], &info) != 0 && info.dli_sname != nullptr &&
            std::strstr (info.dli_sname, part) != nullptr)
            return true;
    }
    return false;
}

void noteAllocation()
{
    if (!armed || capturing)
        return;
    // Must be set before backtrace: an allocation made inside it comes back into this function and
    // would recurse. Both ways out below clear it again.
    capturing = true;
    void* stack[maxFrames];
    const int n = backtrace (stack, maxFrames);
    if (isTolerated (stack, n))
    {
        toleratedCount.fetch_add (1, std::memory_order_relaxed);
        capturing = false;
        return;
    }
    count.fetch_add (1, std::memory_order_relaxed);
    // The atomic step gives each thread a slot of its own. The 17th allocation gets slot 16, so it
    // is counted but its stack is not kept.
    const int slot = stacksTaken.fetch_add (1);
    if (slot < maxStacks)
    {
        std::memcpy (frames[slot], stack, sizeof (void*) * (size_t) n);
        numFrames[slot] = n;
        numStacks.fetch_add (1);
    }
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

// Initialised with the program's other globals, so the hook is in place before main runs the
// tests.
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

    // Every call counts, including one that shrinks a block or leaves it where it is.
    void* realloc (void* p, size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

namespace tavori::test
{
// Remembers the earlier state, so the end of an inner scope leaves an outer one armed.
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
    toleratedCount = 0;
    // The four values are cleared one after another, so no thread should be inside a scope
    // meanwhile.
    numStacks = 0;
    stacksTaken = 0;
}

juce::int64 AllocationCounter::getToleratedCount()
{
    return toleratedCount.load();
}

// Only the pointer is kept, so the text must stay alive, as a string literal does. Null turns
// tolerance off; reset does not.
void AllocationCounter::tolerate (const char* symbolPart)
{
    toleratedSymbol = symbolPart;
}

// Builds strings and so allocates: call it outside a ScopedAudioThread, or it adds to the count.
juce::String AllocationCounter::describeFirst()
{
    juce::String text;
    const int n = juce::jmin (numStacks.load(), maxStacks);
    for (int stack = 0; stack < n; ++stack)
    {
        text << "allocation " << stack + 1 << ":\n";
        // backtrace_symbols returns one block for all the lines, so a single free releases it. If
        // it returns null, only the heading is printed.
        if (char** symbols = backtrace_symbols (frames[stack], numFrames[stack]))
        {
            for (int i = 0; i < numFrames[stack]; ++i)
                text << "  " << symbols[i] << "\n";
            std::free (symbols);
        }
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
