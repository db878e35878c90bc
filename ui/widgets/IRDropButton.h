#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A text button that takes a dropped ".wav" impulse response.
class IRDropButton : public juce::TextButton, public juce::FileDragAndDropTarget
{
public:
    class FileListener
    {
    public:
        virtual ~FileListener() = default;
        virtual void IRDropped (juce::File file) = 0;
    };

    IRDropButton() = default;
    ~IRDropButton() override;

    // Only the left button presses it.
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    // The first file decides, by its extension exactly ".wav".
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    // Listeners hear the first file, last registered first.
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::ListenerList<FileListener> fileListeners;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRDropButton)
};
