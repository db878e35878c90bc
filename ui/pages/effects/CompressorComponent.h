#pragma once

#include "pages/effects/EffectComponent.h"

#include "ui/ZelComboBox.h"

// The compressor's panel: the mode and knee boxes over two rows of knobs.
// The look-ahead knob is not a modulation destination.
class CompressorComponent : public EffectComponent, public juce::ComboBox::Listener
{
public:
    CompressorComponent();
    ~CompressorComponent() override;

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}
    // The bound parameters listen to the boxes themselves.
    void comboBoxChanged (juce::ComboBox*) override {}

    tessan::PluginState* state = nullptr;
    juce::Label modeLabel;
    tessan::Knob inputGainKnob;
    juce::Label inputGainLabel;
    tessan::Knob thresholdKnob;
    juce::Label thresholdLabel;
    tessan::Knob ratioKnob;
    juce::Label ratioLabel;
    tessan::Knob lookAheadKnob;
    juce::Label lookAheadLabel;
    tessan::Knob releaseKnob;
    juce::Label releaseLabel;
    tessan::Knob attackKnob;
    juce::Label attackLabel;
    tessan::Knob saturationKnob;
    juce::Label saturationLabel;
    tessan::ZelComboBox kneeBox{ false };
    juce::Label kneeLabel;
    tessan::Knob makeupKnob;
    juce::Label makeupLabel;
    tessan::ZelComboBox modeBox{ false };

private:
    void setUpBox (tessan::ZelComboBox& box, juce::Rectangle<int> bounds, const juce::String& tooltip);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressorComponent)
};
