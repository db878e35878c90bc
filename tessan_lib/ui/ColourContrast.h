#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessan
{
// How well one opaque colour reads on another: the ratio of their relative
// luminances as the web's accessibility guidelines define them (1 to 21).
// Text wants 4.5, large text and the marks of controls 3.
class ColourContrast
{
public:
    static double ratio (juce::Colour a, juce::Colour b);
    static double luminance (juce::Colour c);
};
} // namespace tessan
