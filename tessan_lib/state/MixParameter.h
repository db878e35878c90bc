#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A dry/wet balance shown as "dry/wet" whole percentages, e.g. "70/30".
class MixParameter : public ZelAudioParameter
{
public:
    using ZelAudioParameter::ZelAudioParameter;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixParameter)
};
} // namespace tessan
