#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tavori::starter
{
// Single-cycle LFO shapes, one period of 2048 samples each, all starting at
// the same phase as the sine so that switching shapes keeps the LFO's timing.
// The wavetable band-limits them itself, so they are drawn exactly.
class LfoShapes
{
public:
    static constexpr int length = 2048;

    // The shapes' file names, "CLEAN-SINE.wav" first.
    static juce::StringArray getFileNames();

    // One period of the shape stored under the file name; empty for an unknown name.
    static std::vector<float> make (const juce::String& fileName);
};
} // namespace tavori::starter
