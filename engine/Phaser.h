#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's phaser, "Phaser". Passes audio through unchanged until the
// phaser itself is built; it keeps what its parameters set and the all-pass
// state that a preset load clears.
class Phaser : public tessan::AudioComponent
{
public:
    static constexpr int numStages = 6;

    Phaser() { name = "Phaser"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Never while a block runs.
    void clearRunningState()
    {
        for (auto& channel : allPassState)
            for (auto& s : channel)
                s = 0.0f;
        feedbackState[0] = feedbackState[1] = 0.0f;
    }

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<float> rate{ 0.2f };
    std::atomic<float> depth{ 0.5f };
    std::atomic<float> feedback{ 0.5f };
    float* const* modulationBuffers = nullptr;

    float allPassState[2][numStages] = {};
    float feedbackState[2] = {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Phaser)
};
