#pragma once

#include "pages/effects/EffectComponent.h"
#include "pages/effects/GateComponent.h"

#include "state/ZelAudioParameter.h"

// The trance gate's panel: speed, steps and smooth knobs under the step
// editor. Every 66 ms it shows the step the gate is playing. The faded
// columns follow every change of TRANCE_GATE_STEPS, a preset's or the
// host's included, not only knob moves.
//
// Threads: message thread; the running step is an atomic the audio thread writes.
class TranceGateComponent : public EffectComponent,
                            public juce::Slider::Listener,
                            public juce::Timer,
                            private tessan::ZelAudioParameter::Listener
{
public:
    static constexpr int timerIntervalMs = 66;

    TranceGateComponent();
    ~TranceGateComponent() override;

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    void linkKnobsToDestinations (juce::String rackName) override;
    void unbindFromState() override {}
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback() override;

    tessan::Knob speedKnob;
    tessan::Knob stepsKnob;
    tessan::Knob smoothKnob;
    int lastShownStep = -1;
    tessan::PluginState* state = nullptr;
    juce::Label speedLabel;
    juce::Label stepsLabel;
    juce::Label smoothLabel;
    GateComponent gate;

private:
    void parameterChanged (tessan::ZelAudioParameter& parameter) override;
    void setActiveSteps (double value);

    tessan::ZelAudioParameter* stepsParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranceGateComponent)
};
