#pragma once

#include "pages/sound/ExpressionEnvelope.h"

#include "state/ZelAudioParameter.h"
#include "ui/ImageToggleButton.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class ModulationMatrixState;
class PluginState;
} // namespace tessan

// The "Gestra" page: four expression slots, each a source box, the editor of
// the slot's shape and a "Dest" switch that swaps the editor for the slot's
// four matrix rows (16 + 4 (k - 1) onwards for slot k).
class GestraComponent : public juce::Component,
                        public juce::Button::Listener,
                        public tessan::ZelAudioParameter::Listener,
                        public juce::ComboBox::Listener
{
public:
    static constexpr int numSlots = 4;
    static constexpr int firstRow = 16;

    GestraComponent();
    ~GestraComponent() override;

    // Builds the page on the state's shapes, sources and matrix rows.
    void bindPluginState (tessan::PluginState& state);
    void createSourceList (bool mpe);
    // Reads the source boxes and the sixteen rows' destinations back.
    void updateMatrixRows();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void parameterChanged (tessan::ZelAudioParameter& parameter) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::StringArray sourceList;
    tessan::ModulationMatrixState* matrix = nullptr;
    tessan::PluginState* state = nullptr;
    // An entry is null when the state has no shape of the slot's name.
    juce::OwnedArray<ExpressionEnvelope> envelopeEditors;
    juce::OwnedArray<tessan::ZelComboBox> sourceBoxes;
    juce::OwnedArray<tessan::ImageToggleButton> destToggles;
    juce::OwnedArray<juce::TextButton> destinationButtons;

private:
    void fillBox (juce::ComboBox& box);
    tessan::ZelAudioParameter* mpeMode = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestraComponent)
};
