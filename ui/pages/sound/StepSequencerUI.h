#pragma once

#include "pages/sound/SequencerDisplay.h"

#include "state/SequencerSteps.h"
#include "ui/ImageToggleButton.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TavoriAudioProcessor;

namespace tessan
{
class PluginState;
}

// The centre tab screen's step-sequencer page: the note grid in a vertically
// scrolling viewport over the upper 88 %, and below it the sequencer's on
// switch, the lock switch, the sequence button with its menu and arrows, Save,
// Clear Notes, Retrig, Humanize, the arpeggiator mode and the Speed and Steps
// knobs. The main window sets state, processor and steps, binds the six
// parameter controls and lists the sequence files (".seq" directly in the
// data folder's "Sequencer").
//
// Message thread only. Every change of the step list is made under its lock
// and published, since the player reads the steps on the audio thread.
class StepSequencerUI : public juce::Component,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public tessan::SequencerSteps::Listener,
                        public juce::Timer,
                        public juce::ComboBox::Listener,
                        public SequencerDisplay::Listener
{
public:
    StepSequencerUI();
    ~StepSequencerUI() override;

    void resized() override;

    void stepsChanged() override;
    void comboBoxChanged (juce::ComboBox*) override {}
    void timerCallback() override;
    void stepMoved (tessan::SequencerStep* step, const juce::MouseEvent& event) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}

    // Every "*.seq" directly in the sequence folder, sorted by full path.
    void createSequencerPresetFileList();
    // sequenceFolder once the window has set it, else the data folder's "Sequencer".
    juce::File getSequenceFolder() const;
    // The sequence button's text (the window shows the step list's name after
    // connecting the page and after each preset load); repaints when it changed.
    void setSequenceName (const juce::String& name);

    static constexpr int timerIntervalMs = 100;
    static constexpr int scrollBarThickness = 12;

    tessan::PluginState* state = nullptr;
    TavoriAudioProcessor* processor = nullptr;
    tessan::SequencerSteps* steps = nullptr;
    juce::File sequenceFolder;
    std::unique_ptr<juce::Viewport> viewport;
    SequencerDisplay display;
    juce::Array<juce::File> presetFiles;
    int presetIndex = 0;
    juce::String currentPresetName{ "---" };
    int lastShownStep = 0;
    float autoScrollSpeed = 0.0f;

    tessan::ImageToggleButton sequencerOnButton;
    tessan::ImageToggleButton lockButton;
    juce::TextButton presetButton{ "Load" };
    tessan::ImageToggleButton clearButton;
    juce::TextButton previousButton{ "<" };
    juce::TextButton nextButton{ ">" };
    juce::TextButton saveButton{ "Save" };
    tessan::ImageToggleButton retrigButton;
    tessan::ImageToggleButton humanizeButton;
    tessan::ZelComboBox arpModeBox{ false };
    juce::Label arpModeLabel;
    juce::Slider speedKnob{ "Speed" };
    juce::Label speedLabel;
    juce::Slider stepsKnob{ "Steps" };
    juce::Label stepsLabel;

private:
    void showSequenceMenu();
    void saveSequence();
    // Loads entry index of presetFiles and shows its name; a file that does
    // not read keeps the pattern and the name in use.
    void loadPresetAt (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerUI)
};
