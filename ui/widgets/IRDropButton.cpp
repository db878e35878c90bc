/*
 * Passes the first dropped file to the registered listeners; the drag check and the drop itself
 * share one extension test.
 */
#include "widgets/IRDropButton.h"

namespace
{
// An empty list becomes an empty path, which has no extension, so the answer is false.
bool firstIsWav (const juce::StringArray& files)
{
    // Drops carry absolute paths; the extension alone decides, so no path check.
    const auto first =
        juce::File::createFileWithoutCheckingPath (files.isEmpty() ? juce::String() : files[0]);
    return first.getFileExtension() == ".wav";
}
} // namespace

IRDropButton::~IRDropButton() = default;

void IRDropButton::mouseDown (const juce::MouseEvent& event)
{
    // Other buttons never reach the base class, so they cannot start a press.
    if (event.mods.isLeftButtonDown())
        juce::TextButton::mouseDown (event);
}

void IRDropButton::paint (juce::Graphics& g)
{
    juce::TextButton::paint (g);
}

bool IRDropButton::isInterestedInFileDrag (const juce::StringArray& files)
{
    return firstIsWav (files);
}

void IRDropButton::filesDropped (const juce::StringArray& files, int, int)
{
    // Tested again because files[0] is read below.
    if (!firstIsWav (files))
        return;
    const auto file = juce::File::createFileWithoutCheckingPath (files[0]);
    fileListeners.call ([&file] (FileListener& l) { l.IRDropped (file); });
}
