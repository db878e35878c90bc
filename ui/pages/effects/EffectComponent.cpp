/*
 * Supplies what the effect panels share: placing captions and knobs, tagging controls with
 * parameter IDs, and pointing knobs at modulation values. A panel adds its children first, then
 * tags them; findKnob and findBox later search the direct children for a tag, so a control without
 * one is not found by its parameter.
 */
#include "pages/effects/EffectComponent.h"

#include "Identifiers.h"
#include "widgets/CaptionFit.h"

#include "state/ModulationMatrixState.h"

void EffectComponent::addCaption (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
{
    label.setName ("new label");
    label.setText (juce::translate (text), juce::dontSendNotification);
    label.setFont (juce::Font (25.0f).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label.setBounds (bounds);
    // Comes after the text, font and bounds, so the fit works from their final values.
    CaptionFit::widenToText (label);
    addAndMakeVisible (label);
}

void EffectComponent::addKnob (tessan::Knob& knob, juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    addAndMakeVisible (knob);
    knob.setBounds (bounds);
    if (tooltip.isNotEmpty())
        knob.setTooltip (tooltip);
}

// Each knob receives the address of its matrix element, not a copy, so it must be linked again if
// the matrix state is replaced. An early return leaves earlier links as they were.
void EffectComponent::linkDestinations (tessan::PluginState* state, const juce::String& rackName,
                                        std::initializer_list<KnobDestination> knobs)
{
    if (state == nullptr || state->matrixState == nullptr || rackName != EFFECT_RACK)
        return;
    for (const auto& [knob, destination] : knobs)
    {
        knob->modulationValue = &state->matrixState->destinationValues[destination];
        knob->modulationIsProportion = true;
    }
}

void EffectComponent::setComponentIDs (std::initializer_list<std::pair<juce::Component*, juce::String>> ids)
{
    for (const auto& [component, id] : ids)
        component->setComponentID (id);
}

tessan::Knob* EffectComponent::findKnob (const juce::String& parameterID) const
{
    for (auto* child : getChildren())
        if (auto* knob = dynamic_cast<tessan::Knob*> (child);
            knob != nullptr && knob->getComponentID() == parameterID)
            return knob;
    return nullptr;
}

juce::ComboBox* EffectComponent::findBox (const juce::String& parameterID) const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::ComboBox*> (child);
            box != nullptr && box->getComponentID() == parameterID)
            return box;
    return nullptr;
}
