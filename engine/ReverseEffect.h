#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's reverse effect, "Reverse". Passes audio through unchanged until
// the effect itself is built; it keeps what its parameters set.
class ReverseEffect : public tessan::AudioComponent
{
public:
    ReverseEffect() { name = "Reverse"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;
    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> fade{ 0.5f };
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseEffect)
};
