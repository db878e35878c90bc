#include "Tremolo.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// A destination-buffer table with room for every destination.
struct ModulationTable
{
    void set (int destination, float value)
    {
        buffers[(size_t) destination].assign (4096, value);
        table[(size_t) destination] = buffers[(size_t) destination].data();
    }
    std::array<std::vector<float>, 130> buffers;
    std::array<float*, 130> table{};
};

// The gains a tremolo applies to a constant 1.0 on both channels, in blocks
// no longer than a modulation buffer.
std::vector<float> gains (Tremolo& t, int n)
{
    std::vector<float> left ((size_t) n, 1.0f), right ((size_t) n, 1.0f);
    for (int start = 0; start < n; start += 4096)
        t.process (left.data() + start, right.data() + start, std::min (4096, n - start));
    EXPECT_EQ (left, right);
    return left;
}
} // namespace

TEST (Tremolo, ConstructionAndSampleRate)
{
    Tremolo t;
    EXPECT_EQ (t.name, "Tremolo");
    EXPECT_EQ (t.rateBase, 1.0f);
    EXPECT_EQ (t.rateDestination, -1);
    EXPECT_EQ (t.lfo.phaseOffset, 3.142857f);
    for (double rate : { 44100.0, 48000.0 })
    {
        t.prepare (rate, 512, 2);
        EXPECT_EQ (t.depthRamp.rampLength, (juce::int32) std::floor (0.02 * rate));
        EXPECT_EQ (t.lfo.oscillatorSampleRate, rate);
        EXPECT_EQ (t.sampleRate, rate);
    }
    EXPECT_EQ (t.depthRamp.rampLength, 960);
}

TEST (Tremolo, DepthZeroLeavesTheSignalAlone)
{
    Tremolo t;
    t.prepare (44100.0, 512, 2);
    t.setRate (7.0f);
    t.setDepth (0.0f);
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin (0.01f * (float) i);
        right[i] = -0.3f * std::cos (0.02f * (float) i);
    }
    const auto l = left, r = right;
    t.process (left.data(), right.data(), 4096);
    EXPECT_EQ (left, l);
    EXPECT_EQ (right, r);
}

TEST (Tremolo, FullDepthSwingsTheGainBetweenHalfAndOneAndAHalf)
{
    Tremolo t;
    t.prepare (44100.0, 512, 2);
    t.setRate (10.0f);
    t.setDepth (1.0f);
    const auto g = gains (t, 44100);
    EXPECT_EQ (t.lfo.frequency, 10.0);

    // The depth ramps in over 882 samples.
    EXPECT_NEAR (g[0], 1.0f, 1.0e-3f);
    float lowest = 2.0f, highest = 0.0f;
    for (size_t i = 882; i < g.size(); ++i)
    {
        lowest = std::min (lowest, g[i]);
        highest = std::max (highest, g[i]);
    }
    EXPECT_NEAR (lowest, 0.5f, 1.0e-4f);
    EXPECT_NEAR (highest, 1.5f, 1.0e-4f);

    // Each gain is 1 - d / 2 x P (h), P the fast sine's negative.
    Tremolo exact;
    exact.setRate (10.0f);
    exact.setDepth (1.0f);
    exact.depthRamp.setLengthInSamples (0);
    tessan::SineLFO lfo;
    lfo.frequency = 10.0;
    lfo.updateIncrement();
    const auto e = gains (exact, 100);
    for (size_t i = 0; i < e.size(); ++i)
        EXPECT_EQ (e[i], std::max (0.0f, 1.0f - 0.5f * (float) tessan::SineLFO::negativeSine (lfo.step())));
}

TEST (Tremolo, ModulationOfRateAndDepth)
{
    ModulationTable m;
    Tremolo t;
    t.prepare (48000.0, 512, 2);
    t.modulationBuffers = m.table.data();
    t.rateDestination = Tremolo::rateModulationDestination;
    t.depthDestination = Tremolo::depthModulationDestination;
    t.setRate (4.0f);
    t.setDepth (0.25f);

    // A rate row of -1 floors the rate at 0.5 Hz.
    m.set (61, -1.0f);
    gains (t, 64);
    EXPECT_EQ (t.lfo.frequency, 0.5);
    EXPECT_FLOAT_EQ (t.lfo.increment, (float) (0.5 / 48000.0));
    // +0.01 adds 1 Hz: the row is scaled by 100.
    m.set (61, 0.01f);
    gains (t, 64);
    EXPECT_NEAR (t.lfo.frequency, 5.0, 1.0e-5);

    // Depth 0.25 + 2 clamps to 1.
    m.set (62, 2.0f);
    const auto g = gains (t, 48000);
    EXPECT_NEAR (*std::min_element (g.begin(), g.end()), 0.5f, 1.0e-3f);
    EXPECT_NEAR (*std::max_element (g.begin(), g.end()), 1.5f, 1.0e-3f);

    // Without its row the rate is the set one again.
    m.table[61] = nullptr;
    gains (t, 64);
    EXPECT_EQ (t.lfo.frequency, 4.0);
}
