/*
 * Builds a small sampler instrument, a modulation matrix, a synthesiser with eight voices and a
 * step sequencer around one shared state, then renders on a second thread while the test thread
 * edits that state. Rendering takes the processor's callback lock for each block; the edit loop
 * takes no lock itself. After the edits the test waits until more than 100 blocks have been
 * rendered, then stops and joins the audio thread before it reads the result.
 */
#include "DravikMPESynthesiser.h"
#include "DravikVoice.h"
#include "Identifiers.h"
#include "ParameterTables.h"
#include "dsp/StepSequencer.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace tavori::test;

namespace
{
struct NoListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};
} // namespace

// The message thread moves parameters, edits matrix rows and sequencer steps
// while the audio thread renders the sequencer and the synthesiser: nothing
// may race (this runs under ThreadSanitizer in CI) and the output stays finite.
TEST (EngineConcurrencyStress, EditingWhileRendering)
{
    TempFolder folder;
    const auto instrumentFolder = folder.getChildFile ("Sine");
    ASSERT_TRUE (instrumentFolder.createDirectory());
    ASSERT_TRUE (
        writeSampleFile (instrumentFolder.getChildFile ("1.tessan"), SampleFormat::wav, 2, 44100.0, 44100));

    TestProcessor processor;
    auto& state = processor.state;
    std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
    state.matrixState = std::make_unique<tessan::ModulationMatrixState> (processor, *names);
    state.matrixState->firstGlobalDestination = 19;
    NoListener listener;
    ParameterTables tables (state, &listener);
    tables.addVoiceParameters (LAYERALL);
    tables.addGlobalParameters();

    // Only the instrument is loaded; the other two waves stay empty. All three are declared before
    // the synthesiser, so they outlive the voices built on them.
    Wave sampleLayer, instrument, release;
    instrument.loadMultiSample (instrumentFolder, MultiSampleInfo{ 60, 3 });
    // Loading goes on after the call returns, so the message loop has to run until the wave is
    // idle before a voice plays it.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return !instrument.isBusy(); }, 20000));

    DravikMPESynthesiser synth;
    synth.enableLegacyMode (48);
    synth.setVoiceStealingEnabled (true);
    synth.setMinimumRenderingSubdivisionSize (128, false);
    synth.setReleaseWave (&release);
    synth.bindState (state);
    synth.bindVoiceParameters (&state);
    for (int i = 0; i < 8; ++i)
        synth.addVoice (new DravikVoice (state, sampleLayer, instrument, release));
    synth.setCurrentPlaybackSampleRate (44100.0);

    tessan::StepSequencer sequencer (state.sequencerSteps);
    sequencer.prepareToPlay (44100.0);
    sequencer.setSpeed (8.0);
    sequencer.setEnabled (true);

    std::atomic<bool> stop{ false }, finite{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> out (2, 256);
            juce::AudioPlayHead::CurrentPositionInfo position;
            // Suspended passes count towards the 20000 as well, while blocks counts rendered ones
            // only.
            for (int block = 0; !stop.load() && block < 20000; ++block)
            {
                juce::MidiBuffer midi;
                // A note starts every 50 blocks and is released 40 blocks later, leaving 10 for
                // its tail. Notes climb from 48 to 71 and wrap: block 50 plays 49, block 1200
                // plays 48 again.
                if (block % 50 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block / 50) % 24, (juce::uint8) 100),
                                   0);
                if (block % 50 == 40)
                    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

                // The suspended flag is read under the lock, so a suspension cannot begin between
                // the check and the rendering.
                const juce::ScopedLock sl (processor.getCallbackLock());
                if (processor.isSuspended())
                    continue;
                out.clear();
                // The sequencer gets the buffer before the synthesiser, so any event it adds
                // sounds in the same block.
                sequencer.processMidiBlock (midi, position, 256);
                synth.renderNextBlock (out, midi, 0, 256);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (out.getSample (ch, i)))
                            finite = false;
                ++blocks;
            }
        });

    const juce::String ids[] = { FILTER_CUTOFF, FILTER_RES, FILTER_TYPE, LFO1_SPEED, LFO2_GAIN,   ENV_ATTACK,
                                 ENV1_DECAY,    VOLUME,     PORTAMENTO,  MOD_WHEEL,  PITCH_WHEEL, SEQ_SWING };
    // The fixed seed repeats the same edits on each run; only their timing against the audio
    // thread varies.
    juce::Random random (11);
    auto& matrix = *state.matrixState;
    for (int edit = 0; edit < 3000; ++edit)
    {
        state.getParameter (ids[random.nextInt ((int) std::size (ids))])->setValue (random.nextFloat());
        if (edit % 5 == 0)
        {
            // Rows run from 0 to 31, sources from 1 to 8 and destinations from 1 to 62; index 0 is
            // never drawn for a source or destination.
            const int row = random.nextInt (32);
            const int source = 1 + random.nextInt (8);
            const int dest = 1 + random.nextInt (62);
            matrix.setRow (row, source, dest, matrix.sourceNames[source], matrix.destinationNames[dest]);
        }
        if (edit % 7 == 0)
            matrix.setRowEnabled (random.nextInt (32), random.nextBool());
        // The pages write row amounts straight into the rows.
        matrix.getRow (random.nextInt (32))->modAmt = random.nextFloat() * 2.0f - 1.0f;
        if (edit % 3 == 0)
            state.sequencerSteps.addStep (random.nextInt (32), random.nextInt (49), 1.0f, random.nextBool());
        // Pass 0 adds a step before this first delete.
        if (edit % 11 == 0)
            state.sequencerSteps.deleteStep (0);
    }
    ASSERT_TRUE (runMessageLoopUntil ([&] { return blocks.load() > 100; }, 20000));
    stop = true;
    audio.join();
    EXPECT_TRUE (finite.load());
}
