/*
 * Draws a translated title in the top 30 pixels of a fixed-size page and keeps a state pointer it
 * does not own.
 */
#include "AtmosphereComponent.h"

AtmosphereComponent::AtmosphereComponent (tessan::PluginState* s)
    : state (s)
{
    setSize (1456, 312);
}

AtmosphereComponent::~AtmosphereComponent() = default;

void AtmosphereComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (20.0f);
    g.drawText (juce::translate ("Atmosphere"), getLocalBounds().removeFromTop (30),
                juce::Justification::centred);
}
