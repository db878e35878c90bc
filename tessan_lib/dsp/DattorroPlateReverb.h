#pragma once

#include "dsp/AllpassFilterDelay.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/ReverbBase.h"

namespace tessan
{
// The plate: pre-delay, input low-pass and high-pass, four diffusers and a
// figure-of-eight tank of two halves (modulated allpass, delay, damping,
// allpass, delay), read by seven taps per side. Times are N / 44.1 ms, so
// the plate sounds the same at every rate.
class DattorroPlateReverb : public ReverbBase
{
public:
    DattorroPlateReverb();

    using ReverbBase::process;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    void reset() override;

    float lfoRate = 0.8f;
    double lfoExcursion = 12.0 / 44.1;
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;

    AllpassFilterDelay diffusers[4];
    AllpassFilterDelay leftModulated, leftAllpass, rightModulated, rightAllpass;
    InterpolatedDelay leftDelay1, leftDelay2, rightDelay1, rightDelay2;

    static constexpr double leftModulatedMs = 30.453514739229025;
    static constexpr double rightModulatedMs = 22.56235827664399;

private:
    // Tap positions in samples at the current rate, in the order of process.
    float tapsA[7] = {}, tapsB[7] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DattorroPlateReverb)
};
} // namespace tessan
