#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/LinearRamp.h"
#include "dsp/SineLFO.h"

#include <atomic>

namespace tessan
{
// A three-line chorus: left, right and a mid voice, each delayed by a sine
// LFO, mixed linearly with the dry signal. Also the inner and outer units of
// the mega chorus, which leave it unbound.
class StereoChorus : public AudioComponent
{
public:
    // 0.2 s of the rate and 10 samples more.
    static int lineLengthFor (double rate) { return (int) (0.2 * rate) + 10; }
    static constexpr double rampSeconds = 0.04;

    StereoChorus();

    // Any thread; ramp targets taken over at the start of the next block.
    void setRate (float hertz);
    void setDepth (float milliseconds);
    void setMix (float amount);
    void setPredelay (float milliseconds);

    using AudioComponent::process;
    void process (float* left, float* right, int numSamples) override;
    // Line rates and lengths, LFO increments and ramp lengths; ramps snap to
    // their targets. Never on the audio thread: a new length reallocates.
    void setSampleRate (double newSampleRate) override;
    void clearRunningState();

    int predelayDestination = -1;
    int rateDestination = -1;
    int depthDestination = -1;
    int mixDestination = -1;
    float* const* modulationBuffers = nullptr;

    // Written by the setters.
    std::atomic<float> predelay{ 0.0f };
    std::atomic<float> rateTarget{ 0.0f };
    std::atomic<float> depthTarget{ 0.0f };
    std::atomic<float> mixTarget{ 0.0f };

    // Audio thread only.
    LinearRamp depthRamp{ 0.0f, 1764 }, rateRamp{ 0.0f, 1764 }, mixRamp{ 0.0f, 1764 };
    InterpolatedDelay lineLeft, lineRight, lineMid;
    SineLFO lfoSides, lfoMid;

private:
    void takeTargets();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoChorus)
};
} // namespace tessan
