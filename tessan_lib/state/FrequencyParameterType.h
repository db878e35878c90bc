#pragma once

#include "state/ParameterType.h"

namespace tessan
{
// A logarithmic frequency: 10 ^ (logMinimum + n * (logMaximum - logMinimum)) Hz, shown as "2.00 hz".
class FrequencyParameterType : public ParameterType
{
public:
    // The bounds are base-10 logarithms of the frequencies (see logOf); the default is normalised.
    FrequencyParameterType (double logMinimum, double logMaximum, float defaultValue);

    // The base-10 logarithm of a frequency in Hz, computed in single precision as the bounds are.
    static double logOf (float hz);

    juce::String getText() override;
    float getRangedValue() override;

    double logMinimum;
    double logMaximum;
};
} // namespace tessan
