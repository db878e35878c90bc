#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// Shows the normalised value as a percentage with one decimal, whatever its range.
class PercentParameter : public ZelAudioParameter
{
public:
    using ZelAudioParameter::ZelAudioParameter;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PercentParameter)
};
} // namespace tessan
