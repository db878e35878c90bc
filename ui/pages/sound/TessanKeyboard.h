#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

// The ordinary on-screen keyboard of the keyboard page: JUCE's keyboard on
// the state's keyboard state, with keys at whole-pixel positions, white keys
// taken from the page's background and black keys drawn from the skin's
// images. Without skin images it draws plain keys instead.
class TessanKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit TessanKeyboard (juce::MidiKeyboardState& keyboardState);

    juce::Range<float> getKeyPosition (int midiNoteNumber, float whiteKeyWidth) const override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                        bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                        bool isOver, juce::Colour noteFillColour) override;
    // Notes held with computer keys stay held when the focus moves away.
    void focusLost (FocusChangeType) override {}

    // The black-key image slot of a note: five per octave from the lowest
    // visible key, -1 outside the twenty slots.
    int blackKeySlot (int midiNoteNumber) const;
    // Fills one of the twenty slots; false, and nothing stored, outside them.
    bool setBlackKeyImage (int slot, const juce::Image& image);

    static constexpr int numBlackKeySlots = 20;
    static const std::array<float, 12> notePos;
    static const std::array<int, 12> noteIndex;

    std::array<juce::Image, numBlackKeySlots> blackKeyImages;
    // Set by the page while it has no background image.
    bool drawPlainWhiteKeys = true;

private:
    juce::ColourGradient overlayGradient (juce::Colour overlay, juce::Rectangle<float> area) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessanKeyboard)
};
