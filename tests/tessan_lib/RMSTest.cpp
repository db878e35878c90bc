/*
 * Checks the RMS meter's smoothing coefficient, its settling on a constant and on a sine, and a
 * one-pole filter by itself.
 */
#include "dsp/RMS.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (RMS, CoefficientFromTheTimeAndConvergenceOnAConstant)
{
    tessan::RMS rms;
    rms.filter.time = 4.0;
    rms.setSampleRate (44100.0);
    EXPECT_EQ (rms.sampleRate, 44100.0);
    EXPECT_EQ (rms.filter.sampleRate, 44100.0);
    // The divisor is 44100 * 4, rate times milliseconds: exp (-0.0261) gives the 0.97423 below.
    EXPECT_FLOAT_EQ (rms.filter.coefficient, (float) std::exp (-4605.17018598809 / 176400.0));
    EXPECT_NEAR (rms.filter.coefficient, 0.97423f, 1.0e-5f);

    // 99 % of the square's step within 4 ms (176 samples).
    float y = 0.0f;
    for (int i = 0; i < 177; ++i)
        y = rms.process (1.0f);
    EXPECT_GE (y * y, 0.99f);
    for (int i = 0; i < 2000; ++i)
        y = rms.process (1.0f);
    EXPECT_NEAR (y, 1.0f, 1.0e-5f);

    // A sine settles near its RMS, amplitude / sqrt 2.
    rms.filter.time = 50.0;
    rms.setSampleRate (48000.0);
    for (int i = 0; i < 48000; ++i)
        y = rms.process (0.8f * (float) std::sin (juce::MathConstants<double>::twoPi * 500.0 * i / 48000.0));
    EXPECT_NEAR (y, 0.8f / std::sqrt (2.0f), 0.02f);
}

TEST (SmoothingFilter, OnePoleTowardsTheInput)
{
    tessan::SmoothingFilter filter;
    filter.coefficient = 0.5f;
    EXPECT_EQ (filter.process (1.0f), 0.5f);
    // Each step keeps coefficient times the old distance to the input: 1 - 0.5 * 0.5 = 0.75. At 0
    // the input passes straight through.
    EXPECT_EQ (filter.process (1.0f), 0.75f);
    EXPECT_EQ (filter.state, 0.75f);
    filter.coefficient = 0.0f;
    EXPECT_EQ (filter.process (-2.0f), -2.0f);
}
