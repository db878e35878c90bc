#include "dsp/ZelCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Steady DC through the compressor; returns the last output sample.
float steadyOutput (tessan::ZelCompressor& c, float level, int n = 44100)
{
    std::vector<float> l ((size_t) n, level), r ((size_t) n, level);
    c.process (l.data(), r.data(), n);
    return l.back();
}

std::vector<float> sine (int n, float amplitude)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * std::sin (0.05f * (float) i);
    return x;
}
} // namespace

TEST (ZelCompressor, DetectorsReachTheirShareOfAStepInTheSetTime)
{
    for (const bool analog : { true, false })
    {
        tessan::EnvelopeDetector d;
        d.analogTimeConstant = analog;
        d.setAttack (10.0);
        for (int i = 0; i < 441; ++i)
            d.process (1.0);
        EXPECT_NEAR (d.envelope, analog ? 0.632 : 0.9, 1.0e-3) << analog;
    }
}

TEST (ZelCompressor, RatioOneNeverReducesAndAShortLookAheadDelaysOneSample)
{
    tessan::ZelCompressor c;
    c.setThreshold (-46.0f);
    c.setRatio (1.0f);
    c.setLookAhead (0.5f);
    auto l = sine (2048, 0.9f), r = sine (2048, 0.5f);
    const auto inL = l;
    c.process (l.data(), r.data(), 2048);
    EXPECT_EQ (c.lookAheadLength, 0);
    EXPECT_EQ (l[0], 0.0f);
    for (size_t i = 1; i < l.size(); ++i)
        ASSERT_EQ (l[i], inL[i - 1]) << i;
}

TEST (ZelCompressor, HardKneeAtTheThresholdGivesUnityAndTheSoftKneeWidthFollowsTheMode)
{
    const float level = 0.5f;
    {
        tessan::ZelCompressor c;
        c.setSoftKnee (false);
        c.setRatio (40.0f);
        c.setAttack (0.1f);
        c.setRelease (0.1f);
        c.setThreshold ((float) (20.0 * std::log10 ((double) level)));
        EXPECT_NEAR (steadyOutput (c, level), level, 1.0e-5f);
    }

    // 8 dB over a -30 dB threshold: inside the analog knee (10 dB), outside the digital one (6 dB).
    const double slope = 1.0 - 1.0 / 40.0;
    const auto dc = (float) std::pow (10.0, -22.0 / 20.0);
    for (const bool analog : { true, false })
    {
        tessan::ZelCompressor c;
        c.setAnalogMode (analog);
        c.setSoftKnee (true);
        c.setRatio (40.0f);
        c.setThreshold (-30.0f);
        c.setAttack (0.1f);
        c.setRelease (0.1f);
        const double kneeSlope = analog ? 18.0 * slope / 20.0 : slope;
        const double expected = dc * std::pow (10.0, -8.0 * kneeSlope / 20.0);
        EXPECT_NEAR (steadyOutput (c, dc), expected, 1.0e-4 * expected) << analog;
    }
}

// A threshold raised to the knee's width leaves it no width: the hard slope
// then, never an infinite or negative division.
TEST (ZelCompressor, AThresholdAtOrAboveTheKneeWidthUsesTheHardSlope)
{
    // Levels inside the would-be knee: +3 dB under a +6 dB threshold, +12 dB over +10.
    for (const auto& [threshold, levelDb] : { std::pair{ 6.0f, 3.0f }, std::pair{ 10.0f, 12.0f } })
    {
        tessan::ZelCompressor c;
        c.setAnalogMode (false);
        c.setSoftKnee (true);
        c.setRatio (40.0f);
        c.setAttack (0.1f);
        c.setRelease (0.1f);
        c.setThreshold (threshold);
        const float dc = std::pow (10.0f, levelDb / 20.0f);
        const float out = steadyOutput (c, dc);
        const double gainDb = std::min ((threshold - levelDb) * (1.0 - 1.0 / 40.0), 0.0);
        const double expected = dc * std::pow (10.0, gainDb / 20.0);
        ASSERT_TRUE (std::isfinite (out));
        EXPECT_NEAR (out, expected, 1.0e-3 * expected) << threshold;
    }
}

TEST (ZelCompressor, LookAheadInWholeMillisecondsAndDetectionRunsAhead)
{
    tessan::ZelCompressor c;
    for (const auto& [ms, samples] : { std::pair{ 1.9f, 44 }, std::pair{ 0.4f, 0 }, std::pair{ 10.0f, 441 } })
    {
        c.setLookAhead (ms);
        float l = 0.0f, r = 0.0f;
        c.process (&l, &r, 1);
        EXPECT_EQ (c.lookAheadLength, samples) << ms;
    }

    // The gain has fallen by the time the step comes out.
    c.setThreshold (-40.0f);
    c.setRatio (40.0f);
    c.setAttack (0.5f);
    std::vector<float> l (1024, 0.5f), r (1024, 0.5f);
    c.process (l.data(), r.data(), 1024);
    EXPECT_EQ (l[439], 0.0f);
    EXPECT_GT (l[441], 0.0f);
    EXPECT_LT (l[441], 0.1f);
}

TEST (ZelCompressor, SaturationBoundsTheSamplesOnlyWhenAboveZero)
{
    for (const float s : { 0.0f, 0.5f })
    {
        tessan::ZelCompressor c;
        c.setRatio (1.0f);
        c.setSaturation (s);
        c.setMakeupGain (6.0f);
        std::vector<float> l (64, 2.0f), r (64, -3.0f);
        c.process (l.data(), r.data(), 64);
        const float makeup = std::pow (10.0f, 0.3f);
        if (s == 0.0f)
        {
            EXPECT_FLOAT_EQ (l.back(), 2.0f * makeup);
            EXPECT_FLOAT_EQ (r.back(), -3.0f * makeup);
        }
        else
        {
            EXPECT_LE (std::abs (l.back()), 0.99999f * makeup * 1.000001f);
            EXPECT_LE (std::abs (r.back()), 0.99999f * makeup * 1.000001f);
        }
    }
}

TEST (ZelCompressor, ModulatedTimesStayAfterTheRowGoesUntilTheParameterChanges)
{
    tessan::ZelCompressor c;
    c.setAttack (10.0f);
    float* table[64] = {};
    std::vector<float> m (64, 0.5f);
    table[tessan::ZelCompressor::attackModulationDestination] = m.data();
    c.modulationBuffers = table;
    c.attackDestination = tessan::ZelCompressor::attackModulationDestination;
    std::vector<float> l (64, 0.1f), r (64, 0.1f);
    c.process (l.data(), r.data(), 64);
    tessan::EnvelopeDetector reference;
    const double modulated = reference.coefficientFor (299.0 * 0.5 + 10.0);
    EXPECT_DOUBLE_EQ (c.detectorLeft.attackCoefficient, modulated);

    table[tessan::ZelCompressor::attackModulationDestination] = nullptr;
    c.process (l.data(), r.data(), 64);
    EXPECT_DOUBLE_EQ (c.detectorLeft.attackCoefficient, modulated);

    c.setAttack (20.0f);
    c.process (l.data(), r.data(), 64);
    EXPECT_DOUBLE_EQ (c.detectorRight.attackCoefficient, reference.coefficientFor (20.0));
}

TEST (ZelCompressor, TimeConstantsAndLookAheadStayOnTheirFixedRate)
{
    tessan::ZelCompressor c;
    c.prepare (48000.0, 512, 2);
    c.setAttack (10.0f);
    c.setLookAhead (10.0f);
    float l = 0.0f, r = 0.0f;
    c.process (&l, &r, 1);
    EXPECT_DOUBLE_EQ (c.detectorLeft.attackCoefficient, std::exp (-0.9996723408132061 / (44100.0 * 0.01)));
    EXPECT_EQ (c.lookAheadLength, 441);
}
