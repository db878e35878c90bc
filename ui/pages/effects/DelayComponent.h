#pragma once

#include "pages/effects/EffectComponent.h"

#include "ui/ZelComboBox.h"

// The tempo delay's panel: the common speed, damping, feedback, mix,
// modulation and highpass knobs, and per channel a speed box of 21 note
// lengths and a feedback knob.
class DelayComponent : public EffectComponent
{
public:
    DelayComponent();

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}

    tessan::PluginState* state = nullptr;
    // Item id i + 1 is note length i, which is speed value i.
    juce::StringArray noteLengths;
    tessan::Knob mixKnob;
    tessan::Knob feedbackKnob;
    tessan::Knob speedKnob;
    tessan::Knob dampingKnob;
    juce::Label speedLabel;
    juce::Label feedbackLabel;
    juce::Label dampingLabel;
    juce::Label mixLabel;
    tessan::ZelComboBox leftSpeedBox{ false };
    tessan::ZelComboBox rightSpeedBox{ false };
    tessan::Knob highpassKnob;
    tessan::Knob modulationKnob;
    juce::Label modulationLabel;
    juce::Label highpassLabel;
    juce::Label leftSpeedLabel;
    juce::Label rightSpeedLabel;
    tessan::Knob leftFeedbackKnob;
    tessan::Knob rightFeedbackKnob;
    juce::Label leftFeedbackLabel;
    juce::Label rightFeedbackLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayComponent)
};
