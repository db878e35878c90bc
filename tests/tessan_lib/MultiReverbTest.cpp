/*
 * Checks the selector that runs one of several reverb algorithms, and the base class those
 * algorithms share. Probes stand in for the algorithms: each logs the calls it gets and writes its
 * own number as audio, so a test can tell which one processed a block and which ones a setting
 * reached. The base class tests read the ramps' targets, lengths and countdowns directly instead
 * of listening to the output.
 */
#include "dsp/MultiReverb.h"
#include "dsp/DattorroPlateReverb.h"
#include "dsp/RoomReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Records what the selector hands it.
struct ProbeReverb : tessan::ReverbBase
{
    explicit ProbeReverb (std::vector<int>* deletions = nullptr, int id = 0)
        : deleted (deletions)
        , number (id)
    {
    }
    ~ProbeReverb() override
    {
        // Probes made without a list log no deletion. A list that is given must outlive the probe,
        // since it is written to here.
        if (deleted != nullptr)
            deleted->push_back (number);
    }
    void process (float* left, float*, int n) override
    {
        // Only the left channel is filled, which is enough to identify the probe.
        for (int i = 0; i < n; ++i)
            left[i] = (float) number;
    }
    void setPreDelay (float v) override { calls.push_back ({ "preDelay", v }); }
    void setHighCut (float v) override { calls.push_back ({ "highCut", v }); }
    void setDecayTime (float v) override { calls.push_back ({ "decayTime", v }); }
    void setDamping (float v) override { calls.push_back ({ "damping", v }); }
    void setMix (float v) override { calls.push_back ({ "mix", v }); }
    void setModulationDepth (double v) override { calls.push_back ({ "modulation", (float) v }); }
    void setWidth (float v) override { calls.push_back ({ "width", v }); }
    void loadImpulseResponse (const juce::File&, bool, size_t) override
    {
        calls.push_back ({ "load", 0.0f });
    }
    void reset() override { calls.push_back ({ "reset", 0.0f }); }
    void setSampleRate (double rate) override
    {
        ReverbBase::setSampleRate (rate);
        calls.push_back ({ "rate", (float) rate });
    }

    struct Call
    {
        std::string what;
        float value;
    };
    // In the order received, so the last entry is the latest call.
    std::vector<Call> calls;
    std::vector<int>* deleted;
    int number;
};

struct FourProbes
{
    FourProbes()
    {
        // The probe at index i writes i + 1, which keeps 0 free to mean that nothing was written.
        // The selector deletes the probes, so the array only borrows them.
        for (int i = 0; i < 4; ++i)
            reverb.addAlgorithm (probes[i] = new ProbeReverb (nullptr, i + 1));
    }
    tessan::MultiReverb reverb;
    ProbeReverb* probes[4] = {};
};
} // namespace

TEST (MultiReverb, ProcessesWithTheSelectedAlgorithmOnlyAndClampsTheChoice)
{
    FourProbes f;
    struct Case
    {
        int requested;
        int selected;
    };
    // The out-of-range requests follow a different valid choice: 9 comes after 2 and must give 3,
    // and -1 comes after 3 and must give 0. A selector that merely ignored them would keep the old
    // choice and fail.
    for (const auto& c : { Case{ 0, 0 }, Case{ 3, 3 }, Case{ 2, 2 }, Case{ 9, 3 }, Case{ -1, 0 } })
    {
        f.reverb.setAlgorithm (c.requested);
        EXPECT_EQ (f.reverb.getSelectedAlgorithm(), c.selected) << c.requested;
        float left[2] = {}, right[2] = {};
        f.reverb.process (left, right, 2);
        EXPECT_EQ (left[1], (float) (c.selected + 1)) << c.requested;
    }
}

TEST (MultiReverb, EverySettingReachesAllFourAlgorithmsInOrder)
{
    FourProbes f;
    // One algorithm is selected, yet the settings below must reach the other three as well, so
    // that a later switch finds them up to date.
    f.reverb.setAlgorithm (1);
    // The order of the rows matters: the checks after the loop find the pre-delay as call 0 and
    // the modulation as call 4.
    const std::pair<const char*, std::function<void()>> settings[] = {
        { "preDelay", [&] { f.reverb.setPreDelay (120.0f); } },
        { "decayTime", [&] { f.reverb.setDecayTime (0.7f); } },
        { "damping", [&] { f.reverb.setDamping (0.4f); } },
        { "mix", [&] { f.reverb.setMix (0.3f); } },
        { "modulation", [&] { f.reverb.setModulationDepth (0.6); } },
        { "width", [&] { f.reverb.setWidth (0.8f); } },
        { "load", [&] { f.reverb.loadImpulseResponse (juce::File(), false, 0); } },
        { "reset", [&] { f.reverb.reset(); } },
    };
    for (const auto& s : settings)
    {
        s.second();
        for (auto* p : f.probes)
        {
            // Calling back() on an empty vector is undefined, so a probe that got no call ends the
            // test here.
            ASSERT_FALSE (p->calls.empty()) << s.first;
            EXPECT_EQ (p->calls.back().what, s.first);
        }
    }
    EXPECT_EQ (f.probes[0]->calls[0].value, 120.0f);
    EXPECT_EQ (f.probes[3]->calls[4].value, 0.6f);
}

TEST (MultiReverb, HighCutIsConvertedWithTheSelectorsRateAndAgainOnEachRateChange)
{
    FourProbes f;
    // Searches from the newest call backwards, because a rate change logs other calls too. With no
    // high cut logged it returns NaN, which fails every comparison.
    const auto lastHighCut = [&] (int probe)
    {
        for (auto it = f.probes[probe]->calls.rbegin(); it != f.probes[probe]->calls.rend(); ++it)
            if (it->what == "highCut")
                return it->value;
        return std::nanf ("");
    };

    // The coefficient is 1 - 2 * cutoff / rate, here 1 - 36000 / 22050 = -0.6327.
    f.reverb.setSampleRate (22050.0);
    f.reverb.setHighCut (18000.0f);
    // Above half the rate the coefficient goes negative, unclamped there.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (lastHighCut (i), -0.6327f, 1.0e-4f);

    // The cutoff is not set again from here on, so the selector has to remember it in hertz and
    // convert it anew: 1 - 36000 / 44100 is about 0.184.
    f.reverb.setSampleRate (44100.0);
    EXPECT_FLOAT_EQ (lastHighCut (2), (float) (1.0 - 2.0 * 18000.0 / 44100.0));
    // prepare() must convert it as well: 1 - 36000 / 48000 = 0.25.
    f.reverb.prepare (48000.0, 512, 2);
    EXPECT_FLOAT_EQ (lastHighCut (3), 0.25f);
    // Kept above -0.99 at any rate, so the input low-pass stays stable.
    f.reverb.setSampleRate (8000.0);
    // The formula alone would give 1 - 36000 / 8000 = -3.5.
    EXPECT_FLOAT_EQ (lastHighCut (0), -0.99f);
    EXPECT_FLOAT_EQ (tessan::MultiReverb::highCutCoefficient (1000.0f, 44100.0),
                     (float) (1.0 - 2000.0 / 44100.0));
}

TEST (MultiReverb, AlgorithmsAreDeletedFromTheLastToTheFirst)
{
    // Declared outside the inner block, because the probes write to it while the selector is being
    // destroyed.
    std::vector<int> deleted;
    {
        tessan::MultiReverb reverb;
        for (int i = 0; i < 4; ++i)
            reverb.addAlgorithm (new ProbeReverb (&deleted, i));
    }
    EXPECT_EQ (deleted, (std::vector<int>{ 3, 2, 1, 0 }));
}

TEST (ReverbBase, MixAndWidthLaws)
{
    struct Case
    {
        float mix, width;
        bool thenWidth;
        float dry, direct, cross;
    };
    // Width 0.5 splits the wet level three to one between direct and cross. Which setter ran last
    // matters: for a mix of 0.5 or more the two add up to 0.5 after setMix() and to 0.75 after
    // setWidth(), as in 0.375 + 0.125 against 0.5625 + 0.1875.
    const Case cases[] = {
        { 0.5f, 0.5f, false, 1.0f, 0.375f, 0.125f },
        { 0.5f, 0.5f, true, 1.0f, 0.5625f, 0.1875f },
        { 1.0f, 0.5f, false, 0.0f, 0.375f, 0.125f },
        { 0.0f, 0.5f, false, 1.0f, 0.0f, 0.0f },
        // Unclamped mix, clamped for the levels.
        { 3.0f, 1.0f, true, 0.0f, 0.75f, 0.0f },
    };
    for (const auto& c : cases)
    {
        tessan::ReverbBase r;
        // Rows with width 0.5 rely on the value the constructor leaves; another width is stored
        // directly, so that setMix() already sees it.
        if (c.width != 0.5f)
            r.width = c.width;
        r.setMix (c.mix);
        if (c.thenWidth)
            r.setWidth (c.width);
        // The stored mix stays at 3 in the last row, while the dry target is that of a mix of 1.
        EXPECT_FLOAT_EQ (r.mix, c.mix);
        EXPECT_FLOAT_EQ (r.dryRamp.target, c.dry) << c.mix << " " << c.width;
        EXPECT_FLOAT_EQ (r.directRamp.target, c.direct) << c.mix << " " << c.width;
        EXPECT_FLOAT_EQ (r.crossRamp.target, c.cross) << c.mix << " " << c.width;
    }
}

TEST (ReverbBase, RampsAreThirtyMillisecondsAfterEveryRateChange)
{
    tessan::DattorroPlateReverb plate;
    tessan::RoomReverb room;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (tessan::ReverbBase* r : { (tessan::ReverbBase*) &plate, (tessan::ReverbBase*) &room })
        {
            // Set before the rate, so that any ramp it starts must be ended by the rate change:
            // the countdown has to be 0 afterwards. At 48000 the length is 1440 samples.
            r->setMix (0.5f);
            r->setSampleRate (rate);
            for (auto* ramp : { &r->preDelayRamp, &r->decayRamp, &r->dampingRamp, &r->dryRamp, &r->directRamp,
                                &r->crossRamp })
            {
                EXPECT_EQ (ramp->rampLength, (int) std::floor (0.03 * rate));
                EXPECT_EQ (ramp->countdown, 0);
            }
        }
}

TEST (ReverbBase, LfoSineIsAboutMinusSineOfTheCycle)
{
    // The phase counts cycles from 0 to 1, so 0.25 gives about -1. The tolerance leaves room for
    // an approximation of the sine.
    for (float phase : { 0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.75f, 0.9f, 0.999f })
        EXPECT_NEAR (tessan::ReverbBase::lfoSine (phase),
                     -std::sin (2.0 * juce::MathConstants<double>::pi * phase), 2.0e-3)
            << phase;
    // 0.95 + 0.1 passes the end of the cycle and must wrap to 0.05.
    float phase = 0.95f;
    tessan::ReverbBase::advanceLfo (phase, 0.1f);
    EXPECT_NEAR (phase, 0.05f, 1.0e-6f);
}
