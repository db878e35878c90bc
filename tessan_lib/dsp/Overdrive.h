#pragma once

#include "dsp/AudioComponent.h"
#include "dsp/LinearRamp.h"

namespace tessan
{
// Hyperbolic-tangent saturator. A drive of 1 or less passes the signal
// unchanged; the block operation follows a smoothed drive.
class Overdrive : public AudioComponent
{
public:
    Overdrive() = default;

    using AudioComponent::process;
    float process (float sample) override;
    void process (float* left, float* right, int numSamples) override;

    float drive = 1.0f;
    float driveOffset = 0.0f;
    LinearRamp smoothedDrive{ 1.0f, 1323 };
};
} // namespace tessan
