#pragma once

#include "pages/effects/EffectComponent.h"
#include "widgets/IRDropButton.h"

#include "state/StringParameter.h"
#include "ui/ZelComboBox.h"

// The reverb's panel: the algorithm box, seven knobs and, for the
// convolution algorithm only, the impulse-response button in place of the
// Size and Damping knobs. A click on the button lists the data folder's
// "Impulse Responses"; a ".wav" dropped on it is copied there and loaded.
//
// Threads: message thread only.
class ReverbComponent : public EffectComponent,
                        public juce::ComboBox::Listener,
                        public juce::Button::Listener,
                        public tessan::PluginState::Listener,
                        public IRDropButton::FileListener,
                        public tessan::StringParameter::Listener
{
public:
    static constexpr int convolverId = 4;

    ReverbComponent();
    ~ReverbComponent() override;

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}

    void presetLoaded() override;
    void IRDropped (juce::File file) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void StringChanged (juce::String name, juce::String value) override;

    // Convolver: the IR button and label in place of Size and Damping.
    void applyVisibility (int algorithmId);
    // Lists "Impulse Responses"/*.wav in natural order; a choice loads it.
    void openIRMenu();
    juce::File impulseFolder() const;

    tessan::PluginState* state = nullptr;
    juce::String rackName;
    tessan::ZelComboBox algorithmBox{ false };
    juce::Label algorithmLabel;
    juce::Label irLabel;
    tessan::Knob preDelayKnob;
    juce::Label preDelayLabel;
    tessan::Knob sizeKnob;
    juce::Label sizeLabel;
    tessan::Knob widthKnob;
    juce::Label widthLabel;
    tessan::Knob mixKnob;
    juce::Label mixLabel;
    tessan::Knob dampingKnob;
    juce::Label dampingLabel;
    tessan::Knob highCutKnob;
    juce::Label highCutLabel;
    tessan::Knob modulationKnob;
    juce::Label modulationLabel;
    IRDropButton irButton;

private:
    void setButtonText (const juce::String& text);
    void loadImpulse (const juce::File& file);

    tessan::StringParameter* irName = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbComponent)
};
