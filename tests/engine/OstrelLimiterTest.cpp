#include "OstrelLimiter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (OstrelLimiter, ConstructionValues)
{
    OstrelLimiter limiter;
    EXPECT_TRUE (limiter.name.isEmpty());
    EXPECT_FALSE (limiter.isOn.load());
    EXPECT_EQ (limiter.numChannels, 2);
    EXPECT_EQ (limiter.sampleRate, 44100.0);
    EXPECT_EQ (limiter.ceiling, 1.0);
    EXPECT_EQ (limiter.envelope, 0.0);
    EXPECT_DOUBLE_EQ (limiter.releaseCoefficient, std::exp (-50.0 / 44100.0));
    EXPECT_EQ (limiter.buffer.getNumChannels(), 2);
    EXPECT_EQ (limiter.buffer.getNumSamples(), 10000);
    EXPECT_EQ (limiter.buffer.getMagnitude (0, 10000), 0.0f);
    EXPECT_EQ (limiter.oversampler.getOversamplingFactor(), 2u);
}

TEST (OstrelLimiter, SwitchingOnResetsAndRecomputesForTheCurrentRate)
{
    struct Case
    {
        double rate;
    };
    for (const auto& c : { Case{ 44100.0 }, Case{ 48000.0 }, Case{ 96000.0 } })
    {
        OstrelLimiter limiter;
        limiter.prepare (c.rate, 512, 2);
        EXPECT_DOUBLE_EQ (limiter.releaseCoefficient, std::exp (-50.0 / c.rate)) << c.rate;

        // The processor's follower leaves its own values behind.
        limiter.envelope = 1.7;
        limiter.releaseCoefficient = 0.25;
        limiter.buffer.setSample (1, 9999, 0.5f);

        limiter.isOn = true;
        limiter.specificSwitch (false);
        EXPECT_EQ (limiter.envelope, 1.7) << "switching off changes nothing";
        EXPECT_EQ (limiter.releaseCoefficient, 0.25);

        limiter.specificSwitch (true);
        EXPECT_EQ (limiter.envelope, 0.0) << c.rate;
        EXPECT_DOUBLE_EQ (limiter.releaseCoefficient, std::exp (-50.0 / c.rate)) << c.rate;
        EXPECT_EQ (limiter.buffer.getMagnitude (0, 10000), 0.0f);
        EXPECT_EQ (limiter.ceiling, 1.0);
    }
}

TEST (OstrelLimiter, ItsOwnBlockOperationPassesAudioThrough)
{
    OstrelLimiter limiter;
    limiter.isOn = true;
    float left[] = { 2.0f, -3.0f };
    float right[] = { 0.5f, 4.0f };
    limiter.process (left, right, 2);
    EXPECT_EQ (left[0], 2.0f);
    EXPECT_EQ (left[1], -3.0f);
    EXPECT_EQ (right[1], 4.0f);
}
