#pragma once

#include "dsp/Oscillator.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace tessan
{
// A sine LFO on the fast rational sine. Its phase runs 0..1 and is turned
// into an argument h = phase x 2 pi - 3.142857 (close to, but not exactly,
// pi), so the output starts near sin (-pi) and tracks sin (2 pi phase - pi).
class SineLFO : public Oscillator
{
public:
    static constexpr double twoPi = 6.283185307179586;
    static constexpr float phaseOffset = 3.142857f;

    SineLFO();

    // The rational approximation of sin (h) for h in about [-pi, pi], in double.
    static inline double sine (double h) noexcept { return juce::dsp::FastMathApproximations::sin (h); }
    // Its exact negative, about -sin (h).
    static inline double negativeSine (double h) noexcept { return -sine (h); }

    // Advances the phase by one step and returns the argument h of the new phase.
    inline double step() noexcept
    {
        float p = phase + increment;
        if (p >= 1.0f)
            p -= 1.0f;
        // Only a step of a whole cycle or more, or a phase set from outside
        // 0..1, gets here: the approximation is good only near [-pi, pi].
        if (!(p >= 0.0f && p < 1.0f))
            p = std::isfinite (p) ? p - std::floor (p) : 0.0f;
        phase = p;
        return (double) phase * twoPi - (double) phaseOffset;
    }

    using Oscillator::process;
    // One step; the sine of the new phase.
    float process() override { return (float) sine (step()); }

    float phase = 0.0f;
};
} // namespace tessan
