#include "synth/ZelMPESynthesiser.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A silent voice that keeps its note until the test ends it; its "players"
// take a restart request at the next render, as the real ones do.
struct FakeVoice : tessan::ZelMPESynthesiserVoice
{
    void noteStarted() override { ++starts; }
    void noteStopped (bool allowTailOff) override
    {
        if (!allowTailOff)
            clearCurrentNote();
    }
    void notePressureChanged() override { ++pressureChanges; }
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override { retriggerFlag = false; }
    using juce::MPESynthesiserVoice::renderNextBlock;
    void modWheelChanged (float value) override { wheel = value; }
    void polyAfterTouchChanged (float) override { ++afterTouches; }

    void finish() { clearCurrentNote(); }
    int note() const { return isActive() ? getCurrentlyPlayingNote().initialNote : -1; }

    int starts = 0;
    int afterTouches = 0;
    int pressureChanges = 0;
    float wheel = -1.0f;
};

struct Synth : tessan::ZelMPESynthesiser
{
    void pitchWheelUpdated (int value) override { wheelValues.push_back (value); }
    using tessan::ZelMPESynthesiser::findVoiceToSteal;
    std::vector<int> wheelValues;
};

class ZelMPESynthesiserTest : public ::testing::Test
{
protected:
    void build (int numVoices)
    {
        synth.enableLegacyMode (48);
        synth.setVoiceStealingEnabled (true);
        synth.setCurrentPlaybackSampleRate (44100.0);
        for (int i = 0; i < numVoices; ++i)
        {
            auto* v = new FakeVoice();
            fakes.push_back (v);
            synth.addVoice (v);
        }
    }

    // One block: the events at their positions, then the render.
    void play (const std::vector<juce::MidiMessage>& messages)
    {
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        juce::AudioBuffer<float> audio (2, 256);
        audio.clear();
        synth.renderNextBlock (audio, midi, 0, 256);
    }

    static juce::MidiMessage on (int note, int channel = 1)
    {
        return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100);
    }
    static juce::MidiMessage off (int note, int channel = 1)
    {
        return juce::MidiMessage::noteOff (channel, note, (juce::uint8) 0);
    }

    // The voice sounding the note, or -1.
    int voiceFor (int note) const
    {
        for (size_t i = 0; i < fakes.size(); ++i)
            if (fakes[i]->note() == note)
                return (int) i;
        return -1;
    }

    Synth synth;
    std::vector<FakeVoice*> fakes; // owned by the synthesiser
};
} // namespace

TEST_F (ZelMPESynthesiserTest, TwentyFourNotesTakeTwentyFourVoices)
{
    build (24);
    EXPECT_FALSE (synth.mono);
    std::vector<juce::MidiMessage> notes;
    for (int n = 0; n < 24; ++n)
        notes.push_back (on (40 + n));
    play (notes);
    for (int n = 0; n < 24; ++n)
        EXPECT_EQ (voiceFor (40 + n), n);
}

TEST_F (ZelMPESynthesiserTest, TwoNotesInOneSubBlockWithEveryVoiceBusyTakeTwoVoices)
{
    // Only the middle voice is unprotected: the first new note takes it, the
    // second must not take it again before the voice has restarted.
    build (3);
    play ({ on (60), on (64), on (72) });
    play ({ on (66), on (68) });
    const int a = voiceFor (66), b = voiceFor (68);
    EXPECT_EQ (a, 1);
    ASSERT_GE (b, 0);
    EXPECT_NE (a, b);
    EXPECT_EQ (voiceFor (60), 0);
}

TEST_F (ZelMPESynthesiserTest, StealingFollowsItsRulesInOrder)
{
    // Four voices start 60, 64, 67, 72 in that order; then the case's keys
    // go up and the case's voices are let go; the stolen voice for the new
    // note is the expected one.
    struct Case
    {
        const char* what;
        std::vector<int> released; // keys lifted, voices in release
        int newNote;
        int expectedVoice;
        bool pedal = false; // lifted keys are sustained instead
    };
    const Case cases[] = {
        { "same starting note first, even the lowest", {}, 60, 0 },
        { "same starting note first, even the highest", {}, 72, 3 },
        { "oldest released voice that is not protected", { 67, 64 }, 50, 1 },
        { "a released lowest note is not protected", { 60 }, 50, 0 },
        { "with every key held, the oldest between low and top", {}, 50, 1 },
        { "a sustained key before an older held one", { 67 }, 50, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fakes.clear();
        synth.clearVoices();
        build (4);
        synth.mpeMode = true; // the new note on its own channel
        play ({ on (60) });
        play ({ on (64) });
        play ({ on (67) });
        play ({ on (72) });
        if (c.pedal)
            play ({ juce::MidiMessage::controllerEvent (1, 64, 127) });
        for (int key : c.released)
            play ({ off (key) });
        play ({ on (c.newNote, 2) });
        EXPECT_EQ (fakes[(size_t) c.expectedVoice]->note(), c.newNote);
        EXPECT_EQ (synth.lastAssignedVoice, fakes[(size_t) c.expectedVoice]);
        synth.turnOffAllVoices (false);
        play ({ juce::MidiMessage::controllerEvent (1, 64, 0) });
    }
}

TEST_F (ZelMPESynthesiserTest, OnlyProtectedVoicesLeftGivesTheTopOne)
{
    build (2);
    play ({ on (60), on (72) });
    auto* voice = synth.findVoiceToSteal (
        juce::MPENote (1, 50, juce::MPEValue::from7BitInt (100), juce::MPEValue::centreValue(),
                       juce::MPEValue::minValue(), juce::MPEValue::centreValue()));
    EXPECT_EQ (voice, fakes[1]);
    EXPECT_FALSE (fakes[1]->retriggerFlag); // a protected voice is handed out untouched
    EXPECT_EQ (synth.lastAssignedVoice, nullptr);
}

TEST_F (ZelMPESynthesiserTest, OneVoicePlaysEveryNoteAndRestartsUnlessLegato)
{
    build (1);
    EXPECT_TRUE (synth.mono);
    EXPECT_TRUE (synth.instrument.mono);
    play ({ on (60) });
    EXPECT_FALSE (fakes[0]->retriggerFlag); // taken by the render
    // Events straight into the instrument: the flag is seen before a render clears it.
    synth.instrument.samplesSinceNoteStart = 2000;
    synth.instrument.processNextMidiEvent (on (64));
    EXPECT_EQ (fakes[0]->note(), 64);
    EXPECT_FALSE (fakes[0]->retriggerFlag); // legato: no restart
    EXPECT_EQ (synth.lastAssignedVoice, fakes[0]);
    synth.instrument.samplesSinceNoteStart = 10;
    synth.instrument.processNextMidiEvent (on (67));
    EXPECT_EQ (fakes[0]->note(), 67);
    EXPECT_TRUE (fakes[0]->retriggerFlag);
}

TEST_F (ZelMPESynthesiserTest, PolyAftertouchReachesNothing)
{
    // In an MPE zone JUCE would apply poly aftertouch on the master channel as pressure.
    build (2);
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15);
    synth.setZoneLayout (layout);
    synth.mpeMode = true;
    play ({ on (60) });
    play ({ juce::MidiMessage::aftertouchChange (1, 60, 100) });
    EXPECT_EQ (fakes[0]->afterTouches, 0);
    EXPECT_EQ (fakes[0]->pressureChanges, 0);
    EXPECT_EQ (fakes[0]->getCurrentlyPlayingNote().pressure, juce::MPEValue::minValue());

    play ({ juce::MidiMessage::channelPressureChange (1, 100) });
    EXPECT_EQ (fakes[0]->pressureChanges, 1);
}

TEST_F (ZelMPESynthesiserTest, PitchWheelReportedOnlyOutsideMpeMode)
{
    build (2);
    play ({ juce::MidiMessage::pitchWheel (1, 12000) });
    synth.mpeMode = true;
    play ({ juce::MidiMessage::pitchWheel (1, 3000) });
    EXPECT_EQ (synth.wheelValues, (std::vector<int>{ 12000 }));
}

TEST_F (ZelMPESynthesiserTest, ModWheelReachesEveryVoice)
{
    build (3);
    synth.modWheel (127, 0);
    for (auto* v : fakes)
        EXPECT_FLOAT_EQ (v->wheel, 1.0f);
    synth.modWheel (0, 0);
    for (auto* v : fakes)
        EXPECT_FLOAT_EQ (v->wheel, 0.0f);
}
