#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class MainUI;

// The window drawn without a skin's background: the panels, titles,
// headings and screens of the layout table the skins are drawn from, and
// each control's caption under where the control stands, in plain colours.
//
// Threads: message thread only.
class PlainWindowArt
{
public:
    struct Text
    {
        juce::String text;
        // In the window's coordinates.
        juce::Rectangle<int> area;
        bool isTitle;
    };

    static void paint (juce::Graphics& g, const MainUI& window);

    // Every text it paints: panel titles and headings, then the captions of
    // the visible controls.
    static std::vector<Text> texts (const MainUI& window);

    static juce::Font titleFont();
    static juce::Font captionFont();

    static constexpr juce::uint32 base = 0xff171717;
    static constexpr juce::uint32 panel = 0xff262626;
    static constexpr juce::uint32 panelEdge = 0xff3c3c3c;
    static constexpr juce::uint32 screen = 0xff101010;
    static constexpr juce::uint32 screenEdge = 0xff353535;
    static constexpr juce::uint32 title = 0xffe8e8e8;
    static constexpr juce::uint32 caption = 0xffc0c0c0;
};
