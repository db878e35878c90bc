/*
 * Fills a tessan::EffectRack with effects that log their calls, then checks which of them run, in
 * what sequence and with what result. The rack owns the effects and numbers them as they are
 * added, while a separate order object maps slots to those numbers and the rack only points to it.
 * Processing follows the slots and skips effects that are off; preparing and setting the rate go
 * through all effects by number. The shared log has to outlive the rack, because the effects write
 * to it even from their destructors.
 */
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
    // Keeps a reference to runLog, not a copy, so the vector must live longer than the effect.
    GainEffect (int effectNumber, float effectGain, std::vector<int>& runLog)
        : number (effectNumber)
        , gain (effectGain)
        , log (runLog)
    {
        name = "Gain " + juce::String (effectNumber);
    }

    using tessan::AudioComponent::process;
    // The right channel also changes sign, so an odd number of runs leaves it negative.
    void process (float* left, float* right, int numSamples) override
    {
        log.push_back (number);
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] *= gain;
            right[i] *= -gain;
        }
    }

    // Logs with an offset of 200, which tells this overload from the pointer one. Both channels
    // get the same positive gain.
    void process (juce::AudioBuffer<float>& buffer) override
    {
        log.push_back (200 + number);
        buffer.applyGain (gain);
    }

    void prepare (double rate, int block, int channels) override
    {
        // The base class sets the rate through the virtual setSampleRate, so an entry of 300 plus
        // the number comes before the 100 entry written below.
        tessan::AudioComponent::prepare (rate, block, channels);
        preparedOrder = (int) log.size();
        log.push_back (100 + number);
    }

    void setSampleRate (double rate) override
    {
        tessan::AudioComponent::setSampleRate (rate);
        log.push_back (300 + number);
    }

    // Deletion is logged too, which makes the order in which the rack frees its effects visible.
    ~GainEffect() override { log.push_back (400 + number); }

    int number;
    float gain;
    // Shared by all effects of a rack. The hundreds tell the call: 0 process, 100 prepare, 200
    // buffer process, 300 setSampleRate, 400 destruction; the rest is the effect number.
    std::vector<int>& log;
    int preparedOrder = -1;
};

// A rack with its effects, order and log, wired together for one test case.
struct Rack
{
    // The slot count is separate from the effect count, so a test can make the order shorter or
    // longer than the rack.
    explicit Rack (int numEffects, int numSlots)
        : order ("efRa", numSlots)
    {
        // Distinct primes, so the product tells which effects ran: 10 can only be effects 0 and 2,
        // and 27 is effect 1 three times. Effects from number 4 on get a gain of 1.
        const float gains[] = { 2.0f, 3.0f, 5.0f, 7.0f };
        for (int i = 0; i < numEffects; ++i)
            EXPECT_EQ (rack.addEffect (new GainEffect (i, i < 4 ? gains[i] : 1.0f, log)), i);
        // The rack points into this object, so a copied Rack would still refer to the order of the
        // original.
        rack.order = &order;
    }

    float run()
    {
        // Drops earlier entries, so the log afterwards holds this one block only.
        log.clear();
        float left[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        float right[4] = { 1.0f, 1.0f, 1.0f, 1.0f };
        rack.process (left, right, 4);
        // Every sample must get the same treatment, so comparing the last with the first is enough
        // for constant input.
        EXPECT_EQ (left[3], left[0]);
        EXPECT_EQ (right[3], right[0]);
        // Each effect flips the right channel, so right = ±left tells the count.
        EXPECT_EQ (std::abs (right[0]), left[0]);
        return left[0];
    }

    // First, so the effects can still log while the rack deletes them.
    std::vector<int> log;
    tessan::EffectRack rack;
    tessan::EffectRackOrder order;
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
    // The number just past the last effect gives null, not an access out of range.
    EXPECT_EQ (r.rack.getEffect (3), nullptr);
}

TEST (EffectRack, RunsTheSwitchedOnEffectsInSlotOrder)
{
    struct Case
    {
        std::vector<int> order;
        // Indexed by effect number and not by slot: order { 1, 2, 0 } with effect 1 off runs 2 and
        // then 0, a gain of 5 x 2 = 10.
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
        // The size the order is built with; the rack has three effects in each of these cases.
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
        // With everything switched on, only the order can keep an effect from running.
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
    // A null order is a valid state: the block passes through unchanged even though all effects
    // are on.
    r.rack.order = nullptr;
    EXPECT_EQ (r.run(), 1.0f);
    EXPECT_TRUE (r.log.empty());
}

TEST (EffectRack, PreparesEveryEffectInNumberOrderWhateverTheOrder)
{
    Rack r (3, 3);
    r.order.setOrder ({ 2, 0, 1 });
    // Off or on makes no difference.
    r.rack.getEffect (1)->isOn = true;
    r.rack.prepare (48000.0, 256, 2);
    // Each effect's prepare sets its rate through setSampleRate first.
    EXPECT_EQ (r.log, (std::vector<int>{ 300, 100, 301, 101, 302, 102 }));
    for (auto* e : r.rack.effects)
    {
        EXPECT_EQ (e->sampleRate, 48000.0);
        EXPECT_EQ (e->samplesPerBlock, 256);
        EXPECT_EQ (e->numChannels, 2);
    }
    // The rack itself keeps nothing.
    EXPECT_EQ (r.rack.sampleRate, 44100.0);
    EXPECT_EQ (r.rack.samplesPerBlock, 0);

    r.log.clear();
    r.rack.setSampleRate (96000.0);
    EXPECT_EQ (r.log, (std::vector<int>{ 300, 301, 302 }));
    EXPECT_EQ (r.rack.getEffect (2)->sampleRate, 96000.0);
    // The rack only forwards the rate, so its own field still holds the default.
    EXPECT_EQ (r.rack.sampleRate, 44100.0);
}

TEST (EffectRack, TwelveSlotsInAUserOrder)
{
    Rack r (12, 12);
    EXPECT_EQ (r.rack.numEffects, 12);
    r.order.setOrder ({ 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    for (auto* e : r.rack.effects)
        e->isOn = true;
    r.run();
    EXPECT_EQ (r.log, (std::vector<int>{ 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));

    // One slot named twice runs twice; the slot it displaced never runs.
    r.order.setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 11 });
    r.run();
    EXPECT_EQ (r.log, (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 11 }));

    // All off: the block is left bit for bit.
    for (auto* e : r.rack.effects)
        e->isOn = false;
    // 1.0e-30f would be lost if it were ever added to a larger value and taken out again, so it
    // tests for a truly untouched block.
    float left[3] = { 0.1f, -0.7f, 1.0e-30f }, right[3] = { 2.0f, 0.0f, -0.3f };
    r.log.clear();
    r.rack.process (left, right, 3);
    EXPECT_TRUE (r.log.empty());
    EXPECT_EQ (left[0], 0.1f);
    EXPECT_EQ (left[2], 1.0e-30f);
    EXPECT_EQ (right[2], -0.3f);
}

TEST (EffectRack, TheBufferFormRunsEachEffectsBufferProcess)
{
    Rack r (3, 3);
    // Effect 1 stays off, so the slots run 2 and then 0.
    r.order.setOrder ({ 2, 0, 1 });
    r.rack.getEffect (0)->isOn = true;
    r.rack.getEffect (2)->isOn = true;
    juce::AudioBuffer<float> buffer (2, 8);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 8);
    r.rack.process (buffer);
    EXPECT_EQ (r.log, (std::vector<int>{ 202, 200 }));
    // 5 x 2 on the right channel, positive because the buffer form does not flip the sign.
    EXPECT_EQ (buffer.getSample (1, 7), 10.0f);
}

TEST (EffectRack, AddingNamesTheEffectAndTheRackDeletesFromTheLast)
{
    // Declared outside the inner block, so the entries written while the rack is destroyed can
    // still be read.
    std::vector<int> log;
    {
        tessan::EffectRack rack;
        // The name given here replaces the "Gain 0" that the effect set in its constructor. The
        // overload without a name leaves the effect's own.
        EXPECT_EQ (rack.addEffect ("Reverb", new GainEffect (0, 1.0f, log)), 0);
        EXPECT_EQ (rack.addEffect ("Delay", new GainEffect (1, 1.0f, log)), 1);
        EXPECT_EQ (rack.addEffect (new GainEffect (2, 1.0f, log)), 2);
        EXPECT_EQ (rack.getEffect (0)->name, "Reverb");
        EXPECT_EQ (rack.findEffect ("Delay"), rack.getEffect (1));
        EXPECT_EQ (rack.getEffect (2)->name, "Gain 2");
        EXPECT_EQ (rack.getNumEffects(), 3);
    }
    EXPECT_EQ (log, (std::vector<int>{ 402, 401, 400 }));
}
