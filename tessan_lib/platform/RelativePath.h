#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Paths that presets store relative to one of the data folders. A stored path
// may come from any preset file, so resolving never leaves the folder.
class RelativePath
{
public:
    // The path of file below folder, with "/" separators; empty when file does
    // not lie inside folder (or folder is unset).
    static juce::String below (const juce::File& folder, const juce::File& file);

    // folder's descendant named by relativePath ("\" read as "/"); the folder
    // itself for an empty path. An absolute path, a "~" path or any ".."
    // component gives an empty juce::File, as it could reach outside folder.
    static juce::File resolve (const juce::File& folder, const juce::String& relativePath);

    // Whether resolve() would accept the path.
    static bool isSafe (const juce::String& relativePath);
};
} // namespace tessan
