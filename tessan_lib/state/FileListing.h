#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// The files matching the pattern directly in the folder and, unless
// topLevelOnly, in each immediate sub-folder (sub-folders first). A missing
// folder leaves the result as it was.
void listFilesAsFileArray (const juce::File& folder, juce::Array<juce::File>& result,
                           const juce::String& pattern, bool topLevelOnly);

// The names of the folder's immediate sub-folders. A missing folder leaves the result as it was.
void listChildDirectories (const juce::File& folder, juce::StringArray& result);
} // namespace tessan
