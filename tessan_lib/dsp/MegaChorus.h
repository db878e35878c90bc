#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"
#include "dsp/SineLFO.h"
#include "dsp/StereoChorus.h"

#include <atomic>

namespace tessan
{
// The rack's chorus: the lows are split off, the rest runs through an inner
// stereo chorus, a cross-fed three-line chorus of its own and an outer stereo
// chorus, and the lows are added back.
class MegaChorus : public AudioComponent
{
public:
    static constexpr int predelayModulationDestination = 40;
    static constexpr int rateModulationDestination = 41;
    static constexpr int depthModulationDestination = 42;
    static constexpr int mixModulationDestination = 43;
    static constexpr int feedbackModulationDestination = 44;
    static constexpr int lowPassModulationDestination = 45;
    static constexpr int maximumBlock = 16384;
    static constexpr float maximumFeedback = 0.95f;

    MegaChorus();

    // Any thread. The own rate and depth jump; the units ramp to their shares over 40 ms.
    void setRate (float hertz);
    void setPredelay (float milliseconds);
    void setDepth (float milliseconds);
    void setMix (float amount);
    void setFeedback (float amount);
    // The split frequency; the coefficient 1 - 2 f / fs follows the rate.
    void setLowPass (float hertz);
    // Kept for the panel and presets; no processing reads them.
    void setVoices (float value) { voices.store (value, std::memory_order_relaxed); }
    void setWidth (float value) { width.store (value, std::memory_order_relaxed); }
    void setDetune (float value) { detune.store (value, std::memory_order_relaxed); }

    using AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    // Resizes the own lines (never on the audio thread), passes the rate to the
    // units, sets their pre-delays and snaps every ramp.
    void setSampleRate (double newSampleRate) override;
    void clearRunningState();

    int predelayDestination = -1;
    int rateDestination = -1;
    int depthDestination = -1;
    int mixDestination = -1;
    int feedbackDestination = -1;
    int lowPassDestination = -1;

    // Audio thread only.
    float lowPassLeft = 0.0f;
    float lowStateLeft = 0.0f;
    float lowPassRight = 0.0f;
    float lowStateRight = 0.0f;
    float lowPass = 0.0f;
    float previousLeft = 0.0f, previousRight = 0.0f, previousMid = 0.0f;
    float lowBand[2][maximumBlock] = {};

    // Written by the setters.
    std::atomic<float> feedback{ 0.0f };
    std::atomic<float> predelayBase{ 0.0f };
    std::atomic<float> rate{ 0.0f };
    std::atomic<float> depth{ 0.0f };
    std::atomic<float> mix{ 0.0f };
    std::atomic<float> lowPassFrequency{ 0.0f };
    std::atomic<float> voices{ 0.0f }, width{ 0.0f }, detune{ 0.0f };

    StereoChorus innerChorus, outerChorus;
    float* const* modulationBuffers = nullptr;

    // Audio thread only.
    LinearRamp depthRamp{ 0.0f, 1764 }, rateRamp{ 0.0f, 1764 }, mixRamp{ 0.0f, 1764 };
    InterpolatedDelay lineA, lineB, lineMid;
    SineLFO lfoSlow, lfoFast;

private:
    void takeSettings();
    void processChunk (float* left, float* right, int numSamples);

    float appliedLowPassFrequency = -1.0f;
    double appliedLowPassRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MegaChorus)
};
} // namespace tessan
