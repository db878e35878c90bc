/*
 * Plays MIDI notes through the whole synthesiser offline and checks pitch, level, silence after
 * release, voice stealing, mono legato and MPE channels. One sine sample is written for the suite;
 * each test gets a fresh fixture and must call build, which loads that sample and adds the voices,
 * before it renders. Rendering appends to a recording per channel. The measuring helpers read the
 * last samples of that recording, while the note helpers ask the voices what they are playing.
 */
#include "DravikMPESynthesiser.h"
#include "DravikVoice.h"
#include "Identifiers.h"
#include "ParameterTables.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tavori::test;

namespace
{
struct EditedListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// The engine as the processor builds it, with a one-sample sine instrument
// (440 Hz, rooted at note 69) and voices that render from MIDI offline.
struct Rig : TestProcessor
{
    Rig()
    {
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
        state.matrixState->firstGlobalDestination = 19;
        tables.addVoiceParameters (LAYERALL);
        tables.addGlobalParameters();
    }
    EditedListener listener;
    // Takes the listener's address; being declared after the listener, the tables are destroyed
    // before it.
    ParameterTables tables{ state, &listener };
};

class SynthRenderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        const auto dir = folder->getChildFile ("Sine");
        ASSERT_TRUE (dir.createDirectory());
        // 44100 * 4 gives 176400 samples. The longest test renders 4096 + 4096 + 44544 = 52736, so
        // the silence it finds comes from the release and not from the end of the sample.
        ASSERT_TRUE (
            writeSampleFile (dir.getChildFile ("1.tessan"), SampleFormat::wav, 2, 44100.0, 44100 * 4));
    }
    static void TearDownTestSuite() { folder.reset(); }

    // Has to stay void, because the ASSERT macros return from the function they stand in. Only
    // instrumentWave is given a sample.
    void build (int numVoices, double sampleRate = 44100.0)
    {
        instrumentWave.loadMultiSample (folder->getChildFile ("Sine"), MultiSampleInfo{ 69, 3 });
        // Loading goes on after the call returns, so the message loop runs until the wave is idle;
        // voices are added only once its single child exists.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return !instrumentWave.isBusy(); }, 20000));
        ASSERT_EQ (instrumentWave.children.size(), 1);

        synth.enableLegacyMode (48);
        synth.setVoiceStealingEnabled (true);
        synth.setMinimumRenderingSubdivisionSize (128, false);
        synth.setReleaseWave (&releaseWave);
        synth.bindState (rig.state);
        synth.bindVoiceParameters (&rig.state);
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (new DravikVoice (rig.state, sampleLayerWave, instrumentWave, releaseWave));
        synth.setCurrentPlaybackSampleRate (sampleRate);
        // frequency() turns sample distances into hertz with this, so it must match the rate given
        // to the synthesiser.
        rate = sampleRate;
    }

    void set (const juce::String& id, float normalised)
    {
        rig.state.getParameter (id)->setValue (normalised);
    }

    // Renders blocks of 512 with the events at the start of the first one;
    // appends what it renders to `recorded`.
    void render (int numSamples, std::initializer_list<juce::MidiMessage> events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& m : events)
            midi.addEvent (m, 0);
        // Renders whole blocks, so the length is rounded up to a multiple of 512: 44100 becomes 87
        // blocks, or 44544 samples.
        for (int done = 0; done < numSamples; done += 512)
        {
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            synth.renderNextBlock (block, midi, 0, 512);
            // Without this the same events would be played again in each later block.
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                recorded[ch].insert (recorded[ch].end(), block.getReadPointer (ch),
                                     block.getReadPointer (ch) + 512);
        }
    }

    // Frequency from the upward zero crossings of the recorded tail.
    double frequency (int channel, int lastSamples) const
    {
        const auto& x = recorded[channel];
        // The tail must not be longer than the recording, or this unsigned subtraction wraps
        // round.
        const size_t from = x.size() - (size_t) lastSamples;
        double firstCrossing = -1.0, lastCrossing = -1.0;
        int crossings = 0;
        for (size_t i = from + 1; i < x.size(); ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Interpolates linearly between the two samples: -0.25 followed by 0.75 crosses
                // zero a quarter of a sample after i - 1.
                const double t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
                if (firstCrossing < 0.0)
                    firstCrossing = t;
                lastCrossing = t;
                ++crossings;
            }
        }
        // n crossings enclose n - 1 periods; fewer than two leave no period to measure and give 0.
        return crossings < 2 ? 0.0 : (crossings - 1) * rate / (lastCrossing - firstCrossing);
    }

    float peak (int channel, int lastSamples) const
    {
        const auto& x = recorded[channel];
        float p = 0.0f;
        for (size_t i = x.size() - (size_t) lastSamples; i < x.size(); ++i)
            p = std::max (p, std::abs (x[i]));
        return p;
    }

    // Two voices on the same pitch appear once in the set, so tests also use activeVoices where
    // the number of voices matters.
    std::set<int> soundingNotes() const
    {
        std::set<int> notes;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* v = synth.getVoice (i); v->isActive())
                notes.insert (v->getCurrentlyPlayingNote().initialNote);
        return notes;
    }

    int activeVoices() const
    {
        int n = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            n += synth.getVoice (i)->isActive() ? 1 : 0;
        return n;
    }

    static juce::MidiMessage on (int note, int velocity = 100)
    {
        return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity);
    }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note, (juce::uint8) 64); }

    static std::unique_ptr<TempFolder> folder;
    Rig rig;
    Wave sampleLayerWave, instrumentWave, releaseWave;
    // Declared after the rig and the waves, so it is destroyed before the objects its voices were
    // built with.
    DravikMPESynthesiser synth;
    double rate = 44100.0;
    std::vector<float> recorded[2];
};

std::unique_ptr<TempFolder> SynthRenderTest::folder;
} // namespace

TEST_F (SynthRenderTest, NoteSixtyNineSoundsAt440HzInStereo)
{
    for (double hostRate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (hostRate);
        // Both passes share one fixture; without this the second would run with eight voices.
        synth.clearVoices();
        recorded[0].clear();
        recorded[1].clear();
        build (4, hostRate);
        render (8192, { on (69) });
        for (int ch = 0; ch < 2; ++ch)
        {
            // At 48 kHz the sample must be resampled: stepping through it one sample at a time
            // would give 440 x 48000 / 44100 = 478.9 Hz.
            EXPECT_NEAR (frequency (ch, 4096), 440.0, 0.5) << "channel " << ch;
            EXPECT_GT (peak (ch, 4096), 0.01f) << "channel " << ch;
        }
        EXPECT_EQ (soundingNotes(), (std::set<int>{ 69 }));
        synth.turnOffAllVoices (false);
    }
}

TEST_F (SynthRenderTest, TwentyFourNotesTakeTwentyFourVoices)
{
    // As many voices as notes, so no note may push out another even though stealing is enabled.
    build (24);
    juce::MidiBuffer midi;
    std::set<int> expected;
    for (int n = 0; n < 24; ++n)
    {
        midi.addEvent (on (40 + n), 0);
        expected.insert (40 + n);
    }
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    synth.renderNextBlock (block, midi, 0, 512);
    EXPECT_EQ (activeVoices(), 24);
    EXPECT_EQ (soundingNotes(), expected);
}

TEST_F (SynthRenderTest, NoteOffEndsInSilenceAfterTheRelease)
{
    build (4);
    rig.state.getParameter (ENV_RELEASE)->setValue (0.1f); // 0.1 s after the square-root mapping
    render (4096, { on (69) });
    EXPECT_GT (peak (0, 1024), 0.01f);
    render (4096, { off (69) }); // the tail: still sounding at first
    // The window is exactly the 4096 samples rendered since the note-off, so the held part cannot
    // satisfy it.
    EXPECT_GT (peak (0, 4096), 0.01f);
    render (44100);
    EXPECT_EQ (peak (0, 8192), 0.0f);
    EXPECT_EQ (peak (1, 8192), 0.0f);
    EXPECT_EQ (activeVoices(), 0);
}

TEST_F (SynthRenderTest, TwoNotesInOneSubBlockWithEveryVoiceBusyTakeTwoVoices)
{
    build (3);
    render (1024, { on (60), on (64), on (72) });
    // Both notes arrive at the same sample. If the second took the voice just given to the first,
    // 66 would be missing although three voices were still active.
    render (1024, { on (66), on (68) });
    const auto notes = soundingNotes();
    EXPECT_TRUE (notes.count (66) == 1 && notes.count (68) == 1) << notes.size();
    EXPECT_EQ (activeVoices(), 3);
}

TEST_F (SynthRenderTest, MonoLegatoReturnsToTheHeldNote)
{
    build (1);
    ASSERT_TRUE (synth.mono);
    auto* voice = synth.getZelVoice (0);
    render (2048, { on (60) });
    render (512, { on (64, 40) }); // more than 1024 samples after 60 started
    EXPECT_EQ (soundingNotes(), (std::set<int>{ 64 }));
    EXPECT_TRUE (synth.instrument.returnToHeldNote);
    // 60 was never released, so letting go of 64 brings it back. 60 was struck at 100 and 64 at
    // 40, which tells the two velocities apart below.
    render (512, { off (64) });
    EXPECT_EQ (soundingNotes(), (std::set<int>{ 60 }));
    // The return takes the velocity of the note let go.
    EXPECT_EQ (voice->getCurrentlyPlayingNote().noteOnVelocity, juce::MPEValue::from7BitInt (40));
}

TEST_F (SynthRenderTest, MpeNotesKeepTheirChannels)
{
    build (4);
    juce::MPEZoneLayout layout;
    // Channel 1 is the master and the 15 members are channels 2 to 16, so the notes on 3 and 4
    // each have a member channel.
    layout.setLowerZone (15, 48, 2);
    synth.setZoneLayout (layout);
    synth.mpeMode = true;
    render (8192, { juce::MidiMessage::noteOn (3, 69, (juce::uint8) 100),
                    juce::MidiMessage::noteOn (4, 76, (juce::uint8) 100) });
    std::set<int> channels;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        if (auto* v = synth.getVoice (i); v->isActive())
            channels.insert (v->getCurrentlyPlayingNote().midiChannel);
    EXPECT_EQ (channels, (std::set<int>{ 3, 4 }));
    EXPECT_EQ (soundingNotes(), (std::set<int>{ 69, 76 }));
    EXPECT_GT (peak (0, 4096), 0.01f);
}
