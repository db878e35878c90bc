/*
 * Shows two captioned knobs and binds them to the reverse effect's speed and fade parameters. The
 * constructor fixes the captions, and resized() places the knobs.
 */
#include "pages/effects/ReverseComponent.h"

#include "Identifiers.h"

ReverseComponent::ReverseComponent()
{
    // Both knobs start with empty bounds; they take up no space until resized() runs.
    addKnob (
        rateKnob, {},
        "The reverse rate, sets the loop speed of the reverse effect. Please be aware that this effect only "
        "works when the Host is playing.");
    addKnob (
        fadeKnob, {},
        "Fade acts like an attack and release for the reversed audio. Smooths the beginning and end of the "
        "reverse loop.");
    addCaption (rateLabel, "Rate", { 192, 304, 96, 24 });
    addCaption (fadeLabel, "Fade", { 304, 304, 112, 24 });
}

void ReverseComponent::bindToState (tessan::PluginState& s, juce::String)
{
    state = &s;
    s.bind (REVERSE_SPEED, &rateKnob);
    s.bind (REVERSE_FADE, &fadeKnob);
}

void ReverseComponent::resized()
{
    rateKnob.setBounds (200, 216, 80, 80);
    fadeKnob.setBounds (320, 216, 80, 80);
}
