#pragma once

#include "ui/ZelComboBox.h"

#include <functional>

// A sample menu that also takes a ".wav" file dragged onto it and hands it to
// its owner.
class SampleCombo : public tessan::ZelComboBox, public juce::FileDragAndDropTarget
{
public:
    explicit SampleCombo (std::function<void (juce::File)> callbackForDrop);

    // Only the first path counts, and only with exactly ".wav" (".WAV" too is refused).
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    std::function<void (juce::File)> dropCallback;

private:
    static bool isDroppableSample (const juce::StringArray& files);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleCombo)
};
