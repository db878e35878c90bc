#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's vibrato, "Vibrato". Passes audio through unchanged until the
// vibrato itself is built; it keeps what its parameters set.
class Vibrato : public tessan::AudioComponent
{
public:
    Vibrato() { name = "Vibrato"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> depthMs{ 2.0f };
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vibrato)
};
