#pragma once

#include "PartitionedConvolution.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

// Builds a convolution's filters on a thread of its own and hands them to the
// audio thread through atomic slots: the newest finished filter waits in one
// slot for the next block, and the filters the blocks replace wait in a few
// others until this thread frees them. The audio thread never allocates,
// frees or waits for a lock here.
class ImpulseResponseLoader : private juce::Thread
{
public:
    using Filter = PartitionedConvolution::Filter;

    // A response: a WAV file, or a WAV file's image when there is one.
    struct Source
    {
        juce::File file;
        std::shared_ptr<const juce::MemoryBlock> data;
        // Samples read at most, 0 for all.
        size_t maxLength = 0;
        // Read in place of a file that is no longer there or no longer safe
        // to read when the loader comes to it.
        std::shared_ptr<const juce::MemoryBlock> fallback;
    };

    explicit ImpulseResponseLoader (const PartitionedConvolution& target);
    ~ImpulseResponseLoader() override;

    // Builds the response for the rate; a later request supersedes it.
    void request (const Source& source, double sampleRate);

    // Audio thread: the filter of the newest request once it is built, when
    // there is room to retire what it replaces; null otherwise.
    Filter* take() noexcept;
    // Audio thread: hands a filter back to be freed here (null is ignored).
    void retire (Filter* filter) noexcept;

    // A request is being built, or a retired filter is not yet freed.
    bool isBusy() const noexcept;
    // Blocks the calling thread (never the audio thread) until idle.
    bool waitUntilIdle (int timeoutMs) const;

    // The response as JUCE's convolution prepares it: the first channel,
    // trimmed where it stays below -80 dB, resampled to the rate and
    // normalised to an energy of 1/64. Empty when the data is no audio.
    static juce::AudioBuffer<float> readResponse (const Source& source, double sampleRate);

private:
    void run() override;
    void freeRetired() noexcept;

    const PartitionedConvolution& convolution;

    juce::CriticalSection requestLock; // the message thread's and this thread's only
    Source nextSource;
    double nextRate = 0.0;
    bool hasRequest = false;
    std::atomic<juce::uint64> requested{ 0 }, completed{ 0 };

    std::atomic<Filter*> pending{ nullptr };
    std::array<std::atomic<Filter*>, 4> retired{};

    JUCE_DECLARE_NON_COPYABLE (ImpulseResponseLoader)
};
