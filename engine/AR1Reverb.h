#pragma once

#include "dsp/AllpassFilterDelay.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/ReverbBase.h"
#include "dsp/SineLFO.h"

// The algorithmic reverb AR1: the plate's tank with six diffusers, allpasses
// of 0.6 moved by a slower, wider sine LFO, eight taps per side and a
// one-pole low-pass on each tap sum. The convolution reverb also runs one
// in front of its convolution.
class AR1Reverb : public tessan::ReverbBase
{
public:
    AR1Reverb();

    using tessan::ReverbBase::process;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    // Squares the value: through the selector, (1 - 2 hz / rate) squared.
    void setHighCut (float value) override { tessan::ReverbBase::setHighCut (value * value); }
    // Diffusers 5 and 6, the high-pass, the output low-passes and the tank
    // feedback keep their contents.
    void reset() override;

    float lfoRate = 0.5f;
    double lfoExcursion = 24.0 / 44.1;
    tessan::SineLFO lfo;

    OnePole outputLowPassA{ 0.6f }, outputLowPassB{ 0.6f };

    tessan::AllpassFilterDelay diffusers[6];
    tessan::AllpassFilterDelay leftModulated, leftAllpass, rightModulated, rightAllpass;
    tessan::InterpolatedDelay leftDelay1, leftDelay2, rightDelay1, rightDelay2;

    static constexpr double leftModulatedMs = 30.453514739229025;
    static constexpr double rightModulatedMs = 22.56235827664399;

private:
    float tapsA[8] = {}, tapsB[8] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AR1Reverb)
};
