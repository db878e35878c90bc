#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <bitset>

namespace tessan
{
// The keys held down, per channel and note, with one listener that hears when
// the first key goes down and when the last one comes up. Used on one thread
// only; it never allocates.
class HeldMidiNotesList
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void firstNoteTrigger (juce::MidiMessage& message) = 0;
        virtual void lastNoteTrigger (juce::MidiMessage& message) = 0;
    };

    HeldMidiNotesList() = default;

    // Null removes the listener.
    void setListener (Listener* newListener) noexcept { listener = newListener; }
    Listener* getListener() const noexcept { return listener; }

    // A note-on (velocity above 0) adds its key, a note-off or a note-on with
    // velocity 0 removes it; a key already down or already up changes nothing.
    // Other messages are ignored.
    void handleNote (juce::MidiMessage& message);

    // Forgets every key without telling the listener.
    void clear() noexcept;

    int getNumHeldNotes() const noexcept { return numHeld; }
    bool isNoteHeld (int channel, int note) const noexcept;

private:
    static int keyIndex (int channel, int note) noexcept { return (channel - 1) * 128 + note; }

    std::bitset<16 * 128> held;
    int numHeld = 0;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeldMidiNotesList)
};
} // namespace tessan
