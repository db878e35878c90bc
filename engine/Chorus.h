#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's chorus, "Chorus". Passes audio through unchanged until the
// chorus itself is built; it keeps what its parameters set.
class Chorus : public tessan::AudioComponent
{
public:
    Chorus() { name = "Chorus"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 0.14f };
    std::atomic<float> depthMs{ 5.0f };
    std::atomic<float> preDelayMs{ 0.0f };
    std::atomic<float> detune{ 0.0f };
    std::atomic<int> voices{ 6 };
    std::atomic<float> width{ 0.5f };
    std::atomic<float> mix{ 0.5f };
    std::atomic<float> feedback{ 0.0f };
    std::atomic<float> lowpass{ 20.0f };
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chorus)
};
