/*
 * Sizes, places and draws a one-line text bubble: updateText stores the text, setPosition asks
 * getContentSize how much room it needs, and the repaint ends in paintContent.
 */
#include "ui/PopupDisplayComponent.h"

#include <cmath>

namespace tessan
{
namespace
{
constexpr int distanceFromTarget = 10;
constexpr int arrowLength = 10;
} // namespace

PopupDisplayComponent::PopupDisplayComponent (juce::Slider& slider)
    : owner (slider)
    , font (slider.getLookAndFeel().getSliderPopupFont (slider))
{
    setAlwaysOnTop (true);
    setAllowedPlacement (slider.getLookAndFeel().getSliderPopupPlacement (slider));
    setLookAndFeel (&slider.getLookAndFeel());
}

void PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 12;
    height = (int) (font.getHeight() * 1.5f);
}

void PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1, 1.0f);
}

void PopupDisplayComponent::updateText (const juce::String& newText)
{
    // The text must be stored before setPosition, which measures it; in the other order the bubble
    // would have the size of the previous value.
    text = newText;
    setPosition (&owner, distanceFromTarget, arrowLength);
    repaint();
}
} // namespace tessan
