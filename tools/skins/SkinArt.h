#pragma once

#include "SkinStyle.h"

namespace tavori::skins
{
// Draws the images of a skin in its style. Angles follow JUCE's rotary
// convention: radians clockwise from twelve o'clock.
class SkinArt
{
public:
    explicit SkinArt (SkinStyle style);

    // JUCE's default rotary arc, which the knobs keep.
    static constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    static constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;
    static float pointerAngle (int frame, int frames);

    // Vertical strip of square frames; a bipolar knob lights its arc from the centre.
    juce::Image knobStrip (int size, int frames, bool bipolar) const;
    // Five frames stacked vertically, one per filter type value: notch,
    // band-pass, high-pass, low-pass, off.
    juce::Image filterStrip (int width, int height) const;
    // Frames side by side: the wheel at positions 0 to 1, the meter lit 0 to 1.
    juce::Image wheelStrip (int width, int height, int frames) const;
    juce::Image ledStrip (int width, int height, int frames) const;
    juce::Image favouritesIcon (int size) const;
    // state 1 off, 2 under the mouse, 3 on.
    juce::Image button (const juce::String& family, int width, int height, int state) const;
    juce::Image effectSwitch (int width, int height, bool on) const;
    // The window's base image: panels, screens, titles and captions from the layout.
    juce::Image background (int width, int height) const;
    // White keys whose edges match the keyboard's at this page size.
    juce::Image keyboardBackground (int width, int height) const;
    juce::Image blackKey (int width, int height) const;

    // The key edge between white keys i - 1 and i of a page (i = 0 to 28),
    // as the keyboard computes it from a key width of width / 28.
    static int whiteKeyEdge (int pageWidth, int i);
    static juce::String buttonCaption (const juce::String& family);

    const SkinStyle style;

private:
    juce::Font captionFont() const;
    juce::Font titleFont() const;
    juce::Font buttonFont (float height) const;
    void drawPanel (juce::Graphics& g, juce::Rectangle<float> r) const;
    void drawScreen (juce::Graphics& g, juce::Rectangle<float> r) const;
    void drawKnob (juce::Graphics& g, float size, float proportion, bool bipolar) const;
};
} // namespace tavori::skins
