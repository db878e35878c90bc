/*
 * Runs tessan::Delay on short blocks and checks both the output and its public lengths, write
 * indices and filter state. A test calls prepare first, since lengths and coefficients scale with
 * the sample rate, then sets speeds in hertz and calls process before it reads the values that
 * depend on them. The buffers are processed in place, so a test that needs the dry signal keeps a
 * copy. Modulation comes in through a table of buffer pointers, with each parameter routed by an
 * index into that table.
 */
#include "dsp/Delay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Maps nextFloat's range of 0 to 1 onto -0.25 to 0.25, so a draw of 0.75 gives 0.125. The same
// seed repeats the same samples, which lets two runs be compared bit for bit.
std::vector<float> noise (int n, unsigned seed)
{
    juce::Random random ((juce::int64) seed);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = 0.25f * (2.0f * random.nextFloat() - 1.0f);
    return x;
}

// The comparison is exact, so even a tiny residue fails it. An empty vector counts as all zero.
bool allZero (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return v == 0.0f; });
}
} // namespace

TEST (Delay, LengthsFollowTheRateAndAreCappedAtOneSecond)
{
    tessan::Delay delay;
    // The line holds two seconds, 2 x 44100 samples, although lengthFor stops at one second.
    EXPECT_EQ (delay.lineCapacity, 88200);
    delay.prepare (44100.0, 512, 2);
    EXPECT_EQ (delay.lengthFor (1.0f), 44100);
    // 0.25 Hz would be a four-second period, 176400 samples, so the cap of one second decides
    // here.
    EXPECT_EQ (delay.lengthFor (0.25f), 44100);
    EXPECT_EQ (delay.lengthFor (2.0f), 22050);

    // A quarter note at 120 BPM stays 500 ms at 48 kHz; "1/4D" keeps 0.75 s at 96 kHz.
    delay.prepare (48000.0, 512, 2);
    EXPECT_EQ (delay.lengthFor (2.0f), 24000);
    delay.prepare (96000.0, 512, 2);
    EXPECT_EQ (delay.lineCapacity, 192000);
    // 1 / 0.75 has no exact float value, hence the tolerance of one sample around 0.75 x 96000 =
    // 72000.
    EXPECT_NEAR (delay.lengthFor (1.0f / 0.75f), 72000, 1);
    EXPECT_EQ (delay.lengthFor (0.5f), 96000);

    // The low cut's coefficient follows the rate too.
    delay.setLowCut (480.0f);
    float l = 0.0f, r = 0.0f;
    // One sample is enough for the new cutoff to reach the coefficient that is checked next: 1 - 2
    // x 480 / 96000 = 0.99.
    delay.process (&l, &r, 1);
    EXPECT_FLOAT_EQ (delay.lowCut, 1.0f - 960.0f / 96000.0f);
}

TEST (Delay, NoteLengthsGiveTheNearestWholeSample)
{
    // A note length's rate arrives in single precision, a little off its
    // exact value: the length is the nearest sample, never one short.
    struct Case
    {
        // wholeNotes is a fraction of a whole note: 0.375 is a dotted quarter and 1/12 an
        // eighth-note triplet.
        double rate, bpm, wholeNotes;
        int samples;
    };
    const Case cases[] = {
        { 44100.0, 120.0, 0.375, 33075 },     { 44100.0, 100.0, 1.0 / 6.0, 17640 },
        { 44100.0, 133.0, 0.1875, 14921 },    { 48000.0, 90.0, 0.25, 32000 },
        { 48000.0, 140.0, 1.0 / 12.0, 6857 }, { 96000.0, 120.0, 0.375, 72000 },
        { 44100.0, 120.0, 1.0 / 24.0, 3675 },
    };
    for (const auto& c : cases)
    {
        tessan::Delay delay;
        delay.prepare (c.rate, 512, 2);
        // A whole note is four beats, so it lasts 240 / bpm seconds, and the speed is the inverse
        // of the note's duration. At 120 BPM, 0.375 lasts 0.75 s, which is 1.3333 Hz and 33075
        // samples at 44.1 kHz.
        const auto hertz = (float) (c.bpm / (4.0 * 60.0 * c.wholeNotes));
        delay.setSpeedLeft (hertz);
        delay.setSpeedRight (hertz);
        float l = 0.0f, r = 0.0f;
        delay.process (&l, &r, 1);
        EXPECT_EQ (delay.lengthLeft, c.samples) << c.bpm << " BPM, " << c.wholeNotes << " at " << c.rate;
        EXPECT_EQ (delay.lengthRight, c.samples);
    }
}

TEST (Delay, ShorteningALengthBelowTheIndexWrapsOnTheNextSample)
{
    tessan::Delay delay;
    delay.prepare (44100.0, 1000, 2);
    delay.setSpeedLeft (1.0f);
    auto l = noise (1000, 1), r = noise (1000, 2);
    delay.process (l.data(), r.data(), 1000);
    // The length is 44100 here, so the index has counted the whole block without wrapping.
    EXPECT_EQ (delay.indexLeft, 1000);
    delay.setSpeedLeft (100.0f);
    delay.process (l.data(), r.data(), 1);
    // The index of 1000 now lies beyond the new length of 441. It has to return to 0 at once, not
    // run on towards the old end.
    EXPECT_EQ (delay.lengthLeft, 441);
    EXPECT_EQ (delay.indexLeft, 0);
}

TEST (Delay, MixZeroGivesTheDryExactlyWhileTheLinesFill)
{
    tessan::Delay delay;
    delay.prepare (44100.0, 4096, 2);
    // 20 Hz and 30 Hz are 2205 and 1470 samples, so both lines wrap within the 4096-sample block
    // and old content comes round while the dry signal is compared.
    delay.setSpeedLeft (20.0f);
    delay.setSpeedRight (30.0f);
    delay.setMix (0.0f);
    delay.setLowCut (50.0f);
    auto l = noise (4096, 3), r = noise (4096, 4);
    const auto inL = l, inR = r;
    delay.process (l.data(), r.data(), 4096);
    EXPECT_EQ (l, inL);
    EXPECT_EQ (r, inR);
    // Shows that the line was really being written, so the exact match above does not come from an
    // idle delay.
    EXPECT_FALSE (allZero (delay.lineLeft));
}

TEST (Delay, EchoesAddToAnUnattenuatedDrySignalAndFeedbackZeroWritesNothing)
{
    for (const float feedback : { 0.0f, 0.5f })
    {
        tessan::Delay delay;
        delay.prepare (44100.0, 2048, 2);
        delay.setSpeedLeft (100.0f); // 441 samples
        delay.setSpeedRight (100.0f);
        delay.setMix (1.0f);
        delay.setFeedbackLeft (feedback);
        delay.setFeedbackRight (feedback);
        delay.setDamping (0.0f);
        // Let the mix ramp reach 1 on silence.
        std::vector<float> l (2048, 0.0f), r (2048, 0.0f);
        delay.process (l.data(), r.data(), 2048);
        // process works in place, so the buffers are cleared before they serve as input again.
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        // Only the left channel gets the impulse, so anything on the right would be crosstalk.
        l[0] = 1.0f;
        delay.process (l.data(), r.data(), 2048);
        EXPECT_EQ (l[0], 1.0f) << feedback;
        if (feedback == 0.0f)
        {
            for (size_t i = 1; i < l.size(); ++i)
                ASSERT_EQ (l[i], 0.0f) << i;
            EXPECT_TRUE (allZero (delay.lineLeft));
        }
        else
        {
            // The input enters the line multiplied by the feedback.
            EXPECT_FLOAT_EQ (l[441], 0.5f);
            EXPECT_FLOAT_EQ (l[882], 0.25f);
        }
        EXPECT_TRUE (allZero (r)) << "each channel echoes only its own input";
    }
}

TEST (Delay, ALowCutAtHalfTheRateOrAboveSwitchesTheHighPassOff)
{
    tessan::Delay delay;
    delay.prepare (44100.0, 512, 2);
    delay.setLowCut (22050.0f);
    std::vector<float> l (512, 0.5f), r (512, 0.5f);
    delay.process (l.data(), r.data(), 512);
    // 1 - 2 x 22050 / 44100 = 0, and a coefficient of zero or less leaves the filter state
    // untouched.
    EXPECT_LE (delay.lowCut, 0.0f);
    EXPECT_EQ (delay.lowCutStateLeft, 0.0f);
    delay.setLowCut (100.0f);
    delay.process (l.data(), r.data(), 512);
    // At 100 Hz the coefficient is about 0.995, so the same constant input now moves the state.
    EXPECT_NE (delay.lowCutStateLeft, 0.0f);

    delay.setDamping (0.5f);
    // The setter stores 0.95 of what it is given: 0.5 becomes 0.475.
    EXPECT_FLOAT_EQ (delay.damping.load(), 0.475f);
}

TEST (Delay, ModulationIsClampedAndLeavesTheStoredLengths)
{
    tessan::Delay delay;
    delay.prepare (44100.0, 1000, 2);
    delay.setSpeedLeft (1.0f);
    delay.setSpeedRight (1.0f);
    delay.setLowCut (100.0f);
    // Entries that are not filled in stay null.
    float* table[64] = {};
    // Offsets of 100 lie far outside the parameter ranges, so the results below are the clamp
    // limits.
    std::vector<float> up (1000, 100.0f), down (1000, -100.0f);
    table[tessan::Delay::speedModulationDestination] = up.data();
    table[tessan::Delay::dampingModulationDestination] = up.data();
    table[tessan::Delay::lowCutModulationDestination] = down.data();
    delay.modulationBuffers = table;
    delay.speedDestination = tessan::Delay::speedModulationDestination;
    delay.dampingDestination = tessan::Delay::dampingModulationDestination;
    delay.lowCutDestination = tessan::Delay::lowCutModulationDestination;
    auto l = noise (1000, 5), r = noise (1000, 6);
    delay.process (l.data(), r.data(), 1000);
    // 60 Hz at most: 735 samples; the set length stays.
    EXPECT_NEAR (delay.indexLeft, 1000 - 735, 1);
    EXPECT_EQ (delay.lengthLeft, 44100);
    EXPECT_FLOAT_EQ (delay.dampingLeft, 0.9999f);
    EXPECT_EQ (delay.lowCutLeft, 0.0f);

    // Feedback and mix clamp at 1: a repeat of exactly the tap.
    tessan::Delay full;
    full.prepare (44100.0, 1000, 2);
    full.setSpeedLeft (100.0f);
    full.setDamping (0.0f);
    // Without modulation the first echo would be 0.2. A value of 1 at sample 441 shows that the
    // clamped sum is used.
    full.setFeedbackLeft (0.2f);
    float* table2[64] = {};
    table2[tessan::Delay::feedbackModulationDestination] = up.data();
    table2[tessan::Delay::mixModulationDestination] = up.data();
    full.modulationBuffers = table2;
    full.feedbackDestination = tessan::Delay::feedbackModulationDestination;
    full.mixDestination = tessan::Delay::mixModulationDestination;
    std::vector<float> a (1000, 0.0f), b (1000, 0.0f);
    a[0] = 1.0f;
    full.process (a.data(), b.data(), 1000);
    EXPECT_FLOAT_EQ (a[441], 1.0f);
    EXPECT_FLOAT_EQ (a[882], 1.0f);
}

TEST (Delay, TheModulationSettingAndItsInputChangeNothing)
{
    std::vector<float> outputs[2];
    // Both passes use the same seeds and settings. Only the second sets a depth and fills the
    // table entry, while the first leaves that entry null with the destination already routed to
    // it.
    for (int pass = 0; pass < 2; ++pass)
    {
        tessan::Delay delay;
        delay.prepare (44100.0, 2048, 2);
        delay.setSpeedLeft (50.0f);
        delay.setMix (1.0f);
        float* table[64] = {};
        std::vector<float> m (2048, 0.7f);
        if (pass == 1)
        {
            delay.setModulationDepth (1.0f);
            table[tessan::Delay::modulationModulationDestination] = m.data();
        }
        delay.modulationBuffers = table;
        delay.modulationDestination = tessan::Delay::modulationModulationDestination;
        auto l = noise (2048, 8), r = noise (2048, 9);
        delay.process (l.data(), r.data(), 2048);
        outputs[pass] = l;
    }
    // Compared bit for bit, so even a rounding difference would fail.
    EXPECT_EQ (outputs[0], outputs[1]);
}
