/*
 * Checks how a linear ramp reacts when its length changes midway: the running ramp stops, the
 * current value stays, and the new length counts from the next setTarget on.
 */
#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>

TEST (LinearRamp, ANewLengthIsFlooredStopsTheRampAndLeavesCurrent)
{
    struct Case
    {
        double seconds;
        double rate;
        juce::int32 expected;
    };
    const Case cases[] = {
        { 0.04, 44100.0, 1764 }, { 0.02, 44100.0, 882 }, { 0.02, 48000.0, 960 },
        { 0.04, 22050.5, 882 },  { -1.0, 48000.0, 0 },   { 0.0, 96000.0, 0 },
    };
    for (const auto& c : cases)
    {
        tessan::LinearRamp ramp (0.0f, 10);
        ramp.setTarget (1.0f);
        ramp.getNextValue(); // current 0.1, four steps left
        ramp.setLength (c.seconds, c.rate);
        EXPECT_EQ (ramp.rampLength, c.expected) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (ramp.countdown, 0);
        EXPECT_FLOAT_EQ (ramp.current, 0.1f) << "current untouched";
        EXPECT_EQ (ramp.getNextValue(), 1.0f) << "with no countdown a read gives the target";
    }

    // The next target ramps from the untouched current over the new length.
    tessan::LinearRamp ramp (0.0f, 10);
    ramp.setTarget (1.0f);
    ramp.getNextValue();
    ramp.setLengthInSamples (3);
    ramp.setTarget (0.4f);
    EXPECT_EQ (ramp.countdown, 3);
    // The step is (0.4 - 0.1) / 3 = 0.1, so the first read gives 0.2.
    EXPECT_FLOAT_EQ (ramp.step, 0.1f);
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 0.2f);
}
