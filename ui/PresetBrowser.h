#pragma once

#include "BrowserSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LibraryDownloader;

// The preset browser: the banks (sub-folders) of its root folder in one
// column and the selected bank's presets in the other, both sorted ignoring
// case. Selecting a bank or a preset tells the listeners.
//
// Threads: message thread only; the downloader's preset listing reports
// through a posted call that checks the browser still exists.
class PresetBrowser : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bankSelected (juce::File& bankFolder) = 0;
        virtual void presetSelected (juce::File& presetFile) = 0;
        virtual void scrollbarMoved() {}
        virtual void favouriteChanged() {}
    };

    // downloader may be null (the library is complete).
    PresetBrowser (juce::File rootFolder, juce::File favouritesFolder, juce::Image& favouriteImage,
                   juce::String bankName, juce::String presetName, LibraryDownloader* downloader);
    ~PresetBrowser() override;

    void setCurrentBank (juce::String bankName, bool unused);
    void setCurrentPreset (juce::String presetName, bool unused);
    void previousPreset();
    void nextPreset();
    juce::File getSelectedBank() const;
    void updateFavouritesList() {}
    void updateBanksArray (juce::File folder, bool unused);
    void refresh();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::File rootFolder;
    juce::File favouritesFolder;
    juce::StringArray bankNames;
    juce::StringArray presetNames;
    BrowserSection banksColumn;
    BrowserSection presetsColumn;
    juce::Image favouriteImage;
    juce::String presetExtension{ ".tavoriPreset" };
    juce::String currentBank;
    juce::String currentPreset;
    LibraryDownloader* downloader = nullptr;
    juce::ListenerList<Listener> listeners;

private:
    void loadPresetsOfBank();
    void reportPreset (int row);
    // Moves by one preset, into the neighbouring bank past either end.
    void stepPreset (int delta);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
