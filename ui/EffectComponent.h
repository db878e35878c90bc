#pragma once

#include "TavoriKnob.h"

#include "ui/ImageToggleButton.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}

// An effect panel of the effect page: its knobs and boxes, each bound to a
// parameter of the state, laid out in a row under the effect's name.
class EffectComponent : public juce::Component
{
public:
    explicit EffectComponent (const juce::String& effectName);
    ~EffectComponent() override;

    // A knob or box for the parameter; bound by bindToState.
    TavoriKnob& addKnob (const juce::String& parameterID);
    tessan::ZelComboBox& addBox (const juce::String& parameterID, const juce::StringArray& items);

    // Binds every control (the parameter's first widget) for the rack.
    virtual void bindToState (tessan::PluginState& state, const juce::String& rackName);
    // Each knob whose parameter is a modulation destination shows that
    // destination's current modulation.
    void linkKnobsToDestinations (juce::String rackName);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The knob or box bound to the parameter; null when the panel has none.
    TavoriKnob* findKnob (const juce::String& parameterID) const;
    tessan::ZelComboBox* findBox (const juce::String& parameterID) const;

    juce::String effectName;
    tessan::PluginState* state = nullptr;
    juce::OwnedArray<TavoriKnob> knobs;
    juce::StringArray knobIds;
    juce::OwnedArray<tessan::ZelComboBox> boxes;
    juce::StringArray boxIds;

protected:
    // The area under the name that resized lays the controls out in.
    juce::Rectangle<int> controlArea() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectComponent)
};
