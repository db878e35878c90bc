#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tessan
{
class ZelAudioParameter;

// A pluggable value mapping owned by one parameter: it turns the owner's
// normalised value into the ranged value and the text.
class ParameterType
{
public:
    virtual ~ParameterType() = default;
    virtual juce::String getText() = 0;
    virtual float getRangedValue() = 0;
    virtual void removeAnyListeners() {}

    float defaultValue = 0.0f;
    juce::NormalisableRange<float> range{ 0.0f, 1.0f, 0.0f, 1.0f };
    ZelAudioParameter* parameter = nullptr;

protected:
    // The owner's normalised value, 0 while no owner is set.
    float getOwnerValue() const;
};
} // namespace tessan
