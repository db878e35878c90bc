#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's trance gate, "Trance Gate". Passes audio through unchanged until
// the gate itself is built; it keeps what its parameters set and the two
// note flags the processor writes every block.
class TranceGate : public tessan::AudioComponent
{
public:
    TranceGate() { name = "Trance Gate"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // The block's host position while the processor's block runs, else null.
    juce::AudioPlayHead::CurrentPositionInfo* hostPosition = nullptr;
    // Audio thread only: the synthesiser's held-note flag at the previous
    // block, and the restart request the gate reads and never clears.
    bool noteHeldLastBlock = false;
    bool retrigger = false;
    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> smooth{ 0.25f };
    std::atomic<int> steps{ 16 };
    float* const* modulationBuffers = nullptr;
    // The state's trance-gate step, which the running gate writes; set by the rack's bindings.
    std::atomic<int>* stepOutput = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranceGate)
};
