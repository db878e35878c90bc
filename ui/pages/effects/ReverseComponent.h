#pragma once

#include "pages/effects/EffectComponent.h"

// The reverse effect's panel: rate and fade, neither a modulation destination.
class ReverseComponent : public EffectComponent
{
public:
    ReverseComponent();

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    // The reverse effect has no destinations.
    void linkKnobsToDestinations (juce::String) override {}
    void unbindFromState() override {}
    void resized() override;

    tessan::PluginState* state = nullptr;
    tessan::Knob rateKnob;
    tessan::Knob fadeKnob;
    juce::Label rateLabel;
    juce::Label fadeLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverseComponent)
};
