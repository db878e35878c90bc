#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tavori::starter
{
// The starter library's sounds: the start-up preset "Presets/Init.tessan" and
// a few presets per instrument under "Presets/ALL/<bank>/", the folders the
// preset browser lists for the "ALL" expansion. A real processor's state saves
// them, so they carry every parameter in the instrument's own format; each
// names its instrument scrambled and encodes the instrument's first note and
// note step the way a preset load decodes them.
class StarterPresets
{
public:
    struct Preset
    {
        juce::String relativePath;     // below the data folder
        juce::String instrumentFolder; // the starter instrument it plays
        bool usesAtmosphere = false;   // plays the atmosphere sample layer
        bool usesReleaseSample = false;
    };

    // The start-up preset first.
    static std::vector<Preset> getPresets();

    // Builds processors on the settings root scratchRoot and saves every preset
    // into its data folder. The root's "LFOs" must already hold the starter
    // shapes (presets store their LFO tables by path) and its completion file
    // must say done, so that no download starts. Runs on the message thread.
    // Returns an error text, empty on success.
    static juce::String saveAll (const juce::File& scratchRoot);
};
} // namespace tavori::starter
