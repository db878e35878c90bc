#pragma once

#include "synth/NoteListener.h"
#include "synth/ZelFixedMPEInstrument.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tessan
{
// The MPE instrument (fixed storage, see ZelFixedMPEInstrument) plus the list
// of held keys, a mono legato mode and note reports to a NoteListener.
// Outside MPE mode every note is folded onto channel 1. Runs on the audio
// thread, under the instrument's lock.
class ZelMPEInstrument : public ZelFixedMPEInstrument
{
public:
    // Note numbers 0..127 without duplicates.
    static constexpr int maxHeldNotes = 128;
    // A mono note that follows the previous start by at least this many
    // samples is played legato and returns to the held note when released.
    static constexpr juce::int64 legatoReturnSamples = 1025;

    ZelMPEInstrument();

    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOnVelocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity) override;

    // After the voices were rebuilt: no key counts as held any more. The
    // legato state stays.
    void resetNoteTracking() noexcept;

    int getNumHeldNotes() const noexcept { return numHeldNotes; }
    int getHeldNote (int index) const noexcept { return heldNotes[(size_t) index]; }

    //==============================================================================
    bool noteHeld = false;
    bool mono = true;
    int glideFromNote = 0;
    double lastNoteNumber = 0.0;
    NoteListener* noteListener = nullptr;
    bool returnToHeldNote = false;
    juce::int64 samplesSinceNoteStart = 0;
    bool mpeMode = false;
    int referenceNote = 0;
    // Fixed storage, so that no key press allocates on the audio thread.
    std::array<int, maxHeldNotes> heldNotes{};
    int numHeldNotes = 0;
    juce::MPEValue monoRetriggerVelocity = juce::MPEValue::centreValue();

private:
    int foldChannel (int midiChannel) const noexcept;
    bool isHeld (int note) const noexcept;
    void addHeldNote (int note) noexcept;
    void removeHeldNote (int note) noexcept;
    void setGlideStart (int note) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZelMPEInstrument)
};
} // namespace tessan
