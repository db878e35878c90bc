#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
// The value bubble next to the slider under the pointer: one line in the
// slider look and feel's popup font. It has no timer; its owner (the bound
// parameter) creates it, calls updateText on each value change and deletes it.
class PopupDisplayComponent : public juce::BubbleComponent
{
public:
    explicit PopupDisplayComponent (juce::Slider& owner);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    // Shows the text and points the bubble at the owner again.
    void updateText (const juce::String& newText);

    juce::Slider& getSlider() const { return owner; }

    juce::Slider& owner;
    // Taken once: a scale change shows with the next bubble.
    juce::Font font;
    juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};
} // namespace tessan
