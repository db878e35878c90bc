/*
 * Reshapes each sample with one of three curves and blends it with the untouched sample through a
 * dry and a wet gain. The setters store into atomics, which process() loads once per block, adding
 * modulation per sample. The gains outlive the block, so a count of mix changes tells it when to
 * work them out afresh.
 */
#include "MultiDistortion.h"

#include "dsp/ModulationMatrix.h"

#include <cmath>

namespace
{
float clamp01 (float v)
{
    // NaN reads as 0.
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
} // namespace

void MultiDistortion::setType (float itemNumber)
{
    // Non-finite or far-off values select no shaper.
    const auto index = std::isfinite (itemNumber)
                           ? std::nearbyint (juce::jlimit (-1.0e6f, 1.0e6f, itemNumber) - 1.0f)
                           : -1.0f;
    // Item 2 gives 1, hardClip, and 2.4 rounds to the same. The limit keeps the conversion to int
    // in range.
    type.store ((int) index);
}

void MultiDistortion::setAmount (float newAmount)
{
    amount.store (newAmount);
}

void MultiDistortion::setDryWet (float newMix)
{
    mix.store (newMix);
    // Counted after the store, while process() loads the count first: a block that sees the new
    // count also sees the new mix.
    mixChanges.fetch_add (1);
}

void MultiDistortion::gainsForMix (float mixValue, float& dry, float& wet)
{
    const auto e = clamp01 (mixValue);
    // A mix of 0.25 gives dry 1 and wet 0.5; 0.75 gives dry 0.5 and wet 1.
    dry = 2.0f * juce::jmin (1.0f - e, 0.5f);
    wet = 2.0f * juce::jmin (e, 0.5f);
}

const float* MultiDistortion::modulationFor (int destination) const
{
    if (modulationBuffers == nullptr ||
        !juce::isPositiveAndBelow (destination, tessan::ModulationMatrix::numDestinations))
        return nullptr;
    return modulationBuffers[destination];
}

void MultiDistortion::process (float* left, float* right, int numSamples)
{
    const auto changes = mixChanges.load();
    const auto mixValue = mix.load();
    // Comparing counts, not values, lets setting the same mix again restore gains that modulation
    // has overwritten.
    if (changes != mixChangesSeen)
    {
        mixChangesSeen = changes;
        gainsForMix (mixValue, dryGain, wetGain);
    }

    const int shaper = type.load();
    if (shaper < bitCrusher || shaper >= numTypes)
        return;

    const auto amountValue = amount.load();
    const float* mixModulation = modulationFor (dryWetDestination);

    if (shaper == bitCrusher)
    {
        if (!(amountValue > 0.0f))
            return;
        // Amount modulation plays no part here.
        const float levels = juce::jlimit (8.0f, 32.0f, 32.0f - 28.8f * amountValue);
        // levels is 17.6 at an amount of 0.5 and stays at 8 from about 0.83 upwards.
        for (int i = 0; i < numSamples; ++i)
        {
            if (mixModulation != nullptr)
                gainsForMix (mixModulation[i] + mixValue, dryGain, wetGain);
            const float l = left[i];
            const float r = right[i];
            // Near-silent samples stay as they are, so silence stays silent.
            if (std::abs ((l + r) * 0.5f) > 0.001f)
            {
                // Rounds to the nearest step: at 8 levels, 0.3 becomes floor (2.899) / 8 = 0.25.
                left[i] = std::floor (l * levels + 0.499f) * wetGain / levels + l * dryGain;
                right[i] = std::floor (r * levels + 0.499f) * wetGain / levels + r * dryGain;
            }
        }
        return;
    }

    const float* amountModulation = modulationFor (amountDestination);
    const float limit = 0.9999999f;
    for (int i = 0; i < numSamples; ++i)
    {
        if (mixModulation != nullptr)
            gainsForMix (mixModulation[i] + mixValue, dryGain, wetGain);
        const float a =
            amountModulation != nullptr ? clamp01 (amountModulation[i] + amountValue) : amountValue;
        const float g = 6.0f * a + 1.0f;
        // An amount of 0 gives g = 1 and leaves the sample alone whatever the mix; NaN fails the
        // test too.
        if (!(g > 1.0000001f))
            continue;

        const float l = left[i];
        const float r = right[i];
        if (shaper == hardClip)
        {
            left[i] = juce::jlimit (-limit, limit, l * g) * wetGain + l * dryGain;
            right[i] = juce::jlimit (-limit, limit, r * g) * wetGain + r * dryGain;
        }
        else
        {
            const float yl = g * l;
            const float yr = g * r;
            // The curve peaks near 1.118 at yl = 2.236 and then folds back: yl = 7 gives about
            // 0.65.
            left[i] = yl * wetGain / (1.0f + 0.2f * yl * yl) + l * dryGain;
            right[i] = yr * wetGain / (1.0f + 0.2f * yr * yr) + r * dryGain;
        }
    }
}
