#pragma once

#include "pages/sound/LFOEditor.h"
#include "widgets/OnOffButton.h"

#include "ui/Knob.h"
#include "ui/WaveDisplaySelector.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessan
{
class ModulationMatrixState;
class PluginState;
} // namespace tessan

// The "LFO" page of the lower tab screen: the two wavetable LFOs side by
// side, each with its waveform selector and phase bar, speed (or, in
// oscillator mode, octave), gain and smooth controls, its switches and four
// modulation rows. A selector's edit request opens the wave editor over the
// whole page. A fixed 1456 x 312 design that scales with its bounds.
//
// Message thread only.
class LFOComponent : public juce::Component,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::ComboBox::Listener,
                     public tessan::WaveDisplaySelector::EditListener
{
public:
    static constexpr int numRows = 8;

    LFOComponent();
    ~LFOComponent() override;

    // What the lower tab screen does once the page is built: rows from 8 with
    // sources 3 and 4, the thumbnail menus, the matrix and the state, the drag
    // properties ("Row", "Source") of the destination buttons with
    // dragListener (may be null) hearing their mouse, the tables and every
    // binding. The Osc Mode calls follow once the tabs exist.
    void bindToState (tessan::PluginState& state, juce::MouseListener* dragListener);

    // Reads every row's destination, amount and switch back from the matrix.
    void updateDestinations();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void editClicked (tessan::WaveDisplaySelector* selector) override;
    void wavetableChanged (tessan::WaveDisplaySelector* selector) override;

    // Declared before the controls: released after them.
    std::unique_ptr<LFOEditor> editor;

    juce::ToggleButton oscModeButton1{ "Osc Mode" }, oscModeButton2{ "Osc Mode" };
    juce::Label lfoLabel1, lfoLabel2;
    juce::Label destinationsLabel1, destinationsLabel2;
    tessan::WaveDisplaySelector waveSelector1, waveSelector2;
    juce::Slider phaseSlider1, phaseSlider2;
    tessan::Knob speedKnob1, speedKnob2;
    tessan::ZelComboBox octaveBox1{ false }, octaveBox2{ false };
    tessan::Knob gainKnob1, gainKnob2;
    tessan::Knob smoothKnob1, smoothKnob2;
    juce::ToggleButton retrigButton1{ "Retrig" }, retrigButton2{ "Retrig" };
    juce::ToggleButton bipolarButton1{ "Bipolar" }, bipolarButton2{ "Bipolar" };
    juce::Label speedLabel1, speedLabel2;
    juce::Label octaveLabel1, octaveLabel2;
    juce::Label gainLabel1, gainLabel2;
    juce::Label smoothLabel1, smoothLabel2;
    juce::ToggleButton syncButton1{ "Sync" }, syncButton2{ "Sync" };

    // Rows 0 to 3 belong to LFO 1, 4 to 7 to LFO 2; row k is matrix row firstRow + k.
    juce::TextButton destinationButtons[numRows];
    juce::Slider amountSliders[numRows];
    OnOffButton rowSwitches[numRows];

    // The controls of LFO l (0, 1) and of row k, as the main window reaches them.
    juce::Slider& speedSlider (int l) { return l == 0 ? speedKnob1 : speedKnob2; }
    juce::Slider& gainSlider (int l) { return l == 0 ? gainKnob1 : gainKnob2; }
    juce::Slider& phaseSlider (int l) { return l == 0 ? phaseSlider1 : phaseSlider2; }
    juce::Slider& smoothSlider (int l) { return l == 0 ? smoothKnob1 : smoothKnob2; }
    juce::ToggleButton& retrigButton (int l) { return l == 0 ? retrigButton1 : retrigButton2; }
    juce::ToggleButton& bipolarButton (int l) { return l == 0 ? bipolarButton1 : bipolarButton2; }
    juce::ToggleButton& syncButton (int l) { return l == 0 ? syncButton1 : syncButton2; }
    juce::ToggleButton& oscModeButton (int l) { return l == 0 ? oscModeButton1 : oscModeButton2; }
    tessan::ZelComboBox& octaveBox (int l) { return l == 0 ? octaveBox1 : octaveBox2; }
    tessan::WaveDisplaySelector& waveSelector (int l) { return l == 0 ? waveSelector1 : waveSelector2; }
    juce::TextButton& destinationButton (int k) { return destinationButtons[k]; }
    juce::Slider& amountKnob (int k) { return amountSliders[k]; }
    OnOffButton& onOffButton (int k) { return rowSwitches[k]; }

    tessan::ModulationMatrixState* matrixState = nullptr;
    tessan::PluginState* pluginState = nullptr;
    int firstRow = 0;
    int sourceOffset = 0;

private:
    int sourceForRow (int k) const { return sourceOffset + (k < 4 ? 1 : 2); }
    void showOscillatorMode (int lfo, bool oscillatorMode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOComponent)
};
