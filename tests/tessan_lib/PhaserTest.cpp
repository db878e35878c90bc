#include "dsp/Phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Signal
{
    explicit Signal (int n, unsigned seed = 1)
        : left ((size_t) n)
        , right ((size_t) n)
    {
        juce::Random random ((juce::int64) seed);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = 0.1f * (2.0f * random.nextFloat() - 1.0f);
            right[(size_t) i] = 0.1f * (2.0f * random.nextFloat() - 1.0f);
        }
    }
    std::vector<float> left, right;
};

float rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / (double) (x.size() - from));
}
} // namespace

TEST (Phaser, DepthZeroAfterItsRampReturnsTheInputExactly)
{
    tessan::Phaser phaser;
    phaser.prepare (44100.0, 512, 2);
    phaser.setRate (0.5f);
    phaser.setDepth (0.0f);
    Signal warm (2000);
    phaser.process (warm.left.data(), warm.right.data(), 2000); // 1000 frames = 2000 ramp steps > 1323
    Signal s (512, 7);
    const Signal in (512, 7);
    phaser.process (s.left.data(), s.right.data(), 512);
    EXPECT_EQ (s.left, in.left);
    EXPECT_EQ (s.right, in.right);
}

TEST (Phaser, OneChainServesBothChannelsSoALeftOnlySignalPhasesTheRight)
{
    tessan::Phaser phaser;
    phaser.prepare (44100.0, 512, 2);
    phaser.setRate (0.5f);
    phaser.setDepth (1.0f);
    Signal s (4096);
    std::fill (s.right.begin(), s.right.end(), 0.0f);
    phaser.process (s.left.data(), s.right.data(), 4096);
    EXPECT_GT (rms (s.right, 0), 0.001f);
}

TEST (Phaser, IncrementSweepAndRateFollowTheSampleRate)
{
    tessan::Phaser phaser;
    phaser.prepare (44100.0, 512, 2);
    EXPECT_FLOAT_EQ (phaser.minimumFrequency, 880.0f / 44100.0f);
    EXPECT_FLOAT_EQ (phaser.maximumFrequency, 3200.0f / 44100.0f);
    phaser.setRate (1.5f);
    float l = 0.0f, r = 0.0f;
    phaser.process (&l, &r, 1);
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, 6.28318f * 1.5f / 44100.0f);

    // A rate change keeps the set LFO rate.
    phaser.prepare (48000.0, 512, 2);
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, 6.28318f * 1.5f / 48000.0f);
    EXPECT_FLOAT_EQ (phaser.minimumFrequency, 880.0f / 48000.0f);
    EXPECT_EQ (phaser.depthRamp.rampLength, 1440);
}

TEST (Phaser, ARateModulationRowThatGoesLeavesItsLastIncrementUntilTheRateChanges)
{
    tessan::Phaser phaser;
    phaser.prepare (44100.0, 64, 2);
    phaser.setRate (0.5f);
    float* table[64] = {};
    std::vector<float> m (64, 0.25f);
    table[tessan::Phaser::rateModulationDestination] = m.data();
    phaser.modulationBuffers = table;
    phaser.rateDestination = tessan::Phaser::rateModulationDestination;
    Signal s (64);
    phaser.process (s.left.data(), s.right.data(), 64);
    const float modulated = 1.0f * 6.28318f / 44100.0f;
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, modulated);

    table[tessan::Phaser::rateModulationDestination] = nullptr;
    phaser.process (s.left.data(), s.right.data(), 64);
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, modulated);

    phaser.setRate (0.3f);
    phaser.process (s.left.data(), s.right.data(), 64);
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, 6.28318f * 0.3f / 44100.0f);

    // The modulated rate is clamped to 0..2 Hz.
    std::fill (m.begin(), m.end(), 10.0f);
    table[tessan::Phaser::rateModulationDestination] = m.data();
    phaser.process (s.left.data(), s.right.data(), 64);
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, 2.0f * 6.28318f / 44100.0f);
}

// Full feedback round six unity-gain all-passes would be a lossless, swept
// resonator: the feedback stops short of it.
TEST (Phaser, FullFeedbackIsCappedAndTheChainStaysBounded)
{
    tessan::Phaser phaser;
    phaser.prepare (44100.0, 512, 2);
    phaser.setRate (0.2f);
    phaser.setDepth (1.0f);
    phaser.setFeedback (1.0f);
    EXPECT_FLOAT_EQ (phaser.feedback.load(), 0.99f);

    Signal s (2 * 441000, 3);
    const float inputLevel = rms (s.left, 0);
    for (size_t i = 0; i < s.left.size(); i += 512)
    {
        const int n = (int) std::min<size_t> (512, s.left.size() - i);
        phaser.process (s.left.data() + i, s.right.data() + i, n);
    }
    EXPECT_LT (rms (s.left, s.left.size() / 2), 10.0f * inputLevel);
}

TEST (Phaser, ThePresetClearZeroesTheStagesOnly)
{
    tessan::Phaser phaser;
    for (auto& stage : phaser.stages)
        stage.coefficient = stage.state = 0.3f;
    phaser.lastOutput = 0.2f;
    phaser.lfoAngle = 2.0f;
    phaser.clearRunningState();
    for (auto& stage : phaser.stages)
    {
        EXPECT_EQ (stage.coefficient, 0.0f);
        EXPECT_EQ (stage.state, 0.0f);
    }
    EXPECT_EQ (phaser.lastOutput, 0.2f);
    EXPECT_EQ (phaser.lfoAngle, 2.0f);
}
