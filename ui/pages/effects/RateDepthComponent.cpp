/*
 * Builds and binds a rate and a depth knob entirely from the Settings a derived panel passes in.
 */
#include "pages/effects/RateDepthComponent.h"

RateDepthComponent::RateDepthComponent (Settings s)
    : settings (std::move (s))
{
    // Reads the member, not the parameter s, which has been moved from by now.
    addKnob (depthKnob, { 320, 216, 80, 80 }, settings.depthTooltip);
    addKnob (rateKnob, { 200, 216, 80, 80 }, settings.rateTooltip);
    addCaption (rateLabel, "Rate", { 192, 304, 96, 24 });
    addCaption (depthLabel, "Depth", { 304, 304, 112, 24 });
    setSize (600, settings.height);
}

void RateDepthComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    // Must be set before the linking below, which passes it on.
    state = &s;
    s.bind (settings.rateID, &rateKnob);
    s.bind (settings.depthID, &depthKnob);
    setComponentIDs ({ { &rateKnob, settings.rateID }, { &depthKnob, settings.depthID } });
    linkKnobsToDestinations (rackName);
}

void RateDepthComponent::linkKnobsToDestinations (juce::String rackName)
{
    linkDestinations (state, rackName,
                      { { &rateKnob, settings.rateDestination }, { &depthKnob, settings.depthDestination } });
}
