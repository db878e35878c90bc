#include "dsp/EffectRack.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Multiplies by its own gain and notes its number in a shared log, so the
// output shows which effects ran and the log in which order.
class GainEffect : public tessan::AudioComponent
{
public:
    GainEffect (int effectNumber, float effectGain, std::vector<int>& runLog)
        : number (effectNumber)
        , gain (effectGain)
        , log (runLog)
    {
        name = "Gain " + juce::String (effectNumber);
    }

    using tessan::AudioComponent::process;
    void process (float* left, float* right, int numSamples) override
    {
        log.push_back (number);
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= gain;
            right[i] *= -gain;
        }
    }

    void prepare (double rate, int block, int channels) override
    {
        tessan::AudioComponent::prepare (rate, block, channels);
        preparedOrder = (int) log.size();
        log.push_back (100 + number);
    }

    int number;
    float gain;
    std::vector<int>& log;
    int preparedOrder = -1;
};

struct Rack
{
    explicit Rack (int numEffects, int numSlots)
        : order ("efRa", numSlots)
    {
        const float gains[] = { 2.0f, 3.0f, 5.0f, 7.0f };
        for (int i = 0; i < numEffects; ++i)
            EXPECT_EQ (rack.addEffect (new GainEffect (i, gains[i], log)), i);
        rack.order = &order;
    }

    float run()
    {
        log.clear();
        float left[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        float right[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        rack.process (left, right, 4);
        EXPECT_EQ (left[3], left[0]);
        EXPECT_EQ (right[3], right[0]);
        // Each effect flips the right channel, so right = ±left tells the count.
        EXPECT_EQ (std::abs (right[0]), left[0]);
        return left[0];
    }

    tessan::EffectRack rack;
    tessan::EffectRackOrder order;
    std::vector<int> log;
};
} // namespace

TEST (EffectRack, NumbersEffectsInTheOrderTheyAreAdded)
{
    Rack r (3, 3);
    EXPECT_EQ (r.rack.getNumEffects(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (r.rack.getEffect (i)->name, "Gain " + juce::String (i));
        EXPECT_EQ (r.rack.findEffect ("Gain " + juce::String (i)), r.rack.getEffect (i));
    }
    EXPECT_EQ (r.rack.findEffect ("Reverb"), nullptr);
    EXPECT_EQ (r.rack.getEffect (3), nullptr);
}

TEST (EffectRack, RunsTheSwitchedOnEffectsInSlotOrder)
{
    struct Case
    {
        std::vector<int> order;
        std::vector<bool> on;
        std::vector<int> expectedRuns;
        float expectedGain;
    };
    const Case cases[] = {
        { { 0, 1, 2 }, { false, false, false }, {}, 1.0f },
        { { 0, 1, 2 }, { true, true, true }, { 0, 1, 2 }, 30.0f },
        { { 2, 1, 0 }, { true, true, true }, { 2, 1, 0 }, 30.0f },
        { { 1, 2, 0 }, { true, false, true }, { 2, 0 }, 10.0f },
        { { 2, 0, 1 }, { false, true, false }, { 1 }, 3.0f },
        // A number repeated runs that effect in each of its slots.
        { { 1, 1, 1 }, { true, true, true }, { 1, 1, 1 }, 27.0f },
    };

    for (const auto& c : cases)
    {
        Rack r (3, 3);
        r.order.setOrder (juce::Array<int> (c.order.data(), (int) c.order.size()));
        for (int i = 0; i < 3; ++i)
            r.rack.getEffect (i)->isOn = c.on[(size_t) i];

        EXPECT_FLOAT_EQ (r.run(), c.expectedGain);
        EXPECT_EQ (r.log, c.expectedRuns);
    }
}

TEST (EffectRack, SlotsThatNameNoEffectAreSkipped)
{
    struct Case
    {
        int numSlots;
        std::vector<int> order;
        std::vector<int> expectedRuns;
    };
    const Case cases[] = {
        { 3, { 0, 3, 2 }, { 0, 2 } },
        { 3, { -1, 1, 99 }, { 1 } },
        // An order shorter than the rack: the missing slots run nothing.
        { 2, { 2, 0 }, { 2, 0 } },
        // An order longer than the rack: slots past the effect count are never read.
        { 5, { 0, 1, 2, 0, 1 }, { 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        Rack r (3, c.numSlots);
        r.order.setOrder (juce::Array<int> (c.order.data(), (int) c.order.size()));
        for (auto* e : r.rack.effects)
            e->isOn = true;
        r.run();
        EXPECT_EQ (r.log, c.expectedRuns) << c.numSlots;
    }
}

TEST (EffectRack, WithoutAnOrderNothingRuns)
{
    Rack r (3, 3);
    for (auto* e : r.rack.effects)
        e->isOn = true;
    r.rack.order = nullptr;
    EXPECT_EQ (r.run(), 1.0f);
    EXPECT_TRUE (r.log.empty());
}

TEST (EffectRack, PreparesEveryEffectInNumberOrderWhateverTheOrder)
{
    Rack r (3, 3);
    r.order.setOrder ({ 2, 0, 1 });
    r.rack.prepare (48000.0, 256, 2);
    EXPECT_EQ (r.log, (std::vector<int>{ 100, 101, 102 }));
    for (auto* e : r.rack.effects)
    {
        EXPECT_EQ (e->sampleRate, 48000.0);
        EXPECT_EQ (e->samplesPerBlock, 256);
        EXPECT_EQ (e->numChannels, 2);
    }
}
