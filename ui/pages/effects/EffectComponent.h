#pragma once

#include "state/PluginState.h"
#include "ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <utility>

// The base of every effect panel of the effect page: the page builds the
// panel unbound, binds it once to the state for its rack, and after each
// preset selection the main window links its knobs to their modulation
// destinations again. A knob that is a destination carries its parameter ID
// as component ID, which is how a dropped modulation source finds it.
//
// Threads: message thread only.
class EffectComponent : public juce::Component
{
public:
    EffectComponent() = default;
    ~EffectComponent() override = default;

    virtual void bindToState (tessan::PluginState& state, juce::String rackName) = 0;
    // Points the destination knobs at their destination's modulation, only
    // for the rack EFFECT_RACK; any other rack leaves them without a ring.
    virtual void linkKnobsToDestinations (juce::String rackName) = 0;
    virtual void unbindFromState() = 0;

    // The child knob or box whose component ID is the parameter ID (every
    // knob that is a modulation destination carries it once bound); null when none.
    tessan::Knob* findKnob (const juce::String& parameterID) const;
    juce::ComboBox* findBox (const juce::String& parameterID) const;

    // A knob and the modulation destination it shows.
    using KnobDestination = std::pair<tessan::Knob*, int>;

protected:
    // A caption: "new label", the translated text at height 25 "Regular",
    // centred, read-only, black on a transparent editor background.
    void addCaption (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds);
    void addKnob (tessan::Knob& knob, juce::Rectangle<int> bounds, const juce::String& tooltip = {});
    // Shared form of linkKnobsToDestinations.
    static void linkDestinations (tessan::PluginState* state, const juce::String& rackName,
                                  std::initializer_list<KnobDestination> knobs);
    static void setComponentIDs (std::initializer_list<std::pair<juce::Component*, juce::String>> ids);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectComponent)
};
