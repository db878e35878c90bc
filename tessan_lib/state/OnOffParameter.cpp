/*
 * Labels the switch from its stored value, ignoring the value passed.
 */
#include "state/OnOffParameter.h"

namespace tessan
{
juce::String OnOffParameter::getText (float, int) const
{
    return getValue() != 0.0f ? "On" : "Off";
}
} // namespace tessan
