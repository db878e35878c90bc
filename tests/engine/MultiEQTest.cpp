/*
 * Checks an equaliser both by its measured frequency response and by its stored coefficients. The
 * setters turn parameter values into the q, gain factor and type of a band, getCoeffs turns such
 * values into a second-order section, and the result lands in pendingCoefficients and in the two
 * filters of the band, 2b and 2b + 1. Responses come from feeding sines through process and
 * correlating the output. Other tests plant filter states by hand, change the sample rate after
 * the setup, or swap types on one thread while another plays.
 */
#include "MultiEQ.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace
{
const double twoPi = juce::MathConstants<double>::twoPi;

// The level change a sine of the frequency gets on the left channel, in
// decibels, measured by correlation once the filter has settled.
double gainDbAt (MultiEQ& eq, double hz, double rate = 44100.0)
{
    // State left from an earlier measurement would ring into this one. The filter is linear, so a
    // tiny amplitude measures the same gain and leaves room for boosts: 48 dB on 0.001 is only
    // about 0.25.
    eq.clearRunningState();
    const int settle = (int) (rate * 0.3);
    // 0.2 s holds a whole number of cycles for multiples of 5 Hz, as the frequencies measured here
    // are, so the sine and cosine sums do not leak into each other: 1000 Hz gives 200 cycles.
    const int measure = (int) (rate * 0.2);
    const int total = settle + measure;
    std::vector<float> left ((size_t) total), right ((size_t) total);
    const double amplitude = 0.001;
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) (amplitude * std::sin (twoPi * hz * i / rate));
    for (int start = 0; start < total; start += 512)
        eq.process (left.data() + start, right.data() + start, juce::jmin (512, total - start));

    double c = 0.0, s = 0.0;
    for (int i = settle; i < total; ++i)
    {
        c += left[(size_t) i] * std::cos (twoPi * hz * i / rate);
        s += left[(size_t) i] * std::sin (twoPi * hz * i / rate);
    }
    // Taking the root of both squared sums makes the result independent of the filter's phase
    // shift. The factor 2 / measure undoes the average of one half that a squared sine has.
    const double out = 2.0 * std::sqrt (c * c + s * s) / measure;
    return 20.0 * std::log10 (out / amplitude);
}

void setBand (MultiEQ& eq, int band, float item, float hz, float bandwidth = 0.3f, float db = 0.0f)
{
    // The type goes last, so that call must build the coefficients from the frequency, q and gain
    // already stored. Until then the band holds the new values under its former type.
    eq.setFrequency (band, hz);
    eq.setBandwidth (band, bandwidth);
    eq.setGain (band, db);
    eq.setType (band, item);
}

bool sameCoefficients (const MultiEQ::Coefficients& a, const MultiEQ::Coefficients& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

bool filterHas (MultiEQ::ChannelFilter& f, const MultiEQ::Coefficients& c)
{
    return f.b0 == c.b0 && f.b1 == c.b1 && f.b2 == c.b2 && f.a1 == c.a1 && f.a2 == c.a2;
}

const float lowpassItem = 1.0f, highpassItem = 2.0f, peakItem = 3.0f, bandpassItem = 4.0f, notchItem = 5.0f,
            highShelfItem = 6.0f, lowShelfItem = 7.0f;
} // namespace

TEST (MultiEQ, SettersConvertTheParameterValues)
{
    MultiEQ eq;
    eq.setBandwidth (0, 0.3f);
    // q is 5 * x * x + 0.01 for the bandwidth x, so 0.3 gives 5 * 0.09 + 0.01 = 0.46.
    EXPECT_FLOAT_EQ (eq.bands[0].q, 0.46f);
    eq.setBandwidth (0, 0.995f);
    EXPECT_FLOAT_EQ (eq.bands[0].q, 5.0f * 0.995f * 0.995f + 0.01f);
    eq.setGain (1, 12.0f);
    // The factor is 10 to the power of gain / 5: a control value of 12 gives 10^2.4, about 251. As
    // a linear gain that is 48 dB, four times the number on the control.
    EXPECT_FLOAT_EQ (eq.bands[1].gainFactor, (float) std::pow (10.0, 2.4));
    eq.setGain (1, -6.0f);
    EXPECT_FLOAT_EQ (eq.bands[1].gainFactor, (float) std::pow (10.0, -1.2));
    eq.setFrequency (2, 440.0f);
    EXPECT_EQ (eq.bands[2].frequency, 440.0f);

    // The item number less one, cut towards zero.
    struct Case
    {
        float item;
        int type;
    };
    // Subtracting first and cutting afterwards decides the low edge: 0.5 becomes -0.5 and then
    // type 0, while 0 becomes -1, which is no type.
    for (const auto& c : { Case{ 1.0f, 0 }, Case{ 3.0f, 2 }, Case{ 3.9f, 2 }, Case{ 7.0f, 6 },
                           Case{ 0.5f, 0 }, Case{ 0.0f, -1 }, Case{ 24.0f, 23 } })
    {
        eq.setType (3, c.item);
        EXPECT_EQ (eq.bands[3].type, c.type) << c.item;
    }
}

TEST (MultiEQ, APeakAtZeroDecibelsIsTheIdentity)
{
    MultiEQ eq;
    for (float hz : { 30.0f, 1000.0f, 15000.0f })
    {
        const auto c = eq.getCoeffs (MultiEQ::peak, hz, 0.46f, 1.0f);
        EXPECT_FLOAT_EQ (c.b0, 1.0f) << hz;
        EXPECT_EQ (c.b1, c.a1) << hz;
        EXPECT_EQ (c.b2, c.a2) << hz;
    }
    setBand (eq, 0, peakItem, 1000.0f);
    for (double hz : { 100.0, 1000.0, 8000.0 })
        EXPECT_NEAR (gainDbAt (eq, hz), 0.0, 1.0e-3) << hz;
}

TEST (MultiEQ, APeakOfTwelveGivesFortyEightDecibelsAtItsFrequency)
{
    MultiEQ eq;
    setBand (eq, 0, peakItem, 1000.0f, 0.3f, 12.0f);
    EXPECT_NEAR (gainDbAt (eq, 1000.0), 48.0, 0.1);
    // A cut mirrors it.
    setBand (eq, 0, peakItem, 1000.0f, 0.3f, -12.0f);
    EXPECT_NEAR (gainDbAt (eq, 1000.0), -48.0, 0.1);
    // Far from the centre little changes.
    setBand (eq, 0, peakItem, 1000.0f, 0.995f, 3.0f);
    EXPECT_NEAR (gainDbAt (eq, 1000.0), 12.0, 0.1);
    EXPECT_NEAR (gainDbAt (eq, 20.0), 0.0, 0.5);
}

TEST (MultiEQ, APeakOffItsCentreFollowsItsBandwidth)
{
    // The cookbook peak of q = 5 x^2 + 0.01 for the bandwidth value x and
    // A = 10^(g / 10) for the gain value g, its response worked out here.
    const auto expectedDb = [] (double centre, double x, double g, double probe, double rate)
    {
        // The gain enters as a in the numerator and as 1 / a in the denominator, so at the centre
        // the two combine to a * a, which is 4 * g decibels. The usual division by the first
        // denominator term is left out because it cancels in the ratio.
        const double q = 5.0 * x * x + 0.01, a = std::pow (10.0, g / 10.0);
        const double w0 = twoPi * centre / rate, alpha = std::sin (w0) * 0.5 / q;
        // One sample of delay is a rotation on the unit circle at the probe frequency. Putting it
        // into numerator and denominator gives the complex response there, whose magnitude is the
        // gain.
        const std::complex<double> z1 = std::polar (1.0, -twoPi * probe / rate), z2 = z1 * z1;
        const auto numerator = (1.0 + alpha * a) - 2.0 * std::cos (w0) * z1 + (1.0 - alpha * a) * z2;
        const auto denominator = (1.0 + alpha / a) - 2.0 * std::cos (w0) * z1 + (1.0 - alpha / a) * z2;
        return 20.0 * std::log10 (std::abs (numerator / denominator));
    };
    struct Case
    {
        float centre, bandwidth, gain;
        double probe;
    };
    const Case cases[] = {
        { 1000.0f, 0.3f, 6.0f, 1500.0 }, { 1000.0f, 0.3f, 6.0f, 700.0 },  { 2000.0f, 0.7f, -6.0f, 3000.0 },
        { 500.0f, 0.995f, 9.0f, 800.0 }, { 4000.0f, 0.5f, 9.0f, 2500.0 }, { 300.0f, 0.4f, -9.0f, 450.0 },
    };
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            MultiEQ eq;
            eq.prepare (rate, 512, 2);
            setBand (eq, 0, peakItem, c.centre, c.bandwidth, c.gain);
            const double expected = expectedDb (c.centre, c.bandwidth, c.gain, c.probe, rate);
            // Off the centre, yet well away from 0 dB: the bandwidth decides it.
            EXPECT_GT (std::abs (expected), 1.0) << c.centre << " " << c.probe;
            EXPECT_NEAR (gainDbAt (eq, c.probe, rate), expected, 0.05)
                << c.centre << " Hz, bandwidth " << c.bandwidth << ", at " << c.probe << " Hz, " << rate;
        }
}

TEST (MultiEQ, BelowTwoHertzThePeakAndShelvesUseTwoHertzAndTheOthersNot)
{
    MultiEQ eq;
    for (int type : { (int) MultiEQ::peak, (int) MultiEQ::highShelf, (int) MultiEQ::lowShelf })
    {
        // Here q and the gain factor go in directly, not as control values: 4 is a linear factor
        // of about 12 dB. At 0 Hz the sine of the centre would vanish and with it the effect of
        // the gain, which the floor of 2 Hz prevents.
        const auto atTwo = eq.getCoeffs (type, 2.0f, 0.46f, 4.0f);
        EXPECT_TRUE (sameCoefficients (eq.getCoeffs (type, 1.0f, 0.46f, 4.0f), atTwo)) << type;
        EXPECT_TRUE (sameCoefficients (eq.getCoeffs (type, 0.0f, 0.46f, 4.0f), atTwo)) << type;
        EXPECT_FALSE (sameCoefficients (eq.getCoeffs (type, 3.0f, 0.46f, 4.0f), atTwo)) << type;
    }
    for (int type :
         { (int) MultiEQ::lowpass, (int) MultiEQ::highpass, (int) MultiEQ::bandpass, (int) MultiEQ::notch })
        EXPECT_FALSE (
            sameCoefficients (eq.getCoeffs (type, 1.0f, 0.46f, 4.0f), eq.getCoeffs (type, 2.0f, 0.46f, 4.0f)))
            << type;
}

TEST (MultiEQ, LowAndHighPassesCutOnTheirSides)
{
    MultiEQ eq;
    setBand (eq, 1, lowpassItem, 1000.0f);
    EXPECT_NEAR (gainDbAt (eq, 100.0), 0.0, 0.5);
    // Two octaves above its corner a second-order low pass has lost roughly 24 dB, so a loss of 20
    // is asked for. The high pass is tested the same distance below its corner.
    EXPECT_LT (gainDbAt (eq, 4000.0), -20.0);

    setBand (eq, 1, highpassItem, 1000.0f);
    EXPECT_NEAR (gainDbAt (eq, 10000.0), 0.0, 0.5);
    EXPECT_LT (gainDbAt (eq, 250.0), -20.0);
}

TEST (MultiEQ, ItemsFourToSevenGiveBandPassNotchAndShelves)
{
    MultiEQ eq;
    setBand (eq, 2, bandpassItem, 1000.0f, 0.6f);
    EXPECT_EQ (eq.bands[2].type, MultiEQ::bandpass);
    EXPECT_NEAR (gainDbAt (eq, 1000.0), 0.0, 0.1);
    EXPECT_LT (gainDbAt (eq, 100.0), -15.0);
    EXPECT_LT (gainDbAt (eq, 10000.0), -15.0);

    setBand (eq, 2, notchItem, 1000.0f, 0.6f);
    EXPECT_EQ (eq.bands[2].type, MultiEQ::notch);
    EXPECT_LT (gainDbAt (eq, 1000.0), -40.0);
    EXPECT_NEAR (gainDbAt (eq, 100.0), 0.0, 0.5);

    // +3 on the control is +12 dB.
    setBand (eq, 2, highShelfItem, 1000.0f, 0.3f, 3.0f);
    EXPECT_EQ (eq.bands[2].type, MultiEQ::highShelf);
    EXPECT_NEAR (gainDbAt (eq, 15000.0), 12.0, 0.5);
    EXPECT_NEAR (gainDbAt (eq, 50.0), 0.0, 0.5);

    setBand (eq, 2, lowShelfItem, 1000.0f, 0.3f, 3.0f);
    EXPECT_EQ (eq.bands[2].type, MultiEQ::lowShelf);
    EXPECT_NEAR (gainDbAt (eq, 30.0), 12.0, 0.5);
    EXPECT_NEAR (gainDbAt (eq, 15000.0), 0.0, 0.5);
}

TEST (MultiEQ, TypesOutsideTheListPassTheSignal)
{
    // Item 0, and items 8 and above, which the type's range 0..24 reaches.
    for (float item : { 0.0f, 8.0f, 9.0f, 24.0f })
    {
        MultiEQ eq;
        setBand (eq, 0, item, 1000.0f, 0.3f, 12.0f);
        // Item 8 is type 7, one past the low shelf. Such a band gets the default coefficients, and
        // its gain of 12 must have no effect.
        EXPECT_TRUE (sameCoefficients (eq.pendingCoefficients[0], MultiEQ::Coefficients{})) << item;
        std::vector<float> left (300), right (300);
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = (float) std::sin (0.1 * (double) i);
            right[i] = (float) std::cos (0.3 * (double) i);
        }
        const auto inLeft = left, inRight = right;
        eq.process (left.data(), right.data(), (int) left.size());
        EXPECT_EQ (left, inLeft) << item;
        EXPECT_EQ (right, inRight) << item;
    }
}

TEST (MultiEQ, SectionsWithoutCoefficientsPassAndBandsStayApart)
{
    MultiEQ eq;
    for (auto& f : eq.filters)
        EXPECT_FALSE (f.active);
    std::vector<float> left (256, 0.25f), right (256, -0.5f);
    eq.process (left.data(), right.data(), 256);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.25f);
        ASSERT_EQ (right[i], -0.5f);
    }

    setBand (eq, 0, lowpassItem, 500.0f);
    // The states are planted by hand and no audio runs afterwards, so a changed value at the end
    // would show that setting band 1 had reached into band 0.
    eq.filters[0].state1 = 0.125f;
    eq.filters[1].state2 = -0.25f;
    const auto band1 = eq.pendingCoefficients[0];
    setBand (eq, 1, highpassItem, 3000.0f, 0.7f, 5.0f);
    setBand (eq, 1, peakItem, 200.0f, 0.5f, -4.0f);
    EXPECT_TRUE (filterHas (eq.filters[0], band1));
    EXPECT_TRUE (filterHas (eq.filters[1], band1));
    EXPECT_EQ (eq.filters[0].state1, 0.125f);
    EXPECT_EQ (eq.filters[1].state2, -0.25f);
    EXPECT_TRUE (filterHas (eq.filters[2], eq.pendingCoefficients[1]));
    EXPECT_TRUE (filterHas (eq.filters[3], eq.pendingCoefficients[1]));
    for (int k = 4; k < MultiEQ::numFilters; ++k)
        EXPECT_FALSE (eq.filters[k].active) << k;
}

TEST (MultiEQ, TinyStatesAreFlushedAfterEachBlock)
{
    MultiEQ eq;
    setBand (eq, 0, peakItem, 1000.0f, 0.3f, 3.0f);
    // A pulse dying away: the states fall below 1e-8 and become exactly 0.
    std::vector<float> left (44100, 0.0f), right (44100, 0.0f);
    // Without the flush a decaying tail would end in subnormal floats, which many processors
    // handle far more slowly.
    left[0] = right[0] = 1.0e-3f;
    for (int start = 0; start < 44100; start += 512)
        eq.process (left.data() + start, right.data() + start, juce::jmin (512, 44100 - start));
    EXPECT_EQ (eq.filters[0].state1, 0.0f);
    EXPECT_EQ (eq.filters[0].state2, 0.0f);

    // An identity section moves state2 into state1 each sample: 2e-8 is
    // kept, 0.5e-8 flushed.
    setBand (eq, 0, 0.0f, 1000.0f);
    // With silent input and state1 at 0 the output is 0, so no feedback is added and a single
    // sample shows one shift: state2 moves up, and the flush then judges the new state1.
    eq.filters[0].state1 = 0.0f;
    eq.filters[0].state2 = 2.0e-8f;
    eq.filters[1].state1 = 0.0f;
    eq.filters[1].state2 = -0.5e-8f;
    float l = 0.0f, r = 0.0f;
    eq.process (&l, &r, 1);
    EXPECT_EQ (eq.filters[0].state1, 2.0e-8f);
    EXPECT_EQ (eq.filters[0].state2, 0.0f);
    EXPECT_EQ (eq.filters[1].state1, 0.0f);
    EXPECT_EQ (eq.filters[1].state2, 0.0f);
}

TEST (MultiEQ, FrequenciesStayBelowHalfTheRate)
{
    MultiEQ eq;
    eq.prepare (22050.0, 512, 2);
    // The limit is 0.49 times the rate, here 10804.5 Hz. Between half the rate and the full rate
    // the tangent in the coefficient formula turns negative and the poles leave the unit circle;
    // a2 has to stay below 1 in size for a stable section.
    const auto limited = eq.getCoeffs (MultiEQ::lowpass, 0.49f * 22050.0f, 0.46f, 1.0f);
    EXPECT_TRUE (sameCoefficients (eq.getCoeffs (MultiEQ::lowpass, 21000.0f, 0.46f, 1.0f), limited));
    EXPECT_LT (std::abs (limited.a2), 1.0f);

    // Every type at the top of the range stays bounded on a 22.05 kHz device.
    for (float item :
         { lowpassItem, highpassItem, peakItem, bandpassItem, notchItem, highShelfItem, lowShelfItem })
    {
        setBand (eq, 0, item, 21000.0f, 0.3f, 0.0f);
        juce::Random random (7);
        std::vector<float> left (22050), right (22050);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = random.nextFloat() * 2.0f - 1.0f;
        eq.clearRunningState();
        for (int start = 0; start < 22050; start += 441)
            eq.process (left.data() + start, right.data() + start, 441);
        for (float v : left)
            ASSERT_LT (std::abs (v), 10.0f) << item;
    }

    // At 44.1 kHz the top of the range is below the limit and stays as it is.
    MultiEQ at44;
    // The limit at 44.1 kHz is 21609 Hz, so 21000 Hz must come through unchanged. v is the
    // cotangent of half the angular frequency per sample, and t normalises the section by its
    // first denominator term.
    const double v = 1.0 / std::tan (juce::MathConstants<double>::pi * 21000.0 / 44100.0);
    const double t = 1.0 / (v * v + 1.0 + v / 0.46f);
    EXPECT_FLOAT_EQ (at44.getCoeffs (MultiEQ::lowpass, 21000.0f, 0.46f, 1.0f).a2,
                     (float) (t * (1.0 - v / 0.46f + v * v)));
}

TEST (MultiEQ, ARateChangeRecomputesEveryBandThatHasCoefficients)
{
    MultiEQ eq;
    setBand (eq, 0, peakItem, 1000.0f, 0.3f, 6.0f);
    setBand (eq, 2, lowpassItem, 20000.0f);
    // Both bands were set at the initial rate, so prepare has to rebuild them from the values kept
    // per band. Bands 1 and 3 were not set, so filters 2 and 7 must stay inactive.
    eq.prepare (48000.0, 512, 2);

    MultiEQ reference;
    reference.prepare (48000.0, 512, 2);
    setBand (reference, 0, peakItem, 1000.0f, 0.3f, 6.0f);
    setBand (reference, 2, lowpassItem, 20000.0f);
    for (int k : { 0, 1 })
        EXPECT_TRUE (filterHas (eq.filters[k], reference.pendingCoefficients[0])) << k;
    for (int k : { 4, 5 })
        EXPECT_TRUE (filterHas (eq.filters[k], reference.pendingCoefficients[2])) << k;
    EXPECT_FALSE (eq.filters[2].active);
    EXPECT_FALSE (eq.filters[7].active);
    // The peak sits on 1 kHz at the new rate.
    EXPECT_NEAR (gainDbAt (eq, 1000.0, 48000.0), 24.0, 0.1);
}

TEST (MultiEQ, AWriterNeverLetsASectionRunHalfUpdatedCoefficients)
{
    MultiEQ eq;
    eq.prepare (44100.0, 256, 2);
    for (int b = 0; b < MultiEQ::numBands; ++b)
        setBand (eq, b, lowpassItem, 800.0f);
    // The bands share one q and one frequency, so whenever a filter is looked at it must hold
    // exactly one of these two sets. A mixture of both would match neither.
    const auto lowpass = eq.getCoeffs (MultiEQ::lowpass, 800.0f, eq.bands[0].q, 1.0f);
    const auto highpass = eq.getCoeffs (MultiEQ::highpass, 800.0f, eq.bands[0].q, 1.0f);

    std::atomic<bool> stop{ false };
    std::atomic<int> torn{ 0 };
    std::thread player (
        [&]
        {
            std::vector<float> left (256), right (256);
            juce::Random random (3);
            while (!stop.load())
            {
                for (size_t i = 0; i < left.size(); ++i)
                    left[i] = right[i] = random.nextFloat() - 0.5f;
                eq.process (left.data(), right.data(), 256);
                for (auto& f : eq.filters)
                {
                    // The filter's lock keeps the writer out while the five values are compared;
                    // read without it, the check itself could see a half-written set.
                    const juce::SpinLock::ScopedLockType sl (f.lock);
                    if (!filterHas (f, lowpass) && !filterHas (f, highpass))
                        ++torn;
                }
                for (float v : left)
                    if (!std::isfinite (v) || std::abs (v) > 10.0f)
                        ++torn;
            }
        });

    for (int round = 0; round < 2000; ++round)
        for (int b = 0; b < MultiEQ::numBands; ++b)
            eq.setType (b, round % 2 == 0 ? highpassItem : lowpassItem);
    stop = true;
    // The player works on eq, stop and torn by reference, so it has to be joined before the count
    // is read and before they go out of scope.
    player.join();
    EXPECT_EQ (torn.load(), 0);
}
