#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// The images one skin gives the window, decided folder by folder: the skin's
// own "Buttons", "Knobs" and "Other Elements" where it has them, else those
// of "Skin 1"; an unknown skin takes the first skin folder for everything.
// A missing or undecodable file leaves an empty image.
//
// Threads: message thread (the image cache).
class SkinImages
{
public:
    struct ButtonImages
    {
        juce::Image on, off, over;
    };

    static constexpr int knobFrames = 128;
    static constexpr int filterFrames = 5;
    static constexpr int stripFrames = 128; // wheels and meters, side by side
    static constexpr int maxBlackKeys = 20;
    static constexpr const char* fallbackSkin = "Skin 1";

    // Reads every image of the named skin under data folder / "Skins".
    static SkinImages load (const juce::File& dataFolder, const juce::String& skinName);

    // The sub-folders of "Skins", sorted by name so the choice is the same on
    // every file system.
    static juce::Array<juce::File> listSkinFolders (const juce::File& skinsFolder);
    // The files of a "Black" folder in slot order: by name without extension,
    // in character-code order, case-sensitive.
    static juce::Array<juce::File> blackKeyFiles (const juce::File& blackFolder);
    // The file's image, or an empty one.
    static juce::Image read (const juce::File& file);
    // "Mono 03.png" and so on; the mono family's off image has a blank before the dot.
    static juce::String buttonFileName (const juce::String& family, int number);

    juce::File skinFolder, fallbackFolder;
    juce::File buttonsFolder, knobsFolder, otherElementsFolder, keyboardFolder;

    juce::Image background;
    // In the order of SkinLayout::buttonFamilies().
    std::vector<ButtonImages> buttons;
    juce::Image switchOn, switchOff;

    juce::Image topLeftKnob, topRightKnob, bipolarKnob, bottomLeftKnob, bottomRightKnob, glideKnob;
    // Only when "Filter.png" exists; otherwise the selector keeps its drawing.
    bool hasFilterStrip = false;
    juce::Image filterStrip;
    juce::Image wheel, led, favourites;

    juce::Image keyboardBackground;
    // At most maxBlackKeys, in slot order; files past the last slot are not read.
    std::vector<juce::Image> blackKeys;

private:
    static juce::File subFolder (const juce::File& skin, const juce::File& fallback, const char* name);
    static bool exists (const juce::File& f) { return f.existsAsFile(); }
};
