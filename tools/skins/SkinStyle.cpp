/*
 * Fills one SkinStyle for each of the three built-in skins and measures how readable one colour is
 * on another. Each factory starts from a default SkinStyle, sets the palette used for drawing,
 * then sets the colours of the settings file, some of them copied from the palette. Colour
 * literals pass through one helper that makes them opaque. The contrast measure is built on
 * luminance and reads neither alpha nor any style, so it works on any two colours. Nothing here
 * keeps state between calls.
 */
#include "SkinStyle.h"

#include <cmath>

namespace tavori::skins
{
namespace
{
// Takes 0xRRGGBB and sets the alpha byte, so 0x18191c becomes 0xff18191c. Without it juce::Colour
// would read an alpha of zero and the colour would be fully transparent.
juce::Colour c (juce::uint32 rgb)
{
    return juce::Colour (0xff000000u | rgb);
}
} // namespace

SkinStyle SkinStyle::black()
{
    SkinStyle s;
    s.name = "Black";
    s.base = c (0x18191c);
    s.baseLow = c (0x101113);
    s.panel = c (0x222429);
    s.panelEdge = c (0x33363c);
    s.screen = c (0x0e0f11);
    s.screenEdge = c (0x2a2d32);
    s.caption = c (0xc4c9d0);
    s.title = c (0x3cc8e6);
    s.accent = c (0x3cc8e6);
    s.onText = c (0x0c1a1e);
    s.knobTop = c (0x3a3e45);
    s.knobBottom = c (0x1f2126);
    s.knobEdge = c (0x4a4f57);
    s.pointer = c (0xf0f2f5);
    s.track = c (0x33373d);
    s.buttonOff = c (0x1c1e22);
    s.buttonOver = c (0x2e3238);
    s.buttonOn = c (0x3cc8e6);
    s.buttonOffText = c (0xa3aab3);
    s.buttonOverText = c (0xdfe3e8);
    s.keyWhite = c (0xf4f3ef);
    s.keyWhiteLow = c (0xd9d7d0);
    s.keySeparator = c (0x25262a);
    s.keyBlack = c (0x15161a);
    s.keyBlackHighlight = c (0x4a4d55);
    s.meterLow = c (0x3cc8e6);
    s.meterMid = c (0xe6c84a);
    s.meterHigh = c (0xe65a4a);
    s.meterUnlit = c (0x23262b);

    // Copies the value, so accent must already be set; before that it would be transparent black.
    // The same holds for keysColour and enableOn below, and a later change to accent doesn't reach
    // them.
    s.mainColour = s.accent;
    s.logoColour = c (0xe6e9ed);
    s.popupBackColour = c (0x1c1e22);
    s.popupTextColour = c (0xe6e8eb);
    s.keysColour = s.keyWhite;
    s.keysOutlineColour = c (0x1a1a1a);
    s.envPointColour = c (0xffffff);
    s.enableOn = s.accent;
    s.enableOff = c (0x3a3e45);
    s.modColour = c (0xf2c14e);
    s.guiColour = c (0x8a939e);
    return s;
}

SkinStyle SkinStyle::lightSkin()
{
    SkinStyle s;
    s.name = "Light";
    // The other two skins leave this at its default of false.
    s.isLight = true;
    s.base = c (0xd5d9de);
    s.baseLow = c (0xc8cdd3);
    s.panel = c (0xeceef1);
    s.panelEdge = c (0xbfc4cb);
    s.screen = c (0xf8f9fa);
    s.screenEdge = c (0xaab0b8);
    s.caption = c (0x2f343b);
    s.title = c (0x1f5f8b);
    s.accent = c (0x1f5f8b);
    // The lit button is white in this skin, so its text carries the accent. The other two skins do
    // the reverse: an accent-coloured button with dark text.
    s.onText = c (0x1f5f8b);
    s.knobTop = c (0xfdfdfd);
    s.knobBottom = c (0xdde0e4);
    s.knobEdge = c (0xa9afb7);
    s.pointer = c (0x22262b);
    s.track = c (0xc9cdd3);
    s.buttonOff = c (0xc3c8cf);
    s.buttonOver = c (0xdfe2e6);
    s.buttonOn = c (0xffffff);
    s.buttonOffText = c (0x3c424a);
    s.buttonOverText = c (0x23272d);
    s.keyWhite = c (0xfbfbf8);
    s.keyWhiteLow = c (0xe3e2dc);
    s.keySeparator = c (0x8e949c);
    s.keyBlack = c (0x24272c);
    s.keyBlackHighlight = c (0x5a5f68);
    s.meterLow = c (0x1f7fb8);
    s.meterMid = c (0xd19a1c);
    s.meterHigh = c (0xc8412f);
    s.meterUnlit = c (0xd3d7dc);

    s.mainColour = s.accent;
    s.logoColour = c (0x2f343b);
    s.popupBackColour = c (0xf4f5f7);
    s.popupTextColour = c (0x1e2227);
    s.keysColour = s.keyWhite;
    s.keysOutlineColour = c (0x9aa0a8);
    s.envPointColour = c (0x1e2227);
    s.enableOn = s.accent;
    s.enableOff = c (0xb8bdc4);
    s.modColour = c (0xc2571a);
    s.guiColour = c (0x45505c);
    return s;
}

SkinStyle SkinStyle::skin1()
{
    SkinStyle s;
    s.name = "Skin 1";
    s.base = c (0x1b1816);
    s.baseLow = c (0x12100f);
    s.panel = c (0x272321);
    s.panelEdge = c (0x3b3532);
    s.screen = c (0x110f0e);
    s.screenEdge = c (0x332e2b);
    s.caption = c (0xd4cdc6);
    s.title = c (0xf08a24);
    s.accent = c (0xf08a24);
    s.onText = c (0x1e1206);
    s.knobTop = c (0x433c38);
    s.knobBottom = c (0x221e1c);
    s.knobEdge = c (0x574f4a);
    s.pointer = c (0xf6f1ec);
    s.track = c (0x3a3431);
    s.buttonOff = c (0x201c1a);
    s.buttonOver = c (0x35302d);
    s.buttonOn = c (0xf08a24);
    s.buttonOffText = c (0xafa69e);
    s.buttonOverText = c (0xe8e2dc);
    s.keyWhite = c (0xf3efe6);
    s.keyWhiteLow = c (0xd8d2c6);
    s.keySeparator = c (0x2a2420);
    s.keyBlack = c (0x171413);
    s.keyBlackHighlight = c (0x524a45);
    s.meterLow = c (0xf08a24);
    s.meterMid = c (0xf2c14e);
    s.meterHigh = c (0xe8503a);
    s.meterUnlit = c (0x2b2624);

    s.mainColour = s.accent;
    s.logoColour = c (0xefe9e3);
    s.popupBackColour = c (0x221e1c);
    s.popupTextColour = c (0xefe9e3);
    s.keysColour = s.keyWhite;
    s.keysOutlineColour = c (0x1a1614);
    s.envPointColour = c (0xffffff);
    s.enableOn = s.accent;
    s.enableOff = c (0x3c3532);
    s.modColour = c (0x5cc8e0);
    s.guiColour = c (0xb86a22);
    return s;
}

// SkinWriter uses each name as a folder name, so names must differ, or two styles would share one
// folder.
std::vector<SkinStyle> SkinStyle::all()
{
    return { black(), lightSkin(), skin1() };
}

// Undoes the sRGB curve for each channel, then adds the channels weighted by how bright the eye
// finds them. Alpha is ignored.
double SkinStyle::luminance (juce::Colour colour)
{
    const auto channel = [] (juce::uint8 v)
    {
        const double x = v / 255.0;
        // Channel values up to 10 take the straight part of the curve (10 / 255 is about 0.0392);
        // from 11 on the power applies.
        return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel (colour.getRed()) + 0.7152 * channel (colour.getGreen()) +
           0.0722 * channel (colour.getBlue());
}

double SkinStyle::contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a);
    const double lb = luminance (b);
    // Putting the lighter colour on top makes the argument order irrelevant and keeps the result
    // at 1 or more. The 0.05 also prevents a division by zero: white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace tavori::skins
