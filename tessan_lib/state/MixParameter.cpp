/*
 * Rounds the wet share and takes dry as the remainder, so they total 100.
 */
#include "state/MixParameter.h"

#include "state/Rounding.h"

namespace tessan
{
juce::String MixParameter::getText (float, int) const
{
    const float percent = getValue() * 100.0f;
    const int wet = roundHalfToEven (percent);
    return juce::String (100 - wet) + "/" + juce::String (wet);
}
} // namespace tessan
