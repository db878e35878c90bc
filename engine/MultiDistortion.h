#pragma once

#include "dsp/AudioComponent.h"

#include <atomic>

// The rack's multi-mode distortion, "Distortion" (bit crusher, hard clip,
// overdrive). Passes audio through unchanged until the distortion itself is
// built; it keeps what its parameters set.
class MultiDistortion : public tessan::AudioComponent
{
public:
    enum Type
    {
        bitCrusher = 0,
        hardClip,
        overdrive,
        numTypes
    };

    MultiDistortion() { name = "Distortion"; }

    using tessan::AudioComponent::process;
    float process (float sample) override { return sample; }
    void process (float*, float*, int) override {}

    // Written by the parameter callbacks, read by the audio thread.
    std::atomic<int> type{ hardClip };
    std::atomic<float> amount{ 0.0f };
    std::atomic<float> dryWet{ 1.0f };
    float* const* modulationBuffers = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiDistortion)
};
