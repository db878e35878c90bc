/*
 * Changes where JUCE's keyboard puts its keys and how it paints them. JUCE asks getKeyPosition for
 * the layout and then calls the two draw methods with the resulting areas. Black keys find their
 * picture through blackKeySlot, and the same slot numbers are used when images are stored. Pressed
 * and hovered keys get a gradient on top, with pressed taking precedence.
 */
#include "pages/sound/TessanKeyboard.h"

#include "ui/TessanDefaultLookAndFeel.h"

// Left edge of each pitch class in white-key widths, counted from C. Black keys are 0.7 wide, so C
// sharp covers 0.65 to 1.35, centred on the join between C and D.
const std::array<float, 12> TessanKeyboard::notePos{ 0.0f,  0.65f, 1.0f,  1.65f, 2.0f,  3.0f,
                                                     3.65f, 4.0f,  4.65f, 5.0f,  5.65f, 6.0f };
// Rank of a black key among the five in its octave: F sharp, pitch class 6, has rank 2. The zeros
// at white keys are fillers.
const std::array<int, 12> TessanKeyboard::noteIndex{ 0, 0, 0, 1, 0, 0, 2, 0, 3, 0, 4, 0 };

namespace
{
bool isBlack (int pitchClass)
{
    return juce::MidiMessage::isMidiNoteBlack (pitchClass);
}
} // namespace

TessanKeyboard::TessanKeyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, horizontalKeyboard)
{
    // A see-through white-note colour makes JUCE treat the component as not opaque, so the page
    // behind it is painted too.
    setColour (whiteNoteColourId, juce::Colours::transparentWhite);
    setBlackNoteLengthProportion (0.65f);
    setWantsKeyboardFocus (false);
}

// Positions count from note 0. For note 61 and a width of 20, octave 5 and pitch 1 give 35.65 * 20
// = 713, and the key ends at 713 + 14 = 727.
juce::Range<float> TessanKeyboard::getKeyPosition (int midiNoteNumber, float whiteKeyWidth) const
{
    const int octave = midiNoteNumber / 12;
    const int pitch = midiNoteNumber % 12;
    const int x = juce::roundToInt (((float) (octave * 7) + notePos[(size_t) pitch]) * whiteKeyWidth);
    // Rounded apart from the position, so keys of one colour are equally wide; a fractional width
    // shows up as a one-pixel gap now and then.
    const int width = juce::roundToInt (isBlack (pitch) ? 0.7f * whiteKeyWidth : whiteKeyWidth);
    return { (float) x, (float) (x + width) };
}

// Expects a black note, and a C as lowest visible key so that both parts of the sum count the same
// octaves. From lowest key 36, note 54 gives 5 * 1 + 2 = 7, while note 85 would give 20 and so
// returns -1.
int TessanKeyboard::blackKeySlot (int midiNoteNumber) const
{
    const int fromLowest = midiNoteNumber - getLowestVisibleKey();
    if (fromLowest < 0)
        return -1;
    const int slot = 5 * (fromLowest / 12) + noteIndex[(size_t) (midiNoteNumber % 12)];
    return slot < numBlackKeySlots ? slot : -1;
}

bool TessanKeyboard::setBlackKeyImage (int slot, const juce::Image& image)
{
    if (slot < 0 || slot >= numBlackKeySlots)
        return false;
    blackKeyImages[(size_t) slot] = image;
    repaint();
    return true;
}

juce::ColourGradient TessanKeyboard::overlayGradient (juce::Colour overlay, juce::Rectangle<float> area) const
{
    // The dark end lies 100 pixels below the key, so a key of 100 pixels gets halfway to it at its
    // bottom edge.
    return juce::ColourGradient::vertical (overlay.brighter (0.4f), area.getY(), overlay.darker (1.0f),
                                           area.getBottom() + 100.0f);
}

void TessanKeyboard::drawWhiteNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour, juce::Colour)
{
    if (drawPlainWhiteKeys)
    {
        g.setColour (juce::Colours::ivory);
        g.fillRect (area.reduced (1.0f, 0.0f));
    }

    juce::ColourGradient gradient;
    if (isDown)
    {
        gradient = overlayGradient (findColour (keyDownOverlayColourId), area);
    }
    else if (isOver)
    {
        gradient = overlayGradient (findColour (tessan::TessanDefaultLookAndFeel::mainColourId), area);
        gradient.setColour (0, gradient.getColour (0).withAlpha ((juce::uint8) 0x80));
        gradient.setColour (1, gradient.getColour (1).withAlpha ((juce::uint8) 0x80));
    }
    else
    {
        // An idle key gets no overlay, which leaves the page's background or the plain ivory
        // visible.
        return;
    }

    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area.getX() + 2.0f, area.getY() + 2.0f, area.getWidth() - 4.0f,
                            area.getHeight() - 2.0f, 5.0f);
}

void TessanKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                    bool isDown, bool isOver, juce::Colour)
{
    const int slot = blackKeySlot (midiNoteNumber);
    const auto imageArea = juce::Rectangle<float> (area.getX() - 2.0f, area.getY(), area.getWidth() + 4.0f,
                                                   area.getHeight() + 2.0f);
    // The slot is tested first because -1 must not be used as an index.
    if (slot >= 0 && blackKeyImages[(size_t) slot].isValid())
    {
        g.drawImage (blackKeyImages[(size_t) slot], imageArea, juce::RectanglePlacement::stretchToFit);
    }
    else if (drawPlainWhiteKeys)
    {
        g.setColour (juce::Colour (0xff202020));
        g.fillRoundedRectangle (area, 3.0f);
    }

    juce::Colour overlay;
    juce::uint8 alpha = 0;
    if (isDown)
    {
        overlay = findColour (keyDownOverlayColourId);
        alpha = 0x80;
    }
    else if (isOver)
    {
        overlay = findColour (tessan::TessanDefaultLookAndFeel::mainColourId);
        alpha = 0x66;
    }
    else
    {
        return;
    }

    // Both ends are made translucent so that the key underneath stays visible: about half for
    // pressed, 40 % for hovered.
    auto gradient = overlayGradient (overlay, area);
    gradient.setColour (0, gradient.getColour (0).withAlpha (alpha));
    gradient.setColour (1, gradient.getColour (1).withAlpha (alpha));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, 5.0f);
}
