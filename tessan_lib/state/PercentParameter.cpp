/*
 * Formats the stored value, not the argument: 0.256 gives "25.6%".
 */
#include "state/PercentParameter.h"

namespace tessan
{
juce::String PercentParameter::getText (float, int) const
{
    const float percent = getValue() * 100.0f;
    return juce::String (percent, 1) + "%";
}
} // namespace tessan
