/*
 * Formats the parameter's current ranged value as signed text with two decimals; the normalised
 * value passed in is not read.
 */
#include "state/DecibelsParameter.h"

#include <cmath>

namespace tessan
{
DecibelsParameter::DecibelsParameter (const juce::String& id, const juce::String& displayName,
                                      float defaultVal, float minimum, float maximum, float interval,
                                      float skew, float floor)
    : ZelAudioParameter (id, displayName, defaultVal, minimum, maximum, interval, skew)
    , floorDb (floor)
{
}

juce::String DecibelsParameter::getText (float, int) const
{
    float db = getRangedValue();
    // NaN needs its own test because it compares false with the floor and would otherwise be
    // printed as a number.
    if (std::isnan (db) || db <= floorDb)
        return juce::String ("-INF") + " dB";

    // A negative zero would print as "+-0.00".
    if (db == 0.0f)
        db = 0.0f;
    return (db >= 0.0f ? "+" : "") + juce::String (db, 2) + " dB";
}
} // namespace tessan
