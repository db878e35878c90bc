#pragma once

#include "LFOEffect.h"

#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"

// The rack's vibrato, "Vibrato": fully wet, each channel read from a short
// delay line whose time a sine LFO moves between 0 and the depth.
class Vibrato : public LFOEffect
{
public:
    static constexpr int rateModulationDestination = 59;
    static constexpr int depthModulationDestination = 60;
    static constexpr float minimumModulatedRate = 0.5f;
    static constexpr float minimumDepthMs = 1.0f;
    static constexpr float maximumDepthMs = 10.0f;

    Vibrato();

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    // Lines of (int) (0.02 fs) + 10 samples: a new length starts them empty.
    // Not on the audio thread.
    void setSampleRate (double newSampleRate) override;

    // Audio thread only; the depth is in milliseconds.
    tessan::LinearRamp depthRamp{ 1.0f, 882 };
    // Used as plain circular buffers.
    tessan::InterpolatedDelay lineLeft, lineRight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vibrato)
};
