/*
 * Checks a linear ramp and the overdrive that smooths its drive with one. The overdrive multiplies
 * the input by drive plus offset and applies tanh when that sum is above 1; otherwise the input
 * passes unchanged. Its per-sample operation reads the plain drive field, while the block
 * operations read the ramp and advance it once per sample for both channels together.
 */
#include "dsp/Overdrive.h"
#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (LinearRamp, NewTargetRampsOverTheLength)
{
    tessan::LinearRamp ramp (1.0f, 4);
    // The step is (3 - 1) / 4 = 0.5. The first value returned is already one step on, the fourth
    // reaches the target, and later calls stay there.
    ramp.setTarget (3.0f);
    EXPECT_EQ (ramp.countdown, 4);
    EXPECT_FLOAT_EQ (ramp.step, 0.5f);
    for (const auto expected : { 1.5f, 2.0f, 2.5f, 3.0f, 3.0f, 3.0f })
        EXPECT_FLOAT_EQ (ramp.getNextValue(), expected);
    EXPECT_FALSE (ramp.isRamping());
}

TEST (LinearRamp, EqualTargetChangesNothingAndRetargetStartsFromCurrent)
{
    tessan::LinearRamp ramp (0.0f, 4);
    ramp.setTarget (4.0f);
    ramp.getNextValue();
    ramp.getNextValue(); // current 2
    // Setting the same target again must not restart the ramp, so two steps are still left.
    ramp.setTarget (4.0f);
    EXPECT_EQ (ramp.countdown, 2);

    // A new target takes the full length again from the current value: (0 - 2) / 4 = -0.5.
    ramp.setTarget (0.0f);
    EXPECT_EQ (ramp.countdown, 4);
    EXPECT_FLOAT_EQ (ramp.step, -0.5f);
    EXPECT_FLOAT_EQ (ramp.getNextValue(), 1.5f);
}

TEST (LinearRamp, ZeroLengthJumps)
{
    // With no length there is no step to divide out, so the target takes effect at once.
    tessan::LinearRamp ramp (1.0f, 0);
    ramp.setTarget (5.0f);
    EXPECT_EQ (ramp.current, 5.0f);
    EXPECT_EQ (ramp.getNextValue(), 5.0f);

    ramp.rampLength = 10;
    // Jumps although the length is now 10.
    ramp.setCurrentAndTarget (2.0f);
    EXPECT_EQ (ramp.getNextValue(), 2.0f);
}

TEST (Overdrive, ConstructionValues)
{
    tessan::Overdrive od;
    EXPECT_EQ (od.drive, 1.0f);
    EXPECT_EQ (od.driveOffset, 0.0f);
    EXPECT_EQ (od.smoothedDrive.current, 1.0f);
    EXPECT_EQ (od.smoothedDrive.target, 1.0f);
    EXPECT_EQ (od.smoothedDrive.countdown, 0);
    EXPECT_EQ (od.smoothedDrive.rampLength, 1323);
}

TEST (Overdrive, PerSampleSaturatesOnlyAboveUnityDrive)
{
    struct Case
    {
        float drive, offset, input, expected;
    };
    // The sum decides, not the drive alone: 0.5 + 0.6 = 1.1 saturates, and an input of -0.5
    // becomes tanh (-0.55).
    const Case cases[] = {
        { 1.0f, 0.0f, 0.8f, 0.8f }, // construction values pass the input
        { 1.0f, 0.0f, 3.0f, 3.0f },
        { 0.5f, 0.5f, 0.8f, 0.8f }, // exactly 1 is not above 1
        { 2.0f, 0.0f, 0.8f, std::tanh (1.6f) },
        { 0.5f, 0.6f, -0.5f, std::tanh (-0.55f) },
        { 1.0f, 3.0f, 1.0f, std::tanh (4.0f) },
    };
    for (const auto& c : cases)
    {
        tessan::Overdrive od;
        od.drive = c.drive;
        od.driveOffset = c.offset;
        EXPECT_FLOAT_EQ (od.process (c.input), c.expected) << c.drive << " + " << c.offset;
    }
}

TEST (Overdrive, BlockFollowsTheSmoothedDrivePlusOffset)
{
    tessan::Overdrive od;
    od.drive = 10.0f; // the block operation does not read it
    float left[] = { 0.5f, 0.5f };
    float right[] = { -0.25f, -0.25f };
    od.process (left, right, 2);
    EXPECT_EQ (left[1], 0.5f);
    EXPECT_EQ (right[1], -0.25f);

    od.smoothedDrive.rampLength = 4;
    od.smoothedDrive.setTarget (3.0f);
    od.driveOffset = 0.1f;
    float l[6], r[6];
    std::fill (l, l + 6, 0.5f);
    std::fill (r, r + 6, -0.25f);
    od.process (l, r, 6);
    // The ramp gives 1.5, 2, 2.5 and 3, then holds; the offset adds 0.1 to each.
    const float drives[] = { 1.6f, 2.1f, 2.6f, 3.1f, 3.1f, 3.1f };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (l[i], std::tanh (0.5f * drives[i])) << i;
        EXPECT_FLOAT_EQ (r[i], std::tanh (-0.25f * drives[i])) << i;
    }
}

TEST (Overdrive, BufferUsesTheStereoBlockOperation)
{
    tessan::Overdrive od;
    // A zero length makes the drive 2 from the first sample, so every sample becomes tanh (0.5 *
    // 2).
    od.smoothedDrive.rampLength = 0;
    od.smoothedDrive.setTarget (2.0f);
    juce::AudioBuffer<float> buffer (2, 3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3; ++i)
            buffer.setSample (ch, i, 0.5f);
    od.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ (buffer.getSample (ch, i), std::tanh (1.0f));
}
