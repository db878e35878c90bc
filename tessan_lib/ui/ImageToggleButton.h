#pragma once

#include "ui/DragComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
// The framework's toggle for tabs and switches. It paints through the look
// and feel, with a soft accent glow under the pointer, until the skin gives
// it images for on, off and pointer-over. Hovering alone does not put the
// JUCE button into its "over" state, so the look and feel draws it
// highlighted only while it is pressed.
class ImageToggleButton : public juce::ToggleButton, public DragComponent, public juce::Button::Listener
{
public:
    ImageToggleButton();
    ~ImageToggleButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    // Switches to image mode; any image may be null (it then draws nothing).
    void setImages (const juce::Image& on, const juce::Image& off, const juce::Image& over);

    // After each click the text becomes "On" or "Off".
    bool changeTextOnClick = false;
    // A press clicks at once instead of the release (drag handles that click).
    bool clickOnPress = false;
    bool mouseIsDown = false;
    // The tab this button selects, written by the tab screen that adds it.
    int tabIndex = 0;
    bool useLookAndFeel = true;
    juce::Image onImage, offImage, overImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageToggleButton)
};
} // namespace tessan
