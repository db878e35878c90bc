#pragma once

#include "synth/ZelFixedMPEInstrument.h"
#include "ui/OstrelMPEKeyboardInstrument.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace tessan
{
namespace detail
{
// Built before JUCE's keyboard base, which needs its instrument alive.
struct OstrelKeyboardInstrumentHolder
{
    std::unique_ptr<OstrelMPEKeyboardInstrument> keyboardInstrument;
};
} // namespace detail

// JUCE's MPE keyboard with the program's own key drawing: rounded key faces
// in one colour (whiteNoteColourId), told apart by a darker rim, a thin mark
// on the black keys and note names on the C keys in the key colour's
// contrast colour. Note handling is JUCE's.
class OstrelMPEKeyboardComponent : private detail::OstrelKeyboardInstrumentHolder,
                                   public juce::MPEKeyboardComponent
{
public:
    // On a message-thread instrument of its own.
    using juce::MPEKeyboardComponent::MPEKeyboardComponent;
    // On the audio thread's instrument: through an OstrelMPEKeyboardInstrument
    // of its own, so that the audio thread never calls the keyboard. Build a
    // new keyboard when the instrument's layout changes.
    OstrelMPEKeyboardComponent (ZelFixedMPEInstrument& audioInstrument, Orientation keyboardOrientation);

    // The own instrument of the second constructor, else nullptr.
    OstrelMPEKeyboardInstrument* getKeyboardInstrument() const noexcept { return keyboardInstrument.get(); }

    void drawKeyboardBackground (juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawWhiteKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;
    void drawBlackKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area) override;

    // JUCE's keyboard answers a zone-layout change with an asynchronous call
    // that still runs after the keyboard is deleted. This one ignores the
    // change: its owner builds a new keyboard whenever the mode changes.
    void zoneLayoutChanged() override {}

    juce::Colour getKeyColour() const;
    juce::Colour getRimColour() const;
    // Opaque black on a key colour of perceived brightness 0.5 or more, else opaque white.
    juce::Colour getMarkColour() const;
};
} // namespace tessan
