#pragma once

#include "pages/sound/VAStateFilterDisplay.h"
#include "widgets/TavoriKnob.h"

#include "ui/Knob.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's filter section, 400 x 800: the type selector, the cutoff,
// resonance and envelope-amount knobs and the filter envelope's four knobs,
// with the filter display, the keytrack and hold knobs and the slope box built
// but hidden. The window binds the controls, places the visible ones from the
// skin's layout and gives them their film strips; the bounds here are the
// defaults until it does.
//
// Message thread only.
class FilterComponent : public juce::Component, public juce::ComboBox::Listener
{
public:
    FilterComponent();
    ~FilterComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override {}

    static constexpr int panelWidth = 400;
    static constexpr int panelHeight = 800;

    VAStateFilterDisplay display;
    tessan::Knob typeKnob;
    TavoriKnob cutoffKnob;
    TavoriKnob resonanceKnob;
    TavoriKnob keytrackKnob;
    tessan::ZelComboBox slopeBox{ false };
    TavoriKnob attackKnob;
    TavoriKnob decayKnob;
    TavoriKnob sustainKnob;
    TavoriKnob releaseKnob;
    TavoriKnob envAmountKnob;
    tessan::Knob holdKnob;
    // The slope box's text, which the window copies in after binding it.
    juce::String slopeText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
