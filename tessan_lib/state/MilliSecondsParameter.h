#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A time in milliseconds: "8.0 ms" below one second, "1.50 sec" from there up.
class MilliSecondsParameter : public ZelAudioParameter
{
public:
    using ZelAudioParameter::ZelAudioParameter;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MilliSecondsParameter)
};
} // namespace tessan
