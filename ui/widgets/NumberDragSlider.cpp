/*
 * Turns a rotary slider without a text box into a painted number. The base class keeps the value
 * and the drag handling; paint reads that value afresh and layers glow, number, then veil or
 * outline.
 */
#include "widgets/NumberDragSlider.h"

#include "ui/TessanDefaultLookAndFeel.h"

NumberDragSlider::NumberDragSlider()
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

NumberDragSlider::~NumberDragSlider() = default;

void NumberDragSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (isEnabled())
        juce::Slider::mouseDrag (event);
}

void NumberDragSlider::paint (juce::Graphics& g)
{
    // The component property "Colour2" selects the skin's second colour; without it the main
    // colour is used.
    const bool second = (bool) getProperties().getWithDefault ("Colour2", false);
    const auto colour = findColour (second ? tessan::TessanDefaultLookAndFeel::secondColourId
                                           : tessan::TessanDefaultLookAndFeel::mainColourId);
    const int w = getWidth();
    const int h = getHeight();
    const bool enabled = isEnabled();

    if (enabled && isMouseOverOrDragging())
    {
        // Radial, its radius being the distance between the two points: at 100 x 100 they are (50,
        // 50) and (90, 80), so 50 px.
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x66), (float) (w / 2),
                                                 (float) (h / 2), juce::Colours::white.withAlpha (0.0f),
                                                 0.9f * (float) w, 0.8f * (float) h, true));
        g.fillAll();
    }

    g.setColour (colour);
    g.setFont (24.0f);
    // The cast drops the fraction: 7.9 shows as 7.
    g.drawText (juce::String ((int) getValue()), getLocalBounds(), juce::Justification::centred, true);

    if (!enabled)
    {
        // Drawn after the number so that it dims it; the return also leaves out the outline.
        g.fillAll (juce::Colour (0x80000000));
        return;
    }
    if (drawOutline)
    {
        g.setColour (colour);
        g.drawRect (getLocalBounds(), 1);
    }
}
