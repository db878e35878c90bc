#pragma once

#include <juce_core/juce_core.h>

// Where an instrument's numbered files sound: file 1 at firstNote, each
// further file noteStep semitones higher.
struct MultiSampleInfo
{
    juce::int32 firstNote = 24;
    juce::int32 noteStep = 3;
};
