/*
 * Paints a toggle as a circle whose fill is settled in steps: the on or off colour, a contrast
 * correction on a selected tab, then the hover change. The outline goes on last, over the fill's
 * edge.
 */
#include "widgets/OnOffButton.h"

#include "ui/ColourContrast.h"
#include "ui/TessanDefaultLookAndFeel.h"

OnOffButton::OnOffButton()
    : juce::ToggleButton()
{
    // Size and fill depend on hovering, so the pointer's coming and going has to trigger a paint.
    setRepaintsOnMouseActivity (true);
    setTooltip ("Enable or disable");
}

void OnOffButton::paint (juce::Graphics& g)
{
    const auto base = findColour (getToggleState() ? enableOnColourId : enableOffColourId);

    const int cx = getWidth() / 2;
    const int cy = getHeight() / 2;
    // Only the height sets the radius: at 20 px high cy is 10 and r is 6, a 12 px circle that
    // hovering grows to 16.
    const int r = (int) ((float) cy * 0.6f);
    auto box = juce::Rectangle<int> (cx - r, cy - r, 2 * r, 2 * r);

    auto fill = base;
    // A selected tab is lit in the accent, which may be the lit switch's own
    // colour, or nearly: there the switch takes black or white to stay seen.
    const auto tab = findColour (tessan::TessanDefaultLookAndFeel::mainColourId).withAlpha (1.0f);
    // Contrast is measured on opaque colours; the fill's own alpha is put back afterwards.
    if (onSelectedTab && getToggleState() && tessan::ColourContrast::ratio (fill.withAlpha (1.0f), tab) < 1.5)
        fill = tab.contrasting (1.0f).withAlpha (fill.getAlpha());
    if (isHovered())
    {
        box = box.expanded (2);
        if (onSelectedTab)
        {
            // Moves a channel one eleventh of the way to 255: 0 becomes 23, while 255 stays.
            auto lighten = [] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - v) / 1.1f); };
            fill = juce::Colour (lighten (fill.getRed()), lighten (fill.getGreen()), lighten (fill.getBlue()),
                                 fill.getAlpha());
        }
    }

    g.setColour (fill);
    g.fillEllipse (box.toFloat());

    g.setColour (onSelectedTab ? juce::Colours::black.withBrightness (0.2f)
                               : findColour (tessan::TessanDefaultLookAndFeel::mainColourId));
    g.drawEllipse (box.toFloat(), 2.0f);
}
