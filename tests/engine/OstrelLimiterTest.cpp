/*
 * Checks a stereo limiter at two levels: limitBlock on bare sample arrays, and process, which
 * wraps the limiting in an input-gain ramp and a 2x oversampling round trip. Both channels share
 * one envelope that jumps up to a peak and decays back towards the ceiling by releaseCoefficient;
 * the gain is its reciprocal. Expected values come from closed formulas or from a reference loop
 * rebuilt in the test. Tests that run audio call prepareAsTheProcessorDoes first, because
 * construction and specificSwitch (true) leave a release 100 times faster.
 */
#include "OstrelLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// As the processor's prepareToPlay leaves it.
void prepareAsTheProcessorDoes (OstrelLimiter& limiter, double rate)
{
    // The rate goes through float first; the release formula in the peak test repeats this cast so
    // that both sides use the same number.
    limiter.setSampleRate ((double) (float) rate);
    limiter.inputGain.setLength (0.04, limiter.sampleRate);
    // With -0.5 / rate the envelope's distance to its target falls to 1/e in two seconds; the
    // constructor's -50 / rate takes 20 ms.
    limiter.releaseCoefficient = std::exp (-0.5 / limiter.sampleRate);
}

std::vector<float> sine (int n, float amplitude, double hz, double rate)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
    return v;
}
} // namespace

TEST (OstrelLimiter, ConstructionValues)
{
    OstrelLimiter limiter;
    EXPECT_TRUE (limiter.name.isEmpty());
    EXPECT_FALSE (limiter.isOn.load());
    EXPECT_EQ (limiter.numChannels, 2);
    EXPECT_EQ (limiter.sampleRate, 44100.0);
    EXPECT_EQ (limiter.ceilingDecibels, 0.0);
    EXPECT_EQ (limiter.ceiling, 1.0);
    EXPECT_EQ (limiter.envelope, 0.0);
    EXPECT_DOUBLE_EQ (limiter.releaseCoefficient, std::exp (-50.0 / 44100.0));
    EXPECT_EQ (limiter.inputGain.current, 1.0f);
    EXPECT_EQ (limiter.inputGain.target, 1.0f);
    EXPECT_EQ (limiter.lookAheadBuffer.getNumChannels(), 2);
    EXPECT_EQ (limiter.lookAheadBuffer.getNumSamples(), 10000);
    EXPECT_EQ (limiter.lookAheadBuffer.getMagnitude (0, 10000), 0.0f);
    EXPECT_EQ (limiter.lookAheadLength, 0);
    EXPECT_EQ (limiter.oversampler.getOversamplingFactor(), 2u);
}

TEST (OstrelLimiter, SwitchingOnResetsAndRecomputesForTheCurrentRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        OstrelLimiter limiter;
        limiter.setSampleRate (rate);
        limiter.envelope = 1.7;
        limiter.releaseCoefficient = 0.25;
        // The very last sample of the second channel, so a clear that stops short in either
        // direction is caught by the magnitude check.
        limiter.lookAheadBuffer.setSample (1, 9999, 0.5f);
        limiter.lookAheadIndex = 3;

        limiter.isOn = true;
        // The argument decides what happens, not isOn, which is already true here; a false
        // argument must leave the planted values alone.
        limiter.specificSwitch (false);
        EXPECT_EQ (limiter.envelope, 1.7) << "switching off changes nothing";
        EXPECT_EQ (limiter.releaseCoefficient, 0.25);

        limiter.specificSwitch (true);
        EXPECT_EQ (limiter.envelope, 0.0) << rate;
        EXPECT_DOUBLE_EQ (limiter.releaseCoefficient, std::exp (-50.0 / rate)) << rate;
        EXPECT_EQ (limiter.lookAheadBuffer.getMagnitude (0, 10000), 0.0f);
        EXPECT_EQ (limiter.lookAheadIndex, 0);
        EXPECT_EQ (limiter.ceiling, 1.0);
    }
}

TEST (OstrelLimiter, LimitBlockWithinTheCeilingIsBitIdentical)
{
    OstrelLimiter limiter;
    prepareAsTheProcessorDoes (limiter, 48000.0);
    auto left = sine (4096, 1.0f, 440.0, 48000.0);
    auto right = sine (4096, 0.3f, 97.0, 48000.0);
    // Exactly at the ceiling on the negative side: the magnitude 1.0 gives an envelope of 1.0 and
    // a gain of 1, so even this sample keeps its bits.
    left[100] = -1.0f;
    const auto originalLeft = left, originalRight = right;
    limiter.limitBlock (left.data(), right.data(), 4096);
    EXPECT_EQ (left, originalLeft);
    EXPECT_EQ (right, originalRight);
    EXPECT_EQ (limiter.envelope, 1.0);

    // No samples change nothing.
    limiter.envelope = 1.25;
    // Null pointers are allowed with a count of zero. A single step run by mistake would pull the
    // envelope down from 1.25 towards 1.0.
    limiter.limitBlock (nullptr, nullptr, 0);
    EXPECT_EQ (limiter.envelope, 1.25);
}

TEST (OstrelLimiter, APeakIsCutToTheCeilingAndBothChannelsReleaseTogether)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        OstrelLimiter limiter;
        prepareAsTheProcessorDoes (limiter, rate);
        const double rc = std::exp (-0.5 / (double) (float) rate);
        const int n = 2000;
        std::vector<float> left ((size_t) n, 0.5f), right ((size_t) n, -0.25f);
        // The envelope jumps from 0 to 2.0 on this first sample, so the gain is 0.5 at once: 2.0
        // becomes 1.0 and -0.25 on the right becomes -0.125.
        left[0] = 2.0f;
        limiter.limitBlock (left.data(), right.data(), n);

        EXPECT_EQ (left[0], 1.0f);
        EXPECT_EQ (right[0], -0.125f) << "one envelope for both channels";
        for (int k : { 1, 10, 500, 1999 })
        {
            // After the peak the target is the ceiling, 1.0, since 0.5 lies below it. The excess
            // starts at 1.0 and shrinks by rc per sample, leaving rc^k after k samples.
            const double envelope = 1.0 + std::pow (rc, (double) k);
            EXPECT_NEAR (left[(size_t) k], 0.5 / envelope, 1.0e-6) << k << " at " << rate;
            EXPECT_NEAR (right[(size_t) k], -0.25 / envelope, 1.0e-6) << k;
        }
        // A peak on the right lowers the left the same way.
        OstrelLimiter other;
        prepareAsTheProcessorDoes (other, rate);
        float l[] = { 0.5f, 0.5f }, r[] = { -4.0f, 0.0f };
        other.limitBlock (l, r, 2);
        EXPECT_EQ (l[0], 0.125f);
        EXPECT_EQ (r[0], -1.0f);
    }
}

TEST (OstrelLimiter, SamplesThatAreNotFiniteCountAsSilence)
{
    OstrelLimiter limiter;
    prepareAsTheProcessorDoes (limiter, 44100.0);
    // Each frame pairs one bad sample with a good one: the bad one must turn into 0 and its
    // neighbour pass at gain 1.
    float left[] = { std::numeric_limits<float>::infinity(), 0.5f, std::numeric_limits<float>::quiet_NaN() };
    float right[] = { 0.25f, -std::numeric_limits<float>::infinity(), 0.75f };
    limiter.limitBlock (left, right, 3);
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (right[0], 0.25f);
    EXPECT_EQ (left[1], 0.5f);
    EXPECT_EQ (right[1], 0.0f);
    EXPECT_EQ (left[2], 0.0f);
    EXPECT_EQ (right[2], 0.75f);
    EXPECT_EQ (limiter.envelope, 1.0) << "the envelope is not held up";
}

TEST (OstrelLimiter, BlockSlotRampsItsInputGainAndDelaysByOneOversampledFrame)
{
    // The processor's prepareToPlay gives the input-gain ramp floor (0.04 fs).
    OstrelLimiter limiter;
    prepareAsTheProcessorDoes (limiter, 44100.0);
    EXPECT_EQ (limiter.inputGain.rampLength, 1764);
    EXPECT_EQ (limiter.inputGain.countdown, 0);

    // Reference: the same ramp and oversampler around a plain one-frame delay
    // with the envelope's gain.
    const int n = 512;
    // The 1.6 sine is over the ceiling while the gain is near 1. The 512 samples end well inside
    // the 1764-sample ramp, before the gain gets to 0.5, where the peak would be just 0.8.
    auto inLeft = sine (n, 1.6f, 1000.0, 44100.0);
    auto inRight = sine (n, 0.4f, 300.0, 44100.0);

    limiter.isOn = true;
    limiter.inputGain.setTarget (0.5f);
    auto left = inLeft, right = inRight;
    limiter.process (left.data(), right.data(), n);

    juce::dsp::Oversampling<float> reference (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
    reference.initProcessing ((size_t) n);
    tessan::LinearRamp ramp (1.0f, 1764);
    ramp.setTarget (0.5f);
    std::vector<float> refLeft ((size_t) n), refRight ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.getNextValue();
        refLeft[(size_t) i] = inLeft[(size_t) i] * g;
        refRight[(size_t) i] = inRight[(size_t) i] * g;
    }
    float* channels[] = { refLeft.data(), refRight.data() };
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
    auto up = reference.processSamplesUp (block);
    double envelope = 0.0;
    float previous[2] = { 0.0f, 0.0f };
    // The coefficient is worked out for the base rate but applied once per oversampled frame, so
    // the release runs twice as fast in real time.
    const double rc = limiter.releaseCoefficient;
    for (size_t i = 0; i < up.getNumSamples(); ++i)
    {
        const float l = up.getSample (0, (int) i), r = up.getSample (1, (int) i);
        const double t = std::max ((double) std::max (std::abs (l), std::abs (r)), 1.0);
        envelope = t > envelope ? t : t + (envelope - t) * rc;
        // The gain of the current frame is applied to the frame before it, so the level already
        // drops one oversampled frame ahead of a peak. Product and casts follow the limiter's
        // precision, as the outputs are compared bit for bit.
        up.setSample (0, (int) i, (float) ((double) previous[0] * (1.0 / envelope)));
        up.setSample (1, (int) i, (float) ((double) previous[1] * (1.0 / envelope)));
        previous[0] = l;
        previous[1] = r;
    }
    reference.processSamplesDown (block);
    EXPECT_EQ (left, refLeft);
    EXPECT_EQ (right, refRight);
    EXPECT_DOUBLE_EQ (limiter.envelope, envelope);
    EXPECT_GT (limiter.envelope, 1.0) << "the oversampled peaks went over the ceiling";
}

TEST (OstrelLimiter, BlockSlotWithTheFlagClearNeitherGainsNorDelays)
{
    OstrelLimiter limiter;
    prepareAsTheProcessorDoes (limiter, 48000.0);
    juce::dsp::Oversampling<float> reference (
        2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
    reference.initProcessing (256);

    // Peaks of 3.0 and 2.0 are far over the ceiling, so any gain applied with isOn still false
    // would show against the reference.
    auto left = sine (256, 3.0f, 500.0, 48000.0), right = sine (256, -2.0f, 500.0, 48000.0);
    auto refLeft = left, refRight = right;
    limiter.process (left.data(), right.data(), 256);

    float* channels[] = { refLeft.data(), refRight.data() };
    juce::dsp::AudioBlock<float> block (channels, 2, 256);
    // The reference goes up and straight down again: with the flag clear the signal still passes
    // the oversampling filters, so the output is not simply the input.
    reference.processSamplesUp (block);
    reference.processSamplesDown (block);
    EXPECT_EQ (left, refLeft);
    EXPECT_EQ (right, refRight);
    EXPECT_GT (limiter.envelope, 1.0) << "the envelope still follows";
}
