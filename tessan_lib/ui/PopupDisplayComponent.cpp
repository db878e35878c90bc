#include "ui/PopupDisplayComponent.h"

#include <cmath>

namespace tessan
{
PopupDisplayComponent::PopupDisplayComponent (juce::Slider& owner)
    : slider (owner)
    , font (owner.getLookAndFeel().getSliderPopupFont (owner))
{
    setAlwaysOnTop (true);
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
    setLookAndFeel (&owner.getLookAndFeel());
}

void PopupDisplayComponent::getContentSize (int& width, int& height)
{
    width = (int) std::ceil (font.getStringWidthFloat (text)) + 12;
    height = (int) (font.getHeight() * 1.5f);
}

void PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (slider.findColour (juce::TooltipWindow::textColourId, true));
    g.drawFittedText (text, juce::Rectangle<int> (width, height), juce::Justification::centred, 1, 1.0f);
}
} // namespace tessan
