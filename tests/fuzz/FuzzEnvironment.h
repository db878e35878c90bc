#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>

namespace tavori::fuzz
{
// What every fuzz target needs once per process: JUCE started, a private
// settings root (XDG_DATA_HOME) so that no run touches the user's files, and
// content addresses that lead to a closed local port only.
class FuzzEnvironment
{
public:
    static FuzzEnvironment& get();

    // A scratch folder of this process, below the private settings root.
    juce::File scratch() const { return home.getChildFile ("scratch"); }
    // Writes one input to `file`, replacing what was there.
    static juce::File write (const juce::File& file, const uint8_t* data, size_t size);

private:
    FuzzEnvironment();

    juce::File home;
    juce::ScopedJuceInitialiser_GUI juce;
};
} // namespace tavori::fuzz
