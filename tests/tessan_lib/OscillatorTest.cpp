/*
 * Checks that the oscillator's increment is its frequency divided by the sample rate, 441 / 44100
 * = 0.01, and follows each rate change.
 */
#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

TEST (Oscillator, SampleRateReachesBaseAndCopyAndSetsTheIncrement)
{
    tessan::Oscillator osc;
    osc.frequency = 441.0;
    osc.setSampleRate (44100.0);
    EXPECT_EQ (osc.sampleRate, 44100.0);
    EXPECT_EQ (osc.oscillatorSampleRate, 44100.0);
    EXPECT_FLOAT_EQ (osc.increment, 0.01f);

    // Twice the rate halves the step.
    osc.prepare (88200.0, 512, 2);
    EXPECT_FLOAT_EQ (osc.increment, 0.005f);

    osc.setSampleRate (0.0);
    EXPECT_EQ (osc.increment, 0.0f) << "no infinite step before a rate is known";
}
