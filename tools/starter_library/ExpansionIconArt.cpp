/*
 * Paints each icon in layers, back to front: gradient tile, waves, dark label panel, name, border.
 * Later layers cover earlier ones, so the drawing order matters.
 */
#include "starter_library/ExpansionIconArt.h"

namespace tavori::starter
{
std::vector<ExpansionIconArt::Icon> ExpansionIconArt::getIcons()
{
    return { { "ALL", juce::Colour (0xff2f7fd0) }, { "CUSTOM", juce::Colour (0xffd0842f) } };
}

juce::Image ExpansionIconArt::draw (const Icon& icon)
{
    // Starts fully transparent, so the corners outside the rounded tile stay see-through.
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (icon.colour.brighter (0.4f), 0.0f, 0.0f,
                                             icon.colour.darker (0.8f), 0.0f, area.getHeight(), false));
    g.fillRoundedRectangle (area, 18.0f);

    // Three waves of rising harmonics, one per row, so that icons differ by colour alone.
    for (int row = 0; row < 3; ++row)
    {
        juce::Path wave;
        // The centres fall at 44, 72 and 100 pixels. With a swing of 12 the rows never touch, and
        // the lowest ends at 112, above the label panel that starts at 132.
        const auto centre = area.getHeight() * (0.22f + 0.14f * (float) row);
        // Runs up to and including size, so the line reaches the right edge.
        for (int x = 0; x <= size; x += 2)
        {
            const auto phase = juce::MathConstants<float>::twoPi * (float) x / (float) size;
            const auto y = centre + 12.0f * std::sin (phase * (float) (row + 1));
            if (x == 0)
                wave.startNewSubPath ((float) x, y);
            else
                wave.lineTo ((float) x, y);
        }
        g.setColour (juce::Colours::white.withAlpha (0.35f + 0.2f * (float) row));
        g.strokePath (wave, juce::PathStrokeType (3.0f));
    }

    const auto label = area.withTrimmedTop (area.getHeight() * 0.62f).reduced (12.0f, 8.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (label, 10.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (44.0f, juce::Font::bold));
    g.drawFittedText (icon.name, label.toNearestInt(), juce::Justification::centred, 1);

    // Inset by 2 pixels, so the 3 pixel stroke, centred on its path, is not clipped at the image
    // edge.
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawRoundedRectangle (area.reduced (2.0f), 16.0f, 3.0f);
    return image;
}
} // namespace tavori::starter
