#pragma once

#include "pages/effects/EffectComponent.h"

// The common form of the tremolo, vibrato and panner panels: a rate and a
// depth knob side by side, both modulation destinations.
class RateDepthComponent : public EffectComponent
{
public:
    struct Settings
    {
        juce::String rateID, depthID;
        int rateDestination, depthDestination;
        juce::String rateTooltip, depthTooltip;
        int height;
    };

    explicit RateDepthComponent (Settings settings);

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}

    const Settings settings;
    tessan::PluginState* state = nullptr;
    tessan::Knob depthKnob;
    tessan::Knob rateKnob;
    juce::Label rateLabel;
    juce::Label depthLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RateDepthComponent)
};
