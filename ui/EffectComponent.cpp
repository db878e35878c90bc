/*
 * Builds an effect panel from parameter IDs. Controls are added first, then bindToState connects
 * them to the state, and linkKnobsToDestinations can afterwards point the knobs at live modulation
 * values. Knobs and boxes each have a parallel list of IDs, and the position in the list is what
 * ties a control to its parameter.
 */
#include "EffectComponent.h"

#include "state/ModulationMatrixState.h"
#include "state/PluginState.h"

EffectComponent::EffectComponent (const juce::String& name)
    : effectName (name)
{
}

EffectComponent::~EffectComponent() = default;

TavoriKnob& EffectComponent::addKnob (const juce::String& parameterID)
{
    // The array owns the knob, so the returned reference is valid as long as the panel keeps it.
    // The ID must be added in the same step, or later knobs would be bound to the wrong
    // parameters.
    auto* knob = knobs.add (new TavoriKnob());
    knobIds.add (parameterID);
    addAndMakeVisible (knob);
    return *knob;
}

tessan::ZelComboBox& EffectComponent::addBox (const juce::String& parameterID, const juce::StringArray& items)
{
    auto* box = boxes.add (new tessan::ZelComboBox (false));
    boxIds.add (parameterID);
    box->addItemList (items, 1);
    addAndMakeVisible (box);
    return *box;
}

void EffectComponent::bindToState (tessan::PluginState& s, const juce::String&)
{
    state = &s;
    for (int i = 0; i < knobs.size(); ++i)
        state->bind (knobIds[i], knobs[i]);
    for (int i = 0; i < boxes.size(); ++i)
        state->bind (boxIds[i], boxes[i]);
}

void EffectComponent::linkKnobsToDestinations (juce::String)
{
    // The parameters are looked up through the state, so this has no effect until bindToState has
    // run.
    if (state == nullptr)
        return;
    for (int i = 0; i < knobs.size(); ++i)
    {
        auto* p = state->getParameter (knobIds[i]);
        // Index 0 and below count as no destination, and the upper check keeps the index inside
        // destinationValues. Knobs skipped here keep the modulation settings they had.
        if (p == nullptr || p->modulationState == nullptr || p->destinationIndex <= 0 ||
            p->destinationIndex >= tessan::ModulationMatrixState::numDestinationValues)
            continue;
        // The knob gets the address of the value, not a copy, so it can follow changes without
        // being linked again. The modulation state must therefore outlive the knob's use of it.
        knobs[i]->modulationValue = &p->modulationState->destinationValues[p->destinationIndex];
        knobs[i]->modulationIsProportion = true;
    }
}

TavoriKnob* EffectComponent::findKnob (const juce::String& parameterID) const
{
    // indexOf gives -1 for an unknown ID and the first match if an ID was added twice.
    const int i = knobIds.indexOf (parameterID);
    return i >= 0 ? knobs[i] : nullptr;
}

tessan::ZelComboBox* EffectComponent::findBox (const juce::String& parameterID) const
{
    const int i = boxIds.indexOf (parameterID);
    return i >= 0 ? boxes[i] : nullptr;
}

juce::Rectangle<int> EffectComponent::controlArea() const
{
    auto area = getLocalBounds().reduced (10);
    area.removeFromTop (36);
    return area;
}

void EffectComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (22.0f);
    g.drawText (juce::translate (effectName), getLocalBounds().reduced (10).removeFromTop (32),
                juce::Justification::centredLeft);
    g.setFont (13.0f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    for (int i = 0; i < knobs.size(); ++i)
        g.drawText (knobs[i]->getName(),
                    knobs[i]->getBounds().translated (0, knobs[i]->getHeight()).withHeight (18),
                    juce::Justification::centred, true);
}

void EffectComponent::resized()
{
    auto area = controlArea();
    if (!boxes.isEmpty())
    {
        auto row = area.removeFromTop (36);
        for (auto* box : boxes)
            box->setBounds (row.removeFromLeft (140).reduced (4));
        area.removeFromTop (6);
    }
    // Counting at least one knob avoids a division by zero in a panel that has none.
    const int n = juce::jmax (1, knobs.size());
    // The knobs are square and 20 pixels of height stay free for the names paint draws below them.
    // With five knobs in an area of 400 by 150 the limits are 80, 130 and 110, so the size is 80.
    const int size = juce::jmin (area.getWidth() / n, area.getHeight() - 20, 110);
    for (int i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (area.getX() + i * size, area.getY(), size, size);
}
