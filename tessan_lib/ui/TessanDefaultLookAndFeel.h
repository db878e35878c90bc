#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;

// The framework's default look and feel. It knows its state so that the value
// bubble can follow the editor's scale ("uiRatio").
class TessanDefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    // Accent colours that skins recolour.
    enum ColourIds
    {
        mainColourId = 0xD56D,
        secondColourId = 0xD56E,
        modulationColourId = 34
    };

    TessanDefaultLookAndFeel();

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    PluginState* state = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessanDefaultLookAndFeel)
};
} // namespace tessan
