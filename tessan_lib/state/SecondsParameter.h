#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A time in seconds: "2.00 sec" from one second up, "250 ms" below.
class SecondsParameter : public ZelAudioParameter
{
public:
    using ZelAudioParameter::ZelAudioParameter;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SecondsParameter)
};
} // namespace tessan
