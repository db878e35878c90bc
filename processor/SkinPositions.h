#pragma once

#include "state/PluginState.h"

// A skin's layout file "Positions.txt": where it lives, how it is read into
// the state and written back, and how one rectangle is read from it.
//
// Threads: message thread (the processor's constructor, the settings page,
// the window).
class SkinPositions
{
public:
    // data folder / "Skins" / name, or no file at all for a name that could
    // leave "Skins" (empty, a separator, "." or ".."); such a name counts as a
    // skin that is not there.
    static juce::File skinFolder (const juce::File& dataFolder, const juce::String& skinName);

    // Parses the state's skin's "Positions.txt"; on success its root element
    // (whatever its tag) replaces the state's positions element, otherwise
    // the parser's text goes to "Positions Debug.txt" of an existing skin
    // folder (CR LF) and the element stays. True when it parsed.
    static bool load (tessan::PluginState& state);

    // Four integers from any of , ; blank tab CR LF; missing ones are 0.
    static juce::Rectangle<int> parseRectangle (const juce::String& text);

    // The rectangle under id; fallback when the attribute is absent. Without
    // an element at all the window's own layout table answers.
    static juce::Rectangle<int> read (const juce::XmlElement* positions, const juce::String& id,
                                      juce::Rectangle<int> fallback = {});

    // Width and height of "WindowSize" (default 1800 x 1300; its first two
    // numbers are ignored).
    static juce::Rectangle<int> readWindowSize (const juce::XmlElement* positions);

    // The two numbers of a margin entry: ring inset and vertical ring offset.
    struct Margin
    {
        float inset = 15.0f;
        int offset = 3;
    };
    static Margin readMargin (const juce::XmlElement* positions, const juce::String& id);

    // Replaces the file with the element: UTF-8 declaration, CR LF, long
    // attribute lists wrapped after 60 characters.
    static bool write (const juce::XmlElement& positions, const juce::File& file);

    static constexpr const char* fileName = "Positions.txt";
    static constexpr const char* debugFileName = "Positions Debug.txt";
};
