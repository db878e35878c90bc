/*
 * Builds the phaser panel from three captioned knobs and ties each one to its parameter and its
 * modulation destination.
 */
#include "pages/effects/PhaserComponent.h"

#include "Identifiers.h"

PhaserComponent::PhaserComponent()
{
    addKnob (
        depthKnob, { 248, 208, 80, 80 },
        "Sets the depth of the phaser. Higher values mean the phaser has even more effect on the signal.");
    addCaption (depthLabel, "Depth", { 248, 296, 80, 24 });
    addKnob (rateKnob, { 136, 208, 80, 80 }, "Set the speed of the phaser modulation in hertz.");
    addCaption (rateLabel, "Rate", { 120, 296, 104, 24 });
    addKnob (feedbackKnob, { 360, 208, 80, 80 },
             "Set the feedback amount. Feeds some of the output signal back into the input of the phaser.");
    addCaption (feedbackLabel, "Feedback", { 344, 296, 112, 24 });
    setSize (600, 600);
}

void PhaserComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    // Stored first, because linkKnobsToDestinations passes it on at the end.
    state = &s;
    s.bind (PHASER_SPEED, &rateKnob);
    s.bind (PHASER_DEPTH, &depthKnob);
    s.bind (PHASER_FEEDBACK, &feedbackKnob);
    setComponentIDs (
        { { &rateKnob, PHASER_SPEED }, { &depthKnob, PHASER_DEPTH }, { &feedbackKnob, PHASER_FEEDBACK } });
    linkKnobsToDestinations (rackName);
}

void PhaserComponent::linkKnobsToDestinations (juce::String rackName)
{
    // Each knob must keep its own number, whatever its place on the panel: depth sits in the
    // middle there but is 38, between rate at 37 and feedback at 39.
    linkDestinations (state, rackName, { { &rateKnob, 37 }, { &depthKnob, 38 }, { &feedbackKnob, 39 } });
}
