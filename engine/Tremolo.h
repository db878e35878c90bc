#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's tremolo, "Tremolo". Passes audio through unchanged until the
// tremolo itself is built; it keeps what its parameters set.
class Tremolo : public tessan::AudioComponent
{
public:
    Tremolo() { name = "Tremolo"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> depth{ 0.75f };
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tremolo)
};
