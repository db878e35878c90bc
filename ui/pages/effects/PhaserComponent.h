/*
 * Declares three captioned knobs and the two steps that connect them: binding to parameters, then
 * linking to modulation destinations.
 */
#pragma once

#include "pages/effects/EffectComponent.h"

// The phaser's panel: rate, depth and feedback, all modulation destinations.
class PhaserComponent : public EffectComponent
{
public:
    PhaserComponent();

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}

    // Null until bindToState runs, and not owned, so linking on its own needs an earlier bind.
    tessan::PluginState* state = nullptr;
    tessan::Knob depthKnob;
    juce::Label depthLabel;
    tessan::Knob rateKnob;
    juce::Label rateLabel;
    tessan::Knob feedbackKnob;
    juce::Label feedbackLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PhaserComponent)
};
