/*
 * Plays MIDI notes on starter instruments through the whole processor and inspects the rendered
 * samples. The shared fixture writes the starter library into the settings root before it builds
 * the processor, so the instruments are there to be found. Each test loads one, runs the message
 * loop until the load ends, prepares for playback and calls processBlock. Between them the tests
 * cover audible and finite output, independence from the device block size, and where events split
 * a block.
 */
#include "processor/ProcessorFixture.h"

#include "starter_library/StarterLibraryWriter.h"
#include "support/MessageLoop.h"

#include <cmath>

using namespace tavori::test;

namespace
{
// A processor on a settings root that holds the starter library.
class StarterLibraryFixture : public ProcessorFixture
{
protected:
    // The library must be on disk before build(). If the assertion fails, SetUp returns early and
    // GoogleTest skips the test body, so no test runs without a processor.
    void SetUp() override
    {
        const tavori::starter::StarterLibraryWriter writer (settingsRoot());
        const auto report = writer.write (false);
        ASSERT_EQ (report.outcome, tavori::starter::StarterLibraryWriter::Outcome::installed)
            << report.messages.joinIntoString ("\n");
        build();
    }

    // The first note and note step come from the same instrument definitions the writer uses. An
    // unknown name records a failure and returns a default value, since the fatal assertions
    // cannot be used in a function that returns something.
    static MultiSampleInfo infoFor (const juce::String& folderName)
    {
        for (const auto& instrument : tavori::starter::StarterLibraryWriter::makeInstruments())
            if (instrument->getFolderName() == folderName)
                return { instrument->getFirstNote(), instrument->getNoteStep() };
        ADD_FAILURE() << "no starter instrument " << folderName;
        return {};
    }

    // Loads a starter instrument and prepares for 44.1 kHz.
    bool loadInstrument (const juce::String& name)
    {
        auto& p = *processor;
        p.instrumentWave.loadMultiSample (p.instrumentFolder.getChildFile (name), infoFor (name));
        // Loading finishes while the message loop runs, so waiting without it would not do. After
        // 30 s the wait gives up and the caller gets false, as it does when the load ends in any
        // state but loaded.
        if (!runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 30000))
            return false;
        p.prepareToPlay (44100.0, 512);
        return p.instrumentWave.getLoadResult() == Wave::LoadResult::loaded;
    }
};

class ProcessorRenderTest : public StarterLibraryFixture, public ::testing::WithParamInterface<const char*>
{
};

class ProcessorSubBlockTest : public StarterLibraryFixture
{
};
} // namespace

TEST_P (ProcessorRenderTest, ANoteFromMidiSoundsThroughTheProcessor)
{
    auto& p = *processor;
    // The starter library is complete: found, and no download.
    EXPECT_TRUE (p.state.libraryFound.load());
    EXPECT_EQ (p.libraryDownloader, nullptr);
    EXPECT_FALSE (p.state.lfoNames.isEmpty());

    const juce::String name (GetParam());
    const auto folder = p.instrumentFolder.getChildFile (name);
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();
    p.instrumentWave.loadMultiSample (folder, infoFor (name));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 30000));
    ASSERT_EQ (p.instrumentWave.getLoadResult(), Wave::LoadResult::loaded);
    ASSERT_GT (p.instrumentWave.children.size(), 0);

    p.prepareToPlay (44100.0, 512);

    juce::MidiBuffer midi;
    // Only the first block carries the note. processBlock empties the MIDI buffer, which the loop
    // checks, so reusing it does not strike the note again in the other 39 blocks. Together they
    // cover 20480 samples, about 0.46 s.
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 0);
    double energy[2] = {};
    bool finite = true;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);
        EXPECT_TRUE (midi.isEmpty());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (ch, i);
                // Gathered into one flag so that a bad render reports once and not for thousands
                // of samples.
                finite = finite && std::isfinite (x);
                energy[ch] += (double) x * x;
            }
    }
    EXPECT_TRUE (finite);
    EXPECT_GT (energy[0], 1.0e-3);
    EXPECT_GT (energy[1], 1.0e-3);

    // A block without MIDI after the note-off still renders finite samples.
    midi.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
    juce::AudioBuffer<float> buffer (2, 512);
    p.processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
}

TEST_P (ProcessorRenderTest, ALongBlockSoundsAsTwoShorterOnes)
{
    const juce::String name (GetParam());
    // Renders a note in the given device block sizes; returns both channels.
    const auto renderInBlocks = [&] (std::initializer_list<int> sizes)
    {
        // Each rendering gets a fresh processor, so no voice or effect state from the previous one
        // can colour the comparison.
        processor.reset();
        auto& p = build();
        p.instrumentWave.loadMultiSample (p.instrumentFolder.getChildFile (name), infoFor (name));
        // A fatal assertion would not compile here, because the lambda returns a buffer.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return !p.instrumentWave.isBusy(); }, 30000));
        p.prepareToPlay (44100.0, 512);

        // The sizes passed in must add up to no more than 5000, or the copy below would run past
        // the end. Both calls use exactly 5000, far above the 512 given to prepareToPlay.
        juce::AudioBuffer<float> out (2, 5000);
        out.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 110), 10);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48), 4500);
        int offset = 0;
        for (int size : sizes)
        {
            juce::AudioBuffer<float> block (2, size);
            juce::MidiBuffer blockMidi;
            // The half-open range gives each event to exactly one block, with its time made
            // relative to that block. In the split run the note-off at 4500 lands in the second
            // block at 4500 - 4096 = 404.
            for (const auto m : midi)
                if (m.samplePosition >= offset && m.samplePosition < offset + size)
                    blockMidi.addEvent (m.getMessage(), m.samplePosition - offset);
            p.processBlock (block, blockMidi);
            EXPECT_TRUE (blockMidi.isEmpty());
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, offset, block, ch, 0, size);
            offset += size;
        }
        return out;
    };

    const auto whole = renderInBlocks ({ 5000 });
    const auto split = renderInBlocks ({ 4096, 904 });
    double energy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 5000; ++i)
        {
            ASSERT_TRUE (std::isfinite (whole.getSample (ch, i)));
            ASSERT_EQ (whole.getSample (ch, i), split.getSample (ch, i)) << ch << " " << i;
            energy += (double) whole.getSample (ch, i) * whole.getSample (ch, i);
        }
    // Two silent renderings would also be equal, so the note must be shown to have sounded.
    EXPECT_GT (energy, 1.0e-3);
}

TEST_F (ProcessorSubBlockTest, TheFirstSubBlockMayBeOneSampleLongTheOthersAtLeast128)
{
    auto& p = *processor;
    ASSERT_TRUE (loadInstrument ("keys soft tines"));

    // A centred pitch wheel changes nothing but splits the block. A note
    // handled inside a sub-block sounds from that sub-block's start.
    struct Case
    {
        const char* what;
        int wheelAt; // -1: none
        int noteAt;
        int soundFrom;
    };
    // With the wheel at 1, the second sub-block starts at 1. A note at 128 is only 127 samples
    // further on, too soon for another split, so it sounds from 1; at 129 the distance is 128 and
    // it gets its own sub-block. An event at 0 splits nothing, so the note at 50 still makes the
    // first split, which has no minimum length.
    const Case cases[] = {
        { "a note alone splits at its own time", -1, 50, 50 },
        { "after a one-sample first sub-block the note joins the next", 1, 50, 1 },
        { "127 samples after the split", 1, 128, 1 },
        { "128 samples after the split", 1, 129, 129 },
        { "an event at 0 leaves the first sub-block open", 0, 50, 50 },
    };
    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        if (c.wheelAt >= 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192), c.wheelAt);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), c.noteAt);
        juce::AudioBuffer<float> buffer (2, 512);
        p.processBlock (buffer, midi);

        // Stays -1 if the block is silent, and the lower bound below then fails, as every
        // soundFrom is above 0.
        int first = -1;
        for (int i = 0; i < buffer.getNumSamples() && first < 0; ++i)
            if (buffer.getSample (0, i) != 0.0f || buffer.getSample (1, i) != 0.0f)
                first = i;
        // The envelope may open at zero, so the sound shows within a few samples.
        EXPECT_GE (first, c.soundFrom) << c.what;
        EXPECT_LT (first, c.soundFrom + 8) << c.what;

        // The cases share one processor. Voices are cut without a tail, then up to 20 empty blocks
        // let the rest of the signal run out to exact zero; any remainder would be taken for the
        // next case's note.
        p.synth.turnOffAllVoices (false);
        bool silent = false;
        for (int block = 0; block < 20 && !silent; ++block)
        {
            juce::MidiBuffer none;
            juce::AudioBuffer<float> after (2, 512);
            p.processBlock (after, none);
            silent = after.getMagnitude (0, 512) == 0.0f;
        }
        ASSERT_TRUE (silent) << c.what;
    }
}

// GoogleTest does not accept spaces in parameter names, so "keys soft tines" becomes
// "keyssofttines".
INSTANTIATE_TEST_SUITE_P (StarterInstruments, ProcessorRenderTest,
                          ::testing::Values ("bass blakk rims 808", "keys soft tines"),
                          [] (const auto& instrument)
                          { return juce::String (instrument.param).removeCharacters (" ").toStdString(); });
