#pragma once

#include "dsp/InterpolatedDelay.h"

namespace tessan
{
// A Schroeder allpass around an interpolated delay: v = x + g d is written,
// d - g v comes out. The line's output gain plays no part.
class AllpassFilterDelay : public InterpolatedDelay
{
public:
    using InterpolatedDelay::process;
    // Always reads the line, whatever the delay: a delay below one sample
    // blends the oldest slot towards the newest.
    float process (float x) override;

    float coefficient = 0.0f;
};
} // namespace tessan
