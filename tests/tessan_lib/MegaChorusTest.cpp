/*
 * Tests a stereo chorus unit and a larger chorus that splits off the lows, runs the rest through
 * an inner unit, its own cross-fed delay lines and an outer unit, then adds the lows back. Early
 * tests inspect ramps, coefficients and impulse positions; later ones compare whole signals with
 * models written out sample by sample. Setters store values that take effect when process runs,
 * while prepare makes them apply at once. Tests that need steady settings therefore call the
 * setters before prepare.
 */
#include "dsp/MegaChorus.h"
#include "support/ReferenceDelayLine.h"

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
    // Uniform noise between -0.25 and 0.25. The fixed seed makes each run, and two calls with the
    // same seed, give the same samples.
    for (auto& v : x)
        v = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

// A chorus with known settings already in force. The mix is left at its default, so tests that
// depend on it set it themselves.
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
    // Prepared again so that the new mix holds from the first sample; a ramp towards 0 would let
    // some of the wet signal through.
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
    // One sample is enough to make process pick up the new settings.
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
    // 40 ms at 44100 Hz are 1764 steps, and the one processed sample has used the first.
    EXPECT_EQ (c->innerChorus.rateRamp.countdown, 1763);
    EXPECT_FLOAT_EQ (c->feedback.load(), 0.95f);
    EXPECT_FLOAT_EQ (c->lowPass, 1.0f - 40.0f / 44100.0f);
    EXPECT_FLOAT_EQ (c->lowPassLeft, c->lowPass);

    // The split and the own LFOs follow a rate change.
    c->prepare (48000.0, 512, 2);
    c->process (&l, &r, 1);
    EXPECT_FLOAT_EQ (c->lowPass, 1.0f - 40.0f / 48000.0f);
    EXPECT_FLOAT_EQ (c->lfoSlow.increment, 0.25f * 2.0f / 48000.0f);
    EXPECT_FLOAT_EQ (c->lfoFast.increment, 0.5f * 2.0f / 48000.0f);
    // The inner unit runs at half the rate of 2 Hz. Its ramp was still near its start above, so an
    // increment of exactly 1 Hz also shows that prepare finished it.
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
        // At 0 Hz the filter coefficient is 1 and the low band stays at 0, so the whole signal
        // reaches the chorus.
        c->setLowPass (0.0f);
        c->prepare (44100.0, 512, 2);
        // The units get their own mix after the large chorus has been prepared, and are prepared
        // again so that they are dry from the first sample.
        c->innerChorus.setMix (0.0f);
        c->outerChorus.setMix (0.0f);
        c->innerChorus.prepare (44100.0, 512, 2);
        c->outerChorus.prepare (44100.0, 512, 2);
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        (rightIn ? r : l)[0] = 1.0f;
        c->process (l.data(), r.data(), 512);

        // A delay that is not a whole number of samples spreads the impulse over two neighbouring
        // outputs. Adding up a short range recovers its full height.
        auto sum = [] (const std::vector<float>& x, int from, int to)
        {
            float s = 0.0f;
            for (int i = from; i < to; ++i)
                s += x[(size_t) i];
            return s;
        };
        if (rightIn)
        {
            // 2 ms are 88.2 samples, so the impulse lands on samples 88 and 89.
            EXPECT_NEAR (sum (l, 85, 95), -1.0f, 1.0e-4f);
            // The range stops at 200, before the mid voice arrives at about 220, and so holds
            // nothing but a possible echo on the wrong side.
            EXPECT_NEAR (sum (r, 1, 200), 0.0f, 1.0e-6f);
        }
        else
        {
            // 1 ms is 44.1 samples, landing on samples 44 and 45.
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
    // One value per sample of the block, far above what the controls accept. The chorus is given a
    // pointer to the table, so table and buffer must stay alive while it processes.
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
    // The slow LFO runs at a quarter of the rate, so this increment means the rate was held at 4
    // Hz.
    EXPECT_FLOAT_EQ (c->lfoSlow.increment, 0.25f * 4.0f / 44100.0f);
    // At a coefficient of 1 the low-pass just holds its state; anything larger would make it grow
    // without end.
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
    // Both passes use the same seeds and settings, so even a difference in the last bit would show
    // that one of the three setters has an effect.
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
    // Empties the lines of the noise from the first run, which would otherwise come out ahead of
    // the impulse.
    c.clearRunningState();
    std::vector<float> a (1024, 0.0f), b (1024, 0.0f);
    a[0] = 1.0f;
    c.process (a.data(), b.data(), 1024);
    // The earliest return is at 2 + 1 = 3 ms, or 132.3 samples, so samples 0 to 131 must be
    // silent. The latest is at 6 ms, about 265 samples, inside the range up to 270 below.
    for (int i = 0; i < 132; ++i)
        ASSERT_EQ (a[(size_t) i], 0.0f) << i;
    float energy = 0.0f;
    for (int i = 132; i < 270; ++i)
        energy += std::abs (a[(size_t) i]);
    // The left voice returns about 1 and the mid voice about 0.8 * 0.5 = 0.4, so a sum above 1
    // needs both.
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
    // Measures the second half only, once lines and filters have long filled up.
    for (int i = n / 2; i < n; ++i)
    {
        ll += (double) l[(size_t) i] * l[(size_t) i];
        rr += (double) r[(size_t) i] * r[(size_t) i];
        lr += (double) l[(size_t) i] * r[(size_t) i];
    }
    // The RMS of uniform noise is its peak over the square root of 3, here about 0.144. The limits
    // below allow 6 dB either way.
    const double inputRms = 0.25 / std::sqrt (3.0);
    const double leftRms = std::sqrt (ll / (n / 2)), rightRms = std::sqrt (rr / (n / 2));
    const double correlation = lr / std::sqrt (ll * rr);
    EXPECT_GT (leftRms, 0.5 * inputRms);
    EXPECT_LT (leftRms, 2.0 * inputRms);
    EXPECT_GT (rightRms, 0.5 * inputRms);
    EXPECT_LT (rightRms, 2.0 * inputRms);
    // Both inputs are the same, a correlation of 1, so any drop comes from the chorus treating the
    // sides differently.
    EXPECT_LT (correlation, 0.99);
}

namespace
{
// A stereo chorus unit as its design describes it: three lines read at
// sine-moved times before the sample's write, a mid voice of 0.8.
struct ChorusUnitModel
{
    float rate, depth, mix, predelay;
    double sampleRate;
    ReferenceDelayLine left, right, mid;
    float sidesPhase = 0.0f, midPhase = 0.0f;

    float samples (float ms) const { return (float) ((double) ms * sampleRate * 0.001); }

    void process (float& l, float& r)
    {
        const auto fs = (float) sampleRate;
        // s moves between -0.5 and 0.5 and enters the two sides with opposite signs, so one side's
        // delay grows as the other's shrinks. With a depth of 4 and a predelay of 2 both stay
        // within 3 to 7 ms.
        const float s = 0.5f * (float) referenceSine (referenceLfoStep (sidesPhase, rate / fs));
        const float base = predelay + 1.0f;
        const float tLeft = (0.5f + s) * depth + base, tRight = (0.5f - s) * depth + base;
        const float tMid =
            (0.5f * (float) referenceSine (referenceLfoStep (midPhase, 0.75f * rate / fs)) + 0.5f) * depth +
            base;
        // All three reads come before the writes, so a delay of n samples returns the input of n
        // samples ago. Writing first would shift every voice by one sample.
        const float yL = left.read (samples (tLeft)), yR = right.read (samples (tRight)),
                    yM = mid.read (samples (tMid));
        left.write (l);
        right.write (r);
        // The lines take the dry input, so this must happen before l and r are overwritten below.
        mid.write ((l + r) * 0.5f);
        const float m = 0.8f * yM;
        l = (yL + m) * mix + l * (1.0f - mix);
        r = (yR + m) * mix + r * (1.0f - mix);
    }
};

// The mega chorus as its design describes it: the lows split off, an inner
// unit, the own cross-fed chorus, an outer unit, the lows back.
struct MegaChorusModel
{
    float rate, depth, mix, feedback, lowPassHz, predelay;
    double sampleRate;
    // These initialisers read rate, depth, mix and sampleRate, which have to stay declared above
    // them because members are initialised in order of declaration.
    ChorusUnitModel inner{ 0.5f * rate, 0.75f * depth, mix, 5.0f, sampleRate };
    ChorusUnitModel outer{ 0.25f * rate, 0.5f * depth, mix, 1.0f, sampleRate };
    ReferenceDelayLine a, b, mid;
    float slowPhase = 0.0f, fastPhase = 0.0f, lowL = 0.0f, lowR = 0.0f;
    float previousL = 0.0f, previousR = 0.0f, previousMid = 0.0f;

    void process (float& l, float& r)
    {
        const auto k = (float) (1.0 - 2.0 * lowPassHz / sampleRate);
        // The same as low * k + l * (1 - k), a one-pole low-pass. At 300 Hz and 44100 Hz k is
        // about 0.986.
        lowL = (lowL - l) * k + l;
        lowR = (lowR - r) * k + r;
        float xL = l - lowL, xR = r - lowR;
        inner.process (xL, xR);

        const auto fs = (float) sampleRate;
        const auto samples = [this] (float ms) { return (float) ((double) ms * sampleRate * 0.001); };
        const float j =
            predelay +
            (0.5f * (float) referenceSine (referenceLfoStep (slowPhase, 0.25f * rate / fs)) + 0.5f) * depth;
        // The left output reads line b, fed from the right, and the right output reads line a, fed
        // from the left and 1 ms earlier.
        const float yB = b.read (samples (j + 2.0f)), yA = a.read (samples (j + 1.0f));
        const float tMid =
            (0.5f * (float) referenceSine (referenceLfoStep (fastPhase, 0.5f * rate / fs)) + 0.5f) * depth +
            5.0f;
        const float yM = mid.read (samples (tMid));
        const float v = -0.8f * yM;
        // Both gains are 1 at a mix of 0.5. Below that only the wet part falls, above it only the
        // dry: a mix of 0.25 gives dry 1 and wet 0.5.
        const float dry = 2.0f * std::min (1.0f - mix, 0.5f), wet = 2.0f * std::min (mix, 0.5f);
        float outL = (v - yB) * wet + dry * xL, outR = (yA + v) * wet + dry * xR;
        // The side lines are fed the previous sample's input, not their own output, so nothing
        // circulates in them. Only the mid line feeds back its voice, with a loop gain of 0.25 *
        // 0.6 * 0.8 = 0.12 at a feedback of 0.6.
        a.write (xL + 0.25f * feedback * previousL);
        b.write (xR + 0.25f * feedback * previousR);
        mid.write (0.5f * (xL + xR) + 0.25f * feedback * previousMid);
        previousL = xL;
        previousR = xR;
        previousMid = v;

        outer.process (outL, outR);
        // The lows return after the outer unit, untouched by delays and mix.
        l = outL + lowL;
        r = outR + lowR;
    }
};

// Two steady tones per channel, smooth enough that the interpolated reads
// of model and chorus agree to rounding.
void tones (std::vector<float>& l, std::vector<float>& r, double rate)
{
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (size_t i = 0; i < l.size(); ++i)
    {
        const double t = (double) i / rate;
        l[i] = (float) (0.3 * std::sin (twoPi * 220.0 * t) + 0.2 * std::sin (twoPi * 531.0 * t));
        r[i] = (float) (0.25 * std::sin (twoPi * 330.0 * t + 1.0) + 0.2 * std::sin (twoPi * 97.0 * t));
    }
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

template <typename Effect>
void processInBlocks (Effect& effect, std::vector<float>& l, std::vector<float>& r)
{
    // Blocks stay within the 512 samples given to prepare, and the last one may be shorter: 52920
    // samples make 103 full blocks and one of 184.
    for (size_t start = 0; start < l.size(); start += 512)
        effect.process (l.data() + start, r.data() + start, (int) std::min ((size_t) 512, l.size() - start));
}

// 1.2 s of the tones through the chorus and through its model, to 1e-5.
template <typename Effect, typename Model>
void expectToMatch (Effect& chorus, Model& model, double rate)
{
    std::vector<float> l ((size_t) (1.2 * rate)), r (l.size());
    tones (l, r, rate);
    auto expectedL = l, expectedR = r;
    // Chorus and model both have to start from empty lines and zero phases. The model knows no
    // blocks, so any effect of a block boundary in the chorus would show as a difference.
    for (size_t i = 0; i < l.size(); ++i)
        model.process (expectedL[i], expectedR[i]);
    processInBlocks (chorus, l, r);
    EXPECT_LT (largestDifference (l, expectedL), 1.0e-5f) << rate;
    EXPECT_LT (largestDifference (r, expectedR), 1.0e-5f) << rate;
}
} // namespace

TEST (StereoChorus, MatchesAModelOfItsThreeLinesAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        tessan::StereoChorus chorus;
        chorus.setRate (1.3f);
        chorus.setDepth (4.0f);
        chorus.setMix (0.6f);
        chorus.setPredelay (2.0f);
        chorus.prepare (rate, 512, 2);
        // Values in member order: rate, depth, mix, predelay, sample rate. The model has no ramps,
        // so the chorus must have been prepared after its setters.
        ChorusUnitModel model{ 1.3f, 4.0f, 0.6f, 2.0f, rate };

        expectToMatch (chorus, model, rate);
    }
}

TEST (MegaChorus, MatchesAModelOfItsSplitUnitsAndOwnChorusAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        tessan::MegaChorus chorus;
        chorus.setRate (1.5f);
        chorus.setDepth (6.0f);
        chorus.setMix (0.5f);
        chorus.setFeedback (0.6f);
        chorus.setLowPass (300.0f);
        chorus.setPredelay (3.0f);
        chorus.prepare (rate, 512, 2);
        // Values in member order, ending with predelay and sample rate. The model derives its
        // units from them: inner 0.75 Hz and depth 4.5, outer 0.375 Hz and depth 3.
        MegaChorusModel model{ 1.5f, 6.0f, 0.5f, 0.6f, 300.0f, 3.0f, rate };

        expectToMatch (chorus, model, rate);
    }
}

TEST (MegaChorus, LfoRatesFollowTheDeviceRate)
{
    // The phase every LFO has reached after one second of sound, at 44.1 kHz
    // and at other rates: the same share of a cycle, within 1 %.
    const auto phasesAfterOneSecond = [] (double rate)
    {
        tessan::MegaChorus chorus;
        chorus.setRate (0.8f);
        chorus.setDepth (5.0f);
        chorus.setMix (0.5f);
        chorus.prepare (rate, 512, 2);
        // One second of silence is enough, since the LFOs advance without any signal.
        std::vector<float> l ((size_t) rate), r (l.size());
        processInBlocks (chorus, l, r);
        // At 0.8 Hz none of these LFOs completes a cycle within the second; they reach 0.2, 0.4,
        // 0.4, 0.3 and 0.2. No phase wraps, so comparing them by relative error is meaningful.
        return std::vector<float>{ chorus.lfoSlow.phase, chorus.lfoFast.phase,
                                   chorus.innerChorus.lfoSides.phase, chorus.innerChorus.lfoMid.phase,
                                   chorus.outerChorus.lfoSides.phase };
    };
    const auto reference = phasesAfterOneSecond (44100.0);
    for (const double rate : { 48000.0, 96000.0 })
    {
        const auto phases = phasesAfterOneSecond (rate);
        for (size_t i = 0; i < phases.size(); ++i)
            EXPECT_NEAR (phases[i], reference[i], 0.01f * reference[i]) << rate << " LFO " << i;
    }
    // 0.8 Hz: the own slow LFO runs at a quarter of it.
    EXPECT_NEAR (reference[0], 0.2f, 0.001f);
}
