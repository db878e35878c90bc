#pragma once

#include "pages/library/ExpansionList.h"
#include "pages/presets/PresetBrowser.h"
#include "pages/presets/SavePage.h"

class MainUI;

namespace tessan
{
class PluginState;
}

// The main window's preset choice. The preset box follows the preset
// browser: it holds the browser's selected bank (its heading and presets),
// and a choice in it goes to the browser, which reports it back as
// presetSelected, where the preset loads. A chosen expansion roots the
// browser at its presets; a saved preset refreshes the browser.
//
// Threads: message thread only.
class PresetSelection : public PresetBrowser::Listener,
                        public ExpansionList::Listener,
                        public SavePage::Listener
{
public:
    PresetSelection (MainUI& window, tessan::PluginState& state);

    // The box holds the browser's bank and names the state's preset.
    void bankSelected (juce::File&) override;
    // Loads a preset file as a choice in the browser would, keeping the
    // selected expansion; the box holds the browser's bank and shows
    // root / bank / preset as the browser's columns select them.
    void presetSelected (juce::File& file) override;
    void presetSelected (const juce::File& file)
    {
        auto copy = file;
        presetSelected (copy);
    }
    // A choice in the preset box.
    void presetBoxChanged();
    // Roots the browser at the expansion's presets, selects the state's bank
    // there and shows the browser.
    void expansionSelected (juce::String name) override;
    // The browser re-reads the current bank.
    void presetSaved (juce::String, juce::String) override;

    // Refills the box from the browser: the selected bank's heading, then the
    // browser's presets with ids counting on from 1.
    void refillPresetBox();
    // Data folder / "Presets" / the EXPANSION name.
    juce::File getPresetRoot() const;

private:
    MainUI& window;
    tessan::PluginState& state;

    JUCE_DECLARE_NON_COPYABLE (PresetSelection)
};
