#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The five-pointed star that marks favourite presets, drawn by code so that
// the window and the skin generator draw the same mark.
class FavouriteStar
{
public:
    // A star filling the area, its top point up.
    static juce::Path createPath (juce::Rectangle<float> area);
    // A size x size ARGB image of the star in the colour, a darker outline,
    // transparent around it.
    static juce::Image createImage (int size, juce::Colour colour = juce::Colour (0xffffc830));
};
