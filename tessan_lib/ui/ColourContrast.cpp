/*
 * Reduces each colour to one linear brightness value, ignoring alpha, and compares two of them.
 */
#include "ui/ColourContrast.h"

#include <cmath>

namespace tessan
{
double ColourContrast::luminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double ColourContrast::ratio (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // White and black give 1.05 / 0.05 = 21, equal colours give 1, and the order of the arguments
    // does not matter.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace tessan
