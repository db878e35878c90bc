#pragma once

#include "pages/effects/EQDisplay.h"
#include "pages/effects/EffectComponent.h"

#include "ui/ZelComboBox.h"

// The four-band EQ's panel. The display is the only editor of frequency and
// gain: a handle's x is its band's frequency, its y the gain of a Peak band
// or the bandwidth of a Lowpass or Highpass band. The frequency and gain
// knobs are bound but never shown. A right- or ctrl-click on a handle offers
// the band's three types.
//
// The handles and the curve follow every preset and host-state load, whose
// values reach the knobs without a change notice.
//
// Threads: message thread only.
class MultiEQComponent : public EffectComponent,
                         public juce::Slider::Listener,
                         public EQDisplay::Listener,
                         public juce::ComboBox::Listener,
                         public tessan::PluginState::Listener,
                         private juce::AsyncUpdater
{
public:
    static constexpr int numBands = EQDisplay::numBands;

    MultiEQComponent();
    ~MultiEQComponent() override;

    void bindToState (tessan::PluginState& state, juce::String rackName) override;
    // The EQ parameters are no modulation destinations.
    void linkKnobsToDestinations (juce::String) override {}
    void unbindFromState() override {}

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void bandMoved (int band, float x, float y) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void presetLoaded() override;
    void afterHostHasLoadedState() override;

    // Lowpass and Highpass bands (box ids 1 and 2); everything else is Peak.
    bool isShelf (int band) const;
    // Handle positions from the knobs, for every band, then a repaint.
    void refresh();
    float handleXFor (float frequency) const;
    float handleYForGain (float gain) const;
    float handleYForBandwidth (float bandwidth) const;
    // Where paint writes a frequency's name, measured from the panel's left
    // edge: 8 pixels left of the grid line it names.
    juce::Rectangle<int> frequencyLabelBounds (double hertz) const;

    tessan::Knob bandwidthKnobs[numBands];
    tessan::Knob frequencyKnobs[numBands];
    tessan::Knob gainKnobs[numBands];
    tessan::ZelComboBox typeBoxes[numBands]{ tessan::ZelComboBox (false), tessan::ZelComboBox (false),
                                             tessan::ZelComboBox (false), tessan::ZelComboBox (false) };
    juce::Label typeLabels[numBands];
    juce::Label bandwidthLabels[numBands];
    juce::Label bandNumberLabels[numBands];
    EQDisplay display;
    tessan::PluginState* state = nullptr;

private:
    // Takes the loaded values over into the knobs, then refreshes.
    void handleAsyncUpdate() override;
    void setHandleY (int band);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiEQComponent)
};
