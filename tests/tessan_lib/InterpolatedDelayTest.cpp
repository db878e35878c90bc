#include "dsp/InterpolatedDelay.h"
#include "dsp/AllpassFilterDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A line at 1000 Hz, so one millisecond is one sample.
template <typename Line>
void setUp (Line& line, int length, double milliseconds)
{
    line.setSampleRate (1000.0);
    line.setBufferLength (length);
    line.setDelay (milliseconds);
}

// Feeds 1, 2, 3, ... and returns the outputs.
template <typename Line>
std::vector<float> feedRamp (Line& line, int count)
{
    std::vector<float> out;
    for (int i = 1; i <= count; ++i)
        out.push_back (line.process ((float) i));
    return out;
}
} // namespace

TEST (InterpolatedDelay, ZeroDelayPassesTheInputScaledAndWritesNothing)
{
    tessan::InterpolatedDelay line;
    EXPECT_EQ (line.delaySamples, 0.0);
    EXPECT_EQ (line.gain, 1.0f);
    EXPECT_EQ (line.sampleRate, 44100.0);
    setUp (line, 8, 0.0);
    line.gainDecibels = -6.0f;
    line.setDelay (0.0);
    EXPECT_FLOAT_EQ (line.process (2.0f), 2.0f * std::pow (10.0f, -0.3f));
    EXPECT_EQ (line.writeIndex, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (line.buffer[i], 0.0f);
}

TEST (InterpolatedDelay, WholeAndFractionalDelays)
{
    struct Case
    {
        double milliseconds;
        // Output at the 10th input (inputs are 1, 2, 3, ...), buffer of 8.
        float expected;
    };
    const Case cases[] = {
        { 1.0, 9.0f },
        { 3.0, 7.0f },
        { 7.0, 3.0f },
        // Between whole samples the read blends towards the next older one.
        { 2.25, 7.75f },
        { 5.5, 4.5f },
        // Below one sample: the oldest slot (written 8 inputs ago, 2) blends
        // towards the newest (9).
        { 0.5, 2.0f + (9.0f - 2.0f) * 0.5f },
        { 0.25, 2.0f + (9.0f - 2.0f) * 0.25f },
    };
    for (const auto& c : cases)
    {
        tessan::InterpolatedDelay line;
        setUp (line, 8, c.milliseconds);
        const auto out = feedRamp (line, 10);
        EXPECT_FLOAT_EQ (out[9], c.expected) << c.milliseconds;
    }
}

TEST (InterpolatedDelay, ExactlyNSamplesReturnsTheInputOfNSamplesBefore)
{
    for (int n : { 1, 2, 5, 9 })
    {
        tessan::InterpolatedDelay line;
        setUp (line, 10, (double) n);
        const auto out = feedRamp (line, 30);
        for (int i = 0; i < 30; ++i)
            EXPECT_EQ (out[(size_t) i], i >= n ? (float) (i + 1 - n) : 0.0f) << n << " at " << i;
    }
}

TEST (InterpolatedDelay, ReadIndexZeroTakesItsNeighbourFromTheLastElement)
{
    tessan::InterpolatedDelay line;
    setUp (line, 4, 0.0);
    for (int i = 0; i < 4; ++i)
        line.buffer[i] = (float) (10 * (i + 1));
    line.setDelay (0.5);
    ASSERT_EQ (line.readIndex, 0);
    EXPECT_FLOAT_EQ (line.process (0.0f), 10.0f + (40.0f - 10.0f) * 0.5f);
    // The next read sits at 1 and blends towards slot 0, just overwritten.
    EXPECT_FLOAT_EQ (line.process (0.0f), 20.0f + (0.0f - 20.0f) * 0.5f);
}

TEST (InterpolatedDelay, TapLiesOneSampleLessBehindAfterTheWrite)
{
    tessan::InterpolatedDelay line;
    setUp (line, 16, 3.0);
    feedRamp (line, 12); // newest input 12, the next write goes to slot 12
    // tap (t) reads t - 1 samples behind the newest input.
    EXPECT_FLOAT_EQ (line.tap (1.0f), 12.0f);
    EXPECT_FLOAT_EQ (line.tap (4.0f), 9.0f);
    EXPECT_FLOAT_EQ (line.tap (4.5f), 8.5f);
    // Round the start of the buffer: tap (12) reads slot 0 with its neighbour in slot 15.
    EXPECT_FLOAT_EQ (line.tap (12.0f), 1.0f);
    EXPECT_FLOAT_EQ (line.tap (12.5f), 0.5f);
}

TEST (InterpolatedDelay, BufferLengthClearAndOutsideDelays)
{
    tessan::InterpolatedDelay line;
    setUp (line, 8, 2.0);
    feedRamp (line, 5);
    const int write = line.writeIndex;

    // An unchanged length keeps contents and indices.
    line.setBufferLength (8);
    EXPECT_EQ (line.writeIndex, write);
    EXPECT_EQ (line.buffer[4], 5.0f);

    line.clear();
    EXPECT_EQ (line.writeIndex, 0);
    EXPECT_EQ (line.buffer[4], 0.0f);
    EXPECT_EQ (line.readIndex, 8 - 2) << "the stored delay is set again";

    line.setBufferLength (12);
    EXPECT_EQ (line.bufferLength, 12);
    EXPECT_EQ (line.readIndex, 0);
    EXPECT_EQ (line.writeIndex, 0);

    // Delays the owners never set stay inside the buffer.
    for (double ms : { 12.0, 29.5, 1.0e12, -3.0, std::nan ("") })
    {
        line.setDelay (ms);
        EXPECT_TRUE (juce::isPositiveAndBelow (line.readIndex, 12)) << ms;
        EXPECT_TRUE (std::isfinite (line.process (1.0f))) << ms;
    }
    // Without a buffer a line only applies its gain.
    tessan::InterpolatedDelay empty;
    empty.setDelay (5.0);
    EXPECT_EQ (empty.process (0.5f), 0.5f);
    EXPECT_EQ (empty.tap (2.0f), 0.0f);
}

TEST (AllpassFilterDelay, CoefficientZeroIsAPlainDelayWithoutGain)
{
    tessan::AllpassFilterDelay allpass;
    tessan::InterpolatedDelay plain;
    EXPECT_EQ (allpass.coefficient, 0.0f);
    setUp (allpass, 8, 2.5);
    setUp (plain, 8, 2.5);
    allpass.gainDecibels = 6.0f;
    allpass.setDelay (2.5);
    EXPECT_EQ (feedRamp (allpass, 20), feedRamp (plain, 20));
}

TEST (AllpassFilterDelay, WritesTheFeedbackSumAndReturnsTheFeedforwardDifference)
{
    tessan::AllpassFilterDelay allpass;
    setUp (allpass, 4, 2.0);
    allpass.coefficient = 0.5f;
    // Impulse: d = 0 until the written 1 comes round two samples later.
    EXPECT_FLOAT_EQ (allpass.process (1.0f), -0.5f);
    EXPECT_FLOAT_EQ (allpass.process (0.0f), 0.0f);
    // d = 1, v = 0 + 0.5, out = 1 - 0.25.
    EXPECT_FLOAT_EQ (allpass.process (0.0f), 0.75f);

    // With a whole-sample delay it keeps the energy of an impulse.
    tessan::AllpassFilterDelay energy;
    setUp (energy, 64, 7.0);
    energy.coefficient = -0.6f;
    double sum = 0.0;
    for (int i = 0; i < 4000; ++i)
        sum += std::pow ((double) energy.process (i == 0 ? 1.0f : 0.0f), 2.0);
    EXPECT_NEAR (sum, 1.0, 1.0e-3);

    // At a delay of 0 it still reads the line: the oldest slot, 4 samples back.
    tessan::AllpassFilterDelay zero;
    setUp (zero, 4, 0.0);
    zero.coefficient = 0.5f;
    for (float x : { 1.0f, 0.0f, 0.0f, 0.0f })
        zero.process (x);
    EXPECT_FLOAT_EQ (zero.process (0.0f), 1.0f - 0.5f * 0.5f);
}
