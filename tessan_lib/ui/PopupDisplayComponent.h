#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
// The value bubble over a bound slider; the parameter that creates it writes
// `text` before each repositioning.
class PopupDisplayComponent : public juce::BubbleComponent
{
public:
    explicit PopupDisplayComponent (juce::Slider& owner);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    juce::Slider& getSlider() const { return slider; }

    juce::String text;

private:
    juce::Slider& slider;
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};
} // namespace tessan
