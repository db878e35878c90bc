#pragma once

#include "pages/effects/EffectComponent.h"

#include "ui/ZelComboBox.h"

// The multi-mode distortion's panel: the type box above the amount and mix
// knobs, laid out around the panel's centre.
class MultiDistortionComponent : public EffectComponent
{
public:
    MultiDistortionComponent();

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}
    void resized() override;

    tessan::Knob amountKnob;
    juce::Label amountLabel;
    tessan::ZelComboBox typeBox{ false };
    juce::Label typeLabel;
    tessan::Knob mixKnob;
    juce::Label mixLabel;
    tessan::PluginState* state = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiDistortionComponent)
};
