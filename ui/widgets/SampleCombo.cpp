/*
 * Accepts one dropped sample file and passes it to a callback; the drag check and the drop apply
 * the same test.
 */
#include "widgets/SampleCombo.h"

SampleCombo::SampleCombo (std::function<void (juce::File)> callbackForDrop)
    : tessan::ZelComboBox (true)
    , dropCallback (std::move (callbackForDrop))
{
}

bool SampleCombo::isDroppableSample (const juce::StringArray& files)
{
    // Relative paths are turned away first, since juce::File expects an absolute one.
    if (files.isEmpty() || files[0].isEmpty() || !juce::File::isAbsolutePath (files[0]))
        return false;
    return juce::File (files[0]).getFileExtension() == ".wav";
}

bool SampleCombo::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isDroppableSample (files);
}

void SampleCombo::filesDropped (const juce::StringArray& files, int, int)
{
    // The callback is a public member and may be empty.
    if (isDroppableSample (files) && dropCallback != nullptr)
        dropCallback (juce::File (files[0]));
}
