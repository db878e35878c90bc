/*
 * Computes Hz from the owner's normalised value by interpolating between two logarithms, and
 * builds the text from that same result.
 */
#include "state/FrequencyParameterType.h"

#include <cmath>

namespace tessan
{
FrequencyParameterType::FrequencyParameterType (double logMin, double logMax, float defaultVal)
    : logMinimum (logMin)
    , logMaximum (logMax)
{
    // An inherited member cannot be set in the initialiser list.
    defaultValue = defaultVal;
}

double FrequencyParameterType::logOf (float hz)
{
    return (double) std::log10 (hz);
}

float FrequencyParameterType::getRangedValue()
{
    const double n = (double) getOwnerValue();
    return (float) std::pow (10.0, logMinimum + (logMaximum - logMinimum) * n);
}

juce::String FrequencyParameterType::getText()
{
    return juce::String (getRangedValue(), 2) + " hz";
}
} // namespace tessan
