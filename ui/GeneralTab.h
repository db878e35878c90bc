#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessan
{
class PluginState;
}
class MainUI;

// The general settings page, so far with its MPE and GPU-rendering toggles.
// Each change is written at once to the settings file.
//
// Threads: message thread only.
class GeneralTab : public juce::Component, public juce::Button::Listener
{
public:
    GeneralTab();
    ~GeneralTab() override;

    // Called once by the main window: reads the settings file.
    void setPluginStateAndMainUI (tessan::PluginState& state, MainUI* window);

    void buttonClicked (juce::Button* button) override;
    void resized() override;

    tessan::PluginState* state = nullptr;
    MainUI* mainUI = nullptr;
    std::unique_ptr<juce::XmlElement> settings;
    juce::String skinName;
    juce::ToggleButton mpeToggle{ "MPE Mode" };
    juce::ToggleButton gpuToggle{ "GPU Rendering Mode" };

private:
    void mpeClicked();
    void gpuClicked();
    // Reads the settings file again and saves it with one attribute changed;
    // without a data folder nothing is saved.
    void saveSetting (const juce::String& name, bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeneralTab)
};
