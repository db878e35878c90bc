#pragma once

#include "OnOffButton.h"

#include "ui/ImageToggleButton.h"
#include "ui/WaveDisplaySelector.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class ModulationMatrixState;
class PluginState;
} // namespace tessan

// The lower page of the two LFOs: per LFO a speed, gain, phase and smoothing
// slider, retrigger, bipolar, sync and oscillator-mode buttons, an octave box
// and a wavetable selector; eight matrix rows (four per LFO), each with a
// destination button, an amount knob and an on/off switch.
class LFOComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int numRows = 8;

    LFOComponent();
    ~LFOComponent() override;

    // What the lower tab screen does once: takes the matrix (first row 8,
    // sources from sourceOffset + 1), the state's two LFO tables (none when
    // absent) and binds the controls; the destination buttons get their drag
    // properties ("Row", "Source") with dragListener (may be null) hearing
    // their mouse.
    void bindToState (tessan::PluginState& state, juce::MouseListener* dragListener);

    // Reads every row's destination, amount and switch back from the matrix.
    void updateDestinations();

    void paint (juce::Graphics& g) override;
    void resized() override;
    // An oscillator-mode button shows that LFO's controls for its mode.
    void buttonClicked (juce::Button* button) override;

    tessan::ModulationMatrixState* matrixState = nullptr;
    tessan::PluginState* pluginState = nullptr;
    int firstRow = 8;
    int sourceOffset = 2;

    // LFO l (0, 1).
    juce::Slider& speedSlider (int l) { return lfos[l].speed; }
    juce::Slider& gainSlider (int l) { return lfos[l].gain; }
    juce::Slider& phaseSlider (int l) { return lfos[l].phase; }
    juce::Slider& smoothSlider (int l) { return lfos[l].smooth; }
    tessan::ImageToggleButton& retrigButton (int l) { return lfos[l].retrig; }
    tessan::ImageToggleButton& bipolarButton (int l) { return lfos[l].bipolar; }
    tessan::ImageToggleButton& syncButton (int l) { return lfos[l].sync; }
    tessan::ImageToggleButton& oscModeButton (int l) { return lfos[l].oscMode; }
    tessan::ZelComboBox& octaveBox (int l) { return lfos[l].octave; }
    tessan::WaveDisplaySelector& waveSelector (int l) { return lfos[l].selector; }
    juce::TextButton& destinationButton (int row) { return destinationButtons[row]; }
    juce::Slider& amountKnob (int row) { return amountKnobs[row]; }
    OnOffButton& onOffButton (int row) { return onOffButtons[row]; }

private:
    struct Lfo
    {
        juce::Slider speed, gain, phase, smooth;
        tessan::ImageToggleButton retrig, bipolar, sync, oscMode;
        tessan::ZelComboBox octave{ false };
        tessan::WaveDisplaySelector selector;
    };

    int sourceForRow (int row) const { return sourceOffset + (row < 4 ? 1 : 2); }

    Lfo lfos[2];
    juce::TextButton destinationButtons[numRows];
    juce::Slider amountKnobs[numRows];
    OnOffButton onOffButtons[numRows];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
