#pragma once

#include "state/ZelAudioParameter.h"

namespace tessan
{
// A frequency on a logarithmic scale. Its range is the identity 0..1, so bound
// sliders work in normalised units; the ranged value handed to the callbacks is
// the frequency in Hz, and the text is "440.00 hz".
class FrequencyParameter : public ZelAudioParameter
{
public:
    // All three frequencies in Hz, above 0. A default outside the range starts at the nearer end.
    FrequencyParameter (const juce::String& parameterID, const juce::String& name, float defaultHz,
                        float minimumHz, float maximumHz);

    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getRangedValue() const override;

    // Base-10 logarithms of the lowest and highest frequency, computed in single precision.
    double logMinimum;
    double logMaximum;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyParameter)
};
} // namespace tessan
