#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"
#include "dsp/SineLFO.h"

#include <atomic>

// The rack's tremolo, "Tremolo": the gain 1 - depth / 2 x P swings around
// unity with a sine LFO, P the fast sine's negative.
class Tremolo : public tessan::AudioComponent
{
public:
    static constexpr int rateModulationDestination = 61;
    static constexpr int depthModulationDestination = 62;
    static constexpr float minimumModulatedRate = 0.5f;

    Tremolo();

    // Any thread. The audio thread takes them over at the start of each block.
    void setRate (float hertz);
    void setDepth (float newDepth);

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    // Written by the TREMOLO_SPEED and TREMOLO_DEPTH callbacks.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> depth{ 0.0f };
    // Destination indices into modulationBuffers (-1 until bound) and the
    // matrix's destination-buffer table (null for none).
    int rateDestination = -1;
    int depthDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Audio thread only.
    tessan::LinearRamp depthRamp{ 0.0f, 882 };
    float rateBase = 1.0f;
    tessan::SineLFO lfo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tremolo)
};
