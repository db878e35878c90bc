#include "Distortion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Signal
{
    explicit Signal (int n, float amplitude = 0.8f)
        : left ((size_t) n)
        , right ((size_t) n)
    {
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] =
                amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / 44100.0f);
            right[(size_t) i] = -0.5f * left[(size_t) i];
        }
    }
    std::vector<float> left, right;
};

float peak (const std::vector<float>& v, size_t from = 0)
{
    float p = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        p = std::max (p, std::abs (v[i]));
    return p;
}

bool allFinite (const std::vector<float>& v)
{
    for (auto x : v)
        if (!std::isfinite (x))
            return false;
    return true;
}
} // namespace

TEST (Distortion, ConstructionValues)
{
    Distortion d;
    EXPECT_TRUE (d.name.isEmpty());
    EXPECT_EQ (d.numChannels, 2);
    EXPECT_EQ (d.sampleRate, 44100.0);
    EXPECT_EQ (d.getDrive(), 1.0f);
    EXPECT_EQ (d.driveModulation, nullptr);
    EXPECT_EQ (d.smoothedExcess[0], 0.0f);
    EXPECT_EQ (d.smoothedExcess[1], 0.0f);
    EXPECT_EQ (d.oversampler.getOversamplingFactor(), 4u);
    EXPECT_EQ (d.driveSmoother.rampLength, (juce::int32) (0.05 * 44100.0));
}

TEST (Distortion, DriveOneWithoutModulationIsAnExactPassThrough)
{
    struct Case
    {
        int blockSize;
        bool prepared;
    };
    for (const auto& c : { Case{ 1, false }, Case{ 512, true }, Case{ 20000, true } })
    {
        Distortion d;
        if (c.prepared)
            d.prepare (48000.0, c.blockSize, 2);
        const Signal original (c.blockSize);
        auto s = original;
        d.process (s.left.data(), s.right.data(), c.blockSize);
        EXPECT_EQ (s.left, original.left) << c.blockSize;
        EXPECT_EQ (s.right, original.right) << c.blockSize;
    }
}

TEST (Distortion, ModulationThatKeepsTheDriveAtOneStillPassesThrough)
{
    Distortion d;
    d.prepare (44100.0, 256, 2);
    // Negative modulation cannot take the drive below 1.
    std::vector<float> modulation (256, -3.0f);
    d.driveModulation = modulation.data();
    const Signal original (256);
    auto s = original;
    d.process (s.left.data(), s.right.data(), 256);
    EXPECT_EQ (s.left, original.left);
    EXPECT_EQ (s.right, original.right);
}

TEST (Distortion, DriveAboveOneSaturates)
{
    struct Case
    {
        float drive;
        float modulation;
    };
    for (const auto& c : { Case{ 6.0f, 0.0f }, Case{ 3.5f, 0.0f }, Case{ 1.0f, 4.0f }, Case{ 2.0f, 100.0f } })
    {
        Distortion d;
        d.prepare (44100.0, 4096, 2);
        d.setDrive (c.drive);
        std::vector<float> modulation (4096, c.modulation);
        d.driveModulation = c.modulation != 0.0f ? modulation.data() : nullptr;

        // Past the drive ramp, a full-scale sine comes out squashed below full scale
        // and louder than its clean level where it is quiet.
        const int n = 4096;
        Signal s (n, 1.0f);
        d.process (s.left.data(), s.right.data(), n);
        EXPECT_TRUE (allFinite (s.left));
        EXPECT_TRUE (allFinite (s.right));
        // The down-sampling filters ring a little above full scale.
        EXPECT_LE (peak (s.left, 3000), 1.1f) << c.drive;
        EXPECT_GT (peak (s.left, 3000), 0.75f) << c.drive;
        EXPECT_GT (peak (s.right, 3000), 0.5f) << "the quieter channel is pushed up";

        const Signal clean (n, 1.0f);
        double differenceEnergy = 0.0;
        for (size_t i = 3000; i < (size_t) n; ++i)
            differenceEnergy += std::pow (s.left[i] - clean.left[i], 2.0);
        EXPECT_GT (differenceEnergy, 1.0) << c.drive;
    }
}

TEST (Distortion, DriveIsKeptInsideItsRangeAndNaNNeverComesOut)
{
    Distortion d;
    d.prepare (44100.0, 256, 2);
    struct Case
    {
        float requested;
        float stored;
    };
    for (const auto& c : { Case{ 0.0f, 1.0f }, Case{ 9.0f, 6.0f }, Case{ 3.0f, 3.0f } })
    {
        d.setDrive (c.requested);
        EXPECT_EQ (d.getDrive(), c.stored);
    }
    d.setDrive (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (d.getDrive(), 3.0f);

    std::vector<float> modulation (256, std::numeric_limits<float>::quiet_NaN());
    d.driveModulation = modulation.data();
    for (int pass = 0; pass < 2; ++pass)
    {
        // First pass clean (drive 1), second pass driven.
        d.setDrive (pass == 0 ? 1.0f : 3.0f);
        Signal s (256, 1.0f);
        s.left[10] = std::numeric_limits<float>::quiet_NaN();
        s.right[20] = std::numeric_limits<float>::infinity();
        d.process (s.left.data(), s.right.data(), 256);
        EXPECT_TRUE (allFinite (s.left)) << pass;
        EXPECT_TRUE (allFinite (s.right)) << pass;
        if (pass == 0)
        {
            EXPECT_EQ (s.left[10], 0.0f);
            EXPECT_EQ (s.left[11], Signal (256, 1.0f).left[11]) << "the rest passes unchanged";
        }
    }
}

TEST (Distortion, BackAtDriveOneTheStagePassesThroughAgain)
{
    Distortion d;
    d.prepare (44100.0, 4096, 2);
    d.setDrive (4.0f);
    Signal s (4096);
    d.process (s.left.data(), s.right.data(), 4096);

    d.setDrive (1.0f);
    Signal ramp (4096);
    d.process (ramp.left.data(), ramp.right.data(), 4096);

    const Signal original (512);
    auto after = original;
    d.process (after.left.data(), after.right.data(), 512);
    EXPECT_EQ (after.left, original.left);
    EXPECT_EQ (after.right, original.right);
}
