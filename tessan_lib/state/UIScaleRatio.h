#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Run-time value key of the editor's current scale (a double, 1.0 at start).
static const juce::String UI_SCALE_RATIO ("uiRatio");
} // namespace tessan
