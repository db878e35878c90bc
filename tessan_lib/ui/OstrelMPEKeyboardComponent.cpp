/*
 * Draws the MPE keyboard in colours derived from a single key colour. JUCE's paint calls the
 * background and key methods: the background lays down the rim colour, white keys paint inset
 * faces over it, and black keys first lay down a rim of their own. Colours are looked up at each
 * draw, so a changed whiteNoteColourId shows at the next repaint.
 */
#include "ui/OstrelMPEKeyboardComponent.h"

#include <cmath>

namespace tessan
{
namespace
{
constexpr float keyCorner = 10.0f;

// An area 6 high trimmed by 10 would be -4 high; here it becomes 0 high, its position unchanged.
juce::Rectangle<float> notNegative (juce::Rectangle<float> r)
{
    return r.withSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
}
} // namespace

// Bases are built in the order the class declares them, so the holder's instrument exists when it
// is dereferenced here; destruction in reverse lets it outlive the keyboard.
OstrelMPEKeyboardComponent::OstrelMPEKeyboardComponent (ZelFixedMPEInstrument& audioInstrument,
                                                        Orientation keyboardOrientation)
    : detail::OstrelKeyboardInstrumentHolder{ std::make_unique<OstrelMPEKeyboardInstrument> (
          audioInstrument) }
    , juce::MPEKeyboardComponent (*keyboardInstrument, keyboardOrientation)
{
}

juce::Colour OstrelMPEKeyboardComponent::getKeyColour() const
{
    return findColour (whiteNoteColourId);
}

juce::Colour OstrelMPEKeyboardComponent::getRimColour() const
{
    return getKeyColour().darker (0.2f);
}

juce::Colour OstrelMPEKeyboardComponent::getMarkColour() const
{
    const auto key = getKeyColour();
    const auto r = key.getFloatRed();
    const auto g = key.getFloatGreen();
    const auto b = key.getFloatBlue();
    // The weights follow the eye: pure green gives 0.83 and a black mark, pure red 0.49 and pure
    // blue 0.26 a white one.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    return brightness >= 0.5f ? juce::Colours::black : juce::Colours::white;
}

void OstrelMPEKeyboardComponent::drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (getRimColour());
    g.fillRect (area);
}

void OstrelMPEKeyboardComponent::drawWhiteKey (int midiNoteNumber, juce::Graphics& g,
                                               juce::Rectangle<float> area)
{
    // The face leaves 5 of rim at each side and, being moved up, at the bottom: an area 40 wide
    // gets a face 30 wide.
    g.setColour (getKeyColour());
    g.fillRoundedRectangle (area.getX() + 5.0f, area.getY() - 5.0f, area.getWidth() - 10.0f, area.getHeight(),
                            keyCorner);

    if (midiNoteNumber % 12 != 0)
        return;

    const auto text = juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, getOctaveForMiddleC());
    g.setColour (getMarkColour());
    g.setFont (juce::Font (juce::jmin (12.0f, getKeyWidth() * 0.9f)).withHorizontalScale (0.8f));

    switch (getOrientation())
    {
        case horizontalKeyboard:
        {
            auto textArea = notNegative (area.withTrimmedLeft (1.0f).withTrimmedBottom (10.0f));
            g.drawText (text, textArea, juce::Justification::centredBottom, false);
            break;
        }
        case verticalKeyboardFacingLeft:
            g.drawText (text, notNegative (area.reduced (2.0f)), juce::Justification::centredLeft, false);
            break;
        case verticalKeyboardFacingRight:
            g.drawText (text, notNegative (area.reduced (2.0f)), juce::Justification::centredRight, false);
            break;
        default:
            break;
    }
}

void OstrelMPEKeyboardComponent::drawBlackKey (int, juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (getRimColour());
    g.fillRoundedRectangle (area, keyCorner);

    g.setColour (getKeyColour());
    g.fillRoundedRectangle (area.getX() + 5.0f, area.getY() - 5.0f, area.getWidth() - 10.0f,
                            area.getHeight() - 5.0f, keyCorner);

    // Insetting by half the width less a twelfth of blackWidth leaves a bar a sixth of blackWidth
    // wide, 3 for 18; the vertical layouts swap the axes.
    const auto blackWidth = getBlackNoteWidth();
    juce::Rectangle<float> mark;
    if (getOrientation() == horizontalKeyboard)
        mark = area.reduced (area.getWidth() / 2.0f - blackWidth / 12.0f, area.getHeight() / 4.0f);
    else
        mark = area.reduced (area.getWidth() / 4.0f, area.getHeight() / 2.0f - blackWidth / 12.0f);

    g.setColour (getMarkColour());
    g.fillRoundedRectangle (notNegative (mark), 1.0f);
}
} // namespace tessan
