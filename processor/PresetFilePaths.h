#pragma once

#include <juce_core/juce_core.h>

// Turns names that a preset carries into files, never outside the folder
// they belong to. A preset comes from anywhere, so its names are untrusted.
class PresetFilePaths
{
public:
    // A location below folder, possibly with sub-folders ("Samples/Pads/Air.wav",
    // backslashes taken as slashes). Returns the file when it lies inside
    // folder, also when symbolic links are followed, else a default
    // juce::File (empty, absolute and ".." paths that leave the folder, links
    // inside it that lead out).
    static juce::File resolveInside (const juce::File& folder, const juce::String& location);

    // True for a plain file or folder name: not empty, no separator, no "..".
    static bool isPlainName (const juce::String& name);
};
