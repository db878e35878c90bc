#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// An expansion icon of the expansion grid. While an expansion is processed
// (progress below 1) it shows a bar along its top tenth and "Processing...".
// It takes no file drags itself: the expansion list calls its listeners.
class ImageDropButton : public juce::ImageButton, public juce::FileDragAndDropTarget
{
public:
    class FileListener
    {
    public:
        virtual ~FileListener() = default;
        virtual void expansionDropped (juce::File file) = 0;
        virtual void zipExpansion (juce::String name, ImageDropButton* button) = 0;
        virtual void skinDropped (juce::File file) = 0;
    };

    ImageDropButton() = default;
    ~ImageDropButton() override;

    // Only the left button presses it.
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    double progress = 1.0;
    juce::ListenerList<FileListener> fileListeners;
    tessan::PluginState* state = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageDropButton)
};
