/*
 * Computes a star outline and renders it to an image; createImage takes its geometry from
 * createPath, so both give one shape.
 */
#include "widgets/FavouriteStar.h"

juce::Path FavouriteStar::createPath (juce::Rectangle<float> area)
{
    juce::Path star;
    const float outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    // 0.382 of the outer radius: the inner points of a regular star.
    star.addStar (area.getCentre(), 5, outer * 0.382f, outer, 0.0f);
    return star;
}

juce::Image FavouriteStar::createImage (int size, juce::Colour colour)
{
    // Clamped to one pixel, so a size of 0 still gives a valid image; true clears it to
    // transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, size), juce::jmax (1, size), true);
    juce::Graphics g (image);
    // At size 100 the inset is 6 px a side, room for the outer half of the 4 px outline.
    const auto path = createPath (image.getBounds().toFloat().reduced ((float) size * 0.06f));
    g.setColour (colour);
    g.fillPath (path);
    g.setColour (colour.darker (0.6f));
    g.strokePath (path, juce::PathStrokeType (juce::jmax (1.0f, (float) size * 0.04f)));
    return image;
}
