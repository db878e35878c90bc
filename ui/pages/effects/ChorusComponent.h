#pragma once

#include "pages/effects/EffectComponent.h"
#include "widgets/NumberDragSlider.h"

// The chorus panel: six knobs shown. Width, detune and voices are bound so
// presets still move their parameters, but stay hidden under the feedback
// and lowpass knobs and the top row.
class ChorusComponent : public EffectComponent
{
public:
    ChorusComponent();

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}

    tessan::PluginState* state = nullptr;
    tessan::Knob feedbackKnob;
    tessan::Knob lowpassKnob;
    juce::Label lowpassLabel;
    juce::Label feedbackLabel;
    tessan::Knob depthKnob;
    juce::Label depthLabel;
    tessan::Knob rateKnob;
    juce::Label rateLabel;
    tessan::Knob mixKnob;
    juce::Label mixLabel;
    tessan::Knob preDelayKnob;
    juce::Label preDelayLabel;
    tessan::Knob detuneKnob;
    juce::Label detuneLabel;
    tessan::Knob widthKnob;
    juce::Label widthLabel;
    NumberDragSlider voicesSlider;
    juce::Label voicesLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChorusComponent)
};
