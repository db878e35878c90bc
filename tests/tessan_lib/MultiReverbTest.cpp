#include "dsp/MultiReverb.h"
#include "dsp/ConvolutionReverb.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Counts resets, so the reverb's reset is seen reaching every algorithm.
class CountingReverb : public tessan::ReverbBase
{
public:
    CountingReverb()
        : tessan::ReverbBase ("Counting")
    {
    }
    void reset() override { ++resets; }
    int resets = 0;
};
} // namespace

TEST (MultiReverb, FourAlgorithmsInChoiceOrder)
{
    tessan::MultiReverb reverb;
    EXPECT_EQ (reverb.name, "Reverb");
    ASSERT_EQ (reverb.algorithms.size(), 4);
    const char* names[] = { "Plate", "Room", "AR1", "Convolver" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (reverb.getAlgorithm (i)->name, names[i]);
    EXPECT_NE (dynamic_cast<tessan::ConvolutionReverb*> (reverb.getAlgorithm (3)), nullptr);
    EXPECT_EQ (reverb.getSelectedAlgorithm(), 0);
}

TEST (MultiReverb, SelectionStaysInsideTheFourAlgorithms)
{
    struct Case
    {
        int requested;
        int selected;
    };
    tessan::MultiReverb reverb;
    for (const auto& c : { Case{ 0, 0 }, Case{ 3, 3 }, Case{ 2, 2 }, Case{ 9, 3 }, Case{ -1, 0 } })
    {
        reverb.setAlgorithm (c.requested);
        EXPECT_EQ (reverb.getSelectedAlgorithm(), c.selected) << c.requested;
    }
}

TEST (MultiReverb, EverySettingReachesAllFourAlgorithms)
{
    struct Case
    {
        const char* setting;
        std::function<void (tessan::ReverbBase&, float)> set;
        std::function<float (const tessan::ReverbBase&)> get;
    };
    const Case cases[] = {
        { "preDelay", [] (auto& r, float v) { r.setPreDelay (v); },
          [] (auto& r) { return r.preDelay.load(); } },
        { "highCut", [] (auto& r, float v) { r.setHighCut (v); }, [] (auto& r) { return r.highCut.load(); } },
        { "decayTime", [] (auto& r, float v) { r.setDecayTime (v); },
          [] (auto& r) { return r.decayTime.load(); } },
        { "damping", [] (auto& r, float v) { r.setDamping (v); }, [] (auto& r) { return r.damping.load(); } },
        { "mix", [] (auto& r, float v) { r.setMix (v); }, [] (auto& r) { return r.mix.load(); } },
        { "modulationDepth", [] (auto& r, float v) { r.setModulationDepth (v); },
          [] (auto& r) { return r.modulationDepth.load(); } },
        { "width", [] (auto& r, float v) { r.setWidth (v); }, [] (auto& r) { return r.width.load(); } },
    };

    tessan::MultiReverb reverb;
    reverb.setAlgorithm (1);
    float value = 0.125f;
    for (const auto& c : cases)
    {
        value += 1.0f;
        c.set (reverb, value);
        EXPECT_EQ (c.get (reverb), value) << c.setting;
        for (auto* a : reverb.algorithms)
            EXPECT_EQ (c.get (*a), value) << c.setting << " " << a->name;
    }
}

TEST (MultiReverb, OnlyTheConvolverTakesAnImpulseResponse)
{
    tessan::MultiReverb reverb;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Hall.wav");
    reverb.loadImpulseResponse (file, false, 0);

    auto* convolver = dynamic_cast<tessan::ConvolutionReverb*> (reverb.getAlgorithm (3));
    ASSERT_NE (convolver, nullptr);
    EXPECT_EQ (convolver->impulseResponse, file);
    EXPECT_EQ (convolver->impulseResponsesGiven, 1);
    // A missing file is only recorded: nothing is read yet.
    EXPECT_FALSE (file.exists());
}

TEST (MultiReverb, ResetReachesEveryAlgorithm)
{
    tessan::MultiReverb reverb;
    reverb.algorithms.clear();
    for (int i = 0; i < 4; ++i)
        reverb.algorithms.add (new CountingReverb());
    reverb.setAlgorithm (2);
    reverb.reset();
    for (auto* a : reverb.algorithms)
        EXPECT_EQ (static_cast<CountingReverb*> (a)->resets, 1);
}

TEST (MultiReverb, ProcessesWithTheSelectedAlgorithmAndPassesAudioThrough)
{
    tessan::MultiReverb reverb;
    for (int algorithm = 0; algorithm < 4; ++algorithm)
    {
        reverb.setAlgorithm (algorithm);
        float left[] = { 0.5f, -0.25f, 1.0f };
        float right[] = { -1.0f, 0.75f, 0.0f };
        reverb.process (left, right, 3);
        EXPECT_EQ (left[0], 0.5f);
        EXPECT_EQ (left[1], -0.25f);
        EXPECT_EQ (right[0], -1.0f);
        EXPECT_EQ (right[1], 0.75f);
    }
}
