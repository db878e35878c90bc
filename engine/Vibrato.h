#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"
#include "dsp/SineLFO.h"

#include <atomic>

// The rack's vibrato, "Vibrato": fully wet, each channel read from a short
// delay line whose time a sine LFO moves between 0 and the depth.
class Vibrato : public tessan::AudioComponent
{
public:
    static constexpr int rateModulationDestination = 59;
    static constexpr int depthModulationDestination = 60;
    static constexpr float minimumModulatedRate = 0.5f;
    static constexpr float minimumDepthMs = 1.0f;
    static constexpr float maximumDepthMs = 10.0f;

    Vibrato();

    // Any thread. The audio thread takes them over at the start of each block.
    void setRate (float hertz);
    void setDepth (float milliseconds);

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    // Lines of (int) (0.02 fs) + 10 samples: a new length starts them empty.
    // Not on the audio thread.
    void setSampleRate (double newSampleRate) override;

    // Written by the VIBRATO_SPEED and VIBRATO_DEPTH callbacks.
    std::atomic<float> rate{ 1.0f };
    std::atomic<float> depthMs{ 1.0f };
    int rateDestination = -1;
    int depthDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Audio thread only.
    tessan::LinearRamp depthRamp{ 1.0f, 882 };
    float rateBase = 1.0f;
    tessan::SineLFO lfo;
    // Used as plain circular buffers.
    tessan::InterpolatedDelay lineLeft, lineRight;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vibrato)
};
