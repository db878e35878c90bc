#pragma once

#include "widgets/OnOffButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class ModulationMatrixState;
class PluginState;
} // namespace tessan

// The lower page of the two modulation envelopes: their four bar sliders each
// and the eight matrix rows they feed (four per envelope), each row with a
// destination button, an amount knob and an on/off switch.
class EnvComponent : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    static constexpr int numRows = 8;

    EnvComponent();
    ~EnvComponent() override;

    // What the lower tab screen does once: binds the sliders and amount knobs
    // to their parameters, takes the matrix (first row 0, sources from 1),
    // refreshes, and gives the destination buttons their drag properties
    // ("Row", "Source"), with dragListener (may be null) hearing their mouse.
    void bindToState (tessan::PluginState& state, juce::MouseListener* dragListener);

    // Reads every row's destination, amount and switch back from the matrix.
    void updateDestinations();

    void paint (juce::Graphics&) override {}
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    tessan::ModulationMatrixState* matrixState = nullptr;
    tessan::PluginState* pluginState = nullptr;
    int firstRow = 0;
    int sourceOffset = 0;

    // Envelope e (0, 1), stage s (0 attack .. 3 release).
    juce::Slider& envelopeSlider (int e, int s) { return envelopeSliders[s * 2 + e]; }
    juce::Label& envelopeCaption (int e, int s) { return envelopeCaptions[s * 2 + e]; }
    juce::TextButton& destinationButton (int row) { return destinationButtons[row]; }
    juce::Slider& amountKnob (int row) { return amountKnobs[row]; }
    OnOffButton& onOffButton (int row) { return onOffButtons[row]; }
    juce::Label& destinationsCaption (int e) { return destinationsCaptions[e]; }
    juce::Label& title (int e) { return titles[e]; }

private:
    int sourceForRow (int row) const { return sourceOffset + (row < 4 ? 1 : 2); }

    // Interleaved: attack 1, attack 2, decay 1, decay 2, ...
    juce::Slider envelopeSliders[8];
    juce::Label envelopeCaptions[8];
    juce::TextButton destinationButtons[numRows];
    juce::Label destinationsCaptions[2];
    juce::Slider amountKnobs[numRows];
    juce::Label titles[2];
    OnOffButton onOffButtons[numRows];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvComponent)
};
