/*
 * Puts three knobs under a step editor and keeps the editor in line with the plugin state.
 * bindToState() hands the editor its step array and registers for changes of the step count. That
 * count reaches the editor through setActiveSteps(), whether it comes from the knob or from the
 * parameter. The playing step takes another way: a timer polls an atomic in the state and repaints
 * the editor when the number differs.
 */
#include "pages/effects/TranceGateComponent.h"

#include "Identifiers.h"

TranceGateComponent::TranceGateComponent()
{
    for (auto* k : { &speedKnob, &stepsKnob, &smoothKnob })
        addAndMakeVisible (*k);
    for (auto [label, text] : { std::pair<juce::Label*, const char*>{ &speedLabel, "Speed" },
                                { &stepsLabel, "Steps" },
                                { &smoothLabel, "Smooth" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (juce::Font (25.0f));
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }
    addAndMakeVisible (gate);

    for (auto* k : { &speedKnob, &stepsKnob, &smoothKnob })
    {
        k->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        k->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    }
    stepsKnob.addListener (this);
    smoothKnob.addListener (this);

    speedKnob.setTooltip (
        "Set the speed of the Trance Gate. First number represents the number of bars and the "
        "second number represents beats. So for instance 1/4 means 4 beats per bar. The T in "
        "1/4T stands for triplets while the D in 1/4D dotted timings. ");
    stepsKnob.setTooltip ("Set the number of steps that the Trance gate will loop over.");
    smoothKnob.setTooltip (
        "Set the smooth amount per step. This effectively creates an attack and release time per "
        "step to avoid potential clicks.");
    startTimer (timerIntervalMs);
}

// A bound steps parameter must outlive the panel, because it is called here to drop the listener.
TranceGateComponent::~TranceGateComponent()
{
    stopTimer();
    if (stepsParameter != nullptr)
        stepsParameter->removeListener (this);
    stepsKnob.removeListener (this);
    smoothKnob.removeListener (this);
}

// The knobs hang from the right edge. At a width of 600, Smooth starts at x 180, Steps at 270 and
// Speed at 360.
void TranceGateComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    gate.setBounds (8, 8, w - 16, h - 216);
    speedKnob.setBounds (w - 240, h - 160, 80, 80);
    speedLabel.setBounds (w - 244, h - 86, 88, 30);
    stepsKnob.setBounds (w - 330, h - 160, 80, 80);
    stepsLabel.setBounds (w - 334, h - 86, 88, 30);
    smoothKnob.setBounds (w - 420, h - 160, 80, 80);
    smoothLabel.setBounds (w - 430, h - 86, 100, 30);
}

void TranceGateComponent::bindToState (tessan::PluginState& s, juce::String rackName)
{
    state = &s;
    s.bind (TRANCE_GATE_SPEED, &speedKnob);
    s.bind (TRANCE_GATE_SMOOTH, &smoothKnob);
    s.bind (TRANCE_GATE_STEPS, &stepsKnob);

    // A state without the array leaves the editor empty: it reads and writes nothing.
    gate.steps = s.getFloatArray (TRANCE_GATE_ARRAY);
    // Without an array the editor still gets 16 columns to draw.
    gate.numSteps = gate.steps != nullptr ? gate.steps->getSize() : 16;
    // Read only after the knob is bound above, so the editor starts from the bound knob's value.
    setActiveSteps (stepsKnob.getValue());

    setComponentIDs ({ { &speedKnob, TRANCE_GATE_SPEED },
                       { &smoothKnob, TRANCE_GATE_SMOOTH },
                       { &stepsKnob, TRANCE_GATE_STEPS } });
    linkKnobsToDestinations (rackName);

    // Loads and the host set the knob without a change notice.
    if (stepsParameter != nullptr)
        stepsParameter->removeListener (this);
    stepsParameter = s.getParameter (TRANCE_GATE_STEPS);
    if (stepsParameter != nullptr)
        stepsParameter->addListener (this);
}

// Passes state on, so bindToState() has to set it before calling this.
void TranceGateComponent::linkKnobsToDestinations (juce::String rackName)
{
    linkDestinations (state, rackName, { { &speedKnob, 56 }, { &smoothKnob, 54 }, { &stepsKnob, 55 } });
}

void TranceGateComponent::setActiveSteps (double value)
{
    gate.activeSteps = (int) value;
    gate.repaint();
}

void TranceGateComponent::parameterChanged (tessan::ZelAudioParameter& parameter)
{
    // The parameter holds its value as 0 to 1; the range turns it back into a number of steps.
    setActiveSteps (parameter.getRange().convertFrom0to1 (parameter.getValue()));
}

void TranceGateComponent::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &stepsKnob)
        setActiveSteps (stepsKnob.getValue());
    repaint();
}

void TranceGateComponent::timerCallback()
{
    if (state == nullptr)
        return;
    // Relaxed order is enough, as the number is used alone and guards no other data. Steps shorter
    // than the 66 ms timer interval can pass without being shown.
    const int step = state->tranceGateStep.load (std::memory_order_relaxed);
    // lastShownStep starts at -1, so step 0 is painted on the first tick too.
    if (step != lastShownStep)
    {
        gate.runningStep = step;
        gate.repaint();
        lastShownStep = step;
    }
}
