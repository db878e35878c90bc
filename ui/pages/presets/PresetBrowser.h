#pragma once

#include "DownloadManager.h"
#include "pages/presets/BrowserSection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class LibraryDownloader;

// The preset browser of the centre tab screen: the banks of one expansion
// (the sub-folders of its preset folder) on the left, the presets of the
// chosen bank on the right. A click or an arrow key tells the listeners (the
// main window loads the preset); a right click on a preset toggles its copy
// in the favourites folder, shown as a star. While the instrument library
// downloads, the presets column lists only the presets the library
// downloader reports as playable.
//
// Threads: message thread only. The downloader's available-presets list is
// posted to the message thread; the handler reaches the browser only while
// it exists.
class PresetBrowser : public juce::Component,
                      public juce::KeyListener,
                      public juce::ScrollBar::Listener,
                      public ostr::DownloadManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void bankSelected (juce::File& bankFolder) = 0;
        virtual void presetSelected (juce::File& presetFile) = 0;
        virtual void scrollbarMoved (double banksPosition, double presetsPosition)
        {
            juce::ignoreUnused (banksPosition, presetsPosition);
        }
        // Never called by the browser.
        virtual void favouriteChanged (juce::File& file) { juce::ignoreUnused (file); }
    };

    // The window passes the processor's library downloader; without one
    // (the library was complete at start) it uses the pointer form with null.
    PresetBrowser (juce::File rootFolder, juce::File favouritesFolder, juce::Image& starImage,
                   juce::String currentBank, juce::String currentPreset, LibraryDownloader& downloader);
    PresetBrowser (juce::File rootFolder, juce::File favouritesFolder, juce::Image& starImage,
                   juce::String currentBank, juce::String currentPreset, LibraryDownloader* downloader);
    ~PresetBrowser() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setCurrentPreset (juce::String name, bool unused);
    void setCurrentBank (juce::String name, bool unused);

    void browserItemChanged (BrowserSection* column, juce::String name, int row);
    void browserItemChangedFromKeypress (BrowserSection* column, juce::String name, int index);
    void browserItemFavourited (juce::String name, int unused, bool unused2);

    void updateFavouritesList();
    void updateBanksArray (juce::File folder, bool updateColumn);
    void updatePresetsArray (juce::File bankFolder, bool updateColumn);

    // Root / the bank selected in the banks column; the root itself with none.
    juce::File getSelectedBank() const;
    void refresh();
    void nextPreset();
    void previousPreset();

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;

    void downloadSucceeded (ostr::DownloadManager*) override {}
    void downloadSucceededUI (ostr::DownloadManager*) override;
    void downloadFailed (ostr::DownloadManager*) override {}

    // The downloader's answer: the playable presets of the current bank.
    void availablePresetsArrived (juce::StringArray& list);

    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // The favourites star drawn when the window has no picture of its own.
    static juce::Image createStarImage();

    // The preset root for an expansion name: data folder / "Presets" / name
    // when the name is one plain folder name, else none (nothing is listed).
    static juce::File presetRootFor (const juce::File& dataFolder, const juce::String& expansion);

    juce::File getPresetFile (const juce::String& name) const;
    juce::File getFavouriteFile (const juce::String& name) const;
    bool isBrowsingFavourites() const;

    static constexpr int scrollBarThickness = 12;
    static constexpr const char* favouritesHint = "Right Click a preset to add it to your favorites...";
    static constexpr const char* downloadingHint =
        "Instruments are downloading, they will show as soon as they are available. Check back later... ";

    juce::StringArray favouritesList;
    juce::Image starImage;
    juce::File rootFolder;
    juce::File favouritesFolder;
    LibraryDownloader* downloader = nullptr;
    bool showFavouritesHint = false;
    bool showDownloadingHint = false;
    juce::Array<Listener*> listeners;
    juce::StringArray banks;
    juce::StringArray presets;
    juce::String currentPreset;
    juce::String currentBank;
    juce::String presetExtension{ ".tessan" };
    std::unique_ptr<BrowserSection> banksColumn;
    std::unique_ptr<BrowserSection> presetsColumn;

private:
    bool downloading() const;
    void requestAvailablePresets();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
