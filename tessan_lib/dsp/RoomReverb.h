#pragma once

#include "dsp/AllpassFilterDelay.h"
#include "dsp/InterpolatedDelay.h"
#include "dsp/ReverbBase.h"

namespace tessan
{
// The room: the plate's times in a smaller, denser tank. Two diffusers, a
// left half without modulation, a right half with one modulated allpass,
// most times and every tap scaled by sizeScale, the right delays at 3/4.
class RoomReverb : public ReverbBase
{
public:
    RoomReverb();

    using ReverbBase::process;
    void process (float* left, float* right, int numSamples) override;
    void setSampleRate (double newSampleRate) override;

    // Keeps the pre-delay line, so its last input reaches the emptied tank.
    void reset() override;

    float lfoRate = 0.8f;
    double lfoExcursion = 6.0 / 44.1;
    const float sizeScale = 0.5f;
    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f;

    AllpassFilterDelay diffuser1, diffuser2;
    InterpolatedDelay leftDelay1, leftDelay2, rightDelay1, rightDelay2;
    AllpassFilterDelay leftAllpass, rightModulated, rightAllpass;

    static constexpr double rightModulatedMs = 22.56235827664399;

private:
    float tapsA[7] = {}, tapsB[7] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomReverb)
};
} // namespace tessan
