/*
 * Runs known signals through the compressor and compares the samples with gains worked out by
 * formula. process overwrites its two channel buffers in place, so tests that need the input keep
 * a copy. Most tests use a compressor that was never prepared and so rest on its initial rate of
 * 44100 Hz; the rate test calls prepare and measures times from the output itself. Level tests
 * feed a constant signal and read the last sample, once the detectors have settled.
 */
#include "dsp/ZelCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Steady DC through the compressor; returns the last output sample.
float steadyOutput (tessan::ZelCompressor& c, float level, int n = 44100)
{
    // The default of 44100 samples is one second, thousands of times the 0.1 ms attack and release
    // the callers set, so the envelope has settled by the last sample.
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
        // 441 samples are 10 ms at 44100 Hz, exactly the attack time. The analog setting means one
        // time constant, 1 - 1/e = 0.632 of the step, and the other one means 90 % of it.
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
    // Half a millisecond is cut to 0 whole milliseconds, yet one sample of delay remains, hence
    // the silent first sample and the shift by one below.
    c.setLookAhead (0.5f);
    auto l = sine (2048, 0.9f), r = sine (2048, 0.5f);
    const auto inL = l;
    c.process (l.data(), r.data(), 2048);
    EXPECT_EQ (c.lookAheadLength, 0);
    EXPECT_EQ (l[0], 0.0f);
    // Compared exactly: with ratio 1 the gain must be precisely 1, although the threshold lies far
    // below the signal.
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
        // The threshold equals the level in decibels (about -6.02 for 0.5), so the overshoot is 0
        // and even ratio 40 must leave the gain at 1.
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
        // Inside the knee the slope is weighted by how far the level has come through it: (8 + 10)
        // / 20 = 0.9, so 0.975 becomes 0.8775 and the gain is -7.02 dB. Past the digital knee the
        // full slope gives -7.8 dB.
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
        // For 6 and 3 the level lies under the threshold, and min keeps the gain at 0 dB instead
        // of a boost. For 10 and 12 it is -2 * 0.975 = -1.95 dB.
        const double gainDb = std::min ((threshold - levelDb) * (1.0 - 1.0 / 40.0), 0.0);
        const double expected = dc * std::pow (10.0, gainDb / 20.0);
        ASSERT_TRUE (std::isfinite (out));
        EXPECT_NEAR (out, expected, 1.0e-3 * expected) << threshold;
    }
}

TEST (ZelCompressor, LookAheadInWholeMillisecondsAndDetectionRunsAhead)
{
    tessan::ZelCompressor c;
    // Fractions are dropped twice: 1.9 ms counts as 1 ms, and its 44.1 samples as 44. The length
    // is read after a process call has run with the new setting.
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
    // The step leaves the 441 sample delay at index 441. Undamped it would be 0.5; with the
    // detector 10 ms ahead and an attack of 0.5 ms, the gain is already well down.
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
        // 6 dB is 10^(6 / 20) = 10^0.3, about 1.995. The limit of 0.99999 applies before this
        // makeup gain, so the saturated output may still rise to nearly 2.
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
    // One row pointer per destination; a null row means that nothing modulates it.
    float* table[64] = {};
    std::vector<float> m (64, 0.5f);
    table[tessan::ZelCompressor::attackModulationDestination] = m.data();
    c.modulationBuffers = table;
    c.attackDestination = tessan::ZelCompressor::attackModulationDestination;
    std::vector<float> l (64, 0.1f), r (64, 0.1f);
    c.process (l.data(), r.data(), 64);
    tessan::EnvelopeDetector reference;
    // The row's 0.5 adds half of a 299 ms span to the attack of 10 ms, giving 159.5 ms.
    const double modulated = reference.coefficientFor (299.0 * 0.5 + 10.0);
    EXPECT_DOUBLE_EQ (c.detectorLeft.attackCoefficient, modulated);

    table[tessan::ZelCompressor::attackModulationDestination] = nullptr;
    c.process (l.data(), r.data(), 64);
    EXPECT_DOUBLE_EQ (c.detectorLeft.attackCoefficient, modulated);

    // The row is still null, so only the changed parameter can replace the modulated coefficient.
    c.setAttack (20.0f);
    c.process (l.data(), r.data(), 64);
    EXPECT_DOUBLE_EQ (c.detectorRight.attackCoefficient, reference.coefficientFor (20.0));
}

TEST (ZelCompressor, TimeConstantsAndLookAheadFollowTheRate)
{
    // The time from a step until the gain has made 90 % of its fall, in
    // seconds, and the look-ahead in seconds: the same at every rate, within 1 %.
    struct Measured
    {
        double attack, release, lookAhead;
    };
    const auto measure = [] (double rate)
    {
        tessan::ZelCompressor c;
        c.prepare (rate, 512, 2);
        c.setAnalogMode (false);
        c.setSoftKnee (false);
        c.setThreshold (-40.0f);
        c.setRatio (40.0f);
        c.setAttack (10.0f);
        c.setRelease (100.0f);
        c.setLookAhead (3.0f);
        // A loud step, then a quieter level still above the threshold: the
        // gain falls with the attack and rises again with the release.
        const auto n = (size_t) (1.2 * rate);
        const size_t stepEnd = n / 2;
        std::vector<float> input (n);
        for (size_t i = 0; i < n; ++i)
            input[i] = i < stepEnd ? 0.5f : 0.05f;
        auto l = input, r = input;
        // Feeds blocks of at most the 512 samples given to prepare; the last one may be shorter.
        for (size_t start = 0; start < n; start += 512)
            c.process (l.data() + start, r.data() + start, (int) std::min ((size_t) 512, n - start));

        const size_t delay = (size_t) c.lookAheadLength;
        // The gain in decibels the input sample i got, which comes out the
        // look-ahead later.
        const auto gainDbAt = [&] (size_t i)
        { return 20.0 * std::log10 ((double) l[i + delay] / (double) input[i]); };
        // Seconds until the gain has made 90 % of its move in decibels, the
        // crossing interpolated between samples.
        const auto timeToNinetyPercent = [&] (size_t from, size_t to)
        {
            const double start = gainDbAt (from), end = gainDbAt (to - 1);
            const double target = end + 0.1 * (start - end);
            size_t i = from + 1;
            // The product stays positive while the gain is on the same side of the target as the
            // start, so one loop serves the falling attack and the rising release.
            while (i < to && (gainDbAt (i) - target) * (start - target) > 0.0)
                ++i;
            const double before = gainDbAt (i - 1), after = gainDbAt (i);
            return ((double) (i - 1 - from) + (before - target) / (before - after)) / rate;
        };
        // The release range ends the look-ahead early, because gainDbAt reads that many samples
        // beyond its index.
        return Measured{ timeToNinetyPercent (0, stepEnd), timeToNinetyPercent (stepEnd, n - delay),
                         (double) delay / rate };
    };
    const auto reference = measure (44100.0);
    for (const double rate : { 48000.0, 96000.0 })
    {
        const auto m = measure (rate);
        EXPECT_NEAR (m.attack, reference.attack, 0.01 * reference.attack) << rate;
        EXPECT_NEAR (m.release, reference.release, 0.01 * reference.release) << rate;
        EXPECT_NEAR (m.lookAhead, reference.lookAhead, 0.01 * reference.lookAhead) << rate;
    }
    // 3 ms are 132.3 samples, cut to 132. At 48000 Hz they are 144, and the two differ by about
    // 0.2 % in seconds, within the 1 % allowed.
    EXPECT_NEAR (reference.lookAhead * 44100.0, 132.0, 1.0e-9);
    EXPECT_NEAR (reference.attack, 0.005, 0.002);
}

TEST (ZelCompressor, TheSaturationCurveAtSeveralLevels)
{
    // With the gain left alone, each level comes out on the curve
    // y / (1 + (k y)^2 / 4) for k = the saturation, within +-0.99999.
    for (const float s : { 0.2f, 0.5f, 1.0f })
        for (const float y : { 0.05f, 0.3f, 0.7f, 1.0f, 1.8f, -0.6f, -2.5f })
        {
            tessan::ZelCompressor c;
            c.setRatio (1.0f);
            c.setSaturation (s);
            // The right channel gets the mirrored level, which checks that the curve treats both
            // signs alike.
            std::vector<float> l (8, y), r (8, -y);
            c.process (l.data(), r.data(), 8);
            const double k = (double) s + 1.0e-8;
            const double curve = y / (1.0 + k * y * k * y * 0.25);
            // At k = 1 a level of 1 gives 1 / 1.25 = 0.8. At k = 0.2 a level of 1.8 gives about
            // 1.74 and ends at the limit.
            const double expected = juce::jlimit (-0.99999, 0.99999, curve);
            EXPECT_NEAR (l.back(), expected, 2.0e-6) << s << " " << y;
            EXPECT_NEAR (r.back(), -expected, 2.0e-6) << s << " " << y;
        }
}
