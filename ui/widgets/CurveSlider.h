#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider drawn as the velocity curve it sets: u / (u + (u - 1)(1 - 1/k)),
// straight at the middle value.
class CurveSlider : public juce::Slider
{
public:
    CurveSlider() = default;
    ~CurveSlider() override;

    void paint (juce::Graphics& g) override;
    // No text box, no children.
    void resized() override;

    // The curve paint strokes for a value, in the slider's own coordinates.
    static juce::Path createCurve (double value, int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveSlider)
};
