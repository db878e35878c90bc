/*
 * Checks what a single voice plays: its pitch, velocity, expression, filter and sample playback,
 * and the crossfade when a sounding voice is given a new note. A test loads waves whose output is
 * easy to predict, mostly constants, sets parameters on the rig, makes a voice and alternates note
 * events with renders. Results are read from the returned audio or from the voice's ramps, buffers
 * and players. Settings have to be in place before the note start that should use them, and
 * per-sample buffers describe only the last block, so block sizes are chosen to put the
 * interesting sample at a known index.
 */
#include "DravikVoice.h"

#include "Identifiers.h"
#include "VoiceFixture.h"
#include "WavePlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace tavori::test;

namespace
{
// The wave's own rate may differ from the host's, so a correct pitch needs both the ratio of the
// rates and the distance of the note from the root.
std::unique_ptr<Wave> rootSineChild (double rate, double root, int frames)
{
    auto w = std::make_unique<Wave>();
    fillRootSine (*w, frames, rate, root);
    return w;
}

// The same value in each frame makes the output independent of the playback position and pitch, so
// what is measured is the product of the gains.
std::unique_ptr<Wave> constantChild (float value, int frames)
{
    auto w = std::make_unique<Wave>();
    fillWave (*w, frames, 44100.0, 60.0, [=] (int) { return value; });
    return w;
}

// A rig whose amplitude stage passes the mix unchanged: 0 dB, instant
// attack, full sustain, full velocity.
struct VoiceTest : ::testing::Test
{
    VoiceTest()
    {
        rig.set (VOLUME, 0.0f);
        rig.set (ENV_ATTACK, 0.0f);
        rig.set (ENV_SUSTAIN, 1.0f);
    }

    // One instrument child of a constant value, rooted at 60 and sounding on every note.
    void constantInstrument (float value = 0.5f, int frames = 44100)
    {
        std::vector<std::unique_ptr<Wave>> children;
        children.push_back (constantChild (value, frames));
        makeInstrument (rig.instrument, 0, 128, std::move (children));
    }

    // The first expression slot fed by kind, with an identity table (i / 255).
    tessan::EnvelopeStages& identityShape (int kind, int polarity = 0)
    {
        // With the table equal to i / 255 the shape's output gives away the index that was looked
        // up. The table, source and polarity have to be written before the note start that
        // evaluates them.
        auto& shape = *rig.state.getEnvelope (EXPRESSION1_SHAPE);
        for (int i = 0; i < tessan::EnvelopeStages::tableSize; ++i)
            shape.table[(size_t) i] = (float) i / 255.0f;
        shape.source = kind;
        // Polarity 0 leaves the table's range of 0 to 1 as it is, while 2 maps x to 2x - 1, which
        // spans -1 to 1.
        shape.polarity = polarity;
        return shape;
    }

    VoiceRig rig;
};
} // namespace

//==============================================================================
TEST_F (VoiceTest, SoundsAtTheNotesFrequency)
{
    // A 48 kHz sine rooted at 60, played on a 44.1 kHz host.
    std::vector<std::unique_ptr<Wave>> children;
    // Two seconds of sound are enough for the highest note: at 72 the half second rendered below
    // reads 0.5 x 48000 x 2 = 48000 of the 96000 frames.
    children.push_back (rootSineChild (48000.0, 60.0, 96000));
    makeInstrument (rig.instrument, 0, 128, std::move (children));
    auto& voice = rig.makeVoice (44100.0);

    for (int note : { 48, 60, 72 })
    {
        voice.start (note);
        const auto out = rig.render (22050);
        EXPECT_NEAR (measureFrequency (out, 44100.0), WavePlayer::noteToHz (note), 0.02) << note;
        // Stopping without a tail ends the note at once, so the next pitch is measured on a new
        // note and not on a legato or released one.
        voice.stop (0, false);
    }
}

// One of the two samples is silent in each case, so the other head's fade is heard alone. The
// fade-in is the shorter one, and the crossfade lasts until the old head's 882 samples are over.
TEST_F (VoiceTest, RetriggerFadesTheNewHeadInAndTheOldOneOut)
{
    struct Case
    {
        float oldValue, newValue;
    };
    // New head alone: rises over 44100 / 166.67 = 264.6 samples. Old head alone: falls over 882.
    for (const Case c : { Case{ 0.0f, 1.0f }, Case{ 1.0f, 0.0f } })
    {
        std::vector<std::unique_ptr<Wave>> children;
        children.push_back (constantChild (c.oldValue, 44100));
        children.push_back (constantChild (c.newValue, 44100));
        // From note 60 on each child covers one note, so 60 plays the old value and 61 the new
        // one.
        makeInstrument (rig.instrument, 60, 1, std::move (children));
        auto& voice = rig.makeVoice();
        voice.start (60);
        rig.render (1000);

        // The flag has to be set before the start. It tells the voice that it still sounds, so the
        // old position is kept as a second head instead of being dropped.
        voice.retriggerFlag = true;
        voice.start (61); // a stolen voice: the players keep running and crossfade
        const auto out = rig.render (1000);
        if (c.newValue > 0.0f)
        {
            EXPECT_EQ (out[0], 0.0f);
            // The fade-in rises by 166.6667 / 44100 a sample: 131 samples give 0.495, sample 264
            // is still just below 1 and sample 265 is held at 1.
            EXPECT_NEAR (out[131], 131.0f * 166.6667f / 44100.0f, 1e-4f);
            EXPECT_LT (out[264], 1.0f);
            EXPECT_FLOAT_EQ (out[265], 1.0f);
        }
        else
        {
            EXPECT_EQ (out[0], 1.0f);
            // The old head falls in a straight line over 882 samples, so it is at half after 441
            // and reaches exactly 0 at sample 882.
            EXPECT_NEAR (out[441], 0.5f, 1e-4f);
            EXPECT_GT (out[881], 0.0f);
            EXPECT_EQ (out[882], 0.0f);
        }
        // The voice clears the flag itself once the fade has run out, which the 1000 rendered
        // samples cover.
        EXPECT_FALSE (voice.retriggerFlag);
    }
}

//==============================================================================
TEST_F (VoiceTest, VelocityCurve)
{
    // The curve setting is the output at half velocity, while the ends stay at 0 and 1: with 0.3,
    // velocity 8192 gives 0.3 and 16383 still gives 1. Settings of 0 and 1 are held just inside
    // the range, at 0.005 and 0.999.
    struct Case
    {
        float curve;
        int velocity14;
        float expected;
    };
    const Case cases[] = { { 0.5f, 8192, 0.5f },  { 0.3f, 8192, 0.3f }, { 0.8f, 8192, 0.8f },
                           { 0.3f, 16383, 1.0f }, { 0.3f, 0, 0.0f },    { 0.0f, 8192, 0.005f },
                           { 1.0f, 8192, 0.999f } };
    auto& voice = rig.makeVoice();
    for (const auto& c : cases)
    {
        rig.set (VEL_CURVE, c.curve);
        voice.start (60, c.velocity14);
        // v = 8192 / 16383 is a hair above 0.5.
        EXPECT_NEAR (voice.velocity.target, c.expected, 2e-4f) << c.curve << " " << c.velocity14;
        // A note that does not follow a sounding one takes its velocity at once, without a ramp.
        EXPECT_EQ (voice.velocity.current, voice.velocity.target);
        voice.stop (0, false);
    }
}

TEST_F (VoiceTest, LegatoNoteRampsItsVelocityOver40ms)
{
    rig.set (VEL_CURVE, 0.5f);
    auto& voice = rig.makeVoice();
    voice.start (60, 16383);
    // Stopping with a tail lets the voice sound on, so the next start counts as legato and the
    // velocity ramps over 0.04 x 44100 = 1764 samples. Nothing is rendered in between, so the ramp
    // still stands at the old value of 1.
    voice.stop (0, true);
    voice.start (62, 0);
    EXPECT_EQ (voice.velocity.rampLength, 1764);
    EXPECT_EQ (voice.velocity.countdown, 1764);
    EXPECT_FLOAT_EQ (voice.velocity.current, 1.0f);
    EXPECT_FLOAT_EQ (voice.velocity.target, 0.0f);
}

// Three sources of pitch change are timed here. The glide takes the portamento time, 0.5 s or
// 22050 samples, the wheel takes 20 ms or 882 samples, and a note without glide starts at its
// pitch with no ramp at all.
TEST_F (VoiceTest, GlideWheelAndBendRampLengths)
{
    constantInstrument();
    rig.glideAlways = true;
    rig.portamento = 0.5f;
    rig.glideFromNote = 48;
    auto& voice = rig.makeVoice();

    voice.start (60);
    EXPECT_EQ (voice.glide.rampLength, 22050);
    EXPECT_FLOAT_EQ (voice.glide.current, 48.0f);
    // 25 blocks of 441 make 11025 samples, half of the glide, so the last entry of the last block
    // is midway between 48 and 60.
    rig.render (11025, 441);
    EXPECT_NEAR (voice.pitchBuffer[440], 54.0f, 0.05f);
    // Together with the first half this is 22051 samples, one more than the glide is long, so the
    // pitch has arrived exactly.
    rig.render (11026, 441);
    EXPECT_FLOAT_EQ (voice.currentPitch, 60.0f);

    // The wheel reaches its new offset in 20 ms.
    voice.setPitchWheel (2.0f);
    rig.render (441, 441);
    EXPECT_NEAR (voice.currentPitch, 61.0f, 1e-3f);
    rig.render (441, 441);
    EXPECT_NEAR (voice.currentPitch, 62.0f, 1e-4f);

    // Without glide a note starts at its own pitch.
    rig.glideAlways = false;
    // The wheel is still 2 semitones up, but the glide holds the note's own pitch only, so it
    // reads 64 and not 66.
    voice.start (64);
    EXPECT_EQ (voice.glide.rampLength, 0);
    EXPECT_FLOAT_EQ (voice.glide.current, 64.0f);
}

// In MPE mode a full bend is worth 48 semitones, so note 60 climbs to 108 over 0.05 x 44100 = 2205
// samples.
TEST_F (VoiceTest, MpeBendRampsOver50msAndLandsOnTheTarget)
{
    constantInstrument();
    auto& voice = rig.makeVoice();
    voice.mpeMode = true;
    voice.start (60);
    rig.render (512);

    voice.note().pitchbend = juce::MPEValue::from14BitInt (16383);
    voice.notePitchbendChanged();
    EXPECT_EQ (voice.mpeBend.countdown, 2205);
    // One block of exactly the ramp's length puts the last step at index 2204. It has to equal the
    // target exactly, since a rounding remainder would leave the note slightly out of tune.
    rig.render (2205, 2205);
    EXPECT_LT (voice.pitchBuffer[2203], 48.0f + 60.0f);
    EXPECT_EQ (voice.pitchBuffer[2204], 48.0f + 60.0f);

    // Outside MPE mode the note's total bend applies at once.
    voice.mpeMode = false;
    voice.note().totalPitchbendInSemitones = -2.0;
    voice.notePitchbendChanged();
    EXPECT_EQ (voice.mpeBend.countdown, 0);
    EXPECT_FLOAT_EQ (voice.mpeBend.current, -2.0f);
}

// Values become a table index by integer division, which drops the fraction: velocity 8192 gives
// 8192 x 255 / 16383 = 127 and key 64 gives 64 x 255 / 127 = 128. Keys are scaled by 127, the
// 14-bit values by 16383.
TEST_F (VoiceTest, ExpressionIndexAndSmoothingOfBothSlots)
{
    struct Case
    {
        int kind;
        bool mpe;
        int velocity, pressure, timbre;
        int expectedIndex;
        bool synthSmoothing;
    };
    const Case cases[] = {
        { ExpressionSlot::velocity, false, 8192, 0, 0, 8192 * 255 / 16383, true },
        { ExpressionSlot::pressure, false, 100, 16383, 0, 255, true },
        { ExpressionSlot::keyboardTracking, false, 100, 0, 0, 64 * 255 / 127, true },
        { ExpressionSlot::mpeSlide, true, 100, 0, 4000, 4000 * 255 / 16383, true },
        // Outside MPE mode slide and glide read 0, and the synthesiser's slide slot jumps.
        { ExpressionSlot::mpeSlide, false, 100, 0, 4000, 0, false },
        { ExpressionSlot::mpeGlide, false, 100, 0, 0, 0, true },
    };
    for (const auto& c : cases)
    {
        auto& shape = identityShape (c.kind);
        auto& voice = rig.makeVoice();
        voice.mpeMode = c.mpe;
        voice.start (64, c.velocity, 8192, c.pressure, c.timbre);
        const float expected = (float) c.expectedIndex / 255.0f;
        EXPECT_FLOAT_EQ (shape.currentOutput.load(), expected) << c.kind;
        EXPECT_FLOAT_EQ (voice.expressionSlots[0].value.target, expected) << c.kind;
        // At a note start the voice's own slot jumps to the new value, so a note does not begin by
        // sliding away from the previous one. The synthesiser's slot is shared and ramps for most
        // kinds.
        EXPECT_FALSE (voice.expressionSlots[0].smoothing) << c.kind;
        EXPECT_FLOAT_EQ (rig.synthSlots[0].value.target, expected) << c.kind;
        EXPECT_EQ (rig.synthSlots[0].smoothing, c.synthSmoothing) << c.kind;
        // The expression buffer is filled by the render, so at least one sample has to be rendered
        // before it can be read.
        rig.render (1);
        EXPECT_FLOAT_EQ (voice.expressionBuffers[0][0], expected) << c.kind;
    }
}

TEST_F (VoiceTest, WheelAndPressureChangesRampOver20ms)
{
    auto& shape = identityShape (ExpressionSlot::modulationWheel, 2);
    constantInstrument();
    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (1);
    EXPECT_FLOAT_EQ (voice.expressionBuffers[0][0], -1.0f); // polarity 2: 2 x 0 - 1

    voice.modWheelChanged (1.0f);
    // 882 samples are 20 ms, so the ramp ends on the last sample of this block: index 880 is still
    // short of the target and index 881 is on it.
    rig.render (882, 882);
    EXPECT_FLOAT_EQ (shape.currentOutput.load(), 1.0f);
    EXPECT_TRUE (voice.expressionSlots[0].smoothing);
    EXPECT_LT (voice.expressionBuffers[0][880], 1.0f);
    EXPECT_FLOAT_EQ (voice.expressionBuffers[0][881], 1.0f);
    EXPECT_FLOAT_EQ (rig.synthSlots[0].value.target, 1.0f);
    EXPECT_TRUE (rig.synthSlots[0].smoothing);
}

//==============================================================================
TEST_F (VoiceTest, FilterOffByDefaultPassesTheMix)
{
    constantInstrument (0.5f);
    auto& voice = rig.makeVoice();
    EXPECT_EQ (voice.filter.filterType, DravikVoice::Filter::off);
    voice.start (60);
    for (float v : rig.render (2000))
        ASSERT_FLOAT_EQ (v, 0.5f);
}

// The key moves the cutoff by half a semitone per note, so from note 0 to note 60 it rises by 30.
// The fast exponential is an approximation: note 60 gives 2793 Hz where an exact power of two
// would give about 2489 Hz.
TEST_F (VoiceTest, CutoffFollowsTheKeyThroughTheFastExponential)
{
    struct Case
    {
        int note;
        double hz;
    };
    constantInstrument();
    rig.set (FILTER_CUTOFF, 440.0f);
    rig.set (FILTER_TYPE, 3.0f); // low-pass
    // Without an envelope amount the cutoff depends on the parameter and the key alone and is
    // steady during the note.
    rig.set (FILTER_ENV_AMOUNT, 0.0f);
    auto& voice = rig.makeVoice();
    EXPECT_NEAR (voice.cutoffPitch.load(), 69.00002f, 1e-4f);
    for (const Case c : { Case{ 0, 427.2 }, Case{ 60, 2793.0 } })
    {
        voice.start (c.note);
        rig.render (64);
        // The normalised frequency is a fraction of half the sample rate, so it is multiplied by
        // 22050 to get Hz.
        EXPECT_NEAR (voice.filter.normalisedFrequency * 44100.0 / 2.0, c.hz, c.hz * 5e-4) << c.note;
    }
    // x = 81 is exactly 880 Hz; the fast exponential is kept as it sounds.
    EXPECT_DOUBLE_EQ (DravikVoice::Filter::cutoffForPitch (81.0, 44100.0), 880.0);
}

TEST_F (VoiceTest, FourFilterTypes)
{
    // Each filter type is described by which of three sines gets through. The type values run
    // downwards: 3 is low-pass, 2 high-pass, 1 band-pass and 0 notch.
    struct Case
    {
        float typeValue;
        bool passesLow, passesMid, passesHigh;
    };
    // Cutoff near 1.2 kHz at note 60; sines at 100 Hz, the cutoff and 10 kHz.
    const Case cases[] = { { 3.0f, true, true, false },
                           { 2.0f, false, true, true },
                           { 1.0f, false, true, false },
                           { 0.0f, true, false, true } };
    // The middle sine is put where the filter itself places its cutoff. The first terms turn 200
    // Hz into a pitch and the 30 is the key tracking of note 60, so the approximation's error
    // cancels out of the test.
    const double mid =
        DravikVoice::Filter::cutoffForPitch (12.0 * std::log2 (200.0) - 36.3763 + 30.0, 44100.0);
    for (const auto& c : cases)
    {
        bool passes[3];
        int k = 0;
        for (double hz : { 100.0, mid, 10000.0 })
        {
            std::vector<std::unique_ptr<Wave>> children;
            children.push_back (std::make_unique<Wave>());
            // The wave is rooted at 60 and played at 60 at its own rate, so the sine keeps the
            // frequency it was written with.
            fillWave (*children[0], 44100, 44100.0, 60.0,
                      [=] (int i)
                      { return 0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * i / 44100.0); });
            makeInstrument (rig.instrument, 0, 128, std::move (children));
            rig.set (FILTER_CUTOFF, 200.0f);
            rig.set (FILTER_RES, 0.01f);
            rig.set (FILTER_TYPE, c.typeValue);
            auto& voice = rig.makeVoice();
            voice.start (60);
            // The RMS of a sine of amplitude 0.5 is 0.5 / sqrt(2), so the quotient is the filter's
            // gain. A tone counts as passed above half of its amplitude, about -6 dB.
            const double gain = rms (rig.render (8192), 4096) / (0.5 / std::sqrt (2.0));
            // Resonance q 1: a band-pass or notch at the cutoff is at 0 dB or silent.
            passes[k++] = gain > 0.5;
        }
        EXPECT_EQ (passes[0], c.passesLow) << c.typeValue;
        EXPECT_EQ (passes[1], c.passesMid) << c.typeValue;
        EXPECT_EQ (passes[2], c.passesHigh) << c.typeValue;
    }
}

TEST_F (VoiceTest, ResonanceToQForBothSlopes)
{
    // The resonance is scaled by 0.99 and then by 11 for "12" or 6 for "24", with q held at 1 or
    // more. A resonance of 0.5 gives 5.445 or 2.97, while 0.09 on "12" would give 0.98 and is
    // raised to 1.
    struct Case
    {
        float resonance;
        float slopeValue; // 1 is "12", 2 is "24"
        double q;
    };
    const Case cases[] = { { 1.0f, 1.0f, 10.89 }, { 1.0f, 2.0f, 5.94 }, { 0.5f, 1.0f, 5.445 },
                           { 0.09f, 1.0f, 1.0 },  { 0.16f, 2.0f, 1.0 }, { 0.5f, 2.0f, 2.97 } };
    constantInstrument();
    auto& voice = rig.makeVoice();
    for (const auto& c : cases)
    {
        rig.set (FILTER_RES, c.resonance);
        rig.set (FILTER_SLOPE, c.slopeValue);
        voice.start (60);
        // The filter takes a new q over during the render, so one sample is rendered before the
        // fields are read.
        rig.render (1);
        EXPECT_NEAR (voice.filter.q, c.q, 1e-4) << c.resonance << " " << c.slopeValue;
        // The filter works with the reciprocal of q, so damping has to be renewed whenever q
        // changes.
        EXPECT_NEAR (voice.filter.damping, 1.0 / c.q, 1e-6);
    }
}

// The drive parameter reaches three fields, and a setting of 0.5 arrives as 3.0 in each of them.
// The audio must still match the run without drive exactly, sample for sample.
TEST_F (VoiceTest, DriveIsStoredButDrivesNothing)
{
    constantInstrument (0.9f);
    auto& voice = rig.makeVoice();
    rig.set (FILTER_TYPE, 3.0f);
    voice.start (60);
    const auto clean = rig.render (2000);
    rig.set (FILTER_DRIVE, 0.5f);
    EXPECT_FLOAT_EQ (voice.filterDrive.load(), 3.0f);
    EXPECT_FLOAT_EQ (voice.overdrive1.drive, 3.0f);
    EXPECT_FLOAT_EQ (voice.overdrive1.smoothedDrive.target, 3.0f);
    // A new voice starts with the drive already set and an untouched filter, so both renders begin
    // from the same state and can be compared without a tolerance.
    auto& driven = rig.makeVoice();
    driven.start (60);
    EXPECT_EQ (rig.render (2000), clean);
}

TEST_F (VoiceTest, FilterStaysStableAtLowSampleRates)
{
    // The tangent approximation's pole sits at half the rate; 19 kHz is above it at 32 kHz.
    for (double rate : { 22050.0, 32000.0, 38000.0 })
    {
        std::vector<std::unique_ptr<Wave>> children;
        children.push_back (std::make_unique<Wave>());
        juce::Random random (3);
        // Noise excites the filter over its whole range, so instability at any frequency would
        // show up as growing output. The generator is captured by reference, so each frame gets
        // the next number.
        fillWave (*children[0], 32000, rate, 60.0, [&] (int) { return random.nextFloat() - 0.5f; });
        makeInstrument (rig.instrument, 0, 128, std::move (children));
        rig.set (FILTER_CUTOFF, 19000.0f);
        rig.set (FILTER_TYPE, 3.0f);
        auto& voice = rig.makeVoice (rate);
        voice.start (60);
        const auto out = rig.render (16000);
        // The cutoff is held at 0.9 of half the rate, which is 14400 Hz at 32 kHz. At all three
        // rates this lies below the requested 19 kHz, so it is the limit in force.
        EXPECT_NEAR (voice.filter.normalisedFrequency, 0.9, 1e-3) << rate;
        for (float v : out)
            ASSERT_LT (std::abs (v), 4.0f) << rate;
    }
    // At the usual rates the limit is the 19 kHz one.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        EXPECT_DOUBLE_EQ (DravikVoice::Filter::cutoffForPitch (200.0, rate), 19000.0) << rate;
}

// A note on a voice that fell silent starts from an empty filter, however the
// blocks fell when the previous note ended: the voice renders to the end of
// the block in which its envelope reached 0, its filter still fed by the
// sounding sample, so whatever was left there depends on that block's end.
TEST_F (VoiceTest, ANoteOnASilentVoiceStartsWithAnEmptyFilter)
{
    constantInstrument (0.5f);
    rig.set (FILTER_TYPE, 3.0f); // low-pass
    rig.set (FILTER_CUTOFF, 300.0f);
    rig.set (FILTER_RES, 0.9f);
    rig.set (FILTER_ENV_AMOUNT, 0.0f);
    rig.set (ENV_RELEASE, 0.01f);

    // A new voice gives the reference, because its filter has never processed anything.
    auto& fresh = rig.makeVoice();
    fresh.start (60);
    const auto expected = rig.render (2048);

    // The block sizes make the release end at different places within a block, from a block of one
    // sample to one longer than the whole render, so each leaves a different remainder in the
    // filter.
    for (const int block : { 1, 37, 64, 512, 4096 })
    {
        auto& voice = rig.makeVoice();
        voice.start (60);
        rig.render (1000, block);
        voice.stop (8192);
        // The release lasts 0.01 s, or 441 samples, so 2000 samples are ample for the voice to
        // fall silent.
        rig.render (2000, block);
        ASSERT_FALSE (voice.isActive()) << block;

        voice.start (60);
        const auto out = rig.render (2048);
        // The comparison is exact because any remainder in the filter, however small, would change
        // the first samples of the new note.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], expected[i]) << "blocks of " << block << ", sample " << i;
    }
}

TEST_F (VoiceTest, OldHeadOfAShorterPreviousSampleStopsAtItsOwnEnd)
{
    std::vector<std::unique_ptr<Wave>> children;
    // The old sample has 100 frames and 50 of them are played before the steal, so its head runs
    // out long before the 882 samples of its fade.
    children.push_back (constantChild (1.0f, 100));
    children.push_back (constantChild (0.25f, 44100));
    makeInstrument (rig.instrument, 60, 1, std::move (children));
    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (50, 50);

    voice.retriggerFlag = true;
    voice.start (61);
    const auto out = rig.render (400, 400);
    // The old head fades over the new one until its 100 frames are used up...
    EXPECT_NEAR (out[10], 1.0f - 10.0f / 882.0f + 0.25f * 10.0f * 166.6667f / 44100.0f, 1e-4f);
    // ...then the new head carries on alone.
    for (size_t i = 50; i < out.size(); ++i)
        ASSERT_FLOAT_EQ (out[i], 0.25f) << i;
    EXPECT_FALSE (voice.retriggerFlag);
    // The new head's position counts from the steal. Each output sample moves it 2^(1/12) frames,
    // one semitone above the root, so 400 samples take it to about 423.8.
    EXPECT_NEAR (voice.instrumentPlayer.position, 400.0 * std::pow (2.0, 1.0 / 12.0),
                 1e-3); // root 60 played at 61
}

TEST_F (VoiceTest, StolenVoiceCrossfadesTheSampleLayerToItsEndWithoutAJump)
{
    // A silent instrument that still crossfades, and a 60 Hz layer heard alone:
    // its largest step from one sample to the next is about 0.0043.
    constantInstrument (0.0f);
    fillWave (rig.sampleLayer, 88200, 44100.0, 60.0,
              [] (int i)
              { return 0.5 * std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / 44100.0); });
    rig.set (SAMPLE_ON, 1.0f);
    // Without key tracking the layer moves one frame per sample on both notes, so its position can
    // be counted in samples at the end.
    rig.set (SAMPLE_KEYTRACK, 0.0f);
    rig.set (SAMPLE_BYPASS_FILTER, 1.0f);
    rig.set (SAMPLE_ATTACK, 0.0001f);
    rig.set (SAMPLE_SUSTAIN, 1.0f);

    // The 882-sample fade ends inside a block for each of these sizes, but at a different point,
    // so a fade wrongly cut at a block's end would show as a jump.
    for (const int block : { 512, 128, 100 })
    {
        SCOPED_TRACE (block);
        auto& voice = rig.makeVoice();
        voice.start (60);
        const auto before = rig.render (1000, block);
        float steady = 0.0f;
        // The first 200 samples are left out so that the attack does not raise the measure of the
        // sine's normal step.
        for (size_t i = 200; i < before.size(); ++i)
            steady = std::max (steady, std::abs (before[i] - before[i - 1]));

        voice.retriggerFlag = true;
        voice.start (61); // stolen: the instrument's fade ends first, the layer's must run on
        auto out = rig.render (3000, block);
        // The last sample before the steal is put in front, so the step across the note change is
        // measured as well.
        out.insert (out.begin(), before.back());
        float largest = 0.0f;
        size_t at = 0;
        for (size_t i = 1; i < out.size(); ++i)
            if (std::abs (out[i] - out[i - 1]) > largest)
            {
                largest = std::abs (out[i] - out[i - 1]);
                at = i;
            }
        // Two heads sum while the old one fades; nothing jumps.
        EXPECT_LT (largest, 2.5f * steady) << "at " << at;
        // After the fade the layer plays on from the new head, 3000 samples in.
        EXPECT_NEAR (voice.sampleLayerPlayer.position, 3000.0, 1.0e-6);
        EXPECT_FALSE (voice.retriggerFlag);
    }
}

// The crossfade belongs to the instrument player alone. A note-off in the middle of it starts the
// release player, and this must neither end the fade nor send the instrument back to the old head.
TEST_F (VoiceTest, NoteOffDuringAStealsCrossfadeContinuesFromTheNewHead)
{
    // The old note holds 1.0; the new note's sample rises by 1.0 a second, an attack.
    std::vector<std::unique_ptr<Wave>> children;
    children.push_back (constantChild (1.0f, 44100));
    children.push_back (std::make_unique<Wave>());
    // Rooted at 61 and played at 61, the new sample moves one frame per output sample, so its
    // value is its age in samples divided by 44100.
    fillWave (*children[1], 44100, 44100.0, 61.0, [] (int i) { return i / 44100.0; });
    makeInstrument (rig.instrument, 60, 1, std::move (children));
    // A release of 10 s hardly lowers the level within the 1744 samples rendered after the
    // note-off, so the 5 percent tolerances below absorb it.
    rig.set (ENV_RELEASE, 10.0f);
    rig.set (RELEASE_SAMPLE_ON, 1.0f);
    rig.set (RELEASE_SAMPLE_ALWAYS, 1.0f);
    // The release sample is silent, so its player runs after the note-off without adding to the
    // measured output.
    fillWave (rig.release, 100, 44100.0, 60.0, [] (int) { return 0.0; });

    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (1000, 128);
    voice.retriggerFlag = true;
    voice.start (61);
    // At 256 samples the note-off falls well inside the 882-sample fade, while both heads still
    // sound.
    rig.render (256, 128);
    voice.stop (0); // restarts the release player, which must not end the instrument's crossfade
    const auto out = rig.render (1744, 128);

    // 2000 samples after the steal the new head is 2000 samples in, under a long release.
    EXPECT_NEAR (voice.instrumentPlayer.position, 2000.0, 1.0e-6);
    EXPECT_NEAR (out.back(), 1999.0f / 44100.0f, 0.05f * 1999.0f / 44100.0f);
    // Right after the crossfade the output is the new note's attack, not the old note's level.
    EXPECT_NEAR (out[700], (256.0f + 700.0f) / 44100.0f, 0.05f * 956.0f / 44100.0f);
}

// An event during a note updates both the voice's slot and the synthesiser's slot of the same
// kind. The synthesiser's slot ramps in all four cases, while the voice's own slot jumps for the
// release velocity.
TEST_F (VoiceTest, NoteEventsSetTheirKindsInBothSlots)
{
    using V = VoiceRig::Voice;
    struct Case
    {
        int kind;
        std::function<void (V&)> event;
        int expectedIndex;
        bool ownSmoothing;
    };
    const Case cases[] = {
        { ExpressionSlot::pressure,
          [] (V& v)
          {
              v.note().pressure = juce::MPEValue::from14BitInt (16383);
              v.notePressureChanged();
          },
          255, true },
        { ExpressionSlot::mpePress,
          [] (V& v)
          {
              v.note().pressure = juce::MPEValue::from14BitInt (8192);
              v.notePressureChanged();
          },
          127, true },
        { ExpressionSlot::mpeSlide,
          [] (V& v)
          {
              // Slide is only read in MPE mode and counts as 0 outside it, so the mode has to be
              // set before the timbre change is announced.
              v.mpeMode = true;
              v.note().timbre = juce::MPEValue::from14BitInt (16383);
              v.noteTimbreChanged();
          },
          255, true },
        { ExpressionSlot::mpeLift, [] (V& v) { v.stop (4096); }, 4096 * 255 / 16383, false },
    };
    for (const auto& c : cases)
    {
        auto& shape = *rig.state.getEnvelope (EXPRESSION1_SHAPE);
        for (int i = 0; i < tessan::EnvelopeStages::tableSize; ++i)
            shape.table[(size_t) i] = (float) i / 255.0f;
        shape.source = c.kind;
        auto& voice = rig.makeVoice();
        // Pressure and timbre start at 0, so the value found afterwards can only come from the
        // event.
        voice.start (60, 100, 8192, 0, 0);
        c.event (voice);
        const float expected = (float) c.expectedIndex / 255.0f;
        EXPECT_FLOAT_EQ (voice.expressionSlots[0].value.target, expected) << c.kind;
        EXPECT_EQ (voice.expressionSlots[0].smoothing, c.ownSmoothing) << c.kind;
        EXPECT_FLOAT_EQ (rig.synthSlots[0].value.target, expected) << c.kind;
        EXPECT_TRUE (rig.synthSlots[0].smoothing) << c.kind;
    }
}

TEST_F (VoiceTest, MonoLegatoKeepsTheSampleAndGlidesFromTheSoundingPitch)
{
    std::vector<std::unique_ptr<Wave>> children;
    children.push_back (constantChild (0.5f, 44100));
    children.push_back (constantChild (0.25f, 44100));
    // Each child covers four notes, 60 to 63 and 64 to 67, so note 64 would normally switch to the
    // second sample.
    makeInstrument (rig.instrument, 60, 4, std::move (children));
    rig.mono = true;
    rig.portamento = 0.1f;
    auto& voice = rig.makeVoice();
    voice.start (60, 16383);
    rig.render (512);

    // A held note together with mono mode is what makes the next start a legato one that keeps the
    // sounding sample.
    rig.noteHeld = true;
    voice.start (64, 0);
    EXPECT_EQ (voice.instrumentPlayer.note, 60); // no sample switch: the sounding sample bends
    EXPECT_FLOAT_EQ (voice.glide.current, 60.0f);
    EXPECT_FLOAT_EQ (voice.glide.target, 64.0f);
    EXPECT_EQ (voice.glide.rampLength, 4410);
    EXPECT_TRUE (voice.velocity.isRamping());
    const auto out = rig.render (64);
    // The velocity falls from 1 to 0 over 1764 samples, so after 64 of them it is about 0.964 and
    // the output about 0.482. The second sample would have given half as much.
    EXPECT_LT (out.back(), 0.49f); // the velocity glides down to the new note's
    EXPECT_FLOAT_EQ (out.back(), 0.5f * voice.velocity.current);
}

// A modulated resonance is written into the filter and stays there when its row is removed. Only a
// new value of the resonance parameter replaces it.
TEST_F (VoiceTest, ResonanceModulationHoldsUntilTheParameterIsSetAgain)
{
    auto& shape = *rig.state.getEnvelope (EXPRESSION1_SHAPE);
    shape.table.fill (0.5f);
    shape.source = ExpressionSlot::velocity;
    rig.route (0, 5, 8, 1.0f); // expression 1 -> resonance
    rig.set (FILTER_TYPE, 3.0f);
    rig.set (FILTER_RES, 1.0f);
    auto& voice = rig.makeVoice();
    voice.start (60);
    rig.render (16);
    // The modulation takes the place of the parameter instead of adding to it, and it is not
    // scaled by 0.99: 0.5 x 11 = 5.5.
    EXPECT_NEAR (voice.filter.q, 5.5, 1e-6); // 0.5 x 11 replaces 0.99 x 11

    // Emptying the row ends the modulation but does not bring the parameter's resonance back. The
    // change of slope then rescales the value still held, 0.5 x 6 = 3.
    rig.state.matrixState->setRow (0, 0, 0, "---", "---");
    rig.set (FILTER_SLOPE, 2.0f); // "24" rescales the modulated resonance
    rig.render (16);
    EXPECT_NEAR (voice.filter.q, 3.0, 1e-6);
    rig.set (FILTER_RES, 0.5f);
    rig.render (16);
    EXPECT_NEAR (voice.filter.q, 0.495 * 6.0, 1e-5);
}
