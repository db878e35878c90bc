#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The eleven colours of a skin's "Skin Settings.txt" and the look-and-feel
// colour IDs they are pushed into, so each skin shows its own colours.
//
// Threads: message thread.
struct SkinColours
{
    juce::Colour main = juce::Colours::greenyellow;
    juce::Colour logo = juce::Colours::black;
    juce::Colour popupBack = juce::Colours::black.withBrightness (0.2f);
    juce::Colour popupText = juce::Colours::white;
    juce::Colour keys = juce::Colours::ivory;
    juce::Colour keysOutline = juce::Colours::black.withBrightness (0.1f);
    juce::Colour envPoint = juce::Colours::lightgrey;
    juce::Colour enableOn = juce::Colours::lightgreen;
    juce::Colour enableOff = juce::Colours::black.withBrightness (0.2f);
    juce::Colour modulation = juce::Colours::greenyellow;
    juce::Colour gui = juce::Colours::orange;

    // Reads data folder / "Skins" / skin / "Skin Settings.txt": each value
    // hexadecimal ARGB made opaque, a missing one opaque black. A file that
    // does not parse gives the defaults and its parser text in the data
    // folder's "Skin Settings Debug.txt"; parsed tells which happened.
    static SkinColours load (const juce::File& dataFolder, const juce::String& skinName,
                             bool* parsed = nullptr);

    void applyTo (juce::LookAndFeel& lookAndFeel) const;

    static constexpr int envelopePointColourId = 2000;
    static constexpr int enableOnColourId = 234;
    static constexpr int enableOffColourId = 235;
};
