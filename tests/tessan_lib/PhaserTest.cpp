/*
 * Runs the phaser on seeded noise, impulses and single samples, and checks its output as well as
 * fields such as the LFO increment and the stages. A separate scalar model and a bisection on the
 * all-pass phase supply expected results that do not rest on the phaser's own code. A new rate
 * reaches the LFO increment in prepare or process, so tests that read it run one of those first.
 * Left and right share one chain and one LFO, so the order of samples matters.
 */
#include "dsp/Phaser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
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
    // The right input is silent, so any level here has come from the left through the shared
    // feedback and stage states.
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
    // 1440 is 0.03 times 48000: the ramp lasts 30 ms, which at 44100 makes 1323 steps.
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
    // The set 0.5 Hz becomes 1.0 Hz under a modulation of 0.25, which fits a scale of 2 Hz per
    // unit.
    const float modulated = 1.0f * 6.28318f / 44100.0f;
    EXPECT_FLOAT_EQ (phaser.lfoIncrement, modulated);

    table[tessan::Phaser::rateModulationDestination] = nullptr;
    // With the row gone and the set rate unchanged, nothing prompts a new increment, so the
    // modulated one stays until setRate brings a different value.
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

    // 882000 frames are 20 s, and the LFO steps once per channel sample, so 0.2 Hz runs through
    // about eight sweeps. Slow growth in the loop would have time to show.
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
    // The feedback sample and the LFO position survive the clear, so the sweep goes on from where
    // it was.
    EXPECT_EQ (phaser.lastOutput, 0.2f);
    EXPECT_EQ (phaser.lfoAngle, 2.0f);
}

namespace
{
// The phaser as its design describes it: six first-order allpasses of one
// coefficient swept by a sine, fed back from the end, stepped per channel sample.
struct PhaserModel
{
    float rate, feedback, sampleRate;
    float angle = 0.0f, last = 0.0f;
    float states[6] = {};

    float step (float x)
    {
        // The sine is read before the angle moves on, so the first sample sees angle 0 and the
        // middle of the sweep: at 44100 w is 2040 / 44100, about 0.046, and a is about 0.912.
        const float s = std::sin (angle);
        angle += 6.28318f * rate / sampleRate;
        if (angle >= 6.28318f)
            angle -= 6.28318f;
        const float low = 880.0f / sampleRate, high = 3200.0f / sampleRate;
        const float w = (0.5f * s + 0.5f) * (high - low) + low;
        const float a = (1.0f - w) / (1.0f + w);
        // In stereo the feedback comes from the other channel's sample, one step earlier.
        float v = feedback * last + x;
        for (auto& state : states)
        {
            // One state per stage realises (z^-1 - a) / (1 - a z^-1): the output uses the old
            // state, then the new state takes in that output, so these two steps cannot swap.
            const float y = state - a * v;
            state = v + a * y;
            v = y;
        }
        // Stored before the dry signal is added, so just the wet part goes round the loop.
        last = v;
        return v + x;
    }
};

// The first notch of the chain at coefficient a: where the six allpasses
// turn the phase by pi, found by bisection on their response.
double firstNotchHz (double a, double rate)
{
    // The argument is taken for one stage and then multiplied, because the argument of the sixfold
    // product would wrap at pi.
    const auto phaseOfSix = [a] (double omega)
    {
        const std::complex<double> z1 = std::polar (1.0, -omega);
        return 6.0 * std::arg ((z1 - a) / (1.0 - a * z1));
    };
    // A single stage turns from 0 down to -pi; the sixfold sum passes -pi first
    // where one stage gives -pi / 6.
    double lo = 1.0e-6, hi = juce::MathConstants<double>::pi - 1.0e-6;
    // The stage phase falls steadily with frequency, so halving keeps the crossing between lo and
    // hi; 100 rounds go beyond double precision.
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        const double single = phaseOfSix (mid) / 6.0;
        (single > -juce::MathConstants<double>::pi / 6.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi) * rate / juce::MathConstants<double>::twoPi;
}
} // namespace

TEST (Phaser, MatchesAModelOfItsSweptChainAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        tessan::Phaser phaser;
        // Depth is not set here, and the model adds the whole wet signal to the dry, so the
        // phaser's default depth must amount to that.
        phaser.setRate (0.7f);
        phaser.setFeedback (0.5f);
        phaser.prepare (rate, 512, 2);
        PhaserModel model{ 0.7f, 0.5f, (float) rate };

        // An impulse, a burst of noise, then silence: 1.2 s in all.
        std::vector<float> l ((size_t) (1.2 * rate)), r (l.size());
        l[0] = 1.0f;
        juce::Random random (9);
        for (size_t i = 2000; i < 6000; ++i)
        {
            l[i] = 0.3f * (random.nextFloat() - 0.5f);
            r[i] = 0.3f * (random.nextFloat() - 0.5f);
        }
        auto expectedL = l, expectedR = r;
        for (size_t i = 0; i < l.size(); ++i)
        {
            // The model sees one unbroken interleaved stream while the phaser gets blocks of 512,
            // so a state lost at a block edge would show as an error.
            expectedL[i] = model.step (expectedL[i]);
            expectedR[i] = model.step (expectedR[i]);
        }
        for (size_t start = 0; start < l.size(); start += 512)
            phaser.process (l.data() + start, r.data() + start,
                            (int) std::min ((size_t) 512, l.size() - start));
        float worst = 0.0f;
        for (size_t i = 0; i < l.size(); ++i)
            worst = std::max ({ worst, std::abs (l[i] - expectedL[i]), std::abs (r[i] - expectedR[i]) });
        EXPECT_LT (worst, 1.0e-5f) << rate;
    }
}

TEST (Phaser, TheFirstNotchFollowsTheSweep)
{
    // The LFO held at points of its cycle: the notch of the chain's response
    // lies where the swept coefficient puts it, from 880 Hz to 3200 Hz.
    const double rate = 44100.0;
    for (const float angle : { -1.5707964f, -0.8f, 0.0f, 0.6f, 1.5707964f })
    {
        tessan::Phaser phaser;
        // With the rate and the feedback at zero the chain is a fixed linear filter, so its
        // impulse response holds the full frequency response.
        phaser.setRate (0.0f);
        phaser.setFeedback (0.0f);
        phaser.prepare (rate, 512, 2);
        phaser.lfoAngle = angle;

        std::vector<float> response (4096);
        response[0] = 1.0f;
        phaser.process (response.data(), (int) response.size());

        // At angle -pi/2 w is 880 / 44100 and the first notch falls near 75 Hz; at pi/2 w is 3200
        // / 44100 and it falls near 273 Hz.
        const double w = (0.5 * std::sin ((double) angle) + 0.5) * (3200.0 - 880.0) / rate + 880.0 / rate;
        const double expected = firstNotchHz ((1.0 - w) / (1.0 + w), rate);

        // The deepest point of the response's spectrum near the expected
        // notch: a coarse scan, then a fine one around its best.
        const auto magnitudeAt = [&] (double hz)
        {
            std::complex<double> sum = 0.0;
            const double omega = juce::MathConstants<double>::twoPi * hz / rate;
            for (size_t n = 0; n < response.size(); ++n)
                sum += (double) response[n] * std::polar (1.0, -omega * (double) n);
            return std::abs (sum);
        };
        double deepestHz = 0.0, deepest = 1.0e9;
        const auto scan = [&] (double from, double to, double step)
        {
            for (double hz = from; hz <= to; hz += step)
                if (const double m = magnitudeAt (hz); m < deepest)
                {
                    deepest = m;
                    deepestHz = hz;
                }
        };
        scan (0.7 * expected, 1.3 * expected, 0.005 * expected);
        // The bounds are computed from the coarse result before the call starts, so updates to
        // deepestHz inside the scan do not shift them.
        scan (deepestHz - 0.005 * expected, deepestHz + 0.005 * expected, 0.0005 * expected);
        EXPECT_NEAR (deepestHz, expected, 0.002 * expected) << angle;
        EXPECT_LT (deepest, 0.01) << angle;
    }
}
