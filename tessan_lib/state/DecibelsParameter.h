#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A level in decibels: "+3.00 dB", "-6.00 dB", and "-INF dB" at or below the floor.
class DecibelsParameter : public ZelAudioParameter
{
public:
    DecibelsParameter (const juce::String& parameterID, const juce::String& name, float defaultValue,
                       float minimum, float maximum, float interval, float skew, float floorDb);

    juce::String getText (float normalisedValue, int maximumStringLength) const override;

    // The level at and below which the text is "-INF dB".
    float floorDb;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DecibelsParameter)
};
} // namespace tessan
