#pragma once

#include "SequencerDisplay.h"

#include "state/SequencerSteps.h"
#include "ui/ImageToggleButton.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}
class TavoriAudioProcessor;

// The step-sequencer page: the note grid, the on, retrigger, humanise and
// lock toggles, the speed and steps sliders, the arpeggiator mode box, the
// list of sequence files and the button that shows the sequence's name. The
// main window connects and binds it.
class StepSequencerUI : public juce::Component,
                        public SequencerDisplay::Listener,
                        public tessan::SequencerSteps::Listener,
                        public juce::Timer
{
public:
    StepSequencerUI();
    ~StepSequencerUI() override;

    // The ".seq" files of sequenceFolder, by name.
    void createSequencerPresetFileList();
    // Shows the name on the sequence-name button.
    void setSequenceName (const juce::String& name);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void stepMoved (tessan::SequencerStep*, const juce::MouseEvent&) override {}
    void stepsChanged() override;
    // The running step moves the grid's marker.
    void timerCallback() override;

    tessan::PluginState* state = nullptr;
    TavoriAudioProcessor* processor = nullptr;
    SequencerDisplay display;
    tessan::ImageToggleButton onToggle;
    tessan::ImageToggleButton retrigToggle;
    tessan::ImageToggleButton humanizeToggle;
    tessan::ImageToggleButton lockToggle;
    juce::Slider speedSlider;
    juce::Slider stepsSlider;
    tessan::ZelComboBox modeBox{ false };
    juce::TextButton sequenceNameButton;
    juce::File sequenceFolder;
    juce::Array<juce::File> sequenceFiles;

    static constexpr int timerIntervalMs = 100;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerUI)
};
