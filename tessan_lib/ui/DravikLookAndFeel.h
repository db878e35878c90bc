#pragma once

#include "ui/TessanDefaultLookAndFeel.h"

// The instrument's look and feel: the framework's default recoloured with
// azure accents on near-black, with its own buttons, progress bars, bar
// sliders and tooltips. The value bubble's font follows the editor's scale
// ("uiRatio"), read through the base's state pointer. Skins recolour the
// two accent colours.
class DravikLookAndFeel : public tessan::TessanDefaultLookAndFeel
{
public:
    DravikLookAndFeel();

    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    juce::Font getPopupMenuFont() override;
    bool shouldPopupMenuScaleWithTargetComponent (const juce::PopupMenu::Options&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float minPosition, float maxPosition, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    // Where the moving stripes of a bar of unknown progress start at a time.
    static int stripeOffset (juce::uint32 milliseconds, int height);
    // The stripes of a bar of unknown progress, shifted left by offset.
    void drawStripes (juce::Graphics&, juce::ProgressBar&, int width, int height, int offset);

private:
    // The accent a widget asked for: the second one with "Colour2".
    juce::Colour accentFor (const juce::Component& c) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikLookAndFeel)
};
