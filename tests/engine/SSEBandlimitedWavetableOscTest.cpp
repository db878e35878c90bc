/*
 * Checks a four-lane wavetable oscillator by setting its per-lane fields, stepping it and reading
 * phase and smoothedOutput back. A step advances the phase, reads the lane's table with
 * interpolation, then applies shaping, gain and smoothing; pitch is turned into an increment and a
 * table offset only once every 33 steps. Tables are shared objects that keep the oscillator as a
 * listener, so they are declared before it here and outlive it. The later tests cover rebuilding a
 * table during reading and stepping only some of the lanes in blocks.
 */
#include "SSEBandlimitedWavetableOsc.h"
#include "dsp/BandlimitedWavetable.h"
#include "support/WavetableFixtures.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using tessan::BandlimitedWavetable;
using tessan::Wavetable;

namespace
{
// The setters fill the lanes from the top down: oscillator 1 is lane 3 and oscillator 4 is lane 0.
constexpr int lfo1 = 3;

// Output equals the interpolated table value.
void passThrough (SSEBandlimitedWavetableOsc& osc)
{
    // Needed because a new oscillator has bipolar 0 and smoothing 0; with smoothing 0 the output
    // would stay at its starting value.
    for (int l = 0; l < 4; ++l)
    {
        osc.bipolar[l] = 1.0f;
        osc.smoothing[l] = 1.0f;
        osc.gain[l] = 1.0f;
    }
}

std::vector<float> constant (int n, float v)
{
    return std::vector<float> ((size_t) n, v);
}
} // namespace

TEST (SSEBandlimitedWavetableOsc, ConstructionValues)
{
    SSEBandlimitedWavetableOsc osc;
    EXPECT_TRUE (osc.running);
    // The size held before any table is set; setting one replaces it.
    EXPECT_EQ (osc.tableSize, 32768);
    EXPECT_EQ (osc.updateCounter, 0);
    EXPECT_EQ (osc.oscSampleRate, 44100.0f);
    for (int l = 0; l < 4; ++l)
    {
        EXPECT_EQ (osc.gain[l], 1.0f);
        EXPECT_EQ (osc.bipolar[l], 0.0f);
        EXPECT_EQ (osc.smoothing[l], 0.0f);
    }
}

TEST (SSEBandlimitedWavetableOsc, SettingTablesTakesSizesFromOscillatorOne)
{
    BandlimitedWavetable a ("a", 0), b ("b", 0);
    SSEBandlimitedWavetableOsc osc;
    osc.setOsc1Wavetable (&a);
    // Set twice on purpose: together with lane 1 this makes three assignments of the same table,
    // which must still leave a single listener entry.
    osc.setOsc1Wavetable (&a);
    osc.setOsc2Wavetable (&b);
    osc.setOsc3Wavetable (&a);
    osc.setOsc4Wavetable (&b);
    EXPECT_EQ (osc.wavetables[3].load(), &a);
    EXPECT_EQ (osc.wavetables[2].load(), &b);
    EXPECT_EQ (osc.wavetables[1].load(), &a);
    EXPECT_EQ (osc.wavetables[0].load(), &b);
    EXPECT_EQ (osc.tableSize, 4096);
    EXPECT_EQ (osc.indexLimit, 4096 * 54);
    // One less than the table size, because a phase from 0 up to 1 is spread over positions 0 to
    // 4095.
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ (osc.wrapLength[l], 4095.0f);
    EXPECT_EQ (a.listeners.size(), 1) << "registered once";
}

TEST (SSEBandlimitedWavetableOsc, ListenerRegistrationEndsWithTheOscillator)
{
    // Both tables live outside the inner scope, so their listener lists can still be read once the
    // oscillator is gone.
    BandlimitedWavetable a ("a", 0), b ("b", 0);
    {
        SSEBandlimitedWavetableOsc osc;
        osc.setOsc1Wavetable (&a);
        osc.setOsc2Wavetable (&a);
        // Replacing the table of one lane may drop the registration only if no other lane uses the
        // old table.
        osc.setOsc2Wavetable (&b);
        EXPECT_EQ (a.listeners.size(), 1) << "still used by lane 3";
        osc.setOsc1Wavetable (&b);
        EXPECT_EQ (a.listeners.size(), 0) << "no lane uses it any more";
        EXPECT_EQ (b.listeners.size(), 1);
    }
    // The destructor has to remove the remaining entry; otherwise the table would later notify a
    // destroyed object.
    EXPECT_EQ (b.listeners.size(), 0);
}

TEST (SSEBandlimitedWavetableOsc, PolynomialPowerOfTwo)
{
    EXPECT_FLOAT_EQ (SSEBandlimitedWavetableOsc::pitchToRatio (69.0f), 1.0f);
    EXPECT_NEAR (SSEBandlimitedWavetableOsc::pitchToRatio (81.0f), 2.0f, 2e-6f);
    // Steps of 0.37 land between whole notes, where the polynomial has to do the work.
    for (float p = -120.0f; p <= 160.0f; p += 0.37f)
    {
        const double expected = std::exp2 ((p - 69.0) / 12.0);
        // Dividing by the expected value makes the tolerance relative. At pitch -120 the ratio is
        // about 0.000018, so an absolute limit of 2e-4 would accept even zero.
        ASSERT_NEAR (SSEBandlimitedWavetableOsc::pitchToRatio (p) / expected, 1.0, 2e-4) << p;
    }
    // A NaN or an enormous pitch must still give a finite ratio, or the phase built from it would
    // be lost for good.
    EXPECT_TRUE (
        std::isfinite (SSEBandlimitedWavetableOsc::pitchToRatio (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE (std::isfinite (SSEBandlimitedWavetableOsc::pitchToRatio (1.0e9f)));
}

TEST (SSEBandlimitedWavetableOsc, IncrementsAndOffsetsAreRecomputedEvery33Samples)
{
    BandlimitedWavetable table ("t", 0);
    SSEBandlimitedWavetableOsc osc;
    osc.setOsc1Wavetable (&table);

    osc.pitch[lfo1] = 69.0f;
    osc.nextSamples();
    EXPECT_FLOAT_EQ (osc.increment[lfo1], 440.0f / 44100.0f);
    // Tables cover two notes each from note 12 up: (69 - 12) / 2 gives 28. They lie 4097 floats
    // apart, one more than the 4096 samples.
    EXPECT_EQ (osc.tableOffset[lfo1], 28 * 4097);

    osc.pitch[lfo1] = 81.0f;
    // Steps 2 to 33 must keep the old values although the pitch has changed; the counter is then
    // back at 0 and step 34 picks up the new one.
    for (int i = 0; i < 32; ++i)
    {
        osc.nextSamples();
        ASSERT_FLOAT_EQ (osc.increment[lfo1], 440.0f / 44100.0f) << "step " << i + 2;
        ASSERT_EQ (osc.tableOffset[lfo1], 28 * 4097);
    }
    EXPECT_EQ (osc.updateCounter, 0);
    osc.nextSamples(); // step 34
    EXPECT_NEAR (osc.increment[lfo1], 880.0f / 44100.0f, 1e-7f);
    EXPECT_EQ (osc.tableOffset[lfo1], 34 * 4097);

    osc.setSampleRate (48000.0f);
    // A rate of 0 is ignored and the earlier 48000 stays in force.
    osc.setSampleRate (0.0f);
    EXPECT_EQ (osc.oscSampleRate, 48000.0f);
    // Any 33 consecutive steps contain one recomputation, so the new rate is certain to be in use
    // afterwards.
    for (int i = 0; i < 33; ++i)
        osc.nextSamples();
    EXPECT_NEAR (osc.increment[lfo1], 880.0f / 48000.0f, 1e-7f);
}

TEST (SSEBandlimitedWavetableOsc, TableChoiceStaysWithinTheBuiltTables)
{
    struct Case
    {
        float pitch;
        int table;
    };
    // The index is clamped at both ends: pitch -30 gives 0, while 108 would give (108 - 12) / 2 =
    // 48 and is held at 47.
    for (const auto& c :
         { Case{ -30.0f, 0 }, Case{ 12.0f, 0 }, Case{ 13.9f, 0 }, Case{ 14.0f, 1 }, Case{ 30.0f, 9 },
           Case{ 106.0f, 47 }, Case{ 108.0f, 47 }, Case{ 119.0f, 47 }, Case{ 400.0f, 47 } })
    {
        BandlimitedWavetable table ("t", 0);
        // A fresh oscillator recomputes on its first step, so one call is enough to see the
        // choice.
        SSEBandlimitedWavetableOsc osc;
        osc.setOsc1Wavetable (&table);
        osc.pitch[lfo1] = c.pitch;
        osc.nextSamples();
        EXPECT_EQ (osc.tableOffset[lfo1], c.table * 4097) << c.pitch;
    }

    // A high note reads the top table, which holds the fundamental at its gain.
    BandlimitedWavetable table ("t", 0);
    const auto sine = tavori::test::sineWave (4096);
    table.updateTableWithWaveform (sine.data(), 4096);
    SSEBandlimitedWavetableOsc osc;
    passThrough (osc);
    osc.setOsc1Wavetable (&table);
    osc.pitch[lfo1] = 112.0f;
    osc.phase[lfo1] = 0.25f;
    float peak = 0.0f;
    // At about 0.12 cycles per step the crest is rarely hit exactly; 2000 steps run through some
    // 239 cycles, and one of them comes close enough.
    for (int i = 0; i < 2000; ++i)
    {
        osc.nextSamples();
        peak = std::max (peak, std::abs (osc.smoothedOutput[lfo1]));
    }
    EXPECT_NEAR (peak, BandlimitedWavetable::gainForNote (118), 0.01f);
}

TEST (SSEBandlimitedWavetableOsc, PitchAndPhaseOfASine)
{
    BandlimitedWavetable table ("t", 0);
    const auto sine = tavori::test::sineWave (4096);
    table.updateTableWithWaveform (sine.data(), 4096);

    SSEBandlimitedWavetableOsc osc;
    passThrough (osc);
    osc.setOsc1Wavetable (&table);
    // 96 semitones below note 69 is eight octaves, hence the division by 256.
    osc.pitch[lfo1] = -27.0f; // 440 / 256 Hz
    osc.phase[lfo1] = 0.1f;

    const double hz = 440.0 / 256.0;
    const int samples = 44100 * 3;
    int wraps = 0;
    float previous = osc.phase[lfo1];
    for (int i = 0; i < samples; ++i)
    {
        osc.nextSamples();
        // The output belongs to the phase as it stands after the step, so both are read together
        // here.
        const float p = osc.phase[lfo1];
        ASSERT_GE (p, 0.0f);
        ASSERT_LT (p, 1.0f);
        // The phase only moves upwards, so a smaller value than before means one wrap.
        wraps += p < previous ? 1 : 0;
        previous = p;

        // The table holds sin at (k + 1) / 4096; the read position is phase x 4095.
        const double expected = std::sin (2.0 * M_PI * (p * 4095.0 + 1.0) / 4096.0);
        ASSERT_NEAR (osc.smoothedOutput[lfo1], expected, 1e-5) << i;
    }
    // 0.1 + 1.71875 x 3 = 5.256, so five wraps and a final phase near 0.256.
    EXPECT_EQ (wraps, (int) std::floor (0.1 + hz * samples / 44100.0));
    EXPECT_NEAR (osc.phase[lfo1], std::fmod (0.1 + hz * samples / 44100.0, 1.0), 2e-3);
}

TEST (SSEBandlimitedWavetableOsc, ShapingGainAndSmoothing)
{
    Wavetable table;
    // A constant table takes phase and interpolation out of the result, leaving only the shaping.
    const auto level = constant (256, 0.6f);
    table.updateTableWithWaveform (level.data(), 256);

    struct Case
    {
        float bipolar, gain, smoothing;
        float firstOutput, secondOutput;
    };
    // Bipolar 1 keeps 0.6 and bipolar 0 maps it to (0.6 + 1) / 2 = 0.8. A value of 0.5 gives 1.4,
    // the sum of those two and not a blend. Smoothing moves the output by that fraction of the
    // remaining distance: with 0.5 it goes from 0 to 0.3, then to 0.45.
    for (const auto& c : { Case{ 1.0f, 1.0f, 1.0f, 0.6f, 0.6f }, Case{ 0.0f, 1.0f, 1.0f, 0.8f, 0.8f },
                           Case{ 1.0f, 0.5f, 1.0f, 0.3f, 0.3f }, Case{ 1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
                           Case{ 1.0f, 1.0f, 0.5f, 0.3f, 0.45f }, Case{ 0.5f, 1.0f, 1.0f, 1.4f, 1.4f } })
    {
        SSEBandlimitedWavetableOsc osc;
        osc.setOsc1Wavetable (&table);
        osc.bipolar[lfo1] = c.bipolar;
        osc.gain[lfo1] = c.gain;
        osc.smoothing[lfo1] = c.smoothing;
        osc.pitch[lfo1] = 40.0f;
        osc.nextSamples();
        EXPECT_FLOAT_EQ (osc.smoothedOutput[lfo1], c.firstOutput)
            << c.bipolar << " " << c.gain << " " << c.smoothing;
        osc.nextSamples();
        EXPECT_FLOAT_EQ (osc.smoothedOutput[lfo1], c.secondOutput)
            << c.bipolar << " " << c.gain << " " << c.smoothing;
    }
}

TEST (SSEBandlimitedWavetableOsc, InterpolatesBetweenSamples)
{
    Wavetable table;
    // Sample k holds the value k, so the output is the read position itself.
    std::vector<float> ramp (4096);
    for (int k = 0; k < 4096; ++k)
        ramp[(size_t) k] = (float) k;
    table.updateTableWithWaveform (ramp.data(), 4096);

    SSEBandlimitedWavetableOsc osc;
    passThrough (osc);
    osc.setOsc1Wavetable (&table);
    osc.pitch[lfo1] = -1000.0f; // a practically still phase
    // 0.123 must read 503.685. At 0.9999 the position is 4094.59, between the last two samples,
    // and blending with the first sample would show as a large drop.
    for (float start : { 0.0f, 0.123f, 0.5f, 0.9999f })
    {
        osc.phase[lfo1] = start;
        osc.nextSamples();
        EXPECT_NEAR (osc.smoothedOutput[lfo1], start * 4095.0f, 2e-2f) << start;
    }
}

TEST (SSEBandlimitedWavetableOsc, LanesWithoutTablesAndBadValuesStayFinite)
{
    BandlimitedWavetable table ("t", 0);
    const auto sine = tavori::test::sineWave (4096);
    table.updateTableWithWaveform (sine.data(), 4096);

    SSEBandlimitedWavetableOsc osc;
    for (int l = 0; l < 4; ++l)
    {
        // Bipolar stays at its initial 0, so a silent lane comes out as (0 + 1) / 2 = 0.5.
        osc.smoothing[l] = 1.0f;
        osc.pitch[l] = 60.0f;
    }
    osc.nextSamples();
    for (int l = 0; l < 4; ++l)
        EXPECT_FLOAT_EQ (osc.smoothedOutput[l], 0.5f) << "no table reads zeros, unipolar";

    osc.setOsc1Wavetable (&table);
    // A different bad value goes into each lane: NaN and huge pitches, an infinite phase and one
    // outside 0 to 1.
    osc.pitch[lfo1] = std::numeric_limits<float>::quiet_NaN();
    osc.phase[2] = std::numeric_limits<float>::infinity();
    osc.pitch[1] = 1.0e6f;
    osc.phase[0] = 7.5f;
    // Bad phases act at once, but the step above has used up the recomputation, so the bad pitches
    // first count at step 34. A hundred steps reach that one and two more.
    for (int i = 0; i < 100; ++i)
    {
        osc.nextSamples();
        for (int l = 0; l < 4; ++l)
        {
            ASSERT_TRUE (std::isfinite (osc.smoothedOutput[l])) << l;
            ASSERT_GE (osc.phase[l], 0.0f) << l;
            ASSERT_LT (osc.phase[l], 1.0f) << l;
        }
    }
}

// The audio thread reads while the message thread rebuilds: every read sees one
// whole table, never a mixture of the old and the new one.
TEST (SSEBandlimitedWavetableOscStress, ReadsWholeTablesWhileTheMessageThreadRebuilds)
{
    // The rebuilds below run on this thread, so it has to be the message thread.
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    BandlimitedWavetable table ("t", 0);
    // Level and size change together. Both levels are exact in binary and interpolating between
    // equal samples returns them unchanged, so the reader can test for equality.
    const auto low = constant (4096, 0.25f), high = constant (2048, 0.75f);
    table.updateTableWithWaveform (low.data(), 4096);

    SSEBandlimitedWavetableOsc osc;
    passThrough (osc);
    osc.setOsc1Wavetable (&table);
    osc.setOsc2Wavetable (&table);
    for (int l = 0; l < 4; ++l)
        osc.pitch[l] = (float) (l * 20 - 30); // different tables, all below note 60 so unscaled

    // Only this oscillator is stepped by the audio thread; osc stays registered with the same
    // table and is stepped after the join.
    SSEBandlimitedWavetableOsc reader;
    passThrough (reader);
    reader.setOsc1Wavetable (&table);

    std::atomic<bool> stop{ false };
    std::atomic<long> steps{ 0 }, torn{ 0 };
    std::thread audio (
        [&]
        {
            while (!stop.load())
            {
                reader.nextSamples();
                const float v = reader.smoothedOutput[lfo1];
                if (v != 0.25f && v != 0.75f)
                    torn.fetch_add (1);
                steps.fetch_add (1);
            }
        });

    // Waits for the first step, so that the rebuilds really overlap with reading.
    while (steps.load() == 0)
        std::this_thread::yield();
    // Even rounds write the 2048-sample table and odd ones the 4096-sample table, so round 23
    // leaves 0.25 in place for the final checks.
    for (int i = 0; i < 24; ++i)
        table.updateTableWithWaveform (i % 2 == 0 ? high.data() : low.data(), i % 2 == 0 ? 2048 : 4096);
    const auto seen = steps.load();
    // A further 1000 steps span about 30 recomputations, enough for the reader to settle on the
    // last table.
    while (steps.load() < seen + 1000)
        std::this_thread::yield();
    stop.store (true);
    audio.join();

    EXPECT_EQ (torn.load(), 0);
    osc.nextSamples();
    EXPECT_EQ (osc.smoothedOutput[lfo1], 0.25f);
    EXPECT_EQ (osc.smoothedOutput[2], 0.25f);
}

TEST (SSEBandlimitedWavetableOsc, BlockStepsOfTwoLanesMatchFullStepsOnThoseLanes)
{
    // Two shapes, moving pitches, uneven block lengths: the lanes stepped in
    // blocks must come out as the four-lane single steps give them, bit for bit.
    BandlimitedWavetable sine ("sine", 0), saw ("saw", 0);
    const auto sineShape = tavori::test::sineWave (4096);
    const auto sawShape = tavori::test::sawWave (4096);
    sine.updateTableWithWaveform (sineShape.data(), 4096);
    saw.updateTableWithWaveform (sawShape.data(), 4096);

    SSEBandlimitedWavetableOsc single, block;
    // Both oscillators get the same settings. The partial smoothing on lane 2 carries earlier
    // output forward, so a single deviation would affect the samples after it.
    for (auto* osc : { &single, &block })
    {
        osc->setOsc1Wavetable (&sine);
        osc->setOsc2Wavetable (&saw);
        osc->setSampleRate (48000.0f);
        osc->bipolar[2] = 0.5f;
        osc->smoothing[2] = 0.3f;
        osc->smoothing[3] = 1.0f;
        osc->gain[3] = 0.7f;
        osc->phase[2] = 0.9f;
    }

    int i = 0;
    // Most lengths are not multiples of 33, so recomputations fall at changing places inside the
    // blocks and the counter has to carry over between them.
    for (const int length : { 1, 37, 64, 5, 200, 33, 512 })
    {
        block.beginBlock();
        for (int k = 0; k < length; ++k, ++i)
        {
            // The pitches move at every sample, so recomputing even one step early or late would
            // give a different increment. Lane 3 falls from 100 to about 6 and passes through many
            // tables.
            const float pitch2 = 40.0f + 0.05f * (float) i, pitch3 = 100.0f - 0.11f * (float) i;
            single.pitch[2] = block.pitch[2] = pitch2;
            single.pitch[3] = block.pitch[3] = pitch3;
            single.nextSamples();
            block.nextSamplesOfLanes<2, 2>();
            for (int l = 2; l < 4; ++l)
            {
                // Compared inside the block, before endBlock, so the fields must be current after
                // every step.
                ASSERT_EQ (block.smoothedOutput[l], single.smoothedOutput[l])
                    << "lane " << l << " sample " << i;
                ASSERT_EQ (block.phase[l], single.phase[l]) << "lane " << l << " sample " << i;
            }
        }
        block.endBlock();
    }
    // The 852 steps are 25 periods of 33 plus 27, so the counters are compared in the middle of a
    // period.
    EXPECT_EQ (block.updateCounter, single.updateCounter);
    // The lanes nobody reads were left alone.
    EXPECT_EQ (block.phase[0], 0.0f);
    EXPECT_EQ (block.smoothedOutput[1], 0.0f);
}
