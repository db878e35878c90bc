/*
 * Runs short stereo blocks through a distortion with three shapers and compares the output with
 * the same curves written out as plain functions. The input is a fixed pair of waves that keeps a
 * copy of itself, since the effect overwrites its buffers. Modulation reaches the effect as a
 * table of buffer pointers indexed by destination, where a null entry means no modulation. Where
 * the signal should pass untouched the comparison is exact; the shaped curves are compared with a
 * float tolerance.
 */
#include "MultiDistortion.h"

#include "dsp/ModulationMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 64;

// A stereo block: a sine on the left, a slower one of another level on the right.
struct Block
{
    Block()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = 0.9f * std::sin (0.21f * (float) i);
            right[(size_t) i] = 0.6f * std::cos (0.13f * (float) i);
        }
        // The copies are taken after the fill, because process writes its output over left and
        // right and the tests still need the input.
        inLeft = left;
        inRight = right;
    }
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    std::vector<float> inLeft, inRight;
};

// The destination table with one constant buffer per routed input.
struct ModulationTable
{
    void route (int destination, float value)
    {
        buffers[(size_t) destination].assign (blockSize, value);
        table[destination] = buffers[(size_t) destination].data();
    }
    float* table[tessan::ModulationMatrix::numDestinations] = {};
    // Sized once for all destinations and not grown later, so the pointers in table stay valid as
    // long as this object lives. A copied object would still point into the buffers of the first
    // one.
    std::vector<std::vector<float>> buffers =
        std::vector<std::vector<float>> (tessan::ModulationMatrix::numDestinations);
};

float itemOf (int type)
{
    // The parameter's item numbers lie one above the types, so setType has to take the one off
    // again.
    return (float) (type + 1);
}

float hardClip (float x, float g, float wet, float dry)
{
    // The limit acts on the driven signal before the wet gain, and the dry part is added
    // unclipped, so the sum can pass full scale. With x = 0.9, g = 4 and both gains 1 it is about
    // 1.9.
    return juce::jlimit (-0.9999999f, 0.9999999f, x * g) * wet + x * dry;
}

float overdrive (float x, float g, float wet, float dry)
{
    const float y = g * x;
    // The curve peaks where 0.2 * y * y reaches 1, at y of about 2.24 with a value near 1.12, and
    // falls again beyond, so more drive can lower the output.
    return y * wet / (1.0f + 0.2f * y * y) + x * dry;
}

float crush (float x, float levels, float wet, float dry)
{
    // Scaling by levels, flooring and dividing again gives steps of 1 / levels. The offset of
    // 0.499 makes the floor round to the nearest step, with exact halves going down.
    return std::floor (x * levels + 0.499f) * wet / levels + x * dry;
}

const int shapers[] = { MultiDistortion::bitCrusher, MultiDistortion::hardClip, MultiDistortion::overdrive };
} // namespace

TEST (MultiDistortion, AmountZeroAndDryWetZeroLeaveTheSignalInEveryType)
{
    for (int type : shapers)
    {
        // Amount 0 has to bypass the shapers and not merely run them at their lowest setting: the
        // overdrive at g = 1 would still turn 0.9 into about 0.77, and 32 crusher levels would
        // still step the signal. Hence the exact comparison below.
        for (const auto& [amountValue, mixValue] : { std::pair{ 0.0f, 1.0f }, std::pair{ 0.0f, 0.7f },
                                                     std::pair{ 1.0f, 0.0f }, std::pair{ 0.4f, 0.0f } })
        {
            MultiDistortion d;
            d.setType (itemOf (type));
            d.setAmount (amountValue);
            d.setDryWet (mixValue);
            Block b;
            d.process (b.left.data(), b.right.data(), blockSize);
            EXPECT_EQ (b.left, b.inLeft) << type << " " << amountValue << " " << mixValue;
            EXPECT_EQ (b.right, b.inRight) << type << " " << amountValue << " " << mixValue;
        }
    }
}

TEST (MultiDistortion, TheDryWetLawKeepsDryUpToHalfAndWetFromHalf)
{
    struct Case
    {
        float mix, dry, wet;
    };
    // Dry is 2 - 2 * mix and wet is 2 * mix, both held at 1 at most: a mix of 0.75 gives dry 0.5
    // and wet 1. The last two cases show that a mix outside 0..1 counts as the nearer end.
    for (const auto& c : { Case{ 0.0f, 1.0f, 0.0f }, Case{ 0.25f, 1.0f, 0.5f }, Case{ 0.5f, 1.0f, 1.0f },
                           Case{ 0.75f, 0.5f, 1.0f }, Case{ 1.0f, 0.0f, 1.0f }, Case{ -3.0f, 1.0f, 0.0f },
                           Case{ 7.0f, 0.0f, 1.0f } })
    {
        float dry = -1.0f, wet = -1.0f;
        MultiDistortion::gainsForMix (c.mix, dry, wet);
        EXPECT_FLOAT_EQ (dry, c.dry) << c.mix;
        EXPECT_FLOAT_EQ (wet, c.wet) << c.mix;
    }

    // At 0.5 the hard clip adds the full clipped signal to the full dry one.
    MultiDistortion d;
    d.setType (itemOf (MultiDistortion::hardClip));
    d.setAmount (0.5f);
    d.setDryWet (0.5f);
    Block b;
    d.process (b.left.data(), b.right.data(), blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_FLOAT_EQ (b.left[(size_t) i], hardClip (b.inLeft[(size_t) i], 4.0f, 1.0f, 1.0f)) << i;
        ASSERT_FLOAT_EQ (b.right[(size_t) i], hardClip (b.inRight[(size_t) i], 4.0f, 1.0f, 1.0f)) << i;
    }
}

TEST (MultiDistortion, EachShaperFollowsItsCurve)
{
    for (float amountValue : { 0.1f, 0.5f, 1.0f })
    {
        const float g = 6.0f * amountValue + 1.0f;
        // Amount 0.1 gives 29.12 levels and 0.5 gives 17.6, so the count need not be whole. Amount
        // 1 would give 3.2 and is held at 8.
        const float levels = juce::jlimit (8.0f, 32.0f, 32.0f - 28.8f * amountValue);
        for (int type : shapers)
        {
            MultiDistortion d;
            d.setType (itemOf (type));
            d.setAmount (amountValue);
            d.setDryWet (0.8f); // dry 0.4, wet 1
            Block b;
            d.process (b.left.data(), b.right.data(), blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const float l = b.inLeft[(size_t) i], r = b.inRight[(size_t) i];
                // The expectation starts as the plain input because the crusher leaves quiet
                // samples wholly alone: up to the mid threshold not even the dry gain of 0.4
                // applies.
                float el = l, er = r;
                if (type == MultiDistortion::hardClip)
                    el = hardClip (l, g, 1.0f, 0.4f), er = hardClip (r, g, 1.0f, 0.4f);
                else if (type == MultiDistortion::overdrive)
                    el = overdrive (l, g, 1.0f, 0.4f), er = overdrive (r, g, 1.0f, 0.4f);
                else if (std::abs ((l + r) * 0.5f) > 0.001f)
                    el = crush (l, levels, 1.0f, 0.4f), er = crush (r, levels, 1.0f, 0.4f);
                ASSERT_FLOAT_EQ (b.left[(size_t) i], el) << type << " " << amountValue << " " << i;
                ASSERT_FLOAT_EQ (b.right[(size_t) i], er) << type << " " << amountValue << " " << i;
            }
        }
    }

    // The hard clip stops just short of full scale.
    MultiDistortion d;
    d.setType (itemOf (MultiDistortion::hardClip));
    d.setAmount (1.0f);
    d.setDryWet (1.0f);
    float l[] = { 0.5f, -0.5f, 0.1f }, r[] = { 2.0f, -2.0f, 0.0f };
    d.process (l, r, 3);
    EXPECT_FLOAT_EQ (l[0], 0.9999999f);
    EXPECT_FLOAT_EQ (l[1], -0.9999999f);
    EXPECT_FLOAT_EQ (l[2], 0.7f);
    EXPECT_FLOAT_EQ (r[0], 0.9999999f);
    EXPECT_EQ (r[2], 0.0f);
}

TEST (MultiDistortion, TheBitCrusherAtFullAmountHasEightLevelsAndSparesNearSilence)
{
    MultiDistortion d;
    d.setType (itemOf (MultiDistortion::bitCrusher));
    d.setAmount (1.0f);
    d.setDryWet (1.0f);
    // Amount modulation plays no part in the bit crusher.
    ModulationTable mod;
    // If the modulation counted, 1 - 1 would bring the amount to 0 and the samples would pass
    // uncrushed.
    mod.route (57, -1.0f);
    d.modulationBuffers = mod.table;
    d.amountDestination = 57;

    // Mid levels of exactly 0.001 and below stay; above, both channels step by 1/8.
    float l[] = { 0.3f, 0.001f, 0.0009f, 0.0011f, -0.3f, 0.06f };
    float r[] = { 0.3f, 0.001f, -0.0009f, 0.0011f, 0.1f, -0.06f };
    d.process (l, r, 6);
    EXPECT_FLOAT_EQ (l[0], std::floor (0.3f * 8.0f + 0.499f) / 8.0f);
    EXPECT_FLOAT_EQ (l[0], 0.25f);
    EXPECT_EQ (l[1], 0.001f);
    EXPECT_EQ (r[1], 0.001f);
    EXPECT_EQ (l[2], 0.0009f);
    EXPECT_EQ (r[2], -0.0009f);
    EXPECT_EQ (l[3], 0.0f);
    EXPECT_FLOAT_EQ (l[4], -0.25f);
    EXPECT_FLOAT_EQ (r[4], 0.125f);
    // Mid level 0: untouched although each side is loud enough.
    EXPECT_EQ (l[5], 0.06f);
    EXPECT_EQ (r[5], -0.06f);

    // Every crushed sample sits on the grid of eighths.
    Block b;
    d.process (b.left.data(), b.right.data(), blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        if (std::abs ((b.inLeft[(size_t) i] + b.inRight[(size_t) i]) * 0.5f) > 0.001f)
        {
            ASSERT_FLOAT_EQ (b.left[(size_t) i] * 8.0f, std::round (b.left[(size_t) i] * 8.0f)) << i;
        }
    }
}

TEST (MultiDistortion, UnknownTypesLeaveTheSignal)
{
    // Item 0 from a preset is type -1; the type list's range reaches 12.
    for (float item : { 0.0f, 4.0f, 12.0f, -5.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        MultiDistortion d;
        d.setType (item);
        d.setAmount (1.0f);
        d.setDryWet (1.0f);
        Block b;
        d.process (b.left.data(), b.right.data(), blockSize);
        EXPECT_EQ (b.left, b.inLeft) << item;
        EXPECT_EQ (b.right, b.inRight) << item;
    }
    MultiDistortion d;
    d.setType (0.0f);
    EXPECT_EQ (d.type.load(), -1);
    d.setType (2.6f);
    EXPECT_EQ (d.type.load(), MultiDistortion::overdrive);
}

TEST (MultiDistortion, DryWetModulationActsInEveryTypeAndKeepsItsGains)
{
    for (int type : shapers)
    {
        MultiDistortion d;
        d.setType (itemOf (type));
        d.setAmount (1.0f);
        d.setDryWet (1.0f);
        ModulationTable mod;
        // 1 - 1 = 0: fully dry while the modulation lasts.
        mod.route (58, -1.0f);
        d.modulationBuffers = mod.table;
        d.dryWetDestination = 58;
        Block b;
        d.process (b.left.data(), b.right.data(), blockSize);
        EXPECT_EQ (b.left, b.inLeft) << type;
        EXPECT_EQ (d.dryGain, 1.0f);
        EXPECT_EQ (d.wetGain, 0.0f);

        // The modulation gone, the gains stay until the mix changes again.
        d.modulationBuffers = nullptr;
        Block again;
        d.process (again.left.data(), again.right.data(), blockSize);
        EXPECT_EQ (again.left, again.inLeft) << type;

        // Setting the same mix again must still recompute the gains; a setter that skipped
        // unchanged values would leave the effect dry.
        d.setDryWet (1.0f);
        Block wet;
        d.process (wet.left.data(), wet.right.data(), blockSize);
        EXPECT_NE (wet.left, wet.inLeft) << type;
        EXPECT_EQ (d.dryGain, 0.0f);
        EXPECT_EQ (d.wetGain, 1.0f);
    }
}

TEST (MultiDistortion, AmountModulationDrivesTheClipAndTheOverdrive)
{
    for (int type : { (int) MultiDistortion::hardClip, (int) MultiDistortion::overdrive })
    {
        MultiDistortion d;
        d.setType (itemOf (type));
        d.setAmount (0.0f);
        d.setDryWet (1.0f);
        ModulationTable mod;
        // 0 + 0.5 gives g = 4; an input without the table would pass unchanged.
        mod.route (57, 0.5f);
        d.modulationBuffers = mod.table;
        d.amountDestination = 57;
        Block b;
        d.process (b.left.data(), b.right.data(), blockSize);
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = b.inLeft[(size_t) i];
            const float expected = type == MultiDistortion::hardClip ? hardClip (x, 4.0f, 1.0f, 0.0f)
                                                                     : overdrive (x, 4.0f, 1.0f, 0.0f);
            ASSERT_FLOAT_EQ (b.left[(size_t) i], expected) << type << " " << i;
        }

        // Clamped to 0..1: 0.8 + 0.5 drives as 1.
        d.setAmount (0.8f);
        Block full;
        d.process (full.left.data(), full.right.data(), blockSize);
        // Sample 3 is about 0.53. In the overdrive g = 7 turns it into about 0.99, whereas an
        // unclamped amount of 1.3 would give g = 8.8 and about 0.87.
        const float x = full.inLeft[3];
        EXPECT_FLOAT_EQ (full.left[3], type == MultiDistortion::hardClip ? hardClip (x, 7.0f, 1.0f, 0.0f)
                                                                         : overdrive (x, 7.0f, 1.0f, 0.0f));

        // Without a buffer for the index the set amount counts.
        d.amountDestination = 20;
        Block plain;
        d.process (plain.left.data(), plain.right.data(), blockSize);
        EXPECT_FLOAT_EQ (plain.left[3], type == MultiDistortion::hardClip ? hardClip (x, 5.8f, 1.0f, 0.0f)
                                                                          : overdrive (x, 5.8f, 1.0f, 0.0f));
    }
}
