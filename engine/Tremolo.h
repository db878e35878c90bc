#pragma once

#include "LFOEffect.h"

#include "dsp/LinearRamp.h"

// The rack's tremolo, "Tremolo": the gain 1 - depth / 2 x P swings around
// unity with a sine LFO, P the fast sine's negative.
class Tremolo : public LFOEffect
{
public:
    static constexpr int rateModulationDestination = 61;
    static constexpr int depthModulationDestination = 62;
    static constexpr float minimumModulatedRate = 0.5f;

    Tremolo();

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    // Audio thread only.
    tessan::LinearRamp depthRamp{ 0.0f, 882 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tremolo)
};
