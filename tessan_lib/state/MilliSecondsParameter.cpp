/*
 * Formats the current ranged value, ignoring the normalised argument, so 2500 ms reads "2.50 sec".
 */
#include "state/MilliSecondsParameter.h"

namespace tessan
{
juce::String MilliSecondsParameter::getText (float, int) const
{
    const float milliseconds = getRangedValue();
    if (milliseconds < 1000.0f)
        return juce::String (milliseconds, 1) + " ms";

    const float seconds = milliseconds * 0.001f;
    return juce::String (seconds, 2) + " sec";
}
} // namespace tessan
