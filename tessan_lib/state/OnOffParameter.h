#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A switch: "On" whenever the normalised value is not 0, else "Off".
class OnOffParameter : public ZelAudioParameter
{
public:
    using ZelAudioParameter::ZelAudioParameter;

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnOffParameter)
};
} // namespace tessan
