#pragma once

#include "TavoriKnob.h"
#include "VAStateFilterDisplay.h"

#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's filter panel: the filter display, the type selector, the
// slope box and the cutoff, resonance, envelope-amount and envelope knobs.
// The window binds, names and places the controls; the panel only lays them
// out in a plain column until the skin places them.
class FilterComponent : public juce::Component
{
public:
    FilterComponent();
    ~FilterComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    VAStateFilterDisplay filterDisplay;
    juce::Slider filterTypeSlider;
    tessan::ZelComboBox slopeBox{ false };
    TavoriKnob cutoffKnob;
    TavoriKnob resonanceKnob;
    TavoriKnob envelopeAmountKnob;
    TavoriKnob attackKnob;
    TavoriKnob decayKnob;
    TavoriKnob sustainKnob;
    TavoriKnob releaseKnob;
    // The slope box's text, drawn beside the box.
    juce::String slopeText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
