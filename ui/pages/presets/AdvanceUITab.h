#pragma once

#include "window/TabbedScreen.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace tessan
{
class PluginState;
}
class MainUI;

// The "GUI Colours" page of the settings page: the eleven colours of the
// current skin, seven of them in colour selectors. It pushes them into the
// state's look and feel under the ids the widgets read, recolours the
// window's two logo images and keeps them per skin in the skin's
// "Skin Settings.txt".
//
// Threads: message thread only; selector changes arrive asynchronously on it.
class AdvanceUITab : public juce::Component, public juce::ChangeListener, public juce::Timer
{
public:
    AdvanceUITab();
    // Saves the current colours to the current skin's file.
    ~AdvanceUITab() override;

    // Writes data folder / "Skins" / <skin name> / "Skin Settings.txt". A
    // file that did not parse is left alone until a colour is changed.
    void saveSkinSettings();
    // Reads the current skin's colour file (defaults when it cannot be read)
    // and applies every colour; repaints the whole window when asked.
    void loadSkinSettingsAndSetColourSelectors (bool repaintWindow);
    // Each pixel takes the colour's red, green and blue and keeps its alpha.
    static void applyColourToImage (juce::Image& image, juce::Colour colour);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override {}
    void resized() override;

    // The colour file of the current skin; none without state or skin name.
    juce::File getSkinSettingsFile() const;
    // Pushes every colour into the look and feel.
    void applyAllColours();

    static constexpr const char* fileName = "Skin Settings.txt";
    static constexpr const char* debugFileName = "Skin Settings Debug.txt";

    juce::Colour defaultMainColour = juce::Colours::greenyellow;
    juce::Colour mainColour = juce::Colours::greenyellow;
    juce::Colour logoColour = juce::Colours::black;
    juce::Colour popupBackColour = juce::Colours::black.withBrightness (0.2f).withAlpha ((juce::uint8) 0xCC);
    juce::Colour popupTextColour = juce::Colours::white;
    juce::Colour keysColour = juce::Colours::ivory;
    juce::Colour keysOutlineColour = juce::Colours::black.withBrightness (0.1f);
    juce::Colour envPointColour = juce::Colours::white;
    juce::Colour enableOnColour = juce::Colours::lightgreen;
    juce::Colour enableOffColour = juce::Colours::black.withBrightness (0.2f);
    juce::Colour guiColour = juce::Colours::orange;
    juce::Colour modColour = juce::Colours::greenyellow;

    juce::Image* logoImage1 = nullptr;
    juce::Image* logoImage2 = nullptr;

    std::unique_ptr<juce::ColourSelector> mainSelector, logoSelector, popupBackSelector, popupTextSelector,
        keysSelector, keysOutlineSelector, envPointSelector, enableOnSelector, enableOffSelector, guiSelector,
        modSelector;

    juce::String* skinName = nullptr;
    tessan::PluginState* state = nullptr;
    MainUI* mainUI = nullptr;
    std::unique_ptr<juce::XmlElement> skinSettings;
    std::unique_ptr<TabbedScreen> colourTabs;

    // The last read found a colour file it could not parse; saving it over
    // with defaults would lose the user's file.
    bool unreadableFile = false;
    bool colourChangedSinceLoad = false;

private:
    void applyMainRows();
    void applyPopupBackRows();
    void applyPopupTextRows();
    void setLookAndFeelColour (int id, juce::Colour colour);
    void repaintWindow();
    juce::Colour* colourFor (juce::ColourSelector* selector);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvanceUITab)
};
