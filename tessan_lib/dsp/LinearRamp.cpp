#include "dsp/LinearRamp.h"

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
    if (newTarget == target)
        return;

    target = newTarget;
    countdown = rampLength;

    if (rampLength > 0)
        step = (newTarget - current) / (float) rampLength;
    else
        current = newTarget;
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
