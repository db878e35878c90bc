#pragma once

#include <juce_core/juce_core.h>

namespace tavori::test
{
// Counts heap allocations made by threads inside a ScopedAudioThread, which
// marks a stretch of one thread as the audio thread. Outside such a scope the
// hook costs one thread-local read per allocation, so the rest of the test
// program is unaffected.
//
// Normal builds: the test program's own malloc, calloc and realloc forward to
// the C library's and count when armed; operator new reaches them through
// malloc. Sanitizer builds: the sanitizer's allocation hook, which sees
// every allocation the sanitizer's allocator makes.
class AllocationCounter
{
public:
    class ScopedAudioThread
    {
    public:
        ScopedAudioThread();
        ~ScopedAudioThread();

    private:
        bool wasArmed;
        JUCE_DECLARE_NON_COPYABLE (ScopedAudioThread)
    };

    // Allocations counted since the last reset, on every thread.
    static juce::int64 getCount();
    // Allocations left out of the count because a frame of their stack
    // belongs to a function whose (mangled) name holds the part given to
    // tolerate(): a known allocation that is reported, not failed. The test
    // program exports its symbols, so that our own functions have names.
    static juce::int64 getToleratedCount();
    static void tolerate (const char* symbolPart);
    // Clears both counts and the stacks' record.
    static void reset();
    // The call stacks of the first allocations counted since the last reset,
    // one frame a line, or empty.
    static juce::String describeFirst();
    // False when the build has no hook (the count then stays zero).
    static bool isActive();
};
} // namespace tavori::test
