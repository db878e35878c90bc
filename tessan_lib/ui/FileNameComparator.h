#pragma once

#include <juce_core/juce_core.h>

namespace tessan
{
// Orders files as people read their names: by the name without extension,
// digits compared as numbers, case ignored (Pad 2 before Pad 10). The folder
// plays no part. For juce::Array<juce::File>::sort, stable or not.
class FileNameComparator
{
public:
    static int compareElements (const juce::File& first, const juce::File& second);
};
} // namespace tessan
