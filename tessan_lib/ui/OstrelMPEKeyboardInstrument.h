#pragma once

#include "synth/ZelFixedMPEInstrument.h"

#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

namespace tessan
{
// The on-screen MPE keyboard's own instrument, on the message thread only.
// JUCE's keyboard component tracks its notes through JUCE's base of this
// instrument; every key it plays is passed on to the audio instrument. The
// audio instrument's other notes (incoming MIDI) are shown by replaying the
// display events it leaves in its FIFO, read by a 30 Hz timer. So the audio
// thread never calls the keyboard, and the keyboard never reads the audio
// instrument's note list.
class OstrelMPEKeyboardInstrument : public juce::MPEInstrument, private juce::Timer
{
public:
    // Takes the audio instrument's layout and tracking modes as they are now;
    // build a new one after they change.
    explicit OstrelMPEKeyboardInstrument (ZelFixedMPEInstrument& audioInstrument);
    // Releases on the audio instrument the keys still down here.
    ~OstrelMPEKeyboardInstrument() override;

    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOnVelocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue midiNoteOffVelocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;
    void pressure (int midiChannel, juce::MPEValue value) override;
    void timbre (int midiChannel, juce::MPEValue value) override;

    // Replays what the audio instrument did since the last call.
    void showIncomingNotes();
    // False when another display already reads the audio instrument.
    bool showsIncomingNotes() const noexcept { return attached; }

private:
    void timerCallback() override { showIncomingNotes(); }
    void replay (const ZelFixedMPEInstrument::DisplayEvent& event);

    ZelFixedMPEInstrument& audio;
    bool attached = false;
    // (channel, note) of the keys played here and not yet released.
    std::vector<std::pair<int, int>> keysDown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelMPEKeyboardInstrument)
};
} // namespace tessan
