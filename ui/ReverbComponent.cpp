/*
 * Adds a type box and an impulse-response button to the common effect panel and matches the
 * controls to the chosen type. Both binding and a change in the box end in updateForAlgorithm,
 * which shows the button and disables two knobs for the convolution type. A dropped file goes to
 * the processor, and the button's text is then read back from the state.
 */
#include "ReverbComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include "state/PluginState.h"

ReverbComponent::ReverbComponent()
    : EffectComponent ("Reverb")
{
    for (auto* id :
         { &REVERB_PRE_DELAY, &REVERB_SIZE, &REVERB_WIDTH, &REVERB_DAMPING, &REVERB_HIGHCUT, &REVERB_MIX })
        addKnob (*id);
    algorithmBox.addListener (this);
    addAndMakeVisible (algorithmBox);
    impulseResponseButton.fileListeners.add (this);
    addChildComponent (impulseResponseButton);
}

ReverbComponent::~ReverbComponent()
{
    impulseResponseButton.fileListeners.remove (this);
}

void ReverbComponent::bindToState (tessan::PluginState& s, const juce::String& rackName)
{
    EffectComponent::bindToState (s, rackName);
    s.bind (REVERB_ALGORITHM, &algorithmBox);
    if (auto* name = s.getStringParameter (REVERB_IR_NAME))
        impulseResponseButton.setButtonText (name->value);
    // Called directly, so the controls fit the bound type even if binding sends no change message.
    updateForAlgorithm();
}

void ReverbComponent::IRDropped (juce::File file)
{
    // Before binding there is no way to reach the processor, so a drop is ignored.
    if (state == nullptr)
        return;
    static_cast<TavoriAudioProcessor&> (state->getProcessor()).loadImpulseIntoReverb (file, true);
    if (auto* name = state->getStringParameter (REVERB_IR_NAME))
        impulseResponseButton.setButtonText (name->value);
}

void ReverbComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &algorithmBox)
        updateForAlgorithm();
}

void ReverbComponent::updateForAlgorithm()
{
    const bool convolver = algorithmBox.getSelectedId() == convolverItemId;
    impulseResponseButton.setVisible (convolver);
    for (auto* id : { &REVERB_SIZE, &REVERB_DAMPING })
        if (auto* knob = findKnob (*id))
            knob->setEnabled (!convolver);
}

void ReverbComponent::resized()
{
    auto area = controlArea();
    auto row = area.removeFromTop (36);
    algorithmBox.setBounds (row.removeFromLeft (160).reduced (4));
    impulseResponseButton.setBounds (row.removeFromLeft (240).reduced (4));
    area.removeFromTop (6);
    // Six knobs in a remaining area 600 wide and 150 high get min(600 / 6, 150 - 20, 110) = 100
    // pixels each.
    const int size = juce::jmin (area.getWidth() / juce::jmax (1, knobs.size()), area.getHeight() - 20, 110);
    for (int i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (area.getX() + i * size, area.getY(), size, size);
}
