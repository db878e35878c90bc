#include "Vibrato.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
std::vector<float> sine (int n, double hz, double rate)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
    return v;
}
} // namespace

TEST (Vibrato, LinesAreSizedForTwentyMillisecondsAndKeptWhenUnchanged)
{
    Vibrato v;
    EXPECT_EQ (v.name, "Vibrato");
    EXPECT_EQ (v.lineLeft.bufferLength, (int) (0.02 * 44100.0) + 10);
    v.prepare (48000.0, 512, 2);
    EXPECT_EQ (v.lineLeft.bufferLength, 970);
    EXPECT_EQ (v.lineRight.bufferLength, 970);
    EXPECT_EQ (v.depthRamp.rampLength, 960);

    std::vector<float> l (100, 1.0f), r (100, 1.0f);
    v.process (l.data(), r.data(), 100);
    const int write = v.lineLeft.writeIndex;
    v.setSampleRate (48000.0);
    EXPECT_EQ (v.lineLeft.writeIndex, write) << "an unchanged length keeps the lines";
    EXPECT_EQ (v.lineLeft.buffer[write - 1], 1.0f);
}

TEST (Vibrato, FullyWetReadOfTheMovingDelay)
{
    const double rate = 44100.0;
    Vibrato v;
    v.prepare (rate, 512, 2);
    v.setRate (3.0f);
    v.setDepth (6.0f);
    v.depthRamp.setLengthInSamples (0);

    const int n = 20000;
    const auto input = sine (n, 700.0, rate);
    auto left = input;
    auto right = input;
    for (auto& x : right)
        x *= -0.5f;
    v.process (left.data(), right.data(), n);

    // The output at i is the input D samples back, D = (S (h) / 2 + 1 / 2) x
    // 6 ms, read before sample i is written.
    tessan::SineLFO lfo;
    lfo.frequency = 3.0;
    lfo.updateIncrement();
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto s = (float) tessan::SineLFO::sine (lfo.step());
        const double d = (0.5 * s + 0.5) * 6.0 * rate * 0.001;
        if (i < 300)
            continue;
        const double t = (double) i - d;
        const auto k = (int) std::floor (t);
        const double expected = input[(size_t) k] + (input[(size_t) k + 1] - input[(size_t) k]) * (t - k);
        // At delays below one sample the read blends the oldest slot in.
        if (d >= 1.0)
            worst = std::max (worst, std::abs (left[(size_t) i] - expected));
        ASSERT_FLOAT_EQ (right[(size_t) i], -0.5f * left[(size_t) i]) << i;
    }
    EXPECT_LT (worst, 2.0e-3);
}

TEST (Vibrato, SilentAfterALineResizeUntilTheLinesFill)
{
    Vibrato v;
    v.prepare (44100.0, 512, 2);
    v.setDepth (2.0f);
    std::vector<float> l (4096, 1.0f), r (4096, 1.0f);
    v.process (l.data(), r.data(), 4096);
    EXPECT_NEAR (l[4000], 1.0f, 1.0e-6f);

    // A new rate resizes the lines: they start empty.
    v.setSampleRate (48000.0);
    std::fill (l.begin(), l.end(), 1.0f);
    std::fill (r.begin(), r.end(), 1.0f);
    v.process (l.data(), r.data(), 4096);
    // Silence while the read lies in the fresh part of the line: the delay is
    // then about 20 samples and never more than 2 ms, 96 samples.
    size_t firstSound = 0;
    while (firstSound < l.size() && l[firstSound] == 0.0f)
        ++firstSound;
    EXPECT_GE (firstSound, 10u);
    EXPECT_LE (firstSound, 96u);
    for (size_t i = 100; i < 4096; ++i)
        ASSERT_NEAR (l[i], 1.0f, 1.0e-6f) << i;
}

TEST (Vibrato, ModulationClampsDepthAndFloorsRate)
{
    std::array<std::vector<float>, 130> buffers;
    std::array<float*, 130> table{};
    for (int d : { 59, 60 })
    {
        buffers[(size_t) d].assign (4096, d == 59 ? -1.0f : 5.0f);
        table[(size_t) d] = buffers[(size_t) d].data();
    }
    Vibrato v;
    v.prepare (44100.0, 512, 2);
    v.modulationBuffers = table.data();
    v.rateDestination = 59;
    v.depthDestination = 60;
    v.setRate (5.0f);
    v.setDepth (3.0f);

    // A rate row of -1 floors the rate at 0.5 Hz.
    std::vector<float> l (4096, 0.0f), r (4096, 0.0f);
    v.process (l.data(), r.data(), 4096);
    EXPECT_EQ (v.lfo.frequency, 0.5);

    // Depth 3 + 10 x 5 clamps to 10 ms: the LFO at its crest reads 441 samples back.
    Vibrato crest;
    crest.prepare (44100.0, 512, 2);
    crest.modulationBuffers = table.data();
    crest.depthDestination = 60;
    crest.setRate (0.0f);
    crest.lfo.phase = 0.7502f;
    std::vector<float> a (1000, 0.0f), b (1000, 0.0f);
    a[0] = 1.0f;
    crest.process (a.data(), b.data(), 1000);
    EXPECT_NEAR (a[441], 1.0f, 1.0e-3f);
}
