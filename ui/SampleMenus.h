#pragma once

#include "SampleCombo.h"

#include "state/StringParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TavoriAudioProcessor;
class Wave;

namespace tessan
{
class PluginState;
}

// The atmosphere page's two sample menus: the atmosphere layer's files under
// the data folder's "Samples" and the release sample's under "Release
// Samples", one sub-menu per sub-folder. Item id n >= 2 stands for entry
// n - 2 of the layer's file list, so the item at position p > 0 plays entry
// p - 1. A choice or a drop loads the file into the layer's Wave and records
// it in the preset; the page adds the two menus to itself.
//
// Message thread only.
class SampleMenus : public juce::ComboBox::Listener, public tessan::StringParameter::Listener
{
public:
    explicit SampleMenus (tessan::PluginState& state);
    ~SampleMenus() override;

    // (Re)builds both menus and file lists and shows each layer's current name.
    void addSamplesListToMenu (bool clearFirst);
    // Copies the file into the layer's folder, switches the layer on, loads it
    // and rebuilds the menus. A failed copy changes nothing.
    void sampleDropped (const juce::File& file, bool isRelease);

    void comboBoxChanged (juce::ComboBox* box) override;
    void StringChanged (juce::String name, juce::String value) override;

    // Stores file's location below the data folder and its name without
    // extension in the layer's string parameters. A file outside the data
    // folder stores nothing and gives false.
    static bool saveRelativePathForSample (tessan::PluginState& state, const juce::File& file,
                                           bool isRelease);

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

    SampleCombo sampleCombo;
    SampleCombo releaseSampleCombo;
    juce::Array<juce::File> sampleFiles;
    juce::Array<juce::File> releaseSampleFiles;

private:
    struct Layer
    {
        SampleCombo& combo;
        juce::Array<juce::File>& files;
        Wave& wave;
        const juce::String& folderName;
        const juce::String& nameId;
        const juce::String& onId;
    };

    Layer layer (bool isRelease);
    void setLayerOn (const Layer& l, float value);

    tessan::PluginState& state;
    TavoriAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleMenus)
};
