/*
 * Checks the panner by setting its rate, depth and LFO phase directly and comparing the processed
 * samples. The expected values fit a left gain of min (1, 2 - 2v) and a right gain of min (1, 2v),
 * where v is 0.5 at rest and swings with the depth. Processing is in place, and a sample rate has
 * to be prepared first.
 */
#include "LFOPanner.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

TEST (LFOPanner, ConstructionAndSampleRate)
{
    LFOPanner p;
    EXPECT_EQ (p.name, "Panner");
    EXPECT_EQ (p.rate.load(), 0.01f);
    EXPECT_EQ (p.depth.load(), 1.0f);
    EXPECT_EQ (p.hostPosition, nullptr);
    p.prepare (48000.0, 512, 2);
    EXPECT_EQ (p.lfo.oscillatorSampleRate, 48000.0);
    // The increment is in cycles per sample, so the default rate of 0.01 Hz is divided by the
    // sample rate.
    EXPECT_FLOAT_EQ (p.lfo.increment, (float) (0.01 / 48000.0));
}

TEST (LFOPanner, DepthZeroLeavesBothChannels)
{
    LFOPanner p;
    p.prepare (44100.0, 512, 2);
    p.setRate (3.0f);
    p.setDepth (0.0f);
    std::vector<float> left (4096), right (4096);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = std::sin (0.01f * (float) i);
        right[i] = 0.7f * std::cos (0.03f * (float) i);
    }
    // Copies taken before the in-place call; at depth 0 the samples must come back exactly, not
    // just nearly.
    const auto l = left, r = right;
    p.process (left.data(), right.data(), 4096);
    EXPECT_EQ (left, l);
    EXPECT_EQ (right, r);
}

TEST (LFOPanner, TheLFOMovesTheSignalFromSideToSide)
{
    LFOPanner p;
    p.prepare (44100.0, 512, 2);
    p.setRate (0.0f);
    p.setDepth (1.0f);

    // At the LFO's crest v = 1: the left is silent, the right unchanged.
    p.lfo.phase = 0.7502f;
    // Rate 0 all but holds the phase, so both samples see the same v.
    float l[] = { 0.8f, -0.4f }, r[] = { 0.6f, -0.2f };
    p.process (l, r, 2);
    EXPECT_EQ (l[0], 0.0f);
    EXPECT_EQ (l[1], 0.0f);
    EXPECT_EQ (r[0], 0.6f);
    EXPECT_EQ (r[1], -0.2f);

    // Half depth at the trough: v = 0.25, the left whole and the right halved.
    p.setDepth (0.5f);
    p.lfo.phase = 0.2498f;
    float l2[] = { 0.8f }, r2[] = { 0.6f };
    p.process (l2, r2, 1);
    EXPECT_EQ (l2[0], 0.8f);
    EXPECT_NEAR (r2[0], 0.3f, 1.0e-6f);

    // Over a cycle the power moves across and back.
    p.setRate (2.0f);
    p.setDepth (1.0f);
    // 22050 samples at 44100 Hz last half a second, one full cycle at 2 Hz. The input is all ones,
    // so the output is the gain itself.
    std::vector<float> left (22050, 1.0f), right (22050, 1.0f);
    p.process (left.data(), right.data(), 22050);
    EXPECT_EQ (*std::min_element (left.begin(), left.end()), 0.0f);
    EXPECT_EQ (*std::min_element (right.begin(), right.end()), 0.0f);
    EXPECT_EQ (*std::max_element (left.begin(), left.end()), 1.0f);
}

TEST (LFOPanner, ModulationRowsAddToRateAndDepth)
{
    std::array<std::vector<float>, 130> buffers;
    std::array<float*, 130> table{};
    // Only destination 52 enters the table at first. Entry 53 stays null, so the first pass runs
    // with an unmodulated depth.
    buffers[52].assign (64, 1.5f);
    buffers[53].assign (64, -2.0f);
    table[52] = buffers[52].data();
    LFOPanner p;
    p.prepare (48000.0, 64, 2);
    p.modulationBuffers = table.data();
    p.rateDestination = 52;
    p.depthDestination = 53;
    p.setRate (0.5f);
    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    p.process (l.data(), r.data(), 64);
    // Unscaled: 0.5 + 1.5.
    EXPECT_EQ (p.lfo.frequency, 2.0);

    // Assigning the same 64 values' worth reuses the vector's storage, so the pointer in the table
    // stays valid. The sum 0.5 - 3 = -2.5 meets the lower limit.
    buffers[52].assign (64, -3.0f);
    table[53] = buffers[53].data();
    p.process (l.data(), r.data(), 64);
    EXPECT_FLOAT_EQ ((float) p.lfo.frequency, 0.00001f) << "the rate never reaches 0";
    // The depth 1 - 2 clamps to 0: both channels pass.
    std::vector<float> l2 (64, 0.5f), r2 (64, 0.5f);
    p.process (l2.data(), r2.data(), 64);
    EXPECT_EQ (l2, std::vector<float> (64, 0.5f));
    EXPECT_EQ (r2, std::vector<float> (64, 0.5f));
}

TEST (LFOPanner, ThePhaseLockFollowsHostTimeAlsoBeforeZero)
{
    struct Case
    {
        double rate;
        float hertz;
        juce::int64 time;
        float phase;
    };
    // K = (int) (1 / hertz x rate + 0.49998998641967773).
    const Case cases[] = {
        { 48000.0, 2.0f, 36000, 0.5f },  { 48000.0, 2.0f, 24000, 0.0f },
        { 48000.0, 2.0f, -6000, 0.75f }, { 44100.0, 1.0f, -1, 44099.0f / 44100.0f },
        { 44100.0, 3.0f, 14700, 0.0f },  { 44100.0, 7.0f, 100000, (float) (100000 % 6300) / 6300.0f },
    };
    for (const auto& c : cases)
    {
        // The lock needs the sample rate and the LFO rate first, as both set the period. At 48000
        // and 2 Hz it is 24000 samples: time 36000 leaves 12000, phase 0.5, and -6000 wraps to
        // 18000, phase 0.75.
        LFOPanner p;
        p.prepare (c.rate, 512, 2);
        p.setRate (c.hertz);
        p.lockPhaseToHost (c.time);
        EXPECT_FLOAT_EQ (p.lfo.phase, c.phase) << c.time << " at " << c.hertz;
        EXPECT_TRUE (p.lfo.phase >= 0.0f && p.lfo.phase < 1.0f);
    }
}
