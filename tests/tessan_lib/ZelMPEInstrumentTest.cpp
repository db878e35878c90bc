/*
 * Plays note-ons and note-offs into the instrument and compares the exact sequence of callbacks,
 * along with the held keys and glide state. One recorder is registered both as JUCE listener and
 * as note listener and writes both streams into a single list, so their relative order is checked
 * too: a key's start is reported before its note is added, its end after the release. Reading the
 * list empties it, so an expectation covers just the events since the last read. Tests that leave
 * the mono flag alone depend on it being on by default.
 */
#include "synth/ZelMPEInstrument.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// What JUCE's instrument tells its listeners ("+60@1" added, "-60@1" released)
// and what the note listener hears ("s2" started with two held, "e1").
struct Recorder : juce::MPEInstrument::Listener, tessan::NoteListener
{
    void noteAdded (juce::MPENote n) override { add ("+", n); }
    void noteReleased (juce::MPENote n) override { add ("-", n); }
    void noteStarted (int held) override { events.push_back ("s" + std::to_string (held)); }
    void noteEnded (int held) override { events.push_back ("e" + std::to_string (held)); }

    void add (const char* sign, const juce::MPENote& n)
    {
        events.push_back (sign + std::to_string (n.initialNote) + "@" + std::to_string (n.midiChannel));
        // Releases overwrite this too, so it describes whichever note was added or released last.
        lastVelocity = n.noteOnVelocity.as14BitInt();
    }

    std::vector<std::string> take() { return std::exchange (events, {}); }

    std::vector<std::string> events;
    int lastVelocity = -1;
};

class ZelMPEInstrumentTest : public ::testing::Test
{
protected:
    ZelMPEInstrumentTest()
    {
        instrument.enableLegacyMode (48);
        instrument.addListener (&recorder);
        instrument.noteListener = &recorder;
    }

    void on (int note, int channel = 1, int velocity = 100)
    {
        // The cast selects the overload with velocities from 0 to 127; a float argument would be
        // taken as 0 to 1.
        instrument.processNextMidiEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
    }
    void off (int note, int channel = 1)
    {
        instrument.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 64));
    }

    std::vector<int> held() const
    {
        std::vector<int> notes;
        for (int i = 0; i < instrument.getNumHeldNotes(); ++i)
            notes.push_back (instrument.getHeldNote (i));
        return notes;
    }

    tessan::ZelMPEInstrument instrument;
    Recorder recorder;
};

using Events = std::vector<std::string>;
} // namespace

TEST_F (ZelMPEInstrumentTest, PolyReportsEveryStartAndEndWithTheHeldCount)
{
    instrument.mono = false;
    on (60);
    on (64);
    on (60, 1, 90); // the same key again: counted once
    EXPECT_EQ (held(), (std::vector<int>{ 60, 64 }));
    EXPECT_TRUE (instrument.noteHeld);
    off (60);
    EXPECT_TRUE (instrument.noteHeld);
    off (64);
    EXPECT_FALSE (instrument.noteHeld);
    // The second press of 60 still reports two held keys, and the sounding 60 is released and
    // added again. A single key-up then removes it, leaving 64: s2, -60, +60, then -60, e1.
    EXPECT_EQ (recorder.take(), (Events{ "s1", "+60@1", "s2", "+64@1", "s2", "-60@1", "+60@1", "-60@1", "e1",
                                         "-64@1", "e0" }));
    EXPECT_EQ (instrument.lastNoteNumber, 60.0);
}

TEST_F (ZelMPEInstrumentTest, ChannelsFoldOntoOneOutsideMpeMode)
{
    instrument.mono = false;
    struct Case
    {
        bool mpe;
        int channel;
        int expectedChannel;
    };
    for (const auto& c : { Case{ false, 1, 1 }, Case{ false, 5, 1 }, Case{ false, 16, 1 }, Case{ true, 1, 1 },
                           Case{ true, 5, 5 }, Case{ true, 16, 16 } })
    {
        // Set before the note-on and unchanged until the note-off, so both map to the same channel
        // and the release finds its note.
        instrument.mpeMode = c.mpe;
        on (62, c.channel);
        off (62, c.channel);
        const auto ch = "@" + std::to_string (c.expectedChannel);
        EXPECT_EQ (recorder.take(), (Events{ "s1", "+62" + ch, "-62" + ch, "e0" }))
            << "mpe " << c.mpe << " channel " << c.channel;
    }
}

TEST_F (ZelMPEInstrumentTest, PolyGlidesFromTheFirstHeldNote)
{
    instrument.mono = false;
    on (60);
    EXPECT_EQ (instrument.glideFromNote, 60); // nothing before: its own pitch
    on (64);
    EXPECT_EQ (instrument.glideFromNote, 60);
    on (67);
    EXPECT_EQ (instrument.glideFromNote, 60);
    off (60);
    // Only 64 and 67 are held before this press, yet the glide still starts at 60; the new front,
    // 64, shows up one press later, with 74.
    on (72);
    EXPECT_EQ (instrument.glideFromNote, 60); // the reference is taken before the list's front moves
    on (74);
    EXPECT_EQ (instrument.glideFromNote, 64);
}

TEST_F (ZelMPEInstrumentTest, MonoReturnsToTheHeldNoteOnlyAfterTheLegatoTime)
{
    struct Case
    {
        juce::int64 samplesSinceStart;
        bool returns;
    };
    for (const auto& c : { Case{ 0, false }, Case{ 1024, false }, Case{ 1025, true }, Case{ 100000, true } })
    {
        on (60, 1, 100);
        // No audio runs here, so the sample count is set by hand, between the two presses because
        // the second one decides on it. The limit is exclusive: 1024 gives no return, 1025 does.
        instrument.samplesSinceNoteStart = c.samplesSinceStart;
        on (64, 1, 50);
        EXPECT_EQ (instrument.returnToHeldNote, c.returns);
        EXPECT_EQ (instrument.glideFromNote, 60);
        recorder.take();

        off (64);
        if (c.returns)
        {
            EXPECT_EQ (recorder.take(), (Events{ "-64@1", "-60@1", "+60@1", "e1" }));
            // The return plays with the velocity of the note that was let go.
            EXPECT_EQ (recorder.lastVelocity, juce::MPEValue::from7BitInt (50).as14BitInt());
        }
        else
        {
            EXPECT_EQ (recorder.take(), (Events{ "-64@1", "e1" }));
        }
        EXPECT_EQ (instrument.lastNoteNumber, c.returns ? 60.0 : 64.0);
        EXPECT_TRUE (instrument.noteHeld);

        off (60);
        EXPECT_FALSE (instrument.noteHeld);
        EXPECT_FALSE (instrument.returnToHeldNote);
        EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
        recorder.take();
    }
}

TEST_F (ZelMPEInstrumentTest, MonoNoteOnReleasesTheKeyBelowTheNewestHeldOne)
{
    on (63);
    on (64);
    // The key released is one semitone under the new one, 64 - 1 = 63, and it goes before the new
    // start is reported. In the second half 60 keeps sounding, since it is not that neighbour.
    EXPECT_EQ (recorder.take(), (Events{ "s1", "+63@1", "-63@1", "s2", "+64@1" }));

    off (64);
    off (63);
    recorder.take();
    on (60);
    on (64); // 63 does not sound: nothing is released
    EXPECT_EQ (recorder.take(), (Events{ "s1", "+60@1", "s2", "+64@1" }));
}

TEST_F (ZelMPEInstrumentTest, MonoInMpeModeNeverReturns)
{
    instrument.mpeMode = true;
    on (60, 2);
    // Well past the 1024 samples that allow a return outside MPE mode, so the mode alone prevents
    // it here.
    instrument.samplesSinceNoteStart = 5000;
    on (64, 3);
    EXPECT_FALSE (instrument.returnToHeldNote);
    EXPECT_EQ (instrument.referenceNote, 64);
    off (64, 3);
    EXPECT_EQ (recorder.take(), (Events{ "s1", "+60@2", "s2", "+64@3", "-64@3", "e1" }));
    EXPECT_TRUE (instrument.noteHeld);
}

TEST_F (ZelMPEInstrumentTest, HeldListHoldsEveryKeyWithoutGrowing)
{
    instrument.mono = false;
    for (int n = 0; n < 128; ++n)
        on (n);
    // Key 5 is already held, so the count stays at 128, one entry for each MIDI note number.
    on (5);
    EXPECT_EQ (instrument.getNumHeldNotes(), 128);
    for (int n = 127; n >= 0; --n)
        off (n);
    EXPECT_EQ (instrument.getNumHeldNotes(), 0);
    EXPECT_FALSE (instrument.noteHeld);
}

TEST_F (ZelMPEInstrumentTest, ResetNoteTrackingForgetsTheHeldKeys)
{
    on (60);
    instrument.samplesSinceNoteStart = 5000;
    on (64);
    instrument.resetNoteTracking();
    EXPECT_FALSE (instrument.noteHeld);
    EXPECT_EQ (instrument.getNumHeldNotes(), 0);
    // The flag set by the press of 64 is still true after the reset, whereas lifting the last key
    // clears it.
    EXPECT_TRUE (instrument.returnToHeldNote);
    recorder.take();
    on (67); // the only held key now: no legato release
    EXPECT_EQ (recorder.take(), (Events{ "s1", "+67@1" }));
}
