/*
 * Checks a low-frequency sine oscillator: first the rational approximation it is built on, then
 * how process advances the phase, wraps it and turns the new phase into a sample.
 */
#include "dsp/SineLFO.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (SineLFO, TheSineIsTheFastRationalFormAndItsNegative)
{
    for (double h : { -3.1, -1.0, -0.25, 0.0, 0.5, 2.0, 3.14 })
    {
        // For small h the quotient n / d is close to -1, which is why h * n / d gives the negative
        // sine.
        const double u = h * h;
        const double n = ((479249.0 * u - 52785432.0) * u + 1640635920.0) * u - 11511339840.0;
        const double d = ((18361.0 * u + 3177720.0) * u + 277920720.0) * u + 11511339840.0;
        EXPECT_DOUBLE_EQ (tessan::SineLFO::negativeSine (h), h * n / d) << h;
        EXPECT_EQ (tessan::SineLFO::sine (h), juce::dsp::FastMathApproximations::sin (h));
        EXPECT_NEAR (tessan::SineLFO::sine (h), std::sin (h), 2.0e-3) << h;
    }
}

TEST (SineLFO, ConstructionAndSteps)
{
    tessan::SineLFO lfo;
    EXPECT_EQ (lfo.frequency, 440.0);
    EXPECT_EQ (lfo.oscillatorSampleRate, 44100.0);
    EXPECT_FLOAT_EQ (lfo.increment, (float) (440.0 / 44100.0));
    EXPECT_EQ (lfo.phase, 0.0f);
    EXPECT_EQ (tessan::SineLFO::phaseOffset, 3.142857f);
    EXPECT_NE ((double) tessan::SineLFO::phaseOffset, juce::MathConstants<double>::pi);

    // A step that lands on phase 0.25 gives S (2 pi 0.25 - 3.142857), near -1.
    lfo.frequency = 1.0;
    // Also refreshes the increment from the frequency just set: 1 / 8 = 0.125, which a float holds
    // exactly, so the phase comparisons can be exact.
    lfo.setSampleRate (8.0);
    lfo.phase = 0.125f;
    const float v = lfo.process();
    EXPECT_EQ (lfo.phase, 0.25f);
    EXPECT_EQ (v, (float) tessan::SineLFO::sine (6.283185307179586 * 0.25 - (double) 3.142857f));
    EXPECT_NEAR (v, -1.0f, 1.0e-3f);

    // The phase wraps by subtracting 1 and a cycle takes 1 / frequency seconds.
    lfo.phase = 0.0f;
    float lowest = 2.0f, highest = -2.0f;
    for (int i = 0; i < 8; ++i)
    {
        const float s = lfo.process();
        lowest = std::min (lowest, s);
        highest = std::max (highest, s);
    }
    EXPECT_EQ (lfo.phase, 0.0f);
    EXPECT_NEAR (lowest, -1.0f, 1.0e-3f);
    EXPECT_NEAR (highest, 1.0f, 1.0e-3f);
}

TEST (SineLFO, PhasesFromOutsideTheCycleComeBackIntoIt)
{
    tessan::SineLFO lfo;
    // The increment becomes 440 / 100 = 4.4, so a single subtraction of 1 would not bring the
    // phase back below 1.
    lfo.setSampleRate (100.0);
    // 440 Hz at 100 Hz: more than a whole cycle per step.
    for (int i = 0; i < 50; ++i)
    {
        const float s = lfo.process();
        ASSERT_TRUE (lfo.phase >= 0.0f && lfo.phase < 1.0f) << lfo.phase;
        ASSERT_LE (std::abs (s), 1.01f);
    }
    lfo.frequency = 1.0;
    // Needed after writing frequency directly. The next step then gives -0.3 + 0.01 = -0.29, which
    // wraps up to 0.71.
    lfo.updateIncrement();
    lfo.phase = -0.3f;
    lfo.process();
    EXPECT_NEAR (lfo.phase, 0.71f, 1.0e-5f);
}
