/*
 * Plays single voices of the engine through a test rig and checks how modulation and parameters
 * reach them. A test first sets parameters, matrix rows and samples on the rig, then makes a
 * voice, starts a note, renders, and reads either the audio or the voice's own buffers and fields.
 * The order matters, because a note start takes the current settings over and the buffers hold
 * only the block rendered last. The later tests check the binding from parameter to voice field,
 * the number of callbacks, and a render that runs while a second thread writes parameters.
 */
#include "DravikVoice.h"

#include "Identifiers.h"
#include "VoiceFixture.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

using namespace tavori::test;

namespace
{
// A wave with the same value in each frame gives the same output at any playback pitch, so a
// rendered level shows the gains alone. The caller owns the wave and moves it into the list of
// children.
std::unique_ptr<Wave> constantChild (float value, int frames)
{
    auto w = std::make_unique<Wave>();
    fillWave (*w, frames, 44100.0, 60.0, [=] (int) { return value; });
    return w;
}

// Matrix source ids.
constexpr int lfo1Source = 3;
constexpr int lfo2Source = 4;
constexpr int expression1Source = 5;

// Each test gets a fresh rig with unity volume, an instant attack, one constant sample of 0.5 and
// the same sine in both LFO tables. Voices are left to the tests, since many of them add routes or
// settings before making one.
struct VoiceModulationTest : ::testing::Test
{
    VoiceModulationTest()
    {
        rig.set (VOLUME, 0.0f);
        rig.set (ENV_ATTACK, 0.0f);
        std::vector<std::unique_ptr<Wave>> children;
        children.push_back (constantChild (0.5f, 44100));
        // The single child takes 128 notes counted from note 0, so it sounds on the whole
        // keyboard. The vector is moved, which leaves the instrument as the owner of the wave.
        makeInstrument (rig.instrument, 0, 128, std::move (children));
        const auto sine = sineWave (2048);
        rig.state.getWavetable (LFO1_WAVETABLE)->updateTableWithWaveform (sine.data(), (int) sine.size());
        rig.state.getWavetable (LFO2_WAVETABLE)->updateTableWithWaveform (sine.data(), (int) sine.size());
    }

    // Expression slot 1 as a constant source (matrix source 5).
    void constantExpression (float value)
    {
        // Filling the whole table with one value makes the source independent of the velocity that
        // looks it up, so the matrix sees exactly this value whichever note is started.
        auto& shape = *rig.state.getEnvelope (EXPRESSION1_SHAPE);
        shape.table.fill (value);
        shape.source = ExpressionSlot::velocity;
    }

    VoiceRig rig;
};
} // namespace

// Modulating one LFO by the other only works if the first is computed for the block before the
// second reads its speed. The test compares the whole destination buffer with the source buffer,
// sample for sample.
TEST_F (VoiceModulationTest, AnLfoModulatesTheOtherSampleBySample)
{
    rig.set (LFO1_SPEED, 50.0f);
    rig.route (0, lfo1Source, 18, 0.5f); // LFO 1 -> LFO 2 speed
    rig.route (1, lfo2Source, 7, 1.0f);  // LFO 2 -> cutoff, so it is heard
    auto& voice = rig.makeVoice();
    EXPECT_TRUE (voice.lfoOscillator.running.load());
    voice.start (60);
    // Rendering 300 samples as a single block of 300 keeps the complete run in the voice's
    // buffers, so indices 0 to 299 can be read afterwards.
    rig.render (300, 300);

    const float* speed2 = voice.modulationMatrix->getDestinationBuffer (18);
    // The pointer is read in the loop below, so a null result has to end the test here.
    ASSERT_NE (speed2, nullptr);
    float spread = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_FLOAT_EQ (speed2[i], 0.5f * voice.lfo1Buffer[i]) << i;
        // Tracks the largest distance from the first sample. At 50 Hz and 44100 samples a second,
        // 300 samples cover about a third of a cycle, so a value held for the whole block would
        // leave the spread at 0.
        spread = juce::jmax (spread, std::abs (voice.lfo1Buffer[i] - voice.lfo1Buffer[0]));
    }
    EXPECT_GT (spread, 0.1f); // the LFO moves within the block
    // The shared matrix state keeps one number per destination, and it is the value at the last
    // sample of the block.
    EXPECT_FLOAT_EQ (rig.state.matrixState->destinationValues[18], speed2[299]);
}

// Rows with the same destination are summed: 0.25 x 1.0 + 0.25 x -0.5 = 0.125. The pitch row adds
// 0.25 x 4 = 1 semitone, so note 60 sounds at 61.
TEST_F (VoiceModulationTest, BlockWiseRowsToOneDestinationAddUp)
{
    constantExpression (0.25f);
    rig.route (0, expression1Source, 21, 1.0f);
    rig.route (1, expression1Source, 21, -0.5f);
    rig.route (2, expression1Source, 20, 4.0f); // master pitch, +1 semitone
    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (256, 256);
    const float* volume = voice.modulationMatrix->getDestinationBuffer (21);
    ASSERT_NE (volume, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ (volume[i], 0.125f);
    EXPECT_FLOAT_EQ (rig.state.matrixState->destinationValues[21], 0.125f);
    EXPECT_FLOAT_EQ (voice.pitchBuffer[100], 61.0f);

    // A disabled row adds nothing.
    rig.state.matrixState->setRowEnabled (1, false);
    // The pointer fetched before this render is read again after it, so the check relies on the
    // matrix keeping the same buffer for the destination. With row 1 off only 0.25 x 1.0 is left.
    rig.render (256, 256);
    EXPECT_FLOAT_EQ (volume[100], 0.25f);
}

// Unrouted, the level of +3 dB applies as a gain of 10^(3/20) = 1.41 and the constant 0.5 comes
// out near 0.706. Once a row targets the level, the gain is limited to 1 and the output is 0.5,
// even though this row adds 0.
TEST_F (VoiceModulationTest, SampleLevelRowClampsTheLevelToOne)
{
    // Without instrument children the sample layer is the only thing heard, so the output is its
    // level directly.
    rig.instrument.children.clear();
    fillWave (rig.sampleLayer, 44100, 44100.0, 60.0, [] (int) { return 0.5; });
    rig.set (SAMPLE_ON, 1.0f);
    rig.set (SAMPLE_ATTACK, 0.0001f);
    rig.set (SAMPLE_LEVEL, 3.0f);
    struct Case
    {
        bool routed;
        float expected;
    };
    // The unrouted case has to come first, because the row added for the second case stays in the
    // rig's matrix.
    for (const Case c : { Case{ false, 0.5f * std::pow (10.0f, 0.15f) }, Case{ true, 0.5f } })
    {
        if (c.routed)
        {
            constantExpression (0.0f);
            rig.route (0, expression1Source, 5, 1.0f);
        }
        auto& voice = rig.makeVoice();
        voice.start (60);
        // The last of 4410 samples lies 0.1 s into the note, long after the attack of 0.0001 s,
        // which is about 4 samples.
        EXPECT_NEAR (rig.render (4410).back(), c.expected, 1e-4f) << c.routed;
    }
}

// With retrigger off the voice takes LFO 1 from the synthesiser's shared buffer instead of running
// its own oscillator, so the two buffers must match bit for bit.
TEST_F (VoiceModulationTest, LfoWithoutRetriggerIsTheSynthesisersOne)
{
    rig.set (LFO1_RETRIG, 0.0f);
    // A rising ramp gives each position its own value, so a copy shifted by even one sample fails.
    // Dividing by a power of two keeps the values exact in float, which allows the strict
    // comparison below.
    for (int i = 0; i < DravikVoice::bufferSize; ++i)
        rig.synthLfo1[i] = (float) i / 4096.0f;
    rig.route (0, lfo1Source, 7, 1.0f);
    constantExpression (0.5f);
    rig.route (1, expression1Source, 15, 1.0f); // the voice's own LFO 1 level does not reach it
    auto& voice = rig.makeVoice();
    EXPECT_TRUE (voice.lfo1LevelModulated);
    voice.start (60);
    juce::AudioBuffer<float> out (2, 1024);
    out.clear();
    // The voice is called directly to get a start offset, 100, with 700 samples, so it covers
    // positions 100 to 799. The LFO buffer is indexed by position in the host block, not from the
    // start of the rendered part.
    voice.renderNextBlock (out, 100, 700);
    for (int i = 100; i < 800; ++i)
        ASSERT_EQ (voice.lfo1Buffer[i], rig.synthLfo1[i]) << i;
}

// The sample's value encodes its frame, 0.1 + i / 10000, so an output value tells which frame was
// played. Reversed from off time 500 the note starts at 0.1 + 0.05 = 0.15, reaches frame 0 after
// 500 samples and is silent from sample 501 on.
TEST_F (VoiceModulationTest, AStepOfTheSequencerPlaysTheNoteReversedFromItsOffTime)
{
    rig.instrument.children.clear();
    std::vector<std::unique_ptr<Wave>> children;
    children.push_back (std::make_unique<Wave>());
    fillWave (*children[0], 44100, 44100.0, 60.0, [] (int i) { return 0.1 + i / 10000.0; });
    makeInstrument (rig.instrument, 0, 128, std::move (children));
    rig.set (SEQ_ON, 1.0f);
    rig.state.sequencerSteps.addStep (3, 10, 1.0f, true);
    auto& playing = rig.state.sequencerSteps.acquireStepsForBlock();
    ASSERT_EQ (playing.size(), 1);
    // Note and off time are filled in by hand here. The note has to equal the one started below,
    // and the off time becomes the frame from which the reversed playback starts.
    playing[0].note = 60;
    playing[0].offTime = 500;

    struct Case
    {
        int currentStep;
        bool reversed;
    };
    for (const Case c : { Case{ 3, true }, Case{ 4, false } })
    {
        // The current step is read when the note starts, so it is set before the voice is started.
        // Step 4 holds nothing, so there the same note plays forwards and reaches frame 1000, 0.2,
        // after 1000 samples.
        rig.state.currentSequencerStep = c.currentStep;
        auto& voice = rig.makeVoice();
        voice.start (60);
        EXPECT_EQ (voice.instrumentPlayer.reverse, c.reversed);
        const auto out = rig.render (1024);
        if (c.reversed)
        {
            EXPECT_EQ (voice.instrumentPlayer.reverseStart, 500);
            EXPECT_NEAR (out[0], 0.15f, 1e-6f);
            EXPECT_NEAR (out[500], 0.1f, 1e-6f);
            EXPECT_EQ (out[501], 0.0f);
        }
        else
        {
            EXPECT_NEAR (out[0], 0.1f, 1e-6f);
            EXPECT_NEAR (out[1000], 0.2f, 1e-6f);
        }
    }
}

//==============================================================================
TEST_F (VoiceModulationTest, BindingsDriveTheirVoiceFields)
{
    using V = VoiceRig::Voice;
    // One row sets a parameter by its id and reads one voice field back through a function. Fields
    // of different types are converted to float so that a single comparison serves them all.
    struct Case
    {
        const juce::String& id;
        float value;
        std::function<float (V&)> field;
        float expected;
    };
    // Several values are converted on the way. Levels go from decibels to gain (-24 dB is 0.0631),
    // times from seconds to samples (0.5 s is 22050), and LFO speed from Hz to a note number. An
    // octave index n becomes 36 - 12n semitones, so 5 gives -24. Filter types count backwards (3
    // becomes 1) and smoothing is inverted. LFO 1 sits in oscillator slot 3 and LFO 2 in slot 2.
    const Case cases[] = {
        { RELEASE_SAMPLE_ON, 1.0f, [] (V& v) { return (float) v.releaseSampleOn.load(); }, 1.0f },
        { RELEASE_SAMPLE_LEVEL, -24.0f, [] (V& v) { return v.releaseSampleGain.load(); }, 0.0630957f },
        { RELEASE_SAMPLE_ALWAYS, 1.0f, [] (V& v) { return v.releaseSampleAlways.load(); }, 1.0f },
        { SEQ_ON, 1.0f, [] (V& v) { return (float) v.sequencerOn.load(); }, 1.0f },
        { SAMPLE_ATTACK, 0.5f, [] (V& v) { return v.sampleEnvelope.attackRate; }, 22050.0f },
        { SAMPLE_SUSTAIN, 0.25f, [] (V& v) { return v.sampleEnvelope.sustainLevel; }, 0.25f },
        { SAMPLE_BYPASS_FILTER, 0.0f, [] (V& v) { return (float) v.sampleBypassFilter.load(); }, 0.0f },
        { SAMPLE_ON, 1.0f, [] (V& v) { return (float) v.sampleOn.load(); }, 1.0f },
        { SAMPLE_PITCH, 7.0f, [] (V& v) { return v.samplePitch.load(); }, 7.0f },
        { SAMPLE_KEYTRACK, 1.0f, [] (V& v) { return (float) v.sampleLayerPlayer.followPitch; }, 1.0f },
        { SAMPLE_LEVEL, -6.0f, [] (V& v) { return v.sampleLevel.target; }, 0.501187f },
        { SAMPLE_LOOP, 1.0f, [] (V& v) { return (float) v.sampleLayerPlayer.loop; }, 1.0f },
        { ENV_DECAY, 1.0f, [] (V& v) { return v.ampEnvelope.decayRate; }, 44100.0f },
        { ENV1_RELEASE, 2.0f, [] (V& v) { return v.modEnvelope1.releaseRate; }, 88200.0f },
        { ENV2_SUSTAIN, 0.5f, [] (V& v) { return v.modEnvelope2.sustainLevel; }, 0.5f },
        { LFO1_SPEED, 1.0f, [] (V& v) { return v.lfoPitch[0].load(); },
          (float) (12.0 * std::log2 (1.0 / 440.0) + 69.0) },
        { LFO1_GAIN, 0.5f, [] (V& v) { return v.lfoOscillator.gain[3]; }, 0.5f },
        { LFO1_RETRIG, 0.0f, [] (V& v) { return (float) v.lfoRetrigger[0].load(); }, 0.0f },
        { LFO1_PHASE, 0.25f, [] (V& v) { return v.lfoOscillator.startPhase[3]; }, 0.25f },
        { LFO1_BIPOLAR, 1.0f, [] (V& v) { return v.lfoOscillator.bipolar[3]; }, 1.0f },
        { LFO1_OCTAVE, 5.0f, [] (V& v) { return v.lfoOctave[0].load(); }, -24.0f },
        { LFO1_SMOOTH, 0.0f, [] (V& v) { return v.lfoOscillator.smoothing[3]; }, 1.0f },
        { LFO1_SMOOTH, 1.0f, [] (V& v) { return v.lfoOscillator.smoothing[3]; }, 0.0f },
        { LFO1_OSC, 1.0f, [] (V& v) { return (float) v.lfoOscillatorMode[0].load(); }, 1.0f },
        { LFO2_GAIN, 0.25f, [] (V& v) { return v.lfoOscillator.gain[2]; }, 0.25f },
        { LFO2_PHASE, 0.5f, [] (V& v) { return v.lfoOscillator.phase[2]; }, 0.5f },
        { LFO2_OCTAVE, 0.0f, [] (V& v) { return v.lfoOctave[1].load(); }, 36.0f },
        { FILTER_CUTOFF, 440.0f, [] (V& v) { return v.cutoffPitch.load(); }, 69.00002f },
        { FILTER_TYPE, 3.0f, [] (V& v) { return (float) v.filter.filterType; }, 1.0f },
        { FILTER_TYPE, 2.0f, [] (V& v) { return (float) v.filter.filterType; }, 2.0f },
        { FILTER_TYPE, 1.0f, [] (V& v) { return (float) v.filter.filterType; }, 3.0f },
        { FILTER_TYPE, 0.0f, [] (V& v) { return (float) v.filter.filterType; }, 4.0f },
        { FILTER_ENV_AMOUNT, -0.5f, [] (V& v) { return v.filterEnvelopeAmount.load(); }, -0.5f },
        { FILTER_SUSTAIN, 0.3f, [] (V& v) { return v.filterEnvelope.sustainLevel; }, 0.3f },
        { VELOCITY, 0.0f, [] (V& v) { return (float) v.velocityOn.load(); }, 0.0f },
        { VOLUME, 6.0f, [] (V& v) { return v.volumeGain.load(); }, 1.99526f },
    };
    // One voice serves the whole table, so settings from earlier rows stay in force. Each row
    // therefore looks only at the field its own parameter drives.
    auto& voice = rig.makeVoice();
    for (const auto& c : cases)
    {
        rig.set (c.id, c.value);
        voice.start (60); // takes the settings over
        // The tolerance grows with the expected value, about 8.8 for 88200 samples, and the fixed
        // 1e-5 keeps it above zero where 0 is expected.
        EXPECT_NEAR (c.field (voice), c.expected, std::abs (c.expected) * 1e-4f + 1e-5f)
            << c.id << " " << c.value;
    }
}

// A parameter with two callbacks would write its field twice, and one with none would leave the
// voice deaf to it. A parameter newly bound to the voice has to be added to this list and to both
// counts.
TEST_F (VoiceModulationTest, EveryVoiceParameterHasOneCallbackAndTheShapesAndTablesAreAttached)
{
    const juce::String ids[] = { SAMPLE_ON,
                                 SAMPLE_LEVEL,
                                 SAMPLE_KEYTRACK,
                                 SAMPLE_LOOP,
                                 SAMPLE_PITCH,
                                 SAMPLE_ATTACK,
                                 SAMPLE_DECAY,
                                 SAMPLE_SUSTAIN,
                                 SAMPLE_RELEASE,
                                 SAMPLE_BYPASS_FILTER,
                                 RELEASE_SAMPLE_ALWAYS,
                                 RELEASE_SAMPLE_LEVEL,
                                 RELEASE_SAMPLE_ON,
                                 SEQ_ON,
                                 ENV_ATTACK,
                                 ENV_DECAY,
                                 ENV_SUSTAIN,
                                 ENV_RELEASE,
                                 ENV1_ATTACK,
                                 ENV1_DECAY,
                                 ENV1_SUSTAIN,
                                 ENV1_RELEASE,
                                 ENV2_ATTACK,
                                 ENV2_DECAY,
                                 ENV2_SUSTAIN,
                                 ENV2_RELEASE,
                                 LFO1_SPEED,
                                 LFO1_GAIN,
                                 LFO1_RETRIG,
                                 LFO1_PHASE,
                                 LFO1_BIPOLAR,
                                 LFO1_OCTAVE,
                                 LFO1_SMOOTH,
                                 LFO1_OSC,
                                 LFO2_SPEED,
                                 LFO2_GAIN,
                                 LFO2_RETRIG,
                                 LFO2_BIPOLAR,
                                 LFO2_PHASE,
                                 LFO2_OCTAVE,
                                 LFO2_SMOOTH,
                                 LFO2_OSC,
                                 FILTER_DRIVE,
                                 FILTER_CUTOFF,
                                 FILTER_RES,
                                 FILTER_TYPE,
                                 FILTER_SLOPE,
                                 FILTER_ENV_AMOUNT,
                                 FILTER_ATTACK,
                                 FILTER_DECAY,
                                 FILTER_SUSTAIN,
                                 FILTER_RELEASE,
                                 VELOCITY,
                                 VEL_CURVE,
                                 VOLUME };
    ASSERT_EQ (std::size (ids), 55u);
    auto& voice = rig.makeVoice();
    int total = 0;
    for (auto* p : rig.state.parameters)
        total += p->getNumCallbacks();
    // The total over the whole state together with the one-per-id check below proves that no
    // parameter outside the list carries a callback.
    EXPECT_EQ (total, 55);
    for (const auto& id : ids)
        EXPECT_EQ (rig.state.getParameter (id)->getNumCallbacks(), 1) << id;

    const juce::String shapes[] = { EXPRESSION1_SHAPE, EXPRESSION2_SHAPE, EXPRESSION3_SHAPE,
                                    EXPRESSION4_SHAPE };
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (voice.expressionSlots[k].shape, rig.state.getEnvelope (shapes[k]));
    // The four oscillator slots share two tables: slots 3 and 1 read the LFO 1 table, slots 2 and
    // 0 the LFO 2 table.
    auto* lfo1 = rig.state.getWavetable (LFO1_WAVETABLE);
    auto* lfo2 = rig.state.getWavetable (LFO2_WAVETABLE);
    EXPECT_EQ (voice.lfoOscillator.wavetables[3].load(), lfo1);
    EXPECT_EQ (voice.lfoOscillator.wavetables[2].load(), lfo2);
    EXPECT_EQ (voice.lfoOscillator.wavetables[1].load(), lfo1);
    EXPECT_EQ (voice.lfoOscillator.wavetables[0].load(), lfo2);
}

//==============================================================================
// Parameter changes on another thread while the voice plays: nothing the
// callbacks write may race with the render (run under ThreadSanitizer).
TEST_F (VoiceModulationTest, ParameterChangesWhileRenderingStress)
{
    rig.route (0, lfo1Source, 7, 0.5f);
    rig.set (FILTER_TYPE, 3.0f);
    auto& voice = rig.makeVoice();
    const juce::String ids[] = { ENV_ATTACK,   ENV_RELEASE,    FILTER_CUTOFF, FILTER_RES, FILTER_SLOPE,
                                 FILTER_TYPE,  LFO1_SPEED,     LFO1_PHASE,    LFO1_GAIN,  LFO1_SMOOTH,
                                 SAMPLE_LEVEL, SAMPLE_LOOP,    VOLUME,        VEL_CURVE,  VELOCITY,
                                 FILTER_DRIVE, SAMPLE_KEYTRACK };
    // The pointers are collected before the thread starts, so the writer does no lookups by name
    // while the voice renders.
    std::vector<tessan::ZelAudioParameter*> params;
    for (const auto& id : ids)
        params.push_back (rig.state.getParameter (id));

    std::atomic<bool> done{ false };
    std::thread writer (
        [&]
        {
            // The generator belongs to the writer thread alone, and its fixed seed repeats the
            // sequence of values. How the writes interleave with the render still differs from run
            // to run.
            juce::Random random (7);
            while (!done.load())
            {
                params[(size_t) random.nextInt ((int) params.size())]->setValue (random.nextFloat());
                voice.setPitchWheel (random.nextFloat() * 2.0f);
                voice.modWheelChanged (random.nextFloat());
            }
        });

    juce::AudioBuffer<float> out (2, 256);
    for (int block = 0; block < 400; ++block)
    {
        // Ten notes, 48 to 57, start 40 blocks apart. Each is released 30 blocks after its start,
        // which leaves 10 blocks in which parameters change during a release or in silence.
        if (block % 40 == 0)
            voice.start (48 + block / 40);
        if (block % 40 == 30)
            voice.stop (100);
        out.clear();
        if (voice.isActive())
            voice.renderNextBlock (out, 0, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
    }
    // The writer uses the voice and the parameter list by reference, so it has to be told to
    // finish and be joined before those go out of scope.
    done = true;
    writer.join();
}
