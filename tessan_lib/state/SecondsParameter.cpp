#include "state/SecondsParameter.h"

#include "state/Rounding.h"

namespace tessan
{
juce::String SecondsParameter::getText (float, int) const
{
    const float seconds = getRangedValue();
    if (seconds >= 1.0f)
        return juce::String (seconds, 2) + " sec";

    // Single precision, as the value itself: 0.0005 s is exactly 0.5 ms here and goes to the even 0.
    const float milliseconds = seconds * 1000.0f;
    return juce::String (roundHalfToEven (milliseconds)) + " ms";
}
} // namespace tessan
