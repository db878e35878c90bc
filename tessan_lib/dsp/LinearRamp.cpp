/*
 * Moves a value towards its target in equal steps: setTarget fixes the step and the countdown, and
 * each read uses up one step.
 */
#include "dsp/LinearRamp.h"

#include <cmath>

namespace tessan
{
LinearRamp::LinearRamp (float initialValue, juce::int32 lengthInSamples)
    : current (initialValue)
    , target (initialValue)
    , rampLength (lengthInSamples)
{
}

void LinearRamp::setTarget (float newTarget)
{
    // Setting the same target in every block therefore lets a running ramp finish instead of
    // restarting it.
    if (newTarget == target)
        return;

    target = newTarget;
    countdown = rampLength;

    if (rampLength > 0)
        step = (newTarget - current) / (float) rampLength;
    else
        current = newTarget;
}

void LinearRamp::setLength (double seconds, double sampleRate)
{
    const double samples = std::floor (seconds * sampleRate);
    setLengthInSamples (std::isfinite (samples) ? (juce::int32) juce::jlimit (0.0, 2147483647.0, samples)
                                                : 0);
}

void LinearRamp::setLengthInSamples (juce::int32 lengthInSamples)
{
    rampLength = juce::jmax (0, lengthInSamples);
    countdown = 0;
}

void LinearRamp::setCurrentAndTarget (float value)
{
    current = value;
    target = value;
    countdown = 0;
}

float LinearRamp::getNextValue()
{
    if (countdown > 0)
    {
        --countdown;
        current += step;
        return current;
    }
    // Returning target rather than current drops the rounding error summed over the steps.
    return target;
}

float LinearRamp::getNextValueLandingOnTarget()
{
    if (countdown > 0)
    {
        --countdown;
        current = countdown == 0 ? target : current + step;
        return current;
    }
    return target;
}
} // namespace tessan
