/*
 * Runs known signals through the gate and checks its timing, smoothing, modulation and use across
 * threads from the output, the published step or the internal counters. The rig runs at 48 kHz and
 * 2 Hz, where a step lasts 6000 samples, so expected steps are plain integer divisions. A constant
 * input of 1.0 makes the output equal to the gain. The step comes from the gate's own count or,
 * while a host plays, from the host's position.
 */
#include "TranceGate.h"

#include "dsp/ModulationMatrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A gate at 48 kHz whose levels come from an array, as the bindings set it up.
struct GateRig
{
    // The gate is given pointers to the rig's own members, so a rig must stay where it was built;
    // declared last, the gate is destroyed before them.
    GateRig()
    {
        gate.prepare (48000.0, 512, 2);
        gate.setLevelSource (&levels);
        gate.stepOutput = &published;
        gate.setSpeed (2.0f); // 6000 samples per step
        gate.setSmooth (0.5f);
        gate.setSteps (16.0f);
    }

    // The step each sample plays, one sample per call.
    std::vector<int> stepsOver (int numSamples)
    {
        std::vector<int> result;
        for (int i = 0; i < numSamples; ++i)
        {
            float l = 1.0f, r = 1.0f;
            gate.process (&l, &r, 1);
            // A longer block would show only the step of its last sample.
            result.push_back (published.load());
        }
        return result;
    }

    void playFrom (juce::int64 timeInSamples)
    {
        host.isPlaying = true;
        host.timeInSamples = timeInSamples;
        gate.hostPosition = &host;
    }

    tessan::FloatArrayParameter levels{ "trGarr", 16, 1.0f, false };
    std::atomic<juce::int32> published{ 0 };
    juce::AudioPlayHead::CurrentPositionInfo host;
    TranceGate gate;
};

// The destination table with one constant buffer per routed input.
struct ModulationTable
{
    void route (int destination, float value, int length)
    {
        buffers[(size_t) destination].assign ((size_t) length, value);
        // Taken after assign, which may move the storage. Destinations without a route stay null.
        table[destination] = buffers[(size_t) destination].data();
    }
    float* table[tessan::ModulationMatrix::numDestinations] = {};
    std::vector<std::vector<float>> buffers =
        std::vector<std::vector<float>> (tessan::ModulationMatrix::numDestinations);
};
} // namespace

TEST (TranceGate, FullLevelsLeaveTheSignalOnceTheGainHasSettled)
{
    GateRig rig;
    std::vector<float> left (512), right (512);
    // 10240 samples in all. At a smooth of 0.5 the coefficient is about 0.0168, so the distance to
    // 1 falls to roughly 36 % every 60 samples and has vanished long before the last block, the
    // one compared.
    for (int block = 0; block < 20; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = std::sin (0.05f * (float) i);
            right[i] = 0.5f * std::cos (0.02f * (float) i);
        }
        rig.gate.process (left.data(), right.data(), 512);
    }
    // The gain rests within a few steps of single precision below 1.
    EXPECT_NEAR (rig.gate.gain, 1.0f, 2.0e-6f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (left[i], std::sin (0.05f * (float) i), 2.0e-6f) << i;
        ASSERT_NEAR (right[i], 0.5f * std::cos (0.02f * (float) i), 2.0e-6f) << i;
    }
}

// A step lasts rate / (4 x speed) samples: 44100 / 8 = 5512.5 comes out as 5512. The last two
// cases pin the limits, one sample for an extreme speed and 1000000000 for 0 Hz, where the
// division has no result.
TEST (TranceGate, AStepIsAQuarterPeriodOfTheSpeed)
{
    struct Case
    {
        double rate;
        float hertz;
        int samples;
    };
    for (const auto& c :
         { Case{ 48000.0, 2.0f, 6000 }, Case{ 44100.0, 2.0f, 5512 }, Case{ 44100.0, 4.0f, 2756 },
           Case{ 44100.0, 0.5f, 22050 }, Case{ 48000.0, 1.0e9f, 1 }, Case{ 48000.0, 0.0f, 1000000000 } })
        EXPECT_EQ (TranceGate::samplesPerStepFor (c.rate, c.hertz), c.samples) << c.rate << " " << c.hertz;

    // Free-running at 2 Hz and 48 kHz: 0.125 s per step, sixteen steps, then round again.
    GateRig rig;
    const auto steps = rig.stepsOver (17 * 6000);
    for (int i = 0; i < 17 * 6000; ++i)
        ASSERT_EQ (steps[(size_t) i], (i / 6000) % 16) << i;
}

TEST (TranceGate, APlayingHostPlacesTheStepByItsPosition)
{
    // Steps x samplesPerStep = 8 x 6000 = 48000.
    for (juce::int64 p :
         { (juce::int64) 0, (juce::int64) 5999, (juce::int64) 6000, (juce::int64) 47999, (juce::int64) 123456,
           (juce::int64) 3000000000LL, (juce::int64) -1, (juce::int64) -6001, (juce::int64) -3000000000LL })
    {
        GateRig rig;
        rig.gate.setSteps (8.0f);
        rig.stepsOver (1234); // free-running first: the host overrides the count
        rig.playFrom (p);
        float l[64] = {}, r[64] = {};
        rig.gate.process (l, r, 1);
        // In C++ % keeps the sign of the dividend, so negative positions are shifted up: -1
        // becomes 47999, in step 7, and -6001 becomes 41999, in step 6.
        const auto m = ((p % 48000) + 48000) % 48000;
        // 3000000000 is a whole number of patterns and gives step 0; cut to a signed 32-bit value
        // it would give step 4.
        EXPECT_EQ (rig.published.load(), (int) (m / 6000)) << p;
        EXPECT_EQ (rig.gate.stepIndex, (int) (m / 6000)) << p;

        // Within a block the step follows the position of each sample.
        rig.playFrom (p);
        rig.gate.process (l, r, 64);
        // From 47999 the 64th sample lies at 48062, so a block that begins in step 7 ends in step
        // 0.
        const auto last = (((p + 63) % 48000) + 48000) % 48000;
        EXPECT_EQ (rig.published.load(), (int) (last / 6000)) << p;
    }
}

TEST (TranceGate, WithoutAPlayingHostANewNoteRestartsThePattern)
{
    GateRig rig;
    rig.stepsOver (2 * 6000 + 100);
    EXPECT_EQ (rig.gate.stepIndex, 2);

    rig.gate.retrigger = true;
    const auto restarted = rig.stepsOver (1);
    EXPECT_EQ (restarted[0], 0);
    EXPECT_EQ (rig.gate.sampleInStep, 1);
    // The gate takes the request: the pattern restarts once per key press.
    EXPECT_FALSE (rig.gate.retrigger);

    const auto steps = rig.stepsOver (6000);
    // The restarting sample already used up one of the 6000, so step 0 ends at index 5998.
    EXPECT_EQ (steps[5998], 0);
    EXPECT_EQ (steps[5999], 1);

    // A stopped host counts as none; a playing one keeps its place.
    rig.host.isPlaying = false;
    rig.gate.hostPosition = &rig.host;
    rig.gate.retrigger = true;
    EXPECT_EQ (rig.stepsOver (1)[0], 0);
    rig.playFrom (3 * 6000 + 10);
    float l = 0.0f, r = 0.0f;
    // The gate's own count is one sample into step 0, so a 3 can only come from the host: 18010 /
    // 6000.
    rig.gate.process (&l, &r, 1);
    EXPECT_EQ (rig.published.load(), 3);
}

TEST (TranceGate, StepsModulationCanShortenThePatternToTwo)
{
    GateRig rig;
    ModulationTable mod;
    // 16 + 14 x -1 = 2 steps.
    mod.route (55, -1.0f, 1);
    rig.gate.modulationBuffers = mod.table;
    rig.gate.stepsDestination = 55;
    const auto steps = rig.stepsOver (5 * 6000);
    for (int i = 0; i < 5 * 6000; ++i)
        ASSERT_EQ (steps[(size_t) i], (i / 6000) % 2) << i;

    // 14 x m is taken to the nearest integer, halves to even: 4 + 2 (from 2.5) = 6.
    GateRig six;
    six.gate.setSteps (4.0f);
    ModulationTable half;
    half.route (55, 2.5f / 14.0f, 1);
    six.gate.modulationBuffers = half.table;
    six.gate.stepsDestination = 55;
    const auto sixSteps = six.stepsOver (7 * 6000);
    // Rounding the half up would make seven steps, and sample 36000 would show step 6 instead of
    // wrapping to 0.
    EXPECT_EQ (sixSteps[5 * 6000], 5);
    EXPECT_EQ (sixSteps[6 * 6000], 0);
}

TEST (TranceGate, SpeedModulationIsClampedAndChangesTheStepLength)
{
    GateRig rig;
    ModulationTable mod;
    // 2 + 100 Hz is held at 60 Hz: 200 samples per step.
    mod.route (56, 100.0f, 1);
    rig.gate.modulationBuffers = mod.table;
    rig.gate.speedDestination = 56;
    const auto steps = rig.stepsOver (400);
    // Without the limit, 102 Hz would give steps of about 117 samples and this sample would
    // already be in step 1.
    EXPECT_EQ (steps[199], 0);
    EXPECT_EQ (steps[200], 1);
}

TEST (TranceGate, TheSmoothingOvershootsAtZeroAndHoldsAtOne)
{
    // The three points fit 1.7 x (10000^(1 - s) - 1) / 9999; at 0.5 the power is 100.
    EXPECT_FLOAT_EQ (TranceGate::smoothingCoefficientFor (0.0f), 1.7f);
    EXPECT_EQ (TranceGate::smoothingCoefficientFor (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (TranceGate::smoothingCoefficientFor (0.5f), (float) (1.7 * (100.0 - 1.0) / 9999.0));

    // From 0 towards 1: 70 % overshoot, then an alternating error shrinking by 0.7.
    GateRig rig;
    rig.gate.setSmooth (0.0f);
    float l[6] = { 1, 1, 1, 1, 1, 1 }, r[6] = { 1, 1, 1, 1, 1, 1 };
    rig.gate.process (l, r, 6);
    // The gain starts at 0, an error of -1, and moves by 1.7 times its distance to the target:
    // 1.7, then 0.51, then 1.343.
    double error = -1.0;
    for (int i = 0; i < 6; ++i)
    {
        error *= -0.7;
        EXPECT_NEAR (l[i], 1.0 + error, 1.0e-5) << i;
    }

    // At 1 the gain never moves.
    GateRig held;
    held.gate.setSmooth (1.0f);
    std::vector<float> left (1000, 1.0f), right (1000, 1.0f);
    held.gate.process (left.data(), right.data(), 1000);
    // An exact comparison holds here, as a coefficient of 0 leaves the gain at its starting 0.
    for (float v : left)
        ASSERT_EQ (v, 0.0f);
}

TEST (TranceGate, SmoothModulationReplacesTheCoefficientUntilTheSmoothChanges)
{
    GateRig rig;
    ModulationTable mod;
    // 0.5 + 0.7 is held just below 1, where the gain hardly moves.
    mod.route (54, 0.7f, 4);
    rig.gate.modulationBuffers = mod.table;
    rig.gate.smoothDestination = 54;
    float l[4] = { 1, 1, 1, 1 }, r[4] = { 1, 1, 1, 1 };
    rig.gate.process (l, r, 4);
    EXPECT_FLOAT_EQ (rig.gate.smoothCoefficient, TranceGate::smoothingCoefficientFor (0.99999f));
    // Taking the table away does not bring back the coefficient for 0.5; the last modulated one
    // stays until setSmooth is called.
    rig.gate.modulationBuffers = nullptr;
    rig.gate.process (l, r, 4);
    EXPECT_FLOAT_EQ (rig.gate.smoothCoefficient, TranceGate::smoothingCoefficientFor (0.99999f));
    rig.gate.setSmooth (0.0f);
    rig.gate.process (l, r, 1);
    EXPECT_FLOAT_EQ (rig.gate.smoothCoefficient, 1.7f);
}

TEST (TranceGate, StepLevelsFollowTheArrayWithinZeroToOne)
{
    GateRig rig;
    // A damaged preset: "500" reads as 5.0, "-200" as -2.0.
    rig.levels.setFromString ("500,-200,50,0,100");
    EXPECT_EQ (rig.gate.getLevel (0), 1.0f);
    EXPECT_EQ (rig.gate.getLevel (1), 0.0f);
    EXPECT_FLOAT_EQ (rig.gate.getLevel (2), 0.5f);
    EXPECT_EQ (rig.gate.getLevel (3), 0.0f);
    EXPECT_EQ (rig.gate.getLevel (4), 1.0f);
    // The string holds five values, so the sixth level keeps the 1.0 the array was built with.
    EXPECT_EQ (rig.gate.getLevel (5), 1.0f);
    // NaN compares false with both limits, so it needs a result of its own: 0.
    rig.levels.setValue (5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (rig.gate.getLevel (5), 0.0f);

    // With the fastest smoothing each level is reached well within its step.
    rig.gate.setSmooth (0.0f);
    std::vector<float> left (4 * 6000, 1.0f), right (4 * 6000, 1.0f);
    rig.gate.process (left.data(), right.data(), (int) left.size());
    // Each index checked is the last sample of its step, where the gain has had the longest time
    // to settle.
    EXPECT_NEAR (left[5999], 1.0f, 1.0e-5f);
    EXPECT_NEAR (left[2 * 6000 - 1], 0.0f, 1.0e-5f);
    EXPECT_NEAR (left[3 * 6000 - 1], 0.5f, 1.0e-5f);
    EXPECT_NEAR (left[4 * 6000 - 1], 0.0f, 1.0e-5f);

    // Detached, the gate keeps the last levels and the array may go.
    auto array = std::make_unique<tessan::FloatArrayParameter> ("x", 16, 0.25f, false);
    rig.gate.setLevelSource (array.get());
    EXPECT_EQ (rig.gate.getLevel (7), 0.25f);
    // Detaching must come before the array is destroyed. This level was 1.0 in the earlier array,
    // so 0.25 shows that the new one was read.
    rig.gate.setLevelSource (nullptr);
    array.reset();
    EXPECT_EQ (rig.gate.getLevel (7), 0.25f);
}

TEST (TranceGate, AShorterStepNeverFreezesThePattern)
{
    GateRig rig;
    rig.gate.setSpeed (0.5f); // 24000 samples per step
    rig.stepsOver (20000);
    EXPECT_EQ (rig.gate.sampleInStep, 20000);
    // 8 Hz: 1500 samples, far below the count already reached.
    rig.gate.setSpeed (8.0f);
    // The count of 20000 is already past the new length, so waiting for it to equal 1500 would
    // never end the step. One more sample plays step 0, then step 1 lasts its full 1500, indices 1
    // to 1500.
    const auto steps = rig.stepsOver (1 + 1500);
    EXPECT_EQ (steps[0], 0);
    EXPECT_EQ (steps[1], 1);
    EXPECT_EQ (steps[1500], 1);
    EXPECT_EQ (rig.stepsOver (1)[0], 2);
}

// One thread processes audio, one reads the published step, and the test's own thread changes
// settings and levels. The host position and the retrigger request are written by the audio thread
// itself, between calls to process.
TEST (TranceGate, SettingsLevelsAndThePublishedStepCrossThreadsSafely)
{
    GateRig rig;
    std::atomic<bool> stop{ false };
    std::atomic<int> bad{ 0 };
    std::thread player (
        [&]
        {
            std::vector<float> left (256), right (256);
            juce::int64 time = -5000;
            while (!stop.load())
            {
                std::fill (left.begin(), left.end(), 1.0f);
                std::fill (right.begin(), right.end(), 1.0f);
                rig.host.timeInSamples = time;
                rig.host.isPlaying = (time / 4096) % 2 == 0;
                rig.gate.hostPosition = &rig.host;
                rig.gate.retrigger = (time / 256) % 7 == 0;
                rig.gate.process (left.data(), right.data(), 256);
                time += 256;
                // Smoothing can carry the gain from 0 up to 1.7 or from 1 down to -0.7, so the
                // accepted range is wider than 0 to 1.
                for (float v : left)
                    if (!std::isfinite (v) || v < -1.0f || v > 2.0f)
                        ++bad;
            }
        });
    std::thread panel (
        [&]
        {
            while (!stop.load())
                if (!juce::isPositiveAndBelow (rig.published.load(), 16))
                    ++bad;
        });

    // The fixed seed repeats the same settings in each run; only the interleaving of the threads
    // varies.
    juce::Random random (11);
    for (int round = 0; round < 3000; ++round)
    {
        rig.gate.setSpeed (0.5f + 30.0f * random.nextFloat());
        rig.gate.setSmooth (random.nextFloat());
        rig.gate.setSteps (2.0f + 14.0f * random.nextFloat());
        rig.levels.setValue (round % 16, random.nextFloat());
    }
    stop = true;
    // Both threads use locals by reference, so they are joined before those go out of scope and
    // before the count is read. Returning earlier, as a failed ASSERT would, destroys a joinable
    // std::thread and ends the program.
    player.join();
    panel.join();
    EXPECT_EQ (bad.load(), 0);
}
