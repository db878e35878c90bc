#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// One note of the step pattern: a grid cell (step column, pitch row) with a
// length in steps. note, onTime, offTime and velocity are written by the
// sequencer when it plays the step.
struct SequencerStep
{
    juce::int32 note = 0;
    juce::int32 onTime = 0;
    juce::int32 offTime = 0;
    juce::int32 step = 0;
    juce::int32 row = 0;
    float length = 0.5f;
    float velocity = 1.0f;
    bool reverse = false;
};

static_assert (sizeof (SequencerStep) == 32, "a step is a plain 32-byte record");
} // namespace tessan
