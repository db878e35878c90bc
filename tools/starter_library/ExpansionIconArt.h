#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tavori::starter
{
// The icons of the expansions page: a square of waves in the expansion's own
// colour with its name lettered across, drawn here rather than shipped.
class ExpansionIconArt
{
public:
    struct Icon
    {
        juce::String name; // the expansion's folder name in "Presets"
        juce::Colour colour;
    };

    // The starter bank and the user's own presets.
    static std::vector<Icon> getIcons();

    static juce::Image draw (const Icon& icon);

    static constexpr int size = 200;
};
} // namespace tavori::starter
