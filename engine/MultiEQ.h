#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's four-band EQ, "EQ". Passes audio through unchanged until the EQ
// itself is built; it keeps what its parameters set and the state of its
// eight filters (four bands, two channels), each guarded by its own spin lock
// against the EQ's coefficient updates.
class MultiEQ : public tessan::AudioComponent
{
public:
    static constexpr int numBands = 4;
    static constexpr int numFilters = 2 * numBands;

    enum Type
    {
        lowpass = 0,
        highpass,
        peak,
        numTypes
    };

    struct Band
    {
        std::atomic<float> gainDb{ 0.0f };
        std::atomic<float> bandwidth{ 0.3f };
        std::atomic<float> frequency{ 1000.0f };
        std::atomic<int> type{ peak };
    };

    struct FilterState
    {
        juce::SpinLock lock;
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    MultiEQ() { name = "EQ"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Zeroes each filter's state under its own lock.
    void clearRunningState()
    {
        for (auto& f : filters)
        {
            const juce::SpinLock::ScopedLockType sl (f.lock);
            f.z1 = 0.0f;
            f.z2 = 0.0f;
        }
    }

    // Written by the parameter callbacks, read by the audio thread.
    Band bands[numBands];
    FilterState filters[numFilters];

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiEQ)
};
