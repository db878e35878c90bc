#pragma once

#include <juce_core/juce_core.h>

namespace tavori::test
{
// A fresh temporary folder, deleted with everything in it when this goes.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& getFolder() const { return folder; }
    juce::File getChildFile (const juce::String& relativePath) const
    {
        return folder.getChildFile (relativePath);
    }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};
} // namespace tavori::test
