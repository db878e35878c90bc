/*
 * Reads two accent colours from the chosen skin's XML colour file and paints them as labelled
 * swatches. The owner sets state and skinName first and then calls the loader, which repaints
 * after a successful read.
 */
#include "AdvanceUITab.h"

#include "state/PluginState.h"
#include "state/SafeXmlParser.h"

AdvanceUITab::AdvanceUITab() = default;

AdvanceUITab::~AdvanceUITab() = default;

void AdvanceUITab::loadSkinSettingsAndSetColourSelectors (bool)
{
    if (state == nullptr || state->dataFolder == juce::File() || skinName.isEmpty())
        return;
    const auto file =
        state->dataFolder.getChildFile ("Skins").getChildFile (skinName).getChildFile ("Colours.txt");
    if (!file.existsAsFile())
        return;
    // The parse result owns the element, so it has to stay in scope for as long as xml is used.
    const auto parsed = tessan::SafeXmlParser::parse (file);
    const auto* xml = parsed.element.get();
    if (xml == nullptr)
        return;
    // The current colour, written as a string, is the fallback, so a file that lacks one attribute
    // changes just the other colour.
    colour = juce::Colour::fromString (xml->getStringAttribute ("Colour", colour.toString()));
    modColour = juce::Colour::fromString (xml->getStringAttribute ("ModColour", modColour.toString()));
    repaint();
}

void AdvanceUITab::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (20).removeFromTop (40);
    g.setFont (18.0f);
    for (const auto& [name, c] : { std::pair<const char*, juce::Colour>{ "Colour", colour },
                                   std::pair<const char*, juce::Colour>{ "Mod Colour", modColour } })
    {
        // Each entry takes 260 pixels: 40 for the swatch and 220 for the name, of which 204 remain
        // after the 8-pixel margins.
        auto cell = area.removeFromLeft (260);
        g.setColour (c);
        g.fillRoundedRectangle (cell.removeFromLeft (40).toFloat(), 4.0f);
        g.setColour (juce::Colours::white);
        g.drawText (juce::translate (name), cell.reduced (8, 0), juce::Justification::centredLeft);
    }
}
