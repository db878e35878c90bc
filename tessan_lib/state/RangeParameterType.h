#pragma once

#include "state/ParameterType.h"

namespace tessan
{
// A linear range snapped to a step: minimum + n * (maximum - minimum), rounded
// to the nearest step above the minimum and kept inside the range.
class RangeParameterType : public ParameterType
{
public:
    // A step of 0 or less snaps nothing. The default is normalised.
    RangeParameterType (float minimum, float maximum, float step, float defaultValue);

    juce::String getText() override;
    float getRangedValue() override;

    float minimum;
    float maximum;
    float step;
};
} // namespace tessan
