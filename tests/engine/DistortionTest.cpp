#include "Distortion.h"

#include "support/PowerSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct Stereo
{
    Stereo (int n, float amplitude, double hz, double rate)
        : left ((size_t) n)
        , right ((size_t) n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] =
                amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) i / rate);
            right[(size_t) i] = -0.5f * left[(size_t) i];
        }
    }

    void run (Distortion& d) { d.process (left.data(), right.data(), (int) left.size()); }

    std::vector<float> left, right;
};

float peak (const std::vector<float>& v, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}

float fastTanh (float x)
{
    const float x2 = x * x;
    return x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2))) /
           (135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2)));
}

// MASTER_DRIVE v as the processor's binding gives it.
void setParameter (Distortion& d, float v)
{
    d.setDrive (5.0f * v + 1.0f);
}
} // namespace

TEST (Distortion, ConstructionValues)
{
    Distortion d;
    EXPECT_TRUE (d.name.isEmpty());
    EXPECT_EQ (d.curve, 2);
    EXPECT_EQ (d.getDrive(), 1.0f);
    EXPECT_EQ (d.lowPassCoefficient, 0.9f);
    EXPECT_EQ (d.lowPassLeft, 0.0f);
    EXPECT_EQ (d.modulation, nullptr);
    EXPECT_EQ (d.driveRamp.current, 1.0f);
    EXPECT_EQ (d.driveRamp.target, 1.0f);
    EXPECT_EQ (d.oversampler.getOversamplingFactor(), 4u);
}

TEST (Distortion, PrepareSetsTheRampLengthAndTheFiveHertzHighPass)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Distortion d;
        d.prepare (rate, 512, 2);
        EXPECT_EQ (d.driveRamp.rampLength, (juce::int32) std::floor (0.04 * rate)) << rate;
        EXPECT_EQ (d.driveRamp.countdown, 0);

        const float w = std::tan (15.707964f / (float) rate);
        const float n = 1.0f / (1.0f + w * w + 1.4142135f * w);
        const auto* c = d.highPassLeft.coefficients->getRawCoefficients();
        EXPECT_FLOAT_EQ (c[0], n);
        EXPECT_FLOAT_EQ (c[1], -2.0f * n);
        EXPECT_FLOAT_EQ (c[2], n);
        EXPECT_FLOAT_EQ (c[3], (2.0f * w * w - 2.0f) * n);
        EXPECT_FLOAT_EQ (c[4], (1.0f - 1.4142135f * w + w * w) * n);
        EXPECT_EQ (d.highPassRight.coefficients->getRawCoefficients()[3], c[3]);
    }
    EXPECT_EQ (juce::jmax (0, (int) std::floor (0.04 * 44100.0)), 1764);
}

TEST (Distortion, DriveZeroReturnsAtOnceEvenWithModulation)
{
    Distortion d;
    d.prepare (44100.0, 512, 2);
    std::vector<float> modulation (512, 3.0f);
    for (const float* m : { (const float*) nullptr, (const float*) modulation.data() })
    {
        d.modulation = m;
        const Stereo original (512, 0.9f, 220.0, 44100.0);
        auto s = original;
        s.run (d);
        EXPECT_EQ (s.left, original.left);
        EXPECT_EQ (s.right, original.right);
        EXPECT_EQ (d.driveRamp.countdown, 0) << "the ramp does not advance";
    }
}

TEST (Distortion, FullDriveGivesGainSixAndFlattensAFullScaleSine)
{
    Distortion d;
    d.prepare (44100.0, 8192, 2);
    setParameter (d, 1.0f);
    EXPECT_EQ (d.getDrive(), 6.0f);

    Stereo s (8192, 1.0f, 220.0, 44100.0);
    s.run (d);
    EXPECT_EQ (d.driveRamp.countdown, 0);
    EXPECT_EQ (d.driveRamp.getNextValue(), 6.0f);
    // T (6) = 1.0004; the down-sampling filters ring a little around it.
    EXPECT_NEAR (fastTanh (6.0f), 1.0004f, 1.0e-4f);
    EXPECT_NEAR (peak (s.left, 4000), 1.0004f, 0.03f);
    EXPECT_NEAR (peak (s.right, 4000), fastTanh (3.0f), 0.03f);

    // Flattened: long stretches near the peak where a sine would pass through.
    int nearTop = 0;
    for (size_t i = 4000; i < s.left.size(); ++i)
        nearTop += std::abs (s.left[i]) > 0.95f;
    EXPECT_GT (nearTop, (int) (s.left.size() - 4000) / 2);
}

TEST (Distortion, AStepReachesItsGainLinearlyInFortyMilliseconds)
{
    // Without a curve the stage is gain, oversampling and back: a constant
    // input shows the gain, delayed by the filters.
    Distortion d;
    d.curve = 9;
    d.prepare (44100.0, 4096, 2);
    setParameter (d, 1.0f);
    std::vector<float> left (4096, 0.1f), right (4096, 0.1f);
    d.process (left.data(), right.data(), 4096);

    EXPECT_EQ (d.driveRamp.countdown, 0);
    EXPECT_NEAR (d.driveRamp.current, 6.0f, 1.0e-4f);
    // Find the filters' delay where the output crosses half the step.
    int delay = 0;
    while (delay < 4096 && left[(size_t) (882 + delay)] < 0.1f * 3.5f)
        ++delay;
    ASSERT_LT (delay, 64);
    for (int k : { 200, 600, 1000, 1400 })
        EXPECT_NEAR (left[(size_t) (k + delay)], 0.1f * (1.0f + 5.0f * (float) k / 1764.0f), 0.01f) << k;
    EXPECT_NEAR (left[3000], 0.6f, 1.0e-3f);
    EXPECT_NEAR (right[4095], 0.6f, 1.0e-3f);
}

TEST (Distortion, ModulationIsAddedUnscaledAndMayTakeTheGainBelowOne)
{
    Distortion d;
    d.prepare (48000.0, 4096, 2);
    setParameter (d, 0.2f); // drive 2
    std::vector<float> modulation (4096, -1.5f);
    d.modulation = modulation.data();
    Stereo s (4096, 1.0f, 200.0, 48000.0);
    s.run (d);
    // The ramp reaches 2 after 1920 samples; then the gain is 0.5.
    EXPECT_NEAR (peak (s.left, 2500), fastTanh (0.5f), 0.01f);

    std::fill (modulation.begin(), modulation.end(), -2.5f);
    Stereo negative (4096, 1.0f, 200.0, 48000.0);
    negative.run (d);
    // Gain -0.5: the tanh is odd, so the wave comes out inverted.
    EXPECT_NEAR (peak (negative.left, 100), fastTanh (0.5f), 0.01f);
    double correlation = 0.0;
    const Stereo clean (4096, 1.0f, 200.0, 48000.0);
    for (size_t i = 100; i < 4096; ++i)
        correlation += (double) negative.left[i] * clean.left[i];
    EXPECT_LT (correlation, 0.0);
}

TEST (Distortion, TheOtherCurvesAndTheSingleSampleForm)
{
    struct Case
    {
        int curve;
        float input;
        float expected;
    };
    // Settled outputs of a constant input at drive 2, a constant passing the
    // oversampling filters unchanged.
    const Case cases[] = {
        { 1, 0.3f, 0.6f }, // clipped at 1 and low-passed: settles on the clipped value
        { 1, 0.8f, 1.0f },
        { 3, 0.5f, 1.0f / (1.0f + 0.25f) },
        { 2, 0.5f, fastTanh (1.0f) },
        // The 5 Hz high-pass takes the constant away.
        { 0, 0.5f, 0.0f },
    };
    for (const auto& c : cases)
    {
        Distortion d;
        d.curve = c.curve;
        d.prepare (44100.0, 16384, 2);
        d.setDrive (2.0f);
        d.driveRamp.setLengthInSamples (0);
        const int n = c.curve == 0 ? 16384 * 4 : 4096;
        std::vector<float> left ((size_t) n, c.input), right ((size_t) n, -c.input);
        for (int start = 0; start < n; start += 4096)
            d.process (left.data() + start, right.data() + start, 4096);
        EXPECT_NEAR (left.back(), c.expected, c.curve == 0 ? 0.02f : 1.0e-3f) << c.curve;
        EXPECT_NEAR (right.back(), -c.expected, c.curve == 0 ? 0.02f : 1.0e-3f) << c.curve;
    }

    // Curve 0 offsets the tanh: before the high-pass settles a silent input
    // starts near T (0.4) = 0.38.
    Distortion offset;
    offset.curve = 0;
    offset.prepare (44100.0, 512, 2);
    offset.setDrive (2.0f);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    offset.process (l.data(), r.data(), 512);
    EXPECT_GT (peak (l), 0.3f);
    EXPECT_LT (std::abs (l[511]), 0.1f) << "and the high-pass takes it away";

    Distortion single;
    EXPECT_EQ (single.process (0.7f), 0.7f);
    single.setDrive (3.0f);
    EXPECT_FLOAT_EQ (single.process (0.5f), 1.5f / (1.0f + 1.5f * 1.5f * 0.25f));
}

TEST (Distortion, OversamplingKeepsTheThirdHarmonicsAliasDown)
{
    // A full-scale 15 kHz sine at drive 6: its third harmonic (45 kHz)
    // folds to 900 Hz at 44.1 kHz without oversampling.
    const int n = 32768;
    Distortion d;
    d.prepare (44100.0, n, 2);
    d.setDrive (6.0f);
    d.driveRamp.setLengthInSamples (0);
    Stereo s (n + 4096, 1.0f, 15000.0, 44100.0);
    for (int start = 0; start < n + 4096; start += 4096)
        d.process (s.left.data() + start, s.right.data() + start, 4096);

    const Stereo clean (n, 1.0f, 15000.0, 44100.0);
    std::vector<float> plain ((size_t) n);
    for (int i = 0; i < n; ++i)
        plain[(size_t) i] = fastTanh (6.0f * clean.left[(size_t) i]);

    const tavori::test::PowerSpectrum oversampled (s.left.data() + 4096, n, 44100.0);
    const tavori::test::PowerSpectrum direct (plain.data(), n, 44100.0);
    const double aliasOversampled = oversampled.energyBetween (850.0, 950.0);
    const double aliasDirect = direct.energyBetween (850.0, 950.0);
    ASSERT_GT (aliasDirect, 0.0);
    EXPECT_LT (10.0 * std::log10 (aliasOversampled / aliasDirect), -20.0)
        << aliasOversampled << " vs " << aliasDirect;
    // The fundamental is still there.
    EXPECT_GT (oversampled.energyBetween (14900.0, 15100.0), 0.1 * direct.energyBetween (14900.0, 15100.0));
}

TEST (Distortion, BrokenSamplesAndModulationNeverComeOut)
{
    Distortion d;
    d.prepare (44100.0, 256, 2);
    d.setDrive (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (d.getDrive(), 1.0f);
    d.setDrive (3.0f);
    std::vector<float> modulation (256, 0.0f);
    modulation[5] = std::numeric_limits<float>::quiet_NaN();
    modulation[6] = std::numeric_limits<float>::infinity();
    d.modulation = modulation.data();
    for (int pass = 0; pass < 3; ++pass)
    {
        Stereo s (256, 1.0f, 300.0, 44100.0);
        s.left[10] = std::numeric_limits<float>::quiet_NaN();
        s.right[20] = -std::numeric_limits<float>::infinity();
        s.run (d);
        for (size_t i = 0; i < 256; ++i)
        {
            ASSERT_TRUE (std::isfinite (s.left[i])) << pass << " " << i;
            ASSERT_TRUE (std::isfinite (s.right[i])) << pass << " " << i;
        }
    }
}
