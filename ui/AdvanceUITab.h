#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessan
{
class PluginState;
}
class MainUI;

// The colour tab of the settings page: the skin's accent colours, as its
// colour file "Colours.txt" holds them ("Colour", "ModColour").
class AdvanceUITab : public juce::Component
{
public:
    AdvanceUITab();
    ~AdvanceUITab() override;

    // Reads the skin's colour file; without one the colours stay as they are.
    void loadSkinSettingsAndSetColourSelectors (bool unused);

    void paint (juce::Graphics& g) override;

    juce::String skinName;
    tessan::PluginState* state = nullptr;
    MainUI* mainUI = nullptr;
    juce::Colour colour{ 0xff41a5ee };
    juce::Colour modColour{ 0xffee9a41 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvanceUITab)
};
