/*
 * Plays keys through a StepSequencer and compares the MIDI it hands back, message by message and
 * sample by sample, with lists worked out by hand. The usual path cuts key events at render times
 * into blocks, lets processMidiBlock replace each block's buffer with its output, and turns that
 * output back into Event values counted from the start of the render. Some tests instead drive a
 * block themselves under the sequencer's lock: startBlock first, then events and spans in the
 * order of their samples. Many cases use steps of 1000 samples at 44100 Hz, so onsets fall 1000
 * samples apart, counted from the first key.
 */
#include "dsp/StepSequencer.h"
#include "state/BPMAndTimeSignature.h"
#include "state/BeatFractionParameterType.h"
#include "state/ZelAudioParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

namespace
{
using Position = juce::AudioPlayHead::CurrentPositionInfo;
using tessan::StepSequencer;

// The order matters: operator<< uses the enumerator's value as an index into its table of names,
// so a new kind needs a name at the same place there.
enum class Kind
{
    on,
    off,
    controller,
    other
};

// One output message at its time in the whole render.
struct Event
{
    int time;
    Kind kind;
    int number;
    int value;

    // Comparing whole vectors of events rests on this. Nothing is tolerated: a note one sample
    // late or one velocity unit off counts as different.
    bool operator== (const Event& other) const
    {
        return time == other.time && kind == other.kind && number == other.number && value == other.value;
    }
};

// GoogleTest picks this up when a comparison fails and prints, for example, on(60, 100)@250 where
// it would otherwise dump raw bytes.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    static const char* names[] = { "on", "off", "cc", "other" };
    return os << names[(int) e.kind] << "(" << e.number << ", " << e.value << ")@" << e.time;
}

// The time counts from the start of the render, not of a block; the loops that fill the blocks
// subtract the block start.
struct Input
{
    int time;
    juce::MidiMessage message;
};

juce::MidiMessage on (int note, int velocity = 100)
{
    // The cast selects JUCE's overload taking a velocity of 0 to 127 rather than the one taking a
    // float from 0 to 1.
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

Event toEvent (const juce::MidiMessage& m, int time)
{
    // isNoteOn() is false for a note-on with velocity 0, and isNoteOff (true) accepts it, so such
    // a message is counted as a release, as MIDI defines it.
    if (m.isNoteOn())
        return { time, Kind::on, m.getNoteNumber(), m.getVelocity() };
    if (m.isNoteOff (true))
        return { time, Kind::off, m.getNoteNumber(), m.getVelocity() };
    if (m.isController())
        return { time, Kind::controller, m.getControllerNumber(), m.getControllerValue() };
    // For anything else the status byte and the first data byte stand in for number and value; a
    // message of one byte gets the value 0. A pitch bend therefore shows just its low seven bits
    // here.
    return { time, Kind::other, m.getRawData()[0], m.getRawDataSize() > 1 ? m.getRawData()[1] : 0 };
}

// The offset is the start of the block in the render: position 58 of a block starting at 192
// becomes time 250.
std::vector<Event> eventsOf (const juce::MidiBuffer& midi, int offset = 0)
{
    std::vector<Event> out;
    for (const auto metadata : midi)
        out.push_back (toEvent (metadata.getMessage(), offset + metadata.samplePosition));
    return out;
}

// Keeps the order of the input, so index i of the result is the i-th event of that kind in time.
std::vector<Event> only (Kind kind, const std::vector<Event>& events)
{
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == kind)
            out.push_back (e);
    return out;
}

// The pitches started, in output order. Repeats stay in the list, because the tests count how
// often a step sounds.
std::vector<int> notesOf (const std::vector<Event>& events)
{
    std::vector<int> out;
    for (const auto& e : only (Kind::on, events))
        out.push_back (e.number);
    return out;
}

// The remaining fields keep the defaults of the position's constructor.
Position playingAt (juce::int64 timeInSamples)
{
    Position p;
    p.isPlaying = true;
    p.timeInSamples = timeInSamples;
    return p;
}

// Gives each test a new pattern and sequencer, switched on, restarting with the first key, with a
// fixed random seed and steps of 1000 samples. Tests that loop over cases mostly build their own
// pair instead, so that held keys and the running clock of one case can't leak into the next.
class StepSequencerTest : public ::testing::Test
{
protected:
    StepSequencerTest()
    {
        sequencer.setEnabled (true);
        sequencer.setRetrigger (true);
        sequencer.setRandomSeed (1);
        setStepLength (1000);
    }

    // A speed whose rate gives exactly this many samples per step.
    void setStepLength (int samples)
    {
        // A step lasts 0.25 * sample rate / speed samples. At 44100 Hz, 1000 samples need a speed
        // of 11.025.
        sequencer.setSpeed (0.25 * sequencer.getSampleRate() / samples);
        // A fatal assertion returns from the function it stands in and so needs a void one. It
        // could not be written directly in the constructor.
        ASSERT_EQ (sequencer.getSamplesPerStep(), samples);
    }

    // Steps 0 .. count - 1, each playing the held note + its step index.
    void addRisingSteps (int count, float length = 0.5f)
    {
        // A step plays held note - row + 24, so row 24 - s raises the held key by s. With 60 held,
        // steps 0 to 3 play 60, 61, 62 and 63, and a pitch tells which step sounded.
        for (int s = 0; s < count; ++s)
            steps.addStep (s, 24 - s, length, false);
        sequencer.setNumSteps ((float) count);
    }

    // Renders `total` samples in blocks the way the processor does, the host
    // position advancing with the blocks; times in the result count from the
    // start of the render.
    std::vector<Event> render (int total, int blockSize, const std::vector<Input>& input,
                               const Position& position = {})
    {
        // The sequencer keeps its keys, clock and sounding notes between calls, so a second render
        // carries on from the first while its times start again at 0.
        std::vector<Event> out;
        for (int b = 0; b < total; b += blockSize)
        {
            // The last block is cut to what is left: 5000 samples in blocks of 4096 give 4096 and
            // 904. Input at or after the total is never sent.
            const int n = std::min (blockSize, total - b);
            juce::MidiBuffer midi;
            for (const auto& in : input)
                if (in.time >= b && in.time < b + n)
                    midi.addEvent (in.message, in.time - b);

            // The host time advances even for the default position, which is stopped; the playing
            // flag stays as given for the whole render.
            auto blockPosition = position;
            blockPosition.timeInSamples = position.timeInSamples + b;
            sequencer.processMidiBlock (midi, blockPosition, n);
            for (const auto& e : eventsOf (midi, b))
                out.push_back (e);
        }
        return out;
    }

    // Must stay declared before the sequencer, whose initialiser takes it: members are built in
    // the order of their declaration and destroyed in reverse.
    tessan::SequencerSteps steps;
    StepSequencer sequencer{ steps };
};

//==============================================================================
struct SpeedCase
{
    double sampleRate;
    double bpm;
    int numerator;
    int denominator;
    float normalisedSpeed;
    int samplesPerStep;
};

TEST_F (StepSequencerTest, StepLengthFollowsSpeedTempoAndSampleRate)
{
    // Worked for the first row: a quarter note at 120 bpm in 4/4 has the rate 120 / (4 * 60 *
    // 0.25) = 2, and 0.25 * 44100 / 2 = 5512.5, which rounds to the even 5512. In 6/8 the
    // denominator halves the rate to 1, hence 11025. The last row gives 5142.86 and rounds up to
    // 5143.
    const SpeedCase cases[] = {
        { 44100.0, 120.0, 4, 4, 0.42f, 5512 },  // "1/4"
        { 48000.0, 120.0, 4, 4, 0.42f, 6000 },  // "1/4"
        { 44100.0, 120.0, 4, 4, 0.1f, 22050 },  // "1/1"
        { 44100.0, 120.0, 6, 8, 0.42f, 11025 }, // "1/4" in 6/8
        { 44100.0, 90.0, 4, 4, 0.42f, 7350 },   // "1/4"
        { 96000.0, 140.0, 4, 4, 0.55f, 5143 },  // "1/8"
    };

    for (const auto& c : cases)
    {
        tessan::BPMAndTimeSignature tempo;
        tempo.stopTimer();
        tempo.setFromHost (c.bpm, c.numerator, c.denominator);
        tessan::ZelAudioParameter speed ("sspe", "Speed",
                                         new tessan::BeatFractionParameterType (0, tempo, 0.42f, false));
        speed.setValue (c.normalisedSpeed);

        // The speed's rate is the one the tempo snapshot gives for its note length.
        const auto snapshot = tempo.getSnapshot();
        const auto* type = dynamic_cast<tessan::BeatFractionParameterType*> (speed.getParameterType());
        // Fatal because the note lengths are read through this pointer just below; the cast gives
        // null if the parameter's type is another one.
        ASSERT_NE (type, nullptr);
        const double wholeNotes = type->noteLengths[type->getIndex()];
        EXPECT_FLOAT_EQ (speed.getRangedValue(),
                         (float) (snapshot.bpm / (snapshot.denominator * 60.0 * wholeNotes)));

        // The rate is set before the speed here; the next test shows that a later change of sample
        // rate also recomputes the step.
        sequencer.prepareToPlay (c.sampleRate);
        sequencer.setSpeed (speed.getRangedValue());
        EXPECT_EQ (sequencer.getSamplesPerStep(), c.samplesPerStep) << c.sampleRate << " " << c.bpm;
    }
}

TEST_F (StepSequencerTest, SampleRateChangeKeepsTheStepLengthInTimeAndBadRatesAreIgnored)
{
    sequencer.setSpeed (2.0);
    EXPECT_EQ (sequencer.getSamplesPerStep(), 5512);
    // The speed of 2 is kept, so the step still lasts 0.125 seconds: 6000 samples at 48000 Hz.
    sequencer.prepareToPlay (48000.0);
    EXPECT_EQ (sequencer.getSamplesPerStep(), 6000);
    sequencer.prepareToPlay (44100.0);
    EXPECT_EQ (sequencer.getSamplesPerStep(), 5512);

    // Zero, negative, infinite and undefined rates leave the last good step length in place, so no
    // division result from them reaches the clock.
    for (double rate : { 0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan ("") })
    {
        sequencer.setSpeed (rate);
        EXPECT_EQ (sequencer.getSamplesPerStep(), 5512) << rate;
    }
    // A tempo so high that a step would last no sample at all still moves on.
    sequencer.setSpeed (1.0e9);
    // 0.25 * 44100 / 1.0e9 rounds to 0; the length is held at 1 so that the clock can advance.
    EXPECT_EQ (sequencer.getSamplesPerStep(), 1);
}

struct BindingCase
{
    float value;
    int rounded;
};

TEST_F (StepSequencerTest, StepCountAndArpModeTakeTheNearestIntegerAndReachTheSteps)
{
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. The other values go to the
    // nearest integer, such as 0.6 to 1.
    const BindingCase cases[] = { { 16.0f, 16 }, { 2.5f, 2 }, { 3.5f, 4 }, { 4.49f, 4 }, { 0.6f, 1 } };
    for (const auto& c : cases)
    {
        sequencer.setNumSteps (c.value);
        sequencer.setArpMode (c.value);
        EXPECT_EQ (sequencer.getNumSteps(), c.rounded) << c.value;
        EXPECT_EQ (sequencer.getArpMode(), c.rounded) << c.value;
        // The mode and the humanize flag are also written through to the pattern object, not just
        // kept in the sequencer.
        EXPECT_EQ (steps.arpMode, c.rounded) << c.value;
    }

    sequencer.setHumanize (true);
    EXPECT_TRUE (steps.human);
    sequencer.setHumanize (false);
    EXPECT_FALSE (steps.human);
}

//==============================================================================
class StepSequencerBlockSizeTest : public StepSequencerTest, public ::testing::WithParamInterface<int>
{
};

// The key at 250 starts step 0, and the grid runs from there: 1250, 2250, 3250, 4250. A note lasts
// its length times 950 samples, rounded down, so 0.25 gives 237 and ends at 2487. Step 3 lasts
// 1900 and would end at 5150, after the render, so it has no note-off in the list; nor has the
// step at 4250.
TEST_P (StepSequencerBlockSizeTest, StepTimesAndNoteLengthsDoNotDependOnTheBlocks)
{
    steps.addStep (0, 24, 1.0f, false);
    steps.addStep (1, 24, 0.5f, false);
    steps.addStep (2, 12, 0.25f, false);
    steps.addStep (3, 36, 2.0f, false);
    sequencer.setNumSteps (4);

    const auto out = render (5000, GetParam(), { { 250, on (60) } });

    const std::vector<Event> expected = {
        { 250, Kind::on, 60, 100 },  { 1200, Kind::off, 60, 0 },  { 1250, Kind::on, 60, 100 },
        { 1725, Kind::off, 60, 0 },  { 2250, Kind::on, 72, 100 }, { 2487, Kind::off, 72, 0 },
        { 3250, Kind::on, 48, 100 }, { 4250, Kind::on, 60, 100 },
    };
    EXPECT_EQ (out, expected);
}

// 64, 100 and 512 cut across steps and notes at different places, 4096 leaves a short last block,
// and 8192 takes the render of 5000 samples in one block.
INSTANTIATE_TEST_SUITE_P (BlockSizes, StepSequencerBlockSizeTest,
                          ::testing::Values (64, 100, 512, 4096, 8192));

struct LengthCase
{
    int samplesPerStep;
    float length;
    int sounding;
};

// The product is cut, not rounded: 22050 * 0.95 = 20947.5 gives 20947.
TEST_F (StepSequencerTest, ANoteSoundsItsLengthTimesNinetyFivePercentOfAStep)
{
    const LengthCase cases[] = {
        { 22050, 1.0f, 20947 }, { 5512, 1.0f, 5236 }, { 6000, 0.25f, 1425 },
        { 1000, 0.5f, 475 },    { 1000, 3.0f, 2849 }, // 3 x 0.95 is just below 2.85 in doubles { 100, 0.01f,
                                                      // 0 },
    };
    for (const auto& c : cases)
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (true);
        s.setSpeed (0.25 * 44100.0 / c.samplesPerStep);
        pattern.addStep (0, 24, c.length, false);
        s.setNumSteps (1.0f);

        std::vector<Event> out;
        // Four steps and a block are enough for the note of three steps to end within the loop.
        // The key is never released, so the note-offs measured come from the note length and not
        // from a release.
        for (int b = 0; b < 4 * c.samplesPerStep + 512; b += 512)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent (on (60), 0);
            s.processMidiBlock (midi, {}, 512);
            for (const auto& e : eventsOf (midi, b))
                out.push_back (e);
        }
        const auto ons = only (Kind::on, out);
        const auto offs = only (Kind::off, out);
        ASSERT_FALSE (ons.empty());
        ASSERT_FALSE (offs.empty()) << c.samplesPerStep << " x " << c.length;
        // Later steps start the same pitch again while a long note still sounds, so the first
        // note-off has to be the first note's own end.
        EXPECT_EQ (offs[0].time - ons[0].time, c.sounding) << c.samplesPerStep << " x " << c.length;
    }
}

//==============================================================================
struct NoteCase
{
    int held;
    int row;
    int played; // 0: silent
};

// With 103 held, row 0 gives 103 - 0 + 24 = 127 and sounds; with 104 it gives 128 and is skipped.
// At the low end 25 on row 48 gives 1 and sounds, while 24 gives 0 and is silent, so the playable
// range is 1 to 127.
TEST_F (StepSequencerTest, StepPlaysHeldNoteMinusRowPlus24AndSkipsNotesOutsideTheMidiRange)
{
    const NoteCase cases[] = {
        { 60, 24, 60 }, { 60, 0, 84 }, { 60, 48, 36 }, { 103, 0, 127 }, { 104, 0, 0 },
        { 25, 48, 1 },  { 24, 48, 0 }, { 20, 48, 0 },  { 110, 0, 0 },
    };
    for (const auto& c : cases)
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (true);
        pattern.addStep (0, c.row, 0.5f, false);
        // This second note shows that the step ran even where the first one is silent. For row 24
        // both entries give the same pitch, and both are expected to sound.
        pattern.addStep (0, 24, 0.5f, false); // the held note itself, in the same step
        s.setNumSteps (1.0f);

        juce::MidiBuffer midi;
        midi.addEvent (on (c.held), 0);
        s.processMidiBlock (midi, {}, 256);

        std::vector<int> expected;
        if (c.played != 0)
            expected.push_back (c.played);
        expected.push_back (c.held);
        EXPECT_EQ (notesOf (eventsOf (midi)), expected) << c.held << " row " << c.row;
    }
}

//==============================================================================
struct ArpCase
{
    int mode;
    std::vector<int> pressed;
    std::vector<int> played;
};

// The step index, wrapped by the number of held keys, picks the key. Mode 4 runs up and then down
// with both end notes doubled, so three keys make a cycle of six: 60, 64, 67, 67, 64, 60. Modes 6
// and 12 behave like mode 2.
TEST_F (StepSequencerTest, ArpeggiatorModesPickTheHeldNotes)
{
    const ArpCase cases[] = {
        { 0, { 64, 60, 67 }, { 64, 60, 67, 64, 60, 67, 64, 60 } }, // "Played"
        { 1, { 64, 60, 67 }, { 64, 60, 67, 64, 60, 67, 64, 60 } },
        { 2, { 64, 60, 67 }, { 60, 64, 67, 60, 64, 67, 60, 64 } }, // "Up"
        { 3, { 64, 60, 67 }, { 67, 64, 60, 67, 64, 60, 67, 64 } }, // "Down"
        { 4, { 64, 60, 67 }, { 60, 64, 67, 67, 64, 60, 60, 64 } }, // "Up - Down"
        { 5, { 64, 60, 67 }, { 67, 64, 60, 60, 64, 67, 67, 64 } }, // "Down - Up"
        { 6, { 64, 60, 67 }, { 60, 64, 67, 60, 64, 67, 60, 64 } },
        { 12, { 64, 60, 67 }, { 60, 64, 67, 60, 64, 67, 60, 64 } },
        { 0, { 60, 60, 64 }, { 60, 60, 64, 60, 60, 64, 60, 60 } }, // a key pressed twice is listed twice
        { 2, { 64, 60, 64 }, { 60, 64, 64, 60, 64, 64, 60, 64 } },
        { 4, { 62 }, { 62, 62, 62, 62, 62, 62, 62, 62 } },
        { 5, { 62, 50 }, { 62, 50, 50, 62, 62, 50, 50, 62 } },
    };
    for (const auto& c : cases)
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (true);
        s.setSpeed (0.25 * 44100.0 / 1000);
        s.setArpMode ((float) c.mode);
        // Row 24 leaves the key's pitch unchanged, so the pitches played are exactly the keys
        // picked.
        for (int step = 0; step < 8; ++step)
            pattern.addStep (step, 24, 0.5f, false);
        s.setNumSteps (8.0f);

        std::vector<int> played;
        for (int b = 0; b < 8000; b += 500)
        {
            juce::MidiBuffer midi;
            // The keys share sample 0 and go in in the order listed, which is the order modes 0
            // and 1 play. All are held before step 0 runs.
            if (b == 0)
                for (int note : c.pressed)
                    midi.addEvent (on (note), 0);
            s.processMidiBlock (midi, {}, 500);
            for (int note : notesOf (eventsOf (midi)))
                played.push_back (note);
        }
        EXPECT_EQ (played, c.played) << "mode " << c.mode;
    }
}

//==============================================================================
TEST_F (StepSequencerTest, LastReleaseEndsEveryNoteAtItsPositionAndSendsAllNotesOff)
{
    steps.addStep (0, 24, 2.0f, false); // notes outlast their step
    sequencer.setNumSteps (1);

    const auto out =
        render (5000, 512, { { 0, on (60, 90) }, { 100, on (64) }, { 300, off (64) }, { 1500, off (60) } });

    const std::vector<Event> expected = {
        { 0, Kind::on, 60, 90 },     { 1000, Kind::on, 60, 90 },         { 1500, Kind::off, 60, 90 },
        { 1500, Kind::off, 60, 90 }, { 1500, Kind::controller, 123, 0 },
    };
    EXPECT_EQ (out, expected);
    EXPECT_EQ (sequencer.getNumPlayingNotes(), 0);
}

TEST_F (StepSequencerTest, ReleasesOfKeysNotHeldAreIgnoredUnlessNothingIsHeld)
{
    steps.addStep (0, 24, 0.1f, false);
    sequencer.setNumSteps (1);

    auto out = render (512, 512, { { 10, off (70) } });
    // With an empty list, even a release of an unknown key counts as the last one and sends
    // controller 123, All Notes Off. Once 60 is held, the same release has no effect.
    EXPECT_EQ (out, (std::vector<Event>{ { 10, Kind::controller, 123, 0 } }));

    out = render (512, 512, { { 0, on (60) }, { 200, off (70) } });
    EXPECT_TRUE (only (Kind::controller, out).empty());
    EXPECT_EQ (sequencer.getNumHeldNotes(), 1);
}

// The key is the step index modulo the number held, and the rising steps add the index: steps 0
// and 1 give 60 and 60 + 1. After the release two keys remain, so step 2 takes key 0 and plays 60
// + 2 = 62, and step 3 takes key 1 and plays 64 + 3 = 67.
TEST_F (StepSequencerTest, OneReleaseRemovesOneEntryOfAKeyPressedTwice)
{
    addRisingSteps (4);
    const auto out =
        render (4000, 512, { { 0, on (60) }, { 0, on (60) }, { 0, on (64) }, { 1500, off (60) } });

    // [60, 60, 64] for steps 0 and 1, then [60, 64] for steps 2 (index 0) and 3 (index 1).
    EXPECT_EQ (notesOf (out), (std::vector<int>{ 60, 61, 62, 67 }));
    ASSERT_EQ (sequencer.getNumHeldNotes(), 2);
    EXPECT_EQ (sequencer.getHeldNote (0), 60);
    EXPECT_EQ (sequencer.getHeldNote (1), 64);
}

TEST_F (StepSequencerTest, MessagesOtherThanNotesPassThroughAtTheirPositions)
{
    steps.addStep (0, 24, 0.5f, false);
    sequencer.setNumSteps (1);

    const juce::MidiMessage others[] = {
        juce::MidiMessage::pitchWheel (1, 12000),
        juce::MidiMessage::channelPressureChange (2, 77),
        juce::MidiMessage::controllerEvent (1, 7, 99),
        juce::MidiMessage::aftertouchChange (1, 60, 33),
    };
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    for (int i = 0; i < 4; ++i)
        midi.addEvent (others[i], 10 + 150 * i);
    sequencer.processMidiBlock (midi, {}, 512);

    int found = 0;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOnOrOff())
            continue;
        // Stops before the array of four is read past its end if the output holds an extra
        // message.
        ASSERT_LT (found, 4);
        EXPECT_EQ (metadata.samplePosition, 10 + 150 * found);
        // The raw bytes are compared because Event keeps just two of them, which would hide a
        // change in the second data byte.
        EXPECT_EQ (juce::MemoryBlock (m.getRawData(), (size_t) m.getRawDataSize()),
                   juce::MemoryBlock (others[found].getRawData(), (size_t) others[found].getRawDataSize()));
        ++found;
    }
    EXPECT_EQ (found, 4);
    EXPECT_EQ (notesOf (eventsOf (midi)), (std::vector<int>{ 60 }));
}

//==============================================================================
struct RetriggerCase
{
    bool retrigger;
    std::vector<int> played;
};

// In both cases the second key at 5500 starts a step at once instead of waiting for the grid at
// 6000, and the next ones follow at 6500 and 7500. Retrigger decides just which step that is: step
// 0, or step 2, where the silent clock had arrived.
TEST_F (StepSequencerTest, RetriggerRestartsAtStepZeroElseThePatternFollowsTheFreeRunningClock)
{
    const RetriggerCase cases[] = {
        { true, { 60, 61, 62, 60, 61, 62 } },
        { false,
          { 60, 61, 62, 62, 63, 60 } }, // the clock ran on through steps 3, 0, 1 while nothing was held
    };
    for (const auto& c : cases)
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (c.retrigger);
        s.setSpeed (0.25 * 44100.0 / 1000);
        for (int step = 0; step < 4; ++step)
            pattern.addStep (step, 24 - step, 0.5f, false);
        s.setNumSteps (4.0f);

        const Input input[] = { { 0, on (60) }, { 2500, off (60) }, { 5500, on (60) } };
        std::vector<Event> out;
        for (int b = 0; b < 8000; b += 512)
        {
            juce::MidiBuffer midi;
            for (const auto& in : input)
                if (in.time >= b && in.time < b + 512)
                    midi.addEvent (in.message, in.time - b);
            s.processMidiBlock (midi, {}, 512);
            for (const auto& e : eventsOf (midi, b))
                out.push_back (e);
        }

        EXPECT_EQ (notesOf (out), c.played) << c.retrigger;
        const auto ons = only (Kind::on, out);
        // Fatal, since the elements 3 and 5 are read next.
        ASSERT_EQ (ons.size(), 6u);
        EXPECT_EQ (ons[3].time, 5500);
        EXPECT_EQ (ons[5].time, 7500);
    }
}

//==============================================================================
TEST_F (StepSequencerTest, EventsOfLaterSpansLandAtTheirBlockPositions)
{
    steps.addStep (0, 24, 0.25f, false);
    sequencer.setNumSteps (1);
    const Position stopped;

    auto& lock = sequencer.getLock();
    // The block is driven in separate calls, so the lock is held across them. It is recursive, so
    // calls that take it again on this thread don't block.
    const std::lock_guard<std::recursive_mutex> sl (lock);
    sequencer.startBlock();
    sequencer.processSequencer (stopped, 0, 100);
    auto note = on (60, 127);
    // The stamp equals the end of the span just processed; the key then takes effect from the next
    // span.
    note.setTimeStamp (100);
    sequencer.handleMidiEvent (note);
    sequencer.processSequencer (stopped, 100, 300);
    auto bend = juce::MidiMessage::pitchWheel (1, 100);
    bend.setTimeStamp (400);
    sequencer.handleMidiEvent (bend);
    sequencer.processSequencer (stopped, 400, 112);

    const auto first = eventsOf (sequencer.getOutputMidi());
    ASSERT_EQ (first.size(), 3u);
    EXPECT_EQ (first[0], (Event{ 100, Kind::on, 60, 127 }));
    // 237 samples after the start: 0.25 * 950, rounded down.
    EXPECT_EQ (first[1], (Event{ 337, Kind::off, 60, 0 }));
    EXPECT_EQ (first[2].time, 400);

    // The block's copy of the pattern holds what a voice starting the note reads, in block positions.
    const auto& played = steps.getPlayingSteps()[0];
    EXPECT_EQ (played.note, 60);
    EXPECT_EQ (played.onTime, 100);
    EXPECT_EQ (played.offTime, 337);
    EXPECT_FLOAT_EQ (played.velocity, 1.0f);
    // The pattern being edited is left untouched: its note is still 0 although the copy holds the
    // pitch played.
    EXPECT_EQ (steps.steps[0]->note, 0);

    // Next block: the following step is 1000 samples after the first.
    sequencer.startBlock();
    sequencer.processSequencer (stopped, 0, 1024);
    EXPECT_EQ (eventsOf (sequencer.getOutputMidi()),
               (std::vector<Event>{ { 588, Kind::on, 60, 127 }, { 825, Kind::off, 60, 0 } }));
    EXPECT_EQ (sequencer.getNextStep(), 0);
}

// The second key joins too late for step 0, and step 1 is due at 1000, after the block, so 72
// never sounds in this render.
TEST_F (StepSequencerTest, EventsAtSampleZeroAndCloseTogetherAreHandledBeforeAnySequencing)
{
    addRisingSteps (4);
    // The key at 0 is taken before any sequencing (the first span needs one
    // sample); the key at 50 closes the span [0, 50), in which step 0 plays
    // the first key alone.
    auto out = render (512, 512, { { 0, on (60) }, { 50, on (72) } });
    EXPECT_EQ (out, (std::vector<Event>{ { 0, Kind::on, 60, 100 }, { 475, Kind::off, 60, 0 } }));

    // A block of no samples hands its events over without sequencing.
    juce::MidiBuffer midi;
    midi.addEvent (off (60), 0);
    midi.addEvent (off (72), 0);
    // The two releases give one All Notes Off, from the one that empties the list. There are no
    // note-offs because the note had already ended at 475.
    sequencer.processMidiBlock (midi, {}, 0);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event>{ { 0, Kind::controller, 123, 0 } }));
    EXPECT_EQ (sequencer.getNumHeldNotes(), 0);
}

//==============================================================================
struct HostCase
{
    juce::int64 hostStart;
    std::vector<Event> ons;
};

class StepSequencerHostTest : public StepSequencerTest, public ::testing::WithParamInterface<int>
{
};

// The step is the host time divided by the step length, wrapped to four steps. From 2500 the host
// stands in the middle of step 2, which sounds at once; step 3 follows at host time 3000, which is
// 500 in the render. From 3999 step 3 starts one sample before step 0.
TEST_P (StepSequencerHostTest, HostSyncedStepsFollowTheHostPositionOverEverySampleOfEverySpan)
{
    const HostCase cases[] = {
        { 2500,
          { { 0, Kind::on, 62, 100 },
            { 500, Kind::on, 63, 100 },
            { 1500, Kind::on, 60, 100 },
            { 2500, Kind::on, 61, 100 },
            { 3500, Kind::on, 62, 100 } } },
        { 0,
          { { 0, Kind::on, 60, 100 },
            { 1000, Kind::on, 61, 100 },
            { 2000, Kind::on, 62, 100 },
            { 3000, Kind::on, 63, 100 } } },
        { 3999, { { 0, Kind::on, 63, 100 }, { 1, Kind::on, 60, 100 }, { 1001, Kind::on, 61, 100 } } },
    };
    for (const auto& c : cases)
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (false);
        s.setSpeed (0.25 * 44100.0 / 1000);
        for (int step = 0; step < 4; ++step)
            pattern.addStep (step, 24 - step, 0.5f, false);
        s.setNumSteps (4.0f);

        // Pitch bends split the first blocks into several spans.
        const Input input[] = { { 0, on (60) },
                                { 300, juce::MidiMessage::pitchWheel (1, 0) },
                                { 700, juce::MidiMessage::pitchWheel (1, 1) } };
        // Both lengths stop before the next onset that the lists leave out; from 3999 that would
        // be at 2001.
        const int total = c.hostStart == 3999 ? 2000 : 4000;
        std::vector<Event> out;
        for (int b = 0; b < total; b += GetParam())
        {
            const int n = std::min (GetParam(), total - b);
            juce::MidiBuffer midi;
            for (const auto& in : input)
                if (in.time >= b && in.time < b + n)
                    midi.addEvent (in.message, in.time - b);
            s.processMidiBlock (midi, playingAt (c.hostStart + b), n);
            for (const auto& e : eventsOf (midi, b))
                out.push_back (e);
        }

        EXPECT_EQ (only (Kind::on, out), c.ons) << "host at " << c.hostStart;
        const auto offs = only (Kind::off, out);
        ASSERT_FALSE (offs.empty());
        // A note begun in the middle of a step still gets its full 475 samples and isn't cut to
        // the rest of the step.
        EXPECT_EQ (offs[0].time, c.ons[0].time + 475);
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, StepSequencerHostTest, ::testing::Values (64, 512, 4096));

// The default position is a stopped one, so the second block is where the stop is seen. That block
// is still sequenced: step 1 comes at 1000 - 512 = 488, and the notes are ended on the last
// sample, 511. Then the key list is emptied and the next step set back to 0.
TEST_F (StepSequencerTest, HostStopEndsTheNotesForgetsTheKeysAndRewinds)
{
    addRisingSteps (4);
    sequencer.setRetrigger (false);

    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    sequencer.processMidiBlock (midi, playingAt (0), 512);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event>{ { 0, Kind::on, 60, 100 }, { 475, Kind::off, 60, 0 } }));
    // The step after the one playing, as in free-running play.
    EXPECT_EQ (sequencer.getNextStep(), 1);

    midi.clear();
    sequencer.processMidiBlock (midi, {}, 512);
    EXPECT_EQ (eventsOf (midi), (std::vector<Event>{ { 488, Kind::on, 61, 100 },
                                                     { 511, Kind::off, 61, 100 },
                                                     { 511, Kind::controller, 123, 0 } }));
    EXPECT_EQ (sequencer.getNumHeldNotes(), 0);
    EXPECT_EQ (sequencer.getNextStep(), 0);
}

//==============================================================================
TEST_F (StepSequencerTest, HumanizeScalesVelocitiesByEightyToOneHundredPercentRepeatablyForASeed)
{
    addRisingSteps (16);
    // Sets the seed before each run so that runs can be compared. The release at 15999 comes after
    // the last step at 15000 and leaves no key held, so the next run starts again at step 0.
    const auto velocities = [this] (bool humanize, juce::int64 seed)
    {
        sequencer.setHumanize (humanize);
        sequencer.setRandomSeed (seed);
        std::vector<int> v;
        for (const auto& e :
             only (Kind::on, render (16000, 512, { { 0, on (60, 127) }, { 15999, off (60) } })))
            v.push_back (e.value);
        return v;
    };

    EXPECT_EQ (velocities (false, 3), std::vector<int> (16, 127));

    const auto humanized = velocities (true, 3);
    ASSERT_EQ (humanized.size(), 16u);
    for (int v : humanized)
    {
        // 0.8 * 127 = 101.6, so the lowest velocity allowed is 102.
        EXPECT_GE (v, juce::roundToInt (0.8f * 127.0f));
        EXPECT_LE (v, 127);
    }
    // Also requires that the velocities differ among themselves; one constant factor for the whole
    // run would meet the range check.
    EXPECT_NE (*std::min_element (humanized.begin(), humanized.end()),
               *std::max_element (humanized.begin(), humanized.end()));
    EXPECT_EQ (velocities (true, 3), humanized);

    for (const auto& step : steps.getPlayingSteps())
    {
        EXPECT_GE (step.velocity, 0.8f);
        EXPECT_LE (step.velocity, 1.0f);
    }
}

//==============================================================================
TEST_F (StepSequencerTest, PlaysThePublishedPatternWhileTheEditorHoldsTheStepsLock)
{
    steps.addStep (0, 24, 0.5f, false);
    sequencer.setNumSteps (1);

    std::atomic<bool> locked{ false };
    std::atomic<bool> done{ false };
    std::thread editor (
        [&]
        {
            const std::lock_guard<std::recursive_mutex> sl (steps.getLock());
            locked = true;
            while (!done)
                std::this_thread::yield();
        });
    // Rendering before the lock is taken would prove nothing, so the test waits for the flag.
    while (!locked)
        std::this_thread::yield();

    // Waiting on the editor's lock here would never return.
    const auto out = render (2048, 512, { { 0, on (60) } });
    // Has to come before the join, because the other thread loops until it sees this flag.
    done = true;
    editor.join();

    EXPECT_EQ (notesOf (out), (std::vector<int>{ 60, 60, 60 }));
}

// One thread switches while this one plays, so the number of keys held at any moment isn't
// predictable. During the race just the bounds are checked; the exact list is checked after the
// join, when no other thread touches the sequencer.
TEST_F (StepSequencerTest, SwitchingOnAndOffWhileTheAudioThreadTakesNotesLeavesAnEmptyList)
{
    steps.addStep (0, 24, 0.5f, false);
    sequencer.setNumSteps (1);
    const Position stopped;

    std::atomic<bool> start{ false };
    std::thread messageThread (
        [&]
        {
            while (!start)
                std::this_thread::yield();
            for (int i = 0; i < 2000; ++i)
            {
                sequencer.setEnabled (false);
                sequencer.setEnabled (true);
            }
        });

    start = true;
    int mostHeld = 0;
    for (int block = 0; block < 2000; ++block)
    {
        juce::MidiBuffer midi;
        // Presses stay within 36 to 95: the first is at most 36 + 59 and the second at most 40 +
        // 49. A value outside that range in the list would be a torn or stale entry.
        midi.addEvent (on (36 + block % 60), 0);
        midi.addEvent (on (40 + block % 50), 200);
        if (block % 3 == 0)
            midi.addEvent (off (36 + block % 60), 300);
        // The answer may be out of date by the next line, since the other thread can switch in
        // between; processing has to cope with that.
        if (sequencer.isEnabled())
            sequencer.processMidiBlock (midi, stopped, 256);
        mostHeld = std::max (mostHeld, sequencer.getNumHeldNotes());
    }
    // The other thread's last call switches on, so after the join the enabled state is certain.
    messageThread.join();
    ASSERT_TRUE (sequencer.isEnabled());

    EXPECT_LE (mostHeld, StepSequencer::maxHeldNotes);
    for (int i = 0; i < sequencer.getNumHeldNotes(); ++i)
    {
        EXPECT_GE (sequencer.getHeldNote (i), 36);
        EXPECT_LT (sequencer.getHeldNote (i), 96);
    }

    // A switch asks for an empty list: the next block starts from it.
    sequencer.setEnabled (false);
    sequencer.setEnabled (true);
    juce::MidiBuffer midi;
    midi.addEvent (on (72), 0);
    sequencer.processMidiBlock (midi, stopped, 256);
    // Exactly one key, however many the race had left, shows that the old ones were dropped before
    // the new one was added.
    ASSERT_EQ (sequencer.getNumHeldNotes(), 1);
    EXPECT_EQ (sequencer.getHeldNote (0), 72);

    // So does a new sample rate.
    sequencer.prepareToPlay (48000.0);
    midi.clear();
    midi.addEvent (on (74), 0);
    sequencer.processMidiBlock (midi, stopped, 256);
    ASSERT_EQ (sequencer.getNumHeldNotes(), 1);
    EXPECT_EQ (sequencer.getHeldNote (0), 74);
}

// The same key is pressed 20 times more than the list can hold. Repeats take an entry each, so the
// list fills up and stays at its limit.
TEST_F (StepSequencerTest, HeldNotesBeyondTheReservedListAreDropped)
{
    steps.addStep (0, 24, 0.5f, false);
    sequencer.setNumSteps (1);
    juce::MidiBuffer midi;
    for (int i = 0; i < StepSequencer::maxHeldNotes + 20; ++i)
        midi.addEvent (on (60), 0);
    sequencer.processMidiBlock (midi, {}, 256);
    EXPECT_EQ (sequencer.getNumHeldNotes(), StepSequencer::maxHeldNotes);
}

//==============================================================================
TEST_F (StepSequencerTest, HeldNoteListTriggersPlayTheStepAndEndWithAllNotesOffOnly)
{
    // The triggers come without a key in the sequencer's own list, so the step
    // transposes note 0: row 0 plays 24.
    steps.addStep (0, 0, 0.5f, false);
    sequencer.setNumSteps (1);
    auto& list = sequencer.getHeldMidiNotesList();
    ASSERT_EQ (list.getListener(), &sequencer);

    const std::lock_guard<std::recursive_mutex> sl (sequencer.getLock());
    sequencer.startBlock();
    auto down = on (62, 64);
    down.setTimeStamp (200);
    list.handleNote (down);
    EXPECT_EQ (eventsOf (sequencer.getOutputMidi()), (std::vector<Event>{ { 200, Kind::on, 24, 64 } }));
    EXPECT_EQ (sequencer.getNumPlayingNotes(), 1);

    auto up = off (62);
    up.setTimeStamp (300);
    list.handleNote (up);
    EXPECT_EQ (eventsOf (sequencer.getOutputMidi()),
               (std::vector<Event>{ { 200, Kind::on, 24, 64 }, { 300, Kind::controller, 123, 0 } }));
    EXPECT_EQ (sequencer.getNumPlayingNotes(), 0);
}
} // namespace

namespace
{
// The trigger at 5000 is kept until the block that contains it. Blocks start at multiples of 1024,
// so it sounds in the one at 4096, at position 904, and ends 475 samples later in the next. There
// is one onset in 8192 samples because the sequencer's own key list is empty and the running steps
// have nothing to play.
TEST_F (StepSequencerTest, ATriggeredStepBeyondItsSpanStartsOnTimeInALaterBlock)
{
    steps.addStep (0, 0, 0.5f, false);
    sequencer.setNumSteps (1);
    const Position stopped;
    const std::lock_guard<std::recursive_mutex> sl (sequencer.getLock());

    std::vector<Event> out;
    for (int b = 0; b < 8192; b += 1024)
    {
        sequencer.startBlock();
        if (b == 0)
        {
            auto down = on (60, 127);
            down.setTimeStamp (5000); // past the trigger's span of 4096
            sequencer.getHeldMidiNotesList().handleNote (down);
            EXPECT_TRUE (sequencer.getOutputMidi().isEmpty());
        }
        sequencer.processSequencer (stopped, 0, 1024);
        for (const auto& e : eventsOf (sequencer.getOutputMidi(), b))
            out.push_back (e);
    }
    EXPECT_EQ (out, (std::vector<Event>{ { 5000, Kind::on, 24, 127 }, { 5475, Kind::off, 24, 0 } }));

    // The last key up drops a note still waiting to start.
    sequencer.startBlock();
    // The messages are handled in this order, not by time stamp: 60 goes up, 61 is booked for
    // 4500, then 61 goes up at 10 and cancels it. The binding is a copy because the list's
    // elements are const and the stamp has to be set.
    for (auto [message, time] :
         { std::pair (off (60), 0), std::pair (on (61), 4500), std::pair (off (61), 10) })
    {
        message.setTimeStamp (time);
        sequencer.getHeldMidiNotesList().handleNote (message);
    }
    sequencer.processSequencer (stopped, 0, 1024);
    EXPECT_EQ (eventsOf (sequencer.getOutputMidi()),
               (std::vector<Event>{ { 0, Kind::controller, 123, 0 }, { 10, Kind::controller, 123, 0 } }));
    sequencer.startBlock();
    // The note booked for 4500 would be at 4500 - 1024 = 3476 in this block, so an empty output
    // shows it was dropped and not just delayed.
    sequencer.processSequencer (stopped, 0, 8192);
    EXPECT_TRUE (sequencer.getOutputMidi().isEmpty());
}
} // namespace

TEST_F (StepSequencerTest, AfterTheFirstSplitEventsCloserThan128SamplesShareASpan)
{
    // Steps every 350 samples; a controller at 300 makes the first split, and
    // the key's release follows it. Only a release 128 samples or more after
    // the split closes a span of its own, in which step 1 (at 350) still plays.
    struct Case
    {
        int releaseAt;
        std::vector<int> onTimes;
    };
    // A release at 427 is 127 samples after the split, so it is handled before the span from 300
    // is sequenced, and step 1 at 350 finds no key. At 428 the span [300, 428) is played first and
    // step 1 sounds. A release at 400 thus silences a step that came before it.
    for (const auto& c :
         { Case{ 400, { 0 } }, Case{ 427, { 0 } }, Case{ 428, { 0, 350 } }, Case{ 450, { 0, 350 } } })
    {
        tessan::SequencerSteps pattern;
        StepSequencer s (pattern);
        s.setEnabled (true);
        s.setRetrigger (true);
        s.setSpeed (0.25 * s.getSampleRate() / 350);
        ASSERT_EQ (s.getSamplesPerStep(), 350);
        for (int step = 0; step < 4; ++step)
            pattern.addStep (step, 24 - step, 0.5f, false);
        s.setNumSteps (4.0f);

        juce::MidiBuffer midi;
        midi.addEvent (on (60), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 64), 300);
        midi.addEvent (off (60), c.releaseAt);
        s.processMidiBlock (midi, {}, 512);

        std::vector<int> onTimes;
        for (const auto& e : only (Kind::on, eventsOf (midi)))
            onTimes.push_back (e.time);
        EXPECT_EQ (onTimes, c.onTimes) << "release at " << c.releaseAt;
        // The controller passes through at its own time either way.
        EXPECT_EQ (only (Kind::controller, eventsOf (midi)).front().time, 300) << c.releaseAt;
    }
}
