#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider drawn as its value, a large whole number, changed by dragging up
// and down. Disabled, it still shows the number under a dark veil.
class NumberDragSlider : public juce::Slider
{
public:
    NumberDragSlider();
    ~NumberDragSlider() override;

    // Ignored while it or a parent is disabled.
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    bool drawOutline = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumberDragSlider)
};
