/*
 * Tests a complete synthesiser by binding it to a bare parameter state and reading its internal
 * members, with no plugin host involved. A test changes parameters or matrix rows through the
 * fixture, renders one block, and compares the synthesiser's envelopes, LFO phases, modulation
 * buffers or audio with values worked out by hand. Parameter state, matrix and synthesiser are
 * shared by the steps of one test and built anew for the next, so order matters inside a test but
 * not between tests. Release sample tests add a decoded stereo file and drive its player directly.
 */
#include "DravikMPESynthesiser.h"
#include "Identifiers.h"
#include "ParameterTables.h"

#include "support/MessageLoop.h"
#include "support/SampleFiles.h"
#include "support/TempFolder.h"
#include "support/TestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavori::test;

namespace
{
struct EditedListener : tessan::StringParameter::Listener
{
    void StringChanged (juce::String, juce::String) override {}
};

// A bare processor with the matrix state and every parameter, envelope and wavetable.
struct Engine : TestProcessor
{
    // The members below are initialised before this body runs, so the parameter tables already
    // exist when the matrix state is created and the parameters are added.
    Engine()
    {
        std::unique_ptr<juce::StringArray> names (ParameterTables::createListOfDestinations());
        state.matrixState = std::make_unique<tessan::ModulationMatrixState> (*this, *names);
        // Rows refer to sources by their index in this list: 1 is the first modulation envelope, 3
        // is LFO 1 and 5 is expression slot 1.
        state.matrixState->sourceNames = { "---",          "ADSR 1",       "ADSR 2",
                                           "LFO 1",        "LFO 2",        "Expression 1",
                                           "Expression 2", "Expression 3", "Expression 4" };
        // The global rows in these tests target 23 and 24, above this bound. LFO 1's level at 15
        // and speed at 17 lie below it.
        state.matrixState->firstGlobalDestination = 19;
        tables.addVoiceParameters (LAYERALL);
        tables.addGlobalParameters();
    }
    // Must stay above the tables, which take its address while they are being constructed.
    EditedListener listener;
    ParameterTables tables{ state, &listener };
};

// Sets a parameter to a ranged value through its normalised value, whatever
// its mapping: the lowest normalised value that reaches it.
void setRanged (tessan::ZelAudioParameter& p, float value)
{
    // Starts at the bottom of the range. A target at or below the minimum is already reached
    // there, so the search is skipped and the parameter stays at its lowest value.
    p.setValue (0.0f);
    if (p.getRangedValue() >= value)
        return;
    float low = 0.0f, high = 1.0f;
    // Bisection needs a mapping that never falls as the normalised value rises. The low end stays
    // below the target, and the high end reaches it or is still 1. Forty halvings go beyond float
    // resolution.
    for (int i = 0; i < 40; ++i)
    {
        // On a linear range of 0 to 10 with target 4, the first probe 0.5 gives 5 and becomes the
        // high end, then 0.25 gives 2.5 and becomes the low end.
        const float mid = 0.5f * (low + high);
        p.setValue (mid);
        (p.getRangedValue() < value ? low : high) = mid;
    }
    // The last probe may have landed just below the target, so the end known to reach it is
    // written once more.
    p.setValue (high);
}

// Holds one engine and one synthesiser per test. The helpers change the state, and the synthesiser
// picks the changes up through its bindings.
class DravikMPESynthesiserTest : public ::testing::Test
{
protected:
    DravikMPESynthesiserTest()
    {
        synth.enableLegacyMode (48);
        synth.setVoiceStealingEnabled (true);
        synth.setMinimumRenderingSubdivisionSize (128, false);
        synth.bindState (engine.state);
        synth.bindVoiceParameters (&engine.state);
        synth.setCurrentPlaybackSampleRate (44100.0);
    }

    // A failed assertion here returns from this helper only, so a test with an unknown id carries
    // on with that parameter unchanged.
    void set (const juce::String& id, float value)
    {
        auto* p = engine.state.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        setRanged (*p, value);
    }

    // A row from source to destination with an amount, enabled or not.
    void route (int row, int source, int dest, float amount, bool enabled = true)
    {
        // The row is completed before the synthesiser is told about it, so its usage flags are
        // worked out from the final source, amount and enabled state. Tests read those flags right
        // after this call, without rendering.
        auto& matrix = *engine.state.matrixState;
        matrix.setRow (row, source, dest, "source", "destination");
        matrix.getRow (row)->modAmt = amount;
        matrix.setRowEnabled (row, enabled);
        synth.matrixStateChanged (true);
    }

    void render (int numSamples, const juce::MidiBuffer& midi = {})
    {
        // Existing contents are not kept and memory may be reused, so the buffer has to be cleared
        // before the synthesiser renders into it.
        output.setSize (2, numSamples, false, false, true);
        output.clear();
        synth.renderNextBlock (output, midi, 0, numSamples);
    }

    // Points at the matrix's own samples, not at a copy, so a test can also plant stale values
    // there before a render.
    float* destination (int dest) const { return synth.modulationMatrix->getDestinationBuffer (dest); }

    // Declared before the synthesiser so that it is destroyed after it; the synthesiser is bound
    // to this state for its whole life.
    Engine engine;
    DravikMPESynthesiser synth;
    juce::AudioBuffer<float> output;
};
} // namespace

TEST_F (DravikMPESynthesiserTest, BindingsConvertOnceAndStore)
{
    // Pairs a parameter value with the member it should end up in. The reader turns flags into
    // floats so that one comparison serves every row.
    struct Case
    {
        const juce::String& id;
        float value;
        std::function<float (DravikMPESynthesiser&)> read;
        float expected;
    };
    // LFO speeds are also stored as pitches: 4 Hz gives 12 * log2 (4 / 440) + 69, about -12.38.
    // The two octave rows fit 12 * (3 - index) semitones, so index 2 gives 12 and index 5 gives
    // -24. Always-play and smoothing are stored inverted, which is why both have a row for each
    // end.
    const Case cases[] = {
        { MPE_MODE, 1.0f, [] (auto& s) { return (float) s.mpeMode.load(); }, 1.0f },
        { RELEASE_SAMPLE_ON, 1.0f, [] (auto& s) { return (float) s.releaseSampleOn.load(); }, 1.0f },
        { RELEASE_SAMPLE_ALWAYS, 1.0f, [] (auto& s) { return (float) s.randomRelease.load(); }, 0.0f },
        { RELEASE_SAMPLE_ALWAYS, 0.0f, [] (auto& s) { return (float) s.randomRelease.load(); }, 1.0f },
        { LFO1_SPEED, 4.0f, [] (auto& s) { return s.lfoRateHz[0].load(); }, 4.0f },
        { LFO1_SPEED, 4.0f, [] (auto& s) { return s.lfoRatePitch[0].load(); },
          12.0f * std::log2 (4.0f / 440.0f) + 69.0f },
        { LFO2_SPEED, 2.0f, [] (auto& s) { return s.lfoRatePitch[1].load(); },
          12.0f * std::log2 (2.0f / 440.0f) + 69.0f },
        { LFO1_OCTAVE, 2.0f, [] (auto& s) { return s.lfoOctaveOffset[0].load(); }, 12.0f },
        { LFO2_OCTAVE, 5.0f, [] (auto& s) { return s.lfoOctaveOffset[1].load(); }, -24.0f },
        { LFO1_SMOOTH, 1.0f, [] (auto& s) { return s.lfoSmoothing[0].load(); }, 0.0f },
        { LFO1_SMOOTH, 0.0f, [] (auto& s) { return s.lfoSmoothing[0].load(); }, 1.0f },
        { LFO2_RETRIG, 0.0f, [] (auto& s) { return (float) s.lfoRetrigger[1].load(); }, 0.0f },
        { LFO2_OSC, 1.0f, [] (auto& s) { return (float) s.lfoOscillatorMode[1].load(); }, 1.0f },
        { LFO1_PHASE, 0.25f, [] (auto& s) { return s.lfoPhaseOffset[0].load(); }, 0.25f },
        { LFO2_GAIN, 0.5f, [] (auto& s) { return s.lfoGain[1].load(); }, 0.5f },
        { ENV1_SUSTAIN, 0.3f, [] (auto& s) { return s.envelope1Settings.sustain.load(); }, 0.3f },
        { ENV2_RELEASE, 2.0f, [] (auto& s) { return s.envelope2Settings.release.load(); }, 2.0f },
        { RELEASE_SAMPLE_ATTACK, 1.5f, [] (auto& s) { return s.releaseEnvelopeSettings.attack.load(); },
          1.5f },
    };
    // Nothing is rendered between setting and reading, so the conversion has to happen in the
    // parameter change itself.
    for (const auto& c : cases)
    {
        set (c.id, c.value);
        EXPECT_NEAR (c.read (synth), c.expected, 1.0e-3f) << c.id << " = " << c.value;
    }
}

// Envelope times are set in seconds but kept as lengths in samples, so a new sample rate must
// convert them again. An attack of 0.5 s is 22050 samples at 44.1 kHz and 48000 at 96 kHz.
TEST_F (DravikMPESynthesiserTest, EnvelopeRatesFollowEverySampleRate)
{
    set (ENV1_ATTACK, 0.5f);
    set (ENV2_DECAY, 0.25f);
    set (RELEASE_SAMPLE_RELEASE, 1.0f);
    set (ENV1_SUSTAIN, 0.4f);
    for (double rate : { 44100.0, 48000.0, 96000.0, 22050.0 })
    {
        synth.setCurrentPlaybackSampleRate (rate);
        EXPECT_NEAR (synth.envelope1.attackRate, 0.5 * rate, 0.5 * rate * 1.0e-4) << rate;
        EXPECT_NEAR (synth.envelope2.decayRate, 0.25 * rate, 0.25 * rate * 1.0e-4) << rate;
        EXPECT_NEAR (synth.releaseEnvelope.releaseRate, rate, rate * 1.0e-4) << rate;
        // The coefficient is derived from the rate, so it is checked separately: a stale one would
        // give the wrong curve even with a correct rate.
        EXPECT_FLOAT_EQ (synth.envelope1.attackCoef,
                         tessan::ADSR::curveCoef (synth.envelope1.attackRate, synth.envelope1.targetRatioA));
        // Sustain is a level, not a time, and must come through each rate change untouched.
        EXPECT_NEAR (synth.envelope1.sustainLevel, 0.4f, 1.0e-4f);
    }

    // A change while playing reaches the envelope at the next sub-block, at the current rate.
    set (ENV1_ATTACK, 0.1f);
    // The loop ended at 22050 Hz, so 0.1 s has to become 2205 samples.
    render (64);
    EXPECT_NEAR (synth.envelope1.attackRate, 0.1 * 22050.0, 1.0);
}

TEST_F (DravikMPESynthesiserTest, HostPlayingLocksFreeRunningLfosToItsPosition)
{
    set (LFO1_RETRIG, 0.0f);
    set (LFO2_RETRIG, 0.0f);
    set (LFO1_SPEED, 1.0f);
    set (LFO2_SPEED, 2.0f);
    juce::AudioPlayHead::CurrentPositionInfo position;
    // The synthesiser keeps this address, so later edits to the local are seen by the next render.
    synth.hostPosition = &position;

    struct Case
    {
        double rate;
        juce::int64 time;
        float phaseOffset;
        float expected1, expected2; // LFO 1 at 1 Hz, LFO 2 at 2 Hz
    };
    // Phase is time in seconds times LFO speed plus the offset, wrapped into 0 to 1. Sample 55125
    // at 44.1 kHz is 1.25 s, giving 0.25 at 1 Hz and 2.5, so 0.5, at 2 Hz. With offset 0.75, half
    // a second gives 1.25 and wraps to 0.25. A quarter second of pre-roll is -0.25 and wraps to
    // 0.75.
    const Case cases[] = {
        { 44100.0, 22050, 0.0f, 0.5f, 0.0f },   { 44100.0, 44100 + 11025, 0.0f, 0.25f, 0.5f },
        { 48000.0, 12000, 0.0f, 0.25f, 0.5f },  { 44100.0, 22050, 0.75f, 0.25f, 0.75f },
        { 44100.0, -11025, 0.0f, 0.75f, 0.5f }, // pre-roll counts back from the period
    };
    // The oscillator arrays hold LFO 1 in slot 3 and LFO 2 in slot 2.
    for (const auto& c : cases)
    {
        synth.setCurrentPlaybackSampleRate (c.rate);
        set (LFO1_PHASE, c.phaseOffset);
        set (LFO2_PHASE, c.phaseOffset);
        position.isPlaying = true;
        position.timeInSamples = c.time;
        render (64);
        // No row uses the LFOs, so the oscillator does not step after the lock.
        EXPECT_NEAR (synth.lfoOscillator.phase[3], c.expected1, 1.0e-4f) << c.time << " at " << c.rate;
        EXPECT_NEAR (synth.lfoOscillator.startPhase[3], c.expected1, 1.0e-4f);
        EXPECT_NEAR (synth.lfoOscillator.phase[2], c.expected2, 1.0e-4f) << c.time << " at " << c.rate;
    }

    // Stopped, or with retrigger on, the LFO keeps its own phase.
    set (LFO1_PHASE, 0.1f);
    position.isPlaying = false;
    render (64);
    EXPECT_NEAR (synth.lfoOscillator.phase[3], 0.1f, 1.0e-4f);
    set (LFO1_RETRIG, 1.0f);
    position.isPlaying = true;
    // Locking to this position would give 0.5 + 0.1 = 0.6, so a phase still at 0.1 shows that
    // retrigger takes precedence over the host.
    position.timeInSamples = 22050;
    render (64);
    EXPECT_NEAR (synth.lfoOscillator.phase[3], 0.1f, 1.0e-4f);
}

TEST_F (DravikMPESynthesiserTest, GlobalRowsAddUpBlockWise)
{
    // Modulation envelope 1 into two global destinations; one of them gets a
    // second, disabled row.
    set (ENV1_ATTACK, 0.01f);
    // Two rows from the same source add their amounts, 0.5 + 0.25, so destination 23 should hold
    // 0.75 times the envelope at each sample.
    route (0, 1, 23, 0.5f);
    route (1, 1, 23, 0.25f);
    route (2, 1, 24, -1.0f, false);
    ASSERT_TRUE (synth.envelope1.used);
    ASSERT_NE (destination (23), nullptr);
    ASSERT_NE (destination (24), nullptr);

    juce::MidiBuffer midi;
    // The envelope only leaves zero once a note starts, so the note is placed on the first sample
    // of the block.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    std::fill (destination (24), destination (24) + 512, 7.0f); // stale values are cleared
    render (512, midi);

    bool rising = false;
    for (int j = 0; j < 512; ++j)
    {
        EXPECT_FLOAT_EQ (destination (23)[j], 0.75f * synth.envelope1Buffer[j]) << j;
        EXPECT_EQ (destination (24)[j], 0.0f) << j;
        // Silence would satisfy the comparisons above as well, so the envelope must be seen to
        // move.
        rising = rising || synth.envelope1Buffer[j] > 0.0f;
    }
    EXPECT_TRUE (rising);
    // A global destination reports the first sample of the block, whereas an LFO destination
    // reports the last one.
    EXPECT_FLOAT_EQ (engine.state.matrixState->destinationValues[23], destination (23)[0]);
}

TEST_F (DravikMPESynthesiserTest, LfoLevelRowScalesTheLfoOnlyWhenEnabled)
{
    // Expression slot 1 held at 1.0 drives LFO 1's level at 0.5; LFO 1 feeds a global destination.
    auto* shape = engine.state.getEnvelope (EXPRESSION1_SHAPE);
    ASSERT_NE (shape, nullptr);
    // A slot whose source is 0 stays silent, so it needs an input before its value can reach the
    // matrix.
    shape->source = 1;
    shape->polarity = 0;

    // Both runs must start from the same oscillator state. Without resetting phase, smoothing and
    // update counter, the second run would continue the waveform and could not be compared sample
    // by sample.
    const auto run = [&] (bool levelRowOn)
    {
        // Jumps straight to the value without a ramp, which keeps the level constant over the
        // whole block.
        synth.expressionSlots[0].value.setCurrentAndTarget (1.0f);
        synth.lfoOscillator.phase[3] = 0.0f;
        synth.lfoOscillator.smoothedOutput[3] = 0.0f;
        synth.lfoOscillator.updateCounter = 0;
        route (0, 3, 23, 1.0f);
        route (1, 5, 15, 0.5f, levelRowOn);
        render (256);
        // Returns a copy, because the next run overwrites the synthesiser's buffer.
        return std::vector<float> (synth.lfo1Buffer, synth.lfo1Buffer + 256);
    };

    // A disabled level row must leave the LFO at full level rather than multiply it by an empty
    // destination.
    const auto free = run (false);
    EXPECT_FALSE (synth.lfo1LevelModulated);
    const auto scaled = run (true);
    EXPECT_TRUE (synth.lfo1LevelModulated);
    ASSERT_TRUE (synth.lfoUsed);

    float largest = 0.0f;
    for (int j = 0; j < 256; ++j)
    {
        EXPECT_NEAR (scaled[(size_t) j], 0.5f * free[(size_t) j], 1.0e-6f) << j;
        EXPECT_FLOAT_EQ (destination (15)[j], 0.5f);
        largest = std::max (largest, std::abs (free[(size_t) j]));
    }
    // Half of zero is still zero, so the ratio proves nothing unless the LFO produced a signal.
    EXPECT_GT (largest, 0.0f);
}

// Destinations that feed the LFOs need a value for each sample, since the oscillator reads them
// while it runs.
TEST_F (DravikMPESynthesiserTest, LfoDestinationsAreSummedSampleBySample)
{
    // Envelope 1 modulates LFO 1's speed; LFO 1 feeds a global destination so that the LFOs run.
    set (ENV1_ATTACK, 0.005f);
    // An attack of 0.005 s lasts 220.5 samples, so it fits inside the 300-sample block.
    route (0, 3, 23, 1.0f);
    route (1, 1, 17, 0.5f);
    ASSERT_TRUE (synth.lfoUsed);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    render (300, midi);
    for (int j = 0; j < 300; ++j)
        EXPECT_FLOAT_EQ (destination (17)[j], 0.5f * synth.envelope1Buffer[j]) << j;
    EXPECT_GT (destination (17)[299], 0.0f);
    EXPECT_FLOAT_EQ (engine.state.matrixState->destinationValues[17], destination (17)[299]);
    // The row amount is 1, so the global destination must equal the LFO output itself, with its
    // speed modulation included.
    for (int j = 0; j < 300; ++j)
        EXPECT_FLOAT_EQ (destination (23)[j], synth.lfo1Buffer[j]) << j;
}

TEST_F (DravikMPESynthesiserTest, ExpressionPolarityShapesTheGlobalSource)
{
    auto* shape = engine.state.getEnvelope (EXPRESSION2_SHAPE);
    ASSERT_NE (shape, nullptr);
    shape->source = 1;
    struct Case
    {
        int polarity;
        float value, expected;
    };
    // Polarity 0 passes the value v, 1 gives v - 1 and 2 gives 2v - 1. So 0.25 becomes -0.75 under
    // polarity 1, and 0.75 becomes 0.5 under polarity 2.
    for (const auto& c : { Case{ 0, 0.25f, 0.25f }, Case{ 1, 0.25f, -0.75f }, Case{ 2, 0.0f, -1.0f },
                           Case{ 2, 1.0f, 1.0f }, Case{ 2, 0.75f, 0.5f } })
    {
        shape->polarity = c.polarity;
        synth.expressionSlots[1].value.setCurrentAndTarget (c.value);
        render (64);
        EXPECT_FLOAT_EQ (synth.expressionBuffers[1][63], c.expected) << c.polarity << " " << c.value;
    }
    // Polarity 2 and the value 0.75 are still set from the last case, so a zero result shows that
    // neither is applied to a slot without input.
    shape->source = 0; // no input: silent
    render (64);
    EXPECT_EQ (synth.expressionBuffers[1][0], 0.0f);
}

TEST_F (DravikMPESynthesiserTest, NoteStartRestartsEnvelopesAndRetriggeredLfos)
{
    set (LFO1_PHASE, 0.3f);
    set (LFO2_PHASE, 0.6f);
    set (LFO2_RETRIG, 0.0f);
    // Takes up the new phase settings before the phases are overwritten by hand.
    render (64);
    synth.lfoOscillator.phase[3] = 0.9f;
    synth.lfoOscillator.phase[2] = 0.9f;
    // Envelope stage, output and sample counter get values a running note could have, so that each
    // reset is visible.
    synth.envelope1.stage = tessan::ADSR::sustain;
    synth.envelope1.output = 0.7f;
    synth.instrument.samplesSinceNoteStart = 5000;

    synth.noteStarted (1);
    EXPECT_EQ (synth.instrument.samplesSinceNoteStart, 0);
    EXPECT_FLOAT_EQ (synth.lfoOscillator.phase[3], 0.3f); // retriggered
    EXPECT_FLOAT_EQ (synth.lfoOscillator.phase[2], 0.9f); // free running
    for (auto* envelope : { &synth.envelope1, &synth.envelope2 })
    {
        EXPECT_EQ (envelope->stage, tessan::ADSR::attack);
        EXPECT_EQ (envelope->output, 0.0f);
    }

    // The argument acts as the number of notes still held: with 1 left the envelopes carry on, and
    // only 0 sends them into release.
    synth.noteEnded (1);
    EXPECT_EQ (synth.envelope1.stage, tessan::ADSR::attack);
    synth.noteEnded (0);
    EXPECT_EQ (synth.envelope1.stage, tessan::ADSR::release);
    EXPECT_EQ (synth.releaseEnvelope.stage, tessan::ADSR::release);
}

TEST_F (DravikMPESynthesiserTest, ModulationWheelOnlyOutsideMpeMode)
{
    struct Case
    {
        bool mpe;
        int controller;
        bool moves;
    };
    // Controller 7 and controller 74 check that other controllers leave the wheel alone, even
    // outside MPE mode.
    for (const auto& c : { Case{ false, 1, true }, Case{ true, 1, false }, Case{ false, 7, false },
                           Case{ false, 74, false } })
    {
        synth.mpeMode = c.mpe;
        // The moved flag stays set once raised, so it is lowered by hand or one case would leak
        // into the next.
        synth.modWheelMoved = false;
        synth.modWheelPosition = 0.0f;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, c.controller, 127), 0);
        render (64, midi);
        EXPECT_EQ (synth.modWheelMoved.load(), c.moves) << c.mpe << " cc " << c.controller;
        EXPECT_FLOAT_EQ (synth.modWheelPosition.load(), c.moves ? 1.0f : 0.0f);
    }
}

TEST_F (DravikMPESynthesiserTest, PitchWheelPositionOnlyWhileTheWindowIsOpen)
{
    std::atomic<bool> windowOpen{ false };
    // Only the address is handed over, so changing the local flag below switches the behaviour
    // without binding again.
    synth.mainWindowOpen = &windowOpen;
    juce::MidiBuffer midi;
    // 16383 is the top of the 14-bit pitch wheel range and should map to 1.
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    render (64, midi);
    EXPECT_FALSE (synth.pitchWheelMoved.load());

    windowOpen = true;
    render (64, midi);
    EXPECT_TRUE (synth.pitchWheelMoved.load());
    EXPECT_NEAR (synth.pitchWheelPosition.load(), 1.0f, 1.0e-4f);
}

//==============================================================================
namespace
{
// Adds a loaded release sample to the synthesiser fixture. Audio checks rely on file and
// synthesiser both running at 44.1 kHz, so output sample j is file frame j.
class ReleaseSampleTest : public DravikMPESynthesiserTest
{
protected:
    void SetUp() override
    {
        const auto file = folder.getChildFile ("release.wav");
        ASSERT_TRUE (writeSampleFile (file, SampleFormat::wav, 2, 44100.0, 2000));
        wave.loadSound (file);
        // Loading finishes through the message loop, so the loop has to run until the wave is no
        // longer busy; before that the buffer may be missing.
        ASSERT_TRUE (runMessageLoopUntil ([&] { return !wave.isBusy(); }, 20000));
        ASSERT_NE (wave.buffer, nullptr);
        synth.setReleaseWave (&wave);
        synth.setCurrentPlaybackSampleRate (44100.0);
        // A fixed seed repeats the same random choices on every run, which keeps the counts below
        // stable.
        synth.setRandomSeed (1234);
    }

    // Puts the player far beyond the 2000 frames of the file, so it counts as finished and the
    // next note end may start it again.
    void finishReleaseSample() { synth.releasePlayer.position = 1.0e9; }

    TempFolder folder;
    Wave wave;
};
} // namespace

TEST_F (ReleaseSampleTest, AboutHalfOfTheNoteEndsStartItWithinItsGainRange)
{
    int starts = 0;
    // The random gain covers -48 dB to -3 dB, about 0.004 to 0.708 as a factor.
    const float lowest = std::pow (10.0f, -48.0f / 20.0f), highest = std::pow (10.0f, -3.0f / 20.0f);
    for (int i = 0; i < 400; ++i)
    {
        finishReleaseSample();
        synth.noteEnded (0);
        if (synth.isReleasePlayerPlaying())
        {
            ++starts;
            EXPECT_EQ (synth.releasePlayer.position, 0.0);
            EXPECT_GE (synth.releaseRandomGain, lowest);
            EXPECT_LE (synth.releaseRandomGain, highest);
        }
    }
    // Four hundred even chances average 200 starts with a standard deviation of 10, so these
    // bounds leave five deviations on either side.
    EXPECT_GT (starts, 150);
    EXPECT_LT (starts, 250);

    // A player still playing is never restarted.
    synth.releasePlayer.position = 10.0;
    // Were restarts possible at even odds, fifty note ends would be almost certain to reset the
    // position at least once.
    for (int i = 0; i < 50; ++i)
        synth.noteEnded (0);
    EXPECT_EQ (synth.releasePlayer.position, 10.0);

    // Always-play hands the release samples to the voices.
    set (RELEASE_SAMPLE_ALWAYS, 1.0f);
    for (int i = 0; i < 50; ++i)
    {
        finishReleaseSample();
        synth.noteEnded (0);
        EXPECT_FALSE (synth.isReleasePlayerPlaying());
    }
}

TEST_F (ReleaseSampleTest, HeardOnlyWithTheReleaseSampleOn)
{
    set (RELEASE_SAMPLE_LEVEL, -6.0f);
    for (bool on : { false, true })
    {
        set (RELEASE_SAMPLE_ON, on ? 1.0f : 0.0f);
        // Starting the player directly and fixing its gain bypasses the random choice, so the
        // expected level is exact: 0.5 times -6 dB, about 0.25.
        synth.releasePlayer.restart();
        synth.releaseRandomGain = 0.5f;
        render (512);

        const float gain = 0.5f * std::pow (10.0f, -6.0f / 20.0f);
        float largest = 0.0f;
        for (int j = 0; j < 512; ++j)
        {
            largest = std::max (largest, std::abs (output.getSample (0, j)));
            if (on)
            {
                EXPECT_NEAR (output.getSample (0, j), gain * signalValue (Signal::sine, 0, j, 44100.0),
                             1.0e-3f);
                EXPECT_NEAR (output.getSample (1, j), gain * signalValue (Signal::sine, 1, j, 44100.0),
                             1.0e-3f);
            }
        }
        // When switched off, the output must be exactly zero, not merely quiet.
        EXPECT_EQ (largest > 0.0f, on);
    }
}
