#pragma once

#include "dsp/SmoothingFilter.h"

namespace tessan
{
// An RMS follower: the square of the input smoothed by one pole whose
// coefficient makes a step reach 99 % in filter.time milliseconds.
class RMS : public AudioComponent
{
public:
    RMS();

    using AudioComponent::process;
    float process (float x) override;
    void setSampleRate (double newSampleRate) override;

    SmoothingFilter filter;
};
} // namespace tessan
