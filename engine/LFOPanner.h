#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's auto-panner, "Panner". Passes audio through unchanged until the
// panner itself is built; it keeps what its parameters set and the LFO phase
// that the processor locks to the host position.
class LFOPanner : public tessan::AudioComponent
{
public:
    LFOPanner() { name = "Panner"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;
    // Written by the PANNER_SPEED callback (a tempo-synced rate, never 0),
    // read by the audio thread.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> depth{ 1.0f };
    float* const* modulationBuffers = nullptr;
    // Audio thread only.
    float leftPhase = 0.0f;
    float rightPhase = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOPanner)
};
