#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainUI;

namespace tessan
{
class PluginState;
}

// A skin's images on the main window's controls: the background, the button
// families, the switches, the knob, wheel and meter strips, the favourites
// star and the keyboard page's images. Images only: no layout, no colours.
// A control the skin has no image for keeps its look-and-feel drawing.
//
// Threads: message thread only.
class SkinImagesPass
{
public:
    SkinImagesPass (MainUI& window, tessan::PluginState& state);

    // Applies the skin of data folder / "Skins" / name.
    void loadSkin (const juce::String& name);

private:
    MainUI& window;
    tessan::PluginState& state;

    JUCE_DECLARE_NON_COPYABLE (SkinImagesPass)
};
