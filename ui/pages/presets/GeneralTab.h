#pragma once

#include "pages/presets/AboutPage.h"

#include "state/StringParameter.h"
#include "ui/ImageToggleButton.h"
#include "ui/ZelComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tessan
{
class PluginState;
}
class MainUI;
class AdvanceUITab;

// The "General" page of the settings page: the skin menu, colour cycling
// ("Rainbow Mode"), MPE mode, GPU rendering, the voice limit, the about page
// and the online manual. Each change is written at once to the settings
// file, which is rewritten whole with the other attributes kept.
//
// Threads: message thread only.
class GeneralTab : public juce::Component,
                   public juce::Button::Listener,
                   public juce::ComboBox::Listener,
                   public tessan::StringParameter::Listener
{
public:
    GeneralTab();
    ~GeneralTab() override;

    // Called once by the main window: reads the settings file.
    void setPluginStateAndMainUI (tessan::PluginState& state, MainUI* window);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    // The instrument name, descrambled, into the hidden name box.
    void StringChanged (juce::String name, juce::String value) override;
    void resized() override;

    // The skin menu's choice as if picked: a name other than the current
    // skin's runs the whole skin change.
    void chooseSkin (const juce::String& name);
    // The sub-folders of data folder / "Skins", in the file system's order.
    juce::StringArray listSkins() const;
    // Writes "SkinName", "Rainbow" and "Voices" into the held element and saves it.
    void writeSettings();

    static constexpr const char* positionsFileName = "Positions.txt";
    static constexpr const char* positionsDebugFileName = "Positions Debug.txt";

    juce::TextButton skinButton{ "Light Skin" };
    juce::Label skinLabel{ {}, "Select your Skin" };
    tessan::PluginState* state = nullptr;
    MainUI* mainUI = nullptr;
    std::unique_ptr<juce::XmlElement> settings;
    juce::String skinName;
    AdvanceUITab* colourTab = nullptr;
    tessan::ImageToggleButton mpeToggle;
    tessan::ImageToggleButton rainbowToggle;
    tessan::ImageToggleButton aboutButton;
    std::unique_ptr<AboutPage> aboutPage;
    juce::TextButton manualButton{ "Online User Manual..." };
    tessan::ZelComboBox voicesBox{ false };
    juce::Label voicesLabel{ {}, "Max Voices:" };
    tessan::ZelComboBox instrumentNameBox{ false };
    tessan::ImageToggleButton gpuToggle;

    // Opens a web address; the web-page opener (never a shell) by default.
    std::function<bool (const juce::String&)> openWebPage;

private:
    void skinButtonClicked();
    void mpeClicked();
    void gpuClicked();
    void aboutClicked();
    void manualClicked();
    void voicesChanged();
    void readPositions();
    // Reads the settings file again and saves it with one attribute changed;
    // without a settings file nothing is saved.
    void saveSetting (const juce::String& name, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralTab)
};
