#pragma once

#include "widgets/NumberDragSlider.h"
#include "widgets/SampleCombo.h"

#include "state/StringParameter.h"
#include "ui/ImageToggleButton.h"
#include "ui/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TavoriAudioProcessor;
class Wave;

namespace tessan
{
class PluginState;
}

// The lower tab screen's last page: the atmosphere layer (left: its sample
// menu, switches, pitch, level and envelope) and the release sample (right:
// its menu, switch, level and "Always").
//
// Each menu lists its layer's folder in the data folder ("Samples", "Release
// Samples"): item 1 "---", one sub-menu per sub-folder, then the loose files.
// Item id n >= 2 stands for entry n - 2 of the layer's file list, so the item
// at position p > 0 plays entry p - 1. A choice or a drop loads the file into
// the layer's Wave and records it in the preset; a name change of the preset
// shows in the menu.
//
// Message thread only.
class AtmosphereComponent : public juce::Component,
                            public juce::ComboBox::Listener,
                            public tessan::StringParameter::Listener
{
public:
    explicit AtmosphereComponent (tessan::PluginState* state);
    ~AtmosphereComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void comboBoxChanged (juce::ComboBox* box) override;
    void StringChanged (juce::String name, juce::String value) override;

    // (Re)builds both menus and file lists and shows each layer's current name.
    void addSamplesListToMenu (bool clearFirst);
    // Copies the file into the layer's folder, switches the layer on, loads it
    // and rebuilds the menus. A failed copy changes nothing.
    void sampleDropped (const juce::File& file, bool isRelease);

    // Fills menu with "---", the sub-folders of folder as sub-menus, then the
    // loose files, appending each listed file to files; ids start at 2 after
    // "---". Items named current are ticked. Sub-folders and files are sorted
    // by path ignoring case; deeper folders are not searched.
    static void buildLayerMenu (juce::PopupMenu& menu, juce::Array<juce::File>& files,
                                const juce::File& folder, const juce::String& current);
    // The sample files (".wav", ".tessanx", any letter case) directly in folder, sorted ignoring case.
    static juce::Array<juce::File> findSampleFiles (const juce::File& folder);
    // Copies file into folder (made when missing) under its own name,
    // replacing a file of that name only once the copy is complete. Returns
    // the copy, file itself when it already is there, or an empty juce::File
    // when the name could leave the folder or the copy failed.
    static juce::File copyIntoFolder (const juce::File& file, const juce::File& folder);

    static constexpr int menuTimerMs = 100;

    tessan::PluginState* state = nullptr;
    TavoriAudioProcessor* processor = nullptr;
    juce::Array<juce::File> sampleFiles;
    juce::Array<juce::File> releaseSampleFiles;

    juce::Label sampleTitleLabel;
    SampleCombo sampleCombo;
    tessan::ImageToggleButton sampleOnButton;
    tessan::ImageToggleButton loopButton;
    tessan::ImageToggleButton followPitchButton;
    NumberDragSlider pitchSlider;
    tessan::ImageToggleButton bypassFilterButton;
    tessan::Knob levelKnob;
    juce::Label levelLabel;
    juce::Slider attackSlider, decaySlider, sustainSlider, releaseSlider;
    juce::Label attackLabel, decayLabel, sustainLabel, releaseLabel;
    juce::Label releaseTitleLabel;
    SampleCombo releaseSampleCombo;
    tessan::ImageToggleButton releaseOnButton;
    tessan::ImageToggleButton alwaysButton;
    tessan::Knob releaseLevelKnob;
    juce::Label releaseLevelLabel;

private:
    struct Layer
    {
        SampleCombo& combo;
        juce::Array<juce::File>& files;
        Wave& wave;
        const juce::String& folderName;
        const juce::String& nameId;
        const juce::String& onId;
        bool isRelease;
    };

    Layer layer (bool isRelease);
    void setLayerOn (const Layer& l, float value);
    void setUpMenu (SampleCombo& combo, Wave& wave);
    // The envelope sliders, switches and knobs with their parameter IDs, in binding order.
    std::vector<std::pair<juce::Component*, juce::String>> boundControls();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AtmosphereComponent)
};
