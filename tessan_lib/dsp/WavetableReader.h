#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tessan
{
// One reader of published wavetable storage, typically an oscillator stepped on
// the audio thread. A reader brackets each read with beginRead()/endRead(); a
// writer that has published new storage calls waitForReadersToLeave() before it
// reuses or frees the old, so a read never sees a table change under it. The
// audio thread side is two atomic stores per step; it never waits or allocates.
class WavetableReader
{
public:
    WavetableReader();
    ~WavetableReader();

    void beginRead() noexcept { activity.store (++sequence, std::memory_order_seq_cst); }
    void endRead() noexcept { activity.store (++sequence, std::memory_order_release); }

    // Returns once every reader that was inside a read when called has left it.
    // Called on the message thread after a new storage pointer is published.
    static void waitForReadersToLeave();

private:
    // Odd while inside a read; written only by the reading thread.
    juce::uint32 sequence = 0;
    std::atomic<juce::uint32> activity{ 0 };

    JUCE_DECLARE_NON_COPYABLE (WavetableReader)
};
} // namespace tessan
