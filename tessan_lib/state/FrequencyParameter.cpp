/*
 * Interpolates between the logarithms of the two end frequencies, so equal steps multiply the
 * frequency equally: halfway through 50..19000 Hz is about 975 Hz.
 */
#include "state/FrequencyParameter.h"

#include <cmath>

namespace tessan
{
FrequencyParameter::FrequencyParameter (const juce::String& id, const juce::String& displayName,
                                        float defaultHz, float minimumHz, float maximumHz)
    : ZelAudioParameter (id, displayName, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f)
    , logMinimum ((double) std::log10 (minimumHz))
    , logMaximum ((double) std::log10 (maximumHz))
{
    // The base class started at 0, as the logarithms were not yet set; 440 Hz in 50..19000 gives
    // about 0.366.
    const double logDefault = (double) std::log10 (defaultHz);
    initialiseNormalisedDefault ((float) ((logDefault - logMinimum) / (logMaximum - logMinimum)));
}

float FrequencyParameter::getRangedValue() const
{
    const double n = (double) getValue();
    return (float) std::pow (10.0, logMinimum + (logMaximum - logMinimum) * n);
}

juce::String FrequencyParameter::getText (float, int) const
{
    // Six significant digits: the single-precision logarithms leave noise in
    // the seventh (the top of 50..19000 Hz comes back as 19000.0117).
    const double hz = (double) getRangedValue();
    if (!(hz > 0.0) || !std::isfinite (hz))
        return juce::String (hz, 2) + " hz";
    // Scales to six digits before the point: 19000.0117 * 10 rounds to 190000, giving 19000.00.
    const double scale = std::pow (10.0, 5.0 - std::floor (std::log10 (hz)));
    return juce::String (std::round (hz * scale) / scale, 2) + " hz";
}
} // namespace tessan
