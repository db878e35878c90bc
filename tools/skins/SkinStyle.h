#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tavori::skins
{
// The colours of one generated skin: the art's palette and the eleven
// colours of its "Skin Settings.txt".
struct SkinStyle
{
    juce::String name;
    bool isLight = false;

    juce::Colour base, baseLow;      // window background, top to bottom
    juce::Colour panel, panelEdge;   // section panels
    juce::Colour screen, screenEdge; // recessed screens (centre and lower pages)
    juce::Colour caption;            // control captions
    juce::Colour title;              // section titles
    juce::Colour accent;             // the one accent: value arcs, lit tabs, LEDs
    juce::Colour onText;             // text on a lit button
    juce::Colour knobTop, knobBottom, knobEdge, pointer, track;
    juce::Colour buttonOff, buttonOver, buttonOn;
    juce::Colour buttonOffText, buttonOverText;
    juce::Colour keyWhite, keyWhiteLow, keySeparator, keyBlack, keyBlackHighlight;
    juce::Colour meterLow, meterMid, meterHigh, meterUnlit;

    // "Skin Settings.txt", in the file's attribute order.
    juce::Colour mainColour, logoColour, popupBackColour, popupTextColour, keysColour, keysOutlineColour,
        envPointColour, enableOn, enableOff, modColour, guiColour;

    static SkinStyle black();
    static SkinStyle lightSkin();
    static SkinStyle skin1();
    // "Black", "Light" and "Skin 1".
    static std::vector<SkinStyle> all();

    // WCAG contrast ratio of two opaque colours (1 to 21).
    static double contrast (juce::Colour a, juce::Colour b);
    static double luminance (juce::Colour c);
};
} // namespace tavori::skins
