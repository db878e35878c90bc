/*
 * Maps the owner's value onto a linear range, snaps it to the step grid and formats it with two
 * decimals.
 */
#include "state/RangeParameterType.h"

#include <cmath>

namespace tessan
{
RangeParameterType::RangeParameterType (float minimumValue, float maximumValue, float stepSize,
                                        float defaultVal)
    : minimum (minimumValue)
    , maximum (maximumValue)
    , step (stepSize)
{
    defaultValue = defaultVal;
}

float RangeParameterType::getRangedValue()
{
    float x = getOwnerValue() * (maximum - minimum) + minimum;
    // With minimum 0 and step 0.5, 1.3 becomes floor (2.6 + 0.5) * 0.5 = 1.5.
    if (step > 0.0f)
        x = std::floor ((x - minimum) / step + 0.5f) * step + minimum;
    // Negated so that not-a-number also gives the minimum.
    if (!(x > minimum))
        return minimum;
    return juce::jmin (x, maximum);
}

juce::String RangeParameterType::getText()
{
    return juce::String (getRangedValue(), 2);
}
} // namespace tessan
