#include "widgets/OnOffButton.h"

#include "ui/TessanDefaultLookAndFeel.h"

OnOffButton::OnOffButton()
    : juce::ToggleButton()
{
    setRepaintsOnMouseActivity (true);
    setTooltip ("Enable or disable");
}

void OnOffButton::paint (juce::Graphics& g)
{
    const auto base = findColour (getToggleState() ? enableOnColourId : enableOffColourId);

    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;
    const int r = (int) ((float) cy * 0.6f);
    auto box = juce::Rectangle<int> (cx - r, cy - r, 2 * r, 2 * r);

    auto fill = base;
    if (isHovered())
    {
        box = box.expanded (2);
        if (onSelectedTab)
        {
            auto lighten = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - v) / 1.1f); };
            fill = juce::Colour (lighten (base.getRed()), lighten (base.getGreen()), lighten (base.getBlue()),
                                 base.getAlpha());
        }
    }

    g.setColour (fill);
    g.fillEllipse (box.toFloat());

    g.setColour (onSelectedTab ? juce::Colours::black.withBrightness (0.2f)
                               : findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    g.drawEllipse (box.toFloat(), 2.0f);
}
