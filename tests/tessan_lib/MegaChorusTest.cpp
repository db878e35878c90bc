#include "dsp/MegaChorus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

std::unique_ptr<tessan::MegaChorus> preparedChorus (double rate)
{
    auto c = std::make_unique<tessan::MegaChorus>();
    c->setRate (1.0f);
    c->setDepth (5.0f);
    c->setFeedback (0.5f);
    c->setLowPass (200.0f);
    c->prepare (rate, 512, 2);
    return c;
}
} // namespace

TEST (MegaChorus, MixZeroReturnsTheInput)
{
    auto c = preparedChorus (44100.0);
    c->setMix (0.0f);
    c->prepare (44100.0, 512, 2);
    auto l = noise (4096, 1), r = noise (4096, 2);
    const auto inL = l, inR = r;
    c->process (l.data(), r.data(), 4096);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_NEAR (l[i], inL[i], 1.0e-6f) << i;
        ASSERT_NEAR (r[i], inR[i], 1.0e-6f) << i;
    }
}

TEST (MegaChorus, SettersJumpTheOwnChorusAndRampTheUnitsToTheirShares)
{
    auto c = preparedChorus (44100.0);
    EXPECT_FLOAT_EQ (c->innerChorus.predelay.load(), 5.0f);
    EXPECT_FLOAT_EQ (c->outerChorus.predelay.load(), 1.0f);
    EXPECT_EQ (c->innerChorus.rateRamp.rampLength, 1764);

    c->setRate (2.0f);
    c->setDepth (8.0f);
    c->setFeedback (1.0f);
    c->setLowPass (20.0f);
    float l = 0.0f, r = 0.0f;
    c->process (&l, &r, 1);
    EXPECT_FLOAT_EQ (c->rateRamp.target, 2.0f);
    EXPECT_FALSE (c->rateRamp.isRamping());
    EXPECT_FLOAT_EQ (c->depthRamp.target, 8.0f);
    EXPECT_FALSE (c->depthRamp.isRamping());
    EXPECT_FLOAT_EQ (c->innerChorus.rateRamp.target, 1.0f);
    EXPECT_FLOAT_EQ (c->outerChorus.rateRamp.target, 0.5f);
    EXPECT_FLOAT_EQ (c->innerChorus.depthRamp.target, 6.0f);
    EXPECT_FLOAT_EQ (c->outerChorus.depthRamp.target, 4.0f);
    EXPECT_TRUE (c->innerChorus.rateRamp.isRamping());
    EXPECT_EQ (c->innerChorus.rateRamp.countdown, 1763);
    EXPECT_FLOAT_EQ (c->feedback.load(), 0.95f);
    EXPECT_FLOAT_EQ (c->lowPass, 1.0f - 40.0f / 44100.0f);
    EXPECT_FLOAT_EQ (c->lowPassLeft, c->lowPass);

    // The split follows a rate change; the own LFOs keep counting at 44100 Hz.
    c->prepare (48000.0, 512, 2);
    c->process (&l, &r, 1);
    EXPECT_FLOAT_EQ (c->lowPass, 1.0f - 40.0f / 48000.0f);
    EXPECT_FLOAT_EQ (c->lfoSlow.increment, 0.25f * 2.0f / 44100.0f);
    EXPECT_FLOAT_EQ (c->lfoFast.increment, 0.5f * 2.0f / 44100.0f);
    EXPECT_FLOAT_EQ (c->innerChorus.lfoSides.increment, 1.0f / 48000.0f);
}

// With the units dry and the split open, only the own chorus acts: the left
// output carries the right input 2 ms late and inverted, the right output the
// left input 1 ms late.
TEST (MegaChorus, TheOwnChorusCrossesTheChannels)
{
    for (const bool rightIn : { true, false })
    {
        auto c = preparedChorus (44100.0);
        c->setMix (1.0f);
        c->setDepth (0.0f);
        c->setFeedback (0.0f);
        c->setLowPass (0.0f);
        c->prepare (44100.0, 512, 2);
        c->innerChorus.setMix (0.0f);
        c->outerChorus.setMix (0.0f);
        c->innerChorus.prepare (44100.0, 512, 2);
        c->outerChorus.prepare (44100.0, 512, 2);
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        (rightIn ? r : l)[0] = 1.0f;
        c->process (l.data(), r.data(), 512);

        auto sum = [] (const std::vector<float>& x, int from, int to)
        {
            float s = 0.0f;
            for (int i = from; i < to; ++i)
                s += x[(size_t) i];
            return s;
        };
        if (rightIn)
        {
            EXPECT_NEAR (sum (l, 85, 95), -1.0f, 1.0e-4f);
            EXPECT_NEAR (sum (r, 1, 200), 0.0f, 1.0e-6f);
        }
        else
        {
            EXPECT_NEAR (sum (r, 40, 50), 1.0f, 1.0e-4f);
            EXPECT_NEAR (sum (l, 1, 200), 0.0f, 1.0e-6f);
        }
        // The mid voice, 5 ms late on both sides, inverted.
        EXPECT_NEAR (sum (l, 215, 225), -0.4f, 1.0e-4f);
        EXPECT_NEAR (sum (r, 215, 225), -0.4f, 1.0e-4f);
    }
}

TEST (MegaChorus, ModulationIsClamped)
{
    auto c = preparedChorus (44100.0);
    c->setMix (0.5f);
    float* table[64] = {};
    std::vector<float> up (256, 50.0f);
    for (int d = tessan::MegaChorus::predelayModulationDestination;
         d <= tessan::MegaChorus::lowPassModulationDestination; ++d)
        table[d] = up.data();
    c->modulationBuffers = table;
    c->predelayDestination = 40;
    c->rateDestination = 41;
    c->depthDestination = 42;
    c->mixDestination = 43;
    c->feedbackDestination = 44;
    c->lowPassDestination = 45;
    auto l = noise (256, 3), r = noise (256, 4);
    c->process (l.data(), r.data(), 256);
    EXPECT_FLOAT_EQ (c->lfoSlow.increment, 0.25f * 4.0f / 44100.0f);
    EXPECT_EQ (c->lowPassLeft, 1.0f);
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE (std::isfinite (l[i]) && std::isfinite (r[i]));
}

TEST (MegaChorus, VoicesWidthAndDetuneChangeNothing)
{
    std::vector<float> outputs[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        auto c = preparedChorus (44100.0);
        c->setMix (0.7f);
        if (pass == 1)
        {
            c->setVoices (3.0f);
            c->setWidth (1.0f);
            c->setDetune (0.9f);
        }
        auto l = noise (2048, 5), r = noise (2048, 6);
        c->process (l.data(), r.data(), 2048);
        outputs[pass] = l;
        outputs[pass].insert (outputs[pass].end(), r.begin(), r.end());
    }
    EXPECT_EQ (outputs[0], outputs[1]);
}

TEST (StereoChorus, MixesThreeModulatedLinesWithTheDry)
{
    tessan::StereoChorus c;
    c.setRate (0.5f);
    c.setDepth (3.0f);
    c.setPredelay (2.0f);
    c.setMix (0.0f);
    c.prepare (44100.0, 512, 2);
    auto l = noise (1024, 7), r = noise (1024, 8);
    const auto inL = l;
    c.process (l.data(), r.data(), 1024);
    EXPECT_EQ (l, inL);

    // Fully wet, an impulse on the left comes back at (A + 1) ms up to A + 1 + depth.
    c.setMix (1.0f);
    c.prepare (44100.0, 512, 2);
    c.clearRunningState();
    std::vector<float> a (1024, 0.0f), b (1024, 0.0f);
    a[0] = 1.0f;
    c.process (a.data(), b.data(), 1024);
    for (int i = 0; i < 132; ++i)
        ASSERT_EQ (a[(size_t) i], 0.0f) << i;
    float energy = 0.0f;
    for (int i = 132; i < 270; ++i)
        energy += std::abs (a[(size_t) i]);
    EXPECT_GT (energy, 1.0f);
}

// The rack's defaults on mono noise: the level stays near the input's and the
// two sides part, as a chorus widens the image.
TEST (MegaChorus, TheDefaultsKeepTheLevelAndWidenAMonoSignal)
{
    tessan::MegaChorus c;
    c.setRate (0.14f);
    c.setDepth (5.0f);
    c.setMix (0.5f);
    c.setLowPass (20.0f);
    c.prepare (48000.0, 512, 2);
    const int n = 48000;
    auto l = noise (n, 11);
    auto r = l;
    for (int i = 0; i < n; i += 512)
        c.process (l.data() + i, r.data() + i, std::min (512, n - i));

    double ll = 0.0, rr = 0.0, lr = 0.0;
    for (int i = n / 2; i < n; ++i)
    {
        ll += (double) l[(size_t) i] * l[(size_t) i];
        rr += (double) r[(size_t) i] * r[(size_t) i];
        lr += (double) l[(size_t) i] * r[(size_t) i];
    }
    const double inputRms = 0.25 / std::sqrt (3.0);
    const double leftRms = std::sqrt (ll / (n / 2)), rightRms = std::sqrt (rr / (n / 2));
    const double correlation = lr / std::sqrt (ll * rr);
    EXPECT_GT (leftRms, 0.5 * inputRms);
    EXPECT_LT (leftRms, 2.0 * inputRms);
    EXPECT_GT (rightRms, 0.5 * inputRms);
    EXPECT_LT (rightRms, 2.0 * inputRms);
    EXPECT_LT (correlation, 0.99);
}
